#include "ClosedForms.h"
#include "ThirdPartyPlugins.h"
#include "MeasureRun.h"
#include "RunProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using kelvo::test::at;
using kelvo::test::kHeadKeys;
using kelvo::test::lines;
using kelvo::test::Measured;
using kelvo::test::nearest;
using kelvo::test::PolySmpte;
using kelvo::test::PolyTone;
using kelvo::test::TempFolder;
namespace plugins = kelvo::test::plugins;

namespace
{
    const double kLevel = std::pow (10.0, -12.0 / 20.0); // the default test level, -12 dBFS, as amplitude

    double db (double ratio) { return kelvo::test::dbOf (ratio); }

    std::complex<double> peakingResponse (double f) { return kelvo::test::peakingResponse (f, 48000.0); }
}

TEST (MeasureCommand, BadOptionIsOneLineAndStatusOneBeforeAnythingOpens)
{
    // Which texts are refused is the option readers' business; here the command must stop
    // at once: had it gone on, the slot that cannot open would be named as well.
    struct Case { std::string option; std::string line; };
    const Case cases[] {
        { "--fs=0", "неверная частота дискретизации: --fs=0" },
        { "--fs=", "неверная частота дискретизации: --fs=" },
        { "--block=-512", "неверный размер блока: --block=-512" },
        { "--ir-tail=1e30", "неверная длина хвоста: --ir-tail=1e30" },  // would exhaust memory
        { "--level=1e300", "неверный уровень: --level=1e300" },
        { "--only=Tones, tones", "неизвестная группа измерений: Tones" },   // a group is matched whole and by case
    };

    for (const auto& c : cases)
    {
        const auto r = kelvo::test::runCli ({ "measure", "/nonexistent/X.vst3", c.option });
        EXPECT_EQ (r.status, 1) << c.option;
        EXPECT_EQ (r.err, c.line + "\n") << c.option;
        EXPECT_EQ (r.out, "") << c.option;
    }
}

TEST (MeasureCommand, OnlyListAndTheSweepItRuns)
{
    // Which groups run, in the document's order whatever the list's order, and which sweep:
    // the short one has 2 harmonics, so on the polynomial model it sees the 2nd harmonic
    // alone, while the full one sees the 2nd and 3rd together (closed forms, 0.3 dB).
    const PolyTone poly (kLevel);
    const double fullThd = db (std::hypot (poly.second, poly.third)); // -56.6 dB
    const double fastThd = db (poly.second);                          // -58.0 dB
    const double none = std::nan ("");

    struct Case
    {
        std::vector<std::string> args;
        std::string groupKeys;  // after the head keys
        bool latencyLine;
        double thdAt1k;         // of the "sweep" entry; NaN when there is none
    };
    const Case cases[] {
        { { "ref#0", "--only=perf" }, ",perf_curve", false, none },
        { { "ref#0", "--only=perf,tones" }, ",tones,perf_curve", false, none },
        { { "ref#0", "--only=," }, "", false, none },
        { { "ref#0", "--only=,perf," }, ",perf_curve", false, none },
        { { "ref#0", "--only=tones", "--fast" }, ",tones,fast", false, none },
        { { "ref#4", "--only=scope" }, ",scope", false, none },
        { { "ref#1", "--only=sweep" }, ",sweep", true, fullThd },
        { { "ref#1", "--only=sweep", "--fast" }, ",fast,sweep", true, fastThd },
        { { "ref#1", "--only=thd", "--fast" }, ",thd_curve,sweep", true, fullThd },
        { { "ref#1", "--only=scope,sweep", "--fast" }, ",sweep,scope", true, fullThd },
    };

    const TempFolder folder;
    int n = 0;
    for (const auto& c : cases)
    {
        std::string what;
        for (const auto& a : c.args)
            what += a + " ";
        SCOPED_TRACE (what);

        const Measured m = kelvo::test::measure (folder, "only" + std::to_string (n++) + ".json", c.args);
        ASSERT_EQ (m.process.status, 0) << m.process.err;
        ASSERT_TRUE (m.doc.isObject()) << m.readProblem;
        EXPECT_EQ (m.keys(), kHeadKeys + c.groupKeys);

        const auto out = lines (m.process.out);
        ASSERT_FALSE (out.empty());
        EXPECT_EQ (out.back(), "-> " + folder.path ("only" + std::to_string (n - 1) + ".json"));
        EXPECT_EQ (out.size(), (c.latencyLine ? 2u : 1u) + (m.doc.hasProperty ("tones") ? 4u : 0u));

        if (m.doc.hasProperty ("fast"))
        {
            EXPECT_TRUE ((bool) m.doc["fast"]);
        }

        if (! std::isnan (c.thdAt1k))
        {
            const juce::var& sweep = m.doc["sweep"];
            EXPECT_NEAR (at (sweep, "thd_db", nearest (sweep, "freqs", 1000.0)), c.thdAt1k, 0.3);
            // Validity comes from the stepped tones: only when the THD curve ran.
            EXPECT_EQ (sweep["thd_valid"].size(), m.doc.hasProperty ("thd_curve") ? 480 : 0);
        }

        // The scope aligned the delay model's output by its 64 samples (measured by the
        // full sweep, which wrote no entry of its own): the output is the input.
        if (m.doc.hasProperty ("scope") && c.args[0] == "ref#4")
        {
            const juce::var& scope = m.doc["scope"];
            EXPECT_EQ ((int) scope["latency"], 64);
            const juce::var& sine = scope["freqs"][0]["sine"];
            for (int k = 0; k < sine["in"].size(); k += 37)
                EXPECT_NEAR (at (sine, "out", k), at (sine, "in", k), 1e-6) << k;
        }
    }
}

