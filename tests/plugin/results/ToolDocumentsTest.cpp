// The readers on documents the built KelvoCli writes during the run: every field the view
// draws holds the document's value (with the readers' gaps where the tool marked one), and
// the reference models' known answers come through.

#include "CheckNames.h"
#include "CheckReader.h"
#include "MeasureReader.h"
#include "ToolDocuments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <type_traits>

using namespace kelvo::test;
using kelvo::ui::ChainResult;

namespace
{
    // The gap value the readers are expected to produce. Because `same` treats two NaNs as equal,
    // a gap in an expected list matches only a gap in the read list.
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

    // Builds the flattened key of an array element with the same "." join kFlatten uses; for
    // example, at ("tones", 2) gives "tones.2".
    std::string at (const std::string& path, size_t i) { return path + "." + std::to_string (i); }

    /** `values` with each point whose flag is not set turned into a gap. */
    std::vector<double> detectedOnly (std::vector<double> values, const std::vector<bool>& detected)
    {
        // A point stays only if its flag exists and is true. A flags list shorter than the values
        // turns the trailing points into gaps as well: values {1, 2, 3} with flags {true, false}
        // become {1, NaN, NaN}.
        for (size_t i = 0; i < values.size(); ++i)
            if (! (i < detected.size() && detected[i]))
                values[i] = kNaN;
        return values;
    }

    /** `values` with each point at or below `threshold` turned into a gap. */
    std::vector<double> gapsAtOrBelow (std::vector<double> values, double threshold)
    {
        // The comparison is inclusive. With threshold -998, a written -999 becomes a gap and
        // -997.5 stays. A NaN compares false, so it stays NaN.
        for (auto& v : values)
            if (v <= threshold)
                v = kNaN;
        return values;
    }

    // Reports whether gapsAtOrBelow with the same threshold would change anything. This lets a
    // test prove the marker path was actually exercised and did not pass with nothing to mask.
    bool hasValueAtOrBelow (const std::vector<double>& values, double threshold)
    {
        for (double v : values)
            if (v <= threshold)
                return true;
        return false;
    }

    // Returns whatever was parsed even when the tool or the parse failed. EXPECT only records the
    // failure, so the caller's comparisons still run, possibly against a default record.
    ChainResult readMeasure (const ToolDocument& doc)
    {
        ChainResult r;
        EXPECT_EQ (doc.process.status, 0) << doc.process.err;
        EXPECT_TRUE (kelvo::ui::parseMeasure (doc.text, r));
        return r;
    }

    // These fields are compared exactly rather than with `same`, so fs, block and level must come
    // through the document with no rounding at all. A missing key adds its own failure through
    // FlatDocument::text and gives an empty string or NaN.
    void expectHead (const ChainResult& r, const FlatDocument& d)
    {
        EXPECT_EQ (r.plugin.toStdString(), d.text ("plugin"));
        EXPECT_EQ (r.measured_at.toStdString(), d.text ("measured_at"));
        EXPECT_EQ (r.channel.toStdString(), d.text ("channel"));
        EXPECT_EQ (r.fs, d.number ("fs"));
        EXPECT_EQ (r.block, (int) d.number ("block"));
        EXPECT_EQ (r.level, d.number ("level"));
    }

    // The magnitude and phase curves both take the document's single "sweep.freqs" list as their x
    // values.
    void expectSweep (const ChainResult& r, const FlatDocument& d)
    {
        EXPECT_TRUE (r.hasSweep);
        EXPECT_TRUE (sameList (r.magnitude.x, d.list ("sweep.freqs")));
        EXPECT_TRUE (sameList (r.magnitude.y, d.list ("sweep.mag_db")));
        EXPECT_TRUE (sameList (r.phaseResponse.x, d.list ("sweep.freqs")));
        EXPECT_TRUE (sameList (r.phaseResponse.y, d.list ("sweep.phase_deg")));
        EXPECT_TRUE (same (r.latency_measured, d.number ("sweep.latency_measured")));
        EXPECT_EQ (r.latency_reported, (int) d.number ("sweep.latency_reported"));
    }

