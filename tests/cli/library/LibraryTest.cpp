#include "Commands.h"
#include "GeneratedBundles.h"
#include "ThirdPartyPlugins.h"
#include "Library.h"
#include "RunProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

using juce::File;
using juce::String;
using kelvo::ui::LibEntry;
using kelvo::ui::Library;

namespace
{

const String kOthers = juce::CharPointer_UTF8 ("Другие");

/** A temporary plug-in tree: "au" holds *.component bundles and "vst3" holds *.vst3 bundles,
    built from the same files a real installer leaves (Info.plist, moduleinfo.json). */
class LibraryTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ctest runs the cases as parallel processes: each gets a folder of its own.
        root = File::getSpecialLocation (File::tempDirectory)
                   .getNonexistentChildFile ("kelvo-library-" + String ((int) getpid()), "", false);
        ASSERT_TRUE (root.createDirectory());
        folders.audioUnits.add (root.getChildFile ("au"));
        folders.vst3.add (root.getChildFile ("vst3"));
    }

    void TearDown() override { root.deleteRecursively(); }

    static void write (const File& f, const String& text)
    {
        ASSERT_TRUE (f.getParentDirectory().createDirectory());
        ASSERT_TRUE (f.replaceWithText (text));
    }

    /** An Info.plist whose top dict holds `entries` (already written as key/value elements). */
    static String plist (const String& entries)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\">\n<dict>\n"
               "  <key>CFBundlePackageType</key>\n  <string>BNDL</string>\n"
             + entries + "</dict>\n</plist>\n";
    }

    static String bundleId (const String& id)
    {
        return "  <key>CFBundleIdentifier</key>\n  <string>" + id + "</string>\n";
    }

    /** An Audio Unit bundle declaring components given as { "Vendor: Name", "type" }. */
    File component (const String& bundleName, const std::vector<std::pair<String, String>>& components,
                    const File& folder = {})
    {
        String list = "  <key>AudioComponents</key>\n  <array>\n";
        for (const auto& [name, type] : components)
            list << "    <dict>\n      <key>manufacturer</key>\n      <string>Acme</string>\n"
                 << "      <key>name</key>\n      <string>" << name << "</string>\n"
                 << "      <key>type</key>\n      <string>" << type << "</string>\n"
                 << "      <key>version</key>\n      <integer>65536</integer>\n    </dict>\n";
        list << "  </array>\n";

        const File bundle = (folder == File() ? folders.audioUnits[0] : folder).getChildFile (bundleName + ".component");
        write (bundle.getChildFile ("Contents/Info.plist"), plist (list));
        return bundle;
    }

    /** A VST3 bundle with an optional moduleinfo.json and an optional bundle identifier. */
    File vst3 (const String& bundleName, const String& moduleInfo = {}, const String& identifier = {},
               const File& folder = {})
    {
        const File bundle = (folder == File() ? folders.vst3[0] : folder).getChildFile (bundleName + ".vst3");
        write (bundle.getChildFile ("Contents/x86_64-linux/" + bundleName + ".so"), "not a library");
        if (moduleInfo.isNotEmpty())
            write (bundle.getChildFile ("Contents/Resources/moduleinfo.json"), moduleInfo);
        if (identifier.isNotEmpty())
            write (bundle.getChildFile ("Contents/Info.plist"), plist (bundleId (identifier)));
        return bundle;
    }

    /** moduleinfo.json as the VST3 tools write it: a controller class first, then the audio
        module with `subCategories` given as JSON (an array or one "a|b" string). */
    static String moduleInfo (const String& vendor, const String& subCategories = "[ \"Fx\", \"Dynamics\" ]")
    {
        return "{\n  \"Name\": \"x\",\n  \"Version\": \"1.0.0\",\n"
               "  \"Factory Info\": { \"Vendor\": \"" + vendor + "\", \"URL\": \"\", \"E-Mail\": \"\" },\n"
               "  \"Compatibility\": [],\n  \"Classes\": [\n"
               "    { \"CID\": \"01\", \"Category\": \"Component Controller Class\", \"Name\": \"x\", \"Sub Categories\": \"Instrument\" },\n"
               "    { \"CID\": \"02\", \"Category\": \"Audio Module Class\", \"Name\": \"x\", \"Sub Categories\": " + subCategories + " }\n"
               "  ]\n}\n";
    }

    std::vector<LibEntry> scan()
    {
        Library lib;
        lib.scan (folders);
        EXPECT_TRUE (lib.scanned);
        return lib.entries;
    }

    File root;
    Library::Folders folders;
};