/** One whole run of every group (with --fast, which an empty only-list overrules), shared by
    the tests below, each checking one group against the model's closed forms: the cookbook
    peaking biquad. */
class EveryGroupOnThePeakingEq : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        folder = new TempFolder();
        run = new Measured (kelvo::test::measure (*folder, "peq.json", { "ref#3", "--fast" }));
    }

    static void TearDownTestSuite()
    {
        delete run;
        delete folder;
    }

    void SetUp() override
    {
        ASSERT_EQ (run->process.status, 0) << run->process.err;
        ASSERT_TRUE (run->doc.isObject()) << run->readProblem;
    }

    static TempFolder* folder;
    static Measured* run;
};

TempFolder* EveryGroupOnThePeakingEq::folder = nullptr;
Measured* EveryGroupOnThePeakingEq::run = nullptr;

TEST_F (EveryGroupOnThePeakingEq, DocumentHead)
{
    const Measured& m = *run;
    const juce::var& d = m.doc;
    EXPECT_EQ (m.keys(), kHeadKeys + ",tones,imd_smpte_db,imd,imd_curve,static,timing,thd_curve,sweep,hammer,scope,"
                                     "ir,sweep2d,perf_curve");
    EXPECT_EQ (d["plugin"].toString(), "ref.peakeq");
    EXPECT_EQ ((int) d["slots"], 1);
    EXPECT_EQ (d["channel"].toString(), "L");
    EXPECT_EQ (d["file"].toString(), "ref#3");
    EXPECT_EQ ((double) d["fs"], 48000.0);
    EXPECT_EQ ((int) d["block"], 512);
    EXPECT_EQ ((double) d["level"], -12.0);
    EXPECT_TRUE (juce::Time::fromISO8601 (d["measured_at"].toString()).toMilliseconds() > 0);
}

TEST_F (EveryGroupOnThePeakingEq, ConsoleReportInRunOrder)
{
    // console report, in run order
    const Measured& m = *run;
    const auto out = lines (m.process.out);
    ASSERT_EQ (out.size(), 9u) << m.process.out;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (out[(size_t) i].rfind ("тон ", 0), 0u) << out[(size_t) i];
    EXPECT_EQ (out[1].rfind ("тон   999.8 Гц: усил. +9.000 дБ  THD <", 0), 0u) << out[1];
    EXPECT_EQ (out[4].rfind ("IMD SMPTE ", 0), 0u) << out[4];
    EXPECT_EQ (out[5], "статика: сжатия нет; атака не определена, релиз не определён");
    EXPECT_EQ (out[6].rfind ("задержка измерена 0.0", 0), 0u) << out[6];
    EXPECT_EQ (out[6].find ("РАСХОЖДЕНИЕ"), std::string::npos) << out[6];
    EXPECT_EQ (out[7], "IR: RT60 не определено"); // a resonance far too short to fit a decay
    EXPECT_EQ (out[8], "-> " + folder->path ("peq.json"));
}

