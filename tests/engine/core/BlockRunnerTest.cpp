#include "BlockRunner.h"
#include "RefModels.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace kelvo;

namespace
{
    constexpr double kRate = 48000.0;

    /** Passes audio through unchanged and records how it was called. */
    class RecordingDevice : public Device
    {
    public:
        void prepare (double sampleRate, int blockSize) override
        {
            preparedRate = sampleRate;
            preparedBlock = blockSize;
            ++prepares;
        }

        void process (float* const*, int numChannels, int numSamples) override
        {
            channels.push_back (numChannels);
            sizes.push_back (numSamples);
        }

        std::string name() const override { return "recorder"; }

        double preparedRate = 0.0;
        int preparedBlock = 0, prepares = 0;
        std::vector<int> channels, sizes;
    };

    std::vector<double> ramp (size_t n)
    {
        std::vector<double> x (n);
        for (size_t i = 0; i < n; ++i)
            x[i] = std::sin (0.001 * (double) i * (double) i) * 0.9; // a chirp: no two blocks alike
        return x;
    }
}

TEST (BlockRunner, RunCallsProcessPerBlockWithTheLastOneShort)
{
    struct Case { size_t length; int block; int channels; std::vector<int> sizes; };
    const Case cases[] = {
        { 1000, 512, 2, { 512, 488 } },
        { 1024, 512, 2, { 512, 512 } },
        { 5, 512, 1, { 5 } },
        { 0, 512, 2, {} },                  // prepared, never processed
        { 1000, 512, 0, { 512, 488 } },     // no channels: still called once per block
    };
    for (const auto& c : cases)
    {
        RecordingDevice device;
        const auto out = run (device, ramp (c.length), kRate, c.block, c.channels);
        EXPECT_EQ (device.prepares, 1);
        EXPECT_EQ (device.preparedRate, kRate);
        EXPECT_EQ (device.preparedBlock, c.block);
        EXPECT_EQ (device.sizes, c.sizes) << "length " << c.length;
        EXPECT_EQ (device.channels, std::vector<int> (c.sizes.size(), c.channels));
        ASSERT_EQ (out.size(), (size_t) c.channels);
        for (const auto& ch : out)
            EXPECT_EQ (ch.size(), c.length);
    }
}

TEST (BlockRunner, RunThroughUnityGainReturnsTheSignalRoundedToFloat)
{
    ref::Gain unity (1.0);
    const auto in = ramp (3000);
    const auto out = run (unity, in, kRate, 256, 3);
    ASSERT_EQ (out.size(), 3u);
    for (const auto& ch : out)
    {
        ASSERT_EQ (ch.size(), in.size());
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ (ch[i], (double) (float) in[i]) << "sample " << i;
    }
}

TEST (BlockRunner, RunBlocksCyclesTheSizesAndKeepsChannelsApart)
{
    RecordingDevice device;
    const auto out = detail::runBlocks (device, detail::stereo (ramp (2000), ramp (2000)), kRate, { 1, 1024 }, 1024);
    EXPECT_EQ (device.preparedBlock, 1024);
    EXPECT_EQ (device.sizes, (std::vector<int> { 1, 1024, 1, 974 }));
    EXPECT_EQ (device.channels, (std::vector<int> { 2, 2, 2, 2 }));
    ASSERT_EQ (out.size(), 2u);

    // Each channel carries its own input.
    ref::Gain unity (1.0);
    const auto left = ramp (1500);
    std::vector<double> right (1500);
    for (size_t i = 0; i < right.size(); ++i)
        right[i] = -0.25 * left[i];
    const auto both = detail::runBlocks (unity, detail::stereo (left, right), kRate, { 7, 300 }, 512);
    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_EQ (both[0][i], (double) (float) left[i]);
        ASSERT_EQ (both[1][i], (double) (float) right[i]);
    }
}

TEST (BlockRunner, StereoCopiesBothSequencesLeftFirst)
{
    const std::vector<double> left { 1.0, 2.0, 3.0 }, right { -1.0 };
    const auto pair = detail::stereo (left, right);
    ASSERT_EQ (pair.size(), 2u);
    EXPECT_EQ (pair[0], left);
    EXPECT_EQ (pair[1], right);
}

// A stateful device must give the same samples however the signal is cut into blocks; the
// answer is the same model run in one block per 4096 samples.
TEST (BlockRunner, AnyBlockSplitOfAStatefulModelGivesIdenticalOutput)
{
    const auto material = detail::material (kRate, 0.5, 4, 0.5);
    const auto input = detail::stereo (material, ramp (material.size()));
    const std::vector<std::vector<int>> splits {
        { 1 }, { 1, 1024, 3 }, { 17, 512, 1000, 2 }, { 4096 },
    };
    for (int model : { 3, 4, 5, 6 }) // PeakEq, Delay, Compressor, Reverb
    {
        auto device = ref::makeModel (model);
        const auto reference = detail::runBlocks (*device, input, kRate, { 4096 }, 4096);
        for (const auto& split : splits)
        {
            const auto out = detail::runBlocks (*device, input, kRate, split, 4096);
            EXPECT_EQ (out, reference) << device->name() << " with " << split.size() << " sizes from " << split[0];
        }
        // kelvo::run in 333-sample blocks agrees on channel 0 too (same input there).
        const auto mono = run (*device, material, kRate, 333, 2);
        const auto monoReference = detail::runBlocks (*device, detail::stereo (material, material), kRate, { 4096 }, 4096);
        EXPECT_EQ (mono, monoReference) << device->name();
    }
}

TEST (BlockRunner, KeepingTheFirstChannelGivesRunsChannelZeroInTheCallersRoom)
{
    // A stateful model, a length that is not a multiple of the block: the kept channel is
    // run()'s channel 0 to the bit, the device is called as by run(), and a vector with room
    // for more keeps its place.
    const auto x = ramp (3000);
    auto model = ref::makeModel (3);
    const auto all = run (*model, x, kRate, 512, 2);

    std::vector<double> first;
    first.reserve (8192);
    const double* place = first.data();
    auto again = ref::makeModel (3);
    detail::runKeepingFirst (*again, x, kRate, 512, 2, first);
    EXPECT_EQ (first, all[0]);
    EXPECT_EQ (first.data(), place);

    // A signal kept already rounded to float, as the device is handed it: the same output.
    const std::vector<float> rounded (x.begin(), x.end());
    std::vector<double> fromFloats;
    auto third = ref::makeModel (3);
    detail::runKeepingFirst (*third, rounded, kRate, 512, 2, fromFloats);
    EXPECT_EQ (fromFloats, all[0]);

    RecordingDevice recorder;
    detail::runKeepingFirst (recorder, x, kRate, 512, 2, first);
    EXPECT_EQ (recorder.prepares, 1);
    EXPECT_EQ (recorder.sizes, (std::vector<int> { 512, 512, 512, 512, 512, 440 }));
    EXPECT_EQ (recorder.channels, std::vector<int> (6, 2));

    // No channels: still called per block, and the kept channel is silent.
    RecordingDevice none;
    detail::runKeepingFirst (none, x, kRate, 512, 0, first);
    EXPECT_EQ (none.sizes.size(), 6u);
    EXPECT_EQ (first, std::vector<double> (x.size(), 0.0));
}
