#pragma once

#include "HttpGet.h"
#include "SettingsFile.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace kelvo::ui
{

/** How long a closing view waits for each online helper's thread. A download stalled on the
    network is cancelled first, so the thread ends in milliseconds, far within it. */
inline constexpr int kHelperStopWaitMs = 4000;

/** Ends an online helper (the update check, the promo feed) as its view closes: asks its
    `thread` to exit, cancels its `download` so that a transfer stalled on the network returns
    at once, waits at most kHelperStopWaitMs for the thread, then saves and closes its
    `settings` (pending changes written). The helper's destructor calls it first, while every
    member its thread reads still stands. Message thread. */
void stopOnlineHelper (juce::Thread& thread, HttpGet& download, std::unique_ptr<SettingsFile>& settings);

} // namespace kelvo::ui