    // Each order is a nested array "hammer.hammer_db.k". The sizes are ASSERTed first so the loop
    // cannot index past either side. A failed ASSERT returns from this helper only, and the test
    // goes on.
    void expectHammer (const ChainResult& r, const FlatDocument& d)
    {
        EXPECT_TRUE (sameList (r.hammerFreqs, d.list ("hammer.freqs")));
        ASSERT_EQ (r.hammer_db.size(), (size_t) d.count ("hammer.hammer_db"));
        ASSERT_EQ (r.hammer_limit_db.size(), (size_t) d.count ("hammer.hammer_limit_db"));
        // Collects whether any written order held a value at or below -998. Without it, the gap
        // mapping below could pass vacuously on a document that has no masked points.
        bool masked = false;
        for (size_t k = 0; k < r.hammer_db.size(); ++k)
        {
            const auto written = d.list (at ("hammer.hammer_db", k));
            masked = masked || hasValueAtOrBelow (written, -998.0);
            EXPECT_TRUE (sameList (r.hammer_db[k], gapsAtOrBelow (written, -998.0))) << "order " << k + 1;
            EXPECT_TRUE (sameList (r.hammer_limit_db[k], gapsAtOrBelow (d.list (at ("hammer.hammer_limit_db", k)), -250.0)))
                << "order " << k + 1;
        }
        EXPECT_TRUE (masked) << "a reverb's higher orders are masked somewhere: the -999 rule went untested";
        // The range is compared exactly, like the head fields.
        EXPECT_EQ (r.hammer_range_db, d.number ("hammer.hammer_range_db"));
    }

    // THD and aliasing values survive only where their own detected flag is set. Their limit
    // curves are masked by the -998 marker instead of by flags.
    void expectThdCurve (const ChainResult& r, const FlatDocument& d)
    {
        EXPECT_TRUE (sameList (r.thdFreqs, d.list ("thd_curve.freqs")));
        EXPECT_TRUE (sameList (r.thd_db, detectedOnly (d.list ("thd_curve.thd_db"), d.flags ("thd_curve.thd_detected"))));
        EXPECT_TRUE (sameList (r.aliasing_db, detectedOnly (d.list ("thd_curve.aliasing_db"), d.flags ("thd_curve.aliasing_detected"))));
        EXPECT_TRUE (sameList (r.thd_limit_db, gapsAtOrBelow (d.list ("thd_curve.thd_limit_db"), -998.0)));
        EXPECT_TRUE (sameList (r.aliasing_limit_db, gapsAtOrBelow (d.list ("thd_curve.aliasing_limit_db"), -998.0)));
    }

    void expectTones (const ChainResult& r, const FlatDocument& d)
    {
        // The tones group is expected to hold exactly four tones. Both the reader's count and the
        // document's are asserted before the loop indexes either one.
        ASSERT_EQ (r.tones.size(), 4u);
        ASSERT_EQ (d.count ("tones"), 4);
        for (size_t i = 0; i < r.tones.size(); ++i)
        {
            const auto& t = r.tones[i];
            const auto p = at ("tones", i);
            EXPECT_TRUE (same (t.freq, d.number (p + ".freq"))) << p;
            EXPECT_TRUE (same (t.thd_f_db, d.number (p + ".thd_f_db"))) << p;
            EXPECT_TRUE (same (t.aliasing_db, d.number (p + ".aliasing_db"))) << p;
            EXPECT_TRUE (same (t.thd_limit_db, d.number (p + ".thd_limit_db"))) << p;
            EXPECT_TRUE (same (t.aliasing_limit_db, d.number (p + ".aliasing_limit_db"))) << p;
            EXPECT_EQ (t.thd_detected, d.flag (p + ".thd_detected")) << p;
            EXPECT_EQ (t.aliasing_detected, d.flag (p + ".aliasing_detected")) << p;
            // Integers come through the flat reading as float reprs, so a written 3 reads as
            // "3.0". strtod then gives 3.0, and the (int) cast gives 3.
            EXPECT_EQ (t.harmonics_in_band, (int) d.number (p + ".harmonics_in_band")) << p;
            EXPECT_TRUE (same (t.method_floor_db, d.number (p + ".method_floor_db"))) << p;
            EXPECT_TRUE (sameList (t.spec.x, d.list (p + ".spec_f"))) << p;
            EXPECT_TRUE (sameList (t.spec.y, d.list (p + ".spec_db"))) << p;

            // Products are matched position by position; the test expects the reader to keep the
            // document's order.
            ASSERT_EQ (t.products.size(), (size_t) d.count (p + ".products")) << p;
            for (size_t k = 0; k < t.products.size(); ++k)
            {
                const auto q = at (p + ".products", k);
                EXPECT_EQ (t.products[k].n, (int) d.number (q + ".n")) << q;
                EXPECT_TRUE (same (t.products[k].f, d.number (q + ".f"))) << q;
                EXPECT_TRUE (same (t.products[k].db, d.number (q + ".db"))) << q;
                EXPECT_EQ (t.products[k].alias, d.flag (q + ".alias")) << q;
            }
        }
    }

