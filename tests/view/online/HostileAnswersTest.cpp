// What the maker's site answers is outside input. Failed, slow, huge, deeply nested and
// malformed answers leave both helpers' remembered state as it was, and closing a view
// while a download hangs cancels it.
#include "Promo.h"
#include "UpdateChecker.h"

#include "LoopbackHttpServer.h"
#include "OnlineTestKit.h"
#include "TempFolder.h"
#include "ThreadsKilled.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{

using kelvo::test::LoopbackHttpServer;
using kelvo::ui::Promo;
using kelvo::ui::UpdateChecker;

// The update checker is given kUpdatesApp, while the promo helper is given only a folder, so
// kPromoApp is used here just to write and read that helper's settings file.
constexpr const char* kUpdatesApp = "Quorvex Kelvo Updates";
constexpr const char* kPromoApp = "Quorvex Kelvo";
// The feed an earlier view stored: its one item titled "Cached" is what promo.item() must still
// report after a refused download, and expectEarlierStateKept compares the stored text to this
// byte for byte.
constexpr const char* kCachedFeed = R"({"items":[{"title":"Cached","url":"https://x.test/cached"}]})";

/** A document both helpers would take, with `tail` added as one more key: every refusal
    below is for the way it arrives, not for what it says. */
std::string usefulDocument (const std::string& tail)
{
    // Example: a tail of "x":1 gives the document with ,"x":1 before the closing brace; an empty
    // tail adds no comma, so the result stays valid JSON either way.
    return R"({"latest":"9.9","url":"https://x.test/new","items":[{"title":"New","url":"https://x.test/new"}])"
         + (tail.empty() ? std::string() : "," + tail) + "}";
}

// The name is streamed into every failing expectation, so a report inside the loop shows which
// answer broke.
struct HostileCase
{
    const char* name;
    LoopbackHttpServer::Answer answer;
};

