#pragma once

#include "Decibels.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

/** Everything the view draws for one target (chain A, chain B or A-B), read from the JSON
    documents KelvoCli writes: the measurement groups of a measure document and the rows of a
    check document, as plain values.

    Every record here is a value: copying copies every field and list. A result is filled on
    the worker's thread into a record nobody else can see yet (a fresh one, or a private copy
    of the target's current result), then published as std::shared_ptr<const ChainResult> and
    never changed again, so a render frame holding the pointer draws from it while newer
    results arrive.

    NaN in any list or number means a gap: a value the tool could not measure or determine
    (it writes null, or kNotMeasured in a list), or one that lies below its detection limit.
    The lists the readers take flags from have the tool's marks turned into NaN; the others
    keep them as written, and the plots skip them by the same test (notMeasured(), in the
    engine's NotMeasured.h). Lists of one group are not checked against each other; the views
    cope with lists of different lengths.

    A reading whose output (for A-B, the difference) lay below the tool's detection floor is
    no measurement: the `belowFloor` flags say where, so that a view says so in words instead
    of drawing figures, and the views read nothing else for it. The document says so itself;
    for a document older than its format number the reader infers the flags as it always did
    (MeasureReader.cpp), so such a result file still shows as it did. */
namespace kelvo::ui
{

/** A curve: x and y of equal length as written by the tool. */
struct Series
{
    std::vector<double> x;
    std::vector<double> y;
};

/** One harmonic, or a harmonic folded back below Nyquist, of a test tone. */
struct Product
{
    int32_t n = 0;      // harmonic number
    double f = 0.0;     // where it lies, Hz
    double db = 0.0;    // level re the fundamental, dB
    bool alias = false; // folded back from above Nyquist
};

/** One IMD sideband. */
struct Side
{
    int32_t n = 0;   // signed order
    double f = 0.0;  // Hz
    double db = 0.0; // re the carrier, dB
};

/** One test tone of "tones". */
struct ToneRow
{
    double freq = 0.0;              // Hz
    double gain_db = 0.0;           // the fundamental's level re the tone played, dB
    double thd_f_db = 0.0;          // THD re the fundamental, dB
    double aliasing_db = 0.0;       // dB re the fundamental
    double thd_limit_db = 0.0;      // what the method itself shows on an identity, dB
    double aliasing_limit_db = 0.0;
    bool thd_detected = false;      // above its limit
    bool aliasing_detected = false;
    int32_t harmonics_in_band = 0;  // harmonics below Nyquist
    Series spec;                    // spectrum: Hz, dB
    std::vector<Product> products;
    double method_floor_db = kSilentPowerDb; // the method's own floor for products, dB
    bool belowFloor = false;        // the fundamental lay below the detection floor: no figure
};

/** The SMPTE intermodulation measurement ("imd") and its level sweep ("imd_curve"). */
struct ImdData
{
    /** IMD at each test level of the sweep. */
    struct LevelCurve
    {
        std::vector<double> levels;   // dBFS
        std::vector<double> db;
        std::vector<double> limit_db;
        std::vector<bool> detected;
        std::vector<bool> belowFloor; // the carrier lay below the detection floor at that level
    };

