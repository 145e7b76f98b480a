// KelvoCli's writers and the plug-in's readers against the one description of the documents
// (DocumentKeys.h): every object the writers make holds exactly the description's keys, in
// its order, and every one of them is read by the reader under that name (taking it out of
// the document changes what is read), except the few the plug-in has no use for. A key spelt
// one way by the writer and another by the reader fails here, whichever of them drifts.

#include "CheckDocument.h"
#include "CheckReader.h"
#include "DocumentKeys.h"
#include "MeasureDocument.h"
#include "MeasureReader.h"
#include "OpenChain.h"
#include "PluginDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace keys = kelvo::doc;
using kelvo::ui::ChainResult;

namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// -- What a record holds, as one text -------------------------------------------------------

struct Dump
{
    std::ostringstream out;

    Dump& operator<< (double v)
    {
        out << (std::isnan (v) ? std::string ("nan") : std::to_string (v)) << ' ';
        return *this;
    }
    Dump& operator<< (int v) { out << v << ' '; return *this; }
    Dump& operator<< (bool v) { out << (v ? "T" : "F") << ' '; return *this; }
    Dump& operator<< (const juce::String& v) { out << '"' << v.toStdString() << "\" "; return *this; }
    Dump& operator<< (std::optional<int32_t> v) { out << (v ? std::to_string (*v) : "none") << ' '; return *this; }
    Dump& operator<< (const std::vector<double>& v)
    {
        out << '[';
        for (double x : v)
            *this << x;
        out << "] ";
        return *this;
    }
    Dump& operator<< (const std::vector<bool>& v)
    {
        out << '[';
        for (bool b : v)
            out << (b ? '1' : '0');
        out << "] ";
        return *this;
    }
    Dump& operator<< (const std::vector<float>& v)
    {
        out << '[';
        for (float x : v)
            *this << (double) x;
        out << "] ";
        return *this;
    }
    Dump& operator<< (const kelvo::ui::Series& s) { return *this << s.x << s.y; }
    Dump& operator<< (const kelvo::ui::Decay& d) { return *this << d.band << d.rt60 << d.rt_from << d.t << d.edc_db; }
};

/** Every field of a result record. */
std::string dumpOf (const ChainResult& r)
{
    Dump d;
    d << r.plugin << r.measured_at << r.channel << r.fs << r.level << r.block;
    d << r.magnitude << r.phaseResponse << r.latency_measured << r.latency_reported << r.magnitudeBelowFloor;
    d << r.hammerFreqs << r.hammer_range_db << r.hammerBelowFloor;
    for (const auto& order : r.hammer_db)
        d << order;
    for (const auto& order : r.hammer_limit_db)
        d << order;
    d << r.thdFreqs << r.thd_db << r.aliasing_db << r.thd_limit_db << r.aliasing_limit_db << r.thdBelowFloor;
    for (const auto& t : r.tones)
    {
        d << t.freq << t.gain_db << t.thd_f_db << t.aliasing_db << t.thd_limit_db << t.aliasing_limit_db << t.thd_detected
          << t.aliasing_detected << (int) t.harmonics_in_band << t.spec << t.method_floor_db << t.belowFloor;
        for (const auto& p : t.products)
            d << (int) p.n << p.f << p.db << p.alias;
    }
    const auto& imd = r.imd;
    d << imd.f1 << imd.f2 << imd.level << imd.db << imd.limit_db << imd.detected << imd.spec << imd.zoom << imd.valid
      << imd.belowFloor << imd.levelCurve.levels << imd.levelCurve.db << imd.levelCurve.limit_db
      << imd.levelCurve.detected << imd.levelCurve.belowFloor;
    for (const auto& s : imd.sides)
        d << (int) s.n << s.f << s.db;
    const auto& dyn = r.dyn;
    d << dyn.in << dyn.out << dyn.outBelowFloor << dyn.compresses << dyn.knee_db << dyn.ratio << dyn.makeup_db << dyn.t
      << dyn.gr_db << dyn.grBelowFloor << dyn.low << dyn.high << dyn.t_up << dyn.t_down << dyn.attack_ms
      << dyn.release_ms << dyn.attack1090_ms << dyn.release1090_ms << dyn.resolution_ms << dyn.noResponse << dyn.valid;
    for (const auto& frequency : r.scope)
        for (const auto& wave : frequency)
            d << wave.in << wave.out << (int) wave.period;
    d << r.scopeLatency << r.hasScope;
    d << r.ir.length << r.ir.trunc << r.ir.env_t << r.ir.env_db << r.ir.broad << r.ir.valid << r.ir.belowFloor;
    for (const auto& band : r.ir.bands)
        d << band;
    d << r.perfCurve.blocks << r.perfCurve.p50_pct << r.perfCurve.p99_pct << r.perfCurve.max_pct << r.perfCurve.valid;
    const auto& grid = r.sweep2d;
    d << (int) grid.cols << (int) grid.rows << grid.f0 << grid.f1 << grid.seconds << grid.sweep_f << grid.db
      << grid.valid << grid.belowFloor;
    d << r.diff << r.lat_a << r.lat_b << r.hasSweep;
    for (const auto& c : r.checks)
        d << c.id << c.verdict << c.detail_ru << c.detail_en << c.value;
    for (const auto& p : r.perfRows)
        d << (int) p.block << p.median_us << p.p99_us << p.max_us << p.headroom;
    d << r.hasChecks;
    return d.out.str();
}

