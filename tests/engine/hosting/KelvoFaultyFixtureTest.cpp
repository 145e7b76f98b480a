#include "AllocationLogger.h"
#include "PluginDevice.h"
#include "ReferenceMatch.h"
#include "TestBuffers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <xmmintrin.h>

// The fixture plug-in KelvoFaulty misbehaves in one chosen way at a time. These tests show
// each fault plainly, hosted as any plug-in would be, and show that every variant is clean
// in the respects that belong to the other faults.

using namespace kelvo;

namespace
{
    enum Fault { kClean, kNanOnShortBlocks, kAllocatesAlways, kAllocatesAfterPrepare,
                 kNoisyRuns, kLeftIntoRight, kSubnormalTail, kForgottenTrim, kSwappedChannels, kNumFaults };

    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;
    using Signal = std::vector<std::vector<float>>;

    std::unique_ptr<PluginDevice> openFaulty (int fault)
    {
        auto device = std::make_unique<PluginDevice>();
        juce::String error;
        EXPECT_TRUE (device->open (KELVO_FAULTY_VST3, 0, kRate, kBlock, error)) << error;
        if (device->inst != nullptr)
        {
            EXPECT_TRUE (device->setParam ("Fault", (float) fault / (float) (kNumFaults - 1)));
        }
        return device;
    }

    // Prepares afresh and runs `input` in blocks of `pattern`, as every check's run does.
    Signal run (PluginDevice& device, const Signal& input, const std::vector<int>& pattern = { kBlock })
    {
        device.prepare (kRate, kBlock);
        return test::processInBlocks (device, input, pattern);
    }

    // A tone on the left only; the right input is silent.
    Signal leftOnly (int n = 24000)
    {
        return { test::sine (997.0, kRate, n, 0.5), std::vector<float> ((size_t) n, 0.0f) };
    }

    float largestDifference (const Signal& a, const Signal& b)
    {
        float d = 0.0f;
        for (size_t ch = 0; ch < a.size(); ++ch)
            for (size_t i = 0; i < a[ch].size(); ++i)
                d = std::max (d, std::abs (a[ch][i] - b[ch][i]));
        return d;
    }

    float peak (const Signal& s)
    {
        float p = 0.0f;
        for (const auto& channel : s)
            for (float x : channel)
                p = std::max (p, std::abs (x));
        return p;
    }

    bool anyNotFinite (const std::vector<float>& samples, size_t from = 0, size_t to = SIZE_MAX)
    {
        for (size_t i = from; i < std::min (to, samples.size()); ++i)
            if (! std::isfinite (samples[i]))
                return true;
        return false;
    }

    double energy (const std::vector<float>& samples)
    {
        double e = 0.0;
        for (float x : samples)
            e += (double) x * x;
        return e;
    }

    // Read from the bits, so that the answer does not depend on the caller's DAZ setting.
    bool isSubnormal (float x)
    {
        uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        return (bits & 0x7f800000u) == 0 && (bits & 0x007fffffu) != 0;
    }

    // The allocations the calling thread makes in each of `blocks` process calls after a
    // fresh prepare.
    std::vector<uint64_t> allocationsPerBlock (PluginDevice& device, int blocks)
    {
        test::Buffers io (2, kBlock);
        for (int i = 0; i < kBlock; ++i)
            io.data[0][(size_t) i] = io.data[1][(size_t) i] = 0.25f * std::sin (0.05f * (float) i);

        // The host side allocates in a new instance's first process call, whatever the
        // plug-in: the device's work buffer and the framework's channel tables (five
        // allocations for a stereo plug-in). The check command runs other checks first, so
        // its allocation check never sees that call.
        device.prepare (kRate, kBlock);
        device.process (io.channels(), 2, kBlock);

        device.prepare (kRate, kBlock);
        std::vector<uint64_t> counts;
        for (int b = 0; b < blocks; ++b)
        {
            const uint64_t before = alloc::count.load();
            alloc::armedThread.exchange (alloc::currentThread());
            device.process (io.channels(), 2, kBlock);
            alloc::armedThread.exchange (0);
            counts.push_back (alloc::count.load() - before);
        }
        return counts;
    }

