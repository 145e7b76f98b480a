#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

namespace kelvo::test
{

/** Keeps every plug-in window this test process opens off the network and out of the user's
    settings: the user's settings folder becomes a private temporary one whose update-check and
    promo-feed files say the last fetch lies in the future, so neither helper is ever due and
    no download starts. Call once at the start of main(), before any window exists. The folder
    is removed when the process ends normally. */
inline void keepWindowsOffline()
{
    static juce::File folder;
    std::string name = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("kelvo-settings-XXXXXX").getFullPathName().toStdString();
    if (::mkdtemp (name.data()) == nullptr)
        return;
    folder = juce::File (name);
    ::setenv ("XDG_CONFIG_HOME", name.c_str(), 1);

    // Far in the future, so never due (a time stamp ahead of now is not due).
    const juce::String future (juce::Time (2200, 0, 1, 0, 0).toMilliseconds());
    // Written as the framework's properties files are, without a properties object: that would
    // start the message machinery before the framework is initialised.
    const auto stamp = [] (const juce::String& appName, const char* key, const juce::String& value)
    {
        const auto file = folder.getChildFile ("Quorvex").getChildFile (appName + ".settings");
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n  <VALUE name=\""
                              + juce::String (key) + "\" val=\"" + value + "\"/>\n</PROPERTIES>\n");
    };
    stamp ("Quorvex Kelvo", "promoFetched", future);
    stamp ("Quorvex Kelvo Updates", "lastCheck", future);

    std::atexit ([] { folder.deleteRecursively(); });
}

} // namespace kelvo::test
