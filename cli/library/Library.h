#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <utility>
#include <vector>

/** The list of installed effect plug-ins, shared by KelvoCli's `library` command and the
    plug-in's library panel. Both compile this file, so it depends on juce_core alone. */
namespace kelvo::ui
{

/** One installed effect plug-in: its display name, its vendor and the bundles it comes in. */
struct LibEntry
{
    juce::String name;
    juce::String vendor;  // one spelling per vendor across the whole list
    juce::String vst3;    // full path of the VST3 bundle, empty when there is none
    juce::String au;      // full path of the Audio Unit component bundle, empty when there is none
};

/** Lists the installed effect plug-ins from the file system alone: bundle names, Audio Unit
    Info.plist files and VST3 moduleinfo.json files. It never loads a plug-in, so a scan is
    cheap enough to run on the message thread, and a broken plug-in cannot crash it.

    Instruments, shell plug-ins, our own plug-in and the reference plug-in are left out.
    An Audio Unit and a VST3 of one plug-in become one entry; entries are sorted by vendor,
    then by name in natural order, both ignoring case.

    There is no lock: scan on one thread before anything reads `entries`. */
class Library
{
public:
    /** The folders whose direct children are plug-in bundles, each kind in scanning order.
        A later bundle with the same vendor and name replaces an earlier one's path. */
    struct Folders
    {
        juce::Array<juce::File> audioUnits;  // hold *.component bundles
        juce::Array<juce::File> vst3;        // hold *.vst3 bundles
    };

    /** This platform's plug-in folders, whether or not they exist. */
    static Folders defaultFolders();

    /** Scans the platform's folders. Replaces `entries` whole and sets `scanned`; it does not
        look at `scanned` itself, so callers decide whether a scan is due. */
    void scan();

    /** Scans the given folders instead; missing folders and unreadable bundles are passed over. */
    void scan (const Folders& folders);

    /** Scans the given folders unless `stop` is set meanwhile: it is looked at before every
        folder entry, and a scan it stops returns false and leaves `entries` and `scanned` as
        they were. However full the folders and whatever their files hold, a scan is stopped
        within the time one bundle takes, so whoever waits for it (a host unloading the
        plug-in) is not held. */
    bool scan (const Folders& folders, const std::atomic<bool>& stop);

    /** The form in which names and vendors are compared: lower case, without " -_.:" and "®". */
    static juce::String norm (const juce::String& s);

    /** The (name, type) of each Audio Unit component an Info.plist declares whose name has the
        form "Vendor: Name"; other components are dropped. */
    static std::vector<std::pair<juce::String, juce::String>> auComponents (const juce::XmlElement& plist);

    /** A vendor guessed from the bundle identifier in bundle/Contents/Info.plist: its first
        token that is not a common domain or format word, capitalised; "Другие" when there is none. */
    static juce::String vendorFromBundleId (const juce::File& bundle);

    std::vector<LibEntry> entries;
    bool scanned = false;
};

/** The one Library of this process, created on first use. */
Library& library();

} // namespace kelvo::ui