    // Every IMD group requires valid to be set. The level curve's detected flags are compared as
    // whole vectors with ==, and FlatDocument::flag counts any text other than "true" as false.
    void expectImd (const ChainResult& r, const FlatDocument& d)
    {
        const auto& m = r.imd;
        EXPECT_TRUE (m.valid);
        EXPECT_TRUE (same (m.f1, d.number ("imd.f1")));
        EXPECT_TRUE (same (m.f2, d.number ("imd.f2")));
        EXPECT_TRUE (same (m.level, d.number ("imd.level")));
        EXPECT_TRUE (same (m.db, d.number ("imd.db")));
        EXPECT_TRUE (same (m.limit_db, d.number ("imd.limit_db")));
        EXPECT_EQ (m.detected, d.flag ("imd.detected"));
        ASSERT_EQ (m.sides.size(), (size_t) d.count ("imd.sides"));
        for (size_t k = 0; k < m.sides.size(); ++k)
        {
            const auto q = at ("imd.sides", k);
            EXPECT_EQ (m.sides[k].n, (int) d.number (q + ".n")) << q;
            EXPECT_TRUE (same (m.sides[k].f, d.number (q + ".f"))) << q;
            EXPECT_TRUE (same (m.sides[k].db, d.number (q + ".db"))) << q;
        }
        EXPECT_TRUE (sameList (m.spec.x, d.list ("imd.spec_f")));
        EXPECT_TRUE (sameList (m.spec.y, d.list ("imd.spec_db")));
        EXPECT_TRUE (sameList (m.zoom.x, d.list ("imd.zoom_f")));
        EXPECT_TRUE (sameList (m.zoom.y, d.list ("imd.zoom_db")));
        EXPECT_TRUE (sameList (m.levelCurve.levels, d.list ("imd_curve.levels")));
        EXPECT_TRUE (sameList (m.levelCurve.db, d.list ("imd_curve.db")));
        EXPECT_TRUE (sameList (m.levelCurve.limit_db, d.list ("imd_curve.limit_db")));
        EXPECT_EQ (m.levelCurve.detected, d.flags ("imd_curve.detected"));
    }

