#pragma once

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

/** Stand-in VST3 bundles for the plug-in library: a folder per bundle holding only what the
    library scanner reads (Contents/Resources/moduleinfo.json), nothing that could be loaded.
    For filling a plug-in folder with as many plug-ins as a test or a benchmark needs. */
namespace kelvo::test
{

/** Writes folder/<name>.vst3 as an effect ("Fx") by `vendor`; false when it cannot be written. */
inline bool writeEffectBundle (const juce::File& folder, const juce::String& name, const juce::String& vendor)
{
    const auto info = folder.getChildFile (name + ".vst3").getChildFile ("Contents/Resources/moduleinfo.json");
    if (! info.getParentDirectory().createDirectory())
        return false;
    const juce::String json = "{\n  \"Name\": \"" + name + "\",\n  \"Factory Info\": { \"Vendor\": \"" + vendor
                            + "\" },\n  \"Classes\": [ { \"Category\": \"Audio Module Class\", \"Name\": \"" + name
                            + "\", \"Sub Categories\": [ \"Fx\", \"EQ\" ] } ]\n}\n";
    return info.replaceWithText (json);
}

/** Fills `folder` with `count` effect bundles, "Effect 1" ... by ten vendors "Maker 1" ...
    "Maker 10" in turn; false when one cannot be written. */
inline bool writeEffectBundles (const juce::File& folder, int count)
{
    for (int i = 1; i <= count; ++i)
        if (! writeEffectBundle (folder, "Effect " + juce::String (i), "Maker " + juce::String ((i - 1) % 10 + 1)))
            return false;
    return true;
}

/** One plug-in as the library lists it: its display name and vendor. */
struct ListedBundle
{
    juce::String name;
    juce::String vendor;
};

/** Writes into `folder` one VST3 bundle per way its metadata can be hostile, as a broken
    installer, a full disk or an attacker leaves it: moduleinfo.json nested a million deep,
    a FIFO, a link to /dev/zero, a 1 GiB sparse file, cut short, not UTF-8, or of 300 000
    values; an Info.plist nested a million deep, a FIFO, a link to /dev/zero, or declaring
    entities that expand a billion times; and a bundle that is itself a FIFO. Returns what a
    scan lists for them: each by its bundle's name, under "Другие" (nothing readable names its
    vendor), except the one whose vendor is not UTF-8, listed under that name with each
    stray byte shown as U+FFFD. Empty when the folder cannot be filled. */
inline std::vector<ListedBundle> writeHostileBundles (const juce::File& folder)
{
    const juce::String others = juce::CharPointer_UTF8 ("\xd0\x94\xd1\x80\xd1\x83\xd0\xb3\xd0\xb8\xd0\xb5");
    const auto path = [] (const juce::File& f) { return f.getFullPathName().toStdString(); };
    const auto bytes = [] (const juce::File& f, const std::string& text)
    {
        return f.getParentDirectory().createDirectory().wasOk() && f.replaceWithData (text.data(), text.size());
    };
    const auto made = [] (const juce::File& f) { return f.getParentDirectory().createDirectory().wasOk(); };
    const auto info = [&] (const char* bundle) { return folder.getChildFile (juce::String (bundle) + ".vst3/Contents/Resources/moduleinfo.json"); };
    const auto plist = [&] (const char* bundle) { return folder.getChildFile (juce::String (bundle) + ".vst3/Contents/Info.plist"); };

    std::string values = "[";
    for (int i = 0; i < 300000; ++i)
        values += "0,";
    values += "0]";

    std::string deepPlist = "<plist>";
    for (int i = 0; i < 1000000; ++i)
        deepPlist += "<dict>";

    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [<!ENTITY a0 \"lol\">";
    for (int i = 1; i < 10; ++i)
    {
        laughs += "<!ENTITY a" + std::to_string (i) + " \"";
        for (int k = 0; k < 10; ++k)
            laughs += "&a" + std::to_string (i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]>\n<plist><dict><key>CFBundleIdentifier</key><string>com.&a9;</string></dict></plist>\n";

    const auto sparse = [&] (const juce::File& f)
    {
        if (! made (f))
            return false;
        const int fd = ::open (path (f).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const bool sized = fd >= 0 && ::ftruncate (fd, juce::int64 (1) << 30) == 0;
        if (fd >= 0)
            ::close (fd);
        return sized;
    };

    const bool written =
           bytes (info ("DeepJson"), std::string (1000000, '['))
        && made (info ("FifoJson")) && ::mkfifo (path (info ("FifoJson")).c_str(), 0644) == 0
        && made (info ("ZeroJson")) && ::symlink ("/dev/zero", path (info ("ZeroJson")).c_str()) == 0
        && sparse (info ("HugeJson"))
        && bytes (info ("TruncatedJson"), "{ \"Factory Info\": { \"Vendor\": \"Acme")
        && bytes (info ("NotUtf8Json"), "{ \"Factory Info\": { \"Vendor\": \"\xc9lan\xff\" } }")
        && bytes (info ("ManyValuesJson"), values)
        && bytes (plist ("DeepPlist"), deepPlist)
        && made (plist ("FifoPlist")) && ::mkfifo (path (plist ("FifoPlist")).c_str(), 0644) == 0
        && made (plist ("ZeroPlist")) && ::symlink ("/dev/zero", path (plist ("ZeroPlist")).c_str()) == 0
        && bytes (plist ("EntityPlist"), laughs)
        && ::mkfifo (path (folder.getChildFile ("FifoBundle.vst3")).c_str(), 0644) == 0;
    if (! written)
        return {};

    std::vector<ListedBundle> listed;
    for (const char* name : { "DeepJson", "FifoJson", "ZeroJson", "HugeJson", "TruncatedJson", "ManyValuesJson",
                              "DeepPlist", "FifoPlist", "ZeroPlist", "EntityPlist", "FifoBundle" })
        listed.push_back ({ name, others });
    listed.push_back ({ "NotUtf8Json", juce::CharPointer_UTF8 ("\xef\xbf\xbdlan\xef\xbf\xbd") });
    return listed;
}

} // namespace kelvo::test
