#pragma once

#include "SweepMeasurement.h"
#include "ToneAnalysis.h"

#include <string>

/** The verdict of the hosting self-test on one reference model: the same tone and the same
    sweep measured through the hosted plug-in and on the built-in model must agree. */
namespace kelvo::cli
{

/** One model's comparison. Differences are absolute; a NaN in either measurement makes the
    difference NaN, and a NaN never passes. */
struct ModelComparison
{
    double gainDiff = 0.0;     // |gain_db| difference of the tones, dB
    double thdDiff = 0.0;      // THD difference of the tones, dB
    double responseDiff = 0.0; // largest magnitude difference of the sweeps between 25 Hz and 19 kHz, dB
    double latencyDiff = 0.0;  // measured latency difference of the sweeps, samples
    int pluginLatency = 0;     // latency the plug-in declared during its sweep
    int modelLatency = 0;      // latency the model declared during its sweep
    bool modelSelected = true; // the plug-in took the "Model" setting
    bool passed = false;
};

/** Compares the plug-in's tone and sweep (tp, sp) with the model's (tm, sm). Without
    `modelSelected` the model fails whatever the numbers say: a plug-in that cannot be told
    which model to play proves nothing, even when it happens to sound like one. */
ModelComparison compareWithModel (const ToneResult& tp, const ToneResult& tm, const SweepResult& sp,
                                  const SweepResult& sm, bool modelSelected);

/** The report line of one model, line feed included: "ok  " or "FAIL", the model's name and
    the differences. */
std::string comparisonLine (const std::string& modelName, const ModelComparison& c);

} // namespace kelvo::cli