// -- One document of every group, from records of the engine's kinds -----------------------
//
// The values are made up, each apart from what a missing key reads as, so that taking a key
// out always shows; they need not be what a device would give. The tone that says it lay
// below the floor has a gain a reader could not infer that from, so the format number shows
// too.

kelvo::ToneResult tone (double freq, bool belowFloor)
{
    kelvo::ToneResult t;
    t.freq = freq;
    t.amplitude = 0.5;
    t.gain_db = -6.5;
    t.harmonics = { 0.0, 0.0, 1e-3, 5e-4 };
    t.harmonics_in_band = 3;
    t.thd_f = 1e-3;
    t.thd_r = 9e-4;
    t.thdn = 2e-3;
    t.aliasing = 1e-5;
    t.noise = 1e-6;
    t.thd_limit = 1e-7;
    t.aliasing_limit = 1e-8;
    t.thd_detected = t.aliasing_detected = true;
    t.steady = false;
    t.drift_db = 0.02;
    t.products = { { 2, 2 * freq, -60.0, false }, { 5, 19000.0, -90.0, true } };
    t.spec_f = { 20.0, freq };
    t.spec_db = { -100.0, 0.0 };
    t.method_floor_db = -250.0;
    t.below_floor = belowFloor;
    return t;
}

kelvo::ImdResult imdAt (double imd, double limit, bool detected, bool belowFloor)
{
    kelvo::ImdResult r;
    r.f1 = 60.0;
    r.f2 = 7000.0;
    r.level = -7.0;
    r.imd = imd;
    r.limit = limit;
    r.detected = detected;
    r.sides = { { -1, 6940.0, -70.0 } };
    r.spec_f = { 100.0 };
    r.spec_db = { -50.0 };
    r.zoom_f = { 7000.0 };
    r.zoom_db = { -1.0 };
    r.below_floor = belowFloor;
    return r;
}

kelvo::DecayCurve decayOf (double band, double rt60, int rtFrom)
{
    return { { 0.0, 0.01 }, { -0.5, -10.0 }, rt60, rtFrom, band };
}

/** The document as the measure command makes it: the head, then each group's keys. */
/** The "passed_through" entries KelvoCli writes for a chain of the split-bus fixture (one
    channel in, two out), which leaves the right channel of the pair unprocessed. */
juce::Array<juce::var> passedThroughEntries()
{
    std::vector<std::unique_ptr<kelvo::Device>> devices;
    auto split = std::make_unique<kelvo::PluginDevice>();
    juce::String error;
    EXPECT_TRUE (split->open (KELVO_REF_SPLIT_VST3, 0, 48000.0, 512, error)) << error;
    devices.push_back (std::move (split));
    const auto entries = kelvo::cli::passedThrough (devices, "A");
    EXPECT_EQ (entries.size(), 1);
    return entries;
}

