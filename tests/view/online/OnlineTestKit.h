#pragma once

#include "OnlineSettings.h"
#include "ScopedEnv.h"

#include <juce_core/juce_core.h>

#include <map>

namespace kelvo::test
{

/** Writes `values` into the settings file `appName` of `folder`, as an earlier view would
    have left them. */
inline void writeSettings (const juce::File& folder, const juce::String& appName,
                           const std::map<juce::String, juce::String>& values)
{
    auto props = kelvo::ui::openSettings (folder, appName);
    for (const auto& [key, value] : values)
        props->setValue (key, value);
    props->saveIfNeeded();
}

/** One value of the settings file as it is on disk now; "<absent>" when the key is not there. */
inline juce::String storedValue (const juce::File& folder, const juce::String& appName, const juce::String& key)
{
    auto props = kelvo::ui::openSettings (folder, appName);
    return props->containsKey (key) ? props->getValue (key) : juce::String ("<absent>");
}

/** A time stamp `hours` before now, as the settings files hold it. */
inline juce::String hoursAgo (double hours)
{
    return juce::String (kelvo::ui::nowMs() - static_cast<juce::int64> (hours * 3600.0 * 1000.0));
}

} // namespace kelvo::test
