/*
 * Bounds-checks result text before the framework parses it and keeps only a top-level object, so
 * text that is oversized or deeply nested never reaches the parser.
 */
#include "DocumentGuard.h"

#include "TextBounds.h"


namespace kelvo::ui
{

bool withinDocumentBounds (const juce::String& json)
{
    const TextBounds document { kMaxDocumentBytes, kMaxDocumentNesting, kMaxDocumentElements, 0 };
    return withinJsonBounds (json.toRawUTF8(), json.getNumBytesAsUTF8(), document);
}

juce::var parseDocumentObject (const juce::String& json)
{
    if (! withinDocumentBounds (json))
        return {};

    juce::var document;
    if (juce::JSON::parse (json, document).failed() || document.getDynamicObject() == nullptr)
        return {};
    return document;
}

} // namespace kelvo::ui
