#include "ModuleProbe.h"

#include "ChildProcess.h"
#include "ToolProtocol.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kelvo::ui
{

namespace
{
    /** The start of the answer line KelvoCli's probe prints (a verdict follows). */
    constexpr const char* kAnswerPrefix = kelvo::tool::probe::kAnswerPrefix;

    /** The most of a probe's standard output kept: the answer is its last line, a plug-in may
        print anything before it. */
    constexpr size_t kKeptOutput = 4096;

    /** A module file as it is on disk now: a verdict holds for exactly this one. */
    struct ModuleFile
    {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        juce::int64 modifiedNs = 0;

        bool operator== (const ModuleFile& o) const
        {
            return device == o.device && inode == o.inode && size == o.size && modifiedNs == o.modifiedNs;
        }
    };

    std::optional<ModuleFile> fileAsItIs (const juce::File& module)
    {
        struct stat info {};
        if (::stat (module.getFullPathName().toRawUTF8(), &info) != 0)
            return std::nullopt;
        return ModuleFile { info.st_dev, info.st_ino, info.st_size,
                            juce::int64 (info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec };
    }

    /** The verdicts of this process, by the tool that gave them and the module's path. */
    struct Remembered
    {
        struct Entry
        {
            ModuleFile file;
            ModuleVerdict verdict;
        };

        std::mutex lock;
        std::map<juce::String, Entry> entries;
    };

    Remembered& remembered()
    {
        static Remembered verdicts;
        return verdicts;
    }

    juce::String keyOf (const ToolSettings& tool, const juce::File& module)
    {
        return tool.program.getFullPathName() + "\n" + module.getFullPathName();
    }

    /** The answer line a probe printed last ("ok", "own" or "none" after the prefix), or
        empty when it printed none. */
    std::string answerIn (const std::string& output)
    {
        std::string last = output;
        while (! last.empty() && last.back() == '\n')
            last.pop_back();
        if (const auto lineBreak = last.rfind ('\n'); lineBreak != std::string::npos)
            last.erase (0, lineBreak + 1);
        const std::string prefix (kAnswerPrefix);
        return last.rfind (prefix, 0) == 0 ? last.substr (prefix.size()) : std::string();
    }

    /** The verdict of a child that ended by itself, from its wait status (-1 when the system
        kept it from us: a host that ignores SIGCHLD has its children reaped at once) and what
        it printed. A module that ended the child before the answer leaves none. */
    ModuleVerdict verdictOf (int status, const std::string& output)
    {
        if (status >= 0 && WIFSIGNALED (status))
            return WTERMSIG (status) == SIGABRT ? ModuleVerdict::endsProcess : ModuleVerdict::crashes;
        if (status >= 0 && (! WIFEXITED (status) || WEXITSTATUS (status) != 0))
            return ModuleVerdict::endsProcess;

        const std::string answer = answerIn (output);
        if (answer == kelvo::tool::probe::kOpens)
            return ModuleVerdict::opens;
        if (answer == kelvo::tool::probe::kOwnClass)
            return ModuleVerdict::ownClass;
        if (answer == kelvo::tool::probe::kNothing)
            return ModuleVerdict::nothingToOpen;
        return ModuleVerdict::endsProcess;
    }
}

bool refusesModule (ModuleVerdict verdict)
{
    switch (verdict)
    {
        case ModuleVerdict::opens:
        case ModuleVerdict::ownClass:
        case ModuleVerdict::nothingToOpen:
            return false;
        case ModuleVerdict::crashes:
        case ModuleVerdict::endsProcess:
        case ModuleVerdict::hangs:
        case ModuleVerdict::unchecked:
            return true;
    }
    return true;
}

struct ModuleProbes::Probe
{
    juce::String key;
    std::thread thread;
    pid_t pid = -1;         // the child while it may be killed by stop(); under `lock`
    bool finished = false;  // the thread is done with everything but returning; under `lock`
};

ModuleProbes::ModuleProbes (ToolSettings settings) : tool (std::move (settings))
{
}

ModuleProbes::~ModuleProbes()
{
    stop();
}

std::optional<ModuleVerdict> ModuleProbes::known (const juce::File& module) const
{
    const auto file = fileAsItIs (module);
    if (! file)
        return std::nullopt;

    auto& verdicts = remembered();
    const std::lock_guard<std::mutex> guard (verdicts.lock);
    const auto found = verdicts.entries.find (keyOf (tool, module));
    if (found == verdicts.entries.end() || ! (found->second.file == *file))
        return std::nullopt;
    return found->second.verdict;
}

void ModuleProbes::request (const juce::File& bundle, const juce::File& module)
{
    const std::lock_guard<std::mutex> guard (lock);
    if (stopping)
        return;
    joinFinished();

    const juce::String key = keyOf (tool, module);
    for (const auto& probe : probes)
        if (probe->key == key)
            return;

    probes.push_back (std::make_unique<Probe>());
    Probe& probe = *probes.back();
    probe.key = key;
    probe.thread = std::thread ([this, &probe, bundle, module] { run (probe, bundle, module); });
}

bool ModuleProbes::waitUntilIdle (int timeoutMs)
{
    std::unique_lock<std::mutex> guard (lock);
    return changed.wait_for (guard, std::chrono::milliseconds (timeoutMs), [this]
    {
        for (const auto& probe : probes)
            if (! probe->finished)
                return false;
        return true;
    });
}

void ModuleProbes::stop()
{
    std::vector<std::unique_ptr<Probe>> ending;
    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
        // A probe's thread notices its child's end within one wait step and reaps it; the
        // kill goes to the group while the child still holds the group's id.
        for (const auto& probe : probes)
            if (probe->pid > 0)
                ::kill (-probe->pid, SIGKILL);
        ending.swap (probes);
    }
    for (auto& probe : ending)
        if (probe->thread.joinable())
            probe->thread.join();
}

void ModuleProbes::joinFinished()
{
    for (auto it = probes.begin(); it != probes.end();)
    {
        if ((*it)->finished)
        {
            (*it)->thread.join();
            it = probes.erase (it);
        }
        else
            ++it;
    }
}

void ModuleProbes::run (Probe& probe, const juce::File& bundle, const juce::File& module)
{
    // The file as it was when the probe started: should it change meanwhile, the verdict
    // does not hold for the new one, which is probed again when asked for.
    const auto file = fileAsItIs (module);
    const auto verdict = probeOnce (probe, bundle);

    if (verdict && file)
    {
        auto& verdicts = remembered();
        const std::lock_guard<std::mutex> guard (verdicts.lock);
        verdicts.entries[probe.key] = { *file, *verdict };
    }
    if (verdict && onVerdict)
        onVerdict();

    const std::lock_guard<std::mutex> guard (lock);
    probe.finished = true;
    changed.notify_all();
}

std::optional<ModuleVerdict> ModuleProbes::probeOnce (Probe& probe, const juce::File& bundle)
{
    int answerPipe[2];
    if (::pipe2 (answerPipe, O_CLOEXEC) != 0)
        return ModuleVerdict::unchecked;
    int readEnd = answerPipe[0];
    posix::setNonBlocking (readEnd);

    pid_t pid = -1;
    {
        // Registered under the lock, so that stop() either sees it and kills it or came
        // first and it is killed here.
        const std::lock_guard<std::mutex> guard (lock);
        if (! stopping)
            pid = posix::spawnChild (tool.program, { kelvo::tool::command::kProbe, bundle.getFullPathName() },
                                     { -1, answerPipe[1], -1 });
        probe.pid = pid;
    }
    posix::closeDescriptor (answerPipe[1]);
    if (pid <= 0)
    {
        posix::closeDescriptor (readEnd);
        const std::lock_guard<std::mutex> guard (lock);
        return stopping ? std::nullopt : std::optional<ModuleVerdict> (ModuleVerdict::unchecked);
    }

    std::string output;
    const auto take = [&output] (const char* bytes, size_t size)
    {
        output.append (bytes, size);
        if (output.size() > 2 * kKeptOutput)
            output.erase (0, output.size() - kKeptOutput);
    };

    const juce::uint32 startMs = juce::Time::getMillisecondCounter();
    bool timedOut = false;
    while (! posix::hasEnded (pid))
    {
        if (juce::Time::getMillisecondCounter() - startMs > tool.probeLimitMs)
        {
            timedOut = true;
            break;
        }
        if (readEnd >= 0)
        {
            if (posix::pollOne (readEnd, POLLIN, tool.stepMs) != 0)
                posix::readWaiting (readEnd, take);
        }
        else
            ::poll (nullptr, 0, tool.stepMs);
    }

    {
        // From here the child is reaped by this thread alone: stop() must not signal its id.
        const std::lock_guard<std::mutex> guard (lock);
        probe.pid = -1;
    }
    const int status = posix::killAndReap (pid);
    posix::readWaiting (readEnd, take);
    posix::closeDescriptor (readEnd);

    {
        const std::lock_guard<std::mutex> guard (lock);
        if (stopping)
            return std::nullopt;
    }
    return timedOut ? ModuleVerdict::hangs : verdictOf (status, output);
}

} // namespace kelvo::ui
