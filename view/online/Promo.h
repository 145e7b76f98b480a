#pragma once

#include "HttpGet.h"
#include "MakerSite.h"
#include "OnlineSettings.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace kelvo::ui
{

/** The view's promotional link: a feed of links from the maker's site, downloaded at most
    once an hour and kept in the settings file "Quorvex Kelvo", of which each view shows the
    next one in turn.

    start() and the destructor run on the message thread; run() is the thread
    "QuorvexPromo", which downloads once and ends. The thread never takes the session's
    lock; the view reads the shown item under `itemLock` (item()). */
class Promo : public juce::Thread
{
public:
    /** One link of the feed; empty title and url when none is shown. */
    struct Item
    {
        juce::String title;
        juce::String url;
    };

    /** Where the feed and the settings file are and how long a download may wait; tests
        change all three. */
    struct Options
    {
        juce::String feedUrl = promoFeedUrl();
        juce::File settingsFolder = defaultSettingsFolder();
        int connectTimeoutMs = kConnectTimeoutMs;
    };

    explicit Promo (Options options);
    Promo();

    /** Cancels a download in progress, waits at most kHelperStopWaitMs (4000 ms) for the
        thread, and saves the settings (stopOnlineHelper). */
    ~Promo() override;

    /** Loads the remembered feed, picks this view's item and moves the rotation on by one;
        starts the thread when the last successful download is more than an hour old.
        Message thread. */
    void start();

    /** The item this view shows; empty title and url when there is none. Any thread. */
    Item item() const;

    /** `url` with the promo's source mark: an existing utm_source value becomes "kelvo"
        (nothing else changes); otherwise "utm_source=kelvo&utm_medium=plugin&utm_campaign=promo"
        is appended as a query or to the query. */
    static juce::String withSource (const juce::String& url);

    /** The usable items of a feed: those with a title and a url that starts with "http" and
        does not point at the product page itself. False when the text is empty, out of
        bounds, not JSON or has no "items" array; true otherwise, even with no item kept. */
    static bool parseInto (const juce::String& json, juce::Array<Item>& items);

    void run() override;

private:
    void ensureSettings();

    const Options options;
    juce::CriticalSection itemLock;   // guards feed, shown and the settings values
    HttpGet download;                 // the download in progress, cancellable at once
    juce::Array<Item> feed;
    int shown = -1;
    std::unique_ptr<SettingsFile> props;

    JUCE_DECLARE_NON_COPYABLE (Promo)
};

} // namespace kelvo::ui
