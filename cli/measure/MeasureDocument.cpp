/*
 * Turns the engine's result records into the JSON values of the measurement document:
 * documentHead() makes the top-level object, and each other function builds the value of one key.
 * The measure steps call them as they run and set the results into that object. The helpers share
 * three rules. Absent values (a missing latency, a negative time) become JSON null. Vectors go
 * through arr() or bools(). Linear ratios become dB through amplitudeDb(). No function keeps
 * state, so the order of calls only decides the order of keys in the document.
 */
#include "MeasureDocument.h"

#include "DocumentKeys.h"
#include "Hammerstein.h"
#include "MeasureValues.h"
#include "NotMeasured.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvo::cli
{

namespace keys = kelvo::doc;

namespace
{
    // The engine's names are UTF-8 std::strings; fromUTF8 keeps non-ASCII plug-in names intact in
    // the JSON.
    juce::String text (const std::string& utf8Text) { return juce::String::fromUTF8 (utf8Text.c_str()); }

    /** One array per order 1 ... orders; an order the record has no row for is empty. */
    juce::var byOrder (const std::vector<std::vector<double>>& rows, int orders)
    {
        // Row k of the record is order k, so rows[0] is never written. With orders 3 and only rows
        // 0..2, orders 1 and 2 get rows[1] and rows[2], and order 3 gets an empty array rather
        // than being left out.
        juce::Array<juce::var> list;
        for (int k = 1; k <= orders; ++k)
            list.add (arr ((size_t) k < rows.size() ? rows[(size_t) k] : std::vector<double>()));
        return juce::var (std::move (list));
    }

    /** A whole number, or null when there is none. */
    juce::var intOrNull (std::optional<int> value)
    {
        // An absent optional becomes a default var, which JSON writes as null.
        return value ? juce::var (*value) : juce::var();
    }

    /** A time or RT60 the engine marks as undetermined with -1: null. */
    juce::var nullIfNegative (double value)
    {
        // Zero is a real time and is kept; only negative values, such as the engine's -1, become
        // null.
        return value >= 0.0 ? juce::var (value) : juce::var();
    }

    juce::var scopeTrace (const ScopeResult& scope)
    {
        // The period is cast to int, so the trace's period is written as a whole number.
        return JsonObject()
            .set (keys::scopeTrace::kIn, arr (scope.in))
            .set (keys::scopeTrace::kOut, arr (scope.out))
            .set (keys::scopeTrace::kPeriod, (int) scope.period);
    }
}

// Keys are written in insertion order, so the format number comes first and the run description
// follows before any group's keys.
JsonObject documentHead (const DocumentHead& head)
{
    JsonObject document;
    document.set (keys::kFormat, keys::kCurrentFormat)
        .set (keys::head::kPlugin, text (head.plugin))
        .set (keys::measure::kSlots, head.slots)
        .set (keys::measure::kChannel, head.channel);

    // A missing latency writes null for its key; the keys themselves are present whenever diff is
    // set.
    if (head.diff)
        document.set (keys::measure::kDiff, true)
            .set (keys::measure::kLatA, intOrNull (head.latencyA))
            .set (keys::measure::kLatB, intOrNull (head.latencyB));

    // The rest of the head is written after the diff keys, so a difference document has "diff",
    // "lat_a" and "lat_b" right after "channel".
    document.set (keys::head::kFile, head.file)
        .set (keys::head::kFs, head.fs)
        .set (keys::measure::kBlock, head.block)
        .set (keys::measure::kLevel, head.level)
        .set (keys::head::kMeasuredAt, head.measuredAt);

    // Said only when a slot plays part of the pair; the plug-in's reader does not use it.
    if (! head.passedThrough.isEmpty())
        document.set (keys::head::kPassedThrough, head.passedThrough);
    return document;
}

juce::var toneObject (const ToneResult& tone)
{
    // Harmonic orders 2 ... 11, as far as the analysis has them.
    std::vector<double> harmonics;
    for (size_t k = 2; k <= 11 && k < tone.harmonics.size(); ++k)
        harmonics.push_back (amplitudeDb (tone.harmonics[k] / tone.amplitude));

    // Each intermodulation or alias product keeps its order n, frequency, level and whether it is
    // an alias, in the record's order.
    juce::Array<juce::var> products;
    for (const auto& p : tone.products)
        products.add (JsonObject()
                          .set (keys::product::kN, p.n)
                          .set (keys::product::kF, p.f)
                          .set (keys::product::kDb, p.db)
                          .set (keys::product::kAlias, p.alias));

    namespace k = keys::tone;
    return JsonObject()
        .set (k::kFreq, tone.freq)
        .set (k::kGainDb, tone.gain_db)
        .set (k::kThdFDb, amplitudeDb (tone.thd_f))
        .set (k::kThdRDb, amplitudeDb (tone.thd_r))
        .set (k::kThdnDb, amplitudeDb (tone.thdn))
        .set (k::kAliasingDb, amplitudeDb (tone.aliasing))
        .set (k::kNoiseDb, amplitudeDb (tone.noise))
        .set (k::kHarmonicsInBand, tone.harmonics_in_band)
        .set (k::kSteady, tone.steady)
        .set (k::kDriftDb, tone.drift_db)
        .set (k::kHarmonicsDb, arr (harmonics))
        .set (k::kSpecF, arr (tone.spec_f))
        .set (k::kSpecDb, arr (tone.spec_db))
        .set (k::kProducts, products)
        .set (k::kMethodFloorDb, tone.method_floor_db)
        .set (k::kThdDetected, tone.thd_detected)
        .set (k::kThdLimitDb, amplitudeDb (tone.thd_limit))
        .set (k::kAliasingDetected, tone.aliasing_detected)
        .set (k::kAliasingLimitDb, amplitudeDb (tone.aliasing_limit))
        .set (k::kBelowFloor, tone.below_floor);
}

// The curve keys are written after the single SMPTE reading, and both the IMD figure and its limit
// are converted to dB.
juce::var imdObject (const ImdResult& imd)
{
    juce::Array<juce::var> sides;
    for (const auto& s : imd.sides)
        sides.add (JsonObject().set (keys::side::kN, s.n).set (keys::side::kF, s.f).set (keys::side::kDb, s.db));

    namespace k = keys::imd;
    return JsonObject()
        .set (k::kF1, imd.f1)
        .set (k::kF2, imd.f2)
        .set (k::kLevel, imd.level)
        .set (k::kDb, amplitudeDb (imd.imd))
        .set (k::kLimitDb, amplitudeDb (imd.limit))
        .set (k::kDetected, imd.detected)
        .set (k::kSides, sides)
        .set (k::kSpecF, arr (imd.spec_f))
        .set (k::kSpecDb, arr (imd.spec_db))
        .set (k::kZoomF, arr (imd.zoom_f))
        .set (k::kZoomDb, arr (imd.zoom_db))
        .set (k::kBelowFloor, imd.below_floor);
}

// Five parallel arrays indexed by curve point. The levels are written as passed and are not
// checked against the curve's length, so the caller must pass one level per point.
juce::var imdCurveObject (const std::vector<double>& testLevels, const std::vector<ImdResult>& curve)
{
    std::vector<double> db, limit;
    std::vector<bool> detected, belowFloor;
    for (const auto& point : curve)
    {
        db.push_back (amplitudeDb (point.imd));
        limit.push_back (amplitudeDb (point.limit));
        detected.push_back (point.detected);
        belowFloor.push_back (point.below_floor);
    }

    namespace k = keys::imdCurve;
    return JsonObject()
        .set (k::kLevels, arr (testLevels))
        .set (k::kDb, arr (db))
        .set (k::kLimitDb, arr (limit))
        .set (k::kDetected, bools (detected))
        .set (k::kBelowFloor, bools (belowFloor));
}

// A silent point's output becomes NaN, which arr() writes as -999, while its input level stays, so
// the reader sees the point as not measured.
juce::var staticObject (const std::vector<StaticPoint>& curve, const StaticSummary& summary)
{
    std::vector<double> in, out;
    std::vector<bool> steady, belowFloor;
    for (const auto& point : curve)
    {
        in.push_back (point.in);
        out.push_back (isSilent (point) ? std::numeric_limits<double>::quiet_NaN() : point.out);
        steady.push_back (point.steady);
        belowFloor.push_back (outputBelowFloor (point));
    }

    namespace k = keys::staticCurve;
    return JsonObject()
        .set (k::kIn, arr (in))
        .set (k::kOut, arr (out))
        .set (k::kSteady, bools (steady))
        .set (k::kCompresses, summary.compresses)
        .set (k::kKneeDb, summary.knee_db)
        .set (k::kRatio, summary.ratio)
        .set (k::kMakeupDb, summary.makeup_db)
        .set (k::kBelowFloor, bools (belowFloor));
}

// The stride is the track length divided by 900, rounded down, and never below 1. With 3600 points
// the stride is 4 and 900 are kept; with 1799 the stride is 1 and all 1799 are kept.
juce::var timingObject (const TimingResult& timing, const TimingStep& step)
{
    // The track has a point every quarter period; about 900 of them are plenty to draw.
    const size_t n = std::min (timing.t.size(), timing.gr_db.size());
    // Keeping every stride-th point from index 0 always keeps the first point of the track.
    const size_t stride = std::max<size_t> (1, n / 900);
    std::vector<double> t, gr;
    std::vector<bool> belowFloor;
    for (size_t i = 0; i < n; i += stride)
    {
        t.push_back (timing.t[i]);
        gr.push_back (timing.gr_db[i]);
        // A below-floor list shorter than the track reads false for the points it lacks.
        belowFloor.push_back (i < timing.below_floor.size() && timing.below_floor[i]);
    }

    namespace k = keys::timing;
    return JsonObject()
        .set (k::kT, arr (t))
        .set (k::kGrDb, arr (gr))
        .set (k::kLow, step.low)
        .set (k::kHigh, step.high)
        .set (k::kTUp, step.up)
        .set (k::kTDown, step.down)
        .set (k::kAttackMs, nullIfNegative (timing.attack_ms))
        .set (k::kReleaseMs, nullIfNegative (timing.release_ms))
        .set (k::kAttack1090Ms, nullIfNegative (timing.attack1090_ms))
        .set (k::kRelease1090Ms, nullIfNegative (timing.release1090_ms))
        .set (k::kResolutionMs, timing.resolution_ms)
        .set (k::kBelowFloor, bools (belowFloor))
        .set (k::kNoResponse, timing.no_response);
}

// A copy is changed so that the record itself keeps its limits.
juce::var thdCurveObject (const ThdCurve& curve)
{
    // Without a harmonic below Nyquist there is nothing the limit could apply to.
    std::vector<double> thdLimit = curve.thd_limit_db;
    // The loop stops at the shorter of the two lists; limits past the end of harmonics_in_band are
    // left as measured.
    for (size_t i = 0; i < thdLimit.size() && i < curve.harmonics_in_band.size(); ++i)
        if (curve.harmonics_in_band[i] == 0)
            thdLimit[i] = kNotMeasured;

    namespace k = keys::thdCurve;
    return JsonObject()
        .set (k::kFreqs, arr (curve.freqs))
        .set (k::kThdDb, arr (curve.thd_db))
        .set (k::kAliasingDb, arr (curve.aliasing_db))
        .set (k::kThdLimitDb, arr (thdLimit))
        .set (k::kAliasingLimitDb, arr (curve.aliasing_limit_db))
        .set (k::kThdDetected, bools (curve.thd_detected))
        .set (k::kAliasingDetected, bools (curve.aliasing_detected))
        .set (k::kBelowFloor, bools (curve.below_floor));
}

// Only the figures are written: frequency response, THD with its validity, and both latencies.
juce::var sweepObject (const SweepResult& sweep)
{
    namespace k = keys::sweep;
    return JsonObject()
        .set (k::kFreqs, arr (sweep.freqs))
        .set (k::kMagDb, arr (sweep.mag_db))
        .set (k::kPhaseDeg, arr (sweep.phase_deg))
        .set (k::kThdDb, arr (sweep.thd_db))
        .set (k::kThdValid, bools (sweep.thd_valid))
        .set (k::kLatencyMeasured, sweep.latency_measured)
        .set (k::kLatencyReported, sweep.latency_reported)
        .set (k::kBelowFloor, bools (sweep.below_floor));
}

// The range key is the constant kHammerRangeDb, not something taken from the record. below_floor
// here is one bool for the whole set of kernels.
juce::var hammerObject (const SweepResult& kernels)
{
    namespace k = keys::hammer;
    return JsonObject()
        .set (k::kFreqs, arr (kernels.freqs))
        .set (k::kHammerDb, byOrder (kernels.hammer_db, kernels.hammer_orders))
        .set (k::kHammerPhase, byOrder (kernels.hammer_phase, kernels.hammer_orders))
        .set (k::kHammerLimitDb, byOrder (kernels.hammer_limit_db, kernels.hammer_orders))
        .set (k::kHammerRangeDb, kHammerRangeDb)
        .set (k::kBelowFloor, kernels.hammer_below_floor);
}

// The key of each wave is chosen by its index in kWaves, so the order of waves in ScopeSet must
// match that table.
juce::var scopeObject (const std::vector<ScopeSet>& sets, std::optional<int> latency)
{
    juce::Array<juce::var> freqs;
    for (const auto& set : sets)
    {
        JsonObject frequency;
        frequency.set (keys::scopeFreq::kFreq, set.freq);
        for (size_t w = 0; w < set.waves.size(); ++w)
            frequency.set (keys::scopeFreq::kWaves[w], scopeTrace (set.waves[w]));
        freqs.add (frequency);
    }

    return JsonObject()
        .set (keys::scope::kFreqs, freqs)
        .set (keys::scope::kLatency, intOrNull (latency));
}

// Block sizes are converted to double so that every column goes through the same arr().
juce::var perfCurveObject (const std::vector<PerfPoint>& curve)
{
    std::vector<double> blocks, p50, p99, max;
    for (const auto& point : curve)
    {
        blocks.push_back ((double) point.block);
        p50.push_back (point.p50_pct);
        p99.push_back (point.p99_pct);
        max.push_back (point.max_pct);
    }

    namespace k = keys::perfCurve;
    return JsonObject()
        .set (k::kBlocks, arr (blocks))
        .set (k::kP50Pct, arr (p50))
        .set (k::kP99Pct, arr (p99))
        .set (k::kMaxPct, arr (max));
}

// rt_from is cast to int before it is written.
juce::var decayObject (const DecayCurve& decay)
{
    namespace k = keys::decay;
    return JsonObject()
        .set (k::kBand, decay.band)
        .set (k::kRt60, nullIfNegative (decay.rt60))
        .set (k::kRtFrom, (int) decay.rt_from)
        .set (k::kT, arr (decay.t))
        .set (k::kEdcDb, arr (decay.edc_db));
}

// The broadband curve and every octave band go through the same decayObject(), so they share one
// shape.
juce::var irObject (const IrResult& ir)
{
    juce::Array<juce::var> bands;
    for (const auto& band : ir.bands)
        bands.add (decayObject (band));

    namespace k = keys::ir;
    return JsonObject()
        .set (k::kLength, ir.length)
        .set (k::kTrunc, ir.trunc)
        .set (k::kEnvT, arr (ir.env_t))
        .set (k::kEnvDb, arr (ir.env_db))
        .set (k::kBroad, decayObject (ir.broad))
        .set (k::kBands, bands)
        .set (k::kBelowFloor, ir.below_floor);
}

// Storage is reserved up front because the grid has cols times rows cells, one var per cell.
juce::var sweep2dObject (const Sweep2D& grid)
{
    juce::Array<juce::var> cells;
    cells.ensureStorageAllocated ((int) grid.db.size());
    for (float cell : grid.db)
    {
        // NaN fails the comparison and is clamped with the quiet cells.
        const double clamped = cell >= (float) kLowestShownDb ? (double) cell : kLowestShownDb;
        // With half to even rounding, -2.5 becomes -2 and -3.5 becomes -4; 7.6 becomes 8.
        cells.add ((int) std::nearbyint (clamped)); // the default rounding mode: half to even
    }

    namespace k = keys::sweep2d;
    return JsonObject()
        .set (k::kCols, (int) grid.cols)
        .set (k::kRows, (int) grid.rows)
        .set (k::kF0, grid.f0)
        .set (k::kF1, grid.f1)
        .set (k::kSeconds, grid.seconds)
        .set (k::kSweepF, arr (grid.sweep_f))
        .set (k::kDb, cells)
        .set (k::kBelowFloor, grid.below_floor);
}

} // namespace kelvo::cli
