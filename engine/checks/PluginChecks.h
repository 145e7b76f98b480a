#pragma once

#include "CheckResult.h"
#include "Device.h"

#include <string>

/** The checks that judge a device by its processing alone, for faults that make a plug-in
    unfit for real-time use. Each drives one device offline on the calling thread and returns
    one CheckResult; whatever the device outputs ends in a verdict. The state round trip,
    which needs the hosted plug-ins themselves, is StateRoundTrip.h; every check of the list
    on one chain, in run order, is AllChecks.h. */
namespace kelvo
{

/** Two identical runs of program material; value = their difference in dB re peak, or
    kExactNullDb when bit-exact (the tolerance the block and state checks allow). Any
    difference is a warning (kRunToRunVerdicts, RunDifference.h). */
CheckResult checkDeterminism (Device& device, double fs);

/** Six extreme signals; value = how many gave a non-finite output sample. */
CheckResult checkFinite (Device& device, double fs);

/** Blocks of 512 against random sizes 1 to 1024; value = difference in dB re peak, or
    kExactNullDb when bit-exact; judged by kBlockSizeVerdicts (RunDifference.h) and excused
    within `tolerance`, the determinism check's value, + 6 dB. */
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

    /** `result` as a check that ran no block (at a very low sample rate its signal is shorter
        than one block) reports it: verdict unknown, value 0, details saying so. Having seen
        nothing of the device, it judges nothing. */
    CheckResult nothingProcessed (CheckResult result);
}

} // namespace kelvo
