#include "AllChecks.h"
#include "AllocationLogger.h"
#include "ChainDevice.h"
#include "CheckNames.h"
#include "NotMeasured.h"
#include "PerfMeasurement.h"
#include "PluginChecks.h"
#include "RefModels.h"
#include "RunDifference.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace kelvo;

namespace
{
    constexpr double kFs = 48000.0;

    // A device defined by one function of (channel pointers, channels, samples, call number).
    struct ScriptedDevice : Device
    {
        using Body = std::function<void (float* const*, int, int, int& calls)>;
        explicit ScriptedDevice (Body b) : body (std::move (b)) {}

        void prepare (double, int) override { ++prepares; calls = 0; }
        void process (float* const* ch, int n, int s) override { body (ch, n, s, calls); ++calls; }
        std::string name() const override { return "scripted"; }

        Body body;
        int prepares = 0;
        int calls = 0;
    };

    const float kNaN = std::numeric_limits<float>::quiet_NaN();

    // A heap allocation the optimiser cannot remove.
    char* volatile sink;
    void allocate() { sink = new char[64]; delete[] sink; }

    // Adds `offset` to the first sample of every block: its output depends on the block size
    // by exactly `offset`, while two runs with the same blocks are identical.
    ScriptedDevice blockEdgeOffset (double offset)
    {
        return ScriptedDevice ([offset] (float* const* ch, int n, int s, int&)
        {
            if (s > 0)
                for (int c = 0; c < n; ++c)
                    ch[c][0] = (float) (ch[c][0] + offset);
        });
    }

    void spinFor (std::chrono::microseconds d)
    {
        const auto end = std::chrono::steady_clock::now() + d;
        while (std::chrono::steady_clock::now() < end) {}
    }
}

TEST (LevelText, RoundsHalvesAwayFromZeroWithTheMinusSign)
{
    struct Case { double level; const char* ru; const char* en; };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        { -63.4, "\u221263 дБ", "\u221263 dB" },
        { 0.4, "0 дБ", "0 dB" },
        { -0.4, "0 дБ", "0 dB" },
        { -0.5, "\u22121 дБ", "\u22121 dB" },
        { 0.49, "0 дБ", "0 dB" },
        { 12.5, "13 дБ", "13 dB" },
        { -999.0, "\u2212999 дБ", "\u2212999 dB" },
        { inf, "\u221e дБ", "\u221e dB" },
        { -inf, "\u2212\u221e дБ", "\u2212\u221e dB" },
        { std::nan (""), "NaN дБ", "NaN dB" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (detail::db (c.level), c.ru) << c.level;
        EXPECT_EQ (detail::dbEn (c.level), c.en) << c.level;
    }
}

TEST (PluginChecks, GainModelPassesEveryCheck)
{
    auto gain = ref::makeModel (0);

    const auto det = checkDeterminism (*gain, kFs);
    EXPECT_EQ (det.id, "determinism");
    EXPECT_EQ (det.name, "Повторяемость двух прогонов");
    EXPECT_EQ (det.verdict, CheckResult::pass);
    EXPECT_EQ (det.value, -999.0);
    EXPECT_EQ (det.detail_ru, "бит-в-бит");
    EXPECT_EQ (det.detail_en, "bit-exact");

    const auto fin = checkFinite (*gain, kFs);
    EXPECT_EQ (fin.verdict, CheckResult::pass);
    EXPECT_EQ (fin.value, 0.0);
    EXPECT_EQ (fin.detail_ru, "выход конечен на всех 6 сигналах");
    EXPECT_EQ (fin.detail_en, "output finite on all 6 signals");

    const auto blocks = checkBlockInvariance (*gain, kFs, det.value);
    EXPECT_EQ (blocks.verdict, CheckResult::pass);
    EXPECT_EQ (blocks.detail_en, "bit-exact, blocks 512 and 1\u20131024");
    EXPECT_EQ (blocks.detail_ru, "бит-в-бит, блоки 512 и 1\u20131024");

    const auto xt = checkCrosstalk (*gain, kFs);
    EXPECT_EQ (xt.name, "Протечка L \u2192 R");
    EXPECT_EQ (xt.verdict, CheckResult::pass);
    EXPECT_EQ (xt.value, -999.0);
    EXPECT_EQ (xt.detail_en, "right channel: digital silence");

    const auto den = checkDenormals (*gain, kFs, 512);
    EXPECT_EQ (den.verdict, CheckResult::pass) << den.detail_en;
    EXPECT_NE (den.detail_en.find ("subnormal output samples: 0"), std::string::npos);

    const auto al = checkAllocations (*gain, kFs, 512);
    EXPECT_EQ (al.id, "alloc");
    if (alloc::available())
    {
        EXPECT_EQ (al.verdict, CheckResult::pass);
        EXPECT_EQ (al.value, 0.0);
        EXPECT_EQ (al.detail_ru, "ни одного выделения за 281 блоков"); // 3 s at 48 kHz: 144000 / 512 whole blocks
        EXPECT_EQ (al.detail_en, "no allocations in 281 blocks");
    }
    else
    {
        EXPECT_EQ (al.verdict, CheckResult::unknown);
        EXPECT_EQ (al.value, 0.0);
        EXPECT_EQ (al.detail_ru, "на этой системе не проверяется");
        EXPECT_EQ (al.detail_en, "not checked on this system");
    }
}

