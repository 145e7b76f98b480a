/*
 * Tests ServeClient, which keeps one child tool process across requests, sends each request as a
 * line and reads back one reply line: "ok", or the text after "err". Some tests drive the built
 * tool; others drive shell stubs from writeStub whose behaviour the test controls, such as wrong,
 * extra, endless or missing replies, children that die or never read, and floods of console
 * output. The client is expected to keep its child only after a proper reply, and to kill and reap
 * it on timeout, cancellation, a crash or an out-of-step reply. The next request then starts a
 * fresh child, and the error string says which case happened. The predicate passed last to run is
 * called while it waits, and tests use it to cancel, to kill the child or to note its pid, which
 * reads -1 once the child is gone.
 */
#include "ServeClient.h"
#include "StderrCapture.h"
#include "WorkerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <pthread.h>
#include <thread>

using kelvo::test::TempFolder;
using kelvo::ui::ServeClient;

namespace
{
    // Passed as run's last argument, it never asks for cancellation, so these runs end only by
    // reply, crash or the reply limit.
    const auto kNever = [] { return false; };

    // Puts the slot last; for example measureArgs ("ref#3") gives measure, level, channel, fs,
    // --only=sweep, --fast, --slot=ref#3. With everything true the sweep-only fast options are
    // left out, which makes the real tool slow enough for the timeout and cancel tests.
    juce::StringArray measureArgs (const juce::String& slot, bool everything = false)
    {
        juce::StringArray args { "measure", "--level=-12.0", "--channel=L", "--fs=48000" };
        if (! everything)
            args.addArray ({ "--only=sweep", "--fast" });
        args.add ("--slot=" + slot);
        return args;
    }

    /** A serve stand-in that answers every request line with the bytes of `replyFile`, after
        writing a small document to the request's result file. */
    juce::File replyingStub (const TempFolder& temp, const juce::File& replyFile)
    {
        // The kReadOutPath line leaves the request's result path in $out, which the printf then
        // writes. The reply is the reply file's bytes as they stand, so a test can send extra
        // lines, a missing line end or odd white space.
        return kelvo::test::writeStub (temp, "replying",
            juce::String ("while IFS= read -r line; do\n")
            + "  " + kelvo::test::kReadOutPath + "\n"
            + "  printf '{\"plugin\":\"stub\"}' > \"$out\"\n"
            + "  cat '" + replyFile.getFullPathName() + "'\n"
            + "done");
    }
}

// Two requests with the same pid show that the child outlives a reply and is reused.
TEST (ServeClient, RealToolAnswersOkAndKeepsOneChildForManyRequests)
{
    TempFolder temp;
    ServeClient server (kelvo::test::toolAt (kelvo::test::builtTool()));

    juce::String error;
    // The error text is only printed when a run fails.
    ASSERT_TRUE (server.run (measureArgs ("ref#3"), temp.file ("first.json"), error, kNever)) << error;
    const int pid = server.processId();
    EXPECT_GT (pid, 0);

    ASSERT_TRUE (server.run (measureArgs ("ref#3"), temp.file ("second.json"), error, kNever)) << error;
    EXPECT_EQ (server.processId(), pid) << "the second request went to the same child";

    // Both documents come from the sweep-only fast measurement, hence the sweep object and the
    // fast flag.
    for (const char* name : { "first.json", "second.json" })
    {
        const auto doc = kelvo::test::parsed (temp.file (name).loadFileAsString());
        ASSERT_TRUE (doc.isObject()) << name;
        EXPECT_EQ (doc["plugin"].toString(), "ref.peakeq") << name;
        EXPECT_TRUE (doc["sweep"].isObject()) << name;
        EXPECT_TRUE ((bool) doc["fast"]) << name;
    }

    // After stop the client reports no child, and the old pid must be gone, not merely forgotten.
    server.stop();
    EXPECT_EQ (server.processId(), -1);
    EXPECT_TRUE (kelvo::test::processGone (pid));
}