    // The check command's state round trip: save the state, run, set every automatable
    // parameter from a generator seeded with 99, restore the state, run again.
    float stateRoundTripDifference (PluginDevice& device, const Signal& input)
    {
        juce::MemoryBlock saved;
        device.inst->getStateInformation (saved);
        const auto before = run (device, input);

        juce::Random random (99);
        for (auto* parameter : device.inst->getParameters())
            if (parameter->isAutomatable())
                parameter->setValueNotifyingHost (random.nextFloat());

        device.inst->setStateInformation (saved.getData(), (int) saved.getSize());
        return largestDifference (before, run (device, input));
    }

    double levelDb (double ratio) { return 20.0 * std::log10 (std::max (1e-30, ratio)); }

    // Sets KELVO_FAULT for one scope (or clears it for nullptr) and puts the old value back.
    struct ScopedFaultVariable
    {
        explicit ScopedFaultVariable (const char* value)
        {
            if (const char* old = std::getenv ("KELVO_FAULT"))
                saved = old, hadValue = true;
            if (value != nullptr)
                setenv ("KELVO_FAULT", value, 1);
            else
                unsetenv ("KELVO_FAULT");
        }
        ~ScopedFaultVariable()
        {
            if (hadValue)
                setenv ("KELVO_FAULT", saved.c_str(), 1);
            else
                unsetenv ("KELVO_FAULT");
        }
        std::string saved;
        bool hadValue = false;
    };
}

TEST (KelvoFaultyFixture, CleanIsAnExactHalfGainInAnyBlocks)
{
    auto device = openFaulty (kClean);
    ASSERT_NE (device->inst, nullptr);
    EXPECT_EQ (device->name(), "KelvoFaulty");
    EXPECT_EQ (device->reportedLatency(), 0);

    const auto input = test::referenceSignal();
    const auto output = run (*device, input, { 1, 3, 512, 4, 7, 100, 8 });
    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < input[ch].size(); ++i)
            ASSERT_EQ (output[ch][i], 0.5f * input[ch][i]) << "channel " << ch << " sample " << i;
}

TEST (KelvoFaultyFixture, ParametersAreAFixedFaultAndAnAutomatableTrim)
{
    auto device = openFaulty (kClean);
    const auto& params = device->inst->getParameters();
    ASSERT_GE (params.size(), 2);

    EXPECT_EQ (params[0]->getName (128), "Fault");
    EXPECT_EQ (params[0]->getNumSteps(), kNumFaults);
    EXPECT_FALSE (params[0]->isAutomatable()) << "a host scrambling automatable parameters must keep the fault";

    EXPECT_EQ (params[1]->getName (128), "Trim");
    EXPECT_TRUE (params[1]->isAutomatable());
    EXPECT_FLOAT_EQ (params[1]->getValue(), 0.5f);
}

TEST (KelvoFaultyFixture, EnvironmentVariableGivesTheStartingFault)
{
    struct Case { const char* value; int fault; };
    const Case cases[] = { { "5", 5 }, { "0", 0 }, { "7", 7 }, { "8", 8 }, { nullptr, 0 }, { "", 0 }, { "9", 0 },
                           { "x", 0 }, { "55", 0 }, { "-1", 0 }, { " 5", 0 } };

    for (const auto& c : cases)
    {
        const ScopedFaultVariable variable (c.value);
        auto device = std::make_unique<PluginDevice>();
        juce::String error;
        ASSERT_TRUE (device->open (KELVO_FAULTY_VST3, 0, kRate, kBlock, error)) << error;

        const float expected = (float) c.fault / (float) (kNumFaults - 1);
        EXPECT_FLOAT_EQ (device->inst->getParameters()[0]->getValue(), expected) << (c.value ? c.value : "(unset)");
    }

    // The starting fault really plays: KELVO_FAULT=5 leaks left into right.
    const ScopedFaultVariable variable ("5");
    PluginDevice device;
    juce::String error;
    ASSERT_TRUE (device.open (KELVO_FAULTY_VST3, 0, kRate, kBlock, error)) << error;
    EXPECT_GT (energy (run (device, leftOnly())[1]), 0.0);
}

