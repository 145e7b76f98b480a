/*
 * Checks the slot syntax of the command line. splitSpec cuts one slot text into a head and its
 * parts. readCommandLine turns the arguments into a CommandLine, from which chainA and chainB each
 * gather a ChainRequest of slots, settings, index and option. chainKey folds such a request, a
 * sample rate and a block size into the text that identifies an opened chain.
 */
#include "OpenedChains.h"
#include "SlotSyntax.h"

#include <gtest/gtest.h>

using namespace kelvo::cli;

TEST (SlotSyntax, SplitSpecCutsAtDoubleColonsAndDropsEmptyParts)
{
    // Each case pairs raw UTF-8 spec bytes with the parts splitSpec must return, in order.
    struct Case { const char* spec; juce::StringArray parts; };
    const Case cases[] = {
        { "/p/A.vst3", { "/p/A.vst3" } },
        { "/p/A.vst3::state=/tmp/s.bin::Gain=0.5", { "/p/A.vst3", "state=/tmp/s.bin", "Gain=0.5" } },
        { "/p/A.vst3::::Gain=1::", { "/p/A.vst3", "Gain=1" } },      // doubled and trailing "::"
        { "/p/A.vst3::Mix=Dry=0.3", { "/p/A.vst3", "Mix=Dry=0.3" } }, // "=" stays inside a part
        { "/p/A:B.vst3::x", { "/p/A:B.vst3", "x" } },                 // a single ":" is no separator
        { "ref#3::state=x", { "ref#3", "state=x" } },
        { "::Gain=1", { "Gain=1" } },
        { "", {} },
        { "::::::", {} },
        { "a:::b", { "a", ":b" } },                                  // taken left to right
        { "a\x01" "b", { "a", "b" } },                               // the separator character itself cuts too
        { "/п/Эхо.vst3::Смесь=0.5", { juce::String::fromUTF8 ("/п/Эхо.vst3"), juce::String::fromUTF8 ("Смесь=0.5") } },
    };
    // The spec is decoded as UTF-8 so the Cyrillic case compares as text. Streaming c.spec names
    // the failing case.
    for (const auto& c : cases)
        EXPECT_EQ (splitSpec (juce::String::fromUTF8 (c.spec)), c.parts) << c.spec;
}

TEST (SlotSyntax, ChainSpecsTakeThePositionalThenTheChainsOptionsInOrder)
{
    // "--fast" belongs to no chain and must be skipped. The positional head is taken no matter
    // where the slot options sit.
    const juce::StringArray args { "measure", "/p/A.vst3", "--slot=ref#1", "--slot-b=ref#2", "--fast",
                                   "--slot=/p/B.vst3::Gain=0.5", "--slot-b=/p/C.vst3" };
    const CommandLine line = readCommandLine (args);
    // Chain A is the positional argument followed by every --slot= in argument order. Chain B
    // gathers only --slot-b=.
    EXPECT_EQ (chainA (line).slots, (juce::StringArray { "/p/A.vst3", "ref#1", "/p/B.vst3::Gain=0.5" }));
    EXPECT_EQ (chainB (line).slots, (juce::StringArray { "ref#2", "/p/C.vst3" }));

    // A positional argument that is an option is not a slot.
    const juce::StringArray optionsOnly { "measure", "--slot=ref#0", "--slot=ref#5" };
    EXPECT_EQ (chainA (readCommandLine (optionsOnly)).slots, (juce::StringArray { "ref#0", "ref#5" }));
    // Without a positional argument, or with an empty one, chain A has no slot.
    EXPECT_TRUE (chainA (readCommandLine ({ "measure" })).slots.isEmpty());
    EXPECT_TRUE (chainA (readCommandLine ({ "measure", "" })).slots.isEmpty());
}

