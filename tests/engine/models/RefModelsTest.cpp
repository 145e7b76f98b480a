/*
 * Checks each reference model built by number through ref::makeModel: its name and reported
 * latency, exact sample values for the memoryless ones, and measured behaviour for the others.
 * Signals go through prepare and then process, in place, and harmonic levels and filter gains are
 * read from single DFT bins of whole-cycle windows. Stateful models must give the same output
 * however a signal is split into blocks, once prepare is called again.
 */
#include "RefModels.h"
#include "TestBuffers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

using namespace kelvo;

namespace
{
    constexpr double kRate = 48000.0;

    // The block size passed to prepare equals the input length, so one process call covers the
    // whole input. The vector is taken by value and overwritten in place on its single channel, so
    // what comes back is the output and the caller's input is left unchanged.
    std::vector<float> runModel (int number, std::vector<float> input, double rate = kRate)
    {
        auto model = ref::makeModel (number);
        model->prepare (rate, (int) input.size());
        float* p = input.data();
        model->process (&p, 1, (int) input.size());
        return input;
    }

    // One DFT bin of `x` over `n` samples starting at `start`: the complex amplitude of a
    // component with `cycles` periods in the window.
    std::complex<double> bin (const std::vector<float>& x, int start, int n, double cycles)
    {
        std::complex<double> sum;
        for (int i = 0; i < n; ++i)
            sum += (double) x[(size_t) (start + i)] * std::polar (1.0, -2.0 * M_PI * cycles * i / n);
        // Scaling by 2/n makes a sine with whole cycles in the window read its amplitude: a 0.25
        // sine with 100 cycles in 4800 samples gives a magnitude of 0.25.
        return sum * (2.0 / n);
    }

    double db (double x) { return 20.0 * std::log10 (x); }
}

TEST (RefModels, TableNamesAndFallback)
{
    const char* names[] = { "ref.gain", "ref.poly", "ref.hardclip", "ref.peakeq", "ref.delay", "ref.compressor", "ref.reverb" };
    for (int k = 0; k < 7; ++k)
    {
        EXPECT_EQ (ref::makeModel (k)->name(), names[k]);
        EXPECT_EQ (ref::makeModel (k)->reportedLatency(), 0);
    }
    // Numbers past the table at either end, 7 and -1 here, both give the reverb.
    EXPECT_EQ (ref::makeModel (7)->name(), "ref.reverb");
    EXPECT_EQ (ref::makeModel (-1)->name(), "ref.reverb");
    EXPECT_EQ (ref::kModels[3], "PeakEQ 1k Q2 +9");
    EXPECT_EQ (ref::kModels[6], "Reverb RT60 1.2 s");
}

