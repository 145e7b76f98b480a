// The settings files the window reads as it opens: whatever stands at their names gives the
// defaults at once, the next answer takes the name and what stood there is kept beside it,
// a read-only file is never replaced and a replaced one keeps its permissions, files of the
// framework's properties form read both ways, and the folder they go in is never made where
// there is no home.
#include "Promo.h"
#include "SettingsFile.h"
#include "UpdateChecker.h"

#include "GeneratedSettings.h"
#include "LoopbackHttpServer.h"
#include "MakerSite.h"
#include "OnlineTestKit.h"
#include "TempFolder.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utility>

namespace
{

using kelvo::test::LoopbackHttpServer;
using kelvo::ui::Promo;
using kelvo::ui::SettingsFile;
using kelvo::ui::UpdateChecker;

constexpr const char* kPromoApp = "Quorvex Kelvo";
constexpr const char* kFeed = R"({"items":[{"title":"First","url":"https://x.test/1"}]})";

/** Runs `open` on a thread of its own: false when it has not returned after `ms`, a bound far
    above what it takes, so that a window held for ever fails rather than hangs the run. */
bool returnsWithin (int ms, std::function<void()> open)
{
    struct Opener : juce::Thread
    {
        explicit Opener (std::function<void()> f) : Thread ("opener"), work (std::move (f)) {}
        void run() override { work(); }
        std::function<void()> work;
    } opener (std::move (open));
    opener.startThread();
    return opener.waitForThreadToExit (ms);
}

/** What stands at `file` (a link itself, not what it leads to): its type and size. */
std::pair<mode_t, off_t> standing (const juce::File& file)
{
    struct stat st {};
    if (::lstat (file.getFullPathName().toRawUTF8(), &st) != 0)
        return { 0, -1 };
    return { st.st_mode & S_IFMT, st.st_size };
}

TEST (SettingsFile, HostileFilesGiveTheDefaultsAtOnceAndTheNextAnswerTakesTheirPlaceKeepingThemBeside)
{
    const kelvo::test::ScopedEnv noDevVersion ("KELVO_DEV_UPDATE", nullptr);
    LoopbackHttpServer server;
    ASSERT_TRUE (server.listening());
    server.serve ("/promo.json", { 200, kFeed });

    int round = 0;
    for (const auto& hostile : kelvo::test::hostileSettings())
    {
        SCOPED_TRACE (hostile.what);
        kelvo::test::TempFolder temp;
        ASSERT_TRUE (temp.made());
        const juce::File updatesFile = temp.folder.getChildFile (juce::String (kelvo::ui::kUpdatesAppName) + ".settings");
        const juce::File promoFile = temp.folder.getChildFile (juce::String (kPromoApp) + ".settings");
        ASSERT_TRUE (hostile.write (updatesFile));
        ASSERT_TRUE (hostile.write (promoFile));
        const auto written = standing (updatesFile);

        // A version document that is not there yet: what the window shows comes from the
        // settings alone, which are the defaults, and both downloads are due.
        const std::string doc = "/version-" + std::to_string (++round) + ".json";
        UpdateChecker::Options updateOptions;
        updateOptions.settingsFolder = temp.folder;
        updateOptions.connectTimeoutMs = 1000;
        Promo::Options promoOptions;
        promoOptions.feedUrl = server.url ("/promo.json");
        promoOptions.settingsFolder = temp.folder;
        promoOptions.connectTimeoutMs = 1000;
        {
            UpdateChecker updates (kelvo::ui::kUpdatesAppName, juce::String (server.url (doc)), updateOptions);
            Promo promo (promoOptions);
            ASSERT_TRUE (returnsWithin (30000, [&] { promo.start(); updates.start (kelvo::ui::kRunningVersion); }))
                << "the window's opening never returned";
            ASSERT_TRUE (updates.waitForThreadToExit (20000));
            ASSERT_TRUE (promo.waitForThreadToExit (20000));
            EXPECT_FALSE (updates.notice().available);
            EXPECT_EQ (updates.notice().latest, "");
            EXPECT_EQ (updates.notice().url, kelvo::ui::makerSite());
            EXPECT_EQ (server.requests (doc), 1);
        }

        // The next view's answer is kept in a settings file of its own, readable again.
        server.serve (doc, { 200, R"({"latest":"1.0.3","url":"https://x.test/get"})" });
        {
            UpdateChecker updates (kelvo::ui::kUpdatesAppName, juce::String (server.url (doc)), updateOptions);
            updates.start (kelvo::ui::kRunningVersion);
            ASSERT_TRUE (updates.waitForThreadToExit (20000));
        }
        EXPECT_EQ (kelvo::test::storedValue (temp.folder, kelvo::ui::kUpdatesAppName, "latest"), "1.0.3");
        EXPECT_EQ (kelvo::test::storedValue (temp.folder, kPromoApp, "promoJson"), kFeed);

        // What stood there is kept beside, as it was, once.
        for (const auto& file : { updatesFile, promoFile })
        {
            EXPECT_EQ (standing (file.getSiblingFile (SettingsFile::refusedName (file.getFileName(), 1))), written)
                << file.getFileName();
            EXPECT_FALSE (file.getSiblingFile (SettingsFile::refusedName (file.getFileName(), 2)).exists());
        }
    }
}

TEST (SettingsFile, ARefusedFileIsMovedAsideUnderANameOfItsOwnAndNeverOverwritten)
{
    // Keys the reader cannot take (a text a person broke by hand: it is no XML) are the
    // user's still: the new file takes the name, the old one keeps its bytes beside it,
    // and an earlier one kept there is not overwritten either.
    kelvo::test::TempFolder temp;
    ASSERT_TRUE (temp.made());
    const juce::File file = temp.folder.getChildFile ("a.settings");
    const std::string broken = "<PROPERTIES><VALUE name=\"promoIndex\" val=\"4\"/><VALUE name=\"promoJson\" val=\"{}\"/>";
    ASSERT_TRUE (file.replaceWithData (broken.data(), broken.size()));
    const juce::File earlier = file.getSiblingFile (SettingsFile::refusedName (file.getFileName(), 1));
    ASSERT_TRUE (earlier.replaceWithText ("earlier"));

    {
        SettingsFile settings (file);
        EXPECT_FALSE (settings.containsKey ("promoIndex"));
        settings.setValue ("promoIndex", "1");
        ASSERT_TRUE (settings.saveIfNeeded());
    }
    EXPECT_EQ (SettingsFile (file).getValue ("promoIndex"), "1");
    EXPECT_EQ (earlier.loadFileAsString(), "earlier");
    juce::MemoryBlock kept;
    ASSERT_TRUE (file.getSiblingFile (SettingsFile::refusedName (file.getFileName(), 2)).loadFileAsData (kept));
    EXPECT_EQ (kept.toString().toStdString(), broken);
    EXPECT_EQ (SettingsFile::refusedName ("a.settings", 1), "a.settings.refused");
    EXPECT_EQ (SettingsFile::refusedName ("a.settings", 3), "a.settings.refused-3");
}

TEST (SettingsFile, AReadOnlyFileIsNeverReplacedAndAReplacedOneKeepsItsPermissions)
{
    struct Case
    {
        mode_t mode;
        bool replaced;
    };
    const Case cases[] {
        { 0644, true }, { 0600, true }, { 0640, true }, { 0664, true },
        // Nobody may write it: someone's "keep this", even for root.
        { 0444, false }, { 0400, false }, { 0440, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((int) c.mode).toStdString());
        kelvo::test::TempFolder temp;
        ASSERT_TRUE (temp.made());
        const juce::File file = temp.folder.getChildFile ("a.settings");
        {
            SettingsFile settings (file);
            settings.setValue ("latest", "1.0.1");
            settings.setValue ("notes", "kept");
            ASSERT_TRUE (settings.saveIfNeeded());
        }
        ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), c.mode), 0);

        SettingsFile settings (file);
        EXPECT_EQ (settings.getValue ("notes"), "kept");
        settings.setValue ("latest", "1.0.3");
        EXPECT_EQ (settings.saveIfNeeded(), c.replaced);

        struct stat st {};
        ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &st), 0);
        EXPECT_EQ (st.st_mode & 07777, c.mode);
        EXPECT_EQ (SettingsFile (file).getValue ("latest"), c.replaced ? "1.0.3" : "1.0.1");
        EXPECT_EQ (SettingsFile (file).getValue ("notes"), "kept");
        EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1)
            << "nothing left beside it";
        EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1) << "no temporary left";
    }
}