TEST_F (EveryGroupOnThePeakingEq, TonesFollowTheBiquad)
{
    // tones: gain |H(f)| at the analysed frequency within 0.01 dB; a linear model's harmonics stay
    // below the limits
    const Measured& m = *run;
    const juce::var& d = m.doc;
    const juce::var& tones = d["tones"];
    ASSERT_EQ (tones.size(), 4);
    const double asked[] = { 100.0, 1000.0, 5000.0, 10000.0 };
    const int harmonicsListed[] = { 10, 10, 3, 1 }; // orders 2 ... 11 below 24 kHz
    for (int i = 0; i < 4; ++i)
    {
        const juce::var& t = tones[i];
        const double f = t["freq"];
        EXPECT_NEAR (f, asked[i], 0.5);
        EXPECT_NEAR ((double) t["gain_db"], db (std::abs (peakingResponse (f))), 0.01) << f;
        EXPECT_EQ (t["harmonics_db"].size(), harmonicsListed[i]) << f;
        EXPECT_EQ (Measured::keysOf (t),
                   "freq,gain_db,thd_f_db,thd_r_db,thdn_db,aliasing_db,noise_db,harmonics_in_band,steady,drift_db,"
                   "harmonics_db,spec_f,spec_db,products,method_floor_db,thd_detected,thd_limit_db,"
                   "aliasing_detected,aliasing_limit_db,below_floor");
        EXPECT_TRUE ((bool) t["steady"]);
        EXPECT_LT ((double) t["thd_f_db"], -150.0);
        // Whatever products are left stand above the method floor.
        for (const auto& p : *t["products"].getArray())
            EXPECT_GT ((double) p["db"], (double) t["method_floor_db"]);
    }
}

TEST_F (EveryGroupOnThePeakingEq, SweepFollowsTheBiquad)
{
    // sweep: magnitude and phase of H(f) within 0.05 dB and 1 degree; no latency
    const Measured& m = *run;
    const juce::var& d = m.doc;
    const juce::var& sweep = d["sweep"];
    EXPECT_EQ (Measured::keysOf (sweep), "freqs,mag_db,phase_deg,thd_db,thd_valid,latency_measured,latency_reported,below_floor");
    ASSERT_EQ (sweep["freqs"].size(), 480);
    EXPECT_EQ (sweep["thd_valid"].size(), 480); // the THD curve ran, so the full sweep was used
    EXPECT_EQ ((int) sweep["latency_reported"], 0);
    EXPECT_NEAR ((double) sweep["latency_measured"], 0.0, 0.1);
    for (const double f : { 50.0, 500.0, 1000.0, 2000.0, 8000.0 })
    {
        const int i = nearest (sweep, "freqs", f);
        const auto h = peakingResponse (at (sweep, "freqs", i));
        EXPECT_NEAR (at (sweep, "mag_db", i), db (std::abs (h)), 0.05) << f;
        EXPECT_NEAR (at (sweep, "phase_deg", i), std::arg (h) * 180.0 / M_PI, 1.0) << f;
    }
}

TEST_F (EveryGroupOnThePeakingEq, HammersteinOrderOneIsTheResponse)
{
    // hammer: five orders; order 1 of a linear device is its response
    const Measured& m = *run;
    const juce::var& d = m.doc;
    const juce::var& hammer = d["hammer"];
    EXPECT_EQ (Measured::keysOf (hammer), "freqs,hammer_db,hammer_phase,hammer_limit_db,hammer_range_db,below_floor");
    ASSERT_EQ (hammer["hammer_db"].size(), 5);
    EXPECT_EQ (hammer["hammer_phase"].size(), 5);
    EXPECT_EQ (hammer["hammer_limit_db"].size(), 5);
    EXPECT_EQ ((double) hammer["hammer_range_db"], 40.0);
    const int i = nearest (hammer, "freqs", 1000.0);
    EXPECT_NEAR ((double) hammer["hammer_db"][0][i], db (std::abs (peakingResponse (at (hammer, "freqs", i)))), 0.05);
}

TEST_F (EveryGroupOnThePeakingEq, ThdCurveHasNoLimitAboveNyquistOfTheSecond)
{
    // THD curve: no THD limit where even the 2nd harmonic lies above Nyquist
    const Measured& m = *run;
    const juce::var& d = m.doc;
    const juce::var& curve = d["thd_curve"];
    EXPECT_EQ (Measured::keysOf (curve),
               "freqs,thd_db,aliasing_db,thd_limit_db,aliasing_limit_db,thd_detected,aliasing_detected,below_floor");
    for (int i = 0; i < curve["freqs"].size(); ++i)
    {
        const double f = at (curve, "freqs", i);
        EXPECT_TRUE (f >= 20.0 && f <= 20000.0) << f;
        EXPECT_EQ (at (curve, "thd_limit_db", i) == -999.0, f >= 12000.0) << f;
    }
}

TEST_F (EveryGroupOnThePeakingEq, ImdCurveFromMinus40ToPlus6)
{
    // IMD curve: -40 to +6 dBFS in steps of 2
    const Measured& m = *run;
    const juce::var& d = m.doc;
    const juce::var& curve = d["imd_curve"];
    EXPECT_EQ (Measured::keysOf (curve), "levels,db,limit_db,detected,below_floor");
    ASSERT_EQ (curve["levels"].size(), 24);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ (at (curve, "levels", i), -40.0 + 2.0 * i);
    EXPECT_EQ (curve["db"].size(), 24);
    EXPECT_EQ (curve["detected"].size(), 24);
    EXPECT_EQ (Measured::keysOf (d["imd"]), "f1,f2,level,db,limit_db,detected,sides,spec_f,spec_db,zoom_f,zoom_db,below_floor");
    EXPECT_FALSE ((bool) d["imd"]["detected"]);
    EXPECT_EQ ((double) d["imd_smpte_db"], (double) d["imd"]["db"]);
}

