#include "PerfMeasurement.h"
#include "RefModels.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace kelvo;

namespace
{
    constexpr double kRate = 48000.0;

    /** A clock that stands still until a device moves it, and logs each reading. */
    class ScriptedClock : public PerfClock
    {
    public:
        int64_t nowNs() override
        {
            events += 'r';
            return now;
        }

        int64_t now = 1'000'000'000;
        std::string events; // 'r' for a reading, 'p' for a process call
    };

    /** Takes duration(k) nanoseconds of the scripted clock for its k-th block since prepare,
        and keeps what it was given. */
    class TimedDevice : public Device
    {
    public:
        TimedDevice (ScriptedClock& c, std::function<int64_t (int k, int n)> d) : clock (c), duration (std::move (d)) {}

        void prepare (double sampleRate, int blockSize) override
        {
            rate = sampleRate;
            prepared.push_back (blockSize);
            blocks = 0;
            left.clear();
            right.clear();
        }

        void process (float* const* channels, int numChannels, int numSamples) override
        {
            clock.events += 'p';
            clock.now += duration (blocks++, numSamples);
            channelCounts.push_back (numChannels);
            sizes.push_back (numSamples);
            left.insert (left.end(), channels[0], channels[0] + numSamples);
            right.insert (right.end(), channels[1], channels[1] + numSamples);
        }

        std::string name() const override { return "timed"; }

        ScriptedClock& clock;
        std::function<int64_t (int, int)> duration;
        double rate = 0.0;
        int blocks = 0;
        std::vector<int> prepared, channelCounts, sizes;
        std::vector<float> left, right;
    };
}

TEST (Perf, StartUpBlocksAreDroppedAndTheRestRanked)
{
    // Block k of n takes (n - k) us, so the start-up blocks are the slowest, as in life, and
    // the d dropped ones are the d largest. What is left is 1 ... n - d us: its median is
    // (n - d) / 2 + 1, its 99th percentile (n - d) * 99 / 100 + 1 and its maximum n - d.
    struct Case { int blocks, dropped; double median, p99, max; };
    const Case cases[] = {
        { 19, 0, 10, 19, 19 },
        { 20, 1, 10, 19, 19 },
        { 39, 1, 20, 38, 38 },
        { 40, 2, 20, 38, 38 },
        { 999, 49, 476, 941, 950 },
        { 1000, 50, 476, 941, 950 },
        { 5000, 50, 2476, 4901, 4950 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.blocks);
        ScriptedClock clock;
        TimedDevice device (clock, [n = c.blocks] (int k, int) { return (int64_t) (n - k) * 1000; });
        // 16 n samples of material in one second: exactly n blocks of 16.
        const double fs = 16.0 * c.blocks;
        const auto s = measurePerf (device, fs, 16, 1.0, clock);

        EXPECT_EQ (device.blocks, c.blocks);
        EXPECT_DOUBLE_EQ (s.median_us, c.median);
        EXPECT_DOUBLE_EQ (s.p99_us, c.p99);
        EXPECT_DOUBLE_EQ (s.max_us, c.max);
        EXPECT_DOUBLE_EQ (s.budget_us, 1e6 / c.blocks);
        EXPECT_DOUBLE_EQ (s.headroom, s.budget_us / c.median);
    }
}

TEST (Perf, SubMicrosecondBlocksKeepTheirFraction)
{
    // A cheap device takes well under a microsecond per block: whole microseconds would read
    // 0 and the headroom would be the 0.001 us floor's.
    struct Case { int64_t ns; double us, headroom; };
    const Case cases[] = {
        { 250, 0.25, 333.3333333333333 / 0.25 },
        { 1, 0.001, 333.3333333333333 / 0.001 },
        { 0, 0.0, 333.3333333333333 / 0.001 }, // a median of 0 is taken as 0.001 us
    };
    for (const auto& c : cases)
    {
        ScriptedClock clock;
        TimedDevice device (clock, [ns = c.ns] (int, int) { return ns; });
        const auto s = measurePerf (device, kRate, 16, 0.1, clock);
        EXPECT_DOUBLE_EQ (s.median_us, c.us);
        EXPECT_DOUBLE_EQ (s.max_us, c.us);
        EXPECT_NEAR (s.headroom, c.headroom, 1e-6 * c.headroom);
    }
}

