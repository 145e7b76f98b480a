/*
 * Tests that `BuiltinRef` presents each of the seven reference models as a plug-in instance,
 * driving it through `processBlock` the way a host would. The identity test checks what a host
 * would read: name, description, stereo buses, no editor, no MIDI and an empty state. The audio
 * tests compare its output bit for bit with `throughModels`, which runs the same model directly. A
 * delay model's lateness is checked against the latency it reports, and reset must repeat the
 * output without allocating.
 */
#include "AudioTestSupport.h"
#include "BuiltinRef.h"

#include <gtest/gtest.h>

using kelvo::ui::BuiltinRef;

namespace
{
    /** `input` through `ref` in blocks of `block`, with a MIDI buffer it must ignore. */
    juce::AudioBuffer<float> throughInstance (juce::AudioPluginInstance& instance, juce::AudioBuffer<float> input, int block)
    {
        juce::MidiBuffer midi;
        for (int start = 0; start < input.getNumSamples(); start += block)
        {
            const int n = juce::jmin (block, input.getNumSamples() - start);
            // The view borrows `input`'s channel pointers from `start` for `n` samples, so
            // `processBlock` writes into `input` itself. For 48000 samples in blocks of 300 that
            // makes 160 full blocks with no short tail.
            juce::AudioBuffer<float> view (input.getArrayOfWritePointers(), 2, start, n);
            instance.processBlock (view, midi);
        }
        return input;
    }
}

TEST (BuiltinRef, IdentityOfEveryModel)
{
    // The names use the Unicode minus sign, not an ASCII hyphen, so a plain "-6" would not match.
    const juce::String minus = juce::String::charToString ((juce::juce_wchar) 0x2212);
    const juce::String names[] = { "Quorvex Gain " + minus + "6", "Quorvex Poly", "Quorvex HardClip " + minus + "6",
                                   "Quorvex PeakEQ 1k", "Quorvex Delay 64", "Quorvex Comp", "Quorvex Reverb RT60" };
    for (int n = 0; n < 7; ++n)
    {
        BuiltinRef ref (n);
        EXPECT_EQ (ref.getName(), names[n]);

        juce::PluginDescription d;
        ref.fillInPluginDescription (d);
        EXPECT_EQ (d.name, names[n]);
        EXPECT_EQ (d.descriptiveName, names[n]);
        EXPECT_EQ (d.pluginFormatName, "Builtin");
        EXPECT_EQ (d.manufacturerName, "Quorvex");
        EXPECT_EQ (d.numInputChannels, 2);
        EXPECT_EQ (d.numOutputChannels, 2);
        // The model index doubles as both ids, so the seven entries stay distinct.
        EXPECT_EQ (d.uniqueId, n);
        EXPECT_EQ (d.deprecatedUid, n);

        ASSERT_EQ (ref.getBusCount (true), 1);
        ASSERT_EQ (ref.getBusCount (false), 1);
        EXPECT_EQ (ref.getBus (true, 0)->getName(), "In");
        EXPECT_EQ (ref.getBus (false, 0)->getName(), "Out");
        EXPECT_EQ (ref.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
        EXPECT_TRUE (ref.getBus (false, 0)->isEnabled());

        EXPECT_FALSE (ref.hasEditor());
        EXPECT_EQ (ref.createEditor(), nullptr);
        EXPECT_FALSE (ref.acceptsMidi());
        EXPECT_FALSE (ref.producesMidi());
        EXPECT_EQ (ref.getTailLengthSeconds(), 0.0);
        EXPECT_EQ (ref.getNumPrograms(), 1);
        EXPECT_EQ (ref.getCurrentProgram(), 0);
        EXPECT_EQ (ref.getProgramName (0), "");

        juce::MemoryBlock state;
        ref.getStateInformation (state);
        // An empty block means there is nothing to restore.
        EXPECT_EQ (state.getSize(), 0u);
    }

    // Outside the model table the engine gives its reverb; the name says which number it was.
    EXPECT_EQ (BuiltinRef (9).getName(), "Quorvex #9");
}

TEST (BuiltinRef, PlaysTheEnginesOwnModelBitForBit)
{
    const auto input = kelvo::test::testSignal (48000);
    for (int n = 0; n < 7; ++n)
    {
        BuiltinRef ref (n);
        // The instance gets the same rate and block size as `throughModels` below, so both sides
        // are prepared identically before their samples are compared.
        ref.setPlayConfigDetails (2, 2, 44100.0, 300);
        ref.prepareToPlay (44100.0, 300);
        EXPECT_TRUE (kelvo::test::sameSamples (throughInstance (ref, input, 300),
                                               kelvo::test::throughModels ({ n }, input, 44100.0, 300))) << n;
    }
}

TEST (BuiltinRef, TheDelayModelIsLateButReportsNoLatency)
{
    BuiltinRef delay (4);
    delay.prepareToPlay (48000.0, 512);
    EXPECT_EQ (delay.getLatencySamples(), 0);

    juce::AudioBuffer<float> impulse (2, 512);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    const auto out = throughInstance (delay, impulse, 512);
    // The unit impulse at sample 0 must come out unchanged at sample 64, and the largest value in
    // samples 0 to 63 must be zero.
    EXPECT_EQ (out.getSample (0, 64), 1.0f);
    EXPECT_EQ (out.findMinMax (0, 0, 64).getEnd(), 0.0f);
}

TEST (BuiltinRef, ResetStartsTheModelOverWithoutAllocating)
{
    // A model with memory plays the same signal the same way again after a reset, at the
    // rate and block size of its last prepare (the peaking EQ's coefficients depend on it).
    const auto input = kelvo::test::testSignal (9600, 7);
    // These indices are the EQ, delay, compressor and reverb, whose state carries over from one
    // block to the next.
    for (int n : { 3, 4, 5, 6 })
    {
        BuiltinRef ref (n);
        ref.prepareToPlay (96000.0, 128);
        const auto first = throughInstance (ref, input, 128);
        ref.reset();
        const auto again = throughInstance (ref, input, 128);
        EXPECT_TRUE (kelvo::test::sameSamples (first, again)) << n;
        // Matching a freshly prepared model shows that reset returns to the prepared state, not
        // merely to some state that repeats.
        EXPECT_TRUE (kelvo::test::sameSamples (first, kelvo::test::throughModels ({ n }, input, 96000.0, 128))) << n;
    }

    // Hosts may reset on the audio thread: nothing is allocated there.
    for (int n = 0; n < 7; ++n)
    {
        BuiltinRef ref (n);
        ref.prepareToPlay (48000.0, 512);
        // The second reset starts from state that is already reset, which checks that path as
        // well.
        KELVO_EXPECT_NO_ALLOCATIONS (kelvo::test::allocationsDuring ([&] { ref.reset(); ref.reset(); })) << n;
    }
}
