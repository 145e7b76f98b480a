// The update check against a loopback server: the notice, the remembered answer, the
// once-a-day rule and the developer override.
#include "UpdateChecker.h"

#include "LoopbackHttpServer.h"
#include "MakerSite.h"
#include "OnlineTestKit.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{

using kelvo::test::LoopbackHttpServer;
using kelvo::ui::UpdateChecker;

// The settings name the checker is given; `stored` and `writeSettings` open the same name in the
// temporary folder, so they see the very file the checker reads and writes.
constexpr const char* kApp = "Quorvex Kelvo Updates";

// Each test gets a fresh folder and server, and `KELVO_DEV_UPDATE` is held with no value for the
// fixture's whole life, since a set value makes `start` answer from it without settings or network
// (see the last test).
struct UpdateFixture : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (temp.made());
        ASSERT_TRUE (server.listening());
    }

    UpdateChecker::Options options() const
    {
        UpdateChecker::Options o;
        o.settingsFolder = temp.folder;
        // A short connect bound, so a failed connection ends well inside the 20000 ms waits below.
        o.connectTimeoutMs = 1000;
        return o;
    }

    /** A checker on the server's version document, started, and its download (if any) over. */
    std::unique_ptr<UpdateChecker> checkOnce()
    {
        // Held by pointer so the caller reads the notice after the download thread is over and
        // drops the checker when done.
        auto checker = std::make_unique<UpdateChecker> (kApp, juce::String (server.url ("/kelvo-version.json")), options());
        checker->start (kelvo::ui::kRunningVersion);
        // EXPECT, not ASSERT: gtest's fatal assertions only work in functions returning void.
        EXPECT_TRUE (checker->waitForThreadToExit (20000));
        return checker;
    }

    juce::String stored (const char* key) const { return kelvo::test::storedValue (temp.folder, kApp, key); }

    kelvo::test::TempFolder temp;
    LoopbackHttpServer server;
    kelvo::test::ScopedEnv noDevVersion { "KELVO_DEV_UPDATE", nullptr };
};