TEST_F (EveryGroupOnThePeakingEq, DynamicsStepShowsNoCompression)
{
    // dynamics: the step from 24 dB under the test level, no dynamics in an equaliser
    const Measured& m = *run;
    const juce::var& d = m.doc;
    const juce::var& timing = d["timing"];
    EXPECT_EQ (Measured::keysOf (timing),
               "t,gr_db,low,high,t_up,t_down,attack_ms,release_ms,attack1090_ms,release1090_ms,resolution_ms,below_floor,"
               "no_response");
    EXPECT_EQ ((double) timing["low"], -36.0);
    EXPECT_EQ ((double) timing["high"], -12.0);
    EXPECT_EQ ((double) timing["t_up"], 1.0);
    EXPECT_EQ ((double) timing["t_down"], 2.0);
    EXPECT_TRUE (timing["attack_ms"].isVoid()); // no response: undetermined
    EXPECT_TRUE ((bool) timing["no_response"]);  // and for that reason
    EXPECT_NEAR ((double) timing["resolution_ms"], 1.25, 1e-9); // a period and a hop after the step
    // 3.5 s tracked every 12 samples, thinned to every 15th point.
    EXPECT_EQ (timing["t"].size(), timing["gr_db"].size());
    EXPECT_GE (timing["t"].size(), 900);
    EXPECT_LE (timing["t"].size(), 1000);
    EXPECT_EQ (Measured::keysOf (d["static"]), "in,out,steady,compresses,knee_db,ratio,makeup_db,below_floor");
}

TEST_F (EveryGroupOnThePeakingEq, ScopeTracesTheSine)
{
    // scope: two periods of each wave at 100 and 1000 Hz; the sine's closed form
    const Measured& m = *run;
    const juce::var& d = m.doc;
    const juce::var& scope = d["scope"];
    EXPECT_EQ (Measured::keysOf (scope), "freqs,latency");
    EXPECT_EQ ((int) scope["latency"], 0);
    ASSERT_EQ (scope["freqs"].size(), 2);
    EXPECT_EQ ((double) scope["freqs"][0]["freq"], 100.0);
    EXPECT_EQ ((double) scope["freqs"][1]["freq"], 1000.0);
    EXPECT_EQ (Measured::keysOf (scope["freqs"][0]), "freq,sine,square,saw,triangle");
    const juce::var& sine = scope["freqs"][0]["sine"];
    EXPECT_EQ ((int) sine["period"], 480);
    ASSERT_EQ (sine["in"].size(), 960);
    for (int k = 0; k < 960; k += 53)
        EXPECT_NEAR (at (sine, "in", k), kLevel * std::sin (2.0 * M_PI * k / 480.0), 1e-6) << k;
    EXPECT_EQ ((int) scope["freqs"][1]["triangle"]["period"], 48);
}

