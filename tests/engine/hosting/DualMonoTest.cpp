// Hosted plug-ins on a stereo chain whatever their buses: a mono plug-in runs dual mono, with
// a twin that takes the first instance's state and follows its edits; a layout that fits
// neither stereo nor dual mono processes what it can and lets the other channel pass.

#include "AllocationLogger.h"
#include "PluginChecks.h"
#include "PluginDevice.h"
#include "ReferenceMatch.h"
#include "StereoTestInstance.h"

#include <gtest/gtest.h>

#include <thread>

using namespace kelvo;

namespace
{
    using Set = juce::AudioChannelSet;

    std::unique_ptr<PluginDevice> openFixture (const char* path)
    {
        auto device = std::make_unique<PluginDevice>();
        juce::String error;
        EXPECT_TRUE (device->open (path, 0, 48000.0, 512, error)) << path << ": " << error;
        return device;
    }

    /** What reference model `number` makes of each channel of referenceSignal() on its own,
        in the same uneven blocks: the independent answer for a mono plug-in run dual mono. */
    std::vector<std::vector<float>> eachChannelAlone (int number)
    {
        auto signal = test::referenceSignal();
        for (auto& channel : signal)
        {
            auto model = ref::makeModel (number);
            model->prepare (48000.0, 512);
            channel = test::processInBlocks (*model, { channel }, test::kUnevenBlocks)[0];
        }
        return signal;
    }

    /** An in-process plug-in with fixed buses that scales by its one parameter "Gain": each
        output channel is the input channel of the same number (the last one where it has
        fewer), and a single output of two inputs is their mean. It can declare a latency and
        allocate on every block. */
    class ScalingInstance : public test::StereoTestInstance
    {
    public:
        ScalingInstance (const Set& in, const Set& out, int declaredLatency = 0, bool allocating = false)
            : StereoTestInstance ("Scaling", in, out), input (in), output (out), latency (declaredLatency), allocates (allocating)
        {
            addHostedParameter (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "gain", 1 }, "Gain",
                                                                            juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
        }

        bool isBusesLayoutSupported (const BusesLayout& layout) const override
        {
            return layout.getMainInputChannelSet() == input && layout.getMainOutputChannelSet() == output;
        }

        void prepareToPlay (double, int) override { setLatencySamples (latency); }

        void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer&) override
        {
            if (allocates)
                sink = new char[64], delete[] sink;

            const int ins = input.size(), outs = output.size();
            const float g = getParameters()[0]->getValue();
            for (int i = 0; i < b.getNumSamples(); ++i)
            {
                float in[2] = { b.getSample (0, i), ins > 1 ? b.getSample (1, i) : 0.0f };
                for (int ch = 0; ch < outs; ++ch)
                    b.setSample (ch, i, g * (ins > outs ? 0.5f * (in[0] + in[1]) : in[std::min (ch, ins - 1)]));
            }
        }
        using AudioPluginInstance::processBlock;

        void getStateInformation (juce::MemoryBlock& m) override
        {
            const float g = getParameters()[0]->getValue();
            m.replaceAll (&g, sizeof (g));
        }

        void setStateInformation (const void* data, int size) override
        {
            if (size == (int) sizeof (float))
                getParameters()[0]->setValue (*static_cast<const float*> (data));
        }

        static inline char* volatile sink = nullptr;

    private:
        const Set input, output;
        const int latency;
        const bool allocates;
    };

    /** A device around a ScalingInstance (and, for a mono one, a twin of the same kind). */
    std::unique_ptr<PluginDevice> scalingDevice (const Set& in, const Set& out, std::unique_ptr<ScalingInstance> twin = {})
    {
        auto device = std::make_unique<PluginDevice>();
        device->inst = std::make_unique<ScalingInstance> (in, out);
        device->stereo = std::make_unique<StereoAdapter> (*device->inst, std::move (twin));
        device->prepare (48000.0, 512);
        return device;
    }

    float gainOf (juce::AudioPluginInstance& instance) { return instance.getParameters()[0]->getValue(); }
}

TEST (DualMono, AMonoFixtureProcessesEachChannelOnItsOwnAndItsTwinFollowsEdits)
{
    auto device = openFixture (KELVO_REF_MONO_VST3);
    ASSERT_NE (device->inst, nullptr);
    ASSERT_EQ (device->inst->getMainBusNumOutputChannels(), 1);
    ASSERT_NE (device->stereo->twin(), nullptr);
    EXPECT_EQ (device->processedChannels(), 2);

    // Each model chosen on the first instance (as an edit in its window would) is played on
    // both channels; the compressor shows that the channels are not linked.
    for (const int model : { 0, 3, 5 })
    {
        ASSERT_TRUE (device->setParam ("Model", (float) model / 6.0f));
        device->prepare (48000.0, 512);
        const auto out = test::processInBlocks (*device, test::referenceSignal(), test::kUnevenBlocks);
        EXPECT_EQ (test::firstDifference (out, eachChannelAlone (model)), -1) << "model " << model;
    }
}

