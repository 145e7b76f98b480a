#include "Options.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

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

namespace
{
    // The number a whole option text spells, or NaN when it is not one number.
    double strictNumber (const juce::String& text)
    {
        const auto trimmed = text.trim();
        if (trimmed.isEmpty())
            return std::nan ("");

        const std::string s = trimmed.toStdString();
        char* end = nullptr;
        const double value = std::strtod (s.c_str(), &end);
        return end != nullptr && *end == '\0' ? value : std::nan ("");
    }
}

bool readSampleRate (const juce::StringArray& args, double& fs)
{
    const auto text = arg (args, "fs", "48000");
    fs = strictNumber (text);
    if (std::isfinite (fs) && fs > 0.0)
        return true;
    return reportFailure (utf8 ("неверная частота дискретизации: --fs=") + text);
}

bool readBlockSize (const juce::StringArray& args, int& blockSize)
{
    const auto text = arg (args, "block", "512");
    const double value = strictNumber (text);
    if (std::isfinite (value) && value >= 1.0 && value <= 1 << 20 && value == std::floor (value))
    {
        blockSize = (int) value;
        return true;
    }
    return reportFailure (utf8 ("неверный размер блока: --block=") + text);
}

bool hasFlag (const juce::StringArray& args, const juce::String& flag)
{
    for (const auto& element : args)
        if (element == flag)
            return true;

    return false;
}

} // namespace kelvo::cli