    // Static output and gain reduction at or below -998 are expected as gaps. The scalar timing
    // fields are then checked through a key table, so each failure names its key.
    void expectDynamics (const ChainResult& r, const FlatDocument& d)
    {
        const auto& y = r.dyn;
        EXPECT_TRUE (y.valid);
        EXPECT_TRUE (sameList (y.in, d.list ("static.in")));
        EXPECT_TRUE (sameList (y.out, gapsAtOrBelow (d.list ("static.out"), -998.0))); // no output there
        EXPECT_EQ (y.compresses, d.flag ("static.compresses"));
        EXPECT_TRUE (same (y.knee_db, d.number ("static.knee_db")));
        EXPECT_TRUE (same (y.ratio, d.number ("static.ratio")));
        EXPECT_TRUE (same (y.makeup_db, d.number ("static.makeup_db")));
        EXPECT_TRUE (sameList (y.t, d.list ("timing.t")));
        EXPECT_TRUE (sameList (y.gr_db, gapsAtOrBelow (d.list ("timing.gr_db"), -998.0))); // silent windows
        // Pairs the reader's value with its document key under "timing."; the doubles are copied
        // into the table when it is built.
        const std::pair<double, const char*> timing[] = {
            { y.low, "low" }, { y.high, "high" }, { y.t_up, "t_up" }, { y.t_down, "t_down" },
            { y.attack_ms, "attack_ms" }, { y.release_ms, "release_ms" },
            { y.attack1090_ms, "attack1090_ms" }, { y.release1090_ms, "release1090_ms" },
            { y.resolution_ms, "resolution_ms" } };
        for (const auto& [got, key] : timing)
            EXPECT_TRUE (same (got, d.number (std::string ("timing.") + key))) << key;
    }

    // Checks two test frequencies times four waves. The test expects the second index of r.scope
    // to follow the order of kWaves.
    void expectScope (const ChainResult& r, const FlatDocument& d)
    {
        static const char* const kWaves[] = { "sine", "square", "saw", "triangle" };
        EXPECT_TRUE (r.hasScope);
        EXPECT_EQ (r.scopeLatency, (int) d.number ("scope.latency"));
        // Asserted because the loop bound below is hard-coded to 2. A document with fewer
        // frequencies would otherwise look up keys that do not exist.
        ASSERT_EQ (d.count ("scope.freqs"), 2);
        for (size_t i = 0; i < 2; ++i)
            for (size_t w = 0; w < 4; ++w)
            {
                const auto p = at ("scope.freqs", i) + "." + kWaves[w];
                EXPECT_TRUE (sameList (r.scope[i][w].in, d.list (p + ".in"))) << p;
                EXPECT_TRUE (sameList (r.scope[i][w].out, d.list (p + ".out"))) << p;
                EXPECT_EQ (r.scope[i][w].period, (int) d.number (p + ".period")) << p;
            }
    }

    // Shared by the broad decay and each band. The prefix p is, for example, "ir.broad" or
    // "ir.bands.0".
    void expectDecay (const kelvo::ui::Decay& got, const FlatDocument& d, const std::string& p)
    {
        EXPECT_TRUE (same (got.band, d.number (p + ".band"))) << p;
        EXPECT_TRUE (same (got.rt60, d.number (p + ".rt60"))) << p;
        EXPECT_EQ (got.rt_from, (int) d.number (p + ".rt_from")) << p;
        EXPECT_TRUE (sameList (got.t, d.list (p + ".t"))) << p;
        EXPECT_TRUE (sameList (got.edc_db, d.list (p + ".edc_db"))) << p;
    }

    void expectIr (const ChainResult& r, const FlatDocument& d)
    {
        EXPECT_TRUE (r.ir.valid);
        EXPECT_TRUE (same (r.ir.length, d.number ("ir.length")));
        EXPECT_TRUE (same (r.ir.trunc, d.number ("ir.trunc")));
        EXPECT_TRUE (sameList (r.ir.env_t, d.list ("ir.env_t")));
        EXPECT_TRUE (sameList (r.ir.env_db, d.list ("ir.env_db")));
        expectDecay (r.ir.broad, d, "ir.broad");
        ASSERT_EQ (r.ir.bands.size(), (size_t) d.count ("ir.bands"));
        for (size_t k = 0; k < r.ir.bands.size(); ++k)
            expectDecay (r.ir.bands[k], d, at ("ir.bands", k));
    }