kelvo::cli::JsonObject measureDocument()
{
    using namespace kelvo;
    namespace m = keys::measure;

    cli::DocumentHead head;
    head.plugin = "A - B";
    head.slots = 2;
    head.channel = "M";
    head.diff = true;
    head.latencyA = 5;
    head.latencyB = 7;
    head.file = "ref#1";
    head.fs = 44100.0;
    head.block = 256;
    head.level = -7.0;
    head.measuredAt = "2026-02-03T04:05:06.007Z";
    head.passedThrough = passedThroughEntries();
    auto document = cli::documentHead (head);

    juce::Array<juce::var> tones;
    tones.add (cli::toneObject (tone (1000.0, false)));
    tones.add (cli::toneObject (tone (5000.0, true)));
    document.set (m::kTones, tones);

    const auto imd = imdAt (1e-3, 1e-5, true, true);
    document.set (m::kImdSmpteDb, -60.0)
        .set (m::kImd, cli::imdObject (imd))
        .set (m::kImdCurve, cli::imdCurveObject ({ -40.0, -38.0 }, { imdAt (1e-2, 1e-3, true, false),
                                                                    imdAt (kNaN, kNaN, false, true) }));

    // The middle point's output lies 130 dB under its input: below the floor.
    const std::vector<StaticPoint> points { { -60.0, -60.0, true }, { -58.0, -188.0, true }, { -56.0, -57.0, false } };
    StaticSummary summary;
    summary.compresses = true;
    summary.knee_db = -57.0;
    summary.ratio = 4.0;
    summary.makeup_db = 0.5;
    TimingResult timing;
    timing.t = { 0.5, 1.5, 2.5 };
    timing.gr_db = { 0.5, kNaN, 1.5 };
    timing.below_floor = { false, true, false };
    timing.attack_ms = 10.0;
    timing.release_ms = 100.0;
    timing.attack1090_ms = 5.0;
    timing.release1090_ms = 50.0;
    timing.resolution_ms = 1.25;
    // Never set beside times that were found; set here so that leaving it out changes what is
    // read (a document without it takes only two missing times as no reaction).
    timing.no_response = true;
    document.set (m::kStatic, cli::staticObject (points, summary))
        .set (m::kTiming, cli::timingObject (timing, { -31.0, -7.0, 1.5, 2.5 }))
        .set (m::kFast, true);

    ThdCurve curve;
    curve.freqs = { 20.0, 1000.0 };
    curve.thd_db = { -80.0, -90.0 };
    curve.aliasing_db = { -100.0, -110.0 };
    curve.thd_limit_db = { -120.0, -130.0 };
    curve.aliasing_limit_db = { -140.0, -150.0 };
    curve.thd_detected = { true, true };
    curve.aliasing_detected = { true, false };
    curve.harmonics_in_band = { 5, 2 };
    curve.below_floor = { false, true };
    document.set (m::kThdCurve, cli::thdCurveObject (curve));

    SweepResult sweep;
    sweep.freqs = { 20.0, 1000.0, 20000.0 };
    sweep.mag_db = { -1.0, -2.0, -3.0 };
    sweep.phase_deg = { 10.0, 20.0, 30.0 };
    sweep.thd_db = { -60.0, -70.0, -80.0 };
    sweep.thd_valid = { true, false, true };
    sweep.latency_measured = 12.5;
    sweep.latency_reported = 3;
    sweep.below_floor = { false, true, false };
    document.set (m::kSweep, cli::sweepObject (sweep));

    SweepResult kernels;
    kernels.freqs = { 100.0, 200.0 };
    kernels.hammer_orders = 2;
    kernels.hammer_db = { {}, { -1.0, -2.0 }, { -50.0, kNaN } };
    kernels.hammer_phase = { {}, { 10.0, 20.0 }, { 30.0, kNaN } };
    kernels.hammer_limit_db = { {}, { kNaN, kNaN }, { -90.0, -100.0 } };
    kernels.hammer_below_floor = true;
    document.set (m::kHammer, cli::hammerObject (kernels));

    std::vector<cli::ScopeSet> sets (2);
    for (size_t i = 0; i < sets.size(); ++i)
    {
        sets[i].freq = i == 0 ? 100.0 : 1000.0;
        for (size_t w = 0; w < sets[i].waves.size(); ++w)
            sets[i].waves[w] = { { 0.1 * (double) (w + 1) }, { -0.2 * (double) (w + 1) }, (int32_t) (480 + 10 * i + w) };
    }
    document.set (m::kScope, cli::scopeObject (sets, 12));

    IrResult ir;
    ir.length = 4.0;
    ir.trunc = 3.5;
    ir.env_t = { 0.0, 0.005 };
    ir.env_db = { -0.1, -20.0 };
    ir.broad = decayOf (0.0, 1.2, 30);
    ir.bands = { decayOf (125.0, 0.8, 20), decayOf (250.0, 0.7, 30) };
    ir.below_floor = true;
    document.set (m::kIr, cli::irObject (ir));

    Sweep2D grid;
    grid.cols = 2;
    grid.rows = 2;
    grid.f0 = 20.0;
    grid.f1 = 22050.0;
    grid.seconds = 6.1;
    grid.sweep_f = { 100.0, 1000.0 };
    grid.db = { 0.0f, -10.0f, -20.0f, -300.0f };
    grid.below_floor = true;
    document.set (m::kSweep2D, cli::sweep2dObject (grid));

    document.set (m::kPerfCurve, cli::perfCurveObject ({ { 16, 1.0, 2.0, 3.0 }, { 32, 0.5, 1.0, 1.5 } }));
    return document;
}

