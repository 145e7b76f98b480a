#pragma once

#include <juce_core/juce_core.h>

/** Reading the two downloaded documents. They come from outside: size and nesting are
    bounded before the framework's parser (which recurses once per level) sees the text. */
namespace kelvo::ui
{

/** The document's top-level object; a void var when the text is empty, longer than
    kMaxOnlineDocumentBytes in UTF-8, nested deeper than the result readers allow, not JSON,
    or not an object. */
juce::var parseOnlineDocument (const juce::String& text);

/** A JSON value as text: a string as it is, a number or a bool in the framework's
    conversion, and anything else (missing, null, an array or an object) as empty. */
juce::String jsonText (const juce::var& value);

} // namespace kelvo::ui
