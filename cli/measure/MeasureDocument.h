#pragma once

#include "DynamicsMeasurement.h"
#include "ImdMeasurement.h"
#include "IrMeasurement.h"
#include "JsonWriting.h"
#include "PerfMeasurement.h"
#include "ScopeMeasurement.h"
#include "Sweep2DMeasurement.h"
#include "SweepMeasurement.h"
#include "ThdCurve.h"
#include "ToneAnalysis.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

/** The JSON measurement document: one function per kind of record, each giving the JSON
    value its key holds, with the keys of every object in the document's order. Every key is
    spelt as the document's one description gives it (DocumentKeys.h), which the plug-in's
    reader reads by; the document opens with its format number. The measure command runs the
    groups and sets the keys of the document in run order.

    Where a reading lay below the engine's detection floor, the object says so with
    "below_floor", copied from the engine's own record (a tone's, the IMD measurement's, the
    sweep's, ...): one bool for an object that is one reading, one per point for an object of
    point lists. The reader is never left to infer it from the figures.

    Levels are written as amplitudeDb() of the records' linear ratios. Arrays of doubles go
    through arr(), so a point that was not measured (NaN) or is infinite reads -999; a single
    double that is not finite is written as null. A value the measurement could not determine
    is null too: a ratio or make-up gain (NaN in the records), a time or RT60 (-1 in the
    records), a latency of a response without output. */
namespace kelvo::cli
{

/** What the document's first keys say about the run. */
struct DocumentHead
{
    std::string plugin;    // name() of the measured device (the difference device with --diff)
    int slots = 0;         // slots of chain A
    juce::String channel;  // the --channel= text as given
    bool diff = false;     // a difference measurement: "diff", "lat_a" and "lat_b" are written
    std::optional<int> latencyA; // measured latency of chain A, whole samples; none when it
                                 // gave no output
    std::optional<int> latencyB; // the same for chain B
    juce::String file;     // the positional argument as given
    double fs = 0.0;
    int block = 0;
    double level = 0.0;    // test level, dBFS
    juce::String measuredAt;
    juce::Array<juce::var> passedThrough;  // slots that leave a channel unprocessed (passedThrough())
};

/** The top-level object with its keys "format" (the current format number), "plugin" ...
    "measured_at", then "passed_through" when a slot leaves a channel unprocessed; the groups'
    keys follow. */
JsonObject documentHead (const DocumentHead& head);

/** One tone of "tones", after its detection limits and method floor were set from the
    identity reference. */
juce::var toneObject (const ToneResult& tone);

/** "imd": the chain's SMPTE measurement after the reference limits. */
juce::var imdObject (const ImdResult& imd);

/** "imd_curve": the test levels (dBFS) and the measurement at each of them. */
juce::var imdCurveObject (const std::vector<double>& levels, const std::vector<ImdResult>& curve);

/** "static": the static curve and its summary; the output of a point without output
    (isSilent()) is written as not measured, and each point's "below_floor" is
    outputBelowFloor(). */
juce::var staticObject (const std::vector<StaticPoint>& curve, const StaticSummary& summary);

/** The level step the attack/release timing played: levels in dBFS, the times of the step
    up and the step down in seconds. */
struct TimingStep
{
    double low = 0.0, high = 0.0;
    double up = 0.0, down = 0.0;
};

/** "timing": the gain-change track, thinned to at most about 900 points, its times, and the
    resolution they were read at. */
juce::var timingObject (const TimingResult& timing, const TimingStep& step);

/** "thd_curve": the stepped-tone THD and aliasing; a point without harmonics in band has no
    THD limit (-999). */
juce::var thdCurveObject (const ThdCurve& curve);

/** "sweep": the linear response, THD per frequency, its validity and the latencies. */
juce::var sweepObject (const SweepResult& sweep);

/** "hammer": the Hammerstein kernels of orders 1 ... hammer_orders after masking against the
    reference (masked points are NaN, so -999). */
juce::var hammerObject (const SweepResult& kernels);

/** The four waveforms of the scope at one frequency, in the order sine, square, saw,
    triangle (the order of kelvo::Wave). */
struct ScopeSet
{
    double freq = 0.0;
    std::array<ScopeResult, 4> waves;
};

/** "scope": one object per frequency and the latency the output was aligned by; null when
    the chain gave no output to measure a latency from (the output is then not shifted). */
juce::var scopeObject (const std::vector<ScopeSet>& sets, std::optional<int> latency);

/** "perf_curve": block sizes and the times in percent of each block's budget. */
juce::var perfCurveObject (const std::vector<PerfPoint>& curve);

/** One decay curve: "band", "rt60", "rt_from", "t", "edc_db"; used for "broad" and every band. */
juce::var decayObject (const DecayCurve& decay);

/** "ir": length, truncation, envelope, the broadband decay and the octave bands. */
juce::var irObject (const IrResult& ir);

/** "sweep2d": the grid's shape and sweep, and every cell as a whole dB value (clamped below
    at kLowestShownDb, NaN read as it, rounded half to even). */
juce::var sweep2dObject (const Sweep2D& grid);

} // namespace kelvo::cli