TEST_F (EveryGroupOnThePeakingEq, PerformanceCurveOverBlockSizes)
{
    // performance curve: block sizes 16 to 2048
    const Measured& m = *run;
    const juce::var& d = m.doc;
    const juce::var& perf = d["perf_curve"];
    EXPECT_EQ (Measured::keysOf (perf), "blocks,p50_pct,p99_pct,max_pct");
    ASSERT_EQ (perf["blocks"].size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (at (perf, "blocks", i), 16.0 * (1 << i));
}

TEST (MeasureCommand, DistortionOfThePolynomialModelAgainstItsClosedForms)
{
    const PolyTone poly (kLevel);
    const TempFolder folder;
    const Measured m = kelvo::test::measure (folder, "poly.json", { "ref#1", "--only=tones,imd" });
    ASSERT_EQ (m.process.status, 0) << m.process.err;
    ASSERT_TRUE (m.doc.isObject()) << m.readProblem;

    // Below 8 kHz both harmonics lie in band; at 10 kHz the 3rd folds back from 30 kHz to
    // 18 kHz and counts as aliasing instead (0.05 dB).
    const juce::var& tones = m.doc["tones"];
    ASSERT_EQ (tones.size(), 4);
    for (int i = 0; i < 3; ++i)
    {
        const juce::var& t = tones[i];
        EXPECT_NEAR ((double) t["thd_f_db"], db (std::hypot (poly.second, poly.third)), 0.05);
        EXPECT_NEAR (at (t, "harmonics_db", 0), db (poly.second), 0.05);
        EXPECT_NEAR (at (t, "harmonics_db", 1), db (poly.third), 0.05);
        EXPECT_TRUE ((bool) t["thd_detected"]);
        EXPECT_NEAR ((double) t["gain_db"], db (poly.fundamental / kLevel), 0.005);

        // The two products the model makes, strongest first.
        const juce::var& products = t["products"];
        ASSERT_GE (products.size(), 2);
        EXPECT_EQ (Measured::keysOf (products[0]), "n,f,db,alias");
        EXPECT_EQ ((int) products[0]["n"], 2);
        EXPECT_EQ ((int) products[1]["n"], 3);
        EXPECT_NEAR ((double) products[1]["db"], db (poly.third), 0.05);
    }
    const juce::var& high = tones[3];
    EXPECT_NEAR ((double) high["thd_f_db"], db (poly.second), 0.05);
    EXPECT_NEAR ((double) high["aliasing_db"], db (poly.third), 0.05);
    EXPECT_TRUE ((bool) high["aliasing_detected"]);
    EXPECT_EQ (high["harmonics_db"].size(), 1);

    EXPECT_NEAR ((double) m.doc["imd_smpte_db"], db (PolySmpte (kLevel).imd()), 0.05);
    EXPECT_TRUE ((bool) m.doc["imd"]["detected"]);
    EXPECT_EQ (Measured::keysOf (m.doc["imd"]["sides"][0]), "n,f,db");

    // The report's THD of the 1 kHz tone, to one decimal.
    const auto out = lines (m.process.out);
    ASSERT_GE (out.size(), 5u);
    EXPECT_NE (out[1].find ("THD -56.6  "), std::string::npos) << out[1];
    EXPECT_EQ (out[4], "IMD SMPTE -49.0 дБ");
}

TEST (MeasureCommand, DifferenceIsAlignedByTheMeasuredLatencies)
{
    // The delay model (64 samples, declaring none) against the -6 dB gain: aligned, the
    // difference of the two is one gain, 1 - 10^(-6/20), at every frequency; either way
    // round, the earlier chain waits for the later one.
    const double aligned = db (1.0 - std::pow (10.0, -6.0 / 20.0)); // -6.04 dB

    struct Case { std::string a, b; int latA, latB; std::string plugin; };
    const Case cases[] {
        { "ref#4", "ref#0", 64, 0, "ref.delay − ref.gain" },
        { "ref#0", "ref#4", 0, 64, "ref.gain − ref.delay" },
    };

    const TempFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.plugin);
        const Measured m = kelvo::test::measure (folder, "diff.json",
                                                 { "--diff", "--slot=" + c.a, "--slot-b=" + c.b, "--only=tones" });
        ASSERT_EQ (m.process.status, 0) << m.process.err;
        ASSERT_TRUE (m.doc.isObject()) << m.readProblem;

        EXPECT_EQ (m.keys(), "format,plugin,slots,channel,diff,lat_a,lat_b,file,fs,block,level,measured_at,tones");
        EXPECT_EQ (m.doc["plugin"].toString().toStdString(), c.plugin);
        EXPECT_EQ ((int) m.doc["slots"], 1);
        EXPECT_TRUE ((bool) m.doc["diff"]);
        EXPECT_EQ ((int) m.doc["lat_a"], c.latA);
        EXPECT_EQ ((int) m.doc["lat_b"], c.latB);
        EXPECT_EQ (m.doc["file"].toString(), "--diff"); // the positional argument, whatever it is

        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR ((double) m.doc["tones"][i]["gain_db"], aligned, 0.01) << i;
    }

    // Without chain B there is nothing to subtract: the chain failure, and no document.
    const std::string out = folder.path ("none.json");
    const auto r = kelvo::test::runCli ({ "measure", "--diff", "--slot=ref#0", "--only=,", "--out=" + out });
    EXPECT_EQ (r.status, 2);
    EXPECT_EQ (r.err, "нужно от 1 до 6 плагинов\n");
    EXPECT_EQ (r.out, "");
    EXPECT_FALSE (juce::File (out).exists());
}

