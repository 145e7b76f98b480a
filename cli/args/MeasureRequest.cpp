#include "MeasureRequest.h"

#include "NumberText.h"
#include "Options.h"
#include "ToolProtocol.h"

#include <cstring>

namespace kelvo::cli
{

juce::StringArray onlyList (const juce::String& text)
{
    juce::StringArray pieces;
    if (text.isEmpty())
        return pieces;

    // One pass over the UTF-8 bytes: the list comes from outside and may be long, and
    // finding each comma by its character index would start from the front every time.
    const char* const bytes = text.toRawUTF8();
    const size_t size = text.getNumBytesAsUTF8();
    for (size_t start = 0;;)
    {
        const char* comma = static_cast<const char*> (std::memchr (bytes + start, ',', size - start));
        const size_t end = comma != nullptr ? (size_t) (comma - bytes) : size;
        pieces.add (juce::String::fromUTF8 (bytes + start, (int) (end - start)));
        if (comma == nullptr)
            return pieces;
        start = end + 1;
    }
}

bool readMeasureRequest (const CommandLine& line, MeasureRequest& request)
{
    // A bad rate, block size or level is refused before any plug-in is opened with it.
    if (! refuseUnknownArguments (line) || ! refuseRepeatedOptions (line) || ! readSampleRate (line, request.fs)
        || ! readBlockSize (line, request.block) || ! readLevel (line, request.level) || ! readChannel (line, request.channel))
        return false;

    // No --only= runs every group; an empty one names none, and is no way of asking for all.
    if (line.only.has_value() && line.only->isEmpty())
        return reportFailure (utf8 ("пустой список групп: ") + tool::option::kOnly);
    request.only = onlyList (line.only.value_or (""));
    if (const auto unknown = unknownGroups (request.only); ! unknown.isEmpty())
    {
        // A misspelt group would otherwise give a document without it, reported as success.
        return reportFailure (utf8 ("неизвестная группа измерений: ") + unknown[0]);
    }
    request.diff = line.diff;
    request.fast = line.fast;
    request.irTail = readNumberText (line.irTail.value_or ("4")).value_or (-1.0);
    request.out = line.out.value_or ("");

    if (! (request.irTail >= 0.0 && request.irTail <= kMaxIrTailSeconds))
        return reportFailure (utf8 ("неверная длина хвоста: --ir-tail=") + line.irTail.value_or (""));
    if (! checkClassIndex (line))
        return false;

    request.plugin = line.plugin;
    request.chainA = chainA (line);
    request.chainB = chainB (line);
    return true;
}

} // namespace kelvo::cli
