#pragma once

#include "Device.h"

#include <vector>

/** Measurements of a dynamics processor: its static input/output curve and the summary of
    it (knee, ratio, make-up gain), and its time behaviour when the level steps up and back
    down (gain-change track, attack and release times).

    Levels are dBFS of a sine's peak (amplitude 1.0 = 0 dBFS). Times that cannot be
    determined are -1. */
namespace kelvo
{

/** One point of the static curve. */
struct StaticPoint
{
    double in = 0.0;     // input level of the test tone, dBFS
    double out = 0.0;    // output level of the fundamental, dBFS: 20 log10(max(1e-30, amplitude))
    bool steady = false; // the tone's last two frames agreed within 0.01 dB
};

/** What the static curve says about the device. */
struct StaticSummary
{
    double knee_db = 0.0;    // input level where the gain has dropped by 1 dB; 0 when it never does
    double ratio = 0.0;      // compression ratio above the knee; 0 when fewer than two points lie
                             // 3 dB or more into compression, 100 when the output stays flat
    double makeup_db = 0.0;  // gain of the lowest-level point: its out - in
    bool compresses = false; // the gain drops by at least 1 dB somewhere on the curve
};

/** The gain-change track around a level step and the times read from it. */
struct TimingResult
{
    std::vector<double> t;       // time of each track point (centre of its window), s
    std::vector<double> gr_db;   // gain reduction over the window: 10 log10(E_in / E_out), dB,
                                 // positive when the device attenuates
    double attack_ms = -1.0;     // after the step up, until 63.2 % of the change is covered
    double release_ms = -1.0;    // the same after the step down
    double attack1090_ms = -1.0; // from the 10 % to the 90 % point of the change, step up
    double release1090_ms = -1.0;// the same, step down
};

/** The static curve: the output level of the fundamental of a coherent sine near `freq` at
    the input levels fromDb, fromDb + stepDb, ... up to `toDb` dBFS peak, reached by repeated
    addition (a last level that rounding puts up to 1e-9 dB past toDb still counts). Each
    level is a fresh measureTone() with a 16384-point frame after `seconds` of settling, in
    blocks of 512 whatever the caller's block size. fromDb above toDb gives no points; a
    step that does not advance the level (zero, negative, undefined, or lost in rounding)
    measures fromDb alone, and unbounded levels give no points, so the walk always ends. */
std::vector<StaticPoint> measureStatic (Device& device, double fs, double freq, double fromDb, double toDb,
                                        double stepDb, double seconds);

/** Knee, ratio, make-up gain and whether the curve compresses, from the points of a static
    curve in ascending input order. The gain drop of a point is measured against the first
    (lowest-level) point; the knee is interpolated where the drop reaches 1 dB; the ratio is
    the inverse of the least-squares slope of the points 3 dB or more into compression.
    Fewer than three points give the all-zero summary. The steady flags are not used. */
StaticSummary summarizeStatic (const std::vector<StaticPoint>& points);

/** Steps a sine of `period` samples from lowDb to highDb and back: lowSeconds low,
    highSeconds high, tailSeconds low again; runs it through `device` (block size 512, two
    channels, first output channel used) and tracks the gain reduction over windows of one
    period, a quarter period apart. A device whose gain reduction changes by less than 0.5 dB
    at both steps shows no dynamics: all four times are -1, the track is still returned.
    The sine restarts its phase every `period` samples, so every window holds whole cycles.
    `period` must be at least 4 samples (callers pass 48); a shorter one, or a signal
    shorter than one period, gives an empty track and -1 for every time. */
TimingResult measureTiming (Device& device, double fs, double lowDb, double highDb, double lowSeconds,
                            double highSeconds, double tailSeconds, int period);

} // namespace kelvo