kelvo::cli::JsonObject checkDocument()
{
    using namespace kelvo;
    cli::CheckHead head;
    head.plugin = "chain";
    head.file = "ref#1";
    head.fs = 44100.0;
    head.measuredAt = "2026-02-03T04:05:06.007Z";
    head.passedThrough = passedThroughEntries();

    CheckResult finite;
    finite.id = "finite";
    finite.verdict = CheckResult::pass;
    finite.value = 1.0;
    finite.detail_ru = "выход конечен";
    finite.detail_en = "finite";
    CheckResult state = finite;
    state.id = "state";
    state.verdict = CheckResult::fail;
    state.value = -90.0;
    state.detail_en = "differs";

    PerfStats stats { 1.5, 2.5, 3.5, 1333.0, 888.0 };
    return cli::checkDocument (head, { finite, state }, { { 64, stats }, { 512, stats } });
}

// -- Where each kind of object lies in a document --------------------------------------------

/** One kind of object: where it lies (each path a list of keys, "[]" for every element of an
    array), its keys as the description lists them, and those of them the plug-in does not
    read. */
struct ObjectKind
{
    const char* what;
    std::vector<std::vector<std::string>> paths;
    std::vector<const char*> keys;
    std::set<std::string> unread;
};

/** The plug-in reads no "passed_through" at all. */
const std::set<std::string> kPassedThroughUnread { keys::passedThrough::kChain, keys::passedThrough::kSlot,
                                                   keys::passedThrough::kPlugin, keys::passedThrough::kChannels };

template <size_t N>
std::vector<const char*> listOf (const std::array<const char*, N>& keys)
{
    return { keys.begin(), keys.end() };
}

