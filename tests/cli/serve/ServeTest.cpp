#include "MeasureRun.h"
#include "RequestLines.h"
#include "TempFolder.h"
#include "RunProcess.h"
#include "ServeSession.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>

using kelvo::test::ServeSession;

using kelvo::test::TempFolder;

namespace
{
    /** A serving KelvoCli whose standard error goes to `errors`. */
    ServeSession serveLoggingTo (const juce::File& errors)
    {
        return ServeSession (kelvo::test::cliPath(), errors.getFullPathName().toStdString());
    }
}

namespace
{
    class Serve : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (temp.made());
        }

        TempFolder temp { "kelvo-serve-test" };
        const juce::File& folder = temp.folder;
    };
}

TEST (ServeProtocol, ScriptedRequestsGetExactReplies)
{
    const std::string noSlot = "err нужно от 1 до 6 плагинов\n";
    const std::string unknown = "err неизвестное задание\n";

    struct Case { const char* what; std::string input; std::string replies; };
    const Case cases[] {
        { "no input at all", "", "" },
        { "measure without a slot", "measure\n", noSlot },
        { "check is not served", "check\tref#0\n", unknown },
        { "an empty line has no field", "\n", unknown },
        { "spaces do not separate fields", "measure ref#0 --fs=48000\n", unknown },
        { "no trimming", "measure \n" " measure\n", unknown + unknown },
        { "the request word is case-sensitive", "Measure\tref#0\n", unknown },
        { "CR LF is accepted", "measure\r\n" "check\r\n" "\r\n", noSlot + unknown + unknown },
        { "only one carriage return is removed", "measure\r\r\n", unknown },
        { "a last line without line feed is served", "check\n" "measure", unknown + noSlot },
        { "a last line of a lone carriage return", "measure\n" "\r", noSlot + unknown },
        // The empty field is the positional argument, so ref#0 is a second one, which nothing takes.
        { "consecutive tabs give an empty field", "measure\t\tref#0\n" "measure\t\t--slot=ref#0\t--only=,\n",
          "err неизвестный аргумент: ref#0\nok\n" },
        { "chain failures come back with their text",
          "measure\tref#7\n" "measure\tref#0\t--slot=ref#-1\n" "measure\t/nonexistent/Нет.vst3\n",
          "err нет эталона ref#7\n" "err нет эталона ref#-1\n" "err не открылся /nonexistent/Нет.vst3: нет класса 0\n" },
        { "a rate or block that is not positive is refused",
          "measure\tref#0\t--fs=0\n" "measure\tref#0\t--block=-512\n",
          "err неверная частота дискретизации: --fs=0\n" "err неверный размер блока: --block=-512\n" },
        { "one bad request does not end serving", "check\n" "measure\n" "\n" "measure\n", unknown + noSlot + unknown + noSlot },
    };

    for (const auto& c : cases)
    {
        const auto r = kelvo::test::runCli ({ "serve" }, c.input);
        EXPECT_EQ (r.status, 0) << c.what;
        EXPECT_EQ (r.out, c.replies) << c.what;   // standard output carries replies only
    }
}

TEST (ServeProtocol, ALineBeyondTheLongestServedIsRefusedInStep)
{
    // The longest line served is read as a request; a longer one is answered as too long
    // without being read whole, and the request after it is answered in step.
    const size_t limit = kelvo::cli::kMaxRequestBytes;
    const std::string tooLong = "err запрос длиннее 1048576 байт\n";
    const std::string unknown = "err неизвестное задание\n";
    const std::string noSlot = "err нужно от 1 до 6 плагинов\n";
    const auto line = [] (size_t bytes, const std::string& end)
    {
        std::string text = "check\t";
        text.resize (bytes, 'a');
        return text + end;
    };

    struct Case { const char* what; std::string input; std::string replies; };
    const Case cases[] {
        { "just under the limit", line (limit - 1, "\n") + "measure\n", unknown + noSlot },
        { "at the limit", line (limit, "\n") + "measure\n", unknown + noSlot },
        { "at the limit with a carriage return", line (limit - 1, "\r\n") + "measure\n", unknown + noSlot },
        { "a byte over", line (limit + 1, "\n") + "measure\n", tooLong + noSlot },
        { "over by its carriage return", line (limit, "\r\n") + "measure\n", tooLong + noSlot },
        { "twenty megabytes", line (20 << 20, "\n") + "measure\n", tooLong + noSlot },
        { "over and no line feed at the end", "measure\n" + line (limit + 1, ""), noSlot + tooLong },
    };
    for (const auto& c : cases)
    {
        const auto r = kelvo::test::runCli ({ "serve" }, c.input);
        EXPECT_EQ (r.status, 0) << c.what;
        EXPECT_EQ (r.out, c.replies) << c.what;
    }
}

