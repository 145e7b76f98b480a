// Every tab and view of the difference of two chains, measured by the built KelvoCli and read
// as the plug-in reads it, drawn on the recording canvas: where the difference lies below the
// detection floor (a plug-in against itself, two transparent plug-ins of different latencies,
// reference models against themselves) a view draws no curve, bar, stem or heat map for it
// and says in words that the difference lies below the floor; a real difference (an equaliser
// boosted against itself at its defaults) is drawn and never said to be below it.
#include "AliasingTab.h"
#include "DynamicsTab.h"
#include "HammerView.h"
#include "HarmonicsTab.h"
#include "ImdTab.h"
#include "IrTab.h"
#include "LinearTab.h"
#include "MeasuredResults.h"
#include "RecordingTab.h"
#include "Sweep2DImages.h"
#include "Sweep2DView.h"
#include "ThirdPartyPlugins.h"

#include <cctype>
#include <cmath>

namespace kelvo::ui
{
namespace
{

using test::Drawn;
namespace plugins = test::plugins;

juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

/** The views of a difference, tab by tab. */
enum class View { linear, harmonics, sweep2d, hammer, aliasing1k, aliasing5k, aliasing10k, imdCurve, imdSpectrum,
                  staticCurve, timing, decay };

const View kViews[] { View::linear,     View::harmonics,  View::sweep2d,     View::hammer,
                      View::aliasing1k, View::aliasing5k, View::aliasing10k, View::imdCurve,
                      View::imdSpectrum, View::staticCurve, View::timing,    View::decay };

const char* const kWords = "difference below the detection floor";
const char* const kReadoutWords = "A\xe2\x88\x92" "B: difference below the detection floor";

struct Case
{
    const char* what;
    std::vector<std::string> needs; // installed bundles the case measures
    std::vector<std::string> args;  // of `KelvoCli measure`
    bool null = true;               // the difference lies below the floor at the test level
    bool nullAtEveryLevel = true;   // ... and at every level of the level sweeps
};

void PrintTo (const Case& c, std::ostream* os) { *os << c.what; }

std::vector<std::string> pair (const std::string& a, const std::string& b)
{
    return { "--diff", "--slot=" + a, "--slot-b=" + b, "--only=tones,imd,dyn,thd,sweep,hammer,ir,sweep2d" };
}

const Case kCases[] {
    { "a plug-in against itself", { plugins::kZamComp }, pair (plugins::kZamComp, plugins::kZamComp) },
    // ZaMaximX2 limits from about 0 dBFS: the level sweeps' top holds a real difference.
    { "two transparent plug-ins with different latencies", { plugins::kZaMaximX2, plugins::kZamEq2 },
      pair (plugins::kZaMaximX2, plugins::kZamEq2), true, false },
    { "the polynomial model against itself", {}, pair ("ref#1", "ref#1") },
    { "the compressor model against itself", {}, pair ("ref#5", "ref#5") },
    { "an equaliser boosted against itself at its defaults", { plugins::kZamEq2 },
      pair (plugins::kZamEq2 + "::Boost/Cut 1=1", plugins::kZamEq2), false, false },
};

struct NullDifferenceTabs : test::RecordingTab, ::testing::WithParamInterface<Case>
{
    void TearDown() override { images.close (canvas.vg); }

    void show (View view, const SharedResult& result)
    {
        frame.st.results[kTargetA] = result;
        frame.st.results[kTargetB] = nullptr;
        frame.diff = true;
        frame.st.level = -12;
        frame.st.mode = 0;
        frame.st.harmView = view == View::sweep2d ? 1 : view == View::hammer ? 2 : 0;
        frame.st.aliasTone = view == View::aliasing1k ? 1 : view == View::aliasing5k ? 2 : 3;
        frame.st.imdView = view == View::imdSpectrum ? 1 : 0;
        frame.st.dynView = view == View::timing ? 1 : 0;
        frame.st.irView = 0;
        frame.st.viewChain = 0;
        switch (view)
        {
            case View::linear:      draw (drawLinear); break;
            case View::harmonics:   draw (drawHarmonics); break;
            case View::sweep2d:     draw ([this] (Frame& f) { drawSweep2D (f, images); }); break;
            case View::hammer:      draw (drawHammer); break;
            case View::aliasing1k:
            case View::aliasing5k:
            case View::aliasing10k: draw (drawAliasing); break;
            case View::imdCurve:
            case View::imdSpectrum: draw (drawImd); break;
            case View::staticCurve:
            case View::timing:      draw (drawDynamics); break;
            case View::decay:       draw (drawIr); break;
        }
    }