// This slot makes the tool answer with an error; that is still a reply, so the child is kept for
// the good request after it.
TEST (ServeClient, RealToolErrorReplyGivesItsMessageAndKeepsTheChild)
{
    TempFolder temp;
    ServeClient server (kelvo::test::toolAt (kelvo::test::builtTool()));

    juce::String error;
    EXPECT_FALSE (server.run (measureArgs ("ref#9"), temp.file ("bad.json"), error, kNever));
    // Built from UTF-8, so the non-ASCII message is compared character for character.
    EXPECT_EQ (error, juce::String (juce::CharPointer_UTF8 ("нет эталона ref#9")));
    const int pid = server.processId();
    EXPECT_GT (pid, 0);

    EXPECT_TRUE (server.run (measureArgs ("ref#0"), temp.file ("good.json"), error, kNever)) << error;
    EXPECT_EQ (server.processId(), pid);
}

TEST (ServeClient, RealToolPastTheReplyLimitIsKilled)
{
    TempFolder temp;
    auto tool = kelvo::test::toolAt (kelvo::test::builtTool());
    // Combined with the full measurement below, 200 ms is always too short, so the run has to end
    // by timeout and drop the child.
    tool.replyLimitMs = 200; // every group of a model takes seconds
    ServeClient server (tool);

    juce::String error;
    EXPECT_FALSE (server.run (measureArgs ("ref#3", true), temp.file ("slow.json"), error, kNever));
    EXPECT_EQ (error, "timeout");
    EXPECT_EQ (server.processId(), -1);
}

TEST (ServeClient, RealToolCancelledMidRequestIsKilledAndReaped)
{
    TempFolder temp;
    ServeClient server (kelvo::test::toolAt (kelvo::test::builtTool()));

    int pid = -1, asked = 0;
    // Records the pid while the child lives, because processId reads -1 after run returns. Calls
    // one to three return false and the fourth returns true, so the run is cancelled during its
    // fourth wait.
    const auto stopAfterAFewWaits = [&]
    {
        if (server.processId() > 0)
            pid = server.processId();
        return ++asked > 3;
    };

    juce::String error;
    EXPECT_FALSE (server.run (measureArgs ("ref#3", true), temp.file ("all.json"), error, stopAfterAFewWaits));
    EXPECT_EQ (error, "cancelled");
    EXPECT_EQ (server.processId(), -1);
    EXPECT_TRUE (kelvo::test::processGone (pid));
}

TEST (ServeClient, KilledChildCrashesTheRequestAndTheNextStartsAnew)
{
    TempFolder temp;
    ServeClient server (kelvo::test::toolAt (kelvo::test::builtTool()));

    int killed = -1;
    // Kills the child on the first wait only, then keeps returning false, so the failure must come
    // from noticing the dead child and not from cancellation.
    const auto killTheChild = [&]
    {
        if (killed < 0)
        {
            killed = server.processId();
            ::kill (killed, SIGKILL);
        }
        return false;
    };

    juce::String error;
    EXPECT_FALSE (server.run (measureArgs ("ref#3", true), temp.file ("all.json"), error, killTheChild));
    EXPECT_EQ (error, "KelvoCli crashed");
    EXPECT_TRUE (kelvo::test::processGone (killed)) << "killed children are reaped";

    // The next request needs no reset call: a new child with a new pid is started.
    EXPECT_TRUE (server.run (measureArgs ("ref#3"), temp.file ("next.json"), error, kNever)) << error;
    EXPECT_GT (server.processId(), 0);
    EXPECT_NE (server.processId(), killed);
}

TEST (ServeClient, ChildThatDiedBetweenRequestsIsReplacedBeforeTheNext)
{
    TempFolder temp;
    ServeClient server (kelvo::test::toolAt (kelvo::test::builtTool()));

    juce::String error;
    ASSERT_TRUE (server.run (measureArgs ("ref#1"), temp.file ("one.json"), error, kNever)) << error;
    const int first = server.processId();
    ::kill (first, SIGKILL);
    // Waits until the killed child has exited, so the next run meets a dead child before sending
    // rather than during the wait for a reply.
    ASSERT_TRUE (kelvo::test::waitUntilReapable (first));

    // The hang-up is seen before sending, so the request is not lost with the old child.
    EXPECT_TRUE (server.run (measureArgs ("ref#1"), temp.file ("two.json"), error, kNever)) << error;
    EXPECT_NE (server.processId(), first);
    EXPECT_TRUE (kelvo::test::processGone (first));
}

