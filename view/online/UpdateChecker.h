#pragma once

#include "HttpGet.h"
#include "OnlineSettings.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace kelvo::ui
{

/** The view's background check for a newer version: at most once a day it downloads the
    version document from the maker's site and remembers the answer in its settings file, so
    that every view shows the notice at once from the remembered answer.

    start() and the destructor run on the message thread; run() is the thread
    "QuorvexUpdate", which downloads once and ends. The thread never takes the session's
    lock; the view reads the notice under `itemLock` (notice()). */
class UpdateChecker : public juce::Thread
{
public:
    /** What the window shows and opens of the check, copied in one piece: whether a newer
        version is known, which one, and the page its notice opens. */
    struct Notice
    {
        bool available = false;
        juce::String latest;
        juce::String url;
    };

    /** Where the settings file lives and how long a download may wait; tests change both. */
    struct Options
    {
        juce::File settingsFolder = defaultSettingsFolder();
        int connectTimeoutMs = kConnectTimeoutMs;
    };

    /** `appName` names the settings file ("Quorvex Kelvo Updates"); `docUrl` is the address of
        the version document. */
    UpdateChecker (const juce::String& appName, const juce::String& docUrl, Options options);
    UpdateChecker (const juce::String& appName, const juce::String& docUrl);

    /** Cancels a download in progress, waits at most kHelperStopWaitMs (4000 ms) for the
        thread, and saves the settings (stopOnlineHelper). */
    ~UpdateChecker() override;

    /** Takes the running version and shows the remembered answer at once; starts the thread
        when the last successful check is more than 24 hours old. With KELVO_DEV_UPDATE set,
        its value is the latest version and the product page the link, and neither the
        settings nor the network are touched. Message thread. */
    void start (const juce::String& current);

    /** The notice as it stands now. Any thread. */
    Notice notice() const;

    /** −1, 0 or +1 as version `a` is older than, equal to or newer than `b`: dot-separated
        parts compared as numbers, a missing part or one without leading digits counting 0.
        A part is read from its leading digits only (no sign, no spaces) and saturates
        instead of wrapping. */
    static int compareVersions (const juce::String& a, const juce::String& b);

    void run() override;

private:
    void ensureSettings();

    const Options options;
    juce::CriticalSection itemLock;    // guards latest, url, notes and the settings values
    HttpGet download;                  // the download in progress, cancellable at once
    std::atomic<bool> available { false };
    const juce::String appName;
    const juce::String docUrl;
    juce::String current;
    juce::String latest;
    juce::String url;
    juce::String notes;
    std::unique_ptr<SettingsFile> props;

    JUCE_DECLARE_NON_COPYABLE (UpdateChecker)
};

} // namespace kelvo::ui
