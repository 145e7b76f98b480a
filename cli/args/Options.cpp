#include "Options.h"

#include "ConsoleSafe.h"
#include "MeasureGroups.h"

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
    fs = text.getDoubleValue(); // the leading number, as every option is read
    if (fs >= kMinSampleRate && fs <= kMaxSampleRate)
        return true;
    return reportFailure (utf8 ("неверная частота дискретизации: --fs=") + text);
}

bool readBlockSize (const CommandLine& line, int& blockSize)
{
    // The leading number as a number, exponent included: read as an integer, "1e9" would
    // quietly become a block of 1.
    const auto text = line.block.value_or ("512");
    const double value = text.getDoubleValue();
    if (value >= 1.0 && value <= kMaxBlockSize)
    {
        blockSize = (int) value;
        return true;
    }
    return reportFailure (utf8 ("неверный размер блока: --block=") + text);
}

bool readLevel (const CommandLine& line, double& levelDb)
{
    const auto text = line.level.value_or ("-12");
    levelDb = text.getDoubleValue();
    if (levelDb >= kMinLevel && levelDb <= kMaxLevel)
        return true;
    return reportFailure (utf8 ("неверный уровень: --level=") + text);
}

juce::StringArray unknownGroups (const juce::StringArray& pieces)
{
    const auto isGroup = [] (const juce::String& piece)
    {
        for (const char* group : groups::kMeasureGroups)
            if (piece == group)
                return true;
        return piece == groups::kChecks;
    };
    juce::StringArray unknown;
    for (const auto& piece : pieces)
        if (piece.isNotEmpty() && ! isGroup (piece))
            unknown.add (piece);
    return unknown;
}

} // namespace kelvo::cli