TEST (PluginChecks, NaNInOneRunOnlyIsNotBitExact)
{
    // Clean on the first run after prepare, NaN on one sample of the second.
    int run = 0;
    ScriptedDevice device ([&run] (float* const* ch, int, int, int& calls)
    {
        if (calls == 0) ++run;
        if (run == 2 && calls == 10) ch[0][5] = kNaN;
    });

    const auto det = checkDeterminism (device, kFs);
    EXPECT_EQ (det.verdict, CheckResult::warn);
    EXPECT_NE (det.value, -999.0);
    EXPECT_EQ (det.detail_en, "runs differ by \u221e dB re peak");
}

TEST (PluginChecks, NaNOnShortBlocksFailsTheBlockCheck)
{
    ScriptedDevice device ([] (float* const* ch, int n, int s, int&)
    {
        if (s < 8)
            for (int c = 0; c < n; ++c)
                for (int i = 0; i < s; ++i) ch[c][i] = kNaN;
    });
    const auto blocks = checkBlockInvariance (device, kFs, -999.0);
    EXPECT_EQ (blocks.verdict, CheckResult::fail);
    EXPECT_NE (blocks.detail_en.find ("difference \u221e dB"), std::string::npos) << blocks.detail_en;
}

TEST (PluginChecks, EveryCheckWritesTheOneMarkForAnExactNull)
{
    // A plain gain: two runs, two ways of cutting the blocks and the right channel of a
    // left-only signal are each exactly null, and each check writes the same mark for it,
    // which no reader takes for a level.
    auto gain = ref::makeModel (0);
    const auto det = checkDeterminism (*gain, kFs);
    const CheckResult nulls[] = { det, checkBlockInvariance (*gain, kFs, det.value), checkCrosstalk (*gain, kFs) };
    for (const auto& r : nulls)
    {
        EXPECT_EQ (r.verdict, CheckResult::pass) << r.id;
        EXPECT_EQ (r.value, kExactNullDb) << r.id << ": " << r.detail_en;
        EXPECT_TRUE (notMeasured (r.value)) << r.id;
    }
    EXPECT_EQ (nulls[1].detail_en, "bit-exact, blocks 512 and 1\u20131024");

    // A difference that is not null, however small, is a level: a block-edge offset of
    // -130 dB re the material's peak reads about that, not the mark.
    auto device = blockEdgeOffset (0.5 * std::pow (10.0, -130.0 / 20.0));
    const auto near = checkBlockInvariance (device, kFs, kExactNullDb);
    EXPECT_FALSE (notMeasured (near.value)) << near.value;
    EXPECT_NEAR (near.value, -130.0, 1.0) << near.detail_en; // the offset is rounded to float on a 0.5 signal
    EXPECT_EQ (near.verdict, CheckResult::pass);
}

