// What the processor tells its host: the latency, through the framework's latency notice
// alone, only when the value it reports changes, and only from the message thread (or with it
// held). A host takes every latency notice as a reason to set the plug-in up again; told a
// value it already has, or a value that is taken back a moment later, it does that work for
// nothing, on a thread of the plug-in's, while it may be busy setting up itself.
//
// A session saves the latency it was told for its chains, so that a host that loads the
// project is told it at once, while it loads, rather than once the hosted plug-ins are made
// again. The limiter from Debian's zam-plugins reports 480 samples at 48 kHz.

#include "BuiltTool.h"
#include "BundleCopy.h"
#include "KelvoFx.h"
#include "MessageLoop.h"
#include "ModulesTried.h"
#include "SessionBlock.h"
#include "TempFolder.h"
#include "ThirdPartyPlugins.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

using kelvo::test::onHostThread;
using kelvo::test::pumpUntil;
using kelvo::test::pumpUntilModulesTried;
using kelvo::ui::KelvoFx;
using kelvo::ui::Session;
using kelvo::ui::Slot;
namespace plugins = kelvo::test::plugins;

namespace
{
    constexpr int kLimiterLatency = 480;  // ZaMaximX2's look-ahead at 48 kHz

    Slot pluginSlot (const juce::String& path)
    {
        Slot slot;
        slot.path = path;
        slot.label = juce::File (path).getFileNameWithoutExtension();
        return slot;
    }

    /** Every change notice the processor gives its listeners (the VST3 wrapper is one, and
        turns each into a call to the host), with the latency it had then. */
    struct HostNotices : juce::AudioProcessorListener
    {
        struct Notice
        {
            ChangeDetails details;
            int latency = 0;
            bool fromMessageThread = false;  // the message thread, or a thread holding it
            bool beforeLoadReturned = false;  // made by the host's thread inside its load
        };

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor* processor, const ChangeDetails& details) override
        {
            auto* const messages = juce::MessageManager::getInstance();
            const std::lock_guard<std::mutex> guard (lock);
            list.push_back ({ details, processor->getLatencySamples(), messages->currentThreadHasLockedMessageManager(),
                              loading.load() && ! messages->isThisTheMessageThread() });
        }

        std::vector<Notice> notices() const
        {
            const std::lock_guard<std::mutex> guard (lock);
            return list;
        }

        std::atomic<bool> loading { false };  // set by the test around a load from a host's thread

    private:
        mutable std::mutex lock;
        std::vector<Notice> list;
    };

    /** A prepared processor in a private folder, its notices recorded. */
    struct Processor
    {
        kelvo::test::TempFolder temp { "kelvo-notices-test" };
        std::unique_ptr<KelvoFx> fx = std::make_unique<KelvoFx> (kelvo::test::builtToolSettings(), temp.folder);
        HostNotices host;

        Processor()
        {
            fx->prepareToPlay (48000.0, 512);
            fx->addListener (&host);
        }
        ~Processor() { fx->removeListener (&host); }

        void insert (int chain, const Slot& slot)
        {
            fx->session.insertSlot (chain, 99, slot);
            EXPECT_TRUE (pumpUntilModulesTried (*fx));
        }

        /** The chain heard changes as the window changes it: the State first, then the processor. */
        void play (int chain)
        {
            {
                const juce::ScopedLock guard (fx->session.lock);
                fx->session.playing = chain;
            }
            fx->setPlaying (chain);
        }

        juce::MemoryBlock save() const
        {
            juce::MemoryBlock block;
            fx->getStateInformation (block);
            return block;
        }

        /** Loads `block` from a host's thread, noting which notices came before the call returned. */
        void loadFromHostThread (const juce::MemoryBlock& block)
        {
            onHostThread ([&]
            {
                host.loading = true;
                fx->setStateInformation (block.getData(), (int) block.getSize());
                host.loading = false;
            });
        }
    };

    /** Checks what every notice must be: the latency alone, a value the host did not have,
        from the message thread. */
    void expectOnlyRealLatencyChanges (const std::vector<HostNotices::Notice>& notices)
    {
        int told = 0;
        for (const auto& n : notices)
        {
            EXPECT_TRUE (n.details.latencyChanged);
            EXPECT_FALSE (n.details.parameterInfoChanged) << "the host would rescan the parameters";
            EXPECT_FALSE (n.details.programChanged);
            EXPECT_FALSE (n.details.nonParameterStateChanged);
            EXPECT_TRUE (n.fromMessageThread) << "a notice from another thread";
            EXPECT_NE (n.latency, told) << "told the latency it already had";
            told = n.latency;
        }
    }

    /** The block's session element, with `latency` as its saved latency (none: removed). */
    juce::MemoryBlock withLatency (const juce::MemoryBlock& block, const char* latency)
    {
        auto xml = kelvo::ui::readSessionBlock (block.getData(), (int) block.getSize());
        if (xml == nullptr)
            return {};
        if (latency == nullptr)
            xml->removeAttribute (kelvo::ui::kLatencyAttribute);
        else
            xml->setAttribute (kelvo::ui::kLatencyAttribute, juce::String (latency));
        juce::MemoryBlock changed;
        kelvo::ui::writeSessionBlock (*xml, changed);
        return changed;
    }

    juce::String savedLatencyOf (const juce::MemoryBlock& block)
    {
        const auto xml = kelvo::ui::readSessionBlock (block.getData(), (int) block.getSize());
        return xml != nullptr ? xml->getStringAttribute (kelvo::ui::kLatencyAttribute, "(none)") : "(no session)";
    }
}

