#include "ModuleProbe.h"

#include "ChildProcess.h"
#include "ProbeOutput.h"
#include "ToolProtocol.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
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
    namespace probe = kelvo::tool::probe;

    /** The longest answer line kept: the prefix and a verdict word are a few bytes. */
    constexpr size_t kLongestAnswer = 64;

    /** A module file as it is on disk now: a verdict holds for exactly this one. The change
        time moves with any write to the file, also one that puts the old modification time
        back. */
    struct ModuleFile
    {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        juce::int64 modifiedNs = 0;
        juce::int64 changedNs = 0;

        bool operator== (const ModuleFile& o) const
        {
            return device == o.device && inode == o.inode && size == o.size && modifiedNs == o.modifiedNs
                && changedNs == o.changedNs;
        }
    };

    juce::int64 nanoseconds (const timespec& t) { return juce::int64 (t.tv_sec) * 1000000000 + t.tv_nsec; }

    std::optional<ModuleFile> fileAsItIs (const juce::File& module)
    {
        struct stat info {};
        if (::stat (module.getFullPathName().toRawUTF8(), &info) != 0)
            return std::nullopt;
        return ModuleFile { info.st_dev, info.st_ino, info.st_size, nanoseconds (info.st_mtim), nanoseconds (info.st_ctim) };
    }

    /** The results of this process, by the tool that gave them, the module's path and the
        settings it was tried at. */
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

    /** A rate as the tool reads a number: every digit it needs, so that no two rates meet. */
    juce::String rateText (double rate)
    {
        char text[40];
        std::snprintf (text, sizeof text, "%.17g", rate);
        return text;
    }

    juce::String keyOf (const ToolSettings& tool, const juce::File& module, const ModuleSettings& settings)
    {
        return tool.program.getFullPathName() + "\n" + module.getFullPathName() + "\n" + rateText (settings.sampleRate)
             + "\n" + juce::String (settings.blockSize);
    }

    /** The verdict a whole answer line gives ("kelvo-probe ok" and so on, its line feed
        taken off), when it is one. */
    std::optional<ModuleVerdict> verdictOfAnswer (const std::string& line)
    {
        const std::string prefix (probe::kAnswerPrefix);
        if (line.rfind (prefix, 0) != 0)
            return std::nullopt;
        const std::string word = line.substr (prefix.size());
        if (word == probe::kOpens)
            return ModuleVerdict::opens;
        if (word == probe::kOwnClass)
            return ModuleVerdict::ownClass;
        if (word == probe::kNothing)
            return ModuleVerdict::nothingToOpen;
        return std::nullopt;
    }

    /** The verdict of a child that left no answer, from its wait status (-1 when the system
        kept it from us: a host that ignores SIGCHLD has its children reaped at once). A module
        that ended the child before the answer, whatever the status, ended the process. */
    ModuleVerdict verdictWithoutAnswer (int status)
    {
        if (status >= 0 && WIFSIGNALED (status))
            return WTERMSIG (status) == SIGABRT ? ModuleVerdict::endsProcess : ModuleVerdict::crashes;
        return ModuleVerdict::endsProcess;
    }

    /** A pipe whose two ends are closed with it; its read end does not block. */
    struct Pipe
    {
        Pipe()
        {
            int ends[2];
            if (::pipe2 (ends, O_CLOEXEC) != 0)
                return;
            readEnd = ends[0];
            writeEnd = ends[1];
            if (! posix::setNonBlocking (readEnd))
                closeBoth();
        }

        ~Pipe() { closeBoth(); }

        Pipe (const Pipe&) = delete;
        Pipe& operator= (const Pipe&) = delete;

        bool isOpen() const { return readEnd >= 0 && writeEnd >= 0; }

        void closeBoth()
        {
            posix::closeDescriptor (readEnd);
            posix::closeDescriptor (writeEnd);
        }

        int readEnd = -1;
        int writeEnd = -1;
    };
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
        case ModuleVerdict::toolNotStarted:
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

std::optional<ModuleVerdict> ModuleProbes::known (const juce::File& module, const ModuleSettings& settings) const
{
    const auto file = fileAsItIs (module);
    if (! file)
        return std::nullopt;

    auto& verdicts = remembered();
    const std::lock_guard<std::mutex> guard (verdicts.lock);
    const auto found = verdicts.entries.find (keyOf (tool, module, settings));
    if (found == verdicts.entries.end() || ! (found->second.file == *file))
        return std::nullopt;
    return found->second.verdict;
}

void ModuleProbes::request (const juce::File& bundle, const juce::File& module, const ModuleSettings& settings)
{
    const std::lock_guard<std::mutex> guard (lock);
    if (stopping)
        return;
    joinFinished();

    const juce::String key = keyOf (tool, module, settings);
    for (const auto& running : probes)
        if (running->key == key)
            return;

    {
        // A tool that did not start told nothing of the module: asked for again, it is tried
        // again (the tool may be back).
        auto& verdicts = remembered();
        const std::lock_guard<std::mutex> rememberedGuard (verdicts.lock);
        const auto found = verdicts.entries.find (key);
        if (found != verdicts.entries.end() && found->second.verdict == ModuleVerdict::toolNotStarted)
            verdicts.entries.erase (found);
    }

    probes.push_back (std::make_unique<Probe>());
    Probe& started = *probes.back();
    started.key = key;
    started.thread = std::thread ([this, &started, bundle, module, settings] { run (started, bundle, module, settings); });
}

