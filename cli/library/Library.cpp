#include "Library.h"

#include "OutsideFile.h"
#include "TextBounds.h"
#include "Utf8Text.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace kelvo::ui
{

namespace
{

using juce::File;
using juce::String;

// "Другие" ("Others"), written as bytes so the source's encoding does not matter.
String otherVendor() { return juce::CharPointer_UTF8 ("\xd0\x94\xd1\x80\xd1\x83\xd0\xb3\xd0\xb8\xd0\xb5"); }

const String kRegistered = juce::CharPointer_UTF8 ("\xc2\xae");  // "®"

/** Our own plug-in, the reference plug-in and the shell plug-ins that only wrap others. */
bool isSkipped (const String& name)
{
    return name.startsWith ("Quorvex Kelvo FX") || name.startsWith ("KelvoRef") || name.startsWith ("WaveShell")
        || name.containsIgnoreCase ("Waves AU Reg") || name.containsIgnoreCase ("VST3 Shell");
}

/** What a bundle's metadata file may hold before it is parsed. Real ones take kilobytes (a
    shell plug-in's list of hundreds of classes some hundred kilobytes) and nest a handful of
    levels; anything beyond these bounds is no plug-in's description, and reading it could
    cost the host its memory or, nested deep enough, its stack. */
constexpr kelvo::TextBounds kMetadataBounds { size_t (4) << 20, 64, 200000, 200000 };

/** The text of a bundle's metadata file, when it is a regular file within kMetadataBounds'
    size (a link to one counts: installers link bundles' files); bytes that are not UTF-8
    become U+FFFD. */
std::optional<String> readMetadata (const File& file)
{
    const kelvo::OutsideFile read = kelvo::readOutsideFile (file, kMetadataBounds.bytes, kelvo::Links::follow);
    if (! read.ok())
        return std::nullopt;
    return kelvo::utf8WithReplacements (read.bytes.data(), read.bytes.size());
}

/** The bundle's Info.plist, parsed when it is within kMetadataBounds and declares no document
    type of its own (only the usual reference to an outside one, which the parser never
    fetches from text). */
std::unique_ptr<juce::XmlElement> readPlist (const File& bundle)
{
    const auto text = readMetadata (bundle.getChildFile ("Contents/Info.plist"));
    if (! text.has_value()
        || ! kelvo::withinXmlBounds (text->toRawUTF8(), text->getNumBytesAsUTF8(), kMetadataBounds,
                                     kelvo::XmlProlog::externalDocumentType))
        return {};
    return juce::parseXML (*text);
}

/** The bundle's moduleinfo.json, parsed when it is within kMetadataBounds; void otherwise. */
juce::var readModuleInfo (const File& bundle)
{
    const auto text = readMetadata (bundle.getChildFile ("Contents/Resources/moduleinfo.json"));
    if (! text.has_value() || ! kelvo::withinJsonBounds (text->toRawUTF8(), text->getNumBytesAsUTF8(), kMetadataBounds))
        return {};
    return juce::JSON::parse (*text);
}

/** Calls f (key, value) for each key element of a plist dict and the element after it. */
template <typename F>
void forEachKey (const juce::XmlElement& dict, F&& f)
{
    const int n = dict.getNumChildElements();
    for (int i = 0; i + 1 < n; ++i)
    {
        const auto* key = dict.getChildElement (i);
        if (key->hasTagName ("key"))
            f (key->getAllSubText(), *dict.getChildElement (i + 1));
    }
}

/** The plist's top-level dict, or nullptr when it is missing or cannot hold a key/value pair. */
const juce::XmlElement* topDict (const juce::XmlElement& plist)
{
    const auto* dict = plist.getChildByName ("dict");
    return dict != nullptr && dict->getNumChildElements() >= 2 ? dict : nullptr;
}

/** The folders a scan walks. On Linux the VST3 folders hold the bundles directly; there are no
    Audio Unit folders here, but the Audio Unit pass still runs over any that are given. */
Library::Folders platformFolders()
{
    Library::Folders folders;
   #if ! JUCE_WINDOWS
    const File home = File::getSpecialLocation (File::userHomeDirectory);
   #endif
   #if JUCE_MAC
    for (const File& root : { File ("/Library/Audio/Plug-Ins"), home.getChildFile ("Library/Audio/Plug-Ins") })
    {
        folders.audioUnits.add (root.getChildFile ("Components"));
        folders.vst3.add (root.getChildFile ("VST3"));
    }
   #elif JUCE_WINDOWS
    const String common = juce::SystemStats::getEnvironmentVariable ("CommonProgramFiles", "C:\\Program Files\\Common Files");
    folders.vst3.add (File (common).getChildFile ("VST3"));
    const String local = juce::SystemStats::getEnvironmentVariable ("LOCALAPPDATA", {});
    if (File::isAbsolutePath (local))
        folders.vst3.add (File (local).getChildFile ("Programs").getChildFile ("Common").getChildFile ("VST3"));
   #else
    folders.vst3.add (home.getChildFile (".vst3"));
    folders.vst3.add (File ("/usr/lib/vst3"));
    folders.vst3.add (File ("/usr/local/lib/vst3"));
   #endif
    return folders;
}

/** Calls f (bundle) for the direct children of `folder` that match `pattern`, hidden ones
    included, links followed, in the order the platform lists them, until `stop` is set. */
template <typename F>
void forEachBundleIn (const File& folder, const String& pattern, int whatToLookFor, const std::atomic<bool>& stop, F&& f)
{
    if (stop || ! folder.isDirectory())
        return;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, pattern, whatToLookFor))
    {
        if (stop)
            return;
        f (entry.getFile());
    }
}

