/*
 * Runs six checks on a processing device: determinism, finite output, block-size invariance,
 * left-to-right crosstalk, slowdown on a decaying tail, and memory allocation while processing.
 * Each check begins its result with startResult, drives the device either through run/runBlocks or
 * through its own prepare-then-process loop, and fills in the verdict, the value and details in
 * Russian and English. When the test material is empty, or no block fits in the signal, the check
 * returns nothingProcessed. Block invariance compares its two runs within a tolerance the caller
 * passes in; the level helpers format decibels for both languages.
 */
#include "PluginChecks.h"
#include "MathConstants.h"

#include "AllocationLogger.h"
#include "BlockRunner.h"
#include "CheckNames.h"
#include "Decibels.h"
#include "DetectionFloor.h"
#include "NotMeasured.h"
#include "RunDifference.h"
#include "Signals.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>

namespace kelvo
{

namespace detail
{
    namespace
    {
        // Formats a level as a whole number of decibels, with a true minus sign and an infinity
        // sign; NaN prints as "NaN" followed by the unit.
        std::string levelText (double level, const char* unit)
        {
            if (std::isnan (level))
                return std::string ("NaN ") + unit;

            // For example, -12.5 becomes -13 and 0.5 becomes 1.
            const double whole = std::round (level); // halves away from zero
            // The sign is taken from the rounded value, so -0.4 rounds to -0.0, which does not
            // compare below zero and prints as "0" with no minus.
            std::string text = whole < 0 ? "\u2212" : "";
            if (std::isinf (whole))
                text += "\u221e";
            else
            {
                // "%.0f" of the largest finite double prints about 309 digits, so 400 characters
                // hold any finite level.
                char digits[400];
                // The magnitude alone is printed, because the sign has already been written.
                std::snprintf (digits, sizeof (digits), "%.0f", std::abs (whole));
                text += digits;
            }
            return text + " " + unit;
        }
    }

    // The same text, with the unit used in the Russian details.
    std::string db (double level)   { return levelText (level, "\u0434\u0411"); }
    std::string dbEn (double level) { return levelText (level, "dB"); }

    // Takes the result by value and resets its verdict and value. The denormal check overwrites
    // the details afterwards with its own reason.
    CheckResult nothingProcessed (CheckResult r)
    {
        r.verdict = CheckResult::unknown;
        r.value = 0.0;
        r.detail_ru = "не обработано ни одного блока: сигнал короче блока";
        r.detail_en = "no block was processed: the signal is shorter than a block";
        return r;
    }
}

namespace
{