bool ModuleProbes::waitUntilIdle (int timeoutMs)
{
    std::unique_lock<std::mutex> guard (lock);
    return changed.wait_for (guard, std::chrono::milliseconds (timeoutMs), [this]
    {
        for (const auto& running : probes)
            if (! running->finished)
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
        for (const auto& running : probes)
            if (running->pid > 0)
                ::kill (-running->pid, SIGKILL);
        ending.swap (probes);
    }
    for (auto& ended : ending)
        if (ended->thread.joinable())
            ended->thread.join();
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

void ModuleProbes::run (Probe& running, const juce::File& bundle, const juce::File& module, const ModuleSettings& settings)
{
    // The file as it was when the probe started: should it change meanwhile, the verdict
    // does not hold for the new one, which is probed again when asked for.
    const auto file = fileAsItIs (module);
    const auto verdict = probeOnce (running, bundle, settings);

    if (verdict && file)
    {
        auto& verdicts = remembered();
        const std::lock_guard<std::mutex> guard (verdicts.lock);
        verdicts.entries[running.key] = { *file, *verdict };
    }
    if (verdict && onVerdict)
        onVerdict();

    const std::lock_guard<std::mutex> guard (lock);
    running.finished = true;
    changed.notify_all();
}

std::optional<ModuleVerdict> ModuleProbes::probeOnce (Probe& running, const juce::File& bundle, const ModuleSettings& settings)
{
    // The answer comes on a pipe of its own, which only the tool's code writes, once the
    // module is done with; standard output and error are the module's.
    Pipe answerPipe, outputPipe;
    if (! answerPipe.isOpen() || ! outputPipe.isOpen())
        return ModuleVerdict::toolNotStarted;

    const juce::StringArray args {
        kelvo::tool::command::kProbe,
        bundle.getFullPathName(),
        kelvo::tool::option::kFs + rateText (settings.sampleRate),
        kelvo::tool::option::kBlock + juce::String (settings.blockSize),
        probe::kAnswerFd + juce::String (probe::kAnswerDescriptor),
        probe::kParent + juce::String ((int) ::getpid()),
        probe::kLimitMs + juce::String ((juce::int64) tool.probeLimitMs + kOwnLimitMarginMs),
    };
    static_assert (probe::kAnswerDescriptor == posix::kChannelDescriptor);

    pid_t pid = -1;
    {
        // Registered under the lock, so that stop() either sees it and kills it or came
        // first and it is killed here.
        const std::lock_guard<std::mutex> guard (lock);
        if (! stopping)
            pid = posix::spawnChild (tool.program, args, { -1, outputPipe.writeEnd, outputPipe.writeEnd, answerPipe.writeEnd });
        running.pid = pid;
    }
    posix::closeDescriptor (answerPipe.writeEnd);
    posix::closeDescriptor (outputPipe.writeEnd);
    if (pid <= 0)
    {
        const std::lock_guard<std::mutex> guard (lock);
        return stopping ? std::nullopt : std::optional<ModuleVerdict> (ModuleVerdict::toolNotStarted);
    }

    ProbeOutput output (bundle.getFileName());
    std::string answer;
    const auto takeAnswer = [&answer] (const char* bytes, size_t size)
    {
        if (answer.size() < kLongestAnswer)
            answer.append (bytes, std::min (size, kLongestAnswer - answer.size()));
    };
    const auto takeOutput = [&output] (const char* bytes, size_t size) { output.take (bytes, size); };
    const auto answered = [&answer] { return answer.find ('\n') != std::string::npos; };

    const juce::uint32 startMs = juce::Time::getMillisecondCounter();
    bool timedOut = false;
    while (! answered() && ! posix::hasEnded (pid))
    {
        if (juce::Time::getMillisecondCounter() - startMs > tool.probeLimitMs)
        {
            timedOut = true;
            break;
        }
        pollfd waiting[2] { { answerPipe.readEnd, POLLIN, 0 }, { outputPipe.readEnd, POLLIN, 0 } };
        // A descriptor closed at its end of stream is -1, which poll() passes over.
        if (::poll (waiting, 2, tool.stepMs) > 0)
        {
            posix::readWaiting (answerPipe.readEnd, takeAnswer);
            posix::readWaiting (outputPipe.readEnd, takeOutput);
        }
    }

    {
        // From here the child is reaped by this thread alone: stop() must not signal its id.
        const std::lock_guard<std::mutex> guard (lock);
        running.pid = -1;
    }
    // Whatever the child still does once it has answered (its exit, a module's unload) is
    // none of the verdict's business: it ends here.
    const int status = posix::killAndReap (pid);
    posix::readWaiting (answerPipe.readEnd, takeAnswer);
    posix::readWaiting (outputPipe.readEnd, takeOutput);
    output.finish();

    {
        const std::lock_guard<std::mutex> guard (lock);
        if (stopping)
            return std::nullopt;
    }

    if (answered())
        if (const auto verdict = verdictOfAnswer (answer.substr (0, answer.find ('\n'))))
            return verdict;
    return timedOut ? ModuleVerdict::hangs : verdictWithoutAnswer (status);
}

} // namespace kelvo::ui