String path (const File& f) { return f.getFullPathName(); }

void expectEntries (const std::vector<LibEntry>& actual, const std::vector<LibEntry>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE ("entry " + std::to_string (i));
        EXPECT_EQ (actual[i].name, expected[i].name);
        EXPECT_EQ (actual[i].vendor, expected[i].vendor);
        EXPECT_EQ (actual[i].vst3, expected[i].vst3);
        EXPECT_EQ (actual[i].au, expected[i].au);
    }
}

} // namespace

TEST (LibraryNorm, LowersCaseAndDropsSeparatorsAndTheRegisteredSign)
{
    EXPECT_EQ (Library::norm (juce::CharPointer_UTF8 ("Acme-Audio_Pro.X: Comp\xc2\xae")), "acmeaudioproxcomp");
    EXPECT_EQ (Library::norm ("A/B (2)"), "a/b(2)");
}

TEST_F (LibraryTree, AudioUnitAndVst3OfOnePluginShareAnEntryWhenTheirVendorsAgree)
{
    const File au = component ("Foo", { { "Acme: Foo", "aufx" } });
    const File v = vst3 ("Foo", moduleInfo ("Acme"));
    expectEntries (scan(), { { "Foo", "Acme", path (v), path (au) } });
}

TEST_F (LibraryTree, DifferentVendorKeepsTheVst3ApartUnderItsOwnVendor)
{
    const File au = component ("Foo", { { "Acme: Foo", "aufx" } });
    const File v = vst3 ("Foo", moduleInfo ("ACME Inc"));
    // "Acme" sorts before "ACME Inc" ignoring case.
    expectEntries (scan(), { { "Foo", "Acme", "", path (au) }, { "Foo", "ACME Inc", path (v), "" } });
}

TEST_F (LibraryTree, Vst3WithoutMetadataTakesTheAudioUnitsSpelling)
{
    // No moduleinfo.json: the bundle name alone finds the Audio Unit, by its name or by
    // vendor + name, and the entry takes the Audio Unit's vendor and name.
    const File au = component ("AcmeFooAU", { { "Acme: Foo", "aufx" } });
    const File v1 = vst3 ("Foo");
    const File v2 = vst3 ("Acme_Foo", {}, {}, root.getChildFile ("more"));
    folders.vst3.add (root.getChildFile ("more"));
    // Both VST3 bundles land on the same entry; the later folder's path wins.
    expectEntries (scan(), { { "Foo", "Acme", path (v2), path (au) } });
}

TEST_F (LibraryTree, VendorPrefixIsStrippedFromLongerNames)
{
    const File foo = vst3 ("Acme Foo", moduleInfo ("Acme"));
    const File x = vst3 ("AcmeX", moduleInfo ("Acme"));
    const File dash = vst3 ("acme-Bar", moduleInfo ("Acme"));
    const File xy = vst3 ("AcmeXY", moduleInfo ("Acme"));
    const File bare = vst3 ("Acme --", moduleInfo ("Acme"));
    const File other = vst3 ("Fooacme", moduleInfo ("Acme"));
    expectEntries (scan(), {
        { "Acme --", "Acme", path (bare), "" },  // nothing but separators after the vendor: kept whole
        { "AcmeX", "Acme", path (x), "" },       // only one character longer than the vendor
        { "Bar", "Acme", path (dash), "" },      // prefix matched ignoring case, "-" dropped
        { "Foo", "Acme", path (foo), "" },
        { "Fooacme", "Acme", path (other), "" },
        { "XY", "Acme", path (xy), "" },
    });
}