std::vector<HostileCase> hostileCases()
{
    // 1 << 20 gives 1,048,576 characters of padding inside a string value, so the document stays
    // valid JSON and only its size is unusual.
    const std::string huge = "\"pad\":\"" + std::string (1 << 20, 'x') + "\"";
    // 20,000 levels fit the size cap; the framework's parser would recurse through each.
    const std::string deep = "\"deep\":" + std::string (20000, '[') + std::string (20000, ']');
    // Seventeen levels, far fewer than the 20,000 case, so refusing it depends on a depth limit
    // and not on the size or the recursion.
    const std::string nested = "\"deep\":" + std::string (17, '[') + std::string (17, ']');

    // The same megabyte body sent without Content-Length, so its size is known only from the bytes
    // that arrive.
    LoopbackHttpServer::Answer hugeChunked { 200, usefulDocument (huge) };
    hugeChunked.chunked = true;
    LoopbackHttpServer::Answer slow { 200, usefulDocument ("") };
    slow.delayMs = 4000;   // the helpers below wait 1 s
    // Both redirect bodies are themselves usable documents, so only the Location header differs
    // from an answer that would be taken.
    LoopbackHttpServer::Answer toFile { 302, usefulDocument ("") };
    toFile.headers = "Location: file:///etc/hostname\r\n";
    LoopbackHttpServer::Answer toFtp { 302, usefulDocument ("") };
    toFtp.headers = "Location: ftp://127.0.0.1/promo.json\r\n";

    return {
        { "not found", { 404, usefulDocument ("") } },
        { "server error", { 500, usefulDocument ("") } },
        { "empty body", { 200, "" } },
        { "not JSON", { 200, "<html><body>Maintenance</body></html>" } },
        { "JSON but not an object", { 200, R"([{"latest":"9.9"}])" } },
        { "truncated JSON", { 200, usefulDocument ("").substr (0, 40) } },
        { "invalid UTF-8", { 200, R"({"latest":"9.)" "\xff\xfe" R"(","items":[{"title":"N)" "\xc3" R"(","url":"https://x.test/"}]})" } },
        { "NUL byte", { 200, std::string (R"({"latest":"9.9","items":[{"title":"New","url":"https://x.test/new"}]})") + std::string (1, '\0') } },
        { "huge with its length", { 200, usefulDocument (huge) } },
        { "huge in chunks", hugeChunked },
        { "nested 20000 deep", { 200, usefulDocument (deep) } },
        { "nested past the readers' bound", { 200, usefulDocument (nested) } },
        { "slower than the time-out", slow },
        { "redirect to a file", toFile },
        { "redirect to another scheme", toFtp },
    };
}

// Each test gets a fresh settings folder and a server of its own, so request counts and stored
// files start empty.
struct HostileFixture : ::testing::Test
{
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test, so no case runs without a folder or against a server
        // that has no port.
        ASSERT_TRUE (temp.made());
        ASSERT_TRUE (server.listening());
    }

    /** Both settings files as an earlier view left them, with both downloads due. */
    void rememberEarlierState()
    {
        // A latest of 1.0.5 is newer than the 1.0.2 the tests start with, which is why an
        // untouched checker still reports an update as available.
        kelvo::test::writeSettings (temp.folder, kUpdatesApp, { { "latest", "1.0.5" }, { "url", "https://x.test/old" },
                                                   { "notes", "Old." }, { "lastCheck", "1000" } });
        kelvo::test::writeSettings (temp.folder, kPromoApp, { { "promoJson", kCachedFeed }, { "promoIndex", "0" },
                                                 { "promoFetched", "1000" } });
    }

    // Every key written above is compared except promoIndex; the name is appended so failures
    // inside a loop can be told apart.
    void expectEarlierStateKept (const std::string& name)
    {
        using kelvo::test::storedValue;
        EXPECT_EQ (storedValue (temp.folder, kUpdatesApp, "latest"), "1.0.5") << name;
        EXPECT_EQ (storedValue (temp.folder, kUpdatesApp, "url"), "https://x.test/old") << name;
        EXPECT_EQ (storedValue (temp.folder, kUpdatesApp, "notes"), "Old.") << name;
        EXPECT_EQ (storedValue (temp.folder, kUpdatesApp, "lastCheck"), "1000") << name;
        EXPECT_EQ (storedValue (temp.folder, kPromoApp, "promoJson"), kCachedFeed) << name;
        EXPECT_EQ (storedValue (temp.folder, kPromoApp, "promoFetched"), "1000") << name;
    }

    // Every helper in these tests is built from these options, so the 1000 ms limit applies unless
    // a test raises it, as the stalled-download test does.
    UpdateChecker::Options updateOptions() const
    {
        UpdateChecker::Options o;
        o.settingsFolder = temp.folder;
        o.connectTimeoutMs = 1000;
        return o;
    }

    Promo::Options promoOptions (const std::string& feedUrl) const
    {
        Promo::Options o;
        o.feedUrl = feedUrl;
        o.settingsFolder = temp.folder;
        o.connectTimeoutMs = 1000;
        return o;
    }

    kelvo::test::TempFolder temp;
    LoopbackHttpServer server;
    // Kept as a member, so the value given for KELVO_DEV_UPDATE holds for the whole life of each
    // test of the fixture.
    kelvo::test::ScopedEnv noDevVersion { "KELVO_DEV_UPDATE", nullptr };
};

TEST_F (HostileFixture, BadAnswersStoreNothing)
{
    for (const auto& c : hostileCases())
    {
        // Rewritten on each pass, so a case that did store something cannot leave that change
        // behind for the next case to pass on.
        rememberEarlierState();
        server.serve ("/kelvo-version.json", c.answer);
        server.serve ("/promo.json", c.answer);
        // Counts on this server add up across cases, so the count is taken before this case and
        // checked against exactly one more request afterwards.
        const int before = server.requests ("/promo.json");
        {
            // The inner scope destroys both helpers before the stored files are read, so the files
            // are checked only once the helpers are gone.
            UpdateChecker updates (kUpdatesApp, juce::String (server.url ("/kelvo-version.json")), updateOptions());
            Promo promo (promoOptions (server.url ("/promo.json")));
            promo.start();
            updates.start ("1.0.2");
            // The 20 s bound is far above the 1 s limit, so a download that hangs fails here
            // instead of blocking the suite; an ASSERT ends the whole test, not just this case.
            ASSERT_TRUE (promo.waitForThreadToExit (20000)) << c.name;
            ASSERT_TRUE (updates.waitForThreadToExit (20000)) << c.name;

            // The helpers' answers in memory are checked as well as the files: they still give the
            // remembered 1.0.5, and report it as newer than 1.0.2.
            EXPECT_EQ (updates.notice().latest, "1.0.5") << c.name;
            EXPECT_TRUE (updates.notice().available) << c.name;
            EXPECT_EQ (promo.item().title, "Cached") << c.name;
        }
        EXPECT_EQ (server.requests ("/promo.json"), before + 1) << c.name << ": the download was tried";
        expectEarlierStateKept (c.name);
    }
}

// Each document is well-formed JSON that arrives normally; what makes it unusable is its content,
// for example a missing or empty latest version, or promo items refused for their url or their
// empty title.
TEST_F (HostileFixture, AnswersThatSayNothingUsableStoreNothing)
{
    struct Case { const char* name; const char* document; };
    const Case cases[] = {
        { "no latest version", R"({"url":"https://x.test/new","notes":"n","items":"none"})" },
        { "an empty latest version", R"({"latest":"","items":[]})" },
        { "a latest version that is not text", R"({"latest":{"v":"9.9"},"items":[{"title":"","url":"https://x.test/"}]})" },
        { "only unusable items", R"({"items":[{"title":"T","url":"file:///etc/passwd"},{"title":"","url":"https://x.test/"}]})" },
    };
    for (const auto& c : cases)
    {
        rememberEarlierState();
        server.serve ("/kelvo-version.json", { 200, c.document });
        server.serve ("/promo.json", { 200, c.document });
        {
            UpdateChecker updates (kUpdatesApp, juce::String (server.url ("/kelvo-version.json")), updateOptions());
            Promo promo (promoOptions (server.url ("/promo.json")));
            promo.start();
            updates.start ("1.0.2");
            ASSERT_TRUE (promo.waitForThreadToExit (20000)) << c.name;
            ASSERT_TRUE (updates.waitForThreadToExit (20000)) << c.name;
        }
        expectEarlierStateKept (c.name);
    }
}

TEST_F (HostileFixture, NoServerStoresNothing)
{
    rememberEarlierState();
    // closedLoopbackPort releases its port before returning, so nothing listens there and the
    // connections are refused without any answer arriving.
    const std::string closed = "http://127.0.0.1:" + std::to_string (kelvo::test::closedLoopbackPort());
    {
        UpdateChecker updates (kUpdatesApp, juce::String (closed + "/kelvo-version.json"), updateOptions());
        Promo promo (promoOptions (closed + "/promo.json"));
        promo.start();
        updates.start ("1.0.2");
        ASSERT_TRUE (promo.waitForThreadToExit (20000));
        ASSERT_TRUE (updates.waitForThreadToExit (20000));
    }
    expectEarlierStateKept ("refused connection");
}

/** Closing a view while its downloads hang: one server answers nothing after the request,
    the other never takes the connection. Each helper is destroyed mid-download, as the
    view's destructor does: with its download's own limit set far beyond the test, only the
    cancel can end the download, and the helper's thread must then end by itself, within the
    limit its destructor gives it, not be killed at its end. */
TEST_F (HostileFixture, ClosingDuringAStalledDownloadCancelsIt)
{
    // Reads each request and then waits for the server to stop, so the client sees an open
    // connection that never answers.
    LoopbackHttpServer::Answer stall;
    stall.stall = true;
    server.serve ("/kelvo-version.json", stall);
    server.serve ("/promo.json", stall);
    // Created before the loop and used only by its second pass.
    kelvo::test::StalledPort stalledPort;

    // An hour is 3,600,000 ms, far beyond the 60 s waits below, so a download's own limit cannot
    // end it during the test.
    constexpr int kHour = 3600 * 1000;
    auto longUpdates = updateOptions();
    longUpdates.connectTimeoutMs = kHour;

    // true: the connection is accepted and the request sent, but no answer comes; false: the
    // connection itself is never completed.
    for (const bool answerStalls : { true, false })
    {
        const std::string where = answerStalls ? "stalled answer" : "stalled connection";
        const std::string base = answerStalls ? server.url ("") : stalledPort.url ("");
        rememberEarlierState();

        auto longPromo = promoOptions (base + "/promo.json");
        longPromo.connectTimeoutMs = kHour;
        // Constructed before the helpers, so their destruction falls within what it counts.
        const kelvo::test::ThreadsKilled killed;
        auto updates = std::make_unique<UpdateChecker> (kUpdatesApp, juce::String (base + "/kelvo-version.json"), longUpdates);
        auto promo = std::make_unique<Promo> (longPromo);
        promo->start();
        updates->start ("1.0.2");
        if (answerStalls)
        {
            // Waiting until each request has reached the server makes the destruction below happen
            // in the middle of a download, not before one has started.
            ASSERT_TRUE (server.waitForRequests ("/kelvo-version.json", 1, 60000));
            ASSERT_TRUE (server.waitForRequests ("/promo.json", 1, 60000));
        }
        else
        {
            // Two attempts, one from each helper, waiting in SYN-SENT towards the stalled port.
            ASSERT_TRUE (stalledPort.waitForAttempts (2, 60000));
        }
        // Both threads still running shows that each download is pending when its helper is
        // destroyed.
        ASSERT_TRUE (updates->isThreadRunning()) << where;
        ASSERT_TRUE (promo->isThreadRunning()) << where;

        // The checker is destroyed before the promo helper; neither thread may have been killed,
        // and the cancelled downloads must have stored nothing.
        updates.reset();
        promo.reset();
        EXPECT_EQ (killed.count(), 0) << where;
        expectEarlierStateKept (where);
    }
}

} // namespace