TEST (Perf, BudgetsAtBlockSizes)
{
    // blockSize / fs in microseconds.
    struct Case { int block; double budget; };
    const Case cases[] = { { 16, 333.33 }, { 64, 1333.33 }, { 512, 10666.67 }, { 2048, 42666.67 } };
    for (const auto& c : cases)
    {
        ScriptedClock clock;
        TimedDevice device (clock, [] (int, int) { return 1000; });
        EXPECT_NEAR (measurePerf (device, kRate, c.block, 0.1, clock).budget_us, c.budget, 0.005) << c.block;
    }
}

TEST (Perf, OnlyTheProcessCallLiesBetweenTheReadingsOfOneContinuousStream)
{
    ScriptedClock clock;
    TimedDevice device (clock, [] (int, int) { return 500; });
    measurePerf (device, kRate, 64, 0.1, clock); // 4800 samples: 75 whole blocks

    EXPECT_EQ (device.prepared, std::vector<int> { 64 });
    EXPECT_EQ (device.rate, kRate);
    std::string expected;
    for (int k = 0; k < 75; ++k)
        expected += "rpr";
    EXPECT_EQ (clock.events, expected);
    EXPECT_EQ (device.channelCounts, std::vector<int> (75, 2));
    EXPECT_EQ (device.sizes, std::vector<int> (75, 64));

    // Both channels carry the seeded material, block after block, as floats.
    const auto material = detail::material (kRate, 0.1, 21, 0.5);
    const std::vector<float> expectedSamples (material.begin(), material.end());
    EXPECT_EQ (device.left, expectedSamples);
    EXPECT_EQ (device.right, expectedSamples);
}

TEST (Perf, LessThanOneBlockOfMaterialTimesNothing)
{
    ScriptedClock clock;
    TimedDevice device (clock, [] (int, int) { return 1000; });
    const auto s = measurePerf (device, kRate, 512, 0.01, clock); // 480 samples
    EXPECT_EQ (device.blocks, 0);
    EXPECT_TRUE (clock.events.empty());
    EXPECT_EQ (s.median_us, -1.0);
    EXPECT_EQ (s.p99_us, -1.0);
    EXPECT_EQ (s.max_us, -1.0);
    EXPECT_EQ (s.headroom, -1.0);
    EXPECT_NEAR (s.budget_us, 10666.67, 0.005);
}

TEST (Perf, CurveOverEightBlockSizesInPercentOfBudget)
{
    // 10 ns per sample against a budget of 1e9 / 48000 ns per sample: 0.048 % at every size.
    ScriptedClock clock;
    TimedDevice device (clock, [] (int, int n) { return (int64_t) n * 10; });
    const auto curve = measurePerfCurve (device, kRate, 0.1, clock);

    const std::vector<int> sizes { 16, 32, 64, 128, 256, 512, 1024, 2048 };
    EXPECT_EQ (device.prepared, sizes); // each size prepares afresh
    ASSERT_EQ (curve.size(), 8u);
    for (size_t i = 0; i < curve.size(); ++i)
    {
        EXPECT_EQ (curve[i].block, sizes[i]);
        EXPECT_NEAR (curve[i].p50_pct, 0.048, 1e-12);
        EXPECT_NEAR (curve[i].p99_pct, 0.048, 1e-12);
        EXPECT_NEAR (curve[i].max_pct, 0.048, 1e-12);
    }
}

TEST (Perf, SteadyClockOnARealDevice)
{
    ref::Compressor comp;
    const auto s = measurePerf (comp, kRate, 64, 0.5);
    EXPECT_GT (s.median_us, 0.0); // nanosecond readings: never rounded down to 0
    EXPECT_LE (s.median_us, s.p99_us);
    EXPECT_LE (s.p99_us, s.max_us);
    EXPECT_NEAR (s.budget_us, 1333.33, 0.005);
    EXPECT_DOUBLE_EQ (s.headroom, s.budget_us / s.median_us);

    ref::Gain gain;
    const auto curve = measurePerfCurve (gain, kRate, 0.2);
    ASSERT_EQ (curve.size(), 8u);
    for (const auto& p : curve)
    {
        EXPECT_TRUE (std::isfinite (p.max_pct)) << p.block;
        EXPECT_LE (p.p50_pct, p.p99_pct) << p.block;
        EXPECT_LE (p.p99_pct, p.max_pct) << p.block;
    }
}