    void expectSweep2D (const ChainResult& r, const FlatDocument& d)
    {
        const auto& g = r.sweep2d;
        EXPECT_TRUE (g.valid);
        EXPECT_EQ (g.cols, (int) d.number ("sweep2d.cols"));
        EXPECT_EQ (g.rows, (int) d.number ("sweep2d.rows"));
        EXPECT_TRUE (same (g.f0, d.number ("sweep2d.f0")));
        EXPECT_TRUE (same (g.f1, d.number ("sweep2d.f1")));
        EXPECT_TRUE (same (g.seconds, d.number ("sweep2d.seconds")));
        EXPECT_TRUE (sameList (g.sweep_f, d.list ("sweep2d.sweep_f")));
        // The grid is copied into a std::vector<double> because sameList takes only that type. The
        // document holds the whole grid as one flat list "sweep2d.db", compared in order.
        EXPECT_TRUE (sameList (std::vector<double> (g.db.begin(), g.db.end()), d.list ("sweep2d.db")));
    }

    void expectPerfCurve (const ChainResult& r, const FlatDocument& d)
    {
        // valid must be set, and every percentile list must match the document's values in block
        // order.
        EXPECT_TRUE (r.perfCurve.valid);
        EXPECT_TRUE (sameList (r.perfCurve.blocks, d.list ("perf_curve.blocks")));
        EXPECT_TRUE (sameList (r.perfCurve.p50_pct, d.list ("perf_curve.p50_pct")));
        EXPECT_TRUE (sameList (r.perfCurve.p99_pct, d.list ("perf_curve.p99_pct")));
        EXPECT_TRUE (sameList (r.perfCurve.max_pct, d.list ("perf_curve.max_pct")));
    }
}

TEST (ToolDocuments, EveryGroupOfTheReverbReadsAsWritten)
{
    // The reverb with every group is the biggest document the tool writes.
    const auto doc = runTool ({ "measure", "ref#6" });
    const auto r = readMeasure (doc);
    const auto& d = doc.flat;
    // A failed read leaves zero leaves. Stopping here avoids one failure per missing key from
    // every helper below.
    ASSERT_GT (d.size(), 10000u);

    expectHead (r, d);
    expectSweep (r, d);
    expectHammer (r, d);
    expectThdCurve (r, d);
    expectTones (r, d);
    expectImd (r, d);
    expectDynamics (r, d);
    expectScope (r, d);
    expectIr (r, d);
    expectSweep2D (r, d);
    expectPerfCurve (r, d);
    // A single-slot measure is expected to carry no A-B data, zero latencies for both slots and no
    // check rows.
    EXPECT_FALSE (r.diff);
    EXPECT_EQ (r.lat_a, 0);
    EXPECT_EQ (r.lat_b, 0);
    EXPECT_TRUE (r.checks.empty());

    // The model is built for a 1.2 s decay; the tool's own tests hold it to 30 ms.
    EXPECT_NEAR (r.ir.broad.rt60, 1.2, 0.03);
    // The rt_from value is compared exactly as an integer.
    EXPECT_EQ (r.ir.broad.rt_from, 30);
}

