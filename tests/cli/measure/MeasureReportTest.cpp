#include "MeasureDocument.h"
#include "MeasureReport.h"
#include "MeasureValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using namespace kelvo;
using namespace kelvo::cli;

namespace
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();

    std::string keysOf (const juce::var& object)
    {
        std::string keys;
        for (const auto& p : object.getDynamicObject()->getProperties())
            keys += (keys.empty() ? "" : ",") + p.name.toString().toStdString();
        return keys;
    }

    std::vector<double> numbers (const juce::var& list)
    {
        std::vector<double> v;
        for (const auto& x : *list.getArray())
            v.push_back ((double) x);
        return v;
    }
}

TEST (MeasureReport, ToneLineTexts)
{
    ToneResult detected;
    detected.freq = 999.755859375;
    detected.gain_db = 9.0;
    detected.harmonics_in_band = 23;
    detected.thd_f = 0.001;           // -60 dB
    detected.thd_detected = true;
    detected.aliasing_limit = 1e-8;   // -160 dB
    detected.noise = 1e-7;            // -140 dB
    EXPECT_EQ (toneLine (detected), "тон   999.8 Гц: усил. +9.000 дБ  THD -60.0  алиасинг <-160  шум -140.0 дБ\n");

    ToneResult below = detected;
    below.thd_detected = false;
    below.thd_limit = std::pow (10.0, -180.4 / 20.0); // rounds to the nearer whole dB
    EXPECT_EQ (toneLine (below), "тон   999.8 Гц: усил. +9.000 дБ  THD <-180  алиасинг <-160  шум -140.0 дБ\n");

    ToneResult high;
    high.freq = 20000.0;
    high.gain_db = -0.5;
    high.harmonics_in_band = 0;
    high.aliasing = 0.01;             // -40 dB
    high.aliasing_detected = true;
    high.noise = 0.0;                 // silence reads -600
    high.steady = false;
    EXPECT_EQ (toneLine (high),
               "тон 20000.0 Гц: усил. -0.500 дБ  THD нет гармоник до Найквиста  алиасинг -40.0  шум -600.0 дБ"
               "  (режим НЕ установился)\n");

    // A fundamental below the detection floor, as the analysis marks it, has no figure at all,
    // in words for a chain and for the difference of two.
    ToneResult silent;
    silent.freq = 999.755859375;
    silent.below_floor = true;
    silent.gain_db = -600.0;
    silent.thd_f = silent.thdn = silent.aliasing = silent.noise = silent.thd_limit = silent.aliasing_limit = kNaN;
    EXPECT_EQ (toneLine (silent), "тон   999.8 Гц: нет сигнала на выходе\n");
    EXPECT_EQ (toneLine (silent, true), "тон   999.8 Гц: разность ниже порога обнаружения\n");
    silent.gain_db = -121.0; // a near null is no different
    EXPECT_EQ (toneLine (silent, true), "тон   999.8 Гц: разность ниже порога обнаружения\n");
}