TEST (MeasureCommand, NullDifferenceIsSummarisedAsUndetermined)
{
    // The compressor model against itself: both chains compute the same samples, so A - B is
    // silent. Nothing of it is summarised as a signal: no latency of its own (the line gives
    // the chains' latencies it was aligned by, with no mismatch), no
    // output on the static curve, no make-up gain, compression, ratio or times, no gain change
    // on the track, no RT60, and the scope's output is not shifted by a latency it does not have.
    const TempFolder folder;
    const Measured m = kelvo::test::measure (folder, "null.json", { "--diff", "--slot=ref#5", "--slot-b=ref#5",
                                                                    "--only=dyn,sweep,scope,ir" });
    ASSERT_EQ (m.process.status, 0) << m.process.err;
    ASSERT_TRUE (m.doc.isObject()) << m.readProblem;
    const auto& d = m.doc;
    EXPECT_EQ ((int) d["lat_a"], 0);
    EXPECT_EQ ((int) d["lat_b"], 0);

    EXPECT_TRUE (d["sweep"]["latency_measured"].isVoid());
    const auto& curve = d["static"];
    ASSERT_EQ (curve["out"].size(), 34);
    for (int i = 0; i < 34; ++i)
        EXPECT_EQ ((double) curve["out"][i], -999.0) << i;
    EXPECT_FALSE ((bool) curve["compresses"]);
    EXPECT_TRUE (curve["ratio"].isVoid());
    EXPECT_TRUE (curve["makeup_db"].isVoid());

    const auto& timing = d["timing"];
    for (const char* key : { "attack_ms", "release_ms", "attack1090_ms", "release1090_ms" })
        EXPECT_TRUE (timing[key].isVoid()) << key;
    ASSERT_GE (timing["gr_db"].size(), 900);
    for (int i = 0; i < timing["gr_db"].size(); ++i)
        ASSERT_EQ ((double) timing["gr_db"][i], -999.0) << i;

    EXPECT_TRUE (d["ir"]["broad"]["rt60"].isVoid());
    for (int b = 0; b < d["ir"]["bands"].size(); ++b)
        EXPECT_TRUE (d["ir"]["bands"][b]["rt60"].isVoid()) << b;
    EXPECT_TRUE (d["scope"]["latency"].isVoid());

    const auto out = lines (m.process.out);
    ASSERT_EQ (out.size(), 4u) << m.process.out;
    EXPECT_EQ (out[0], "статика: разность ниже порога обнаружения; атака не определена, релиз не определён");
    EXPECT_EQ (out[1], "задержка: A−B выровнено по измеренной задержке цепей: A 0.00 (заявлена 0), B 0.00 (заявлена 0)");
    EXPECT_EQ (out[2], "IR: разность ниже порога обнаружения");
}

TEST (MeasureCommand, LatencyLineFlagsADeclaredLatencyThatIsNotTheMeasuredOne)
{
    // The delay model delays by 64 samples and declares 0; the gain delays by nothing.
    // (Both measured figures are whole numbers, so two decimals print them exactly.)
    const auto delay = kelvo::test::runCli ({ "measure", "ref#4", "--only=sweep" });
    EXPECT_EQ (delay.status, 0) << delay.err;
    EXPECT_EQ (delay.out, "задержка измерена 64.00, заявлена 0  << РАСХОЖДЕНИЕ\n");

    const auto gain = kelvo::test::runCli ({ "measure", "ref#0", "--only=sweep" });
    EXPECT_EQ (gain.status, 0) << gain.err;
    EXPECT_EQ (gain.out, "задержка измерена 0.00, заявлена 0\n");
}

TEST (MeasureCommand, DifferenceLatencyLineMarksOnlyTheChainThatMisreports)
{
    // The delay model delays by 64 and reports 0: its side of a difference is marked,
    // whichever side it is on; the gain's side, which delays by nothing, is not.
    const std::string head = "задержка: A−B выровнено по измеренной задержке цепей: ";
    const auto run = [] (const char* a, const char* b)
    {
        const auto r = kelvo::test::runCli ({ "measure", a, "--diff", std::string ("--slot-b=") + b, "--only=sweep" });
        EXPECT_EQ (r.status, 0) << r.err;
        return r.out;
    };
    EXPECT_EQ (run ("ref#0", "ref#4"), head + "A 0.00 (заявлена 0), B 64.00 (заявлена 0)  << РАСХОЖДЕНИЕ у B\n");
    EXPECT_EQ (run ("ref#4", "ref#0"), head + "A 64.00 (заявлена 0), B 0.00 (заявлена 0)  << РАСХОЖДЕНИЕ у A\n");

    // Two zero-latency filters (the peaking EQ and the polynomial): the difference's response
    // peaks a sample and a half in, which is no latency of either chain, and neither chain
    // measures a latency that rounds to one it does not report.
    const auto filters = run ("ref#3", "ref#1");
    EXPECT_EQ (filters.rfind (head + "A 0.0", 0), 0u) << filters;
    EXPECT_NE (filters.find (", B 0.00 (заявлена 0)\n"), std::string::npos) << filters;
    EXPECT_EQ (filters.find ("РАСХОЖДЕНИЕ"), std::string::npos) << filters;
}