TEST (ToolDocuments, KnownAnswersOfTheReferenceModels)
{
    // Takes the sweep point nearest f, without interpolation. An empty sweep gives index 0, and
    // .at then throws std::out_of_range, which fails the test.
    const auto magnitudeAt = [] (const ChainResult& r, double f)
    {
        return r.magnitude.y.at (nearestIndex (r.magnitude.x, f));
    };

    // Gain -6 dB: a flat -6.00 dB; the sweep of a pure gain is exact to far below 0.01 dB.
    {
        const auto doc = runTool ({ "measure", "ref#0", "--only=sweep" });
        const auto r = readMeasure (doc);
        expectSweep (r, doc.flat);
        for (double f : { 100.0, 1000.0, 10000.0 })
            EXPECT_NEAR (magnitudeAt (r, f), -6.0, 0.01) << f;
        EXPECT_FALSE (r.imd.valid);
        EXPECT_FALSE (r.dyn.valid);
        EXPECT_FALSE (r.hasScope);
    }

    // Peaking EQ 1 kHz, Q 2, +9 dB: the biquad's closed form peaks at +9 dB exactly at its
    // centre; the sweep's nearest point lies within a few Hz of it (0.05 dB).
    {
        const auto doc = runTool ({ "measure", "ref#3", "--only=sweep" });
        const auto r = readMeasure (doc);
        expectSweep (r, doc.flat);
        EXPECT_NEAR (magnitudeAt (r, 1000.0), 9.0, 0.05);
    }

    // Compressor -20 dB, 4:1: the static curve's slope above the knee.
    {
        // The ratio tolerance of 0.05 accepts, for example, 3.96 to 4.05. A positive attack_ms
        // shows that the timing group was filled.
        const auto doc = runTool ({ "measure", "ref#5", "--only=dyn" });
        const auto r = readMeasure (doc);
        expectDynamics (r, doc.flat);
        EXPECT_TRUE (r.dyn.compresses);
        EXPECT_NEAR (r.dyn.ratio, 4.0, 0.05);
        EXPECT_GT (r.dyn.attack_ms, 0.0);
        EXPECT_FALSE (r.hasSweep);
    }

    // A-B of the gain and the 64-sample delay that reports no latency: aligned by the
    // measured latencies, 0 and 64 samples.
    {
        // Slot A is the gain and slot B the delay; the diff document must still carry the tones
        // group, checked against the flat reading.
        const auto doc = runTool ({ "measure", "ref#0", "--diff", "--slot-b=ref#4", "--only=tones" });
        const auto r = readMeasure (doc);
        EXPECT_TRUE (r.diff);
        EXPECT_EQ (r.lat_a, 0);
        EXPECT_EQ (r.lat_b, 64);
        EXPECT_EQ (r.plugin.toStdString(), doc.flat.text ("plugin"));
        expectTones (r, doc.flat);
    }
}

TEST (ToolDocuments, CheckRowsWithTheirVerdicts)
{
    // The misbehaving fixture with the fault of a setting its state forgets: the state check
    // fails, every other check passes (allocations are unknown where they are not counted).
    const auto spec = std::string (KELVO_FAULTY_VST3) + "::Fault=" + std::to_string (7 / 8.0); // fault 7 of 0 ... 8
    const auto doc = runTool ({ "check", spec });
    // Exit status 1 is expected because one check fails. A mismatch prints the tool's stderr.
    EXPECT_EQ (doc.process.status, 1) << doc.process.err;
    const auto& d = doc.flat;

    ChainResult r;
    ASSERT_TRUE (kelvo::ui::parseChecks (doc.text, r));
    EXPECT_TRUE (r.hasChecks);

    const char* const ids[] = { "finite", "determinism", "blocks", "crosstalk", "denormals", "alloc", "state" };
    // KELVO_COUNTS_ALLOCATIONS is used as a compile-time boolean that chooses between the "pass"
    // and "unknown" verdicts for alloc.
    const std::string allocation = KELVO_COUNTS_ALLOCATIONS ? "pass" : "unknown";
    const std::string verdicts[] = { "pass", "pass", "pass", "pass", "pass", allocation, "fail" };
    // Ties both tables' lengths to kAll at compile time. Adding a check without extending ids and
    // verdicts stops the build rather than overrunning the arrays in the loop.
    static_assert (std::extent_v<decltype (ids)> == kelvo::checks::kAll.size(), "an id for every check of the list");
    static_assert (std::extent_v<decltype (verdicts)> == kelvo::checks::kAll.size(), "a verdict for every check");
    // Checked at run time because the reader's row count is known only after parsing; the loop
    // indexes ids and verdicts by the same i.
    ASSERT_EQ (r.checks.size(), kelvo::checks::kAll.size());
    for (size_t i = 0; i < r.checks.size(); ++i)
    {
        const auto& c = r.checks[i];
        const auto p = at ("checks", i);
        EXPECT_EQ (c.id.toStdString(), ids[i]);
        EXPECT_EQ (c.verdict.toStdString(), verdicts[i]) << ids[i];
        // Each verdict is held against both the fixed table and the document. This catches a
        // reader that agrees with the table but not with what was written.
        EXPECT_EQ (c.verdict.toStdString(), d.text (p + ".verdict"));
        EXPECT_EQ (c.detail_ru.toStdString(), d.text (p + ".detail_ru")) << ids[i];
        EXPECT_EQ (c.detail_en.toStdString(), d.text (p + ".detail_en")) << ids[i];
        EXPECT_TRUE (same (c.value, d.number (p + ".value"))) << ids[i];
    }
    // Russian arrives through the writer's \u escapes.
    EXPECT_EQ (r.checks[0].detail_ru, juce::String::fromUTF8 ("выход конечен на всех 6 сигналах"));

    ASSERT_EQ (r.perfRows.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        const auto& row = r.perfRows[i];
        const auto p = at ("perf", i);
        EXPECT_EQ (row.block, i == 0 ? 64 : 512);
        EXPECT_TRUE (same (row.median_us, d.number (p + ".median_us")));
        EXPECT_TRUE (same (row.p99_us, d.number (p + ".p99_us")));
        EXPECT_TRUE (same (row.max_us, d.number (p + ".max_us")));
        EXPECT_TRUE (same (row.headroom, d.number (p + ".headroom")));
    }

    // A fresh record takes the name and time; everything else keeps its defaults.
    EXPECT_EQ (r.plugin, "KelvoFaulty");
    EXPECT_EQ (r.measured_at.toStdString(), d.text ("measured_at"));
    EXPECT_EQ (r.level, -6.0);
    EXPECT_EQ (r.fs, 48000.0);
    EXPECT_EQ (r.block, 512);
    EXPECT_FALSE (r.hasSweep);
}

