// "Quorvex Kelvo FX" in a host of its own: a small host built on the framework, as a DAW
// would use it. The bundle is loaded, set up with a saved session, played, saved, restored
// into a fresh instance and played again. The plug-in runs its own message thread here, as
// in any host without its window open, so every restore of new chains is posted there: the
// host waits for the chains to play before it listens.

#include "HostedState.h"
#include "OpenBundle.h"
#include "RefModels.h"
#include "ThirdPartyPlugins.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{
    using kelvo::test::asHostedState;
    using kelvo::test::sessionIn;

    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;

    const juce::File kBundle (KELVO_KELVOFX_VST3);

    std::unique_ptr<juce::AudioPluginInstance> open (juce::VST3PluginFormat& format, const juce::String& path)
    {
        // As the plug-in hosts its own slots: the main stereo path only.
        return kelvo::test::openBundle (format, path, kRate, kBlock);
    }

    /** A stereo test signal: seeded noise under a tone, different on the two channels. */
    juce::AudioBuffer<float> signal (int numSamples)
    {
        juce::AudioBuffer<float> s (2, numSamples);
        juce::Random random (9);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                s.setSample (ch, i, 0.2f * (random.nextFloat() * 2.0f - 1.0f) + 0.3f * (float) std::sin (0.0731 * i + ch));
        return s;
    }

    /** `input` through the instance in blocks of kBlock, in place. */
    juce::AudioBuffer<float> play (juce::AudioPluginInstance& instance, juce::AudioBuffer<float> input)
    {
        juce::MidiBuffer midi;
        for (int start = 0; start < input.getNumSamples(); start += kBlock)
        {
            const int n = juce::jmin (kBlock, input.getNumSamples() - start);
            juce::AudioBuffer<float> view (input.getArrayOfWritePointers(), 2, start, n);
            instance.processBlock (view, midi);
        }
        return input;
    }

    /** `input` through a mono plug-in run dual mono, as a stereo track runs it: the left
        channel through `left`, the right one through `right`, in blocks of kBlock. */
    juce::AudioBuffer<float> playDualMono (juce::AudioPluginInstance& left, juce::AudioPluginInstance& right,
                                           juce::AudioBuffer<float> input)
    {
        juce::MidiBuffer midi;
        juce::AudioPluginInstance* const sides[] = { &left, &right };
        for (int start = 0; start < input.getNumSamples(); start += kBlock)
            for (int ch = 0; ch < 2; ++ch)
            {
                float* samples = input.getWritePointer (ch, start);
                juce::AudioBuffer<float> mono (&samples, 1, juce::jmin (kBlock, input.getNumSamples() - start));
                sides[ch]->processBlock (mono, midi);
            }
        return input;
    }

    /** A second of silence: filters come to rest, parameters finish moving. */
    void settle (juce::AudioPluginInstance& instance)
    {
        juce::AudioBuffer<float> silence (2, (int) kRate);
        silence.clear();
        play (instance, silence);
    }

    /** The largest difference between two buffers of the same shape (infinite otherwise). */
    double largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return INFINITY;
        double worst = 0.0;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                worst = std::max (worst, (double) std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
        return worst;
    }

    /** Waits, listening to a probe after a second of silence each time, until the plug-in
        plays `expected` for it (its posted restore has run), or 60 s have gone. */
    bool waitUntilItPlays (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& probe,
                           const juce::AudioBuffer<float>& expected)
    {
        const auto end = juce::Time::getMillisecondCounter() + 60000;
        while (juce::Time::getMillisecondCounter() < end)
        {
            settle (instance);
            if (largestDifference (play (instance, probe), expected) == 0.0)
                return true;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }
        return false;
    }

    juce::MemoryBlock stateOf (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock block;
        instance.getStateInformation (block);
        return block;
    }
}

