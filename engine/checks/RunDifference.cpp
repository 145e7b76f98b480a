#include "RunDifference.h"

#include "Decibels.h"
#include "NotMeasured.h"
#include "PluginChecks.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{

namespace
{
    /** The largest |a - b| over every channel and sample of `a`. A sample that is not a number
        in one output only (or infinite with different signs) makes the difference infinite,
        so output that turns NaN in one run only never reads as identical. */
    double outputDifference (const RunOutput& a, const RunOutput& b)
    {
        double d = 0.0;
        for (size_t ch = 0; ch < a.size(); ++ch)
            for (size_t i = 0; i < a[ch].size(); ++i)
            {
                const double x = a[ch][i];
                const double y = ch < b.size() && i < b[ch].size() ? b[ch][i] : 0.0;
                const double diff = std::abs (x - y);

                if (std::isnan (diff))
                {
                    const bool same = (std::isnan (x) && std::isnan (y)) || x == y;
                    if (! same)
                        return INFINITY;
                }
                else if (diff > d)
                {
                    d = diff;
                }
            }
        return d;
    }

    /** The largest |a| over every channel and sample (NaN ignored). */
    double outputPeak (const RunOutput& a)
    {
        double p = 0.0;
        for (const auto& ch : a)
            for (double x : ch)
                if (std::abs (x) > p)
                    p = std::abs (x);
        return p;
    }

    /** A difference in dB re a peak: amplitudeDb (d / max(1e-12, peak)); +inf for an infinite
        difference. */
    double relativeLevel (double d, double peak)
    {
        if (std::isinf (d))
            return INFINITY;
        return amplitudeDb (d / std::max (1e-12, peak));
    }

    int verdictFor (double level, const RunDifferenceVerdicts& verdicts)
    {
        if (verdicts.passBelowDb && level < *verdicts.passBelowDb)
            return CheckResult::pass;
        if (verdicts.failFromDb && level >= *verdicts.failFromDb)
            return CheckResult::fail;
        return CheckResult::warn;
    }

    /** How far above the plug-in's own run-to-run difference a difference is still its own. */
    constexpr double kRunToRunMarginDb = 6.0;
}

CheckResult judgeRunDifference (CheckResult r, const RunOutput& first, const RunOutput& second,
                                const RunDifferenceVerdicts& verdicts, const RunDifferenceTexts& texts,
                                std::optional<double> runToRunDb)
{
    const double d = outputDifference (first, second);
    if (d == 0.0)
    {
        r.verdict = CheckResult::pass;
        r.value = kExactNullDb;
        r.detail_ru = texts.exactRu;
        r.detail_en = texts.exactEn;
        return r;
    }

    r.value = relativeLevel (d, outputPeak (first));
    r.verdict = verdictFor (r.value, verdicts);
    r.detail_ru = texts.beforeLevelRu + detail::db (r.value) + texts.afterLevelRu;
    r.detail_en = texts.beforeLevelEn + detail::dbEn (r.value) + texts.afterLevelEn;

    // An infinite run-to-run difference (NaN in one run only) excuses nothing.
    if (runToRunDb && std::isfinite (*runToRunDb) && r.value <= *runToRunDb + kRunToRunMarginDb)
    {
        r.verdict = CheckResult::pass;
        r.detail_ru += ", в пределах неповторяемости плагина (" + detail::db (*runToRunDb) + ")";
        r.detail_en += ", within the plug-in's own run-to-run variation (" + detail::dbEn (*runToRunDb) + ")";
    }
    return r;
}

} // namespace kelvo
