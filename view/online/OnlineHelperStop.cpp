/*
 * Stops an online helper so that its thread has ended before its settings file is saved and
 * closed.
 */
#include "OnlineHelperStop.h"

namespace kelvo::ui
{

void stopOnlineHelper (juce::Thread& thread, HttpGet& download, std::unique_ptr<SettingsFile>& settings)
{
    thread.signalThreadShouldExit();
    download.cancel();
    thread.stopThread (kHelperStopWaitMs);
    settings.reset();
}

} // namespace kelvo::ui