TEST (ServeClient, ChildThatEndsIsNoticedAtOnceAndWhatItStartedEndsWithIt)
{
    // The stub starts a process that holds the connection open (its standard output is the
    // socket) and ends: after a reply to the first request, without one to the second.
    TempFolder temp;
    const juce::File pids = temp.file ("started");
    const juce::File marker = temp.file ("answered");
    // Every child reads one line, starts a background sleep that inherits the socket as its output
    // and appends its pid. The first child finds no marker, creates it and answers ok. The second
    // finds the marker and exits 3 without answering.
    auto tool = kelvo::test::toolAt (kelvo::test::writeStub (temp, "leaving",
        "IFS= read -r line\n"
        "sleep 60 &\n"
        "echo $! >> '" + pids.getFullPathName() + "'\n"
        "[ -e '" + marker.getFullPathName() + "' ] && exit 3\n"
        "touch '" + marker.getFullPathName() + "'\n"
        "echo ok"));
    // A long limit, so only the child's end can fail the second request quickly.
    tool.replyLimitMs = 60000;
    ServeClient server (tool);

    juce::String error;
    EXPECT_TRUE (server.run ({ "measure" }, temp.file ("a.json"), error, kNever)) << error;
    const int first = server.processId();
    ASSERT_TRUE (kelvo::test::waitUntilReapable (first));

    // The first child has ended since: the next request goes to a new one, and the process
    // the first one started is gone with it. The new one ends without a reply.
    EXPECT_FALSE (server.run ({ "measure" }, temp.file ("b.json"), error, kNever));
    EXPECT_EQ (error, "KelvoCli crashed") << "the child's end, not the reply limit";
    EXPECT_NE (first, -1);
    EXPECT_EQ (server.processId(), -1);
    EXPECT_TRUE (kelvo::test::processGone (first));

    // One background sleep per child; both have to end, although the socket stays open in them.
    const auto started = juce::StringArray::fromLines (pids.loadFileAsString().trim());
    ASSERT_EQ (started.size(), 2);
    for (const auto& pid : started)
        EXPECT_TRUE (kelvo::test::waitUntilEnded (pid.getIntValue())) << pid;
}

TEST (ServeClient, AReplyLineWithoutEndIsCutOffAtItsLimit)
{
    TempFolder temp;
    const juce::File pidFile = temp.file ("writer");
    // The reply starts with "ok" and never reaches a line end, because tr deletes every newline
    // from yes's endless output. The writer's pid is saved so the test can check that it ends too.
    auto tool = kelvo::test::toolAt (kelvo::test::writeStub (temp, "flooding",
        "IFS= read -r line\n"
        "printf 'ok'\n"
        "sh -c 'echo $$ > \"" + pidFile.getFullPathName() + "\"; exec yes x' | tr -d '\\n'"));
    tool.replyLimitMs = 60000;
    ServeClient server (tool);

    juce::String error;
    EXPECT_FALSE (server.run ({ "measure" }, temp.file ("a.json"), error, kNever));
    EXPECT_EQ (error, "KelvoCli: reply too long");
    EXPECT_EQ (server.processId(), -1);
    EXPECT_TRUE (kelvo::test::waitUntilEnded (pidFile.loadFileAsString().trim().getIntValue()))
        << "the writer the child started ends with it";
}

TEST (ServeClient, MissingToolIsNotFound)
{
    TempFolder temp;
    ServeClient server (kelvo::test::toolAt (temp.file ("KelvoCli")));

    // Run twice: a missing tool gives the same error each time and leaves no child behind.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        juce::String error;
        EXPECT_FALSE (server.run (measureArgs ("ref#0"), temp.file ("x.json"), error, kNever));
        EXPECT_EQ (error, "KelvoCli not found");
        EXPECT_EQ (server.processId(), -1);
    }
}

