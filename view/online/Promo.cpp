/*
 * Keeps a rotating promotional link. start() reloads the feed remembered in the settings file,
 * picks this view's item and advances the stored index. When the last fetch is over an hour old,
 * it starts a one-shot download thread. run() replaces the feed only when the download yields
 * usable items, then stores the text and time. itemLock guards the feed, the index and the
 * settings shared by both threads.
 */
#include "Promo.h"

#include "MakerSite.h"
#include "OnlineDocument.h"
#include "OnlineHelperStop.h"

namespace kelvo::ui
{
namespace
{

// A failed download leaves promoFetched unchanged, so the next view that opens tries again.
constexpr juce::int64 kFetchIntervalMs = 60 * 60 * 1000;

} // namespace

Promo::Promo (Options o)
    : juce::Thread ("QuorvexPromo"), options (std::move (o))
{
}

Promo::Promo()
    : Promo (Options {})
{
}

Promo::~Promo()
{
    stopOnlineHelper (*this, download, props);
}

void Promo::ensureSettings()
{
    if (props == nullptr)
        props = openSettings (options.settingsFolder, "Quorvex Kelvo");
}

void Promo::start()
{
    ensureSettings();
    bool due = false;
    {
        const juce::ScopedLock lock (itemLock);
        // A stored feed that no longer parses leaves the feed empty, so no link shows until a
        // download succeeds.
        parseInto (props->getValue ("promoJson", ""), feed);
        const int i = props->getValue ("promoIndex", "0").getIntValue();
        // The remainder keeps the sign of i: a negative stored index shows no link in this
        // view and sends the next one to the first item.
        shown = feed.isEmpty() ? 0 : i % feed.size();
        // The index advances once per view: with two items and a stored 3, this view shows 3 % 2 =
        // 1 and stores 2.
        props->setValue ("promoIndex", juce::String (shown + 1));
        props->saveIfNeeded();
        due = isDue (props->getValue ("promoFetched", "0").getLargeIntValue(), nowMs(), kFetchIntervalMs);
    }
    if (due && ! isThreadRunning())
        startThread (juce::Thread::Priority::background);
}

Promo::Item Promo::item() const
{
    const juce::ScopedLock lock (itemLock);
    if (shown >= 0 && shown < feed.size())
        return feed.getReference (shown);
    return {};
}

void Promo::run()
{
    HttpGet::Limits limits;
    limits.connectTimeoutMs = options.connectTimeoutMs;
    const juce::String text = download.get (options.feedUrl, limits);
    if (threadShouldExit() || text.isEmpty())
        return;

    juce::Array<Item> items;
    // A feed with no usable item keeps the previous feed rather than showing nothing.
    if (! parseInto (text, items) || items.isEmpty())
        return;

    const juce::ScopedLock lock (itemLock);
    feed = std::move (items);
    // The new feed may be shorter, and an index beyond it falls back to the first item.
    if (shown >= feed.size())
        shown = 0;
    if (props != nullptr)
    {
        props->setValue ("promoJson", text);
        props->setValue ("promoFetched", juce::String (nowMs()));
        props->saveIfNeeded();
    }
}

bool Promo::parseInto (const juce::String& json, juce::Array<Item>& items)
{
    items.clear();
    if (json.isEmpty())
        return false;

    const juce::var list = parseOnlineDocument (json)["items"];
    const juce::Array<juce::var>* elements = list.getArray();
    if (elements == nullptr)
        return false;

    for (const juce::var& element : *elements)
    {
        Item item { jsonText (element["title"]), jsonText (element["url"]) };
        if (! item.url.containsIgnoreCase (kProductPagePath) && item.title.isNotEmpty()
            && item.url.startsWithIgnoreCase ("http"))
            items.add (std::move (item));
    }
    return true;
}

juce::String Promo::withSource (const juce::String& url)
{
    const juce::String key = "utm_source=";
    const int at = url.indexOf (key);
    if (at < 0)
        return url + (url.containsChar ('?') ? "&" : "?") + "utm_source=kelvo&utm_medium=plugin&utm_campaign=promo";

    const int valueStart = at + key.length();
    const int valueEnd = url.indexOfChar (valueStart, '&');
    // Only the value between "=" and the next "&" is replaced: a query ending in
    // ?utm_source=feed&b=1 ends in ?utm_source=kelvo&b=1.
    return url.substring (0, valueStart) + "kelvo" + (valueEnd < 0 ? juce::String() : url.substring (valueEnd));
}

} // namespace kelvo::ui