TEST (MeasureReport, DynamicsImdAndWrittenLines)
{
    struct Case { const char* what; bool compresses; double knee, ratio, makeup, attack, release, resolution; std::string line; };
    const Case cases[] {
        { "a compressor", true, -20.04, 4.0, 0.0, 10.0, 100.0, 1.25,
          "статика: сжатие с -20.0 dBFS, 1:4.00; атака 10.0 мс, релиз 100.0 мс\n" },
        { "no dynamics", false, 0.0, kNaN, -6.0, -1.0, -1.0, 1.25,
          "статика: сжатия нет; атака не определена, релиз не определён\n" },
        // One compressed point, or an output that falls at the top: no slope to give.
        { "no slope", true, 2.0, kNaN, 0.0, -1.0, -1.0, 1.25,
          "статика: сжатие с 2.0 dBFS, наклон не определён; атака не определена, релиз не определён\n" },
        // A curve without a point that has output has no make-up gain either.
        { "no output", false, 0.0, kNaN, kNaN, -1.0, -1.0, 1.25,
          "статика: выхода нет; атака не определена, релиз не определён\n" },
        // A flat top is given the rule's cap, which is no figure but a bound.
        { "a flat top", true, 0.9, 100.0, 0.0, -1.0, -1.0, 1.25,
          "статика: сжатие с 0.9 dBFS, ≥ 1:100; атака не определена, релиз не определён\n" },
        { "steeper than the cap, measured", true, 0.9, 120.0, 0.0, -1.0, -1.0, 1.25,
          "статика: сжатие с 0.9 dBFS, 1:120.00; атака не определена, релиз не определён\n" },
        // Times at the resolution say only that the device reacted within it, rounded up.
        { "memoryless", true, -11.8, kNaN, 6.0, 1.2499999999, 1.2500000002, 1.2500000002,
          "статика: сжатие с -11.8 dBFS, наклон не определён; атака ≤ 1.3 мс, релиз ≤ 1.3 мс\n" },
        { "fast attack, slow release", true, -20.0, 4.0, 0.0, 1.25, 80.0, 1.25,
          "статика: сжатие с -20.0 dBFS, 1:4.00; атака ≤ 1.3 мс, релиз 80.0 мс\n" },
        { "attack only", true, -20.0, 4.0, 0.0, 12.0, -1.0, 1.25,
          "статика: сжатие с -20.0 dBFS, 1:4.00; атака 12.0 мс, релиз не определён\n" },
        { "without a resolution", true, -20.0, 4.0, 0.0, 1.25, 80.0, kNaN,
          "статика: сжатие с -20.0 dBFS, 1:4.00; атака 1.2 мс, релиз 80.0 мс\n" },
    };
    for (const auto& c : cases)
    {
        StaticSummary summary;
        summary.compresses = c.compresses;
        summary.knee_db = c.knee;
        summary.ratio = c.ratio;
        summary.makeup_db = c.makeup;
        TimingResult timing;
        timing.attack_ms = c.attack;
        timing.release_ms = c.release;
        timing.resolution_ms = c.resolution;
        EXPECT_EQ (dynamicsLine (summary, timing), c.line) << c.what;
    }
    StaticSummary none;
    EXPECT_EQ (dynamicsLine (none, TimingResult(), true),
               "статика: разность ниже порога обнаружения; атака не определена, релиз не определён\n");

    ImdResult imd;
    imd.imd = 0.01;
    EXPECT_EQ (imdLine (imd), "IMD SMPTE -40.0 дБ\n");
    imd.carrier_gain_db = -600.0;
    imd.below_floor = true;
    imd.imd = kNaN;
    EXPECT_EQ (imdLine (imd), "IMD SMPTE: нет сигнала на выходе\n");
    EXPECT_EQ (imdLine (imd, true), "IMD SMPTE: разность ниже порога обнаружения\n");

    EXPECT_EQ (writtenLine (juce::String::fromUTF8 ("/tmp/Замер.json")), "-> /tmp/Замер.json\n");
}

TEST (MeasureReport, LatencyMismatchComparesWholeSamplesHalvesAwayFromZero)
{
    struct Case { double measured; int reported; std::string line; };
    const Case cases[] {
        { 64.0, 0, "задержка измерена 64.00, заявлена 0  << РАСХОЖДЕНИЕ\n" },
        { 63.6, 64, "задержка измерена 63.60, заявлена 64\n" },
        { 63.5, 63, "задержка измерена 63.50, заявлена 63  << РАСХОЖДЕНИЕ\n" },
        { -0.5, 0, "задержка измерена -0.50, заявлена 0  << РАСХОЖДЕНИЕ\n" },
        { -0.004, 0, "задержка измерена 0.00, заявлена 0\n" }, // no minus before a zero
        // A response without output has no latency, and no mismatch can be read from it.
        { kNaN, 0, "задержка не определена: нет сигнала на выходе, заявлена 0\n" },
        { kNaN, 3, "задержка не определена: нет сигнала на выходе, заявлена 3\n" },
    };

    for (const auto& c : cases)
    {
        SweepResult sweep;
        sweep.latency_measured = c.measured;
        sweep.latency_reported = c.reported;
        EXPECT_EQ (latencyLine (sweep), c.line) << c.measured;
    }
}

