// What the tabs say where a measurement cannot determine a summary, over real plug-ins and
// the reference models as fixtures, measured by the built KelvoCli and read as the plug-in
// reads them: a gate silent below its threshold, a gate with a partial range, a dynamic EQ
// whose gain overshoots after the step, a limiter at the ratio's cap, a compressor with one
// point 3 dB into compression, a folding saturator, a delay with a single echo, a difference
// of a chain with itself, and a memoryless clipper's timing. Each summary field is
// undetermined or right, and each tab draws its words on the recording canvas; the reference
// models read as they always have (the compressor's 4:1 and its knee, the reverb's 1.2 s).
#include "DynamicsTab.h"
#include "IrTab.h"
#include "LinearTab.h"
#include "MeasuredResults.h"
#include "RecordingTab.h"
#include "ScopeTab.h"
#include "ThirdPartyPlugins.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

namespace kelvo::ui
{
namespace
{

using test::Drawn;
namespace plugins = test::plugins;

const std::string kZamGate = plugins::kFolder + "ZamGate.vst3";       // gate, silent below its threshold
const std::string kZamAutoSat = plugins::kFolder + "ZamAutoSat.vst3"; // saturator whose output folds back
const std::string kZamDelay = plugins::kFolder + "ZamDelay.vst3";     // a single echo
const std::string kZamDynamicEq = plugins::kFolder + "ZamDynamicEQ.vst3"; // a dynamic band whose gain overshoots the step

juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

/** The views a case is read in. */
enum class View { staticCurve, timing, decay, octaves, linear, scope };

/** A text a view must draw: its face, size and colour, and the words (UTF-8). */
struct Words
{
    const char* face;
    float size;
    unsigned colour;
    const char* text;
};

struct Case
{
    const char* what;
    std::string needs;              // the installed bundle the case measures, empty for none
    std::vector<std::string> args;  // of `KelvoCli measure`
    std::function<void (const ChainResult&)> check; // the summary fields
    std::vector<std::pair<View, std::vector<Words>>> views;
    bool diff = false;              // drawn as the A-B result
    double level = -12;             // the test level: the static cursor rests there
};

/** A case is named by what it measures in test output. */
void PrintTo (const Case& c, std::ostream* os) { *os << c.what; }

constexpr auto kReadout = "sans";   // readouts: "sans" 12
constexpr auto kRowValue = "sans500"; // cursor rows' values: "sans500" 11

bool undetermined (double v) { return ! (v > 0); } // NaN, or -1 in earlier documents

bool allGaps (const std::vector<double>& values)
{
    return ! values.empty() && std::all_of (values.begin(), values.end(), [] (double v) { return std::isnan (v); });
}

/** What a null difference holds: nothing but gaps and undetermined values. */
void expectNullDifference (const ChainResult& r)
{
    EXPECT_TRUE (r.diff);
    EXPECT_EQ (r.lat_a, 0);
    EXPECT_EQ (r.lat_b, 0);
    EXPECT_TRUE (std::isnan (r.latency_measured));
    EXPECT_TRUE (allGaps (r.dyn.out));
    EXPECT_FALSE (r.dyn.compresses);
    EXPECT_TRUE (std::isnan (r.dyn.ratio));
    EXPECT_TRUE (std::isnan (r.dyn.makeup_db));
    EXPECT_TRUE (allGaps (r.dyn.gr_db));
    EXPECT_TRUE (std::isnan (r.dyn.attack_ms));
    EXPECT_TRUE (std::isnan (r.dyn.release_ms));
    EXPECT_TRUE (undetermined (r.ir.broad.rt60));
    for (const auto& band : r.ir.bands)
        EXPECT_TRUE (undetermined (band.rt60)) << band.band;
    EXPECT_EQ (r.scopeLatency, std::nullopt);
}

const char* const kNullDiff = "difference below the detection floor";

std::vector<std::pair<View, std::vector<Words>>> nullDifferenceViews()
{
    return {
        { View::staticCurve, { { kReadout, 12, kAccent, "A\xe2\x88\x92" "B: difference below the detection floor" },
                               { kRowValue, 11, kAccent, kNullDiff } } },
        { View::timing, { { kReadout, 12, kAccent, "A\xe2\x88\x92" "B: difference below the detection floor" },
                          { kRowValue, 11, kAccent, kNullDiff } } },
        { View::decay, { { kReadout, 12, kAccent, "A\xe2\x88\x92" "B: difference below the detection floor" } } },
        { View::linear, { { kRowValue, 11, kAccent, kNullDiff },
                          { kReadout, 12, kSecondary, "A\xe2\x88\x92" "B aligned by measured latency: A 0, B 0 smp" } } },
        { View::scope, { { kReadout, 12, kAccent, "A\xe2\x88\x92" "B undetermined" } } },
    };
}

const Case kCases[] = {
    { "a gate: silent at -60 and -58 dBFS, unity above", kZamGate, { kZamGate, "--only=dyn" },
      [] (const ChainResult& r)
      {
          ASSERT_GE (r.dyn.out.size(), 3u);
          EXPECT_TRUE (std::isnan (r.dyn.out[0]));
          EXPECT_TRUE (std::isnan (r.dyn.out[1]));
          EXPECT_NEAR (r.dyn.out[2], -56, 0.01);
          EXPECT_NEAR (r.dyn.makeup_db, 0, 0.01); // from the first point with output
          EXPECT_FALSE (r.dyn.compresses);
          EXPECT_TRUE (std::isnan (r.dyn.ratio));
      },
      { { View::staticCurve, { { kReadout, 12, kAccent, "A: no compression in \xe2\x88\x92" "60\xe2\x80\xa6+6 dBFS" },
                               { kRowValue, 11, kAccent, "no output" } } } },
      false, -60 },
    // At the threshold 0.5 the gate is closed at the step's lower level (-36 dBFS) and open at
    // the higher one: it opens after the step up and closes after the step down, but with no
    // output at the lower level there is no change to read its times against.
    { "a gate that opens and closes with the step", kZamGate, { kZamGate + "::Threshold=0.5", "--only=dyn" },
      [] (const ChainResult& r)
      {
          EXPECT_TRUE (std::isnan (r.dyn.attack_ms));
          EXPECT_TRUE (std::isnan (r.dyn.release_ms));
          EXPECT_FALSE (r.dyn.noResponse);
          const auto gated = std::count (r.dyn.grBelowFloor.begin(), r.dyn.grBelowFloor.end(), true);
          EXPECT_GT (gated, 0);                                          // closed below the step
          EXPECT_LT (gated, (std::ptrdiff_t) r.dyn.grBelowFloor.size()); // open during it
      },
      { { View::timing, { { kReadout, 12, kAccent, "A: attack undetermined, release undetermined" } } } } },
    // The gain model does not react to the step at all.
    { "the gain model's step", "", { "ref#0", "--only=dyn" },
      [] (const ChainResult& r)
      {
          EXPECT_TRUE (std::isnan (r.dyn.attack_ms));
          EXPECT_TRUE (r.dyn.noResponse);
      },
      { { View::timing, { { kReadout, 12, kAccent, "A: no response to the step" } } } } },
    // Threshold and range set so that the gate closes by 20 dB below about -26 dBFS: output
    // equals input above, and that is where it does not act. Its reduction is read from
    // there, 0 dB at -12 and 20 dB at -60, not from its closed lowest point.
    { "a gate with a partial range", kZamGate, { kZamGate + "::Threshold=0.5::Max gate close=0.6", "--only=dyn" },
      [] (const ChainResult& r)
      {
          ASSERT_EQ (r.dyn.out.size(), 34u);
          EXPECT_NEAR (r.dyn.out[0], -80, 0.01);
          EXPECT_NEAR (r.dyn.out[24], -12, 0.01);
          EXPECT_NEAR (r.dyn.makeup_db, 0, 0.01);
          EXPECT_NEAR (r.dyn.makeup_db + r.dyn.in[0] - r.dyn.out[0], 20, 0.01);
          EXPECT_FALSE (r.dyn.compresses);
      },
      { { View::staticCurve, { { kReadout, 12, kAccent, "A: no compression in \xe2\x88\x92" "60\xe2\x80\xa6+6 dBFS" },
                               { kRowValue, 11, kAccent, "output \xe2\x88\x92" "12.0, reduction 0.0 dB" } } } } },
    // After the step down its gain overshoots for a few milliseconds, then recovers over about
    // 95 ms: the release is where the recovery passes 63 % for good, not the overshoot.
    { "a device with a transient after the step down", kZamDynamicEq, { kZamDynamicEq, "--only=dyn" },
      [] (const ChainResult& r)
      {
          EXPECT_NEAR (r.dyn.attack_ms, 17.0, 0.5);
          EXPECT_GT (r.dyn.release_ms, 90);
          EXPECT_LT (r.dyn.release_ms, 100);
          EXPECT_GT (r.dyn.release1090_ms, r.dyn.release_ms);
      },
      { { View::timing, { { kReadout, 12, kAccent, "A: attack 17.0 ms, release 95.7 ms (63 %)" } } } } },
    // A limiter's top is flat (slope 3.5e-7): the ratio is the rule's cap, a bound.
    { "a limiter whose ratio is the rule's cap", plugins::kZaMaximX2, { plugins::kZaMaximX2, "--only=dyn" },
      [] (const ChainResult& r)
      {
          EXPECT_TRUE (r.dyn.compresses);
          EXPECT_EQ (r.dyn.ratio, 100.0);
      },
      { { View::staticCurve, { { kReadout, 12, kAccent,
                                 "A: compression \xe2\x89\xa5 1 dB from 0.9 dBFS, top slope \xe2\x89\xa5 1:100" } } } } },
    { "a compressor with one point 3 dB into compression", plugins::kZamComp, { plugins::kZamComp, "--only=dyn" },
      [] (const ChainResult& r)
      {
          EXPECT_TRUE (r.dyn.compresses);
          EXPECT_NEAR (r.dyn.knee_db, 2.0, 0.05);
          EXPECT_TRUE (std::isnan (r.dyn.ratio));
      },
      { { View::staticCurve, { { kReadout, 12, kAccent, "A: compression \xe2\x89\xa5 1 dB from 2.0 dBFS, top slope undetermined" } } } } },
    { "a saturator whose output folds back at the top, memoryless", kZamAutoSat, { kZamAutoSat, "--only=dyn" },
      [] (const ChainResult& r)
      {
          EXPECT_TRUE (r.dyn.compresses);
          EXPECT_NEAR (r.dyn.knee_db, -11.8, 0.05);
          EXPECT_TRUE (std::isnan (r.dyn.ratio));
          EXPECT_NEAR (r.dyn.resolution_ms, 1.25, 1e-9);
          EXPECT_LE (r.dyn.attack_ms, r.dyn.resolution_ms);
          EXPECT_LE (r.dyn.release_ms, r.dyn.resolution_ms);
      },
      { { View::staticCurve, { { kReadout, 12, kAccent,
                                 "A: compression \xe2\x89\xa5 1 dB from \xe2\x88\x92" "11.8 dBFS, top slope undetermined" } } },
        { View::timing, { { kReadout, 12, kAccent, "A: attack and release \xe2\x89\xa4 1.3 ms (63 %)" } } } } },
    { "a delay with a single echo", kZamDelay, { kZamDelay, "--only=ir" },
      [] (const ChainResult& r)
      {
          EXPECT_TRUE (undetermined (r.ir.broad.rt60));
          ASSERT_EQ (r.ir.bands.size(), 7u);
          for (const auto& band : r.ir.bands)
              EXPECT_TRUE (undetermined (band.rt60)) << band.band;
      },
      { { View::decay, { { kReadout, 12, kAccent, "A: RT60 undetermined" } } },
        { View::octaves, { { kReadout, 12, kAccent, "A: RT60 undetermined" } } } } },
    { "a plug-in against itself", plugins::kZamComp,
      { "--diff", "--slot=" + plugins::kZamComp, "--slot-b=" + plugins::kZamComp, "--only=dyn,sweep,ir,scope" },
      expectNullDifference, nullDifferenceViews(), true },
    { "the compressor model against itself", "", { "--diff", "--slot=ref#5", "--slot-b=ref#5", "--only=dyn,sweep,ir,scope" },
      expectNullDifference, nullDifferenceViews(), true },
    { "the clipper model's timing: memoryless", "", { "ref#2", "--only=dyn", "--level=0" },
      [] (const ChainResult& r)
      {
          EXPECT_NEAR (r.dyn.resolution_ms, 1.25, 1e-9);
          EXPECT_GE (r.dyn.attack_ms, 0);
          EXPECT_LE (r.dyn.attack_ms, r.dyn.resolution_ms);
          EXPECT_LE (r.dyn.release_ms, r.dyn.resolution_ms);
      },
      { { View::timing, { { kReadout, 12, kAccent, "A: attack and release \xe2\x89\xa4 1.3 ms (63 %)" } } } }, false, 0 },
    // Closed form of the compressor model for a sine: 1 dB down at -15.66 dBFS, 1:4 above.
    { "the compressor model, as before", "", { "ref#5", "--only=dyn" },
      [] (const ChainResult& r)
      {
          EXPECT_TRUE (r.dyn.compresses);
          EXPECT_NEAR (r.dyn.knee_db, -20.0 + 10 * std::log10 (2.0) + 1.0 / 0.75, 0.3);
          EXPECT_NEAR (r.dyn.ratio, 4.0, 0.05);
          EXPECT_NEAR (r.dyn.makeup_db, 0.0, 0.001);
          EXPECT_NEAR (r.dyn.attack_ms, 13.0, 0.5); // the model's own equations (engine tests)
      },
      { { View::staticCurve, { { kReadout, 12, kAccent,
                                 "A: compression \xe2\x89\xa5 1 dB from \xe2\x88\x92" "15.8 dBFS, top slope 1:4.0" } } } } },
    // The reverb model loses 60 dB in 1.2 s by construction, in every band.
    { "the reverb model, as before", "", { "ref#6", "--only=ir" },
      [] (const ChainResult& r)
      {
          EXPECT_NEAR (r.ir.broad.rt60, 1.2, 0.02);
          EXPECT_EQ (r.ir.broad.rt_from, 30);
          for (const auto& band : r.ir.bands)
              EXPECT_NEAR (band.rt60, 1.2, 0.05) << band.band;
      },
      { { View::decay, { { kReadout, 12, kAccent, "A: RT60 1.20 s (T30)" } } } } },
};

struct UndeterminedReadouts : test::RecordingTab
{
    /** Draws `view` of `result` (chain A, or A-B when `diff`). */
    void show (View view, const SharedResult& result, bool diff, double level)
    {
        frame.st.results[kTargetA] = result;
        frame.st.results[kTargetB] = nullptr;
        frame.diff = diff;
        frame.st.level = level;
        frame.st.dynView = view == View::timing ? 1 : 0;
        frame.st.irView = view == View::octaves ? 1 : 0;
        frame.st.viewChain = 0;
        switch (view)
        {
            case View::staticCurve:
            case View::timing:  draw (drawDynamics); break;
            case View::decay:
            case View::octaves: draw (drawIr); break;
            case View::linear:  draw (drawLinear); break;
            case View::scope:   draw (drawScope); break;
        }
    }