TEST_F (LibraryTree, VendorFromBundleIdentifier)
{
    const struct { const char* identifier; String vendor; } cases[] = {
        { "com.acme.plugin.foo", "Acme" },
        { "com.vst3.plugin", kOthers },
        { "COM..Plugins.zed.x", "Zed" },     // empty and noise tokens pass, case ignored for noise
        { "io.myCo.fx", "MyCo" },            // the rest of the token keeps its case
        { "www.net.org.de.co.uk.fr.vst.audiounit.plugins", kOthers },
    };
    int n = 0;
    for (const auto& c : cases)
    {
        const File bundle = vst3 ("B" + String (n++), {}, c.identifier);
        EXPECT_EQ (Library::vendorFromBundleId (bundle), c.vendor) << c.identifier;
    }

    EXPECT_EQ (Library::vendorFromBundleId (vst3 ("NoPlist")), kOthers);
    const File broken = vst3 ("Broken");
    write (broken.getChildFile ("Contents/Info.plist"), "<plist><dict><key>CFBundleIdentifier</key>");
    EXPECT_EQ (Library::vendorFromBundleId (broken), kOthers);
    const File noId = vst3 ("NoId");
    write (noId.getChildFile ("Contents/Info.plist"), plist ("  <key>CFBundleName</key>\n  <string>com.acme</string>\n"));
    EXPECT_EQ (Library::vendorFromBundleId (noId), kOthers);
}

TEST_F (LibraryTree, Vst3VendorFallsBackToTheBundleIdentifier)
{
    // moduleinfo.json missing, malformed or without a vendor: the name is the file name.
    const File a = vst3 ("Alpha", {}, "com.acme.plugin.alpha");
    const File b = vst3 ("Beta", "{ \"Factory Info\": { \"Vendor\": ", "com.acme.beta");
    const File c = vst3 ("Gamma", "[ 1, 2 ]", "org.zeta.gamma");
    const File d = vst3 ("Delta");
    expectEntries (scan(), {
        { "Alpha", "Acme", path (a), "" },
        { "Beta", "Acme", path (b), "" },
        { "Gamma", "Zeta", path (c), "" },
        { "Delta", kOthers, path (d), "" },  // Latin vendors sort before Cyrillic ones
    });
}

TEST_F (LibraryTree, InstrumentsAreLeftOut)
{
    // Sub-categories of the first audio module class, as an array or as one text.
    vst3 ("Synth A", moduleInfo ("Acme", "[ \"Instrument\", \"Synth\" ]"));
    vst3 ("Synth B", moduleInfo ("Acme", "\"Instrument|Synth\""));
    const File fxInst = vst3 ("Both", moduleInfo ("Acme", "[ \"Fx\", \"Instrument\" ]"));
    const File ctrl = vst3 ("CtrlOnly", moduleInfo ("Acme"));  // only the controller class says Instrument
    const File lower = vst3 ("Lower", moduleInfo ("Acme", "\"instrument\""));  // case-sensitive

    // An Audio Unit instrument hides the VST3 of the same name, with or without the vendor.
    component ("AcmeBar", { { "Acme: Bar", "aumu" } });
    vst3 ("Bar");
    vst3 ("Acme Bar", moduleInfo ("Acme"));

    expectEntries (scan(), {
        { "Both", "Acme", path (fxInst), "" },
        { "CtrlOnly", "Acme", path (ctrl), "" },
        { "Lower", "Acme", path (lower), "" },
    });
}

TEST_F (LibraryTree, SkipRules)
{
    for (const char* skipped : { "Quorvex Kelvo FX", "KelvoRef", "KelvoRef-gain-error", "WaveShell1-VST3 14.0",
                                 "My vst3 shell", "Waves AU Reg Utility x" })
        vst3 (skipped, moduleInfo ("Acme"));
    const File kept1 = vst3 ("kelvoref", moduleInfo ("Acme"));     // the prefixes are case-sensitive
    const File kept2 = vst3 ("My WaveShell", moduleInfo ("Acme"));  // and must start the name

    // Audio Units: a skipped bundle name, and a skipped component before the one taken.
    component ("WaveShell-AU", { { "Acme: Shelled", "aufx" } });
    const File waves = component ("Waves", { { "Waves: Waves AU Reg Utility", "aufx" }, { "Waves: C1", "aufx" },
                                             { "Waves: C4", "aufx" } });

    expectEntries (scan(), {
        { "kelvoref", "Acme", path (kept1), "" },
        { "My WaveShell", "Acme", path (kept2), "" },
        { "C1", "Waves", "", path (waves) },  // the first effect component stands for the bundle
    });
}

