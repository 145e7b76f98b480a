/*
 * Checks downloaded JSON before it is parsed, and turns scalar values into text; arrays, objects
 * and null give empty text.
 */
#include "OnlineDocument.h"

#include "DocumentGuard.h"
#include "HttpGet.h"

namespace kelvo::ui
{

juce::var parseOnlineDocument (const juce::String& text)
{
    // The cheap checks come first, so oversized text never reaches the parser.
    if (text.isEmpty() || text.getNumBytesAsUTF8() > kMaxOnlineDocumentBytes)
        return {};
    return parseDocumentObject (text);
}

juce::String jsonText (const juce::var& value)
{
    if (value.isString() || value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        return value.toString();
    return {};
}

} // namespace kelvo::ui