TEST (MeasureCommand, DifferenceOfTwoSettingsOfARealEqualiserIsNoLatencyMismatch)
{
    // One band of the equaliser raised against the equaliser flat: both report and measure no
    // latency; the difference is a band-pass whose peak lies about a sample in.
    const std::string eq = plugins::kZamEq2;
    KELVO_REQUIRE_PLUGIN (eq);
    const auto r = kelvo::test::runCli ({ "measure", eq + "::Boost/Cut 2=0.71571429", "--diff", "--slot-b=" + eq,
                                          "--only=sweep" });
    EXPECT_EQ (r.status, 0) << r.err;
    EXPECT_EQ (r.out.rfind ("задержка: A−B выровнено по измеренной задержке цепей: A 0.0", 0), 0u) << r.out;
    EXPECT_NE (r.out.find ("(заявлена 0), B 0.0"), std::string::npos) << r.out;
    EXPECT_EQ (r.out.find ("РАСХОЖДЕНИЕ"), std::string::npos) << r.out;
}

TEST (MeasureCommand, ChannelViewsOfRealPlugins)
{
    // A stereo plug-in that treats both channels alike at unity gain below its threshold
    // (ZamCompX2): left, right and mid are the input, and the side view of the anti-phase
    // pair (x, -x) is the input too. A mono plug-in in a stereo slot (ZamEQ2, flat by
    // default) runs dual mono, one instance per channel, so every view is the input as well:
    // the right channel as the left, never silent. Any other channel text is refused (it was
    // once measured as the left channel and written down as given).
    struct Case { std::string plugin; std::string channel; double gainDb; };
    const std::string stereo = plugins::kZamCompX2, mono = plugins::kZamEq2;
    KELVO_REQUIRE_PLUGIN (stereo);
    KELVO_REQUIRE_PLUGIN (mono);
    const Case cases[] {
        { stereo, "L", 0.0 }, { stereo, "R", 0.0 }, { stereo, "M", 0.0 }, { stereo, "S", 0.0 },
        { mono, "L", 0.0 },   { mono, "R", 0.0 },   { mono, "M", 0.0 },   { mono, "S", 0.0 },
    };

    const TempFolder folder;
    for (const std::string refused : { "r", "Mid", "" })
    {
        const Measured m = kelvo::test::measure (folder, "refused.json", { mono, "--channel=" + refused, "--only=tones" });
        EXPECT_EQ (m.process.status, 1) << refused;
        EXPECT_EQ (m.process.err, "неверный канал: --channel=" + refused + "\n");
        EXPECT_FALSE (folder.folder.getChildFile ("refused.json").exists()) << refused;
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.plugin + " --channel=" + c.channel);
        const Measured m = kelvo::test::measure (folder, "channel.json",
                                                 { c.plugin, "--channel=" + c.channel, "--only=tones" });
        ASSERT_EQ (m.process.status, 0) << m.process.err;
        ASSERT_TRUE (m.doc.isObject()) << m.readProblem;
        EXPECT_EQ (m.doc["channel"].toString().toStdString(), c.channel);
        EXPECT_NEAR ((double) m.doc["tones"][1]["gain_db"], c.gainDb, 0.05);
    }
}

TEST (MeasureCommand, AMonoPlugInRunsDualMonoAndALayoutThatCannotSaysWhatPassesThrough)
{
    // The fixtures set to the peaking EQ model. KelvoRefMono (one channel in, one out) runs
    // dual mono: the right channel and the mid read as the left, all the biquad's closed form.
    // KelvoRefSplit (one in, two out) processes the left channel only: the right one passes
    // through unchanged (0 dB), and the document names it under "passed_through", a key it
    // leaves out when every slot processes both channels.
    struct Case { std::string plugin, channel; bool processed, passedThrough; };
    const std::string mono = KELVO_REF_MONO_VST3, split = KELVO_REF_SPLIT_VST3;
    const Case cases[] {
        { mono, "L", true, false }, { mono, "R", true, false }, { mono, "M", true, false },
        { split, "L", true, true }, { split, "R", false, true },
    };

    const TempFolder folder;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.plugin + " --channel=" + c.channel);
        const Measured m = kelvo::test::measure (folder, "mono.json",
                                                 { c.plugin, "--set=Model=0.5", "--channel=" + c.channel, "--only=tones" });
        ASSERT_EQ (m.process.status, 0) << m.process.err;
        ASSERT_TRUE (m.doc.isObject()) << m.readProblem;
        for (int i = 0; i < m.doc["tones"].size(); ++i)
        {
            const double f = m.doc["tones"][i]["freq"];
            EXPECT_NEAR ((double) m.doc["tones"][i]["gain_db"], c.processed ? db (std::abs (peakingResponse (f))) : 0.0, 0.01) << f;
        }

        EXPECT_EQ (m.doc.hasProperty ("passed_through"), c.passedThrough);
        if (c.passedThrough)
        {
            EXPECT_EQ (juce::JSON::toString (m.doc["passed_through"], true),
                       R"([{"chain": "A", "slot": 1, "plugin": "KelvoRefSplit", "channels": ["R"]}])");
        }
    }
}

