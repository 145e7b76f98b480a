// "Quorvex Kelvo FX" bypassed by its host, in a host of our own built on the framework: the
// built bundle is loaded with a chain that has latency (the limiter's look-ahead), and the
// host bypasses it through the bypass parameter that every VST3 host drives. A host that
// compensates the latency the plug-in reports must find an impulse on the same sample whether
// the plug-in plays or is bypassed, and on the same sample as on a track without it; switching
// bypass while playing allocates nothing.

#include "../AudioTestSupport.h"
#include "OpenBundle.h"
#include "ThirdPartyPlugins.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{
    namespace plugins = kelvo::test::plugins;

    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    const juce::File kBundle (KELVO_KELVOFX_VST3);

    /** The plug-in with chain A = [the limiter, the gain model], from the developer arguments
        that the processor applies as it is made. */
    std::unique_ptr<juce::AudioPluginInstance> openWithLimiter (juce::VST3PluginFormat& format)
    {
        const std::string args = "--a=" + plugins::kZaMaximX2 + "|--a=ref#0";
        ::setenv ("KELVO_DEV_ARGS", args.c_str(), 1);
        auto instance = kelvo::test::openBundle (format, kBundle.getFullPathName(), kRate, kBlock);
        ::unsetenv ("KELVO_DEV_ARGS");
        return instance;
    }

    /** One block of `buffer` at `start` through the instance, in place. */
    void playBlock (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& buffer, int start)
    {
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start,
                                       juce::jmin (kBlock, buffer.getNumSamples() - start));
        instance.processBlock (view, midi);
    }

    juce::AudioBuffer<float> play (juce::AudioPluginInstance& instance, juce::AudioBuffer<float> input)
    {
        for (int start = 0; start < input.getNumSamples(); start += kBlock)
            playBlock (instance, input, start);
        return input;
    }

    juce::AudioBuffer<float> impulse (int numSamples, int at)
    {
        juce::AudioBuffer<float> b (2, numSamples);
        b.clear();
        b.setSample (0, at, 0.25f);
        b.setSample (1, at, 0.25f);
        return b;
    }

    void setBypass (juce::AudioPluginInstance& instance, bool on)
    {
        instance.getBypassParameter()->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }
}

TEST (PluginHost, AnImpulseLandsOnTheSameSampleActiveBypassedAndWithoutThePlugIn)
{
    KELVO_REQUIRE_PLUGIN (plugins::kZaMaximX2);
    juce::VST3PluginFormat format;
    auto kelvo = openWithLimiter (format);
    ASSERT_NE (kelvo, nullptr);
    ASSERT_NE (kelvo->getBypassParameter(), nullptr) << "the host finds no bypass parameter";

    // The latency the host compensates: the limiter's look-ahead, reported by the plug-in.
    const int latency = kelvo->getLatencySamples();
    EXPECT_EQ (latency, 480);

    constexpr int kAt = 5000;
    const int heardAt = kelvo::test::peakIndex (play (*kelvo, impulse (4 * kBlock * 8, kAt))) - latency;
    setBypass (*kelvo, true);
    const auto passed = play (*kelvo, impulse (4 * kBlock * 8, kAt));
    const int passedAt = kelvo::test::peakIndex (passed) - latency;
    EXPECT_EQ (kelvo->getLatencySamples(), latency) << "the report stays while bypassed";

    // A track without the plug-in has the impulse where it was put.
    EXPECT_EQ (heardAt, kAt);
    EXPECT_EQ (passedAt, kAt);
    EXPECT_EQ (passed.getSample (0, kAt + latency), 0.25f) << "bypassed, the impulse passes unchanged";
}

TEST (PluginHost, BypassSwitchedWhilePlayingIsTheDelayedInputAndAllocatesNothing)
{
    KELVO_REQUIRE_PLUGIN (plugins::kZaMaximX2);
    juce::VST3PluginFormat format;
    auto kelvo = openWithLimiter (format);
    ASSERT_NE (kelvo, nullptr);
    const int latency = kelvo->getLatencySamples();
    ASSERT_EQ (latency, 480);

    constexpr int kBlocks = 80;
    const auto input = kelvo::test::testSignal (kBlock * kBlocks, 11);
    auto out = input;
    for (int b = 0; b < 4; ++b)  // whatever the hosting does once, outside the watch
        playBlock (*kelvo, out, b * kBlock);

    // Bypass switches every third block, as a person clicking the host's bypass would.
    const auto bypassedAt = [] (int b) { return b >= 4 && (b / 3) % 2 == 1; };
    const auto allocations = kelvo::test::allocationsDuring ([&]
    {
        for (int b = 4; b < kBlocks; ++b)
        {
            if (bypassedAt (b) != bypassedAt (b - 1))
                setBypass (*kelvo, bypassedAt (b));
            playBlock (*kelvo, out, b * kBlock);
        }
    });
    KELVO_EXPECT_NO_ALLOCATIONS (allocations);

    // Every bypassed block, the first after a switch included, is the input 480 samples late.
    int bypassedBlocks = 0;
    for (int b = 4; b < kBlocks; ++b)
    {
        if (! bypassedAt (b))
            continue;
        ++bypassedBlocks;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = b * kBlock; i < (b + 1) * kBlock; ++i)
                ASSERT_EQ (out.getSample (ch, i), input.getSample (ch, i - latency)) << "block " << b << " sample " << i;
    }
    EXPECT_GE (bypassedBlocks, 30);
}
