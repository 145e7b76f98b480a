#pragma once

#include "AudioPath.h"
#include "Host.h"
#include "ModuleProbe.h"
#include "Notices.h"
#include "SessionBlock.h"
#include "Session.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kelvo::ui
{

/** The plug-in's audio processor: what the host creates and destroys. It owns the Session,
    the hosted instances of chains A and B (in the AudioPath), their own windows and their
    edit counters, plays one chain in series in the host's signal path, and is the Session's
    Host. Its editor (KelvoFxEditor) holds the view on the Session; the processor keeps only
    the editor's size.

    Threads: the host's audio thread calls processBlock only, which never waits (one try of
    the spin lock per block, which it shares with code that only reads the instances; a lock
    held to change them passes the block dry and counts it). Prepare,
    release, reset and state calls come on whatever thread the host uses. Chain rebuilds,
    instance creation, the hosted plug-ins' setup and the editor belong to the message
    thread: a prepare or release from another thread is carried out there, the calling thread
    waiting for it a bounded time with no lock held (so a rebuild in progress finishes
    first); until it is done the audio path passes audio dry. A rebuild holds the Session's
    lock only to copy the State and the spin lock only to move instances, so loading a
    plug-in never stalls the audio thread.

    Hosted plug-ins play through a StereoAdapter: a mono one dual mono, with a twin that
    follows the edits made in its window; its saved state is the first instance's.

    It tells its host the latency of the chain it plays (the slots that are open and not
    bypassed, summed) from the message thread, through the framework's latency notice alone and
    only when the value changes: a host sets the plug-in up again for every such notice. A saved
    session keeps that latency, and loading it tells the host at once, while the host loads the
    project, rather than once the hosted plug-ins are made again.

    KELVO_DEV_ARGS, split at every "|", is applied to the Session on the message thread when
    the processor is made (the constructor waits for it as for a prepare), unless it is made
    as a plug-in hosted by another one here: developer arguments are for the outermost
    instance only. With KELVO_LOG set, the block counts are written to standard error at
    destruction. A slot whose plug-in fails to open writes one line to standard error at each
    rebuild.

    The processor never hosts itself: a slot naming its own bundle (the very library that
    runs, not even loaded) or any file holding its own plug-in class is refused, with a line
    on standard error and the window's text "slot.self" in the status line and as the reason
    of every job that would measure that slot.

    Nor does it load a plug-in module that nothing has tried yet: KelvoCli opens each module
    first in a child process of its own ("probe", ModuleProbes), and one that crashes, ends
    that process or does not open in time is never loaded here. A slot whose module is being
    tried has no instance yet ("checking" in its row); the probe runs off the message thread,
    and when its verdict comes the chains that waited for it are rebuilt on the message thread
    (the module's note in the State goes or changes with it, and with it the configuration a
    measurement's signature reads, so live measuring takes the new instance in). A refused slot
    says why in its row, in the library's row of its bundle, in the status line and on
    standard error. Verdicts are kept for the process, per module file: a rebuild or a second
    instance never pays for them again. A host's thread that loads a project, or makes the
    processor with developer arguments, waits for the verdicts of the modules they name
    (bounded by the probe limit), so that the chains play when the call returns, as they
    would if loading were immediate; the message thread never waits for one. A hosted plug-in
    gets the state its slot was loaded with when its instance is made, whenever that is.
*/
class KelvoFx : public juce::AudioProcessor,
                public Host
{
public:
    /** Counts the edits made in a chain's hosted plug-ins, from whatever thread they report
        them on. Registered with an instance once its window has been asked for. */
    class Watch : public juce::AudioProcessorListener
    {
    public:
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++count; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.parameterInfoChanged || details.programChanged || details.nonParameterStateChanged)
                ++count;
        }

        std::atomic<juce::int64> count { 0 };
    };

    /** A hosted plug-in's own editor in a window of its own (SlotWindow.h). */
    class SlotWindow;

    /** The worker drives `tool` and keeps its work folder under `temporaryFolder`; the
        defaults are the plug-in's own (KelvoCli beside the plug-in, the system's folder). */
    explicit KelvoFx (ToolSettings tool = {},
                      juce::File temporaryFolder = juce::File::getSpecialLocation (juce::File::tempDirectory));
    ~KelvoFx() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** While the host bypasses the processor: its input, delayed by the latency it reports,
        so that the host's compensation keeps the track in time. The chain plays on unheard. */
    using AudioProcessor::processBlockBypassed;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    /** Resets the hosted plug-ins where they are prepared: at once on the message thread (or
        a thread holding its lock), otherwise posted there without waiting. */
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    /** The session as a block for the host's project: settings, chains, editor size and
        every hosted plug-in's state. From any thread; holds the message thread still while
        the hosted plug-ins' states are read, so no rebuild or restore is half done then.
        While a restore is still on its way, its states are the ones written. When the message
        thread cannot be held within kMessageThreadWaitMs (it may be waiting for this very
        host), each slot gets the state the last save read for it, or the one it was loaded
        with. */
    void getStateInformation (juce::MemoryBlock& destData) override;

    /** Loads a session block: settings, chains and editor size at once, on the calling
        thread; then the hosted plug-ins. When the chains are the ones already built, their
        instances get the saved states at once (the message thread held still); otherwise
        both chains are rebuilt and given their states on the message thread, at once when
        this is it, else posted there. When the message thread cannot be held within
        kMessageThreadWaitMs, the whole load is posted there and this returns. A block that
        is not a session (or too large or too deep to read safely) changes nothing. */
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    //==============================================================================
    void chainChanged (int chain) override;
    juce::String slotStateArg (int chain, int slot, juce::String& error) override;
    void showSlotEditor (int chain, int slot) override;
    void setPlaying (int chain) override;
    juce::int64 editCount (int chain) override;
    double sampleRate() override { return audio.sampleRate(); }

    /** How a slot's plug-in fared in the last rebuild of its chain. */
    enum class SlotFate
    {
        open,           // it has an instance
        notOpened,      // no plug-in there, or it did not open
        itself,         // refused: the slot names this plug-in
        checking,       // its module is being tried in a child process: no instance yet
        crashes,        // refused: the module crashed the child it was tried in
        endsProcess,    // refused: the module ended that child itself
        hangs,          // refused: the module did not open in the child in time
        toolNotStarted  // not loaded: the module could not be tried (the tool did not start), tried at the next rebuild
    };

    /** A slot's new instance with the adapter that runs it on the chain's two channels. */
    struct Hosted
    {
        std::unique_ptr<juce::AudioPluginInstance> instance;  // null unless `fate` is open
        std::unique_ptr<kelvo::StereoAdapter> stereo;          // null exactly when `instance` is
        SlotFate fate = SlotFate::notOpened;
        juce::File module;                                     // the library of a module opened or being tried
        ModuleSettings tried;                                  // the settings it was tried (and prepared) at
    };

    /** A new instance for `slot` (and the twin of a mono plug-in), prepared at the current
        settings; empty when its plug-in cannot be opened, is this plug-in itself, is being
        tried at those settings (the probe is asked for here) or was refused when tried.
        Message thread. */
    Hosted create (const Slot& slot);

    /** How the slot's plug-in fared in the last rebuild of its chain (notOpened for a slot the
        chain did not have). Message thread. */
    SlotFate slotFate (int chain, int slot) const;

    /** The probes of plug-in modules, for tests that wait for a verdict. */
    ModuleProbes& moduleProbes() { return probes; }

    /** True while this thread is making a plug-in instance for a slot of some processor of
        this library: a processor made then is a hosted one. */
    static bool makingHostedInstance();

    /** The identity by which a rebuild reuses an instance at the same position. */
    static juce::String key (const Slot& slot) { return slotKey (slot); }

    /** Runs `notice` on the message thread later, unless this processor is gone by then. */
    void post (std::function<void()> notice) { notices.post (std::move (notice)); }

    /** Runs `work` on the message thread: at once when this is it or when the calling thread
        holds the message manager's lock (the message thread is then held still, and would
        never get to a posted call while we wait), otherwise posted there while the calling
        thread waits for it, with no lock held, at most kMessageThreadWaitMs (then it runs
        whenever the message thread gets to it). False when the wait ran out. */
    bool runOnMessageThread (std::function<void()> work);

    /** How long a host's thread waits for the message thread to carry out its request. */
    static constexpr int kMessageThreadWaitMs = 5000;

    /** Titles every slot window with its plug-in's name and its chain's tag, and "not
        playing" in the window's language for the chain that is not heard. Message thread. */
    void retitleEditors();

    /** Deletes every slot window of `chain` (0 or 1), or of both chains for any other value,
        and with them the plug-ins' editors. Message thread; the instances must still exist. */
    void closeSlotWindows (int chain);

    //==============================================================================
    Session session;
    std::atomic<int> editorW { 1180 };  // editor size, kept across editors and saved with the session
    std::atomic<int> editorH { 740 };
    std::array<Watch, 2> watches;       // per chain

    /** The hosted instances, the spin lock and the block counters. */
    AudioPath audio;

    /** The open windows of hosted plug-ins, by (chain, slot). Message thread. */
    std::map<std::pair<int, int>, std::unique_ptr<SlotWindow>> windows;