TEST (KelvoFaultyFixture, OnlyFaultOneGivesNaNAndOnlyOnBlocksShorterThanEight)
{
    const auto input = leftOnly (4096);

    for (int fault = 0; fault < kNumFaults; ++fault)
    {
        auto device = openFaulty (fault);

        // Blocks of 4, 7, 8 and then 512: only samples [0, 4) and [4, 11) lie in short blocks.
        const auto output = run (*device, input, { 4, 7, 8, 512, 512, 512, 512, 512, 512, 512, 512 });
        const bool expectNaN = fault == kNanOnShortBlocks;
        for (size_t ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (anyNotFinite (output[ch], 0, 4), expectNaN) << "fault " << fault << ", 4-sample block";
            EXPECT_EQ (anyNotFinite (output[ch], 4, 11), expectNaN) << "fault " << fault << ", 7-sample block";
            EXPECT_FALSE (anyNotFinite (output[ch], 11)) << "fault " << fault << ", blocks of 8 and more";
        }

        if (fault == kNanOnShortBlocks)
        {
            for (size_t i = 11; i < input[0].size(); ++i)
                ASSERT_EQ (output[0][i], 0.5f * input[0][i]) << "longer blocks are the clean gain";
        }
    }
}

TEST (KelvoFaultyFixture, AllocationsPerProcessCallFollowTheFault)
{
    if (! alloc::available())
        GTEST_SKIP() << "allocations are not counted in this build";

    const std::vector<uint64_t> none (8, 0);
    const std::vector<uint64_t> everyCall (8, 1);
    const std::vector<uint64_t> firstTwo { 1, 1, 0, 0, 0, 0, 0, 0 };

    for (int fault = 0; fault < kNumFaults; ++fault)
    {
        auto device = openFaulty (fault);
        const auto& expected = fault == kAllocatesAlways ? everyCall : fault == kAllocatesAfterPrepare ? firstTwo : none;

        // Twice: the first blocks after every prepare count, not only after opening.
        EXPECT_EQ (allocationsPerBlock (*device, 8), expected) << "fault " << fault;
        EXPECT_EQ (allocationsPerBlock (*device, 8), expected) << "fault " << fault << ", prepared again";
    }

    // Steady state, over as many blocks as the allocation check counts at 48 kHz.
    EXPECT_EQ (allocationsPerBlock (*openFaulty (kClean), 281), std::vector<uint64_t> (281, 0));
}

TEST (KelvoFaultyFixture, OnlyFaultFourDiffersFromRunToRunAndByLessThanItsNoise)
{
    const auto input = test::referenceSignal();

    for (int fault = 0; fault < kNumFaults; ++fault)
    {
        auto device = openFaulty (fault);
        const auto first = run (*device, input);
        const auto second = run (*device, input);
        const float d = largestDifference (first, second);

        // Every other variant gives the same output however the signal is cut into blocks,
        // as long as no block is shorter than fault 1's limit.
        const auto cut = run (*device, input, { 8, 512, 9, 200, 77, 511 });
        if (fault != kNoisyRuns)
        {
            EXPECT_EQ (d, 0.0f) << "fault " << fault;
            EXPECT_EQ (test::firstDifference (first, cut), -1) << "fault " << fault;
            continue;
        }

        // Noise of at most -90 dB re each sample, independent in the two runs: the runs differ
        // by at most twice that (-84 dB re peak), and with thousands of loud samples they come
        // close to it.
        const double level = levelDb (d / peak (first));
        EXPECT_LE (level, -84.0);
        EXPECT_GT (level, -95.0);
    }

    // The noise follows the signal: silence in, silence out.
    auto noisy = openFaulty (kNoisyRuns);
    EXPECT_EQ (energy (run (*noisy, leftOnly())[1]), 0.0);
}

TEST (KelvoFaultyFixture, OnlyFaultsFiveAndEightPutTheLeftInputOnTheRightOutput)
{
    const auto input = leftOnly();

    for (int fault = 0; fault < kNumFaults; ++fault)
    {
        auto device = openFaulty (fault);
        const auto output = run (*device, input);
        const double right = energy (output[1]);

        if (fault == kLeftIntoRight)
        {
            // A leak of 0.01 in amplitude: 10 log10 of the energy ratio is 20 log10 (0.01) = -40 dB.
            EXPECT_NEAR (10.0 * std::log10 (right / energy (output[0])), -40.0, 0.01);
            for (size_t i = 0; i < input[0].size(); ++i)
                ASSERT_EQ (output[0][i], 0.5f * input[0][i]) << "the left channel is the clean gain";
        }
        else if (fault == kSwappedChannels)
        {
            // The half gain, on the other side: nothing at all on the left.
            EXPECT_EQ (energy (output[0]), 0.0);
            for (size_t i = 0; i < input[0].size(); ++i)
                ASSERT_EQ (output[1][i], 0.5f * input[0][i]) << "the right channel is the left input's clean gain";
        }
        else
        {
            EXPECT_EQ (right, 0.0) << "fault " << fault;
        }
    }
}