TEST (PluginHost, PlayedSavedAndRestoredIntoAFreshInstanceItPlaysTheSame)
{
    KELVO_REQUIRE_PLUGIN (kelvo::test::plugins::kZamEq2);
    ::unsetenv ("KELVO_DEV_ARGS");  // the chains come from the saved session only

    juce::VST3PluginFormat format;

    // The independent answer: the equaliser (a mono plug-in) hosted here directly, dual mono
    // as a DAW runs it on a stereo track, with parameters away from its defaults, followed by
    // the engine's gain model.
    auto eq = open (format, kelvo::test::plugins::kZamEq2);
    auto eqRight = open (format, kelvo::test::plugins::kZamEq2);
    ASSERT_NE (eq, nullptr);
    ASSERT_NE (eqRight, nullptr);
    ASSERT_EQ (eq->getMainBusNumOutputChannels(), 1);
    juce::Random random (21);
    for (int i = 0; i < eq->getParameters().size(); ++i)
        if (eq->getParameters()[i]->isAutomatable())
        {
            const float value = random.nextFloat();
            eq->getParameters()[i]->setValueNotifyingHost (value);
            eqRight->getParameters()[i]->setValueNotifyingHost (value);
        }
    settle (*eq);
    settle (*eqRight);

    const auto probe = signal (4800);
    const auto expected = [&] (juce::AudioBuffer<float> input)
    {
        input = playDualMono (*eq, *eqRight, input);
        auto gain = kelvo::ref::makeModel (0);
        gain->prepare (kRate, kBlock);
        for (int start = 0; start < input.getNumSamples(); start += kBlock)
        {
            const int n = juce::jmin (kBlock, input.getNumSamples() - start);
            float* channels[2] = { input.getWritePointer (0, start), input.getWritePointer (1, start) };
            gain->process (channels, 2, n);
        }
        settle (*eq);
        settle (*eqRight);
        return input;
    };
    const auto probeOut = expected (probe);

    // The session the host hands the plug-in: chain A = [the equaliser with those parameters,
    // the gain model], chain B = [the peaking EQ model], chain A playing.
    juce::XmlElement session ("KelvoSession");
    session.setAttribute ("playing", 0);
    auto* chainA = session.createNewChildElement ("Chain");
    auto* zam = chainA->createNewChildElement ("Slot");
    zam->setAttribute ("path", kelvo::test::plugins::kZamEq2);
    zam->setAttribute ("ref", -1);
    zam->setAttribute ("label", "ZamEQ2");
    chainA->createNewChildElement ("Slot")->setAttribute ("ref", 0);
    session.createNewChildElement ("Chain")->createNewChildElement ("Slot")->setAttribute ("ref", 3);
    auto* state = session.createNewChildElement ("SlotState");
    state->setAttribute ("chain", 0);
    state->setAttribute ("slot", 0);
    state->setAttribute ("data", stateOf (*eq).toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (session, block);
    const auto handed = asHostedState (block);

    // First instance: loaded, played.
    auto first = open (format, kBundle.getFullPathName());
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getName(), "Quorvex Kelvo FX");
    first->setStateInformation (handed.getData(), (int) handed.getSize());
    ASSERT_TRUE (waitUntilItPlays (*first, probe, probeOut)) << "the first instance never played its chain";

    const auto input = signal (5 * (int) kRate);
    settle (*first);
    const auto heard = play (*first, input);
    EXPECT_LE (largestDifference (heard, expected (input)), 0.0);
    EXPECT_GT (largestDifference (heard, input), 0.01) << "the chain should change the sound";

    // Saved, and restored into a fresh instance that never saw the session.
    const auto saved = stateOf (*first);
    auto second = open (format, kBundle.getFullPathName());
    ASSERT_NE (second, nullptr);
    EXPECT_LE (largestDifference (play (*second, probe), probe), 0.0) << "a fresh instance plays its input as it is";
    second->setStateInformation (saved.getData(), (int) saved.getSize());
    ASSERT_TRUE (waitUntilItPlays (*second, probe, probeOut)) << "the restored instance never played the chain";

    settle (*second);
    EXPECT_LE (largestDifference (play (*second, input), heard), 0.0);

    // What the second instance saves is what it was given: the session, and the equaliser's
    // state as the first instance saved it.
    const auto a = sessionIn (saved);
    const auto b = sessionIn (stateOf (*second));
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    EXPECT_TRUE (a->isEquivalentTo (b.get(), false)) << a->toString() << b->toString();
    EXPECT_EQ (a->getNumChildElements(), 5);  // two chains and the states of their three slots

    second.reset();
    first.reset();
    eqRight.reset();
    eq.reset();
}
