#pragma once

#include "ToolDocuments.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/** Sweep results for the linear tab's tests: made up from a function of frequency, or
    measured by the built KelvoCli during the run and read as the plug-in reads them. */
namespace kelvo::test
{

/** n log-spaced frequencies from 20 Hz to 20 kHz (n >= 2). */
inline std::vector<double> sweepFrequencies (int n = 480)
{
    std::vector<double> f;
    for (int i = 0; i < n; ++i)
        f.push_back (20 * std::pow (1000.0, i / (double) (n - 1)));
    return f;
}

/** A result with a sweep: magnitude and phase from functions of frequency. */
inline std::shared_ptr<const ui::ChainResult> madeSweep (const std::function<double (double)>& magnitudeDb,
                                                          const std::function<double (double)>& phaseDeg,
                                                          double latencyMeasured = 0, int latencyReported = 0)
{
    auto r = std::make_shared<ui::ChainResult>();
    r->magnitude.x = r->phaseResponse.x = sweepFrequencies();
    for (double f : r->magnitude.x)
    {
        r->magnitude.y.push_back (magnitudeDb (f));
        r->phaseResponse.y.push_back (phaseDeg (f));
    }
    r->latency_measured = latencyMeasured;
    r->latency_reported = latencyReported;
    r->hasSweep = true;
    return r;
}

/** `KelvoCli measure <args> --only=sweep` read as the plug-in reads it (toolResult); null
    (with a test failure) when the tool fails or the document does not read. */
inline std::shared_ptr<const ui::ChainResult> measuredSweep (std::vector<std::string> args)
{
    args.insert (args.begin(), "measure");
    args.push_back ("--only=sweep");
    return toolResult (std::move (args));
}

} // namespace kelvo::test
