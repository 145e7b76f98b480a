// The difference of two chains through every group, end to end, as the document and the
// console report it: pairs whose difference lies below the detection floor (a plug-in against
// itself, two transparent plug-ins of different latencies, each reference model against
// itself) read as no measurement in every group, an exact null and a near one alike; real
// pairs (an equaliser with a boosted band against itself at its defaults, a reverberation
// against itself a hair louder) keep every reading, their difference the difference of the
// two responses.
#include "MeasureRun.h"
#include "ThirdPartyPlugins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>

using kelvo::test::lines;
using kelvo::test::Measured;
using kelvo::test::TempFolder;
namespace plugins = kelvo::test::plugins;

namespace
{

/** What the tool writes where the difference lies below the floor. */
constexpr double kNotMeasured = -999.0; // an array's point
constexpr double kSilence = -600.0;      // a level the Part writes for silence
constexpr double kEmptyBand = -300.0;    // a spectrum's band
constexpr double kEmptyCell = -200.0;    // a 2-D sweep's cell

std::vector<double> numbers (const juce::var& list)
{
    std::vector<double> v;
    for (int i = 0; list.isArray() && i < list.size(); ++i)
        v.push_back ((double) list[i]);
    return v;
}

/** Every element of array `key` of `object` equals `value` (and there is one at least). */
::testing::AssertionResult allAre (const juce::var& object, const char* key, double value)
{
    const auto v = numbers (object[key]);
    if (v.empty())
        return ::testing::AssertionFailure() << key << " is empty";
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] != value)
            return ::testing::AssertionFailure() << key << "[" << i << "] is " << v[i] << ", not " << value;
    return ::testing::AssertionSuccess();
}

