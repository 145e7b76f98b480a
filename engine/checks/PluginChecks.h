#pragma once

#include "Device.h"

#include <string>
#include <vector>

/** Six checks for faults that make a plug-in unfit for real-time use. Each drives one device
    offline on the calling thread and returns one CheckResult; whatever the device outputs
    ends in a verdict. */
namespace kelvo
{

/** The outcome of one check. */
struct CheckResult
{
    enum Verdict { pass = 0, warn = 1, fail = 2, unknown = 3 };

    std::string id;         // the check's id (CheckNames.h)
    std::string name;       // its Russian display name (CheckNames.h)
    int verdict = unknown;
    double value = 0.0;     // the check's number
    std::string detail_ru;
    std::string detail_en;
};

/** Two identical runs of program material; value = their difference in dB re peak, or
    kExactNullDb when bit-exact (the tolerance the block and state checks allow). */
CheckResult checkDeterminism (Device& device, double fs);

/** Six extreme signals; value = how many gave a non-finite output sample. */
CheckResult checkFinite (Device& device, double fs);

/** Blocks of 512 against random sizes 1 to 1024; value = difference in dB re peak, or
    kExactNullDb when bit-exact. */
CheckResult checkBlockInvariance (Device& device, double fs, double tolerance);

/** Material on the left, silence on the right; value = right energy re left in dB, or
    kExactNullDb when the right channel is digital silence. A left output below the detection
    floor of the left input (DetectionFloor.h) is no reference: the right energy is then given
    re the input's, and the details say the left output was silent. Always passes. */
CheckResult checkCrosstalk (Device& device, double fs);

/** Block time on a decaying tail against the tone before it; value = their ratio. */
CheckResult checkDenormals (Device& device, double fs, int blockSize);

/** Allocations made by the calling thread inside process(); value = their count. */
CheckResult checkAllocations (Device& device, double fs, int blockSize);

namespace detail
{
    /** A level as whole decibels: "−63 дБ" (U+2212 for negatives, halves away from zero). */
    std::string db (double level);

    /** The same in English: "−63 dB". */
    std::string dbEn (double level);

    /** The largest |a - b| over every channel and sample of `a`. A sample that is not a number
        in one output only (or infinite with different signs) makes the difference infinite,
        so output that turns NaN in one run only never reads as identical. */
    double outputDifference (const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b);

    /** The largest |a| over every channel and sample (NaN ignored). */
    double outputPeak (const std::vector<std::vector<double>>& a);

    /** A difference `result.value` dB re peak that lies at most 6 dB above the plug-in's own
        run-to-run difference (`tolerance`, the determinism check's value) is not the plug-in's
        fault: the result passes and its details say why. An infinite run-to-run difference
        (NaN in one run only) excuses nothing. */
    void excuseRunToRunVariation (CheckResult& result, double tolerance);

    /** `result` as a check that ran no block (at a very low sample rate its signal is shorter
        than one block) reports it: verdict unknown, value 0, details saying so. Having seen
        nothing of the device, it judges nothing. */
    CheckResult nothingProcessed (CheckResult result);

    /** A difference in dB re a peak: amplitudeDb (d / max(1e-12, peak)) (Decibels.h); +inf
        for an infinite difference. */
    double relativeLevel (double difference, double peak);
}

} // namespace kelvo
