/*
 * Tests three devices that wrap other devices. ChainDevice runs its list in series, joins the
 * names with an arrow and adds the latencies. DiffDevice holds A and B back by their own delays
 * and outputs A minus B. ChannelView runs an inner device on a channel view picked by a mode
 * number and writes the result to every output channel. The helper devices and ramp() supply known
 * names, latencies and nonzero signals, and test::processInBlocks feeds whole signals block by
 * block.
 */
#include "ChainDevice.h"
#include "ChannelView.h"
#include "DiffDevice.h"
#include "RefModels.h"
#include "TestBuffers.h"

#include <gtest/gtest.h>

using namespace kelvo;
using kelvo::test::Buffers;

namespace
{
    // Multiplies the right channel by -1: a device whose mid view is silence.
    struct InvertRight : Device
    {
        void prepare (double, int) override {}
        void process (float* const* ch, int n, int s) override
        {
            // n is the channel count and s the sample count, so a one-channel buffer passes
            // through untouched.
            if (n > 1)
                for (int i = 0; i < s; ++i) ch[1][i] = -ch[1][i];
        }
        std::string name() const override { return "invert-right"; }
    };

    // Leaves samples alone and reports only a chosen name and latency, so name joining and latency
    // adding can be checked without any signal.
    struct Named : Device
    {
        explicit Named (std::string t, int latency = 0) : text (std::move (t)), lat (latency) {}
        void prepare (double, int) override {}
        void process (float* const*, int, int) override {}
        int reportedLatency() const override { return lat; }
        std::string name() const override { return text; }
        std::string text;
        int lat;
    };

    // Gives 0.01, 0.02, ..., 0.01·n, for example ramp (3) = {0.01, 0.02, 0.03}; every sample is
    // nonzero and distinct, so a shifted or lost sample changes the comparison.
    std::vector<float> ramp (int n)
    {
        std::vector<float> v ((size_t) n);
        for (int i = 0; i < n; ++i) v[(size_t) i] = 0.01f * (float) (i + 1);
        return v;
    }
}

TEST (ChainDevice, EmptyChainIsTransparentNamelessAndLatencyFree)
{
    ChainDevice chain;
    Buffers b (2, 16);
    // Only channel 0 gets the ramp, which is the channel the transparency check reads.
    b.data[0] = ramp (16);
    chain.prepare (48000, 16);
    chain.process (b.channels(), 2, 16);
    EXPECT_EQ (b.data[0], ramp (16));
    EXPECT_EQ (chain.reportedLatency(), 0);
    EXPECT_EQ (chain.name(), "");
}

TEST (ChainDevice, NamesJoinWithArrowAndLatenciesAdd)
{
    auto gain = ref::makeModel (0);
    auto delay = ref::makeModel (4);
    // The chain is built from pointers into gain and delay, which stay alive until the end of the
    // test.
    ChainDevice chain ({ gain.get(), delay.get() });
    EXPECT_EQ (chain.name(), "ref.gain \u2192 ref.delay");
    // The delay model reports 0, so the sum stays 0.
    EXPECT_EQ (chain.reportedLatency(), 0);

    Named empty (""), x ("x", 3), y ("y", 5);
    EXPECT_EQ (ChainDevice ({ &empty, &x, &y }).name(), "x \u2192 y"); // no separator after an empty text
    // The latencies add as 0 + 3 + 5 = 8.
    EXPECT_EQ (ChainDevice ({ &empty, &x, &y }).reportedLatency(), 8);
}

TEST (ChainDevice, ProcessesInSeries)
{
    auto g1 = ref::makeModel (0), g2 = ref::makeModel (0);
    ChainDevice chain ({ g1.get(), g2.get() });
    chain.prepare (48000, 4);
    // One channel of one sample, a smaller call than the 4 it was prepared for.
    Buffers b (1, 1);
    b.data[0][0] = 1.0f;
    chain.process (b.channels(), 1, 1);
    // Each gain rounds to float: 1.0 -> 0.5011872 -> 0.2511886
    EXPECT_FLOAT_EQ (b.data[0][0], (float) ((double) (float) 0.5011872336272722 * 0.5011872336272722));
}

TEST (DiffDevice, IdenticalChainsGiveExactSilence)
{
    auto a = ref::makeModel (3), b = ref::makeModel (3);
    DiffDevice diff (a.get(), b.get(), 0, 0);
    diff.prepare (48000, 64);
    // Two 1000-sample sines in 64-sample blocks; 1000 is not a multiple of 64, so a short final
    // block is covered as well.
    auto out = test::processInBlocks (diff, { test::sine (1000, 48000, 1000, 0.5), test::sine (300, 48000, 1000, 0.5) }, { 64 });
    for (auto& ch : out)
        for (float v : ch)
            ASSERT_EQ (v, 0.0f);
    // A and B are joined by a minus sign, U+2212, not a hyphen.
    EXPECT_EQ (diff.name(), "ref.peakeq \u2212 ref.peakeq");
}

