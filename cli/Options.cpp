#include "Options.h"

#include <cmath>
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
    const juce::String prefix = "--" + name + "=";

    for (const auto& element : args)
        if (element.startsWith (prefix))
            return element.fromFirstOccurrenceOf ("=", false, false);

    return fallback;
}

bool readSampleRate (const juce::StringArray& args, double& fs)
{
    const auto text = arg (args, "fs", "48000");
    fs = text.getDoubleValue(); // the leading number, as every option is read
    if (std::isfinite (fs) && fs > 0.0 && fs <= kMaxSampleRate)
        return true;
    return reportFailure (utf8 ("неверная частота дискретизации: --fs=") + text);
}

bool readBlockSize (const juce::StringArray& args, int& blockSize)
{
    const auto text = arg (args, "block", "512");
    const juce::int64 value = text.getLargeIntValue();
    if (value >= 1 && value <= kMaxBlockSize)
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
    if (std::isfinite (levelDb))
        return true;
    return reportFailure (utf8 ("неверный уровень: --level=") + text);
}

bool hasFlag (const juce::StringArray& args, const juce::String& flag)
{
    for (const auto& element : args)
        if (element == flag)
            return true;

    return false;
}

} // namespace kelvo::cli
