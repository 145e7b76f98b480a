#include "Commands.h"
#include "ConsoleSafe.h"
#include "Decibels.h"
#include "ConsoleText.h"
#include "Options.h"
#include "PluginDevice.h"
#include "RefModels.h"
#include "Selftest.h"
#include "ToneMeasurement.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace kelvo::cli
{

namespace
{
    constexpr double kFs = 48000.0;
    constexpr int kBlock = 512;

    // The limits within which the hosted plug-in counts as sounding like the built-in model.
    constexpr double kGainLimitDb = 0.001;
    constexpr double kResponseLimitDb = 0.001;
    constexpr double kLatencyLimit = 0.01;   // samples
    constexpr double kThdLimitDb = 0.01;
    constexpr double kThdInaudibleDb = -120.0; // below this the model's THD is not compared
    constexpr double kResponseLowHz = 25.0;    // the sweep's band edges are left out:
    constexpr double kResponseHighHz = 19000.0; // its fades make them unreliable

    /** A THD as a level; one the analysis left undetermined (its tone lay below the detection
        floor) compares as silence. */
    double thdDb (double thd) { return amplitudeDb (std::isnan (thd) ? 0.0 : thd); }

    /** |a - b|, NaN when either is. */
    double difference (double a, double b) { return std::abs (a - b); }

    /** The largest magnitude difference over the plug-in sweep's frequencies strictly inside
        the band; 0 when none lies there; NaN as soon as one difference is NaN. */
    double responseDifference (const SweepResult& sp, const SweepResult& sm)
    {
        double worst = 0.0;
        const size_t count = std::min ({ sp.freqs.size(), sp.mag_db.size(), sm.mag_db.size() });
        for (size_t i = 0; i < count; ++i)
        {
            if (! (sp.freqs[i] > kResponseLowHz && sp.freqs[i] < kResponseHighHz))
                continue;
            const double d = difference (sp.mag_db[i], sm.mag_db[i]);
            if (std::isnan (d))
                return std::numeric_limits<double>::quiet_NaN();
            worst = std::max (worst, d);
        }
        return worst;
    }
}

ModelComparison compareWithModel (const ToneResult& tp, const ToneResult& tm, const SweepResult& sp,
                                  const SweepResult& sm, bool modelSelected)
{
    ModelComparison c;
    c.gainDiff = difference (tp.gain_db, tm.gain_db);
    c.thdDiff = difference (thdDb (tp.thd_f), thdDb (tm.thd_f));
    c.responseDiff = responseDifference (sp, sm);
    c.latencyDiff = difference (sp.latency_measured, sm.latency_measured);
    c.pluginLatency = sp.latency_reported;
    c.modelLatency = sm.latency_reported;
    c.modelSelected = modelSelected;

    // Written so that a NaN anywhere fails.
    c.passed = modelSelected
            && c.gainDiff < kGainLimitDb
            && c.responseDiff < kResponseLimitDb
            && c.latencyDiff < kLatencyLimit
            && (thdDb (tm.thd_f) < kThdInaudibleDb || c.thdDiff < kThdLimitDb)
            && c.pluginLatency == c.modelLatency;
    return c;
}

std::string comparisonLine (const std::string& modelName, const ModelComparison& c)
{
    return format ("%s %-24s усил. %.5f  THD %.3f  АЧХ %.5f дБ  задержка %.3f (заявл. %d/%d)\n",
                   c.passed ? "ok  " : "FAIL", modelName.c_str(), c.gainDiff, c.thdDiff, c.responseDiff,
                   c.latencyDiff, c.pluginLatency, c.modelLatency);
}

int selftest (const juce::String& referencePath)
{
    PluginDevice plugin;
    juce::String error;
    if (! plugin.open (referencePath, 0, kFs, kBlock, error))
    {
        std::fprintf (stderr, "не открылся: %s\n", consoleSafe (error).c_str());
        return kExitNoChain;
    }

    const int n = (int) ref::kModels.size();
    int fails = 0;
    bool missingReported = false;

    for (int j = 0; j < n; ++j)
    {
        // A plug-in without the parameter would play the same thing for every model, and a
        // plain -6 dB gain would pass model 0: such a run must not count as transparent.
        const bool selected = plugin.setParam ("Model", (float) j / (float) (n - 1));
        if (! selected && ! missingReported)
        {
            std::printf ("нет параметра \"Model\": модель не выбрана, сравнения не засчитываются\n");
            missingReported = true;
        }

        auto model = ref::makeModel (j);

        const auto tp = measureTone (plugin, kFs, 1000.0, -6.0, 65536, 1.0, kBlock);
        const auto tm = measureTone (*model, kFs, 1000.0, -6.0, 65536, 1.0, kBlock);
        const auto sp = measureSweep (plugin, kFs, -12.0, 20.0, 20000.0, 4.0, 1.0, 9, kBlock, 0.0);
        const auto sm = measureSweep (*model, kFs, -12.0, 20.0, 20000.0, 4.0, 1.0, 9, kBlock, 0.0);

        const auto c = compareWithModel (tp, tm, sp, sm, selected);
        const auto& name = ref::kModels[(size_t) j];
        print (comparisonLine (std::string (name.data(), name.size()), c));
        fails += c.passed ? 0 : 1;
    }

    std::printf ("%s\n", fails > 0 ? "САМОТЕСТ ХОСТА НЕ ПРОЙДЕН" : "хост прозрачен: через плагин = напрямую");
    return fails > 0 ? kExitFailed : kExitOk;
}

} // namespace kelvo::cli
