#pragma once

#include "Device.h"
#include "MemoryNeed.h"

#include <limits>
#include <vector>

/** Measurements of a dynamics processor: its static input/output curve and the summary of
    it (knee, ratio, make-up gain), and its time behaviour when the level steps up and back
    down (gain-change track, attack and release times).

    Levels are dBFS of a sine's peak (amplitude 1.0 = 0 dBFS). Times that cannot be
    determined are -1; a ratio, make-up gain or gain change that cannot be determined is NaN.
    An output below the detection floor (DetectionFloor.h) is no output: it takes no part in a
    summary. */
namespace kelvo
{

/** One point of the static curve. */
struct StaticPoint
{
    double in = 0.0;     // input level of the test tone, dBFS
    double out = 0.0;    // output level of the fundamental, dBFS: amplitudeDb (amplitude)
    bool steady = false; // the tone's last two frames agreed within 0.01 dB
};

/** Whether a point's output lies below the detection floor of its input: the device gave no
    output there. */
bool outputBelowFloor (const StaticPoint& point);

/** Whether a point has no output to read: it lies below the detection floor, or its output
    is no number at all (a broken output). Such a point takes no part in a summary. */
bool isSilent (const StaticPoint& point);

/** The ratio given to a flat top (a limiter): the rule's cap, not a measured figure. It says
    only that the ratio is at least this steep, and is written out as "≥ 1:100". */
inline constexpr double kRatioCap = 100.0;

/** What the static curve says about the device, read from the points that have output. */
struct StaticSummary
{
    double knee_db = 0.0;    // input level where the gain has dropped by 1 dB; 0 when it never does
    double ratio = std::numeric_limits<double>::quiet_NaN();
                             // compression ratio above the knee, kRatioCap when the output stays flat;
                             // NaN when fewer than two points lie 3 dB or more into compression
                             // or when the output falls there
    double makeup_db = std::numeric_limits<double>::quiet_NaN();
                             // the gain where the device does not act, which a reduction is
                             // read from: that of the lowest-level point with output (its
                             // out - in), or for a device whose gain rises 1 dB or more above
                             // it (a gate, an expander) the largest gain; NaN when no point
                             // has output
    bool compresses = false; // the gain drops by at least 1 dB somewhere on the curve
};

/** The gain-change track around a level step and the times read from it. */
struct TimingResult
{
    std::vector<double> t;       // time of each track point (centre of its window), s
    std::vector<double> gr_db;   // gain reduction over the window: 10 log10(E_in / E_out), dB,
                                 // positive when the device attenuates
    std::vector<bool> below_floor; // per window: its output lay below the detection floor of its
                                   // input, so it has no gain change (NaN)
    double attack_ms = -1.0;     // after the step up, until 63.2 % of the change is covered
    double release_ms = -1.0;    // the same after the step down
    double attack1090_ms = -1.0; // from the 10 % to the 90 % point of the change, step up
    double release1090_ms = -1.0;// the same, step down
    double resolution_ms = std::numeric_limits<double>::quiet_NaN();
                                 // the earliest a crossing can be found after either step: a
                                 // time at or below it says only that the device reacted within
                                 // it; NaN when the track has no point after a step
    bool no_response = false;    // the gain reduction changed by less than 0.5 dB at both steps:
                                 // the device did not react (its times are -1 for that reason,
                                 // not because they could not be read)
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
    curve in ascending input order. Silent points (isSilent()) are left out: a gate's closed
    range neither sets the make-up gain nor counts as compression, and the gain of a gate's
    attenuated low points is not its make-up gain (StaticSummary::makeup_db). The gain drop of
    a point is measured against the first (lowest-level) point with output; the knee is interpolated where
    the drop reaches 1 dB; the ratio is the inverse of the least-squares slope of the points 3 dB
    or more into compression, kRatioCap for a flat top (|slope| at most 0.001) and undetermined for a
    falling one. Fewer than three points with output compress nothing and give no ratio. The
    steady flags are not used. */
StaticSummary summarizeStatic (const std::vector<StaticPoint>& points);

/** Steps a sine of `period` samples from lowDb to highDb and back: lowSeconds low,
    highSeconds high, tailSeconds low again; runs it through `device` (block size 512, two
    channels, first output channel used) and tracks the gain reduction over windows of one
    period, a quarter period apart. A window whose output lies below the detection floor has no
    gain change (NaN). A device whose gain reduction changes by less than 0.5 dB at both steps
    shows no dynamics (TimingResult::no_response), and one that is silent where the change is
    read has none that can be read: all four times are -1, the track is still returned. A time is where the track
    passes its level (63.2 %, 10 % or 90 % of the change) and stays past it until the next
    step or the end: a transient that crosses and comes back is not where the change is made.
    The sine restarts its phase every `period` samples, so every window holds whole cycles.
    `period` must be at least 4 samples (callers pass 48); a shorter one, or a signal
    shorter than one period, gives an empty track and -1 for every time. */
TimingResult measureTiming (Device& device, double fs, double lowDb, double highDb, double lowSeconds,
                            double highSeconds, double tailSeconds, int period);

/** What measureStatic() needs with `seconds` of settling per level (MemoryNeed.h): one tone at
    a time. The levels and the frequency do not matter. */
MemoryNeed staticMemoryNeed (double fs, double seconds);

/** What measureTiming() with these durations needs: the stepped sine, the device's output and
    the track of windows a quarter `period` apart. The levels do not matter. */
MemoryNeed timingMemoryNeed (double fs, double lowSeconds, double highSeconds, double tailSeconds, int period);

} // namespace kelvo