TEST (SettingsFile, ReadsAndWritesTheFrameworksPropertiesFiles)
{
    kelvo::test::TempFolder temp;
    ASSERT_TRUE (temp.made());
    const juce::StringPairArray values = [] {
        juce::StringPairArray v;
        v.set ("plain", "1.0.2");
        v.set ("cyrillic", juce::CharPointer_UTF8 ("\xd0\x9d\xd0\xbe\xd0\xb2\xd0\xb0\xd1\x8f \xd0\xb2\xd0\xb5\xd1\x80\xd1\x81\xd0\xb8\xd1\x8f"));
        v.set ("json", kFeed);
        v.set ("marks", "a & b < c > d \"e\" 'f'\ttab");
        v.set ("lines", "one\ntwo\r\nthree");
        v.set ("empty", "");
        return v;
    }();

    // Written by the framework, read here.
    juce::PropertiesFile::Options options;
    const juce::File byFramework = temp.folder.getChildFile ("framework.settings");
    {
        juce::PropertiesFile props (byFramework, options);
        for (const auto& key : values.getAllKeys())
            props.setValue (key, values[key]);
        ASSERT_TRUE (props.saveIfNeeded());
    }
    {
        const SettingsFile read (byFramework);
        for (const auto& key : values.getAllKeys())
            EXPECT_EQ (read.getValue (key, "<absent>"), values[key]) << key;
    }

    // Written here, read by the framework.
    const juce::File ours = temp.folder.getChildFile ("ours.settings");
    {
        SettingsFile settings (ours);
        for (const auto& key : values.getAllKeys())
            settings.setValue (key, values[key]);
        ASSERT_TRUE (settings.saveIfNeeded());
    }
    juce::PropertiesFile props (ours, options);
    for (const auto& key : values.getAllKeys())
        EXPECT_EQ (props.getValue (key, "<absent>"), values[key]) << key;

    // A value the framework stored as an element (it parses every value as XML) reads as
    // that element's text.
    juce::StringPairArray read;
    ASSERT_TRUE (kelvo::ui::readSettingsText (
        "<PROPERTIES><VALUE name=\"notes\"><b>New</b></VALUE><VALUE val=\"no name\"/></PROPERTIES>", read));
    EXPECT_EQ (read["notes"], "<b>New</b>");
    EXPECT_EQ (read.size(), 1);
}