TEST_F (UpdateFixture, ShowsTheNoticeForANewerVersionAndRemembersIt)
{
    // The unknown "other" key must not stop the known ones from being read.
    server.serve ("/kelvo-version.json", { 200, R"({"latest":"1.0.3","url":"https://x.test/get","notes":"Fixes.","other":[1]})" });

    const auto checker = checkOnce();
    const auto notice = checker->notice();
    EXPECT_TRUE (notice.available);
    EXPECT_EQ (notice.latest, "1.0.3");
    EXPECT_EQ (notice.url, "https://x.test/get");
    EXPECT_EQ (server.requests ("/kelvo-version.json"), 1);
    ASSERT_FALSE (server.requestLines().empty());
    EXPECT_EQ (server.requestLines()[0], "GET /kelvo-version.json HTTP/1.1");

    EXPECT_EQ (stored ("latest"), "1.0.3");
    EXPECT_EQ (stored ("url"), "https://x.test/get");
    EXPECT_EQ (stored ("notes"), "Fixes.");
    // `lastCheck` holds milliseconds as `nowMs` gives them; a minute's slack covers the run.
    EXPECT_NEAR (static_cast<double> (stored ("lastCheck").getLargeIntValue()), static_cast<double> (kelvo::ui::nowMs()), 60000.0);

    // The next view shows it at once from the settings and does not ask again the same day.
    UpdateChecker next (kApp, juce::String (server.url ("/kelvo-version.json")), options());
    next.start (kelvo::ui::kRunningVersion);
    // Checked just after `start`: with a check earlier the same day no download thread runs.
    EXPECT_FALSE (next.isThreadRunning());
    EXPECT_TRUE (next.notice().available);
    EXPECT_EQ (next.notice().latest, "1.0.3");
    EXPECT_EQ (server.requests ("/kelvo-version.json"), 1);
}

TEST_F (UpdateFixture, NoNoticeForTheRunningVersionOrAnOlderOne)
{
    for (const char* latest : { "1.0.2", "1.0.1", "1.0" })
    {
        // The folder is shared by all rounds, so `lastCheck` is reset to 0 each time to make the
        // check due again.
        kelvo::test::writeSettings (temp.folder, kApp, { { "lastCheck", "0" } });
        server.serve ("/kelvo-version.json", { 200, juce::String (R"({"latest":")" + juce::String (latest) + R"("})").toStdString() });
        const auto checker = checkOnce();
        EXPECT_FALSE (checker->notice().available) << latest;
        // The answer is reported and kept even when it gives no notice; "1.0", shorter than the
        // running "1.0.2", still counts as older.
        EXPECT_EQ (checker->notice().latest, latest);
        EXPECT_EQ (stored ("latest"), latest) << "the answer is remembered all the same";
    }
}

TEST_F (UpdateFixture, ADocumentWithoutAPageSendsTheNoticeToTheMakersSite)
{
    // An empty "url" falls back to the maker's site, and absent "notes" are stored as empty.
    server.serve ("/kelvo-version.json", { 200, R"({"latest":"2.0","url":""})" });
    const auto checker = checkOnce();
    EXPECT_TRUE (checker->notice().available);
    EXPECT_EQ (checker->notice().url, kelvo::ui::makerSite());
    EXPECT_EQ (stored ("notes"), "");
}

TEST_F (UpdateFixture, AsksAtMostOnceADay)
{
    server.serve ("/kelvo-version.json", { 200, R"({"latest":"1.0.3"})" });

    // Remembered 23 hours ago: shown at once, not asked again.
    kelvo::test::writeSettings (temp.folder, kApp, { { "latest", "1.1" }, { "url", "https://x.test/cached" }, { "lastCheck", kelvo::test::hoursAgo (23) } });
    {
        const auto checker = checkOnce();
        EXPECT_TRUE (checker->notice().available);
        EXPECT_EQ (checker->notice().latest, "1.1");
        EXPECT_EQ (checker->notice().url, "https://x.test/cached");
        EXPECT_EQ (server.requests ("/kelvo-version.json"), 0);
    }

    // 25 hours ago: the cached notice shows at once and the answer then replaces it.
    kelvo::test::writeSettings (temp.folder, kApp, { { "lastCheck", kelvo::test::hoursAgo (25) } });
    UpdateChecker checker (kApp, juce::String (server.url ("/kelvo-version.json")), options());
    checker.start (kelvo::ui::kRunningVersion);
    // Read before waiting: the cached notice is in place as soon as `start` returns.
    EXPECT_EQ (checker.notice().latest, "1.1") << "before the download ends";
    ASSERT_TRUE (checker.waitForThreadToExit (20000));
    EXPECT_EQ (checker.notice().latest, "1.0.3");
    EXPECT_EQ (server.requests ("/kelvo-version.json"), 1);
}

TEST_F (UpdateFixture, SettingsThatCannotBeReadOrSavedFallBackToDefaults)
{
    server.serve ("/kelvo-version.json", { 200, R"({"latest":"1.0.3"})" });

    // Not a properties file: the defaults, so the check is due; the answer then replaces it.
    const juce::File file = temp.folder.getChildFile (juce::String (kApp) + ".settings");
    // Unclosed markup, which the reader refuses, so the checker starts from defaults and the check
    // is due.
    ASSERT_TRUE (file.replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"latest\" <<<"));
    {
        const auto checker = checkOnce();
        EXPECT_TRUE (checker->notice().available);
    }
    EXPECT_EQ (stored ("latest"), "1.0.3");
    EXPECT_EQ (server.requests ("/kelvo-version.json"), 1);

    // A settings folder that cannot be made (a file stands in its place): the notice still
    // shows, nothing is kept, and the next view asks again.
    const juce::File blocker = temp.folder.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    auto o = options();
    // A folder below a plain file can never be made, so nothing can be saved.
    o.settingsFolder = blocker.getChildFile ("Quorvex");
    for (int view = 1; view <= 2; ++view)
    {
        UpdateChecker checker (kApp, juce::String (server.url ("/kelvo-version.json")), o);
        checker.start (kelvo::ui::kRunningVersion);
        ASSERT_TRUE (checker.waitForThreadToExit (20000));
        EXPECT_TRUE (checker.notice().available) << view;
        EXPECT_EQ (checker.notice().latest, "1.0.3") << view;
    }
    // 3 = the one request from the broken-file part plus one for each of the two views, as no
    // answer was kept between them.
    EXPECT_EQ (server.requests ("/kelvo-version.json"), 3);
}

TEST_F (UpdateFixture, DeveloperVersionOverridesWithoutSettingsOrNetwork)
{
    struct Case { const char* value; bool available; };
    // With "" the notice is unavailable and `latest` stays empty.
    for (const Case c : { Case { "9.9", true }, Case { "1.0.2", false }, Case { "", false } })
    {
        const kelvo::test::ScopedEnv dev ("KELVO_DEV_UPDATE", c.value);
        UpdateChecker checker (kApp, juce::String (server.url ("/kelvo-version.json")), options());
        checker.start (kelvo::ui::kRunningVersion);
        EXPECT_FALSE (checker.isThreadRunning()) << c.value;
        EXPECT_EQ (checker.notice().available, c.available) << c.value;
        EXPECT_EQ (checker.notice().latest, c.value);
        // The override points to the product page, not the maker's site used when a document lacks
        // a url.
        EXPECT_EQ (checker.notice().url, kelvo::ui::productPageUrl());
    }
    EXPECT_EQ (server.requests ("/kelvo-version.json"), 0);
    // The override neither reads nor writes settings, so no file appears.
    EXPECT_FALSE (temp.folder.getChildFile (juce::String (kApp) + ".settings").exists());
}

} // namespace
