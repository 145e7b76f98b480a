#include "Options.h"

#include "ConsoleSafe.h"
#include "MeasureGroups.h"
#include "NumberText.h"

#include <cstdio>

namespace kelvo::cli
{

juce::String gLastError;

bool reportFailure (const juce::String& text)
{
    gLastError = text;
    // The text names paths, settings and values from outside: shown, never acted upon.
    std::fprintf (stderr, "%s\n", consoleSafe (text).c_str());
    std::fflush (stderr);
    return false;
}

int usage()
{
    std::fputs (kUsage, stderr);
    std::fflush (stderr);
    return kExitFailed;
}

bool readSampleRate (const CommandLine& line, double& fs)
{
    const auto text = line.fs.value_or ("48000");
    fs = readNumberText (text).value_or (0.0);
    if (fs >= kMinSampleRate && fs <= kMaxSampleRate)
        return true;
    return reportFailure (utf8 ("неверная частота дискретизации: --fs=") + text);
}

bool readBlockSize (const CommandLine& line, int& blockSize)
{
    const auto text = line.block.value_or ("512");
    const juce::int64 value = readDigitsText (text).value_or (0);
    if (value >= 1 && value <= kMaxBlockSize)
    {
        blockSize = (int) value;
        return true;
    }
    return reportFailure (utf8 ("неверный размер блока: --block=") + text);
}

bool readLevel (const CommandLine& line, double& levelDb)
{
    const auto text = line.level.value_or ("-12");
    const auto value = readNumberText (text);
    if (value.has_value() && *value >= kMinLevel && *value <= kMaxLevel)
    {
        levelDb = *value;
        return true;
    }
    return reportFailure (utf8 ("неверный уровень: --level=") + text);
}

bool readChannel (const CommandLine& line, juce::String& channel)
{
    // Anything else would be measured as the left channel and written down as it was given.
    const auto text = line.channel.value_or ("L");
    if (text == "L" || text == "R" || text == "M" || text == "S")
    {
        channel = text;
        return true;
    }
    return reportFailure (utf8 ("неверный канал: --channel=") + text);
}

bool checkClassIndex (const CommandLine& line)
{
    if (! line.index.has_value())
        return true;
    if (const auto index = readDigitsText (*line.index); index.has_value() && *index <= kMaxClassIndex)
        return true;
    return reportFailure (utf8 ("неверный номер класса: --index=") + *line.index);
}

bool refuseUnknownArguments (const CommandLine& line)
{
    if (line.unknown.isEmpty())
        return true;
    return reportFailure (utf8 ("неизвестный аргумент: ") + line.unknown[0]);
}

bool refuseRepeatedOptions (const CommandLine& line)
{
    if (line.repeated.isEmpty())
        return true;
    return reportFailure (utf8 ("аргумент задан дважды: ") + line.repeated[0]);
}

juce::StringArray unknownGroups (const juce::StringArray& pieces)
{
    const auto isGroup = [] (const juce::String& piece)
    {
        for (const char* group : groups::kMeasureGroups)
            if (piece == group)
                return true;
        return false;
    };
    juce::StringArray unknown;
    for (const auto& piece : pieces)
        if (piece.isNotEmpty() && ! isGroup (piece))
            unknown.add (piece);
    return unknown;
}

} // namespace kelvo::cli