TEST (SlotSyntax, SettingsBelongToChainAAndTheIndexToBoth)
{
    // "--set=" repeats and accumulates, while "--index=" is given twice to show that only the
    // first one counts.
    const CommandLine line = readCommandLine ({ "measure", "ref#0", "--set=Gain=0.5", "--slot-b=ref#1", "--index=2",
                                                "--set=Mix=1", "--index=3" });
    const ChainRequest a = chainA (line), b = chainB (line);
    EXPECT_EQ (a.settings, (juce::StringArray { "Gain=0.5", "Mix=1" }));
    EXPECT_TRUE (b.settings.isEmpty());
    // Both chains get the first index, "2", and the later "3" is ignored.
    EXPECT_EQ (a.index, "2");
    EXPECT_EQ (b.index, "2");
    // The option records which prefix built the request, and chainKey uses it as the key's first
    // field.
    EXPECT_EQ (a.option, kSlotPrefix);
    EXPECT_EQ (b.option, kSlotBPrefix);
    // With no --index= the index defaults to "0".
    EXPECT_EQ (chainA (readCommandLine ({ "measure", "ref#0" })).index, "0");
}

TEST (SlotSyntax, CacheKeyHoldsHeadsNotStatesOrSettings)
{
    const juce::StringArray args { "measure", "/p/A.vst3::state=/s1::Gain=1", "--slot=ref#1", "--set=Mix=0" };
    const juce::String key = chainKey (chainA (readCommandLine (args)), 48000.0, 512);
    // The key reads option, rate, block size, then each field as length:text. The index "0" gives
    // "1:0", "/p/A.vst3" has 9 characters and gives "9:/p/A.vst3", and "ref#1" gives "5:ref#1".
    // Only the heads take part.
    EXPECT_EQ (key, "--slot=|48000|512|1:0|9:/p/A.vst3|5:ref#1");

    // Same heads, other states and settings: the same chain.
    const juce::StringArray other { "measure", "/p/A.vst3::state=/s2", "--slot=ref#1::x" };
    EXPECT_EQ (chainKey (chainA (readCommandLine (other)), 48000.0, 512), key);

    // Anything else that shapes the opened chain gives another key.
    EXPECT_NE (chainKey (chainA (readCommandLine (args)), 44100.0, 512), key);
    // A rate that differs only in the sixth decimal must still change the key, so the rate is not
    // written rounded.
    EXPECT_NE (chainKey (chainA (readCommandLine (args)), 48000.000001, 512), key);
    EXPECT_NE (chainKey (chainA (readCommandLine (args)), 48000.0, 256), key);
    // Identical slots under chain B's option must not share chain A's cache entry.
    ChainRequest sameSlotsOfB = chainA (readCommandLine (args));
    sameSlotsOfB.option = kSlotBPrefix;
    EXPECT_NE (chainKey (sameSlotsOfB, 48000.0, 512), key);
    const juce::StringArray indexed { "measure", "/p/A.vst3", "--slot=ref#1", "--index=1" };
    // With --index=1 the index field becomes "1:1".
    EXPECT_EQ (chainKey (chainA (readCommandLine (indexed)), 48000.0, 512), "--slot=|48000|512|1:1|9:/p/A.vst3|5:ref#1");

    // Texts holding "|" cannot make two different chains meet in one key.
    struct Pair { juce::StringArray a, b; };
    // The length prefixes stop a "|" inside a text from faking a field boundary. "ref#1|ref#2"
    // becomes one field "11:ref#1|ref#2", whereas two slots give "5:ref#1|5:ref#2". In the last
    // pair the leading "::" leaves an empty part that is dropped, so the heads still differ.
    const Pair pairs[] = {
        { { "measure", "ref#1|ref#2" }, { "measure", "ref#1", "--slot=ref#2" } },
        { { "measure", "ref#2", "--index=0|ref#1" }, { "measure", "ref#1", "--slot=ref#2" } },
        { { "measure", "a|b", "--slot=c" }, { "measure", "a", "--slot=b|c" } },
        { { "measure", "::ref#1" }, { "measure", "::ref#4" } },  // the head behind a leading "::"
    };
    // Both argument lists are streamed so a failure shows which pair collided.
    for (const auto& p : pairs)
        EXPECT_NE (chainKey (chainA (readCommandLine (p.a)), 48000.0, 512), chainKey (chainA (readCommandLine (p.b)), 48000.0, 512))
            << p.a.joinIntoString (" ") << " / " << p.b.joinIntoString (" ");
}
