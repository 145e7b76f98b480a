#include "OnlineSettings.h"

#include <cstdlib>

namespace kelvo::ui
{

juce::File defaultSettingsFolder()
{
    // The framework's folder is always ~/.config; a user who moved their settings elsewhere
    // with XDG_CONFIG_HOME (an absolute path, as the convention requires) finds ours there too.
    if (const char* configHome = std::getenv ("XDG_CONFIG_HOME"))
        if (juce::File::isAbsolutePath (juce::String::fromUTF8 (configHome)))
            return juce::File (juce::String::fromUTF8 (configHome)).getChildFile ("Quorvex");

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Quorvex");
}

std::unique_ptr<juce::PropertiesFile> openSettings (const juce::File& folder, const juce::String& appName)
{
    juce::PropertiesFile::Options options;
    options.applicationName = appName;
    options.folderName = "Quorvex";
    options.filenameSuffix = "settings";
    options.osxLibrarySubFolder = "Application Support";
    return std::make_unique<juce::PropertiesFile> (folder.getChildFile (appName + ".settings"), options);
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