TEST (ServeClient, RepliesAreReadAsOkOrTheTextAfterErr)
{
    // The cases show the rules: trailing white space is dropped, the error is everything after the
    // first "err " (so "it went err badly err twice" gives "badly err twice"), and any other line,
    // "OK" included, fails with an empty message.
    struct Case { const char* what; const char* bytes; bool ok; const char* error; };
    const Case cases[] {
        { "ok", "ok\n", true, "" },
        { "trailing white space is dropped", "ok \t\r\n", true, "" },
        { "the tool's message", "err плохо дело\n", false, "плохо дело" },
        { "the text after the first err", "it went err badly err twice\n", false, "badly err twice" },
        { "err with no message", "err \n", false, "" },
        { "neither ok nor err", "nonsense\n", false, "" },
        { "case matters", "OK\n", false, "" },
    };

    TempFolder temp;
    const juce::File replyFile = temp.file ("reply");
    ServeClient server (kelvo::test::toolAt (replyingStub (temp, replyFile)));

    int pid = -1;
    for (const auto& c : cases)
    {
        // No line-feed conversion, so the \r and \t bytes reach the stub exactly as in the table.
        replyFile.replaceWithText (juce::String (juce::CharPointer_UTF8 (c.bytes)), false, false, nullptr);

        // Preset so that a failing run which left the error untouched would show up against the
        // expected text.
        juce::String error = "unchanged";
        const bool ok = server.run ({ "measure", "--slot=ref#0" }, temp.file ("out.json"), error, kNever);
        EXPECT_EQ (ok, c.ok) << c.what;
        if (! c.ok)
        {
            EXPECT_EQ (error, juce::String (juce::CharPointer_UTF8 (c.error))) << c.what;
        }

        // A reply, any reply, keeps the child.
        if (pid < 0)
            pid = server.processId();
        // Even the failing and malformed replies keep the first child.
        EXPECT_EQ (server.processId(), pid) << c.what;
    }
}

TEST (ServeClient, BytesBeyondTheReplyNeverAnswerTheNextRequest)
{
    TempFolder temp;
    const juce::File replyFile = temp.file ("reply");
    // Two lines for one request: the "err stale" line stays in the socket after the "ok" is read.
    replyFile.replaceWithText ("ok\nerr stale\n", false, false, nullptr);
    ServeClient server (kelvo::test::toolAt (replyingStub (temp, replyFile)));

    juce::String error;
    ASSERT_TRUE (server.run ({ "measure" }, temp.file ("a.json"), error, kNever)) << error;
    const int first = server.processId();

    // The child answered twice: it is out of step and is replaced, and the stray "err stale"
    // is not taken as this request's reply.
    EXPECT_TRUE (server.run ({ "measure" }, temp.file ("b.json"), error, kNever)) << error;
    // The stray line makes the child count as out of step, so the second request goes to a new
    // child and still gets its own "ok".
    EXPECT_NE (server.processId(), first);
    EXPECT_TRUE (kelvo::test::processGone (first));
}

TEST (ServeClient, HangingChildTimesOutAndIsReaped)
{
    TempFolder temp;
    auto tool = kelvo::test::toolAt (kelvo::test::writeStub (temp, "hanging", "IFS= read -r line\nexec sleep 60"));
    tool.replyLimitMs = 300;
    ServeClient server (tool);

    // The child as the client names it while it waits.
    int child = -1;
    // Keeps the largest pid seen, so a -1 read after the kill cannot overwrite the child's pid.
    const auto noteChild = [&]
    {
        child = std::max (child, server.processId());
        return false;
    };
    juce::String error;
    EXPECT_FALSE (server.run ({ "measure" }, temp.file ("x.json"), error, noteChild));
    EXPECT_EQ (error, "timeout");
    EXPECT_EQ (server.processId(), -1);
    EXPECT_GT (child, 0);
    EXPECT_TRUE (kelvo::test::processGone (child));
}