TEST_F (LibraryTree, AudioUnitBundlesNeedAReadablePlistAndANamedComponent)
{
    const File noPlist = folders.audioUnits[0].getChildFile ("Empty.component");
    ASSERT_TRUE (noPlist.getChildFile ("Contents").createDirectory());
    write (folders.audioUnits[0].getChildFile ("Bad.component/Contents/Info.plist"), "<plist><dict>");
    write (folders.audioUnits[0].getChildFile ("File.component"), "a file, not a bundle");
    component ("NoColon", { { "Acme Foo", "aufx" } });
    component ("OnlySynth", { { "Acme: Synth", "aumu" } });
    const File spaced = component ("Spaced", { { "  Acme Audio :  Big Comp  ", "aufx" } });

    expectEntries (scan(), { { "Big Comp", "Acme Audio", "", path (spaced) } });
}

TEST (LibraryPlist, AuComponentsReadsNameAndTypeOfEachColonName)
{
    const auto plist = juce::parseXML (
        "<plist><dict>"
        "<key>CFBundleName</key><string>X</string>"
        "<key>AudioComponents</key><array>"
        "  <dict><key>type</key><string>aufx</string><key>name</key><string>Acme: Foo</string></dict>"
        "  <dict><key>name</key><string>NoVendor</string><key>type</key><string>aufx</string></dict>"
        "  <dict><key>name</key><string>Acme: Synth</string><key>type</key><string>aumu</string></dict>"
        "  <dict><key>name</key><string>Acme: Untyped</string></dict>"
        "</array></dict></plist>");
    ASSERT_NE (plist, nullptr);
    const auto components = Library::auComponents (*plist);
    const std::vector<std::pair<String, String>> expected {
        { "Acme: Foo", "aufx" }, { "Acme: Synth", "aumu" }, { "Acme: Untyped", "" } };
    EXPECT_EQ (components, expected);

    for (const char* text : { "<plist/>", "<plist><dict><key>AudioComponents</key></dict></plist>",
                              "<plist><array/></plist>" })
        EXPECT_TRUE (Library::auComponents (*juce::parseXML (String (text))).empty()) << text;
}

TEST_F (LibraryTree, SpellingsOfOneVendorMergeUnderTheFirstInKeyOrder)
{
    // "AcmeAudio|…" sorts before "Acmeaudio|…": upper-case letters have smaller code points.
    const File comp = vst3 ("Comp", moduleInfo ("Acmeaudio"));
    const File eq = vst3 ("EQ", moduleInfo ("Acmeaudio"));
    const File gate = vst3 ("Gate", moduleInfo ("AcmeAudio"));
    expectEntries (scan(), {
        { "Comp", "AcmeAudio", path (comp), "" },
        { "EQ", "AcmeAudio", path (eq), "" },
        { "Gate", "AcmeAudio", path (gate), "" },
    });
}

TEST_F (LibraryTree, AudioUnitSpellingJoinsTheVendorsSpellings)
{
    const File comp = vst3 ("Comp", moduleInfo ("Acmeaudio"));
    const File eq = vst3 ("EQ", moduleInfo ("Acmeaudio"));
    const File gate = vst3 ("Gate", moduleInfo ("AcmeAudio"));
    const File au = component ("Comp", { { "Acme Audio: Comp", "aufx" } });
    // "Acme Audio|…" < "AcmeAudio|…" < "Acmeaudio|…" code point by code point: the spelling with
    // the space wins, and the Audio Unit's Comp and the VST3 Comp become one entry.
    expectEntries (scan(), {
        { "Comp", "Acme Audio", path (comp), path (au) },
        { "EQ", "Acme Audio", path (eq), "" },
        { "Gate", "Acme Audio", path (gate), "" },
    });
}