TEST (ServeProtocol, ConsoleTextGoesToStandardErrorOnly)
{
    // Each failure is also reported as a console line; none of it may reach the replies.
    const auto r = kelvo::test::runCli ({ "serve", "ignored", "words" },
                                        "measure\n" "measure\tref#9\n" "measure\tref#0\t--block=0\n");
    EXPECT_EQ (r.status, 0);
    EXPECT_EQ (r.out, "err нужно от 1 до 6 плагинов\n" "err нет эталона ref#9\n" "err неверный размер блока: --block=0\n");
    EXPECT_NE (r.err.find ("нужно от 1 до 6 плагинов\n"), std::string::npos) << r.err;
    EXPECT_NE (r.err.find ("нет эталона ref#9\n"), std::string::npos) << r.err;
    EXPECT_NE (r.err.find ("неверный размер блока: --block=0\n"), std::string::npos) << r.err;
}

TEST_F (Serve, ClosedReplyChannelEndsServingWithoutASignal)
{
    ServeSession server = serveLoggingTo (folder.getChildFile ("err.txt"));
    ASSERT_TRUE (server.started());
    ASSERT_EQ (server.request ("check\n"), "err неизвестное задание\n");

    // The client goes away but leaves the input open: only the failed reply write can end
    // the loop, and it must do so with status 0 rather than die of SIGPIPE.
    server.closeReplies();
    ASSERT_TRUE (server.send ("check\n"));
    EXPECT_EQ (server.waitForExit (10.0), 0);
}

TEST_F (Serve, RequestsAnsweredOneByOneUntilTheInputEnds)
{
    ServeSession server = serveLoggingTo (folder.getChildFile ("err.txt"));
    ASSERT_TRUE (server.started());

    // Each reply comes before the next request is sent: nothing waits for the end of input.
    EXPECT_EQ (server.request ("measure\n"), "err нужно от 1 до 6 плагинов\n");
    EXPECT_EQ (server.request ("check\n"), "err неизвестное задание\n");
    EXPECT_EQ (server.request ("measure\tref#7\n"), "err нет эталона ref#7\n");

    server.closeInput();
    EXPECT_EQ (server.reply(), "");   // nothing more, and the channel closes
    EXPECT_EQ (server.waitForExit (10.0), 0);
}

TEST_F (Serve, SecondIdenticalRequestReusesTheOpenedChain)
{
    // A private copy of the fixture plug-in, removed after the first request: only the
    // cached chain can serve the second one.
    const juce::File copy = folder.getChildFile ("KelvoRef.vst3");
    ASSERT_TRUE (juce::File (KELVO_REF_VST3).copyDirectoryTo (copy));
    const std::string path = copy.getFullPathName().toStdString();

    ServeSession server = serveLoggingTo (folder.getChildFile ("err.txt"));
    ASSERT_TRUE (server.started());

    // --only=, selects no measurement group, so the request is quick once measuring works.
    const std::string request = "measure\t" + path + "\t--only=,\n";
    const std::string first = server.request (request);
    EXPECT_EQ (first, "ok\n");

    ASSERT_TRUE (copy.deleteRecursively());
    EXPECT_EQ (server.request (request), first);

    // The same chain under another key has to be opened, and now cannot be.
    EXPECT_EQ (server.request ("measure\t" + path + "\t--only=,\t--fs=44100\n"),
               "err не открылся " + path + ": нет класса 0\n");
}