    // Sorts a copy. For an even count it returns the upper of the two middle values, so {1, 2, 3,
    // 4} gives 3; an empty list gives 0.
    double medianOf (std::vector<double> values)
    {
        if (values.empty())
            return 0.0;
        std::sort (values.begin(), values.end());
        return values[values.size() / 2];
    }
}

//==============================================================================
CheckResult checkDeterminism (Device& device, double fs)
{
    auto r = startResult (checks::kDeterminism);

    const auto signal = detail::material (fs, 2.0, 3, 0.5);
    if (signal.empty())
        return detail::nothingProcessed (r);

    // Two runs of the same signal with the same block size. judgeRunDifference compares them
    // against the run-to-run verdict thresholds.
    const auto first = run (device, signal, fs, 512, 2);
    const auto second = run (device, signal, fs, 512, 2);

    static constexpr RunDifferenceTexts texts { "бит-в-бит", "bit-exact",
                                                "прогоны различаются на ", "runs differ by ", " к пику", " re peak" };
    return judgeRunDifference (r, first, second, kRunToRunVerdicts, texts);
}

//==============================================================================
CheckResult checkFinite (Device& device, double fs)
{
    auto r = startResult (checks::kFinite);

    struct Case
    {
        const char* ru;
        const char* en;
        double (*sample) (int i, double fs);
    };

    // The pass text's "all 6 signals" counts these entries, so it must change with them. The
    // square wave has a period of 48 samples, the +12 dBFS sine has amplitude 4, an impulse falls
    // every 4800 samples, and the 0.49 fs sine advances 0.49 cycle per sample whatever the rate.
    static const Case cases[] = {
        { "меандр 0 дБFS", "square 0 dBFS", [] (int i, double) { return (i % 48) < 24 ? -1.0 : 1.0; } },
        { "DC +1", "DC +1", [] (int, double) { return 1.0; } },
        { "синус +12 дБFS", "sine +12 dBFS", [] (int i, double rate) { return 4.0 * std::sin (2.0 * kPi * 1000.0 * i / rate); } },
        { "импульсы", "impulses", [] (int i, double) { return i % 4800 == 0 ? 1.0 : 0.0; } },
        { "синус 0.49 fs", "sine 0.49 fs", [] (int i, double) { return std::sin (2.0 * kPi * 0.49 * i); } },
        { "субнормальный вход", "subnormal input", [] (int, double) { return 1e-40; } },
    };

    // One second of each signal, truncated to whole samples. A rate below 1 leaves nothing to
    // process.
    const int n = (int) fs;
    if (n <= 0)
        return detail::nothingProcessed (r);

    int failures = 0;
    std::string ru, en;

    for (const auto& c : cases)
    {
        std::vector<double> x ((size_t) std::max (0, n));
        for (int i = 0; i < n; ++i)
            x[(size_t) i] = c.sample (i, fs);

        // A single NaN or infinity in any channel marks the case as failed.
        bool finite = true;
        for (const auto& ch : run (device, x, fs, 512, 2))
            for (double v : ch)
                finite = finite && std::isfinite (v);

        if (! finite)
        {
            ++failures;
            // The names of the failing signals are joined with commas.
            ru += (ru.empty() ? "" : ", ") + std::string (c.ru);
            en += (en.empty() ? "" : ", ") + std::string (c.en);
        }
    }

    // The value is the number of failing signals, from 0 to 6.
    r.value = failures;
    r.verdict = failures > 0 ? CheckResult::fail : CheckResult::pass;
    r.detail_ru = failures > 0 ? "NaN/Inf на: " + ru : "выход конечен на всех 6 сигналах";
    r.detail_en = failures > 0 ? "NaN/Inf on: " + en : "output finite on all 6 signals";
    return r;
}

//==============================================================================
CheckResult checkBlockInvariance (Device& device, double fs, double tolerance)
{
    auto r = startResult (checks::kBlocks);

    const auto m = detail::material (fs, 3.0, 7, 0.5);
    if (m.empty())
        return detail::nothingProcessed (r);

    const auto signal = detail::stereo (m, m);
    const auto reference = detail::runBlocks (device, signal, fs, { 512 }, 1024);

    // A fixed seed gives the same block sizes on every run. The modulo keeps each size between 1
    // and 1024.
    std::mt19937 random (11);
    std::vector<int> sizes (4000);
    for (auto& s : sizes)
        s = (int) (random() % 1024) + 1;
    // The first three sizes are forced, so the extremes 1 and 1024, and a size of 3, always occur.
    sizes[0] = 1;
    sizes[1] = 1024;
    sizes[2] = 3;

    const auto varied = detail::runBlocks (device, signal, fs, sizes, 1024);

    static constexpr RunDifferenceTexts texts { "бит-в-бит, блоки 512 и 1\u20131024", "bit-exact, blocks 512 and 1\u20131024",
                                                "расхождение ", "difference ",
                                                " к пику, блоки 512 и 1\u20131024", " re peak, blocks 512 and 1\u20131024" };
    // The tolerance lets a difference as large as the plug-in's own run-to-run variation pass.
    return judgeRunDifference (r, reference, varied, kBlockSizeVerdicts, texts, tolerance);
}

//==============================================================================
CheckResult checkCrosstalk (Device& device, double fs)
{
    auto r = startResult (checks::kCrosstalk);

    const auto left = detail::material (fs, 2.0, 5, 0.5);
    if (left.empty())
        return detail::nothingProcessed (r);

    // The right input is silent, so any energy on the right output leaked from the left.
    const std::vector<double> right (left.size(), 0.0);
    const auto out = detail::runBlocks (device, detail::stereo (left, right), fs, { 512 }, 512);

    double energyIn = 0.0, energyL = 0.0, energyR = 0.0;
    for (size_t i = 0; i < left.size(); ++i)
    {
        energyIn += left[i] * left[i];
        energyL += out[0][i] * out[0][i];
        energyR += out[1][i] * out[1][i];
    }

    r.verdict = CheckResult::pass;
    // An exact zero is reported as an exact null rather than taking the logarithm of zero.
    if (energyR == 0.0)
    {
        r.value = kExactNullDb;
        r.detail_ru = "правый канал: цифровая тишина";
        r.detail_en = "right channel: digital silence";
    }
    else if (belowFloor (energyL, energyIn))
    {
        // A left output that carries nothing (a channel swapper, a right-only router) is no
        // reference: the right channel is read against what drove the left input instead.
        r.value = energyDb (energyR / energyIn);
        r.detail_ru = "левый выход молчит, правый канал " + detail::db (r.value) + " к входу";
        r.detail_en = "left output silent, right channel " + detail::dbEn (r.value) + " re input";
    }
    else
    {
        // Otherwise the leak is read relative to what the left channel actually put out.
        r.value = energyDb (energyR / energyL);
        r.detail_ru = "правый канал " + detail::db (r.value) + " к левому";
        r.detail_en = "right channel " + detail::dbEn (r.value) + " re left";
    }
    return r;
}

//==============================================================================
CheckResult checkDenormals (Device& device, double fs, int blockSize)
{
    auto r = startResult (checks::kDenormals);

    // One second of a 440 Hz tone at amplitude 0.5, then six seconds of silence, the same on both
    // channels.
    const int toneLength = (int) fs;
    const int total = toneLength + (int) (6.0 * fs);
    std::vector<float> left ((size_t) total, 0.0f), right;
    for (int i = 0; i < toneLength; ++i)
        left[(size_t) i] = (float) (0.5 * std::sin (2.0 * kPi * 440.0 * i / fs));
    right = left;

    std::vector<double> toneTimes, tailTimes;
    toneTimes.reserve ((size_t) (total / std::max (1, blockSize)) + 1);
    tailTimes.reserve (toneTimes.capacity());
    long long subnormals = 0;

    // A trailing partial block is never processed, and a non-positive block size processes
    // nothing.
    device.prepare (fs, blockSize);
    for (int s = 0; blockSize > 0 && s + blockSize <= total; s += blockSize)
    {
        float* channels[2] = { left.data() + s, right.data() + s };

        // Only the process call is timed; counting subnormals stays outside the measured interval.
        const auto start = std::chrono::steady_clock::now();
        device.process (channels, 2, blockSize);
        const auto end = std::chrono::steady_clock::now();

        const double micros = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (end - start).count() / 1000.0;
        (s < toneLength ? toneTimes : tailTimes).push_back (micros);

        // The device works in place, so the channel pointers now hold its output.
        for (auto* ch : channels)
            for (int i = 0; i < blockSize; ++i)
                if (std::fpclassify (ch[i]) == FP_SUBNORMAL)
                    ++subnormals;
    }

    // Only the last two seconds of the tail: a plug-in may take a while to decay into the
    // subnormal range.
    const size_t window = std::min (tailTimes.size(), (size_t) (2.0 * fs / std::max (1, blockSize)));

    // Without a block on the tone and one in the tail's window there is nothing to compare.
    if (toneTimes.empty() || window == 0)
    {
        r = detail::nothingProcessed (r);
        r.detail_ru = "не с чем сравнить: нет ни одного блока на сигнале или на затухании";
        r.detail_en = "nothing to compare: no block on the tone or on the tail";
        return r;
    }

    // The last `window` tail timings, that is, the final two seconds of blocks.
    const std::vector<double> lastTail (tailTimes.end() - (long) window, tailTimes.end());

    // A ratio of medians, with the tone median held at no less than 0.05 µs so a near-zero tone
    // time cannot inflate it. For example, a tail of 6 µs against a tone of 1.5 µs gives 4, which
    // fails. Subnormal output alone only warns.
    r.value = medianOf (lastTail) / std::max (0.05, medianOf (toneTimes));
    r.verdict = r.value > 3.0 ? CheckResult::fail : (subnormals > 0 ? CheckResult::warn : CheckResult::pass);

    char ratio[64];
    std::snprintf (ratio, sizeof (ratio), "%.2f", r.value);
    r.detail_ru = "время блока на хвосте \u00d7" + std::string (ratio) + " к сигналу, субнормальных на выходе: " + std::to_string (subnormals);
    r.detail_en = "block time on tail \u00d7" + std::string (ratio) + " re signal, subnormal output samples: " + std::to_string (subnormals);
    return r;
}

//==============================================================================
CheckResult checkAllocations (Device& device, double fs, int blockSize)
{
    auto r = startResult (checks::kAlloc);

    // Without the allocation counter the result keeps its unknown verdict and carries only a note.
    if (! alloc::available())
    {
        r.detail_ru = "на этой системе не проверяется";
        r.detail_en = "not checked on this system";
        return r;
    }

    const auto m = detail::material (fs, 3.0, 9, 0.5);
    std::vector<float> left (m.begin(), m.end()), right (left);
    const int total = (int) left.size();

    uint64_t first = 0, steady = 0;
    int blocks = 0;
    // Counting is armed for this thread just around each process call and disarmed right after it.
    const uintptr_t self = alloc::currentThread();

    device.prepare (fs, blockSize);
    for (int s = 0; blockSize > 0 && s + blockSize <= total; s += blockSize)
    {
        float* channels[2] = { left.data() + s, right.data() + s };

        const uint64_t before = alloc::count.load();
        alloc::armedThread.exchange (self);
        device.process (channels, 2, blockSize);
        alloc::armedThread.exchange (0);
        const uint64_t made = alloc::count.load() - before;

        ++blocks;
        (blocks <= 4 ? first : steady) += made;
    }

    if (blocks == 0)
        return detail::nothingProcessed (r);

    // The value is the total number of allocations across all blocks.
    r.value = (double) (first + steady);
    if (steady > 0)
    {
        r.verdict = CheckResult::fail;
        // This branch needs steady > 0, which needs more than four blocks, so blocks - 4 is
        // positive.
        r.detail_ru = std::to_string (steady) + " выделений в установившемся режиме (" + std::to_string (blocks - 4) + " блоков)";
        r.detail_en = std::to_string (steady) + " allocations in steady state (" + std::to_string (blocks - 4) + " blocks)";
    }
    else if (first > 0)
    {
        r.verdict = CheckResult::warn;
        r.detail_ru = std::to_string (first) + " выделений только в первых 4 блоках после prepare";
        r.detail_en = std::to_string (first) + " allocations only in the first 4 blocks after prepare";
    }
    else
    {
        r.verdict = CheckResult::pass;
        r.detail_ru = "ни одного выделения за " + std::to_string (blocks) + " блоков";
        r.detail_en = "no allocations in " + std::to_string (blocks) + " blocks";
    }
    return r;
}

} // namespace kelvo
