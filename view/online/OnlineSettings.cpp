#include "OnlineSettings.h"

#include <cstdlib>

namespace kelvo::ui
{

juce::File defaultSettingsFolder()
{
    // The convention's settings home: XDG_CONFIG_HOME when it is an absolute path (a relative
    // one is to be ignored), else .config in the home folder.
    if (const char* configHome = std::getenv ("XDG_CONFIG_HOME"))
        if (juce::File::isAbsolutePath (juce::String::fromUTF8 (configHome)))
            return juce::File (juce::String::fromUTF8 (configHome)).getChildFile ("Quorvex");

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/Quorvex");
}

std::unique_ptr<SettingsFile> openSettings (const juce::File& folder, const juce::String& appName)
{
    return std::make_unique<SettingsFile> (folder.getChildFile (appName + ".settings"));
}

juce::int64 nowMs()
{
    return juce::Time::currentTimeMillis();
}

bool isDue (juce::int64 lastMs, juce::int64 now, juce::int64 intervalMs)
{
    if (lastMs > now)
        return false;
    // now - lastMs may not fit when lastMs is far below zero; such a stamp is long past.
    if (lastMs < 0 && now > std::numeric_limits<juce::int64>::max() + lastMs)
        return true;
    return now - lastMs > intervalMs;
}

} // namespace kelvo::ui