TEST (DualMono, TheTwinTakesEveryStateHandedOver)
{
    // A state saved from a mono fixture at the peaking EQ, handed to a fresh device: both
    // channels play it.
    auto saved = openFixture (KELVO_REF_MONO_VST3);
    ASSERT_TRUE (saved->setParam ("Model", 0.5f));
    juce::MemoryBlock state;
    saved->inst->getStateInformation (state);

    auto device = openFixture (KELVO_REF_MONO_VST3);
    device->setState (state.getData(), (int) state.getSize());
    device->prepare (48000.0, 512);
    EXPECT_EQ (test::firstDifference (test::processInBlocks (*device, test::referenceSignal(), test::kUnevenBlocks),
                                      eachChannelAlone (3)), -1);
}

TEST (DualMono, EditsFromAnyThreadReachTheTwinAtOnce)
{
    auto twin = std::make_unique<ScalingInstance> (Set::mono(), Set::mono());
    ScalingInstance* right = twin.get();
    auto device = scalingDevice (Set::mono(), Set::mono(), std::move (twin));
    ASSERT_EQ (device->stereo->twin(), right);

    ASSERT_TRUE (device->setParam ("Gain", 0.25f));
    EXPECT_EQ (gainOf (*right), 0.25f);

    // A plug-in may report a change from its own thread or the audio thread.
    std::thread other ([&] { device->inst->getParameters()[0]->setValueNotifyingHost (0.75f); });
    other.join();
    EXPECT_EQ (gainOf (*right), 0.75f);

    const float handed = 0.125f;
    device->setState (&handed, (int) sizeof (handed));
    EXPECT_EQ (gainOf (*device->inst), handed);
    EXPECT_EQ (gainOf (*right), handed);
}

TEST (DualMono, LayoutsThatFitNeitherPassTheChannelsTheyCannotTakeThrough)
{
    // Gain 0.5 on the channels processed; a channel passed through keeps its samples.
    struct Case
    {
        Set in, out;
        bool twin;
        int processed;
        float left, right;  // each output channel as a multiple of its input (L = 1, R = 2)
    };
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), false, 2, 0.5f, 1.0f },
        { Set::mono(), Set::mono(), true, 2, 0.5f, 1.0f },
        { Set::mono(), Set::stereo(), false, 1, 0.5f, 2.0f },
        { Set::stereo(), Set::mono(), false, 1, 0.75f, 2.0f },  // the mean of 1 and 2, halved
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in.getDescription() + " -> " + c.out.getDescription());
        auto device = scalingDevice (c.in, c.out, c.twin ? std::make_unique<ScalingInstance> (c.in, c.out) : nullptr);
        EXPECT_EQ (device->processedChannels(), c.processed);

        test::Buffers io (2, 300);
        std::fill (io.data[0].begin(), io.data[0].end(), 1.0f);
        std::fill (io.data[1].begin(), io.data[1].end(), 2.0f);
        device->process (io.channels(), 2, 300);
        EXPECT_EQ (io.data[0][299], c.left);
        EXPECT_EQ (io.data[1][299], c.right);
    }

    // The real fixture with one channel in and two out: the left channel is the model's, the
    // right one as it came.
    auto split = openFixture (KELVO_REF_SPLIT_VST3);
    EXPECT_EQ (split->processedChannels(), 1);
    const auto out = test::processInBlocks (*split, test::referenceSignal(), test::kUnevenBlocks);
    EXPECT_EQ (test::firstDifference ({ out[0] }, { eachChannelAlone (0)[0] }), -1);
    EXPECT_EQ (test::firstDifference ({ out[1] }, { test::referenceSignal()[1] }), -1);
}

TEST (DualMono, LatencyAndTheAllocationCheckCoverTheTwin)
{
    auto device = std::make_unique<PluginDevice>();
    device->inst = std::make_unique<ScalingInstance> (Set::mono(), Set::mono());
    device->stereo = std::make_unique<StereoAdapter> (*device->inst,
                                                      std::make_unique<ScalingInstance> (Set::mono(), Set::mono(), 32, true));
    device->prepare (48000.0, 512);
    EXPECT_EQ (device->reportedLatency(), 32);

    if (! alloc::available())
        GTEST_SKIP() << "allocations are not counted in this build";
    EXPECT_EQ (checkAllocations (*device, 48000.0, 512).verdict, CheckResult::fail);
}