struct AuName
{
    String vendor, name;
};

/** What one scan accumulates before merging. */
struct ScanTables
{
    std::set<String> instruments;            // normalised names of instruments
    std::map<String, AuName> auNames;        // normalised name (and vendor + name) of each Audio Unit effect
    std::map<String, LibEntry> raw;          // vendor + "|" + name, exact spelling
};

void scanAudioUnit (const File& bundle, ScanTables& t)
{
    if (isSkipped (bundle.getFileNameWithoutExtension()))
        return;

    const auto plist = readPlist (bundle);
    if (plist == nullptr)
        return;

    bool taken = false;
    AuName chosen;
    for (const auto& [component, type] : Library::auComponents (*plist))
    {
        const String vendor = component.upToFirstOccurrenceOf (":", false, false).trim();
        const String name = component.fromFirstOccurrenceOf (":", false, false).trim();

        if (type == "aumu")
        {
            t.instruments.insert (Library::norm (name));
            t.instruments.insert (Library::norm (vendor + name));
            continue;
        }
        if (isSkipped (name))
            continue;

        chosen = { vendor, name };
        taken = true;
        break;
    }
    if (! taken)
        return;

    t.auNames.emplace (Library::norm (chosen.name), chosen);
    t.auNames.emplace (Library::norm (chosen.vendor + chosen.name), chosen);

    LibEntry& e = t.raw[chosen.vendor + "|" + chosen.name];
    e.name = chosen.name;
    e.vendor = chosen.vendor;
    e.au = bundle.getFullPathName();
}

void scanVst3 (const File& bundle, ScanTables& t)
{
    const String bundleName = bundle.getFileNameWithoutExtension();
    if (isSkipped (bundleName))
        return;

    String vendor;
    const juce::var info = readModuleInfo (bundle);
    if (info.isObject())
    {
        vendor = info["Factory Info"]["Vendor"].toString();
        if (const auto* classes = info["Classes"].getArray())
        {
            for (const auto& c : *classes)
            {
                if (c["Category"].toString() != "Audio Module Class")
                    continue;
                // Sub-categories come as one "Fx|Dynamics" text or as an array of words:
                // searching both renderings covers either form.
                const juce::var sub = c["Sub Categories"];
                const String text = sub.toString() + juce::JSON::toString (sub, true);
                if (text.contains ("Instrument") && ! text.contains ("Fx"))
                    return;
                break;
            }
        }
    }

    if (t.instruments.count (Library::norm (bundleName)) != 0)
        return;

    String name = bundleName;
    const auto au = t.auNames.find (Library::norm (bundleName));
    if (au != t.auNames.end() && (vendor.isEmpty() || Library::norm (vendor) == Library::norm (au->second.vendor)))
    {
        vendor = au->second.vendor;
        name = au->second.name;
    }
    else if (vendor.isNotEmpty() && bundleName.startsWithIgnoreCase (vendor)
             && bundleName.length() > vendor.length() + 1)
    {
        // "Acme Foo" by Acme is shown as "Foo" beside its vendor; a name that is nothing but
        // the vendor and separators keeps its full text rather than showing as blank.
        const String rest = bundleName.substring (vendor.length()).trimCharactersAtStart (" -_");
        if (rest.isNotEmpty())
            name = rest;
    }

    if (vendor.isEmpty())
        vendor = Library::vendorFromBundleId (bundle);

    LibEntry& e = t.raw[vendor + "|" + name];
    e.name = name;
    e.vendor = vendor;
    e.vst3 = bundle.getFullPathName();
}