    /** Whether a text of the face, size and colour as wide as `words` was drawn. */
    bool drew (const Words& w) const
    {
        const float want = widthOf (w.face, w.size, utf8 (w.text));
        for (const auto& t : calls (Drawn::Kind::text, w.colour))
            if (std::abs (t.bounds.getWidth() - want) < 3.0f) // glyph quads reach a little past the advance
                return true;
        return false;
    }
};

struct UndeterminedSummary : UndeterminedReadouts, ::testing::WithParamInterface<Case> {};

TEST_P (UndeterminedSummary, FieldsAndWords)
{
    const Case& c = GetParam();
    if (! c.needs.empty())
    {
        KELVO_REQUIRE_PLUGIN (c.needs);
    }
    const auto result = test::measuredResult (c.args);
    ASSERT_NE (result, nullptr);
    c.check (*result);
    for (const auto& [view, words] : c.views)
    {
        SCOPED_TRACE ((int) view);
        show (view, result, c.diff, c.level);
        EXPECT_TRUE (allFinite());
        for (const auto& w : words)
            EXPECT_TRUE (drew (w)) << w.text;
    }
}

INSTANTIATE_TEST_SUITE_P (RealPluginsAndFixtures, UndeterminedSummary, ::testing::ValuesIn (kCases),
                          [] (const ::testing::TestParamInfo<Case>& param)
                          {
                              std::string name;
                              for (const char* p = param.param.what; *p != 0; ++p)
                                  if (std::isalnum ((unsigned char) *p))
                                      name += *p;
                              return name;
                          });

// The same words in Russian, for the two that say what a chain gave.
TEST_F (UndeterminedReadouts, RussianWords)
{
    const auto null = test::measuredResult ({ "--diff", "--slot=ref#5", "--slot-b=ref#5", "--only=dyn,sweep,ir,scope" });
    ASSERT_NE (null, nullptr);
    frame.st.lang = kRussian;
    show (View::staticCurve, null, true, -12);
    EXPECT_TRUE (drew ({ kReadout, 12, kAccent, "A\xe2\x88\x92" "B: разность ниже порога обнаружения" }));
    show (View::scope, null, true, -12);
    EXPECT_TRUE (drew ({ kReadout, 12, kAccent, "A\xe2\x88\x92" "B не определена" }));
}

// The gate's timing in Russian, in the console's words.
TEST_F (UndeterminedReadouts, GateTimingInRussian)
{
    KELVO_REQUIRE_PLUGIN (kZamGate);
    const auto gate = test::measuredResult ({ kZamGate + "::Threshold=0.5", "--only=dyn" });
    ASSERT_NE (gate, nullptr);
    frame.st.lang = kRussian;
    show (View::timing, gate, false, -12);
    EXPECT_TRUE (drew ({ kReadout, 12, kAccent, "A: атака не определена, релиз не определён" }));
}

} // namespace
} // namespace kelvo::ui
