#include "MeasureDocument.h"

#include "MeasureValues.h"
#include "NotMeasured.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvo::cli
{

namespace
{
    juce::String text (const std::string& utf8Text) { return juce::String::fromUTF8 (utf8Text.c_str()); }

    /** One array per order 1 ... orders; an order the record has no row for is empty. */
    juce::var byOrder (const std::vector<std::vector<double>>& rows, int orders)
    {
        juce::Array<juce::var> list;
        for (int k = 1; k <= orders; ++k)
            list.add (arr ((size_t) k < rows.size() ? rows[(size_t) k] : std::vector<double>()));
        return juce::var (std::move (list));
    }

    /** A whole number, or null when there is none. */
    juce::var intOrNull (std::optional<int> value)
    {
        return value ? juce::var (*value) : juce::var();
    }

    /** A time or RT60 the engine marks as undetermined with -1: null. */
    juce::var nullIfNegative (double value)
    {
        return value >= 0.0 ? juce::var (value) : juce::var();
    }

    juce::var scopeTrace (const ScopeResult& scope)
    {
        return JsonObject()
            .set ("in", arr (scope.in))
            .set ("out", arr (scope.out))
            .set ("period", (int) scope.period);
    }
}

JsonObject documentHead (const DocumentHead& head)
{
    JsonObject document;
    document.set ("plugin", text (head.plugin))
        .set ("slots", head.slots)
        .set ("channel", head.channel);

    if (head.diff)
        document.set ("diff", true)
            .set ("lat_a", intOrNull (head.latencyA))
            .set ("lat_b", intOrNull (head.latencyB));

    document.set ("file", head.file)
        .set ("fs", head.fs)
        .set ("block", head.block)
        .set ("level", head.level)
        .set ("measured_at", head.measuredAt);

    // Said only when a slot plays part of the pair; the plug-in's reader does not use it.
    if (! head.passedThrough.isEmpty())
        document.set ("passed_through", head.passedThrough);
    return document;
}

juce::var toneObject (const ToneResult& tone)
{
    // Harmonic orders 2 ... 11, as far as the analysis has them.
    std::vector<double> harmonics;
    for (size_t k = 2; k <= 11 && k < tone.harmonics.size(); ++k)
        harmonics.push_back (amplitudeDb (tone.harmonics[k] / tone.amplitude));

    juce::Array<juce::var> products;
    for (const auto& p : tone.products)
        products.add (JsonObject().set ("n", p.n).set ("f", p.f).set ("db", p.db).set ("alias", p.alias));

    return JsonObject()
        .set ("freq", tone.freq)
        .set ("gain_db", tone.gain_db)
        .set ("thd_f_db", amplitudeDb (tone.thd_f))
        .set ("thd_r_db", amplitudeDb (tone.thd_r))
        .set ("thdn_db", amplitudeDb (tone.thdn))
        .set ("aliasing_db", amplitudeDb (tone.aliasing))
        .set ("noise_db", amplitudeDb (tone.noise))
        .set ("harmonics_in_band", tone.harmonics_in_band)
        .set ("steady", tone.steady)
        .set ("drift_db", tone.drift_db)
        .set ("harmonics_db", arr (harmonics))
        .set ("spec_f", arr (tone.spec_f))
        .set ("spec_db", arr (tone.spec_db))
        .set ("products", products)
        .set ("method_floor_db", tone.method_floor_db)
        .set ("thd_detected", tone.thd_detected)
        .set ("thd_limit_db", amplitudeDb (tone.thd_limit))
        .set ("aliasing_detected", tone.aliasing_detected)
        .set ("aliasing_limit_db", amplitudeDb (tone.aliasing_limit));
}

juce::var imdObject (const ImdResult& imd)
{
    juce::Array<juce::var> sides;
    for (const auto& s : imd.sides)
        sides.add (JsonObject().set ("n", s.n).set ("f", s.f).set ("db", s.db));

    return JsonObject()
        .set ("f1", imd.f1)
        .set ("f2", imd.f2)
        .set ("level", imd.level)
        .set ("db", amplitudeDb (imd.imd))
        .set ("limit_db", amplitudeDb (imd.limit))
        .set ("detected", imd.detected)
        .set ("sides", sides)
        .set ("spec_f", arr (imd.spec_f))
        .set ("spec_db", arr (imd.spec_db))
        .set ("zoom_f", arr (imd.zoom_f))
        .set ("zoom_db", arr (imd.zoom_db));
}

juce::var imdCurveObject (const std::vector<double>& testLevels, const std::vector<ImdResult>& curve)
{
    std::vector<double> db, limit;
    std::vector<bool> detected;
    for (const auto& point : curve)
    {
        db.push_back (amplitudeDb (point.imd));
        limit.push_back (amplitudeDb (point.limit));
        detected.push_back (point.detected);
    }

    return JsonObject()
        .set ("levels", arr (testLevels))
        .set ("db", arr (db))
        .set ("limit_db", arr (limit))
        .set ("detected", bools (detected));
}

juce::var staticObject (const std::vector<StaticPoint>& curve, const StaticSummary& summary)
{
    std::vector<double> in, out;
    std::vector<bool> steady;
    for (const auto& point : curve)
    {
        in.push_back (point.in);
        out.push_back (isSilent (point) ? std::numeric_limits<double>::quiet_NaN() : point.out);
        steady.push_back (point.steady);
    }

    return JsonObject()
        .set ("in", arr (in))
        .set ("out", arr (out))
        .set ("steady", bools (steady))
        .set ("compresses", summary.compresses)
        .set ("knee_db", summary.knee_db)
        .set ("ratio", summary.ratio)
        .set ("makeup_db", summary.makeup_db);
}

juce::var timingObject (const TimingResult& timing, const TimingStep& step)
{
    // The track has a point every quarter period; about 900 of them are plenty to draw.
    const size_t n = std::min (timing.t.size(), timing.gr_db.size());
    const size_t stride = std::max<size_t> (1, n / 900);
    std::vector<double> t, gr;
    for (size_t i = 0; i < n; i += stride)
    {
        t.push_back (timing.t[i]);
        gr.push_back (timing.gr_db[i]);
    }

    return JsonObject()
        .set ("t", arr (t))
        .set ("gr_db", arr (gr))
        .set ("low", step.low)
        .set ("high", step.high)
        .set ("t_up", step.up)
        .set ("t_down", step.down)
        .set ("attack_ms", nullIfNegative (timing.attack_ms))
        .set ("release_ms", nullIfNegative (timing.release_ms))
        .set ("attack1090_ms", nullIfNegative (timing.attack1090_ms))
        .set ("release1090_ms", nullIfNegative (timing.release1090_ms))
        .set ("resolution_ms", timing.resolution_ms);
}

juce::var thdCurveObject (const ThdCurve& curve)
{
    // Without a harmonic below Nyquist there is nothing the limit could apply to.
    std::vector<double> thdLimit = curve.thd_limit_db;
    for (size_t i = 0; i < thdLimit.size() && i < curve.harmonics_in_band.size(); ++i)
        if (curve.harmonics_in_band[i] == 0)
            thdLimit[i] = kNotMeasured;

    return JsonObject()
        .set ("freqs", arr (curve.freqs))
        .set ("thd_db", arr (curve.thd_db))
        .set ("aliasing_db", arr (curve.aliasing_db))
        .set ("thd_limit_db", arr (thdLimit))
        .set ("aliasing_limit_db", arr (curve.aliasing_limit_db))
        .set ("thd_detected", bools (curve.thd_detected))
        .set ("aliasing_detected", bools (curve.aliasing_detected));
}

juce::var sweepObject (const SweepResult& sweep)
{
    return JsonObject()
        .set ("freqs", arr (sweep.freqs))
        .set ("mag_db", arr (sweep.mag_db))
        .set ("phase_deg", arr (sweep.phase_deg))
        .set ("thd_db", arr (sweep.thd_db))
        .set ("thd_valid", bools (sweep.thd_valid))
        .set ("latency_measured", sweep.latency_measured)
        .set ("latency_reported", sweep.latency_reported);
}

juce::var hammerObject (const SweepResult& kernels)
{
    constexpr double kRangeDb = 40.0; // how far below the strongest kernel the kernels are shown

    return JsonObject()
        .set ("freqs", arr (kernels.freqs))
        .set ("hammer_db", byOrder (kernels.hammer_db, kernels.hammer_orders))
        .set ("hammer_phase", byOrder (kernels.hammer_phase, kernels.hammer_orders))
        .set ("hammer_limit_db", byOrder (kernels.hammer_limit_db, kernels.hammer_orders))
        .set ("hammer_range_db", kRangeDb);
}

juce::var scopeObject (const std::vector<ScopeSet>& sets, std::optional<int> latency)
{
    juce::Array<juce::var> freqs;
    for (const auto& set : sets)
        freqs.add (JsonObject()
                       .set ("freq", set.freq)
                       .set ("sine", scopeTrace (set.waves[0]))
                       .set ("square", scopeTrace (set.waves[1]))
                       .set ("saw", scopeTrace (set.waves[2]))
                       .set ("triangle", scopeTrace (set.waves[3])));

    return JsonObject()
        .set ("freqs", freqs)
        .set ("latency", intOrNull (latency));
}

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

    return JsonObject()
        .set ("blocks", arr (blocks))
        .set ("p50_pct", arr (p50))
        .set ("p99_pct", arr (p99))
        .set ("max_pct", arr (max));
}

