#include "MeasureRun.h"
#include "RunProcess.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
    /** One `KelvoCli serve` talked to a line at a time: requests on its standard input,
        replies read from its standard output, standard error collected in a file. */
    class ServeSession
    {
    public:
        explicit ServeSession (const juce::File& errorFile)
        {
            // The test must survive writing to a server that has gone.
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigaction (SIGPIPE, &ignore, &oldPipeAction);

            int in[2], out[2];
            if (pipe2 (in, O_CLOEXEC) != 0 || pipe2 (out, O_CLOEXEC) != 0)
                return;

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            posix_spawn_file_actions_adddup2 (&actions, in[0], 0);
            posix_spawn_file_actions_adddup2 (&actions, out[1], 1);
            posix_spawn_file_actions_addopen (&actions, 2, errorFile.getFullPathName().toRawUTF8(),
                                              O_WRONLY | O_CREAT | O_TRUNC, 0644);

            // The server starts with SIGPIPE at its default action, whatever this process
            // does with it: ignoring it is the server's own business.
            posix_spawnattr_t attributes;
            posix_spawnattr_init (&attributes);
            sigset_t pipeSignal;
            sigemptyset (&pipeSignal);
            sigaddset (&pipeSignal, SIGPIPE);
            posix_spawnattr_setsigdefault (&attributes, &pipeSignal);
            posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF);

            char* argv[] = { const_cast<char*> (kelvo::test::cliPath()), const_cast<char*> ("serve"), nullptr };
            if (posix_spawn (&pid, argv[0], &actions, &attributes, argv, environ) != 0)
                pid = -1;
            posix_spawn_file_actions_destroy (&actions);
            posix_spawnattr_destroy (&attributes);

            close (in[0]);
            close (out[1]);
            input = in[1];
            replies = out[0];
        }

        ~ServeSession()
        {
            closeInput();
            closeReplies();
            if (pid > 0)
            {
                kill (pid, SIGKILL);
                waitpid (pid, nullptr, 0);
            }
            sigaction (SIGPIPE, &oldPipeAction, nullptr);
        }

        bool started() const { return pid > 0; }

        bool send (const std::string& text)
        {
            for (size_t done = 0; done < text.size();)
            {
                const ssize_t w = write (input, text.data() + done, text.size() - done);
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) return false;
                done += (size_t) w;
            }
            return true;
        }

        /** The next reply line, line feed included; what arrived before the end of output
            or a time-out of 60 s otherwise. */
        std::string reply()
        {
            for (;;)
            {
                if (const size_t end = pending.find ('\n'); end != std::string::npos)
                {
                    std::string line = pending.substr (0, end + 1);
                    pending.erase (0, end + 1);
                    return line;
                }

                pollfd p { replies, POLLIN, 0 };
                if (poll (&p, 1, 60000) <= 0)
                    break;

                char buffer[4096];
                const ssize_t r = read (replies, buffer, sizeof buffer);
                if (r < 0 && errno == EINTR) continue;
                if (r <= 0) break;
                pending.append (buffer, (size_t) r);
            }

            std::string rest;
            rest.swap (pending);
            return rest;
        }

        std::string request (const std::string& line)
        {
            return send (line) ? reply() : std::string ("(not sent)");
        }

        void closeInput()   { if (input >= 0)   { close (input);   input = -1; } }
        void closeReplies() { if (replies >= 0) { close (replies); replies = -1; } }

        /** The exit status (128 + signal when a signal ended it), or -1 when the process is
            still running after `seconds` (it is then killed). */
        int waitForExit (double seconds)
        {
            const auto deadline = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
            for (;;)
            {
                int status = 0;
                const pid_t done = waitpid (pid, &status, WNOHANG);
                if (done == pid)
                {
                    pid = -1;
                    return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
                }
                if (juce::Time::getMillisecondCounterHiRes() > deadline)
                    return -1;
                juce::Thread::sleep (10);
            }
        }

    private:
        pid_t pid = -1;
        int input = -1, replies = -1;
        std::string pending;
        struct sigaction oldPipeAction {};
    };

    class Serve : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            std::string name = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getChildFile ("kelvo-serve-test-XXXXXX").getFullPathName().toStdString();
            ASSERT_NE (::mkdtemp (name.data()), nullptr);
            folder = juce::File (name);
        }

        void TearDown() override { folder.deleteRecursively(); }

        juce::File folder;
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
        { "consecutive tabs give an empty field", "measure\t\tref#0\n", noSlot },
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
    ServeSession server (folder.getChildFile ("err.txt"));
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
    ServeSession server (folder.getChildFile ("err.txt"));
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

    ServeSession server (folder.getChildFile ("err.txt"));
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
    ServeSession server (errors);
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
    ServeSession server (folder.getChildFile ("err.txt"));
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