private:
    /** The module behind a slot's hosted plug-in instance and the settings it was tried at; an
        invalid module for a slot without one (a reference model, a plug-in that did not open). */
    struct HostedModule
    {
        juce::File module;
        ModuleSettings tried;
    };

    /** The window's words for a slot refused as this plug-in itself ("slot.self") or for its
        module ("slot.refused"), or for a slot whose module is still being tried; empty for a
        slot that opened or failed to. Message thread. */
    juce::String refusalOf (int chain, int slot, Lang lang) const;

    /** Says on standard error and in the status line which slots of `chain` the last rebuild
        refused. Message thread, without the Session's lock. */
    void reportRefusals (int chain);

    /** Puts in the State's module notes what the last rebuild of `chain` found (modules being
        tried or refused; none for one that opened), and moves on the notes of modules being
        tried whose verdict has come. Message thread, without the Session's lock. */
    void noteModules (const Chain& slots, int chain);

    /** A probe's verdict came: the chains that waited for one of theirs are rebuilt. Message
        thread. */
    void takeVerdicts();

    /** The settings modules are tried and prepared at: the host's current rate and block. */
    ModuleSettings moduleSettings() const { return { audio.sampleRate(), audio.blockSize() }; }

    /** Before the instances are prepared at the host's new settings, the chains are rebuilt
        where that changes anything: an instance whose module was not tried at them leaves
        (its state kept for the next one) while its module is tried there, the rest of the
        chain playing on; a module refused, or still being tried, at other settings is judged
        at these. Message thread. */
    void meetNewSettings();

    /** True when a hosted instance of `hosted.module` may be prepared at `settings`: its
        module was tried at them when the instance was made, or has opened at them since. */
    bool triedAt (const HostedModule& hosted, const ModuleSettings& settings) const;

    /** Keeps the current state of a slot's instance that is about to go, owed to the slot's
        next instance (and saved with the slot meanwhile). Message thread. */
    void keepStateForNextInstance (int chain, size_t slot, Slot& copied, juce::AudioPluginInstance& leaving);

    /** On a host's thread (never the message thread), waits, bounded by the probe limit, for
        the verdicts of the modules named by the "Chain" elements of a loaded session. */
    void awaitVerdicts (const juce::XmlElement& session);

    /** On a host's thread, after an edit that asked for probes: waits for their verdicts and
        then for the rebuilds they posted, each bounded. Nothing on the message thread. */
    void settleVerdicts (int noticesBefore);

    /** Gives each instance in `made` (new at positions of `slots`, not yet played) the state
        its slot was loaded with, unless it has had it already or a restore is still to come.
        Message thread. */
    void handLoadedStates (const Chain& slots, const std::vector<kelvo::StereoAdapter*>& made);

    /** Tells the host the played chain's summed latency. While a slot of that chain waits for
        its module's verdict, the sum leaves that slot out and is not the chain's: the latency
        the host was told for the chain stays (a loaded session's, from the start), so that it
        is not told one value now and takes it back when the verdict comes. On the message
        thread, or with it held. */
    void reportLatency();

    /** Tells the host `samples` as the latency of `chain`, the chain played, and keeps the
        bypass line as long. The host is told through the framework's latency notice alone
        (never the notice without details, which hosts take as a change of everything), and
        only when the value is not the one it has. On the message thread, or with it held. */
    void tellLatency (int chain, int samples);

    /** True when a slot of `chain` that is not bypassed waits for its module's verdict. Message
        thread, or held. */
    bool awaitsVerdict (int chain) const;

    /** True when the current instances were built for exactly the chains of `state` (the
        same slots at the same positions, the same bypass flags). Message thread held. */
    bool builtFor (const State& state) const;

    /** Keeps each loaded state with its slot in the State (Slot::loadedState), each owed to
        the slot's next new instance. Under restoreLock; takes the Session's lock. */
    void keepLoadedStates (const std::vector<SavedSlotState>& states);

    /** Hands each current instance (and its twin) the state its slot was loaded with, when it
        is still owed: a load into the chains already built. */
    void handLoadedStatesInPlace();

    /** Replaces every hosted instance from the loaded State (each new instance taking its
        slot's loaded state); does nothing when a later load has superseded load `generation`.
        Message thread. */
    void restore (juce::uint64 generation);

    juce::CriticalSection restoreLock;                          // guards the five below
    juce::uint64 restoreGeneration = 0;                         // loads so far
    std::optional<std::vector<SavedSlotState>> pendingStates;   // states of a restore not run yet
    std::optional<int> pendingLatency;                          // the latency saved with them
    /** Loaded states not yet handed to an instance of their slot (by identity: each slot's
        Slot::loadedState moves with it through edits). */
    std::vector<std::shared_ptr<const juce::MemoryBlock>> owedStates;

    /** A hosted plug-in's state as the last full save read it, with the key of its slot:
        what a save that cannot reach the message thread writes. Under restoreLock. */
    struct LastSaved
    {
        juce::String key;
        SavedSlotState state;
    };
    std::vector<LastSaved> lastSaved;

    std::array<juce::StringArray, 2> keys;  // per chain, the keys the current instances were built for
    std::array<std::vector<HostedModule>, 2> hostedModules;  // per chain and slot, beside `keys`; message thread
    std::array<ModuleSettings, 2> builtAt;  // per chain, the settings of its last rebuild; message thread
    bool takingVerdicts = false;            // a verdict's own rebuilds are under way (no new probe for a tool
                                            // that did not start); message thread
    int latencyChain = -1;                  // the chain the host was last told the latency of; message thread
    bool latencyDeferred = false;           // while a restore rebuilds both chains, which then report once
    std::array<std::vector<SlotFate>, 2> fates;          // per chain and slot, of the last rebuild; message thread
    std::array<std::vector<juce::File>, 2> checkingModules;  // per chain, the modules its last rebuild waited for
    juce::AudioPluginFormatManager formatManager;
    ModuleProbes probes;                    // after the Session: made from the same tool, stopped first
    std::atomic<int> verdictNotices { 0 };  // verdict notices posted so far
    std::atomic<int> probesAsked { 0 };     // probes the rebuilds asked for so far
    Notices notices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvoFx)
};

} // namespace kelvo::ui
