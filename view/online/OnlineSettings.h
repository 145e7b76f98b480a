#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

/** The small settings files of the update check and the promo feed: framework properties
    files named after their application, in a "Quorvex" folder of the user's settings. */
namespace kelvo::ui
{

/** ~/.config/Quorvex (the user's settings folder, $XDG_CONFIG_HOME when set). */
juce::File defaultSettingsFolder();

/** The properties file `appName`.settings in `folder`, read now (missing or unreadable: no
    values, so every key gives its default). The folder is made on the first save; a failed
    save is ignored by the callers. */
std::unique_ptr<juce::PropertiesFile> openSettings (const juce::File& folder, const juce::String& appName);

/** Milliseconds since 1970. */
juce::int64 nowMs();

/** Whether more than `intervalMs` have passed from `lastMs` to `nowMs`, for any stored
    number: a time stamp in the future is not due, and no value overflows. */
bool isDue (juce::int64 lastMs, juce::int64 nowMs, juce::int64 intervalMs);

} // namespace kelvo::ui