    /** The words of a reading below the floor: a readout ("sans" 12) or a cursor row's value
        ("sans500" 11) in `rgb`. */
    bool saidBelowFloor (unsigned rgb) const
    {
        return drew ("sans500", 11, rgb, utf8 (kWords)) || drew ("sans", 12, rgb, utf8 (kReadoutWords));
    }

    /** The ink of a reading: curves, marker rings, bars and stems (2 px), the Hammerstein's
        higher orders (1.5 px), the 2-D sweep's image and, on the views of a spectrum, its
        muted 1 px line (elsewhere that colour draws marker and step lines). */
    int ink (bool spectrum) const
    {
        int n = count (Drawn::Kind::fill, 0xFFFFFF);
        for (unsigned rgb : { kAccent, kInk, kSecondary })
            n += count (Drawn::Kind::stroke, rgb, -1, 2) + count (Drawn::Kind::stroke, rgb, -1, 1.5f);
        return spectrum ? n + count (Drawn::Kind::stroke, kMuted, -1, 1) : n;
    }

    Sweep2DImages images;
};

TEST_P (NullDifferenceTabs, WordsAndNoInkBelowTheFloor)
{
    const Case& c = GetParam();
    for (const auto& bundle : c.needs)
    {
        KELVO_REQUIRE_PLUGIN (bundle);
    }
    const auto result = test::measuredResult (c.args);
    ASSERT_NE (result, nullptr);
    ASSERT_TRUE (result->diff);

    for (View view : kViews)
    {
        SCOPED_TRACE ((int) view);
        show (view, result);
        EXPECT_TRUE (allFinite());
        // The static curve and the IMD curve of a pair that differs at the top of the level
        // sweeps draw that top; the cursor at the test level still reads nothing.
        const bool levelSweep = view == View::imdCurve || view == View::staticCurve;
        const bool nothingToDraw = c.null && (c.nullAtEveryLevel || ! levelSweep);
        const bool aliasing = view == View::aliasing1k || view == View::aliasing5k || view == View::aliasing10k;
        const bool spectrum = aliasing || view == View::imdSpectrum;
        if (! c.null)
        {
            // A real difference is drawn (its IMD lies below the detection limit: only marks).
            if (view != View::imdCurve)
            {
                EXPECT_GT (ink (spectrum), 0);
            }
            continue;
        }
        if (nothingToDraw)
        {
            EXPECT_EQ (ink (spectrum), 0);
        }
        if (aliasing)
        {
            const char* tone = view == View::aliasing1k ? "1.00" : view == View::aliasing5k ? "5.00" : "10.00";
            const auto words = utf8 ("A\xe2\x88\x92" "B, ") + tone + " kHz: " + kWords;
            EXPECT_TRUE (drew ("sans", 12, kSecondary, words)) << words;
            continue;
        }
        EXPECT_TRUE (saidBelowFloor (kAccent));
    }

    if (c.null)
    {
        // In Russian the same words.
        frame.st.lang = kRussian;
        show (View::harmonics, result);
        EXPECT_TRUE (drew ("sans500", 11, kAccent, utf8 ("разность ниже порога обнаружения")));
        frame.st.lang = kEnglish;
        return;
    }

    // A real difference is never said to lie below the floor: nothing of it is flagged so,
    // and its response has a level at every frequency.
    const auto& r = *result;
    for (const auto& tone : r.tones)
        EXPECT_FALSE (tone.belowFloor) << tone.freq;
    for (bool below : r.thdBelowFloor)
        EXPECT_FALSE (below);
    EXPECT_FALSE (r.imd.belowFloor);
    for (bool below : r.imd.levelCurve.belowFloor)
        EXPECT_FALSE (below);
    EXPECT_FALSE (r.sweep2d.belowFloor);
    EXPECT_FALSE (r.hammerBelowFloor);
    ASSERT_FALSE (r.magnitude.y.empty());
    for (double v : r.magnitude.y)
        EXPECT_TRUE (std::isfinite (v) && v > -200);
}

INSTANTIATE_TEST_SUITE_P (Pairs, NullDifferenceTabs, ::testing::ValuesIn (kCases),
                          [] (const ::testing::TestParamInfo<Case>& param)
                          {
                              std::string name;
                              for (const char* p = param.param.what; *p != 0; ++p)
                                  if (std::isalnum ((unsigned char) *p))
                                      name += *p;
                              return name;
                          });

} // namespace
} // namespace kelvo::ui