TEST_F (LibraryTree, SortsByVendorThenNaturalNameIgnoringCase)
{
    for (const char* name : { "Plug 10", "plug 1", "Plug 2", "Alpha" })
        vst3 (String ("zeta ") + name, moduleInfo ("zeta"));
    vst3 ("Gamma", moduleInfo ("Beta"));
    vst3 ("Other", {}, "com.Acme.x");

    std::vector<std::pair<String, String>> order;
    for (const auto& e : scan())
        order.emplace_back (e.vendor, e.name);
    const std::vector<std::pair<String, String>> expected {
        { "Acme", "Other" }, { "Beta", "Gamma" },
        { "zeta", "Alpha" }, { "zeta", "plug 1" }, { "zeta", "Plug 2" }, { "zeta", "Plug 10" },
    };
    EXPECT_EQ (order, expected);
}

TEST_F (LibraryTree, ListingTakesHiddenLinkedAndFileBundlesAndSkipsOtherNames)
{
    const File hidden = vst3 (".Hidden", moduleInfo ("Acme"));
    const File target = vst3 ("Target", moduleInfo ("Acme"), {}, root.getChildFile ("elsewhere"));
    const File link = folders.vst3[0].getChildFile ("Linked.vst3");
    ASSERT_TRUE (target.createSymbolicLink (link, true));
    const File single = folders.vst3[0].getChildFile ("Single.vst3");
    write (single, "a single-file module");
    write (folders.vst3[0].getChildFile ("Readme.txt"), "x");
    ASSERT_TRUE (folders.vst3[0].getChildFile ("Nested/Deep.vst3").createDirectory());
    folders.vst3.add (root.getChildFile ("missing"));

    expectEntries (scan(), {
        { ".Hidden", "Acme", path (hidden), "" },
        { "Linked", "Acme", path (link), "" },
        { "Single", kOthers, path (single), "" },
    });
}

TEST_F (LibraryTree, RescanReplacesTheEntries)
{
    const File a = vst3 ("A", moduleInfo ("Acme"));
    const File b = vst3 ("B", moduleInfo ("Acme"));
    Library lib;
    lib.scan (folders);
    ASSERT_EQ (lib.entries.size(), 2u);

    ASSERT_TRUE (b.deleteRecursively());
    lib.scan (folders);
    expectEntries (lib.entries, { { "A", "Acme", path (a), "" } });

    lib.scan (Library::Folders {});
    EXPECT_TRUE (lib.entries.empty());
    EXPECT_TRUE (lib.scanned);
}

TEST (LibraryShared, OneInstancePerProcessUnscannedUntilAsked)
{
    EXPECT_EQ (&kelvo::ui::library(), &kelvo::ui::library());
    EXPECT_FALSE (kelvo::ui::library().scanned);
}

TEST (LibraryListing, ColumnsCountBytesAndFormatsNameTheBundles)
{
    const String others = kOthers;
    const std::vector<LibEntry> entries {
        { "Foo", "Acme", "/p/Foo.vst3", "/p/Foo.component" },
        { "Bar", "Acme", "", "/p/Bar.component" },
        { "Baz", others, "/p/Baz.vst3", "" },
        { "A name that is longer than thirty-four bytes", "A vendor longer than 22 bytes", "/v", "" },
    };
    EXPECT_EQ (kelvo::cli::libraryListing (entries),
               "Acme                   | Foo                                | VST3, AU\n"
               "Acme                   | Bar                                | AU\n"
               "Другие           | Baz                                | VST3\n"  // 12 bytes + 10 spaces
               "A vendor longer than 22 bytes | A name that is longer than thirty-four bytes | VST3\n");
    EXPECT_EQ (kelvo::cli::libraryListing ({}), "");
}