TEST (ServeClient, ChildThatDoesNotReadCannotHoldASendForever)
{
    TempFolder temp;
    // This child never reads its input.
    auto tool = kelvo::test::toolAt (kelvo::test::writeStub (temp, "deaf", "exec sleep 60"));
    tool.replyLimitMs = 300;
    ServeClient server (tool);

    // Far more than a socket buffer holds: the send itself has to wait, and give up.
    juce::StringArray huge { "measure" };
    // 64 arguments of 64 KiB make a request line of over 4 MiB, more than a socket buffer takes,
    // so the write blocks and the reply limit has to cover the send as well.
    for (int i = 0; i < 64; ++i)
        huge.add ("--slot=" + juce::String::repeatedString ("x", 65536));

    juce::String error;
    EXPECT_FALSE (server.run (huge, temp.file ("x.json"), error, kNever));
    EXPECT_EQ (error, "timeout");
    EXPECT_EQ (server.processId(), -1);
}

TEST (ServeClient, ArgumentsThatWouldBreakTheLineAreRefused)
{
    TempFolder temp;
    ServeClient server (kelvo::test::toolAt (kelvo::test::builtTool()));

    // Both a line break and a tab in an argument are refused before any child is started.
    for (const char* slot : { "--slot=/plug\nins/X.vst3", "--slot=/a\tb.vst3" })
    {
        juce::String error;
        EXPECT_FALSE (server.run ({ "measure", slot }, temp.file ("x.json"), error, kNever)) << slot;
        EXPECT_EQ (error, "KelvoCli: an argument holds a tab or a line break");
        EXPECT_EQ (server.processId(), -1) << "nothing was started or sent";
    }

    juce::String error;
    // The result path also travels on the request line, so a line break in its name is refused in
    // the same way.
    EXPECT_FALSE (server.run ({ "measure", "--slot=ref#0" }, temp.file ("bad\nname.json"), error, kNever));
    EXPECT_EQ (error, "KelvoCli: an argument holds a tab or a line break");
}

namespace
{
    // Does nothing; installing it only keeps SIGUSR1 from ending the process, so the signal just
    // interrupts blocking calls.
    extern "C" void countSignal (int) {}

    /** Interrupts the constructing thread with SIGUSR1 every few tens of microseconds, with
        a handler installed without SA_RESTART, so that its blocking calls fail with EINTR. */
    class SignalStorm
    {
    public:
        // The target is the thread constructing the storm, the one that calls run.
        SignalStorm() : target (::pthread_self())
        {
            struct sigaction action {};
            action.sa_handler = countSignal;
            sigemptyset (&action.sa_mask);
            // No SA_RESTART, so interrupted calls return EINTR instead of resuming by themselves.
            action.sa_flags = 0;
            ::sigaction (SIGUSR1, &action, &previous);

            // Sends one signal about every 50 µs until the destructor sets stopping.
            storm = std::thread ([this]
            {
                while (! stopping)
                {
                    ::pthread_kill (target, SIGUSR1);
                    std::this_thread::sleep_for (std::chrono::microseconds (50));
                }
            });
        }

        // The storm thread is joined before the previous action is restored, so no SIGUSR1 is sent
        // once the old action, possibly the default that ends the process, is back.
        ~SignalStorm()
        {
            stopping = true;
            storm.join();
            ::sigaction (SIGUSR1, &previous, nullptr);
        }

    private:
        pthread_t target;
        struct sigaction previous {};
        std::atomic<bool> stopping { false };
        std::thread storm;
    };
}

TEST (ServeClient, InterruptedCallsAreRetriedNotTakenForALostChild)
{
    TempFolder temp;
    // Each request waits 0.3 s before answering so that many signals land during the wait. A
    // request line containing "hang" makes the child sleep without answering.
    const juce::File stub = kelvo::test::writeStub (temp, "slow",
        juce::String ("while IFS= read -r line; do\n")
        + "  " + kelvo::test::kReadOutPath + "\n"
        + "  case \"$line\" in *hang*) exec sleep 60 ;; esac\n"
        + "  sleep 0.3\n"
        + "  echo '{}' > \"$out\"\n"
        + "  echo ok\n"
        + "done");
    ServeClient server (kelvo::test::toolAt (stub));
    auto hasty = kelvo::test::toolAt (stub);
    // A 100 ms limit under the 0.3 s delay, so every kill test ends in a timeout.
    hasty.replyLimitMs = 100;
    ServeClient killer (hasty);

    // Lives for the whole test, covering sends, waits, kills and reaping.
    SignalStorm storm;
    juce::String error;
    EXPECT_TRUE (server.run ({ "measure" }, temp.file ("a.json"), error, kNever)) << error;
    const int pid = server.processId();
    EXPECT_TRUE (server.run ({ "measure" }, temp.file ("b.json"), error, kNever)) << error;
    // The same pid shows that an interrupted call was retried, not read as a lost child.
    EXPECT_EQ (server.processId(), pid);

    // Kills under the same storm still reap their children: each child as the client itself
    // names it while it waits (the child may be killed before it has even read the request).
    for (int i = 0; i < 5; ++i)
    {
        int child = -1;
        const auto noteChild = [&]
        {
            child = std::max (child, killer.processId());
            return false;
        };
        EXPECT_FALSE (killer.run ({ "measure", "hang" }, temp.file ("c.json"), error, noteChild));
        EXPECT_EQ (error, "timeout");
        EXPECT_GT (child, 0) << i;
        EXPECT_TRUE (kelvo::test::processGone (child)) << i;
    }
}

