/*
 * Decides whether a newer plug-in version is known. start() shows the answer remembered in the
 * settings file at once, and starts a one-shot download thread when the last check is over a day
 * old. run() reads latest, url and notes from the version document, stores them with the check
 * time, and recomputes availability against the version start() recorded. Versions compare as
 * dot-separated numbers. itemLock guards the strings and the settings shared with the thread.
 */
#include "UpdateChecker.h"

#include "MakerSite.h"
#include "OnlineDocument.h"
#include "OnlineHelperStop.h"

#include <cstdint>
#include <cstdlib>

namespace kelvo::ui
{
namespace
{

// A document without a usable latest value leaves lastCheck unchanged, so the next view checks
// again.
constexpr juce::int64 kCheckIntervalMs = 24 * 60 * 60 * 1000;

/** The number written by the leading ASCII digits of `part`, saturating at the largest
    64-bit value; 0 without leading digits. */
uint64_t leadingNumber (juce::String::CharPointerType part, juce::String::CharPointerType end)
{
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    uint64_t value = 0;
    for (; part != end; ++part)
    {
        const juce::juce_wchar c = *part;
        if (c < '0' || c > '9')
            break;
        const auto digit = static_cast<uint64_t> (c - '0');
        // value * 10 + digit fits only while value is at most (max − digit) / 10; otherwise the
        // part stays at the maximum, so a huge part still compares as the largest.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return value;
}

/** The numbers of the dot-separated parts of `version`, in order; an empty text has none. */
std::vector<uint64_t> versionParts (const juce::String& version)
{
    std::vector<uint64_t> parts;
    if (version.isEmpty())
        return parts;

    auto start = version.getCharPointer();
    for (auto p = start;; ++p)
    {
        // Each dot and the end of the text close a part: "1..2" gives 1, 0, 2 and "1.2." gives 1,
        // 2, 0.
        if (p.isEmpty() || *p == '.')
        {
            parts.push_back (leadingNumber (start, p));
            if (p.isEmpty())
                break;
            start = p + 1;
        }
    }
    return parts;
}

bool isNewer (const juce::String& latest, const juce::String& current)
{
    return latest.isNotEmpty() && UpdateChecker::compareVersions (latest, current) > 0;
}

} // namespace

UpdateChecker::UpdateChecker (const juce::String& name, const juce::String& documentUrl, Options o)
    : juce::Thread ("QuorvexUpdate"), options (std::move (o)), appName (name), docUrl (documentUrl)
{
}

UpdateChecker::UpdateChecker (const juce::String& name, const juce::String& documentUrl)
    : UpdateChecker (name, documentUrl, Options {})
{
}

UpdateChecker::~UpdateChecker()
{
    stopOnlineHelper (*this, download, props);
}

void UpdateChecker::ensureSettings()
{
    if (props == nullptr)
        props = openSettings (options.settingsFolder, appName);
}

void UpdateChecker::start (const juce::String& currentVersion)
{
    current = currentVersion;

    // In this branch the settings are never opened and no thread starts, so nothing is read or
    // saved.
    if (const char* dev = std::getenv ("KELVO_DEV_UPDATE"))
    {
        const juce::ScopedLock lock (itemLock);
        latest = juce::String::fromUTF8 (dev);
        url = productPageUrl();
        available = isNewer (latest, current);
        return;
    }

    ensureSettings();
    bool due = false;
    {
        const juce::ScopedLock lock (itemLock);
        latest = props->getValue ("latest", "");
        // With no remembered url, the notice links to the maker's site.
        url = props->getValue ("url", makerSite());
        notes = props->getValue ("notes", "");
        available = isNewer (latest, current);
        due = isDue (props->getValue ("lastCheck", "0").getLargeIntValue(), nowMs(), kCheckIntervalMs);
    }
    if (due && ! isThreadRunning())
        startThread (juce::Thread::Priority::background);
}

UpdateChecker::Notice UpdateChecker::notice() const
{
    Notice n;
    const juce::ScopedLock lock (itemLock);
    n.available = available;
    n.latest = latest;
    n.url = url;
    return n;
}

void UpdateChecker::run()
{
    HttpGet::Limits limits;
    limits.connectTimeoutMs = options.connectTimeoutMs;
    const juce::String text = download.get (docUrl, limits);
    if (threadShouldExit() || text.isEmpty())
        return;

    const juce::var document = parseOnlineDocument (text);
    const juce::String l = jsonText (document["latest"]);
    // A document without latest changes nothing, neither the shown answer nor the stored one.
    if (l.isEmpty())
        return;

    const juce::ScopedLock lock (itemLock);
    latest = l;
    url = jsonText (document["url"]);
    if (url.isEmpty())
        url = makerSite();
    notes = jsonText (document["notes"]);
    if (props != nullptr)
    {
        props->setValue ("latest", latest);
        props->setValue ("url", url);
        props->setValue ("notes", notes);
        props->setValue ("lastCheck", juce::String (nowMs()));
        props->saveIfNeeded();
    }
    // A newer answer turns this view's notice on at once; later views read it from the settings.
    available = isNewer (latest, current);
}

int UpdateChecker::compareVersions (const juce::String& a, const juce::String& b)
{
    const auto x = versionParts (a);
    const auto y = versionParts (b);
    // Missing parts count as 0, so "1.2" equals "1.2.0"; parts compare as numbers, so "1.10" is
    // newer than "1.9".
    for (size_t k = 0; k < std::max (x.size(), y.size()); ++k)
    {
        const uint64_t u = k < x.size() ? x[k] : 0;
        const uint64_t v = k < y.size() ? y[k] : 0;
        if (u != v)
            return u < v ? -1 : 1;
    }
    return 0;
}

} // namespace kelvo::ui