TEST (DiffDevice, AlignsDelayAgainstGain)
{
    // A is the 64-sample delay reporting 0, B a gain: A is held back by nothing and B by 64,
    // so the difference is delayed input times (1 - gain).
    auto delay = ref::makeModel (4);
    ref::Gain gain (1.0);
    // The last two arguments hold back A by 0 and B by 64.
    DiffDevice diff (delay.get(), &gain, 0, 64);
    diff.prepare (48000, 32);
    EXPECT_EQ (diff.reportedLatency(), 64);

    const auto in = ramp (300);
    auto out = test::processInBlocks (diff, { in, in }, { 32 });
    for (auto& ch : out)
        for (float v : ch)
            ASSERT_EQ (v, 0.0f);
}

TEST (DiffDevice, DelayOfAShowsBFirstThenLateA)
{
    ref::Gain ga (1.0), gb (0.5);
    // A is held back by 64 samples and B by none.
    DiffDevice diff (&ga, &gb, 64, 0);
    diff.prepare (48000, 50);
    EXPECT_EQ (diff.reportedLatency(), 64);

    const auto in = ramp (200);
    auto out = test::processInBlocks (diff, { in }, { 50 });
    for (int i = 0; i < 200; ++i)
    {
        const float bOut = (float) (in[(size_t) i] * 0.5);
        // A's delay line starts empty, so its first 64 outputs are zero.
        const float aOut = i >= 64 ? in[(size_t) i - 64] : 0.0f;
        // At i = 64, aOut is in[0] = 0.01 and bOut is 0.65 × 0.5 = 0.325, so the output is −0.315.
        ASSERT_EQ (out[0][(size_t) i], aOut - bOut) << i;
    }

    // A second prepare empties the delay lines.
    diff.prepare (48000, 50);
    auto again = test::processInBlocks (diff, { in }, { 50 });
    // This holds only if prepare() clears the state the first run left behind.
    EXPECT_EQ (again, out);
}

TEST (DiffDevice, OversizedCallsStayInBounds)
{
    ref::Gain ga (1.0), gb (1.0);
    DiffDevice diff (&ga, &gb, 0, 3);
    diff.prepare (48000, 16);
    const auto in = ramp (100);
    // One call of 100 samples on a device prepared for 16: split internally, same result as blocks of 16.
    std::vector<std::vector<float>> whole { in };
    float* p = whole[0].data();
#ifdef NDEBUG
    diff.process (&p, 1, 100);
    // Clears the delay lines the oversized call filled, so the blocked run starts from the same
    // state.
    diff.prepare (48000, 16);
    EXPECT_EQ (whole, test::processInBlocks (diff, { in }, { 16 }));
#else
    (void) p;
    // Debug builds assert on a call longer than the prepared block size.
    GTEST_SKIP() << "the oversized call trips the debug assertion";
#endif
}

TEST (ChannelView, ModesOverTheIdentityReturnTheInput)
{
    ref::Gain identity (1.0);
    const auto l = ramp (8);
    auto r = ramp (8);
    for (auto& v : r) v *= -3.0f;

    // Over the identity, modes 0 and 3 both give the left channel on both outputs.
    for (int mode : { 0, 3 })
    {
        ChannelView view (&identity, mode);
        view.prepare (48000, 8);
        auto out = test::processInBlocks (view, { l, r }, { 8 });
        EXPECT_EQ (out[0], l) << mode;
        EXPECT_EQ (out[1], l) << mode;
    }

    // Mode 1 gives the right channel on both outputs.
    ChannelView right (&identity, 1);
    auto out = test::processInBlocks (right, { l, r }, { 8 });
    EXPECT_EQ (out[0], r);
    EXPECT_EQ (out[1], r);
}

TEST (ChannelView, MidOfRightInverterIsSilentAndOneChannelPassesThrough)
{
    InvertRight inv;
    // Mode 2 over a right inverter must give exact silence on every channel.
    ChannelView mid (&inv, 2);
    auto out = test::processInBlocks (mid, { ramp (8), ramp (8) }, { 8 });
    for (auto& ch : out)
        for (float v : ch)
            EXPECT_EQ (v, 0.0f);

    ref::Gain half (0.5);
    ChannelView side (&half, 3);
    // With one input channel, mode 3 applies the inner device's gain directly.
    auto single = test::processInBlocks (side, { ramp (8) }, { 8 });
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (single[0][(size_t) i], (float) (ramp (8)[(size_t) i] * 0.5));

    Named inner ("inner", 7);
    // The view forwards the inner device's name and latency unchanged.
    ChannelView named (&inner, 3);
    EXPECT_EQ (named.name(), "inner");
    EXPECT_EQ (named.reportedLatency(), 7);
}