TEST (KelvoFaultyFixture, FaultSixDecaysIntoSubnormalsAndStaysThereWhateverTheHostFlushes)
{
    // The denormal check's signal: one second of 0.5 sin(2 pi 440 t), then six of silence.
    const int tone = (int) kRate, total = 7 * (int) kRate;
    auto mono = test::sine (440.0, kRate, tone, 0.5);
    mono.resize ((size_t) total, 0.0f);
    const Signal input { mono, mono };

    const unsigned hostSetting = _mm_getcsr();
    for (const bool hostFlushes : { false, true })
    {
        for (int fault = 0; fault < kNumFaults; ++fault)
        {
            auto device = openFaulty (fault);
            device->prepare (kRate, kBlock);

            // A host may run its audio thread with flush-to-zero and denormals-are-zero set.
            const unsigned setting = hostFlushes ? (hostSetting | 0x8040u) : (hostSetting & ~0x8040u);
            _mm_setcsr (setting);
            const auto output = test::processInBlocks (*device, input, { kBlock });
            const unsigned after = _mm_getcsr();
            _mm_setcsr (hostSetting);
            EXPECT_EQ (after, setting) << "the caller's floating-point setting is given back";

            // The last two seconds, which the check times.
            long subnormal = 0, samples = 0;
            for (const auto& channel : output)
                for (size_t i = (size_t) (total - 2 * (int) kRate); i < channel.size(); ++i, ++samples)
                    subnormal += isSubnormal (channel[i]) ? 1 : 0;

            if (fault == kSubnormalTail)
                EXPECT_EQ (subnormal, samples) << "host flushes: " << hostFlushes;
            else
                EXPECT_EQ (subnormal, 0) << "fault " << fault << ", host flushes: " << hostFlushes;
        }
    }
}

TEST (KelvoFaultyFixture, OnlyFaultSevenLosesSoundInTheStateRoundTrip)
{
    const auto input = test::referenceSignal();

    for (int fault = 0; fault < kNumFaults; ++fault)
    {
        if (fault == kNoisyRuns)
            continue; // differs from run to run anyway

        auto device = openFaulty (fault);
        const float d = stateRoundTripDifference (*device, input);

        if (fault != kForgottenTrim)
        {
            EXPECT_EQ (d, 0.0f) << "fault " << fault;
            continue;
        }

        // The trim keeps the scrambled value: far above the -100 dB a faithful restore allows.
        EXPECT_GT (levelDb (d / (0.5 * peak (input))), -60.0);
    }

    // The fault itself survives the round trip (it is saved, and never scrambled).
    auto device = openFaulty (kLeftIntoRight);
    stateRoundTripDifference (*device, input);
    EXPECT_FLOAT_EQ (device->inst->getParameters()[0]->getValue(), (float) kLeftIntoRight / (float) (kNumFaults - 1));
}

TEST (KelvoFaultyFixture, StateCarriesTheFaultButNotTheTrim)
{
    auto source = openFaulty (kForgottenTrim);
    ASSERT_TRUE (source->setParam ("Trim", 0.9f));
    juce::MemoryBlock state;
    source->inst->getStateInformation (state);

    const ScopedFaultVariable variable (nullptr);
    PluginDevice target;
    juce::String error;
    ASSERT_TRUE (target.open (KELVO_FAULTY_VST3, 0, kRate, kBlock, error)) << error;
    target.inst->setStateInformation (state.getData(), (int) state.getSize());

    const auto& params = target.inst->getParameters();
    EXPECT_FLOAT_EQ (params[0]->getValue(), (float) kForgottenTrim / (float) (kNumFaults - 1)) << "fault 7 restored";
    EXPECT_FLOAT_EQ (params[1]->getValue(), 0.5f) << "trim left at its default";

    // Fault 7 at the default trim is the clean gain; at 0.9 it is 0.5 (0.5 + 0.9) = 0.7.
    const auto input = leftOnly (4096);
    EXPECT_FLOAT_EQ (run (target, input)[0][100], 0.5f * input[0][100]);
    EXPECT_FLOAT_EQ (run (*source, input)[0][100], 0.7f * input[0][100]);
}