TEST (SettingsFile, OnlyPlainPropertiesFilesWithinBoundsAreRead)
{
    const auto value = [] (const std::string& v) { return juce::String (kelvo::test::settingsWithValue (v)); };
    // A feed of twenty Russian items as the framework writes it: a reference per letter.
    const std::string russianFeed = kelvo::test::repeated ("{&quot;title&quot;:&quot;" + kelvo::test::repeated ("&#1087;", 60)
                                                           + "&quot;,&quot;url&quot;:&quot;https://x.test/&quot;},", 20);

    struct Case { const char* what; juce::String text; bool read; };
    const Case cases[] = {
        { "one value", value ("1.0.3"), true },
        { "a feed of twenty Russian items", value (russianFeed), true },
        { "another element", "<SETTINGS><VALUE name=\"latest\" val=\"1\"/></SETTINGS>", false },
        { "not XML", "latest=1.0.3", false },
        { "a document type", "<!DOCTYPE p [<!ENTITY e \"x\">]><PROPERTIES><VALUE name=\"a\" val=\"&e;\"/></PROPERTIES>", false },
        { "a comment", "<PROPERTIES><!-- x --></PROPERTIES>", false },
        { "nested past the bound", "<PROPERTIES>" + juce::String::repeatedString ("<VALUE>", 17), false },
        { "a megabyte of references", value (kelvo::test::repeated ("&amp;", 200000)), false },
        { "references after a long text", value (std::string (200000, 'x') + kelvo::test::repeated ("&lt;", 400)), false },
        { "references as text", "<PROPERTIES>" + juce::String (kelvo::test::repeated ("&amp;", 200000)) + "</PROPERTIES>", false },
    };
    for (const auto& c : cases)
    {
        juce::StringPairArray read;
        EXPECT_EQ (kelvo::ui::readSettingsText (c.text, read), c.read) << c.what;
    }

    // Values that would make such a file are not written: the file stays as it was.
    kelvo::test::TempFolder temp;
    ASSERT_TRUE (temp.made());
    const juce::File file = temp.folder.getChildFile ("a.settings");
    SettingsFile settings (file);
    settings.setValue ("latest", "1.0.3");
    ASSERT_TRUE (settings.saveIfNeeded());
    settings.setValue ("notes", juce::String::repeatedString ("&", 200000));
    EXPECT_FALSE (settings.saveIfNeeded());
    EXPECT_EQ (SettingsFile (file).getValue ("latest"), "1.0.3");
    EXPECT_FALSE (SettingsFile (file).containsKey ("notes"));
}

