#pragma once

#include "SettingsFile.h"

#include <juce_core/juce_core.h>

#include <memory>

/** The small settings files of the update check and the promo feed: properties files named
    after their application, in a "Quorvex" folder of the user's settings. */
namespace kelvo::ui
{

/** $XDG_CONFIG_HOME/Quorvex when that is an absolute path, else ~/.config/Quorvex. Reads no
    file: the framework's own lookup of the settings folder reads one from the user's folder
    (~/.config/user-dirs.dirs) unguarded, and a FIFO there would hold the window opening. */
juce::File defaultSettingsFolder();

/** The settings file `appName`.settings in `folder`, read now (missing or unreadable: no
    values, so every key gives its default). The folder is made on the first save; a failed
    save is ignored by the callers. */
std::unique_ptr<SettingsFile> openSettings (const juce::File& folder, const juce::String& appName);

/** Milliseconds since 1970. */
juce::int64 nowMs();

/** Whether more than `intervalMs` have passed from `lastMs` to `nowMs`, for any stored
    number: a time stamp in the future is not due, and no value overflows. */
bool isDue (juce::int64 lastMs, juce::int64 nowMs, juce::int64 intervalMs);

} // namespace kelvo::ui