TEST (PluginChecks, FiniteListsTheFailingCasesInOrder)
{
    // NaN for the +12 dBFS sine (|x| > 3) and for the 0.49 fs sine (sign changes almost every sample).
    ScriptedDevice device ([] (float* const* ch, int n, int s, int&)
    {
        int changes = 0;
        bool loud = false;
        for (int i = 0; i < s; ++i)
        {
            loud = loud || std::abs (ch[0][i]) > 3.0f;
            if (i > 0 && (ch[0][i] > 0) != (ch[0][i - 1] > 0)) ++changes;
        }
        if (loud || changes > s * 9 / 10)
            for (int c = 0; c < n; ++c) ch[c][0] = kNaN;
    });

    const auto fin = checkFinite (device, kFs);
    EXPECT_EQ (fin.value, 2.0);
    EXPECT_EQ (fin.verdict, CheckResult::fail);
    EXPECT_EQ (fin.detail_ru, "NaN/Inf на: синус +12 дБFS, синус 0.49 fs");
    EXPECT_EQ (fin.detail_en, "NaN/Inf on: sine +12 dBFS, sine 0.49 fs");
}

TEST (PluginChecks, BlockVerdictsAndTheRunToRunTolerance)
{
    // The material's peak is 0.5, so an offset of 0.5 * 10^(L/20) is a difference of L dB re peak.
    struct Case { double levelDb; double tolerance; int verdict; bool suffix; };
    const Case cases[] = {
        { -116.0, -120.0, CheckResult::pass, true },   // -116 <= -114: within the run-to-run variation
        { -116.0, -999.0, CheckResult::pass, false },  // below -100 passes on its own
        { -70.0, -110.0, CheckResult::warn, false },   // -70 > -104: no tolerance
        { -50.0, -55.0, CheckResult::pass, true },     // -50 <= -49
        { -50.0, -999.0, CheckResult::fail, false },
        { -50.0, INFINITY, CheckResult::fail, false },  // runs that differ by NaN excuse nothing
    };
    for (const auto& c : cases)
    {
        auto device = blockEdgeOffset (0.5 * std::pow (10.0, c.levelDb / 20.0));
        const auto r = checkBlockInvariance (device, kFs, c.tolerance);
        EXPECT_NEAR (r.value, c.levelDb, 0.3) << c.levelDb; // the offset is rounded to float on a 0.5 signal
        EXPECT_EQ (r.verdict, c.verdict) << c.levelDb << " tol " << c.tolerance;
        const std::string suffix = ", within the plug-in's own run-to-run variation (" + detail::dbEn (c.tolerance) + ")";
        const bool hasSuffix = r.detail_en.size() >= suffix.size()
                            && r.detail_en.compare (r.detail_en.size() - suffix.size(), suffix.size(), suffix) == 0;
        EXPECT_EQ (hasSuffix, c.suffix) << r.detail_en;
    }
}

