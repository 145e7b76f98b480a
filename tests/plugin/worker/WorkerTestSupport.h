#pragma once

#include "Job.h"
#include "RunProcess.h"
#include "ToolSettings.h"
#include "Worker.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kelvo::test
{

/** A fresh folder under the temporary folder, removed with everything in it at the end. */
class TempFolder
{
public:
    TempFolder()
    {
        std::string name = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getChildFile ("kelvo-plugin-test-XXXXXX").getFullPathName().toStdString();
        if (::mkdtemp (name.data()) != nullptr)
            folder = juce::File (name);
    }

    ~TempFolder()
    {
        // Tests make folders read-only or links; make sure everything can go.
        ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
        folder.deleteRecursively (false);
    }

    TempFolder (const TempFolder&) = delete;
    TempFolder& operator= (const TempFolder&) = delete;

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File folder;
};

/** Writes an executable shell script `name` into `folder` with `body` after the "#!/bin/sh"
    line, a stand-in for KelvoCli. */
inline juce::File writeStub (const TempFolder& folder, const juce::String& name, const juce::String& body)
{
    const juce::File stub = folder.file (name);
    stub.replaceWithText ("#!/bin/sh\n" + body + "\n", false, false, "\n");
    ::chmod (stub.getFullPathName().toRawUTF8(), 0755);
    return stub;
}

/** Stub lines that take the result path from a serve request line (the text after its last
    "--out="). */
inline const char* const kReadOutPath = "out=${line##*--out=}";

/** The KelvoCli built beside the tests. */
inline juce::File builtTool() { return juce::File (cliPath()); }

inline ui::ToolSettings toolAt (const juce::File& program)
{
    ui::ToolSettings tool;
    tool.program = program;
    return tool;
}

/** A measure job as the job planner makes it, with the fast sweep only (quick) unless
    `everything` is asked for (seconds). */
inline ui::Job measureJob (int target, const juce::String& slot, bool everything = false)
{
    ui::Job job;
    job.target = target;
    job.kind = "measure";
    job.args = { "measure", "--level=-12.0", "--channel=L", "--fs=48000" };
    if (! everything)
        job.args.addArray ({ "--only=sweep", "--fast" });
    job.fast = ! everything;
    job.args.add ("--slot=" + slot);
    job.only = everything ? "" : "sweep";
    return job;
}

/** A check job as the job planner makes it. */
inline ui::Job checkJob (int target, const juce::String& slot)
{
    ui::Job job;
    job.target = target;
    job.kind = "check";
    job.args = { "check", "--fs=48000", "--slot=" + slot };
    job.only = "checks";
    return job;
}

/** The parsed document of a result text, or a void var. */
inline juce::var parsed (const juce::String& text)
{
    juce::var doc;
    return juce::JSON::parse (text, doc).wasOk() ? doc : juce::var();
}

/** True when the process is gone altogether: not running, and not a zombie left unreaped. */
inline bool processGone (int pid)
{
    return pid > 0 && ::kill (pid, 0) != 0 && errno == ESRCH;
}

/** Waits until the process no longer runs: gone, or ended and waiting to be reaped by whoever
    is its parent now (an orphan's new parent may never reap it). False when it still runs
    after `ms`. */
inline bool waitUntilEnded (int pid, int ms = 30000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    const juce::File stat ("/proc/" + juce::String (pid) + "/stat");
    while (juce::Time::getMillisecondCounter() < end)
    {
        if (processGone (pid) || stat.loadFileAsString().fromLastOccurrenceOf (")", false, false).trimStart().startsWith ("Z"))
            return true;
        juce::Thread::sleep (5);
    }
    return false;
}

/** Stub lines that take the result path from a check child's arguments (its "--out=" one). */
inline const char* const kReadOutArgument = "for a in \"$@\"; do case \"$a\" in --out=*) out=\"${a#--out=}\";; esac; done";

/** Waits until our child `pid` has ended, all of its threads, and waits to be reaped: the
    moment from which the serve client's own look (before each request) finds it ended and
    its descriptors closed. Its first thread may show as a zombie in /proc before that, while
    the others still end. Leaves it unreaped. False when that does not happen within `ms`. */
inline bool waitUntilReapable (int pid, int ms = 60000)
{
    // A descriptor of the process becomes readable once its whole thread group has ended.
    const int watch = (int) ::syscall (SYS_pidfd_open, (pid_t) pid, 0);
    if (watch < 0)
        return false;
    pollfd p { watch, POLLIN, 0 };
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    int ready = 0;
    for (int left = ms; left > 0 && ready <= 0; left = (int) (end - juce::Time::getMillisecondCounter()))
        ready = ::poll (&p, 1, left);  // an interrupted wait goes round again
    ::close (watch);

    siginfo_t info {};
    return ready > 0 && ::waitid (P_PID, (id_t) pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

/** Waits until `done` returns true, looking every few milliseconds, at most `ms`: for what
    nothing can signal (a file another process writes). False when it never did. */
template <typename Done>
bool waitFor (Done done, int ms = 60000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (2);
    }
    return true;
}

/** Runs the message loop for up to `ms`, or until `done` returns true. True when it did. */
template <typename Done>
bool pumpMessagesUntil (Done done, int ms = 120000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
    return true;
}

/** What a worker's notices said, in the order they arrived on the message thread. */
struct Notices
{
    struct Done
    {
        ui::Job job;
        bool ok;
        juce::String text;
    };

    std::vector<juce::String> events;  // "start A measure", "done A measure ok", "idle"
    std::vector<Done> done;
    int idle = 0;
    std::atomic<int> finished { 0 };                 // onFinished calls, on whatever thread
    std::atomic<int> finishedOnMessageThread { 0 };  // of those, the ones on the message thread

    /** Installs itself as `worker`'s callbacks. */
    void listenTo (ui::Worker& worker)
    {
        worker.onStart = [this] (const ui::Job& job) { events.push_back ("start " + ui::targetTag (job.target) + " " + job.kind); };
        worker.onDone = [this] (const ui::Job& job, bool ok, const juce::String& text)
        {
            events.push_back ("done " + ui::targetTag (job.target) + " " + job.kind + (ok ? " ok" : " failed"));
            done.push_back ({ job, ok, text });
        };
        worker.onIdle = [this] { events.push_back ("idle"); ++idle; };
        worker.onFinished = [this] (const ui::Job&, bool, const juce::String&)
        {
            ++finished;
            if (juce::MessageManager::getInstance()->isThisTheMessageThread())
                ++finishedOnMessageThread;
        };
    }
};

/** Hands `jobs` to the worker, starts it and runs the message loop until its idle notice
    (generously limited: a loaded machine may be slow, never wrong). */
inline bool runBatch (ui::Worker& worker, Notices& notices, std::vector<ui::Job> jobs)
{
    const int idleBefore = notices.idle;
    worker.jobs = std::move (jobs);
    worker.startThread();
    return pumpMessagesUntil ([&] { return notices.idle > idleBefore; });
}

} // namespace kelvo::test