std::vector<ObjectKind> measureKinds()
{
    namespace m = keys::measure;
    std::vector<std::vector<std::string>> traces;
    for (const char* wave : keys::scopeFreq::kWaves)
        traces.push_back ({ m::kScope, keys::scope::kFreqs, "[]", wave });

    return {
        { "the top level", { {} }, listOf (m::kKeys),
          { m::kSlots, keys::head::kFile, keys::head::kPassedThrough, m::kImdSmpteDb, m::kFast } },
        { "a tone", { { m::kTones, "[]" } }, listOf (keys::tone::kKeys),
          { keys::tone::kThdRDb, keys::tone::kThdnDb, keys::tone::kNoiseDb, keys::tone::kSteady, keys::tone::kDriftDb,
            keys::tone::kHarmonicsDb } },
        { "a product", { { m::kTones, "[]", keys::tone::kProducts, "[]" } }, listOf (keys::product::kKeys), {} },
        { "the IMD", { { m::kImd } }, listOf (keys::imd::kKeys), {} },
        { "a sideband", { { m::kImd, keys::imd::kSides, "[]" } }, listOf (keys::side::kKeys), {} },
        { "the IMD curve", { { m::kImdCurve } }, listOf (keys::imdCurve::kKeys), {} },
        { "the static curve", { { m::kStatic } }, listOf (keys::staticCurve::kKeys), { keys::staticCurve::kSteady } },
        { "the timing", { { m::kTiming } }, listOf (keys::timing::kKeys), {} },
        { "the THD curve", { { m::kThdCurve } }, listOf (keys::thdCurve::kKeys), {} },
        { "the sweep", { { m::kSweep } }, listOf (keys::sweep::kKeys), { keys::sweep::kThdDb, keys::sweep::kThdValid } },
        { "the kernels", { { m::kHammer } }, listOf (keys::hammer::kKeys), { keys::hammer::kHammerPhase } },
        { "the scope", { { m::kScope } }, listOf (keys::scope::kKeys), {} },
        { "a scope frequency", { { m::kScope, keys::scope::kFreqs, "[]" } }, listOf (keys::scopeFreq::kKeys),
          { keys::scopeFreq::kFreq } },
        { "a scope trace", traces, listOf (keys::scopeTrace::kKeys), {} },
        { "the impulse response", { { m::kIr } }, listOf (keys::ir::kKeys), {} },
        { "a decay", { { m::kIr, keys::ir::kBroad }, { m::kIr, keys::ir::kBands, "[]" } }, listOf (keys::decay::kKeys), {} },
        { "the 2-D sweep", { { m::kSweep2D } }, listOf (keys::sweep2d::kKeys), {} },
        { "the performance curve", { { m::kPerfCurve } }, listOf (keys::perfCurve::kKeys), {} },
        { "a slot passed through", { { keys::head::kPassedThrough, "[]" } }, listOf (keys::passedThrough::kKeys),
          kPassedThroughUnread },
    };
}

std::vector<ObjectKind> checkKinds()
{
    return {
        // Every format of the check document so far reads alike: its number tells no rule apart.
        { "the top level", { {} }, listOf (keys::check::kKeys),
          { keys::kFormat, keys::head::kFile, keys::head::kFs, keys::head::kPassedThrough } },
        { "a check", { { keys::check::kChecks, "[]" } }, listOf (keys::checkRow::kKeys), {} },
        { "a block timing", { { keys::check::kPerf, "[]" } }, listOf (keys::perfRow::kKeys), { keys::perfRow::kBudgetUs } },
        { "a slot passed through", { { keys::head::kPassedThrough, "[]" } }, listOf (keys::passedThrough::kKeys),
          kPassedThroughUnread },
    };
}

/** Every object at `path` below `value`. */
void objectsAt (const juce::var& value, const std::vector<std::string>& path, size_t from, std::vector<juce::var>& found)
{
    if (from == path.size())
    {
        if (value.getDynamicObject() != nullptr)
            found.push_back (value);
        return;
    }
    if (path[from] == "[]")
    {
        if (auto* elements = value.getArray())
            for (const auto& element : *elements)
                objectsAt (element, path, from + 1, found);
        return;
    }
    if (value.getDynamicObject() != nullptr && value.getDynamicObject()->hasProperty (juce::Identifier (path[from])))
        objectsAt (value[juce::Identifier (path[from])], path, from + 1, found);
}

std::vector<juce::var> objectsOf (const juce::var& document, const ObjectKind& kind)
{
    std::vector<juce::var> found;
    for (const auto& path : kind.paths)
        objectsAt (document, path, 0, found);
    return found;
}

std::string keysOf (const juce::var& object)
{
    std::string text;
    for (const auto& p : object.getDynamicObject()->getProperties())
        text += (text.empty() ? "" : ",") + p.name.toString().toStdString();
    return text;
}

std::string joined (const std::vector<const char*>& keys)
{
    std::string text;
    for (const char* key : keys)
        text += (text.empty() ? "" : ",") + std::string (key);
    return text;
}

