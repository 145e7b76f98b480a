#include "KelvoFx.h"

#include "KelvoFxEditor.h"
#include "SlotWindow.h"
#include "Utf8Text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kelvo::ui
{

KelvoFx::KelvoFx (ToolSettings tool, juce::File temporaryFolder)
    : AudioProcessor (BusesProperties()
                          .withInput ("In", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Out", juce::AudioChannelSet::stereo(), true)),
      session (tool, std::move (temporaryFolder)),
      probes (std::move (tool))
{
    formatManager.addDefaultFormats();

    // A verdict is taken on the message thread, where the instances are made.
    probes.onVerdict = [this]
    {
        ++verdictNotices;
        post ([this] { takeVerdicts(); });
    };

    {
        const juce::ScopedLock guard (session.lock);
        session.host = this;
        session.inPlugin = true;
    }

    // The chains are built on the message thread, where plug-in instances are made; a host
    // that plays at once after making the processor finds them built. A processor made as a
    // hosted plug-in of another one leaves the developer arguments to the outermost: applied
    // again, they would nest instances without end.
    const char* const devArgs = std::getenv ("KELVO_DEV_ARGS");
    if (devArgs != nullptr && ! makingHostedInstance())
    {
        const auto args = juce::StringArray::fromTokens (utf8WithReplacements (devArgs, std::strlen (devArgs)), "|", "");
        const int noticesBefore = verdictNotices.load();
        runOnMessageThread ([this, args] { session.applyArgs (args); });
        settleVerdicts (noticesBefore);
    }
}

KelvoFx::~KelvoFx()
{
    notices.close();
    // A module still being tried is never waited for: its child is killed.
    probes.stop();

    if (std::getenv ("KELVO_LOG") != nullptr)
        std::fprintf (stderr, "KelvoFx: blocks=%lld skipped=%lld\n", (long long) audio.blocks(), (long long) audio.skipped());

    // The plug-ins' windows (and their editors) go before the instances they show, and the
    // instances before the Session, whose worker is stopped afterwards.
    closeSlotWindows (-1);
    audio.deleteAll();

    const juce::ScopedLock guard (session.lock);
    session.host = nullptr;
}

const juce::String KelvoFx::getName() const
{
    return "Quorvex Kelvo FX";
}

bool KelvoFx::isBusesLayoutSupported (const BusesLayout& layout) const
{
    return layout.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
        && layout.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

//==============================================================================
void KelvoFx::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // The figures are stored at once (the audio path plays dry until they are applied); the
    // hosted plug-ins are set up on the message thread, which their hosting requires. None is
    // prepared at settings its module has not been tried at: those leave the chain until
    // their modules have been, and a host's thread waits for that, as for a loaded project.
    audio.requestPreparation (sampleRate, maximumBlockSize);
    const int noticesBefore = verdictNotices.load();
    const int askedBefore = probesAsked.load();
    runOnMessageThread ([this]
    {
        meetNewSettings();
        audio.applyPreparation();
    });
    if (probesAsked.load() != askedBefore)
        settleVerdicts (noticesBefore);
}

void KelvoFx::releaseResources()
{
    runOnMessageThread ([this] { audio.release(); });
}

void KelvoFx::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    audio.process (buffer);
}

void KelvoFx::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    audio.process (buffer, true);
}

void KelvoFx::reset()
{
    // A hosted plug-in's reset deactivates and reactivates it, which sets it up again: work
    // for the message thread, like its preparation, never for the audio thread. Posted in
    // turn with the host's release and prepare, it runs before them.
    if (juce::MessageManager::getInstance()->currentThreadHasLockedMessageManager())
        audio.reset();
    else
        post ([this] { audio.reset(); });
}

juce::AudioProcessorEditor* KelvoFx::createEditor()
{
    return new KelvoFxEditor (*this);
}

//==============================================================================
void KelvoFx::setPlaying (int chain)
{
    audio.setPlaying (chain);
    reportLatency();
    retitleEditors();
}

juce::int64 KelvoFx::editCount (int chain)
{
    return chain == 0 || chain == 1 ? watches[(size_t) chain].count.load() : 0;
}

bool KelvoFx::runOnMessageThread (std::function<void()> work)
{
    // Holding the message manager's lock (as the framework's hosting does while it unloads a
    // plug-in or hands it a state) is as good as being the message thread, which is held
    // still until the lock is let go: a posted call could only wait out the limit.
    if (juce::MessageManager::getInstance()->currentThreadHasLockedMessageManager())
    {
        work();
        return true;
    }

    auto done = std::make_shared<juce::WaitableEvent>();
    post ([work = std::move (work), done]
    {
        work();
        done->signal();
    });
    return done->wait (kMessageThreadWaitMs);
}

void KelvoFx::settleVerdicts (int noticesBefore)
{
    auto* const messages = juce::MessageManager::getInstance();
    if (messages->isThisTheMessageThread() || messages->currentThreadHasLockedMessageManager())
        return;

    // Each verdict posts its rebuilds before its probe counts as done: once the probes are
    // idle, a call posted after them runs when those rebuilds have.
    probes.waitUntilIdle ((int) probes.limitMs() + kMessageThreadWaitMs);
    if (verdictNotices.load() != noticesBefore)
        runOnMessageThread ([] {});
}

void KelvoFx::reportLatency()
{
    const int chain = audio.playingChain();
    if (chain == latencyChain && awaitsVerdict (chain))
        return;
    tellLatency (chain, audio.latency());
}

void KelvoFx::tellLatency (int chain, int samples)
{
    latencyChain = chain;
    audio.setReportedLatency (samples);
    // A host takes any latency notice as a reason to set the plug-in up again (the framework's
    // VST3 wrapper asks it to restart the component): none for a value it already has.
    if (samples != getLatencySamples())
        setLatencySamples (samples);
}

bool KelvoFx::awaitsVerdict (int chain) const
{
    const auto& chainFates = fates[(size_t) chain];
    return audio.withInstances ([&] (const InstanceSet* set)
    {
        for (size_t i = 0; i < chainFates.size(); ++i)
        {
            const bool bypassed = set != nullptr && i < set->bypass[(size_t) chain].size() && set->bypass[(size_t) chain][i];
            if (chainFates[i] == SlotFate::checking && ! bypassed)
                return true;
        }
        return false;
    });
}

} // namespace kelvo::ui