juce::var decayObject (const DecayCurve& decay)
{
    return JsonObject()
        .set ("band", decay.band)
        .set ("rt60", nullIfNegative (decay.rt60))
        .set ("rt_from", (int) decay.rt_from)
        .set ("t", arr (decay.t))
        .set ("edc_db", arr (decay.edc_db));
}

juce::var irObject (const IrResult& ir)
{
    juce::Array<juce::var> bands;
    for (const auto& band : ir.bands)
        bands.add (decayObject (band));

    return JsonObject()
        .set ("length", ir.length)
        .set ("trunc", ir.trunc)
        .set ("env_t", arr (ir.env_t))
        .set ("env_db", arr (ir.env_db))
        .set ("broad", decayObject (ir.broad))
        .set ("bands", bands);
}

juce::var sweep2dObject (const Sweep2D& grid)
{
    juce::Array<juce::var> cells;
    cells.ensureStorageAllocated ((int) grid.db.size());
    for (float cell : grid.db)
    {
        // NaN fails the comparison and is clamped with the quiet cells.
        const double clamped = cell >= (float) kLowestShownDb ? (double) cell : kLowestShownDb;
        cells.add ((int) std::nearbyint (clamped)); // the default rounding mode: half to even
    }

    return JsonObject()
        .set ("cols", (int) grid.cols)
        .set ("rows", (int) grid.rows)
        .set ("f0", grid.f0)
        .set ("f1", grid.f1)
        .set ("seconds", grid.seconds)
        .set ("sweep_f", arr (grid.sweep_f))
        .set ("db", cells);
}

} // namespace kelvo::cli
