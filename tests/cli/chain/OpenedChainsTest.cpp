#include "ChainFixture.h"
#include "ReferenceMatch.h"
#include "SlotSyntax.h"

using namespace kelvo;
using namespace kelvo::cli;

namespace
{
    // The chain stays owned by the cache, which is all these tests need.
    ChainDevice* cached (const juce::StringArray& args, int blockSize = 512)
    {
        const auto opened = openChainCached (chainA (readCommandLine (args)), 48000.0, blockSize);
        return opened != nullptr ? &opened->chain : nullptr;
    }

    PluginDevice& firstPlugin (ChainDevice& chain) { return *dynamic_cast<PluginDevice*> (chain.devices.at (0)); }
}

class OpenedChains : public test::ChainFixture {};

TEST_F (OpenedChains, SameKeyReusesTheOpenedPluginsAndAppliesSettingsAgain)
{
    ChainDevice* first = cached ({ "measure", ref(), "--slot=ref#0" });
    ASSERT_NE (first, nullptr) << gLastError;
    const juce::AudioPluginInstance* instance = firstPlugin (*first).inst.get();

    ChainDevice* second = cached ({ "measure", ref() + "::Model=1", "--slot=ref#0" });
    ASSERT_EQ (second, first);
    EXPECT_EQ (firstPlugin (*second).inst.get(), instance);  // no second instance
    EXPECT_EQ (gOpened.size(), 1u);
    EXPECT_EQ (test::matchingModel (firstPlugin (*second)), 6);

    // Settings apply on every request; without one, the plug-in keeps what it has.
    EXPECT_EQ (cached ({ "measure", ref(), "--slot=ref#0", "--set=Model=0.5" }), first);
    EXPECT_EQ (test::matchingModel (firstPlugin (*first)), 3);
    EXPECT_EQ (cached ({ "measure", ref(), "--slot=ref#0" }), first);
    EXPECT_EQ (test::matchingModel (firstPlugin (*first)), 3);
}

TEST_F (OpenedChains, IdenticalStateBytesAreNotSentAgain)
{
    const juce::String file = writeKelvoRefState (2);
    const juce::StringArray request { "measure", ref() + "::state=" + file };

    ChainDevice* chain = cached (request);
    ASSERT_NE (chain, nullptr) << gLastError;
    PluginDevice& plugin = firstPlugin (*chain);
    EXPECT_EQ (test::matchingModel (plugin), 2);

    // A previous request left the plug-in elsewhere; the same bytes do not bring it back.
    ASSERT_TRUE (plugin.setParam ("Model", 5.0f / 6.0f));
    ASSERT_EQ (cached (request), chain);
    EXPECT_EQ (test::matchingModel (plugin), 5);

    // Changed bytes are sent.
    writeKelvoRefState (4);
    ASSERT_EQ (cached (request), chain);
    EXPECT_EQ (test::matchingModel (plugin), 4);
}

TEST_F (OpenedChains, FifthKeyEmptiesTheCacheFirst)
{
    const juce::StringArray request { "measure", "ref#0", "--slot=" + ref() };
    const int blocks[] = { 64, 128, 256, 512 };
    for (int block : blocks)
        ASSERT_NE (cached (request, block), nullptr) << gLastError;
    EXPECT_EQ (gOpened.size(), 4u);

    ChainDevice* fifth = cached (request, 1024);
    ASSERT_NE (fifth, nullptr);
    ASSERT_EQ (gOpened.size(), 1u);
    EXPECT_EQ (gOpened.begin()->first, chainKey (chainA (readCommandLine (request)), 48000.0, 1024));
    EXPECT_EQ (&gOpened.begin()->second->chain, fifth);
}

TEST_F (OpenedChains, FailedMissCachesNothingAndFailedHitKeepsTheEntry)
{
    EXPECT_EQ (cached ({ "measure", ref() + "::Nope=1" }), nullptr);
    EXPECT_EQ (gLastError, juce::String::fromUTF8 ("нет параметра: Nope=1"));
    EXPECT_TRUE (gOpened.empty());

    ChainDevice* chain = cached ({ "measure", ref() });
    ASSERT_NE (chain, nullptr);
    EXPECT_EQ (cached ({ "measure", ref() + "::Nope=1" }), nullptr);
    EXPECT_EQ (gOpened.size(), 1u);
    EXPECT_EQ (cached ({ "measure", ref() }), chain);

    // A chain whose first slot is a reference model takes no setting, opened afresh or found
    // in the cache, where it stays for the requests without one.
    EXPECT_EQ (cached ({ "measure", "ref#3", "--set=Nope=1" }), nullptr);
    EXPECT_EQ (gLastError, juce::String::fromUTF8 ("нет параметра: Nope=1"));
    ChainDevice* model = cached ({ "measure", "ref#3", "--slot=" + ref() });
    ASSERT_NE (model, nullptr);
    gLastError.clear();
    EXPECT_EQ (cached ({ "measure", "ref#3", "--slot=" + ref(), "--set=Model=1" }), nullptr);
    EXPECT_EQ (gLastError, juce::String::fromUTF8 ("нет параметра: Model=1"));
    EXPECT_EQ (cached ({ "measure", "ref#3", "--slot=" + ref() }), model);
}

TEST_F (OpenedChains, CloseEmptiesTheCache)
{
    ASSERT_NE (cached ({ "measure", ref() }), nullptr);
    ASSERT_NE (openChainCached (chainB (readCommandLine ({ "measure", "--slot-b=ref#1" })), 48000.0, 512), nullptr);
    EXPECT_EQ (gOpened.size(), 2u);
    closeOpenedChains();
    EXPECT_TRUE (gOpened.empty());
}

TEST_F (OpenedChains, ChainHeldByARequestOutlivesTheCacheBeingEmptied)
{
    // A difference measurement holds chain A and then opens chain B; B missing a full cache
    // empties it, and A's plug-in must still be there to be measured.
    const juce::StringArray request { "measure", ref(), "--slot=ref#0" };
    auto chainA = openChainCached (cli::chainA (readCommandLine (request)), 48000.0, 512);
    ASSERT_NE (chainA, nullptr) << gLastError;
    const std::weak_ptr<Opened> watch = chainA;
    ASSERT_TRUE (firstPlugin (chainA->chain).setParam ("Model", 2.0f / 6.0f));

    for (int block : { 64, 128, 256 })
        ASSERT_NE (cached ({ "measure", "ref#1" }, block), nullptr) << gLastError;
    ASSERT_EQ (gOpened.size(), 4u);

    const juce::StringArray requestB { "measure", "--slot-b=ref#2" };
    const auto chainB = openChainCached (cli::chainB (readCommandLine (requestB)), 48000.0, 512);
    ASSERT_NE (chainB, nullptr) << gLastError;
    EXPECT_EQ (gOpened.size(), 1u);

    // Out of the cache, yet alive and unchanged: its only owner is now the request.
    EXPECT_EQ (chainA.use_count(), 1);
    EXPECT_EQ (test::matchingModel (firstPlugin (chainA->chain)), 2);

    // Once the request lets go, the evicted chain and its plug-in are deleted.
    chainA.reset();
    EXPECT_TRUE (watch.expired());
}