/** One entry per plug-in: vendors spelt alike after normalising take the first spelling in key
    order, and entries whose normalised vendor and name agree share their bundles. */
std::vector<LibEntry> merge (const std::map<String, LibEntry>& raw)
{
    std::map<String, String> spellings;
    std::map<String, LibEntry> merged;
    for (const auto& [key, r] : raw)
    {
        const String vendor = spellings.emplace (Library::norm (r.vendor), r.vendor).first->second;

        LibEntry& m = merged[Library::norm (vendor) + "|" + Library::norm (r.name)];
        if (m.name.isEmpty())
        {
            m = r;
            m.vendor = vendor;
        }
        if (m.vst3.isEmpty())
            m.vst3 = r.vst3;
        if (m.au.isEmpty())
            m.au = r.au;
    }

    std::vector<LibEntry> entries;
    entries.reserve (merged.size());
    for (auto& [key, e] : merged)
        entries.push_back (std::move (e));
    return entries;
}

} // namespace

Library::Folders Library::defaultFolders() { return platformFolders(); }

void Library::scan() { scan (defaultFolders()); }

void Library::scan (const Folders& folders)
{
    const std::atomic<bool> never { false };
    scan (folders, never);
}

bool Library::scan (const Folders& folders, const std::atomic<bool>& stop)
{
    ScanTables t;

    // Audio Units first: their instruments and names decide how the VST3 bundles are read.
    for (const File& folder : folders.audioUnits)
        forEachBundleIn (folder, "*.component", File::findDirectories, stop, [&] (const File& bundle) { scanAudioUnit (bundle, t); });

    for (const File& folder : folders.vst3)
        forEachBundleIn (folder, "*.vst3", File::findFilesAndDirectories, stop, [&] (const File& bundle) { scanVst3 (bundle, t); });

    if (stop)
        return false;

    entries = merge (t.raw);

    std::stable_sort (entries.begin(), entries.end(), [] (const LibEntry& a, const LibEntry& b)
    {
        if (const int byVendor = a.vendor.compareIgnoreCase (b.vendor); byVendor != 0)
            return byVendor < 0;
        return a.name.compareNatural (b.name, false) < 0;
    });

    scanned = true;
    return true;
}

String Library::norm (const String& s)
{
    return s.toLowerCase().removeCharacters (" -_.:").replace (kRegistered, {});
}

std::vector<std::pair<String, String>> Library::auComponents (const juce::XmlElement& plist)
{
    std::vector<std::pair<String, String>> components;
    const auto* dict = topDict (plist);
    if (dict == nullptr)
        return components;

    forEachKey (*dict, [&] (const String& key, const juce::XmlElement& value)
    {
        if (key != "AudioComponents")
            return;
        for (const auto* component : value.getChildIterator())
        {
            String name, type;
            forEachKey (*component, [&] (const String& k, const juce::XmlElement& v)
            {
                if (k == "name") name = v.getAllSubText();
                else if (k == "type") type = v.getAllSubText();
            });
            if (name.contains (":"))
                components.emplace_back (name, type);
        }
    });
    return components;
}

String Library::vendorFromBundleId (const File& bundle)
{
    static const std::set<String> noise { "com", "net", "org", "de", "io", "co", "uk", "fr",
                                          "vst3", "vst", "audiounit", "plugin", "plugins", "www" };

    const auto plist = readPlist (bundle);
    const auto* dict = plist != nullptr ? topDict (*plist) : nullptr;
    if (dict == nullptr)
        return otherVendor();

    String vendor;
    bool found = false;
    forEachKey (*dict, [&] (const String& key, const juce::XmlElement& value)
    {
        if (found || key != "CFBundleIdentifier")
            return;
        found = true;
        for (const String& token : juce::StringArray::fromTokens (value.getAllSubText(), ".", {}))
        {
            if (token.isNotEmpty() && noise.count (token.toLowerCase()) == 0)
            {
                vendor = token.substring (0, 1).toUpperCase() + token.substring (1);
                break;
            }
        }
    });
    return vendor.isNotEmpty() ? vendor : otherVendor();
}

Library& library()
{
    static Library instance;
    return instance;
}

} // namespace kelvo::ui