/** Every flag of array `key` of `object` is `flag` (and there is one at least). */
::testing::AssertionResult allFlagsAre (const juce::var& object, const char* key, bool flag)
{
    const auto* list = object[key].getArray();
    if (list == nullptr || list->isEmpty())
        return ::testing::AssertionFailure() << key << " is empty";
    for (int i = 0; i < list->size(); ++i)
        if (! (*list)[i].isBool() || (bool) (*list)[i] != flag)
            return ::testing::AssertionFailure() << key << "[" << i << "] is " << (*list)[i].toString().toStdString();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult isNull (const juce::var& object, const char* key)
{
    if (object[key].isVoid())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << key << " is " << object[key].toString() << ", not null";
}

struct NullCase
{
    const char* what;
    std::string needs;            // an installed bundle the case measures, empty for none
    std::string a, b;             // the chains' slots
    int latA = 0, latB = 0;       // the latencies they are aligned by
    double nullUpTo = 6.0;        // the highest test level (dBFS) at which the difference is null
};

void PrintTo (const NullCase& c, std::ostream* os) { *os << c.what; }

const NullCase kNullCases[] {
    { "a plug-in against itself", plugins::kZamComp, plugins::kZamComp, plugins::kZamComp },
    // Both pass a signal unchanged at their defaults; aligned by 480 samples, the difference
    // is rounding some 370 dB down. ZaMaximX2 limits from about 0 dBFS, so the levels above
    // the test level hold a real difference.
    { "two transparent plug-ins with different latencies", plugins::kZaMaximX2, plugins::kZaMaximX2, plugins::kZamEq2,
      480, 0, -12.0 },
    { "the gain model against itself", "", "ref#0", "ref#0" },
    { "the polynomial model against itself", "", "ref#1", "ref#1" },
    { "the clipper model against itself", "", "ref#2", "ref#2" },
    { "the peaking EQ model against itself", "", "ref#3", "ref#3" },
    { "the delay model against itself", "", "ref#4", "ref#4", 64, 64 },
    { "the compressor model against itself", "", "ref#5", "ref#5" },
    // The reverb's strongest reflection, where its latency is measured, comes 1117 samples in.
    { "the reverb model against itself", "", "ref#6", "ref#6", 1117, 1117 },
};

struct NullDifference : ::testing::TestWithParam<NullCase> {};

TEST_P (NullDifference, EveryGroupReadsAsNone)
{
    const auto& c = GetParam();
    if (! c.needs.empty())
    {
        KELVO_REQUIRE_PLUGIN (c.needs);
        KELVO_REQUIRE_PLUGIN (c.b);
    }
    const TempFolder folder;
    const Measured m = kelvo::test::measure (folder, "null.json", { "--diff", "--slot=" + c.a, "--slot-b=" + c.b });
    ASSERT_EQ (m.process.status, 0) << m.process.err;
    ASSERT_TRUE (m.doc.isObject()) << m.readProblem;
    const auto& d = m.doc;
    EXPECT_EQ ((int) d["lat_a"], c.latA);
    EXPECT_EQ ((int) d["lat_b"], c.latB);

    // Tones: silence for the level, no ratio, limit, product, spectrum or harmonic.
    ASSERT_EQ (d["tones"].size(), 4);
    for (int i = 0; i < 4; ++i)
    {
        const auto& t = d["tones"][i];
        SCOPED_TRACE ((double) t["freq"]);
        EXPECT_EQ ((double) t["gain_db"], kSilence);
        for (const char* key : { "thd_f_db", "thd_r_db", "thdn_db", "aliasing_db", "noise_db", "thd_limit_db",
                                 "aliasing_limit_db" })
            EXPECT_TRUE (isNull (t, key));
        EXPECT_FALSE ((bool) t["thd_detected"]);
        EXPECT_FALSE ((bool) t["aliasing_detected"]);
        EXPECT_TRUE ((bool) t["steady"]);
        EXPECT_EQ (t["products"].size(), 0);
        EXPECT_TRUE (allAre (t, "spec_db", kEmptyBand));
        EXPECT_TRUE (allAre (t, "harmonics_db", kNotMeasured));
    }

    // IMD: no figure at the test level, nor along the curve up to where the pair differs.
    EXPECT_TRUE (isNull (d, "imd_smpte_db"));
    EXPECT_TRUE (isNull (d["imd"], "db"));
    EXPECT_TRUE (isNull (d["imd"], "limit_db"));
    EXPECT_FALSE ((bool) d["imd"]["detected"]);
    EXPECT_EQ (d["imd"]["sides"].size(), 0);
    EXPECT_TRUE (allAre (d["imd"], "zoom_db", kEmptyBand));
    EXPECT_TRUE (allAre (d["imd"], "spec_db", kEmptyBand));
    const auto& curve = d["imd_curve"];
    ASSERT_EQ (curve["levels"].size(), 24);
    for (int i = 0; i < 24 && (double) curve["levels"][i] <= c.nullUpTo; ++i)
    {
        EXPECT_EQ ((double) curve["db"][i], kNotMeasured) << (double) curve["levels"][i];
        EXPECT_EQ ((double) curve["limit_db"][i], kNotMeasured) << (double) curve["levels"][i];
        EXPECT_FALSE ((bool) curve["detected"][i]) << (double) curve["levels"][i];
    }

    // Dynamics: no output up to where the pair differs, and no time.
    const auto& statics = d["static"];
    for (int i = 0; i < statics["in"].size() && (double) statics["in"][i] <= c.nullUpTo; ++i)
        EXPECT_EQ ((double) statics["out"][i], kNotMeasured) << (double) statics["in"][i];
    for (const char* key : { "attack_ms", "release_ms", "attack1090_ms", "release1090_ms" })
        EXPECT_TRUE (isNull (d["timing"], key));

    // The THD curve, the sweep, its kernels, the 2-D sweep: nothing at any point.
    for (const char* key : { "thd_db", "aliasing_db", "thd_limit_db", "aliasing_limit_db" })
        EXPECT_TRUE (allAre (d["thd_curve"], key, kNotMeasured));
    for (const char* key : { "mag_db", "phase_deg", "thd_db" })
        EXPECT_TRUE (allAre (d["sweep"], key, kNotMeasured));
    EXPECT_TRUE (isNull (d["sweep"], "latency_measured"));
    for (int k = 0; k < d["hammer"]["hammer_db"].size(); ++k)
    {
        for (double v : numbers (d["hammer"]["hammer_db"][k]))
            ASSERT_EQ (v, kNotMeasured) << "order " << k + 1;
        for (double v : numbers (d["hammer"]["hammer_limit_db"][k]))
            ASSERT_EQ (v, kNotMeasured) << "order " << k + 1;
    }
    EXPECT_TRUE (allAre (d["sweep2d"], "db", kEmptyCell));
    EXPECT_TRUE (isNull (d["scope"], "latency"));
    EXPECT_TRUE (isNull (d["ir"]["broad"], "rt60"));
    // What does not come from the output stays: the processing cost of the pair.
    EXPECT_EQ (d["perf_curve"]["blocks"].size(), 8);

    // And every group says that its readings lay below the floor, as the engine decided: an
    // exact null and a near one alike, a reading at a time or a point at a time.
    EXPECT_EQ ((int) d["format"], 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (d["tones"][i]["below_floor"].isBool() && (bool) d["tones"][i]["below_floor"]) << i;
    EXPECT_TRUE ((bool) d["imd"]["below_floor"]);
    for (const auto* group : { &curve, &statics })
    {
        const auto& levels = (*group)[group == &curve ? "levels" : "in"];
        ASSERT_EQ ((*group)["below_floor"].size(), levels.size());
        for (int i = 0; i < levels.size() && (double) levels[i] <= c.nullUpTo; ++i)
            EXPECT_TRUE ((bool) (*group)["below_floor"][i]) << (double) levels[i];
    }
    EXPECT_TRUE (allFlagsAre (d["timing"], "below_floor", true));
    EXPECT_EQ (d["timing"]["below_floor"].size(), d["timing"]["gr_db"].size());
    EXPECT_TRUE (allFlagsAre (d["thd_curve"], "below_floor", true));
    EXPECT_TRUE (allFlagsAre (d["sweep"], "below_floor", true));
    EXPECT_EQ (d["sweep"]["below_floor"].size(), 480);
    for (const char* group : { "hammer", "ir", "sweep2d" })
        EXPECT_TRUE (d[group]["below_floor"].isBool() && (bool) d[group]["below_floor"]) << group;

    // The console says it in words, tone by tone.
    const auto out = lines (m.process.out);
    ASSERT_GE (out.size(), 5u) << m.process.out;
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NE (out[i].find (": разность ниже порога обнаружения"), std::string::npos) << out[i];
    EXPECT_EQ (out[4], "IMD SMPTE: разность ниже порога обнаружения");
    EXPECT_NE (m.process.out.find ("IR: разность ниже порога обнаружения\n"), std::string::npos) << m.process.out;
}

INSTANTIATE_TEST_SUITE_P (Pairs, NullDifference, ::testing::ValuesIn (kNullCases),
                          [] (const ::testing::TestParamInfo<NullCase>& param)
                          {
                              std::string name;
                              for (const char* p = param.param.what; *p != 0; ++p)
                                  if (std::isalnum ((unsigned char) *p))
                                      name += *p;
                              return name;
                          });

/** The complex response at grid point i of a document's sweep. */
std::complex<double> response (const juce::var& sweep, int i)
{
    const double mag = std::pow (10.0, (double) sweep["mag_db"][i] / 20.0);
    return std::polar (mag, (double) sweep["phase_deg"][i] * M_PI / 180.0);
}

// ZamEQ2's first band boosted against ZamEQ2 at its defaults: a real difference everywhere.
// Its response is the difference of the two responses, each measured alone with the same
// sweep, within 0.01 dB; its tones, IMD, THD curve, kernels and 2-D sweep all read.
TEST (RealDifference, AnEqualiserAgainstItselfAtItsDefaults)
{
    KELVO_REQUIRE_PLUGIN (plugins::kZamEq2);
    const std::string boosted = plugins::kZamEq2 + "::Boost/Cut 1=1";
    const TempFolder folder;
    const Measured diff = kelvo::test::measure (folder, "diff.json", { "--diff", "--slot=" + boosted,
                                                                       "--slot-b=" + plugins::kZamEq2 });
    const Measured a = kelvo::test::measure (folder, "a.json", { boosted, "--only=sweep" });
    const Measured b = kelvo::test::measure (folder, "b.json", { plugins::kZamEq2, "--only=sweep" });
    for (const auto* m : { &diff, &a, &b })
    {
        ASSERT_EQ (m->process.status, 0) << m->process.err;
        ASSERT_TRUE (m->doc.isObject()) << m->readProblem;
    }
    const auto& d = diff.doc;
    EXPECT_EQ ((int) d["lat_a"], 0);
    EXPECT_EQ ((int) d["lat_b"], 0);

    const auto& sweep = d["sweep"];
    ASSERT_EQ (sweep["freqs"].size(), 480);
    for (int i = 0; i < 480; ++i)
    {
        const double expected = 20.0 * std::log10 (std::abs (response (a.doc["sweep"], i) - response (b.doc["sweep"], i)));
        ASSERT_NEAR ((double) sweep["mag_db"][i], expected, 0.01) << (double) sweep["freqs"][i] << " Hz";
    }
    EXPECT_TRUE (std::isfinite ((double) sweep["latency_measured"]));

    // Its tones are measured: a level and every ratio and limit a number.
    for (int i = 0; i < 4; ++i)
    {
        const auto& t = d["tones"][i];
        SCOPED_TRACE ((double) t["freq"]);
        EXPECT_GT ((double) t["gain_db"], -70.0);
        EXPECT_LT ((double) t["gain_db"], -10.0);
        for (const char* key : { "thd_r_db", "thdn_db", "aliasing_db", "noise_db", "aliasing_limit_db" })
            EXPECT_TRUE (t[key].isDouble()) << key;
        const auto bands = numbers (t["spec_db"]);
        ASSERT_FALSE (bands.empty());
        EXPECT_EQ (*std::max_element (bands.begin(), bands.end()), 0.0); // the fundamental's own band
    }
    EXPECT_TRUE (d["imd_smpte_db"].isDouble());
    EXPECT_TRUE (d["imd"]["limit_db"].isDouble());
    for (double v : numbers (d["thd_curve"]["aliasing_limit_db"]))
        EXPECT_NE (v, kNotMeasured);
    int linearKernel = 0;
    for (double v : numbers (d["hammer"]["hammer_db"][0]))
        linearKernel += v != kNotMeasured;
    EXPECT_GT (linearKernel, 100);
    const auto cells = numbers (d["sweep2d"]["db"]);
    ASSERT_FALSE (cells.empty());
    EXPECT_EQ (*std::max_element (cells.begin(), cells.end()), 0.0);
    EXPECT_LT (*std::min_element (cells.begin(), cells.end()), -100.0);

    // Nothing of it lay below the floor, and the document says so.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE ((bool) d["tones"][i]["below_floor"]) << i;
    for (const char* group : { "imd", "hammer", "ir", "sweep2d" })
        EXPECT_TRUE (d[group]["below_floor"].isBool() && ! (bool) d[group]["below_floor"]) << group;
    for (const char* group : { "imd_curve", "static", "timing", "thd_curve", "sweep" })
        EXPECT_TRUE (allFlagsAre (d[group], "below_floor", false)) << group;

    const auto out = lines (diff.process.out);
    ASSERT_GE (out.size(), 5u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NE (out[i].find ("усил. -"), std::string::npos) << out[i];
}

// ZamVerb into ZamEQ2 with its master gain a hair above its default, against the same chain at
// its defaults: a difference some 100 to 113 dB below the drive, spread over the reverberation's
// decay, its largest response sample more than 120 dB down. Judged by level, every group reads
// it: its response is the difference of the two chains' responses, each measured alone with the
// same sweep, within 0.001 dB wherever it lies above the floor; its decay time the chain's own.
TEST (RealDifference, AReverberationAgainstItselfAHairLouder)
{
    KELVO_REQUIRE_PLUGIN (plugins::kZamVerb);
    KELVO_REQUIRE_PLUGIN (plugins::kZamEq2);
    const std::string reverb = plugins::kZamVerb + "::Wet / Dry=1.0";
    const std::string louder = plugins::kZamEq2 + "::Master Gain=0.5000036358833313";
    const TempFolder folder;
    const Measured diff = kelvo::test::measure (folder, "diff.json", { reverb, "--slot=" + louder, "--diff",
                                                                       "--slot-b=" + reverb, "--slot-b=" + plugins::kZamEq2,
                                                                       "--only=tones,sweep,ir,hammer" });
    const Measured a = kelvo::test::measure (folder, "a.json", { reverb, "--slot=" + louder, "--only=sweep,ir" });
    const Measured b = kelvo::test::measure (folder, "b.json", { reverb, "--slot=" + plugins::kZamEq2, "--only=sweep" });
    for (const auto* m : { &diff, &a, &b })
    {
        ASSERT_EQ (m->process.status, 0) << m->process.err;
        ASSERT_TRUE (m->doc.isObject()) << m->readProblem;
    }
    const auto& d = diff.doc;

    for (int i = 0; i < 4; ++i)
    {
        const auto& t = d["tones"][i];
        SCOPED_TRACE ((double) t["freq"]);
        EXPECT_FALSE ((bool) t["below_floor"]);
        EXPECT_GT ((double) t["gain_db"], -115.0);
        EXPECT_LT ((double) t["gain_db"], -95.0);
    }

    const auto& sweep = d["sweep"];
    ASSERT_EQ (sweep["freqs"].size(), 480);
    EXPECT_TRUE (std::isfinite ((double) sweep["latency_measured"]));
    int read = 0;
    for (int i = 0; i < 480; ++i)
    {
        const double expected = 20.0 * std::log10 (std::abs (response (a.doc["sweep"], i) - response (b.doc["sweep"], i)));
        SCOPED_TRACE ((double) sweep["freqs"][i]);
        if ((bool) sweep["below_floor"][i])
        {
            EXPECT_EQ ((double) sweep["mag_db"][i], kNotMeasured);
            EXPECT_LT (expected, -119.99);
            continue;
        }
        ++read;
        EXPECT_NEAR ((double) sweep["mag_db"][i], expected, 0.001);
        EXPECT_GE ((double) sweep["mag_db"][i], -120.0);
    }
    EXPECT_GT (read, 400);

    EXPECT_FALSE ((bool) d["ir"]["below_floor"]);
    const double rt60 = d["ir"]["broad"]["rt60"], own = a.doc["ir"]["broad"]["rt60"];
    EXPECT_NEAR (rt60, own, 0.01 * own);

    EXPECT_FALSE ((bool) d["hammer"]["below_floor"]);
    int linearKernel = 0;
    for (double v : numbers (d["hammer"]["hammer_db"][0]))
        linearKernel += v != kNotMeasured;
    EXPECT_GT (linearKernel, 300);

    // The console gives the decay time, not the floor.
    EXPECT_NE (diff.process.out.find ("IR: RT60 "), std::string::npos) << diff.process.out;
    EXPECT_EQ (diff.process.out.find ("ниже порога обнаружения"), std::string::npos) << diff.process.out;
}

} // namespace
