/*
 * Reads command-line options from a string array. arg finds an option's text, and the read
 * functions turn it into a bounded number. Out-of-range values are refused through reportFailure,
 * which records and prints the message and returns false for the caller to return in turn.
 */
#include "Options.h"

#include "MeasureGroups.h"

#include <cstdio>

namespace kelvo::cli
{

juce::String gLastError;

bool reportFailure (const juce::String& text)
{
    gLastError = text;
    std::fprintf (stderr, "%s\n", text.toRawUTF8());
    std::fflush (stderr);
    return false;
}

int usage()
{
    std::fputs (kUsage, stderr);
    std::fflush (stderr);
    return kExitFailed;
}

juce::String arg (const juce::StringArray& args, const juce::String& name, const juce::String& fallback)
{
    // The "=" in the prefix keeps "--fsx=1" from matching "fs"; a bare "--fs" matches nothing and
    // yields the fallback.
    const juce::String prefix = "--" + name + "=";

    for (const auto& element : args)
        if (element.startsWith (prefix))
            return element.fromFirstOccurrenceOf ("=", false, false);

    return fallback;
}

bool readSampleRate (const juce::StringArray& args, double& fs)
{
    const auto text = arg (args, "fs", "48000");
    // fs is written before the check, so a refused value stays in it; a NaN fails both comparisons
    // and is refused.
    fs = text.getDoubleValue(); // the leading number, as every option is read
    if (fs >= kMinSampleRate && fs <= kMaxSampleRate)
        return true;
    return reportFailure (utf8 ("неверная частота дискретизации: --fs=") + text);
}

bool readBlockSize (const juce::StringArray& args, int& blockSize)
{
    // The leading number as a number, exponent included: read as an integer, "1e9" would
    // quietly become a block of 1.
    const auto text = arg (args, "block", "512");
    // The value is compared as a double before the cast, so "1e9" is refused rather than
    // truncated; "1.9" passes and becomes 1.
    const double value = text.getDoubleValue();
    if (value >= 1.0 && value <= kMaxBlockSize)
    {
        blockSize = (int) value;
        return true;
    }
    return reportFailure (utf8 ("неверный размер блока: --block=") + text);
}

bool readLevel (const juce::StringArray& args, double& levelDb)
{
    const auto text = arg (args, "level", "-12");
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
    // Empty pieces are skipped. A name matches only exactly, and an unknown piece given twice is
    // listed twice.
    for (const auto& piece : pieces)
        if (piece.isNotEmpty() && ! isGroup (piece))
            unknown.add (piece);
    return unknown;
}

bool hasFlag (const juce::StringArray& args, const juce::String& flag)
{
    for (const auto& element : args)
        if (element == flag)
            return true;

    return false;
}

} // namespace kelvo::cli