TEST_F (Serve, MeasureRequestsAnswerOkOnlyForAWrittenDocument)
{
    const juce::File errors = folder.getChildFile ("err.txt");
    ServeSession server = serveLoggingTo (errors);
    ASSERT_TRUE (server.started());

    // The live mode's quick look: the short sweep of the peaking model.
    const std::string out = folder.getChildFile ("A.json").getFullPathName().toStdString();
    EXPECT_EQ (server.request ("measure\tref#3\t--only=sweep\t--fast\t--out=" + out + "\n"), "ok\n");
    std::string problem;
    const juce::var doc = kelvo::test::readDocument (out, problem);
    ASSERT_TRUE (doc.isObject()) << problem;
    EXPECT_EQ (kelvo::test::Measured::keysOf (doc), kelvo::test::kHeadKeys + ",fast,sweep");

    // A document that cannot be written is no success: the client must not read an old
    // file as this request's result.
    const std::string unwritable = folder.getChildFile ("missing/A.json").getFullPathName().toStdString();
    const std::string failed = server.request ("measure\tref#3\t--only=sweep\t--fast\t--out=" + unwritable + "\n");
    EXPECT_EQ (failed.rfind ("err не записан файл " + unwritable + ": ", 0), 0u) << failed;

    EXPECT_EQ (server.request ("measure\t--diff\t--slot=ref#0\t--only=,\n"), "err нужно от 1 до 6 плагинов\n");

    server.closeInput();
    EXPECT_EQ (server.reply(), "");
    EXPECT_EQ (server.waitForExit (10.0), 0);

    // The console report went to standard error, each request's before its reply.
    const auto console = kelvo::test::lines (errors.loadFileAsString().toStdString());
    const std::vector<std::string> expected {
        "задержка измерена 0.0", "-> " + out,
        "задержка измерена 0.0", "не записан файл " + unwritable,
        "нужно от 1 до 6 плагинов",
    };
    ASSERT_EQ (console.size(), expected.size()) << errors.loadFileAsString();
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (console[i].rfind (expected[i], 0), 0u) << console[i];
}

TEST_F (Serve, DifferenceWhoseSecondChainEmptiesAFullCache)
{
    // Three chains fill the cache; the difference request opens chain A as the fourth and
    // chain B as a fifth key, which empties the cache while A is about to be measured.
    ServeSession server = serveLoggingTo (folder.getChildFile ("err.txt"));
    ASSERT_TRUE (server.started());
    for (const char* block : { "64", "128", "256" })
        ASSERT_EQ (server.request (std::string ("measure\tref#1\t--only=,\t--block=") + block + "\n"), "ok\n");

    const std::string out = folder.getChildFile ("D.json").getFullPathName().toStdString();
    const std::string request = "measure\t--diff\t--slot=ref#4\t--slot-b=ref#0\t--only=tones\t--out=" + out + "\n";
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        ASSERT_EQ (server.request (request), "ok\n");

        // The delay aligned against the -6 dB gain: one gain of 1 - 10^(-6/20) (closed form).
        std::string problem;
        const juce::var doc = kelvo::test::readDocument (out, problem);
        ASSERT_TRUE (doc.isObject()) << problem;
        EXPECT_EQ ((int) doc["lat_a"], 64);
        EXPECT_EQ ((int) doc["lat_b"], 0);
        EXPECT_NEAR ((double) doc["tones"][1]["gain_db"], 20.0 * std::log10 (1.0 - std::pow (10.0, -6.0 / 20.0)), 0.01);
    }
}

TEST (ServeProtocol, NoReplyChannelIsAFailure)
{
    // The reply channel is the standard output moved above the standard descriptors; when no
    // descriptor is left for it, serving cannot start and the status must say so. How many
    // descriptors the framework takes at start-up is its own business, so the limit is
    // lowered step by step until the channel is what fails.
    bool reached = false;
    for (int limit = 3; limit <= 32 && ! reached; ++limit)
    {
        const std::string script = "ulimit -n " + std::to_string (limit) + " && exec \"$0\" serve";
        const auto r = kelvo::test::runProcess ({ "/bin/sh", "-c", script, kelvo::test::cliPath() });
        if (r.err.find ("serve: ") == std::string::npos)
            continue;
        reached = true;
        EXPECT_EQ (r.status, 1) << "limit " << limit << ": " << r.err;
    }
    EXPECT_TRUE (reached) << "no descriptor limit made the reply channel fail";
}