TEST (RefModels, MemorylessTransferValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { int model; float in; float out; };
    // Exact float equality holds because each expected value is rounded to float the same way the
    // model's result is. Hard clip values at or below 0.5 pass unchanged, while 0.9 is clamped to
    // 0.5011872.
    const Case cases[] = {
        { 0, 1.0f, (float) 0.5011872336272722 },  // 10^(-6/20), the double product rounded to float
        { 0, -0.5f, (float) (-0.5 * 0.5011872336272722) },
        { 1, 1.0f, 1.06f },                        // 1 + 0.01 + 0.05
        { 1, -1.0f, -1.04f },                      // -1 + 0.01 - 0.05
        { 1, 0.0f, 0.0f },
        { 2, 0.5f, 0.5f },
        { 2, -0.5f, -0.5f },
        { 2, 0.9f, 0.5011872f },
        { 2, -0.9f, -0.5011872f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (runModel (c.model, { c.in })[0], c.out) << "model " << c.model << " in " << c.in;

    // A NaN input is not clamped by the hard clip; NaN comes out.
    EXPECT_TRUE (std::isnan (runModel (2, { nan })[0]));
}

TEST (RefModels, GainIsMinusSixDb)
{
    const auto in = test::sine (1000, kRate, 4800, 0.25);
    const auto out = runModel (0, in);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ (out[i], (float) ((double) in[i] * 0.5011872336272722));
    EXPECT_NEAR (db (0.5011872336272722), -6.0, 1e-12); // 10^(-6/20)
}

TEST (RefModels, PolyHarmonicsMatchTheirClosedForm)
{
    // x = A sin: fundamental A + 3/4 a3 A^3, 2nd a2 A^2 / 2, 3rd a3 A^3 / 4.
    struct Case { double level; double h2; double h3; };
    // At 0 dBFS, A = 1: the fundamental is 1.0375, the 2nd 0.005 and the 3rd 0.0125, so 0.005 /
    // 1.0375 gives -46.34 dB and 0.0125 / 1.0375 gives -38.38 dB.
    const Case cases[] = { { -12.0, -58.04, -62.08 }, { 0.0, -46.34, -38.38 } };
    for (const auto& c : cases)
    {
        const double A = std::pow (10.0, c.level / 20.0);
        const int n = 4800; // 100 cycles of 1 kHz
        const auto out = runModel (1, test::sine (1000, kRate, n, A));
        const double f1 = std::abs (bin (out, 0, n, 100));
        // 0.0375 is 3/4 of the 0.05 cubic coefficient.
        EXPECT_NEAR (f1, A + 0.0375 * A * A * A, 1e-6);
        EXPECT_NEAR (db (std::abs (bin (out, 0, n, 200)) / f1), c.h2, 0.01) << c.level;
        EXPECT_NEAR (db (std::abs (bin (out, 0, n, 300)) / f1), c.h3, 0.01) << c.level;
    }
}

TEST (RefModels, HardClipFullScaleSineClipsAtThreshold)
{
    const auto out = runModel (2, test::sine (1000, kRate, 480, 1.0));
    float lo = 0, hi = 0;
    for (float v : out) { lo = std::min (lo, v); hi = std::max (hi, v); }
    EXPECT_EQ (hi, 0.5011872f);
    EXPECT_EQ (lo, -0.5011872f);
}

TEST (RefModels, PeakEqMatchesTheAnalyticPeakingResponse)
{
    // Expected values: the closed-form response of the RBJ peaking biquad, f0 1 kHz, Q 2, +9 dB.
    struct Case { double freq; double gainDb; double phaseDeg; };
    const Case cases[] = { { 1000, 9.000, 0.0 }, { 500, 1.012, 17.98 }, { 2000, 1.003, -17.9 } };
    for (const auto& c : cases)
    {
        const int n = 48000; // one second: whole cycles of every test frequency
        const auto in = test::sine (c.freq, kRate, 2 * n, 0.1);
        const auto out = runModel (3, in);
        // Only the second second is read, once the filter's transient has died away. The ratio of
        // output bin to input bin is the complex response: its phase leads below 1 kHz and lags
        // above.
        const auto h = bin (out, n, n, c.freq) / bin (in, n, n, c.freq); // after a second of settling
        EXPECT_NEAR (db (std::abs (h)), c.gainDb, 0.002) << c.freq;
        EXPECT_NEAR (std::arg (h) * 180.0 / M_PI, c.phaseDeg, 0.1) << c.freq;
    }

    // DC passes at 0 dB.
    const auto dc = runModel (3, std::vector<float> (48000, 0.25f));
    EXPECT_NEAR (dc.back(), 0.25f, 1e-6);
}

TEST (RefModels, DelayMovesAnImpulseBy64AndReportsNone)
{
    std::vector<float> impulse (200, 0.0f);
    impulse[0] = 1.0f;
    const auto out = runModel (4, impulse);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ (out[i], i == 64 ? 1.0f : 0.0f) << i;
}

TEST (RefModels, CompressorSettlesAtItsStaticGainReduction)
{
    // Constant 0.316: power 0.099856 = -10.006 dB, 9.994 dB over threshold, 3/4 of it reduced.
    const auto loud = runModel (5, std::vector<float> (48000, 0.316f));
    // 9.994 dB over the threshold, times 3/4, gives 7.4955 dB of reduction once the level detector
    // has settled within the second.
    EXPECT_NEAR (db (0.316 / loud.back()), 7.495, 0.001);

    // Below the threshold nothing changes.
    const auto quiet = runModel (5, std::vector<float> (4800, 0.05f));
    for (float v : quiet)
        ASSERT_EQ (v, 0.05f);
}

TEST (RefModels, ReverbCombsDecayFiftyDbPerSecondAtAnyRate)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        ref::Reverb reverb;
        reverb.prepare (rate, 512);
        for (int k = 0; k < ref::Reverb::kCombs; ++k)
        {
            // The feedback raised to the number of trips round the comb per second (rate / length)
            // is the decay over one second. That it reads -50 dB at every rate shows the feedback
            // is worked out from both rate and length.
            const double perSecond = db (std::pow (reverb.feedback[(size_t) k], rate / reverb.lengths[(size_t) k]));
            EXPECT_NEAR (perSecond, -50.0, 1e-9) << rate << " comb " << k;
        }
    }
}

TEST (RefModels, ReverbFirstEchoesAndSilence)
{
    std::vector<float> impulse (1600, 0.0f);
    impulse[0] = 1.0f;
    const auto out = runModel (6, impulse);
    for (size_t i = 0; i < out.size(); ++i)
    {
        const bool echo = i == 1117 || i == 1277 || i == 1423 || i == 1559;
        ASSERT_EQ (out[i], echo ? 0.25f : 0.0f) << i;
    }

    // Zero in gives zero out: no noise or offset is added.
    const auto silent = runModel (6, std::vector<float> (3000, 0.0f));
    for (float v : silent)
        ASSERT_EQ (v, 0.0f);

    // No channels: nothing is touched, not even a channel pointer.
    ref::Reverb reverb;
    reverb.prepare (kRate, 64);
    reverb.process (nullptr, 0, 64);
}

TEST (RefModels, StatefulModelsIgnoreTheBlockSplitAndResetOnPrepare)
{
    const auto left = test::sine (997, kRate, 6000, 0.7);
    const auto right = test::sine (3001, kRate, 6000, 0.2);

    for (int number : { 3, 4, 5, 6 })
    {
        auto model = ref::makeModel (number);
        model->prepare (kRate, 512);
        // The reference is one block of 6000 samples. Every split must match it bit for bit.
        const auto reference = test::processInBlocks (*model, { left, right }, { 6000 });

        for (const auto& pattern : std::vector<std::vector<int>> { { 1 }, { 7 }, { 512 }, { 1, 1024, 1, 974 } })
        {
            // A fresh prepare has to clear the state left by the previous run. Without that reset
            // the comparison would fail on the filter, delay, compressor and reverb.
            model->prepare (kRate, 512);
            EXPECT_EQ (test::processInBlocks (*model, { left, right }, pattern), reference)
                << model->name() << " split " << pattern[0];
        }
    }
}