    double f1 = 0.0, f2 = 0.0;  // the two tones, Hz
    double level = 0.0;         // test level, dBFS
    double db = 0.0;            // IMD, dB
    double limit_db = 0.0;      // the method's detection limit, dB
    bool detected = false;
    std::vector<Side> sides;
    Series spec;                // whole spectrum
    Series zoom;                // around the carrier
    LevelCurve levelCurve;
    bool valid = false;         // "imd" was read
    bool belowFloor = false;    // the single measurement's carrier lay below the detection floor
};

/** The static curve ("static") and the attack/release step ("timing") of dynamics. */
struct DynData
{
    std::vector<double> in, out;  // dBFS; an output of NaN: the device gave none at that input
    bool compresses = false;
    double knee_db = 0.0;         // input level where the gain has dropped by 1 dB, dBFS
    double ratio = 0.0;           // slope above the knee, 1:ratio; NaN when undetermined
    double makeup_db = 0.0;       // gain of the lowest point with output; NaN when none has
    std::vector<bool> outBelowFloor; // per point of `out`: the output lay below the detection floor
    std::vector<double> t;        // s
    std::vector<double> gr_db;    // gain change, dB; NaN where the output was silent
    std::vector<bool> grBelowFloor; // per point of `gr_db`: the window's output lay below the floor
    double low = 0.0, high = 0.0; // the step's two levels, dBFS
    double t_up = 1.0;            // when the step goes up, s
    double t_down = 2.0;          // when it goes down again, s
    double attack_ms = 0.0, release_ms = 0.0;         // to 63 % of the change; NaN when none was
                                                      // found
    double attack1090_ms = 0.0, release1090_ms = 0.0; // 10 % to 90 %
    double resolution_ms = std::numeric_limits<double>::quiet_NaN();
                                  // a time at or below it says only that the device reacted
                                  // within it; NaN when the document does not say
    bool noResponse = false;      // the device did not react to the step: its times are NaN
                                  // for that reason, not because they could not be read
    bool valid = false;           // the static curve is not empty
};

/** One waveform of the scope, latency removed. */
struct ScopeWave
{
    std::vector<double> in, out;
    int32_t period = 0; // samples per period
};

/** One decay of the impulse response (broadband or one octave band). */
struct Decay
{
    double band = 0.0;     // octave centre, Hz; 0 for broadband
    double rt60 = 0.0;     // s; not positive (or NaN) when undetermined
    int32_t rt_from = 0;   // 30 or 20: the range it was fitted over; 0 undetermined
    std::vector<double> t;      // s
    std::vector<double> edc_db; // Schroeder curve, dB
};

/** The impulse response ("ir"). */
struct IrData
{
    double length = 0.0;  // s
    double trunc = 0.0;   // where the decay meets the noise, s
    std::vector<double> env_t, env_db;
    Decay broad { 0.0, -1.0, 0, {}, {} }; // rt60 -1: none measured
    std::vector<Decay> bands;
    bool valid = false;   // "ir" was read
    bool belowFloor = false; // the response lay below the detection floor: no decay to read
};

/** Processing cost over block sizes ("perf_curve"), in percent of each block's real-time budget. */
struct PerfCurve
{
    std::vector<double> blocks;
    std::vector<double> p50_pct, p99_pct, max_pct;
    bool valid = false; // "perf_curve" was read
};

/** The 2-D sweep ("sweep2d"): a grid of levels over time (columns) and frequency (rows,
    row 0 lowest). */
struct Sweep2DData
{
    int32_t cols = 0, rows = 0;
    double f0 = 20.0, f1 = 24000.0; // the sweep's range, Hz
    double seconds = 0.0;
    std::vector<double> sweep_f;    // the swept frequency per column, Hz
    std::vector<float> db;          // whole dB re the largest cell, row by row: cell (r, c) at r * cols + c
    bool valid = false;             // cols and rows positive and cols x rows equals the number of cells
    bool belowFloor = false;        // valid, and the output lay below the detection floor (or
                                    // was silent): nothing to show
};

/** One row of a check document's "checks". */
struct CheckRow
{
    juce::String id, verdict, detail_ru, detail_en; // verdict: "pass", "warn", "fail" or "unknown"
    double value = 0.0;
};

/** One row of a check document's "perf". */
struct PerfRow
{
    int32_t block = 0;
    double median_us = 0.0, p99_us = 0.0, max_us = 0.0;
    double headroom = 0.0; // budget over median
};

/** Scope waveforms by test frequency (0 = 100 Hz, 1 = 1 kHz) and waveform (0 sine,
    1 square, 2 saw, 3 triangle). */
using ScopeGrid = std::array<std::array<ScopeWave, 4>, 2>;

/** One target's results; the defaults are those of a record nothing was read into. */
struct ChainResult
{
    juce::String plugin;
    juce::String measured_at;
    juce::String channel = "L";
    double fs = 48000.0;
    double level = -6.0;    // test level, dBFS
    int32_t block = 512;

    Series magnitude;       // Hz, dB
    Series phaseResponse;   // Hz, degrees

    std::vector<double> hammerFreqs;
    std::vector<std::vector<double>> hammer_db;       // one list per order, from order 1
    std::vector<std::vector<double>> hammer_limit_db;
    double hammer_range_db = 40.0;  // how far below the strongest order orders are shown
    bool hammerBelowFloor = false;  // the response lay below the detection floor: no kernel

    double latency_measured = 0.0;  // samples; NaN when the response had no output
    int32_t latency_reported = 0;
    std::vector<bool> magnitudeBelowFloor; // per point of `magnitude`: the response there (or all
                                           // of it) lay below the detection floor

    std::vector<double> thdFreqs;
    std::vector<double> thd_db, aliasing_db, thd_limit_db, aliasing_limit_db;
    std::vector<bool> thdBelowFloor; // per frequency: the tone's fundamental lay below the detection floor

    std::vector<ToneRow> tones;
    ImdData imd;
    DynData dyn;

    ScopeGrid scope;
    std::optional<int32_t> scopeLatency = 0; // the latency removed; none when no output gave one
    bool hasScope = false;

    IrData ir;
    PerfCurve perfCurve;
    Sweep2DData sweep2d;

    bool diff = false;             // an A-B measurement
    std::optional<int32_t> lat_a = 0, lat_b = 0; // the latencies A and B were aligned by, samples;
                                                 // none for a chain without output

    bool hasSweep = false;         // magnitude has points

    std::vector<CheckRow> checks;
    std::vector<PerfRow> perfRows;
    bool hasChecks = false;
};

/** How a finished result is shared: published once, read by any thread, never changed. */
using SharedResult = std::shared_ptr<const ChainResult>;

} // namespace kelvo::ui