TEST (LatencyNotices, TheHostIsToldTheLatencyOnlyWhenItsValueChanges)
{
    KELVO_REQUIRE_PLUGIN (plugins::kZaMaximX2);
    Processor p;

    struct Step
    {
        const char* what;
        std::function<void (Processor&)> edit;
        int latency;  // reported afterwards
        int notices;  // given by the edit
    };
    const Step steps[] = {
        { "a model without latency in chain A", [] (Processor& q) { q.insert (0, Session::refSlot (0)); }, 0, 0 },
        { "the limiter after it", [] (Processor& q) { q.insert (0, pluginSlot (plugins::kZaMaximX2)); }, kLimiterLatency, 1 },
        { "another model after the limiter", [] (Processor& q) { q.insert (0, Session::refSlot (2)); }, kLimiterLatency, 0 },
        { "the limiter bypassed", [] (Processor& q) { q.fx->session.setBypass (0, 1, true); }, 0, 1 },
        { "the empty chain B played", [] (Processor& q) { q.play (1); }, 0, 0 },
        { "the limiter back while B plays", [] (Processor& q) { q.fx->session.setBypass (0, 1, false); }, 0, 0 },
        { "chain A played again", [] (Processor& q) { q.play (0); }, kLimiterLatency, 1 },
        { "a limiter in chain B, not played", [] (Processor& q) { q.insert (1, pluginSlot (plugins::kZaMaximX2)); }, kLimiterLatency, 0 },
        { "chain B played, as late as A", [] (Processor& q) { q.play (1); }, kLimiterLatency, 0 },
        { "chain B's limiter removed", [] (Processor& q) { q.fx->session.removeSlot (1, 0); }, 0, 1 },
    };

    size_t before = 0;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.edit (p);
        EXPECT_EQ (p.fx->getLatencySamples(), step.latency);
        const auto notices = p.host.notices();
        EXPECT_EQ (notices.size() - before, (size_t) step.notices);
        before = notices.size();
    }
    expectOnlyRealLatencyChanges (p.host.notices());
}