TEST (ToolDocuments, ResultsOfOneConfigurationMergeIntoCopiesAndPublishedOnesStay)
{
    // As the session does for jobs of one configuration: each document is read into a copy
    // of the result published before it.
    ChainResult first;
    // first is parsed into a fresh record from a sweep-only run.
    ASSERT_TRUE (kelvo::ui::parseMeasure (runTool ({ "measure", "ref#0", "--only=sweep" }).text, first));
    // Published as a shared pointer to a const copy of first; the rest of the test must never
    // write through it.
    const kelvo::ui::SharedResult published = std::make_shared<const ChainResult> (first);

    // second is a copy of the published record, so parsing into it cannot reach the shared one.
    auto second = *published;
    const auto tones = runTool ({ "measure", "ref#0", "--only=tones" });
    ASSERT_TRUE (kelvo::ui::parseMeasure (tones.text, second));
    // The sweep must survive a tones-only parse: the groups absent from the document stay as they
    // were in the copy.
    EXPECT_TRUE (second.hasSweep);
    EXPECT_EQ (second.magnitude.y, published->magnitude.y);
    EXPECT_EQ (second.tones.size(), 4u);
    // measured_at is expected to follow the newest measure document.
    EXPECT_EQ (second.measured_at.toStdString(), tones.flat.text ("measured_at"));

    auto third = second;
    // third copies second, then takes a check document; it must keep every earlier group.
    ASSERT_TRUE (kelvo::ui::parseChecks (runTool ({ "check", "ref#0" }).text, third));
    EXPECT_EQ (third.checks.size(), kelvo::checks::kAll.size());
    EXPECT_EQ (third.plugin, "ref.gain");
    // A check parsed into a copy keeps the earlier measured_at. This is unlike the fresh record in
    // CheckRowsWithTheirVerdicts, where the time is taken from the check document.
    EXPECT_EQ (third.measured_at, second.measured_at);
    EXPECT_EQ (third.tones.size(), 4u);
    EXPECT_TRUE (third.hasSweep);

    // The published record saw none of it.
    EXPECT_TRUE (published->tones.empty());
    // The published record still has no tones or checks, and its magnitude equals first's: none of
    // the merges reached it.
    EXPECT_TRUE (published->checks.empty());
    EXPECT_EQ (published->magnitude.y, first.magnitude.y);
}