TEST (MeasureCommand, RealPluginThroughEveryGroup)
{
    KELVO_REQUIRE_PLUGIN (plugins::kZamComp);
    const TempFolder folder;
    const Measured m = kelvo::test::measure (folder, "zamcomp.json", { plugins::kZamComp });
    ASSERT_EQ (m.process.status, 0) << m.process.err;
    ASSERT_TRUE (m.doc.isObject()) << m.readProblem;
    EXPECT_EQ (m.keys(), kHeadKeys + ",tones,imd_smpte_db,imd,imd_curve,static,timing,thd_curve,sweep,hammer,scope,"
                                     "ir,sweep2d,perf_curve");
    EXPECT_EQ (m.doc["plugin"].toString(), "ZamComp");

    // Below its default threshold the compressor passes a tone unchanged.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR ((double) m.doc["tones"][i]["gain_db"], 0.0, 0.05) << i;
    EXPECT_EQ (m.doc["perf_curve"]["blocks"].size(), 8);
}

TEST (MeasureCommand, DocumentThatCannotBeWrittenFailsTheRun)
{
    const TempFolder folder;
    const std::string unwritable = folder.path ("missing-folder/m.json");
    const auto r = kelvo::test::runCli ({ "measure", "ref#0", "--only=,", "--out=" + unwritable });
    EXPECT_EQ (r.status, 1);
    EXPECT_EQ (r.out, "");  // no "-> " line for a file that is not there
    const auto err = lines (r.err);
    ASSERT_EQ (err.size(), 1u) << r.err;
    EXPECT_EQ (err[0].rfind ("не записан файл " + unwritable + ": ", 0), 0u) << err[0];

    // No --out= (or an empty one): nothing written, nothing said, success.
    for (const std::string out : { "", "--out=" })
    {
        const auto quiet = kelvo::test::runCli ({ "measure", "ref#0", "--only=,", out });
        EXPECT_EQ (quiet.status, 0);
        EXPECT_EQ (quiet.out, "");
        EXPECT_EQ (quiet.err, "");
    }
}

TEST (MeasureCommand, ImpulseResponseSweep2DAndStaticCurveAgainstTheModels)
{
    const TempFolder folder;

    // Every comb of the reverb model decays by 50 dB per second: RT60 1.2 s by construction.
    const Measured reverb = kelvo::test::measure (folder, "reverb.json", { "ref#6", "--only=ir,sweep2d" });
    ASSERT_EQ (reverb.process.status, 0) << reverb.process.err;
    ASSERT_TRUE (reverb.doc.isObject()) << reverb.readProblem;
    EXPECT_EQ (reverb.keys(), kHeadKeys + ",ir,sweep2d");
    const juce::var& ir = reverb.doc["ir"];
    EXPECT_NEAR ((double) ir["broad"]["rt60"], 1.2, 0.03);
    EXPECT_EQ ((int) ir["broad"]["rt_from"], 30);
    ASSERT_EQ (ir["bands"].size(), 7);
    for (const auto& band : *ir["bands"].getArray())
        EXPECT_NEAR ((double) band["rt60"], 1.2, 0.05) << (double) band["band"];
    EXPECT_NE (reverb.process.out.find ("IR: RT60 1.2"), std::string::npos) << reverb.process.out;

    const juce::var& grid = reverb.doc["sweep2d"];
    EXPECT_EQ ((int) grid["cols"], 360);
    EXPECT_EQ ((int) grid["rows"], 240);
    ASSERT_EQ (grid["db"].size(), 360 * 240);
    for (const auto& cell : *grid["db"].getArray())
        ASSERT_TRUE (cell.isInt() && (int) cell >= -200) << cell.toString();

    // The compressor's closed-form static curve: 4:1 above -20 dB of smoothed power, which a
    // sine reaches 3 dB under its peak, so the knee lies near -17 dBFS peak.
    const Measured comp = kelvo::test::measure (folder, "comp.json", { "ref#5", "--only=dyn" });
    ASSERT_EQ (comp.process.status, 0) << comp.process.err;
    EXPECT_EQ (comp.keys(), kHeadKeys + ",static,timing");
    const juce::var& st = comp.doc["static"];
    EXPECT_EQ (st["in"].size(), 34);
    EXPECT_TRUE ((bool) st["compresses"]);
    EXPECT_NEAR ((double) st["knee_db"], -15.66, 0.3);
    EXPECT_NEAR ((double) st["ratio"], 4.0, 0.05);
    EXPECT_EQ (comp.process.out.rfind ("статика: сжатие с -15.", 0), 0u) << comp.process.out;
}