TEST (LatencyNotices, ALoadedSessionTellsItsSavedLatencyWhileTheHostLoadsItAndNothingOnceItsPlugInsAreMade)
{
    KELVO_REQUIRE_PLUGIN (plugins::kZaMaximX2);

    // Chain A a model without latency, chain B the limiter: what is saved and told is the
    // played chain's latency. Loaded from a host's thread, the chains are made again later, on
    // the message thread; played B, that restore must not tell the host the latency of chain
    // B while only chain A is made (nothing, then the limiter's).
    struct Case
    {
        int playing;
        int latency;
        int notices;
        bool loadedIntoALimiter;  // the processor that loads already plays a limiter
    };
    const Case cases[] = {
        { 1, kLimiterLatency, 1, false },
        { 0, 0, 0, false },
        { 1, kLimiterLatency, 0, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("chain " + juce::String (c.playing) + " played" + (c.loadedIntoALimiter ? ", loaded into a limiter" : ""));
        Processor source;
        source.insert (0, Session::refSlot (0));
        source.insert (1, pluginSlot (plugins::kZaMaximX2));
        source.play (c.playing);
        const auto block = source.save();
        EXPECT_EQ (savedLatencyOf (block), juce::String (c.latency));

        Processor loaded;
        if (c.loadedIntoALimiter)
            loaded.insert (0, pluginSlot (plugins::kZaMaximX2));
        const auto earlier = loaded.host.notices().size();
        loaded.loadFromHostThread (block);
        ASSERT_TRUE (pumpUntilModulesTried (*loaded.fx));
        ASSERT_TRUE (kelvo::test::pumpPosted());
        ASSERT_TRUE (pumpUntil ([&] { return loaded.fx->audio.withInstances ([] (const kelvo::ui::InstanceSet* set)
                                                                             { return set != nullptr && set->inst[1].size() == 1; }); }));

        EXPECT_EQ (loaded.fx->getLatencySamples(), c.latency);
        const auto all = loaded.host.notices();
        const std::vector<HostNotices::Notice> notices (all.begin() + (long) earlier, all.end());
        ASSERT_EQ (notices.size(), (size_t) c.notices);
        if (! notices.empty())
        {
            EXPECT_TRUE (notices[0].beforeLoadReturned) << "the saved latency is told while the host loads";
        }
        expectOnlyRealLatencyChanges (all);

        // Saved again, the session says the same.
        EXPECT_EQ (savedLatencyOf (loaded.save()), juce::String (c.latency));
    }
}

TEST (LatencyNotices, AProjectWithoutASavedLatencyOrAForgedOneLoadsAsBeforeAndTheChainsOwnLatencyWins)
{
    KELVO_REQUIRE_PLUGIN (plugins::kZaMaximX2);

    Processor source;
    source.insert (0, pluginSlot (plugins::kZaMaximX2));
    const auto saved = source.save();

    // What the host is told while it loads, then once the chain is made: the chain's own
    // latency decides in the end.
    struct Case
    {
        const char* attribute;              // null: a project saved before the attribute existed
        std::vector<int> toldWhileLoading;
        std::vector<int> toldAfterwards;
    };
    const Case cases[] = {
        { nullptr, {}, { kLimiterLatency } },
        { "480", { kLimiterLatency }, {} },
        { "1000", { 1000 }, { kLimiterLatency } },  // saved by another version of the limiter, say
        { "4194305", {}, { kLimiterLatency } },     // beyond the bound
        { "-480", {}, { kLimiterLatency } },
        { "480 samples", {}, { kLimiterLatency } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attribute != nullptr ? c.attribute : "(no attribute)");
        Processor loaded;
        loaded.loadFromHostThread (withLatency (saved, c.attribute));
        ASSERT_TRUE (pumpUntilModulesTried (*loaded.fx));
        ASSERT_TRUE (kelvo::test::pumpPosted());
        ASSERT_TRUE (pumpUntil ([&] { return loaded.fx->getLatencySamples() == kLimiterLatency; }));

        std::vector<int> whileLoading, afterwards;
        for (const auto& n : loaded.host.notices())
            (n.beforeLoadReturned ? whileLoading : afterwards).push_back (n.latency);
        EXPECT_EQ (whileLoading, c.toldWhileLoading);
        EXPECT_EQ (afterwards, c.toldAfterwards);
        expectOnlyRealLatencyChanges (loaded.host.notices());
        EXPECT_EQ (loaded.fx->audio.bypassDelay(), kLimiterLatency);
    }
}

TEST (LatencyNotices, WhileALoadedSlotsModuleIsTriedTheSavedLatencyStands)
{
    KELVO_REQUIRE_PLUGIN (plugins::kZaMaximX2);

    // Loaded on the message thread, the chain is made at once; the limiter, under a name this
    // process has not met, is tried in KelvoCli first and made when its verdict comes. Until
    // then the chain plays without it, but the host keeps the latency the session saved: told
    // 0 and then 480, it would set the plug-in up twice for one load.
    kelvo::test::TempFolder folder { "kelvo-notices-bundle" };
    struct Case
    {
        const char* name;
        const char* attribute;  // null: no saved latency, as in an older project
        std::vector<int> told;
    };
    const Case cases[] = {
        { "NoticesLimiterA", "480", { kLimiterLatency } },
        { "NoticesLimiterB", nullptr, { kLimiterLatency } },  // told once the verdict has come
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const juce::File copy = kelvo::test::bundleCopy (juce::File (plugins::kZaMaximX2), folder.folder, c.name);
        ASSERT_TRUE (copy.isDirectory());

        juce::XmlElement session (kelvo::ui::kSessionTag);
        auto* chain = session.createNewChildElement ("Chain");
        auto* slot = chain->createNewChildElement ("Slot");
        slot->setAttribute ("path", copy.getFullPathName());
        slot->setAttribute ("ref", -1);
        session.createNewChildElement ("Chain");
        if (c.attribute != nullptr)
            session.setAttribute (kelvo::ui::kLatencyAttribute, c.attribute);
        juce::MemoryBlock block;
        kelvo::ui::writeSessionBlock (session, block);

        Processor loaded;
        loaded.fx->setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (loaded.fx->slotFate (0, 0), KelvoFx::SlotFate::checking);
        EXPECT_EQ (loaded.fx->getLatencySamples(), c.attribute != nullptr ? kLimiterLatency : 0);

        ASSERT_TRUE (pumpUntilModulesTried (*loaded.fx));
        EXPECT_EQ (loaded.fx->slotFate (0, 0), KelvoFx::SlotFate::open);
        EXPECT_EQ (loaded.fx->getLatencySamples(), kLimiterLatency);

        std::vector<int> told;
        for (const auto& n : loaded.host.notices())
            told.push_back (n.latency);
        EXPECT_EQ (told, c.told);
        expectOnlyRealLatencyChanges (loaded.host.notices());
    }
}