namespace
{

/** Points HOME elsewhere for child processes started while it lives. */
struct ScopedHome
{
    explicit ScopedHome (const File& home)
    {
        if (const char* old = std::getenv ("HOME"))
        {
            hadHome = true;
            saved = old;
        }
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedHome()
    {
        if (hadHome) setenv ("HOME", saved.c_str(), 1);
        else unsetenv ("HOME");
    }
    bool hadHome = false;
    std::string saved;
};

} // namespace

TEST_F (LibraryTree, CommandListsTheUsersBundlesAndTheInstalledZamPlugins)
{
    // The user's folder gets one bundle that names its vendor and one that does not; the
    // system folder holds the 17 zam-plugins VST3 bundles, which carry no metadata at all.
    KELVO_REQUIRE_PLUGIN (kelvo::test::plugins::kZamComp);
    const File home = root.getChildFile ("home");
    vst3 ("Acme Foo", moduleInfo ("Acme"), {}, home.getChildFile (".vst3"));
    vst3 ("Mystery", {}, "com.mystery.fx", home.getChildFile (".vst3"));

    kelvo::test::ProcessResult r;
    {
        ScopedHome scoped (home);
        r = kelvo::test::runCli ({ "library", "extra", "--words" });
    }
    ASSERT_EQ (r.status, 0) << r.err;

    // The zam-plugins package's file list, in natural order ignoring case (worked by hand).
    std::string expected =
        "Acme                   | Foo                                | VST3\n"
        "Mystery                | Mystery                            | VST3\n";
    for (const char* zam : { "ZamAutoSat", "ZaMaximX2", "ZamComp", "ZamCompX2", "ZamDelay", "ZamDynamicEQ",
                             "ZamEQ2", "ZamGate", "ZamGateX2", "ZamGEQ31", "ZamGrains", "ZamHeadX2", "ZamPhono",
                             "ZamTube", "ZaMultiComp", "ZaMultiCompX2", "ZamVerb" })
        expected += "Другие           | " + std::string (zam) + std::string (34 - std::strlen (zam), ' ') + " | VST3\n";
    EXPECT_EQ (r.out, expected);
}

TEST_F (LibraryTree, BrokenBundlesAreListedByNameAndHoldNothing)
{
    // A folder of bundles whose metadata is what a broken installer or an attacker leaves,
    // beside one that is fine. `library` lists them all, fast and whole: the broken ones by
    // their bundles' names, as a bundle without metadata is listed. Before, the deep files
    // overflowed the parser's stack, a FIFO held the scan for ever, and /dev/zero and the
    // sparse file were read into gigabytes.
    const File home = root.getChildFile ("home");
    const File folder = home.getChildFile (".vst3");
    const File good = vst3 ("Acme Good", moduleInfo ("Acme"), {}, folder);
    const auto hostile = kelvo::test::writeHostileBundles (folder);
    ASSERT_FALSE (hostile.empty());

    kelvo::test::ProcessResult r;
    {
        ScopedHome scoped (home);
        r = kelvo::test::runCli ({ "library" }, {}, 120.0);  // a hang guard, not a speed test
    }
    ASSERT_NE (r.status, kelvo::test::ProcessResult::kStillRunning) << "the listing did not end";
    ASSERT_EQ (r.status, 0) << r.err;
    EXPECT_NE (r.out.find ("Acme                   | Good                               | VST3\n"), std::string::npos) << r.out;
    const auto lines = juce::StringArray::fromLines (juce::String::fromUTF8 (r.out.c_str()));
    for (const auto& b : hostile)
        EXPECT_TRUE (std::any_of (lines.begin(), lines.end(), [&] (const String& line)
                                  { return line.startsWith (b.vendor + " ") && line.contains ("| " + b.name + " "); }))
            << b.name << "\n" << r.out;

    // The same folder scanned in this process: every entry, with its vendor.
    folders.vst3.clearQuick();
    folders.vst3.add (folder);
    std::vector<std::string> listed, expected { ("Acme|Good|" + path (good)).toStdString() };
    for (const auto& e : scan())
        listed.push_back ((e.vendor + "|" + e.name + "|" + e.vst3).toStdString());
    for (const auto& b : hostile)
        expected.push_back ((b.vendor + "|" + b.name + "|" + path (folder.getChildFile (b.name + ".vst3"))).toStdString());
    std::sort (listed.begin(), listed.end());
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (listed, expected);
}

TEST_F (LibraryTree, AStoppedScanLeavesTheListAsItWas)
{
    const File a = vst3 ("A", moduleInfo ("Acme"));
    Library lib;
    lib.scan (folders);
    ASSERT_EQ (lib.entries.size(), 1u);
    vst3 ("B", moduleInfo ("Acme"));

    const std::atomic<bool> stop { true };
    EXPECT_FALSE (lib.scan (folders, stop));
    expectEntries (lib.entries, { { "A", "Acme", path (a), "" } });

    const std::atomic<bool> go { false };
    EXPECT_TRUE (lib.scan (folders, go));
    EXPECT_EQ (lib.entries.size(), 2u);
}