TEST (SettingsFile, FoldersAreMadeOnlyInsideAHomeThatExists)
{
    kelvo::test::TempFolder temp;
    ASSERT_TRUE (temp.made());
    const juce::File gone = temp.folder.getChildFile ("gone");
    const juce::File elsewhere = temp.folder.getChildFile ("config");
    ASSERT_TRUE (elsewhere.createDirectory());

    {
        // A home that is not there is never made, nor anything in it, by the window's helpers.
        const kelvo::test::ScopedEnv home ("HOME", gone.getFullPathName().toRawUTF8());
        const kelvo::test::ScopedEnv configHome ("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ (kelvo::ui::defaultSettingsFolder(), gone.getChildFile (".config/Quorvex"));
        EXPECT_FALSE (kelvo::ui::makeSettingsFolder (gone.getChildFile (".config/Quorvex")));

        LoopbackHttpServer server;
        ASSERT_TRUE (server.listening());
        server.serve ("/v.json", { 200, R"({"latest":"1.0.3"})" });
        const kelvo::test::ScopedEnv noDevVersion ("KELVO_DEV_UPDATE", nullptr);
        {
            UpdateChecker::Options o;   // the default folder, in the missing home
            o.connectTimeoutMs = 1000;
            UpdateChecker updates (kelvo::ui::kUpdatesAppName, juce::String (server.url ("/v.json")), o);
            updates.start (kelvo::ui::kRunningVersion);
            ASSERT_TRUE (updates.waitForThreadToExit (20000));
            EXPECT_TRUE (updates.notice().available);
            EXPECT_EQ (server.requests ("/v.json"), 1);
        }
        EXPECT_FALSE (gone.exists());

        // A settings home elsewhere gets our folder when it exists itself.
        EXPECT_TRUE (kelvo::ui::makeSettingsFolder (elsewhere.getChildFile ("Quorvex")));
        EXPECT_FALSE (kelvo::ui::makeSettingsFolder (temp.folder.getChildFile ("none/Quorvex")));
        EXPECT_FALSE (temp.folder.getChildFile ("none").exists());
    }

    // Inside a home that exists, the missing folders up to it are made.
    const kelvo::test::ScopedEnv home ("HOME", temp.folder.getFullPathName().toRawUTF8());
    EXPECT_TRUE (kelvo::ui::makeSettingsFolder (temp.folder.getChildFile (".config/Quorvex")));
    EXPECT_TRUE (temp.folder.getChildFile (".config/Quorvex").isDirectory());
}

} // namespace
