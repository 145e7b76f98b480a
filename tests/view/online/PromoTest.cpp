// The promo feed against a loopback server: the download, the remembered feed, the rotation
// from view to view and the once-an-hour rule.
#include "Promo.h"

#include "LoopbackHttpServer.h"
#include "OnlineTestKit.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{

using kelvo::test::LoopbackHttpServer;
using kelvo::ui::Promo;

constexpr const char* kApp = "Quorvex Kelvo";
constexpr const char* kFeed = R"({"items":[
    {"title":"First","url":"https://x.test/1"},
    {"title":"Second","url":"https://x.test/2"},
    {"title":"Third","url":"https://x.test/3"}]})";

struct PromoFixture : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (temp.made());
        ASSERT_TRUE (server.listening());
        server.serve ("/promo.json", { 200, kFeed });
    }

    Promo::Options options() const
    {
        Promo::Options o;
        o.feedUrl = server.url ("/promo.json");
        o.settingsFolder = temp.folder;
        o.connectTimeoutMs = 1000;
        return o;
    }

    /** The title one more view shows, after its download (if any) is over. */
    juce::String nextViewShows()
    {
        Promo promo (options());
        promo.start();
        EXPECT_TRUE (promo.waitForThreadToExit (20000));
        return promo.item().title;
    }

    juce::String stored (const char* key) const { return kelvo::test::storedValue (temp.folder, kApp, key); }

    kelvo::test::TempFolder temp;
    LoopbackHttpServer server;
};

TEST_F (PromoFixture, DownloadsTheFeedAndRotatesItAcrossViews)
{
    // No settings yet: the first view has nothing to show until its download ends.
    Promo first (options());
    first.start();
    ASSERT_TRUE (first.waitForThreadToExit (20000));
    EXPECT_EQ (first.item().title, "First");
    EXPECT_EQ (first.item().url, "https://x.test/1");
    EXPECT_EQ (stored ("promoJson"), kFeed);
    EXPECT_NEAR (static_cast<double> (stored ("promoFetched").getLargeIntValue()), static_cast<double> (kelvo::ui::nowMs()), 60000.0);
    EXPECT_EQ (stored ("promoIndex"), "1");

    // Later views within the hour show the next link each from the remembered feed.
    EXPECT_EQ (nextViewShows(), "Second");
    EXPECT_EQ (nextViewShows(), "Third");
    EXPECT_EQ (nextViewShows(), "First");
    EXPECT_EQ (server.requests ("/promo.json"), 1);
}

TEST_F (PromoFixture, StoredIndexWrapsAroundTheFeed)
{
    kelvo::test::writeSettings (temp.folder, kApp, { { "promoJson", kFeed }, { "promoIndex", "5" }, { "promoFetched", kelvo::test::hoursAgo (0.5) } });
    EXPECT_EQ (nextViewShows(), "Third");
    EXPECT_EQ (stored ("promoIndex"), "3");
    EXPECT_EQ (nextViewShows(), "First");
    EXPECT_EQ (stored ("promoIndex"), "1");
    EXPECT_EQ (server.requests ("/promo.json"), 0);
}

TEST_F (PromoFixture, AsksAtMostOnceAnHour)
{
    kelvo::test::writeSettings (temp.folder, kApp, { { "promoJson", kFeed }, { "promoFetched", kelvo::test::hoursAgo (59.0 / 60.0) } });
    EXPECT_EQ (nextViewShows(), "First");
    EXPECT_EQ (server.requests ("/promo.json"), 0);

    server.serve ("/promo.json", { 200, R"({"items":[{"title":"Fresh","url":"https://x.test/fresh"}]})" });
    kelvo::test::writeSettings (temp.folder, kApp, { { "promoFetched", kelvo::test::hoursAgo (61.0 / 60.0) } });
    // This view picked index 1 of the old feed, which the one-item feed does not have.
    EXPECT_EQ (nextViewShows(), "Fresh");
    EXPECT_EQ (server.requests ("/promo.json"), 1);
    ASSERT_FALSE (server.requestLines().empty());
    EXPECT_EQ (server.requestLines()[0], "GET /promo.json HTTP/1.1");
}

TEST_F (PromoFixture, AnEmptyOrBrokenCacheShowsNothingUntilADownloadWorks)
{
    server.serve ("/promo.json", { 404, "" });
    for (const char* cache : { "", "not json", R"({"items":[]})" })
    {
        kelvo::test::writeSettings (temp.folder, kApp, { { "promoJson", cache }, { "promoIndex", "7" }, { "promoFetched", "0" } });
        EXPECT_EQ (nextViewShows(), "") << cache;
        EXPECT_EQ (stored ("promoIndex"), "1") << cache;
    }
}

} // namespace
