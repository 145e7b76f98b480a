#include "DocumentGuard.h"

#include "TextBounds.h"

#include <limits>

namespace kelvo::ui
{

bool withinDocumentBounds (const juce::String& json)
{
    // The number of values is bounded by the byte limit alone here.
    const TextBounds document { kMaxDocumentBytes, kMaxDocumentNesting, std::numeric_limits<size_t>::max(), 0 };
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