TEST (ServeClient, TheChildsConsoleOutputReachesTheHostsBoundedPerRequest)
{
    // A child that writes 3 MB of console output with each reply (a plug-in's endless chatter),
    // and a child that writes its usual report lines. The host's standard error gets at most
    // the allowance of each request and one line saying it was cut; the usual lines whole.
    TempFolder temp;
    // Each stub writes its console text to standard error before the result file and the reply,
    // once per request.
    const auto stubWriting = [&] (const juce::String& name, const juce::String& toConsole)
    {
        return kelvo::test::writeStub (temp, name,
            juce::String ("while IFS= read -r line; do\n")
            + "  " + kelvo::test::kReadOutPath + "\n"
            + "  " + toConsole + "\n"
            + "  printf '{}' > \"$out\"\n"
            + "  echo ok\n"
            + "done");
    };
    // 3,000,000 bytes per request, far beyond the 65536-byte allowance named in the cut message.
    const juce::File noisy = stubWriting ("noisy", "head -c 3000000 /dev/zero | tr '\\000' '#' >&2");
    const juce::File usual = stubWriting ("usual", juce::String::fromUTF8 ("printf 'тон 1000 Гц\\n-> %s\\n' \"$out\" >&2"));

    const std::string cut = "KelvoFx: вывод KelvoCli обрезан: не больше 65536 байт на запрос\n";
    // Searches again from one past each hit, so overlapping matches count too; with "#" this
    // counts every byte.
    const auto countOf = [] (const std::string& text, const std::string& piece)
    {
        size_t n = 0;
        for (size_t at = text.find (piece); at != std::string::npos; at = text.find (piece, at + 1))
            ++n;
        return n;
    };

    std::string written;
    {
        kelvo::test::StderrCapture capture;
        ServeClient server (kelvo::test::toolAt (noisy));
        for (int request = 0; request < 2; ++request)
        {
            juce::String error;
            EXPECT_TRUE (server.run (measureArgs ("ref#0"), temp.file ("noisy.json"), error, kNever)) << error;
        }
        server.stop();
        written = capture.text();
    }
    // One cut line for each of the two requests: the allowance restarts with each request instead
    // of being used up once.
    EXPECT_EQ (countOf (written, cut), 2u);
    EXPECT_EQ (countOf (written, "#"), 2 * kelvo::ui::ConsoleRelay::kConsoleBytesPerRequest);
    // Bounds the whole output: per request the allowance, the cut line and at most one more byte.
    EXPECT_LE (written.size(), 2 * (kelvo::ui::ConsoleRelay::kConsoleBytesPerRequest + cut.size() + 1));

    {
        kelvo::test::StderrCapture capture;
        ServeClient server (kelvo::test::toolAt (usual));
        juce::String error;
        EXPECT_TRUE (server.run (measureArgs ("ref#0"), temp.file ("usual.json"), error, kNever)) << error;
        server.stop();
        written = capture.text();
    }
    // Output within the allowance passes whole and in order, with no cut line.
    EXPECT_EQ (written, juce::String::fromUTF8 ("тон 1000 Гц\n-> ").toStdString() + temp.file ("usual.json").getFullPathName().toStdString() + "\n");
}