/** The written document's text with `key` taken out of every object of `kind`. */
juce::String without (const juce::String& text, const ObjectKind& kind, const char* key)
{
    const juce::var document = juce::JSON::parse (text); // a copy of its own to cut
    for (auto& object : objectsOf (document, kind))
        object.getDynamicObject()->removeProperty (juce::Identifier (key));
    return juce::JSON::toString (document);
}

/** Each kind's objects hold the description's keys in its order, and each key read is one
    whose removal changes what `read` gives; the others are exactly the kind's unread ones. */
template <typename Read>
void expectEveryKeyAgreed (const juce::String& text, const std::vector<ObjectKind>& kinds, Read read)
{
    const juce::var written = juce::JSON::parse (text);
    const std::string whole = read (text);

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.what);
        const auto objects = objectsOf (written, kind);
        ASSERT_FALSE (objects.empty());
        for (const auto& object : objects)
            EXPECT_EQ (keysOf (object), joined (kind.keys));

        for (const char* key : kind.keys)
        {
            const bool isRead = read (without (text, kind, key)) != whole;
            EXPECT_EQ (isRead, kind.unread.count (key) == 0) << key << (isRead ? " is read" : " is not read");
        }
    }
}
} // namespace

TEST (DocumentRoundTrip, EveryKeyOfTheMeasureDocumentIsWrittenAndReadAsDescribed)
{
    const juce::String text = kelvo::cli::jsonText (measureDocument());
    expectEveryKeyAgreed (text, measureKinds(), [] (const juce::String& json)
    {
        ChainResult r;
        r.hammer_range_db = 30; // a key the reader only takes when present: what it replaces
        EXPECT_TRUE (kelvo::ui::parseMeasure (json, r));
        return dumpOf (r);
    });

    // And the values come back as written (spot checks of each kind of conversion).
    ChainResult r;
    ASSERT_TRUE (kelvo::ui::parseMeasure (text, r));
    EXPECT_EQ (r.channel, "M");
    EXPECT_EQ (r.lat_b, 7);
    ASSERT_EQ (r.tones.size(), 2u);
    EXPECT_NEAR (r.tones[0].thd_f_db, -60.0, 1e-9);
    EXPECT_FALSE (r.tones[0].belowFloor);
    EXPECT_TRUE (r.tones[1].belowFloor);
    EXPECT_EQ (r.imd.levelCurve.belowFloor, (std::vector<bool> { false, true }));
    EXPECT_EQ (r.dyn.outBelowFloor, (std::vector<bool> { false, true, false }));
    EXPECT_TRUE (std::isnan (r.dyn.out[1]));
    EXPECT_EQ (r.dyn.grBelowFloor, (std::vector<bool> { false, true, false }));
    EXPECT_EQ (r.thdBelowFloor, (std::vector<bool> { false, true }));
    EXPECT_EQ (r.magnitudeBelowFloor, (std::vector<bool> { false, true, false }));
    EXPECT_TRUE (r.hammerBelowFloor);
    EXPECT_TRUE (r.ir.belowFloor);
    EXPECT_TRUE (r.sweep2d.belowFloor);
    EXPECT_EQ (r.scope[1][3].period, 493);
    EXPECT_EQ (r.ir.bands.at (0).rt_from, 20);
}

TEST (DocumentRoundTrip, EveryKeyOfTheCheckDocumentIsWrittenAndReadAsDescribed)
{
    const juce::String text = kelvo::cli::jsonText (checkDocument());
    expectEveryKeyAgreed (text, checkKinds(), [] (const juce::String& json)
    {
        ChainResult r;
        kelvo::ui::parseChecks (json, r);
        return dumpOf (r);
    });

    ChainResult r;
    ASSERT_TRUE (kelvo::ui::parseChecks (text, r));
    ASSERT_EQ (r.checks.size(), 2u);
    EXPECT_EQ (r.checks[1].verdict, keys::verdict::kFail);
    EXPECT_EQ (r.perfRows.at (1).block, 512);
    EXPECT_EQ ((int) juce::JSON::parse (text)[keys::kFormat], keys::kCurrentFormat);
}
