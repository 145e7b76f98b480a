#pragma once

#include "ToolSettings.h"

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kelvo::ui
{

/** What the tool showed of a plug-in module it opened in a child process of its own
    ("KelvoCli probe <bundle>"), before the plug-in opens it. */
enum class ModuleVerdict
{
    opens,          // it opened, made its first plug-in, played a block and freed it: the host may load it
    ownClass,       // it holds "Quorvex Kelvo FX" itself: never hosted
    nothingToOpen,  // it offers no plug-in that opens: nothing for the host to load
    crashes,        // the child died of a signal on the way (a crash)
    endsProcess,    // the module ended the child itself (exit, _exit, abort)
    hangs,          // no answer within the probe limit: the child was killed
    toolNotStarted  // no verdict: the tool could not be started, so the module was not tried
};

/** True for the results under which the module must never be loaded in the host: it took the
    child down or held it, or it could not be tried at all. */
bool refusesModule (ModuleVerdict verdict);

/** The settings a module is tried at: the host's sample rate and largest block, as the
    plug-in prepares its hosted instances. A module that opens at one may crash at another. */
struct ModuleSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;

    bool operator== (const ModuleSettings& o) const { return sampleRate == o.sampleRate && blockSize == o.blockSize; }
    bool operator!= (const ModuleSettings& o) const { return ! operator== (o); }
};

/** Opens plug-in modules in child processes before the plug-in loads them, so that a module
    that crashes, ends the process or never returns while it is opened takes only a child with
    it, and remembers each verdict.

    A verdict belongs to the module file as it was probed (its path, device and inode, size,
    modification and change times) and to the settings it was tried at. It is kept for the
    whole process (every processor of the library that drives the same tool shares it), so a
    rebuild or another instance never pays for it again; a file that changed is probed again,
    and so is one asked for at other settings. A probe whose tool could not be started
    (toolNotStarted) is no verdict: it is known until the module is asked for again, and then
    tried again.

    request() starts a probe on a thread of its own and returns at once: the message thread
    never waits on a child. Each probe is one child in a process group of its own, killed
    with everything it started when it outlives the tool's probe limit (verdict "hangs") or
    when this object stops; the child ends by itself, too, when this process goes or a while
    after that limit. The child's answer comes on a pipe of its own (the tool writes it there
    once its work is done); what the module writes on standard output and error is passed on
    to this process's standard error, bounded and escaped (ProbeOutput). Several modules are
    probed side by side; one module at one setting once at a time. onVerdict is called on the
    probe's thread after each result is remembered.
*/
class ModuleProbes
{
public:
    explicit ModuleProbes (ToolSettings tool);

    /** stop(). */
    ~ModuleProbes();

    ModuleProbes (const ModuleProbes&) = delete;
    ModuleProbes& operator= (const ModuleProbes&) = delete;

    /** The verdict remembered for `module` (a bundle's library file) as the file is now, at
        `settings`, when there is one. Looks at the file without opening it. Any thread;
        never waits for a probe. */
    std::optional<ModuleVerdict> known (const juce::File& module, const ModuleSettings& settings) const;

    /** Probes the bundle whose library is `module` at `settings`, unless that is being probed
        already or this object stops; a toolNotStarted result is dropped and tried again. Any
        thread; returns at once. */
    void request (const juce::File& bundle, const juce::File& module, const ModuleSettings& settings);

    /** Waits until no probe runs, at most `timeoutMs`; false when one still runs. For a host's
        thread that must not return before the verdicts: never for the message thread. */
    bool waitUntilIdle (int timeoutMs);

    /** Kills every child still probing (its whole process group) and ends the probes'
        threads, within about one of the tool's wait steps whatever the modules do; no verdict
        or call follows. Further requests are ignored. */
    void stop();

    /** How long a probe may take before its module counts as hanging. */
    juce::uint32 limitMs() const { return tool.probeLimitMs; }

    /** How much longer than limitMs() the child gives itself before it ends on its own: time
        for its start and for our wait step, so that a child still held is judged to hang by
        this side first. */
    static constexpr juce::uint32 kOwnLimitMarginMs = 5000;

    /** Called on a probe's thread after each result; set before the first request. */
    std::function<void()> onVerdict;

private:
    struct Probe;

    void run (Probe& probe, const juce::File& bundle, const juce::File& module, const ModuleSettings& settings);

    /** Runs the child for one probe; empty when it was stopped. */
    std::optional<ModuleVerdict> probeOnce (Probe& probe, const juce::File& bundle, const ModuleSettings& settings);

    /** Joins the threads of finished probes. Under `lock`. */
    void joinFinished();

    const ToolSettings tool;

    mutable std::mutex lock;  // guards everything below and each probe's `pid` and `finished`
    std::condition_variable changed;
    std::vector<std::unique_ptr<Probe>> probes;
    bool stopping = false;
};

} // namespace kelvo::ui