// A difference has no latency of its own to compare with a reported one: its line says what
// each chain measured and reports, and marks only a chain whose own figures differ.
TEST (MeasureReport, AlignmentLineMarksOnlyTheChainThatMisreports)
{
    const auto sweep = [] (double measured, int reported)
    {
        SweepResult s;
        s.latency_measured = measured;
        s.latency_reported = reported;
        return s;
    };
    const std::string head = "задержка: A−B выровнено по измеренной задержке цепей: ";
    struct Case { SweepResult a, b; std::string rest; };
    const Case cases[] {
        { sweep (0.0, 0), sweep (0.0, 0), "A 0.00 (заявлена 0), B 0.00 (заявлена 0)\n" },
        { sweep (0.0, 0), sweep (64.0, 0), "A 0.00 (заявлена 0), B 64.00 (заявлена 0)  << РАСХОЖДЕНИЕ у B\n" },
        { sweep (64.0, 0), sweep (0.0, 0), "A 64.00 (заявлена 0), B 0.00 (заявлена 0)  << РАСХОЖДЕНИЕ у A\n" },
        { sweep (64.0, 0), sweep (3.0, 2), "A 64.00 (заявлена 0), B 3.00 (заявлена 2)  << РАСХОЖДЕНИЕ у A и B\n" },
        // Each chain by the single chain's rule: whole samples, halves away from zero.
        { sweep (63.6, 64), sweep (-0.004, 0), "A 63.60 (заявлена 64), B 0.00 (заявлена 0)\n" },
        { sweep (63.5, 63), sweep (2.0, 2), "A 63.50 (заявлена 63), B 2.00 (заявлена 2)  << РАСХОЖДЕНИЕ у A\n" },
        // A chain without output has no measured latency, and so no mismatch.
        { sweep (kNaN, 3), sweep (0.0, 0),
          "A не определена, нет сигнала на выходе (заявлена 3), B 0.00 (заявлена 0)\n" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (alignmentLine (c.a, c.b), head + c.rest);
}

// Figures that round to zero print with no minus, in every line that writes decimals.
TEST (MeasureReport, ZeroHasNoMinus)
{
    const double justBelowUnity = std::pow (10.0, -0.04 / 20.0); // -0.04 dB
    ToneResult tone;
    tone.freq = 999.755859375;
    tone.gain_db = -0.0004;
    tone.harmonics_in_band = 23;
    tone.thd_f = justBelowUnity;
    tone.thd_detected = true;
    tone.aliasing = justBelowUnity;
    tone.aliasing_detected = true;
    tone.noise = justBelowUnity;
    EXPECT_EQ (toneLine (tone), "тон   999.8 Гц: усил. +0.000 дБ  THD 0.0  алиасинг 0.0  шум 0.0 дБ\n");
    tone.gain_db = -0.0006;
    EXPECT_EQ (toneLine (tone).rfind ("тон   999.8 Гц: усил. -0.001 дБ", 0), 0u);

    ImdResult imd;
    imd.imd = justBelowUnity;
    EXPECT_EQ (imdLine (imd), "IMD SMPTE 0.0 дБ\n");

    StaticSummary summary;
    summary.compresses = true;
    summary.knee_db = -0.04;
    summary.ratio = 4.0;
    TimingResult timing;
    timing.attack_ms = timing.release_ms = -1.0;
    EXPECT_EQ (dynamicsLine (summary, timing).rfind ("статика: сжатие с 0.0 dBFS, 1:4.00; ", 0), 0u);
}

TEST (MeasureValues, LatencyRoundingIsDefinedForEveryDouble)
{
    struct Case { double samples; int whole; };
    const Case cases[] {
        { 2.5, 3 }, { -2.5, -3 }, { 2.4999, 2 }, { 0.0, 0 }, { 64.0000069, 64 },
        { kNaN, 0 }, { kInf, 0 }, { -kInf, 0 },
        { 1e300, 1 << 30 }, { -1e300, -(1 << 30) },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (roundLatency (c.samples), c.whole) << c.samples;
        // Only a measured latency is one: a response without output (NaN) has none.
        EXPECT_EQ (measuredLatency (c.samples), std::isfinite (c.samples) ? std::optional<int> (c.whole) : std::nullopt)
            << c.samples;
    }

    EXPECT_EQ (amplitudeDb (0.0), -600.0);
    EXPECT_EQ (amplitudeDb (-1.0), -600.0);
    EXPECT_DOUBLE_EQ (amplitudeDb (0.5), 20.0 * std::log10 (0.5));
    EXPECT_TRUE (std::isnan (amplitudeDb (kNaN)));
}

TEST (MeasureDocument, HeadKeysWithAndWithoutADifference)
{
    DocumentHead head;
    head.plugin = "ref.delay \xe2\x88\x92 ref.gain";
    head.slots = 1;
    head.channel = "S";
    head.file = "--diff";
    head.fs = 48000.0;
    head.block = 512;
    head.level = -12.0;
    head.measuredAt = "2026-01-01T00:00:00.000Z";
    EXPECT_EQ (keysOf (documentHead (head)), "format,plugin,slots,channel,file,fs,block,level,measured_at");
    EXPECT_EQ ((int) juce::var (documentHead (head))["format"], 2); // the format KelvoCli writes

    head.diff = true;
    head.latencyA = 64;
    const juce::var diff = documentHead (head);
    EXPECT_EQ (keysOf (diff), "format,plugin,slots,channel,diff,lat_a,lat_b,file,fs,block,level,measured_at");
    EXPECT_TRUE (diff["lat_a"].isInt());
    EXPECT_TRUE (diff["lat_b"].isVoid()); // chain B gave no output to measure a latency from
    EXPECT_TRUE (diff["fs"].isDouble());
    EXPECT_EQ (diff["plugin"].toString(), juce::String::fromUTF8 ("ref.delay \xe2\x88\x92 ref.gain"));
}

TEST (MeasureDocument, NonFiniteValuesAndMaskedPoints)
{
    // A latency that was not measured is null as a single value; array points are -999.
    SweepResult sweep;
    sweep.freqs = { 100.0, 200.0 };
    sweep.mag_db = { kNaN, 1.5 };
    sweep.latency_measured = kNaN;
    const juce::String text = jsonText (sweepObject (sweep));
    EXPECT_TRUE (text.contains ("\"latency_measured\": null")) << text;
    EXPECT_EQ (numbers (sweepObject (sweep)["mag_db"]), (std::vector<double> { -999.0, 1.5 }));

    // Kernels of orders 1 ... hammer_orders; a masked point reads -999, a missing order is empty.
    SweepResult kernels;
    kernels.freqs = { 1000.0 };
    kernels.hammer_orders = 3;
    kernels.hammer_db = { {}, { -3.0 }, { kNaN } };
    kernels.hammer_phase = kernels.hammer_db;
    kernels.hammer_limit_db = kernels.hammer_db;
    const juce::var hammer = hammerObject (kernels);
    ASSERT_EQ (hammer["hammer_db"].size(), 3);
    EXPECT_EQ (numbers (hammer["hammer_db"][0]), std::vector<double> { -3.0 });
    EXPECT_EQ (numbers (hammer["hammer_db"][1]), std::vector<double> { -999.0 });
    EXPECT_EQ (hammer["hammer_db"][2].size(), 0);
    EXPECT_EQ ((double) hammer["hammer_range_db"], 40.0);

    // No THD limit where no harmonic lies below Nyquist.
    ThdCurve curve;
    curve.freqs = { 1000.0, 15000.0 };
    curve.thd_limit_db = { -150.0, -150.0 };
    curve.harmonics_in_band = { 23, 0 };
    EXPECT_EQ (numbers (thdCurveObject (curve)["thd_limit_db"]), (std::vector<double> { -150.0, -999.0 }));
}

TEST (MeasureDocument, ToneHarmonicsAndTimingThinning)
{
    // Orders 2 ... 11 as far as the analysis has them, relative to the fundamental.
    struct Case { size_t orders; int listed; };
    for (const Case c : { Case { 0, 0 }, Case { 2, 0 }, Case { 3, 1 }, Case { 5, 3 }, Case { 12, 10 }, Case { 40, 10 } })
    {
        ToneResult tone;
        tone.amplitude = 0.5;
        tone.harmonics.assign (c.orders, 0.05);
        const juce::var harmonics = toneObject (tone)["harmonics_db"];
        ASSERT_EQ (harmonics.size(), c.listed) << c.orders;
        for (const double h : numbers (harmonics))
            EXPECT_DOUBLE_EQ (h, -20.0);
    }

    // At most about 900 points of the track: every (n div 900)-th, from the first.
    struct Thin { size_t points; size_t kept; double second; };
    for (const Thin c : { Thin { 0, 0, 0.0 }, Thin { 899, 899, 1.0 }, Thin { 1800, 900, 2.0 }, Thin { 1801, 901, 2.0 } })
    {
        TimingResult timing;
        for (size_t i = 0; i < c.points; ++i)
        {
            timing.t.push_back ((double) i);
            timing.gr_db.push_back (-(double) i);
        }
        const juce::var object = timingObject (timing, { -36.0, -12.0, 1.0, 2.0 });
        ASSERT_EQ ((size_t) object["t"].size(), c.kept) << c.points;
        ASSERT_EQ ((size_t) object["gr_db"].size(), c.kept) << c.points;
        if (c.kept > 1)
        {
            EXPECT_EQ ((double) object["t"][1], c.second);
            EXPECT_EQ ((double) object["gr_db"][1], -c.second);
        }
    }
}

TEST (MeasureDocument, Sweep2DCellsAreWholeDecibelsClampedAtMinus200)
{
    Sweep2D grid;
    grid.cols = 3;
    grid.rows = 2;
    grid.db = { -250.0f, std::numeric_limits<float>::quiet_NaN(), 2.5f, 3.5f, -0.5f, -1.5f };

    const juce::var object = sweep2dObject (grid);
    const int expected[] = { -200, -200, 2, 4, 0, -2 }; // half to even
    ASSERT_EQ (object["db"].size(), 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_TRUE (object["db"][i].isInt()) << i;
        EXPECT_EQ ((int) object["db"][i], expected[i]) << i;
    }
}

TEST (MeasureReport, Rt60Line)
{
    IrResult ir;
    ir.broad.rt60 = 1.2009;
    ir.broad.rt_from = 30;
    EXPECT_EQ (rt60Line (ir), "IR: RT60 1.20 с (T30)\n");

    ir.broad.rt60 = -1.0;
    ir.broad.edc_db = { 0.0, -20.0 };
    EXPECT_EQ (rt60Line (ir), "IR: RT60 не определено\n");

    // A response below the detection floor was analysed as silence: its decay starts at the
    // energy floor, and the line says why there is no RT60.
    ir.below_floor = true;
    ir.broad.edc_db = { -300.0, -300.0 };
    EXPECT_EQ (rt60Line (ir), "IR: нет сигнала на выходе\n");
    EXPECT_EQ (rt60Line (ir, true), "IR: разность ниже порога обнаружения\n");

    const juce::var decay = decayObject (ir.broad);
    EXPECT_TRUE (decay["rt60"].isVoid()); // undetermined: null
    EXPECT_TRUE (decay["rt_from"].isInt());
}
