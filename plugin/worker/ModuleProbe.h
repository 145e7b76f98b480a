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
    opens,          // it opened, made its first plug-in and played a block: the host may load it
    ownClass,       // it holds "Quorvex Kelvo FX" itself: never hosted
    nothingToOpen,  // it offers no plug-in that opens: nothing for the host to load
    crashes,        // the child died of a signal on the way (a crash)
    endsProcess,    // the module ended the child itself (exit, _exit, abort)
    hangs,          // no answer within the probe limit: the child was killed
    unchecked       // the tool could not be started: nothing is known of the module
};

/** True for the verdicts under which the module must never be loaded in the host: it took the
    child down or held it, or it could not be tried at all. */
bool refusesModule (ModuleVerdict verdict);

/** Opens plug-in modules in child processes before the plug-in loads them, so that a module
    that crashes, ends the process or never returns while it is opened takes only a child with
    it, and remembers each verdict.

    A verdict belongs to the module file as it was probed: its path, device and inode, size
    and modification time. It is kept for the whole process (every processor of the library
    that drives the same tool shares it), so a rebuild or another instance never pays for it
    again; a file that changed is probed again.

    request() starts a probe on a thread of its own and returns at once: the message thread
    never waits on a child. Each probe is one child in a process group of its own, killed
    with everything it started when it outlives the tool's probe limit (verdict "hangs") or
    when this object stops. Several modules are probed side by side; one module once at a
    time. onVerdict is called on the probe's thread after each verdict is remembered.
*/
class ModuleProbes
{
public:
    explicit ModuleProbes (ToolSettings tool);

    /** stop(). */
    ~ModuleProbes();

    ModuleProbes (const ModuleProbes&) = delete;
    ModuleProbes& operator= (const ModuleProbes&) = delete;

    /** The verdict remembered for `module` (a bundle's library file) as the file is now, when
        there is one. Looks at the file without opening it. Any thread; never waits for a probe. */
    std::optional<ModuleVerdict> known (const juce::File& module) const;

    /** Probes the bundle whose library is `module` unless that module is being probed already
        or this object stops. Any thread; returns at once. */
    void request (const juce::File& bundle, const juce::File& module);

    /** Waits until no probe runs, at most `timeoutMs`; false when one still runs. For a host's
        thread that must not return before the verdicts: never for the message thread. */
    bool waitUntilIdle (int timeoutMs);

    /** Kills every child still probing (its whole process group) and ends the probes'
        threads, within about one of the tool's wait steps whatever the modules do; no verdict
        or call follows. Further requests are ignored. */
    void stop();

    /** How long a probe may take before its module counts as hanging. */
    juce::uint32 limitMs() const { return tool.probeLimitMs; }

    /** Called on a probe's thread after each verdict; set before the first request. */
    std::function<void()> onVerdict;

private:
    struct Probe;

    void run (Probe& probe, const juce::File& bundle, const juce::File& module);

    /** Runs the child for one probe; empty when it was stopped. */
    std::optional<ModuleVerdict> probeOnce (Probe& probe, const juce::File& bundle);

    /** Joins the threads of finished probes. Under `lock`. */
    void joinFinished();

    const ToolSettings tool;

    mutable std::mutex lock;  // guards everything below and each probe's `pid` and `finished`
    std::condition_variable changed;
    std::vector<std::unique_ptr<Probe>> probes;
    bool stopping = false;
};

} // namespace kelvo::ui