TEST (PluginChecks, CrosstalkIsMeasuredButAlwaysPasses)
{
    // Each device maps (left, right) in to (left, right) out; the check drives the left input
    // alone. Expected values are energy ratios of scaled copies: 20 log10 of the scale.
    struct Case
    {
        const char* what;
        float leftGain;   // left output = leftGain x left input + rightToLeft x right input
        float rightToLeft;
        float leftToRight; // right output = leftToRight x left input
        double value;     // dB; kExactNullDb for a silent right channel
        std::string ru, en;
    };
    const std::string minus = "\u2212";
    const Case cases[] = {
        { "a leak of 0.01", 1.0f, 0.0f, 0.01f, -40.0, "правый канал " + minus + "40 дБ к левому",
          "right channel " + minus + "40 dB re left" },
        { "a full copy", 1.0f, 0.0f, 1.0f, 0.0, "правый канал 0 дБ к левому", "right channel 0 dB re left" },
        { "a plain gain", 0.5f, 0.0f, 0.0f, -999.0, "правый канал: цифровая тишина", "right channel: digital silence" },
        { "silence on both sides", 0.0f, 0.0f, 0.0f, -999.0, "правый канал: цифровая тишина",
          "right channel: digital silence" },
        // The left output carries nothing to compare with: the right is read against the input.
        { "swapped channels", 0.0f, 1.0f, 1.0f, 0.0, "левый выход молчит, правый канал 0 дБ к входу",
          "left output silent, right channel 0 dB re input" },
        { "swapped at half gain", 0.0f, 0.5f, 0.5f, 20.0 * std::log10 (0.5),
          "левый выход молчит, правый канал " + minus + "6 дБ к входу", "left output silent, right channel " + minus + "6 dB re input" },
        // 140 dB down is below the 120 dB floor: as silent as nothing at all.
        { "swapped, the left a near null", 1e-7f, 1.0f, 1.0f, 0.0, "левый выход молчит, правый канал 0 дБ к входу",
          "left output silent, right channel 0 dB re input" },
        { "the left silent, the right 130 dB down", 0.0f, 0.0f, 3.1622777e-7f, -130.0,
          "левый выход молчит, правый канал " + minus + "130 дБ к входу",
          "left output silent, right channel " + minus + "130 dB re input" },
        // 100 dB down is above the floor: a quiet left output is still the reference.
        { "a quiet left output above the floor", 1e-5f, 0.0f, 1.0f, 100.0, "правый канал 100 дБ к левому",
          "right channel 100 dB re left" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScriptedDevice device ([&c] (float* const* ch, int, int s, int&)
        {
            for (int i = 0; i < s; ++i)
            {
                const float left = ch[0][i], right = ch[1][i];
                ch[0][i] = c.leftGain * left + c.rightToLeft * right;
                ch[1][i] = c.leftToRight * left;
            }
        });
        const auto xt = checkCrosstalk (device, kFs);
        EXPECT_EQ (xt.id, "crosstalk");
        EXPECT_EQ (xt.verdict, CheckResult::pass);
        EXPECT_NEAR (xt.value, c.value, 0.001); // a scaled copy in float: exact to far below this
        EXPECT_EQ (xt.detail_ru, c.ru);
        EXPECT_EQ (xt.detail_en, c.en);
    }
}

TEST (PluginChecks, DenormalsWarnOnSubnormalOutputAndFailOnSlowTail)
{
    // Subnormal output on silence, no slow-down.
    ScriptedDevice subnormal ([] (float* const* ch, int n, int s, int&)
    {
        for (int c = 0; c < n; ++c)
            for (int i = 0; i < s; ++i)
                if (ch[c][i] == 0.0f) ch[c][i] = 1e-40f;
    });
    const auto warn = checkDenormals (subnormal, kFs, 512);
    EXPECT_EQ (warn.verdict, CheckResult::warn) << warn.detail_en;
    EXPECT_NE (warn.detail_en.find ("subnormal output samples: 575746"), std::string::npos) << warn.detail_en; // 656 whole blocks less the 1 s tone, two channels, plus the tone's zero at sample 0

    // 20 µs per block once the input is silent.
    ScriptedDevice slow ([] (float* const* ch, int, int s, int&)
    {
        if (ch[0][0] == 0.0f && ch[0][s - 1] == 0.0f)
            spinFor (std::chrono::microseconds (20));
    });
    const auto fail = checkDenormals (slow, kFs, 512);
    EXPECT_EQ (fail.verdict, CheckResult::fail) << fail.detail_en;
    EXPECT_GT (fail.value, 3.0);
}

TEST (PluginChecks, AllocationsInFirstBlocksWarnAndInSteadyStateFail)
{
    if (! alloc::available())
        GTEST_SKIP() << "allocations are not counted in this build";

    ScriptedDevice once ([] (float* const*, int, int, int& calls)
    {
        if (calls == 0) allocate();
    });
    const auto warn = checkAllocations (once, kFs, 512);
    EXPECT_EQ (warn.verdict, CheckResult::warn);
    EXPECT_EQ (warn.value, 1.0);
    EXPECT_EQ (warn.detail_en, "1 allocations only in the first 4 blocks after prepare");

    ScriptedDevice always ([] (float* const*, int, int, int&) { allocate(); });
    const auto fail = checkAllocations (always, kFs, 512);
    EXPECT_EQ (fail.verdict, CheckResult::fail);
    EXPECT_EQ (fail.value, 281.0);
    EXPECT_EQ (fail.detail_ru, "277 выделений в установившемся режиме (277 блоков)");
    EXPECT_EQ (fail.detail_en, "277 allocations in steady state (277 blocks)");
}

TEST (PluginChecks, ChecksThatProcessedNoBlockAreUnknown)
{
    // At sample rates so low that a check's signal is shorter than a block, or empty, what ran
    // no block has judged nothing: "unknown", never "pass". The command line refuses such
    // rates; the checks say so on their own. They run here as the check command runs them,
    // on the peaking-EQ model in a chain. The allocation check is unknown anyway where
    // allocations are not counted.
    const std::string alloc = KELVO_COUNTS_ALLOCATIONS ? "pass" : "unknown";
    struct Case { double fs; std::string verdicts; bool timed64, timed512; };
    const Case cases[] {
        // finite determinism blocks crosstalk denormals alloc state
        { 1.0, "pass pass pass pass unknown unknown pass", false, false },
        { 0.4, "unknown unknown pass unknown unknown unknown unknown", false, false },  // 0 samples of most signals
        { 20.0, "pass pass pass pass unknown unknown pass", true, false },              // 120 samples of perf material
        { 200.0, "pass pass pass pass unknown " + alloc + " pass", true, true },         // no tail block in the window
    };

    const char* const names[] = { "pass", "warn", "fail", "unknown" };
    for (const auto& c : cases)
    {
        std::vector<std::unique_ptr<Device>> devices;
        devices.push_back (ref::makeModel (3));
        ChainDevice chain ({ devices[0].get() });

        std::string verdicts;
        for (const auto& r : runAllChecks (chain, devices, c.fs, 512))
            verdicts += (verdicts.empty() ? "" : " ") + std::string (names[r.verdict]);
        EXPECT_EQ (verdicts, c.verdicts) << "fs " << c.fs;

        // A block size that timed no block has no times.
        EXPECT_EQ (measurePerf (chain, c.fs, 64, 6.0).median_us >= 0.0, c.timed64) << "fs " << c.fs;
        EXPECT_EQ (measurePerf (chain, c.fs, 512, 6.0).median_us >= 0.0, c.timed512) << "fs " << c.fs;
    }
}

TEST (AllChecks, EveryCheckOfTheListInItsPlace)
{
    // One result per check of the list, in the list's order, each named as the list names it,
    // whatever order they run in.
    std::vector<std::unique_ptr<Device>> devices;
    devices.push_back (ref::makeModel (0));
    ChainDevice chain ({ devices[0].get() });
    const auto results = runAllChecks (chain, devices, kFs, 512);

    ASSERT_EQ (results.size(), checks::kAll.size());
    for (size_t i = 0; i < results.size(); ++i)
    {
        EXPECT_EQ (results[i].id, checks::kAll[i].id) << i;
        EXPECT_EQ (results[i].name, checks::kAll[i].ru) << i;
        EXPECT_EQ (checks::placeOf (results[i].id), i);
    }
    EXPECT_EQ (checks::placeOf ("no such check"), checks::kAll.size());
}

TEST (AllChecks, TheRunToRunVariationReachesTheBlockAndStateChecks)
{
    // Every run after a prepare adds +e or -e to the left channel, alternating: any two runs
    // in a row differ by 2e, whatever their blocks. With 2e at -90 dB re the 0.5 peak, the
    // determinism check notes -90 dB; the block check (-90 alone: a note) and the state round
    // trip (-90 alone: a failure) find the same and are excused by it, which they can only be
    // when determinism ran before them.
    const double e = 0.5 * std::pow (10.0, -90.0 / 20.0) / 2;
    int runs = 0;
    ScriptedDevice device ([&runs, e] (float* const* ch, int, int s, int& calls)
    {
        if (calls == 0) ++runs;
        const float offset = (float) (runs % 2 == 0 ? e : -e);
        for (int i = 0; i < s; ++i)
            ch[0][i] += offset;
    });

    const auto results = runAllChecks (device, {}, kFs, 512);
    const auto& determinism = results[checks::placeOf (checks::kDeterminism)];
    EXPECT_EQ (determinism.verdict, CheckResult::warn);
    EXPECT_NEAR (determinism.value, -90.0, 0.1) << determinism.detail_en; // e rounded to float on a 0.5 signal

    const std::string excused = ", within the plug-in's own run-to-run variation (" + detail::dbEn (determinism.value) + ")";
    for (const auto* check : { &checks::kBlocks, &checks::kState })
    {
        const auto& r = results[checks::placeOf (*check)];
        SCOPED_TRACE (r.id);
        EXPECT_NEAR (r.value, determinism.value, 0.1);
        EXPECT_EQ (r.verdict, CheckResult::pass);
        ASSERT_GE (r.detail_en.size(), excused.size());
        EXPECT_EQ (r.detail_en.substr (r.detail_en.size() - excused.size()), excused);
    }
}

TEST (RunDifference, TheThreeComparisonsJudgeALevelEachByItsLimits)
{
    // Two runs of two channels at a 0.5 peak; the second run differs in one sample by
    // 0.5 x 10^(L/20), which is L dB re peak by construction. Each comparison's verdicts at
    // that level, and a NaN in one run only (an infinite difference). Levels keep clear of the
    // limits by 0.5 dB, far more than the rounding of the offset.
    const double nan = std::nan ("");
    struct Case { double levelDb; int runToRun, blockSize, stateRestore; };
    const Case cases[] = {
        { -130.0, CheckResult::warn, CheckResult::pass, CheckResult::warn },
        { -100.5, CheckResult::warn, CheckResult::pass, CheckResult::warn },
        { -99.5, CheckResult::warn, CheckResult::warn, CheckResult::fail },
        { -60.5, CheckResult::warn, CheckResult::warn, CheckResult::fail },
        { -59.5, CheckResult::warn, CheckResult::fail, CheckResult::fail },
        { 0.0, CheckResult::warn, CheckResult::fail, CheckResult::fail },
        { nan, CheckResult::warn, CheckResult::fail, CheckResult::fail },
    };
    const RunDifferenceTexts texts { "same", "same en", "by ", "by en ", " ru", " en" };

    const RunOutput first { std::vector<double> (64, 0.5), std::vector<double> (64, -0.25) };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.levelDb);
        auto second = first;
        second[1][10] = std::isnan (c.levelDb) ? nan : second[1][10] + 0.5 * std::pow (10.0, c.levelDb / 20.0);

        const std::pair<const RunDifferenceVerdicts*, int> judged[] = {
            { &kRunToRunVerdicts, c.runToRun }, { &kBlockSizeVerdicts, c.blockSize }, { &kStateRestoreVerdicts, c.stateRestore } };
        for (const auto& [verdicts, expected] : judged)
        {
            const auto r = judgeRunDifference (startResult (checks::kBlocks), first, second, *verdicts, texts);
            EXPECT_EQ (r.id, "blocks");
            EXPECT_EQ (r.verdict, expected);
            if (std::isnan (c.levelDb))
                EXPECT_EQ (r.value, INFINITY);
            else
                EXPECT_NEAR (r.value, c.levelDb, 1e-6);
            EXPECT_EQ (r.detail_en, "by en " + detail::dbEn (r.value) + " en");
            EXPECT_EQ (r.detail_ru, "by " + detail::db (r.value) + " ru");
        }
    }

    // Runs alike bit for bit pass under every rule, with the one mark for an exact null, and
    // are never excused, not even by a run-to-run difference as low as they are.
    for (const auto* verdicts : { &kRunToRunVerdicts, &kBlockSizeVerdicts, &kStateRestoreVerdicts })
    {
        const auto r = judgeRunDifference (startResult (checks::kState), first, first, *verdicts, texts, kExactNullDb);
        EXPECT_EQ (r.verdict, CheckResult::pass);
        EXPECT_EQ (r.value, kExactNullDb);
        EXPECT_EQ (r.detail_ru, "same");
        EXPECT_EQ (r.detail_en, "same en");
    }
}
