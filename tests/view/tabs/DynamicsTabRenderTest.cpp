// Pictures of the dynamics tab on OpenGL (Mesa's software renderer under Xvfb), drawn through
// the tab harness from the compressor model (ref#5: -20 dBFS, 4:1, attack 10 ms, release
// 100 ms on an RMS detector) as KelvoCli measures it during the run. They are written as
// dynamics-*.png (and their hit lists as .json) in the working folder.
#include "DynamicsPicture.h"
#include "DynamicsTab.h"
#include "MeasuredResults.h"
#include "TabPictures.h"
#include "ThirdPartyPlugins.h"

namespace kelvo::test
{
namespace
{

/** The static curve's closed form for a sine at peak level `in` dBFS: the detector sees its
    RMS, 3.01 dB lower, and reduces the gain by 0.75 dB per dB above -20. */
double compressorOut (double in)
{
    const double rms = in - 3.01;
    return rms > -20 ? in - 0.75 * (rms + 20) : in;
}

struct DynamicsPictures : TabPictures
{
    DynamicsPictures() : TabPictures ([] (ui::Frame& f) { ui::drawDynamics (f); }, "dynamics") {}
};

TEST_F (DynamicsPictures, CompressorStaticCurveWithKneeAndRatio)
{
    auto s = scene (5, "Comp");
    const auto result = measuredCompressor();
    ASSERT_NE (result, nullptr);
    s.st.results[ui::kTargetA] = result;
    const auto pic = render (s, "ref5-static");
    ASSERT_TRUE (pic.image.isValid());

    // Outputs from -60 to -11.3 dBFS: -72..+12 dBFS in steps of 12.
    const auto range = ui::staticRange (ui::dynamicsSources (s.st, false));
    ASSERT_EQ (range.lo, -72);
    ASSERT_EQ (range.hi, 12);
    const auto p = wholeFramePlot (-60, 6, range.lo, range.hi);
    const float pxPerDb = p.h / 84.0f;
    // Columns are read below the cursor's readout box (the top 60 px), where only the curve
    // is in the accent colour.
    const float top = p.y + 60;

    // The curve lies on the closed form (within 0.1 dB, under 1 px, plus the line's own
    // half-pixel): on the 1:1 line below the knee and bent down above it.
    for (double in : { -54.0, -40.0, -24.0, -10.0, 0.0, 4.0 })
        EXPECT_NEAR (pic.column (ui::plotX (p, in), top, p.y + p.h, accentPixel), ui::plotY (p, compressorOut (in)), 1.5)
            << in << " dBFS";

    // Above the knee the slope is 1:4: from 0 to +5 dBFS the output rises 1.25 dB, not 5.
    const float y0 = pic.column (ui::plotX (p, 0), top, p.y + p.h, accentPixel);
    const float y5 = pic.column (ui::plotX (p, 5), top, p.y + p.h, accentPixel);
    EXPECT_NEAR ((y0 - y5) / pxPerDb / 5, 0.25, 0.03);

    // At the knee the document holds (-15.8 dBFS) the curve lies 1 dB under the 1:1 line:
    // compression of 1 dB starts there.
    const auto& d = result->dyn;
    EXPECT_NEAR (d.knee_db, -15.8, 0.05);
    const float atKnee = pic.column (ui::plotX (p, d.knee_db), top, p.y + p.h, accentPixel);
    EXPECT_NEAR ((atKnee - ui::plotY (p, d.knee_db)) / pxPerDb, 1.0, 0.15);
    // Two inputs below it the curve still follows the dashed 1:1 line.
    EXPECT_NEAR (pic.column (ui::plotX (p, -18), top, p.y + p.h, accentPixel), ui::plotY (p, -18), 1.5);

    // The cursor rests at the test level, -12 dBFS: its marker (filled with the plot colour,
    // ringed in the accent colour) on the output there, -15.74 dBFS.
    const float cx = ui::snap (ui::plotX (p, -12));
    const float my = ui::plotY (p, compressorOut (-12));
    EXPECT_TRUE (nearColour (pic.at (cx, my), ui::kPlotFill, 12));
    EXPECT_TRUE (accentPixel (pic.at (cx, my - 4)) || accentPixel (pic.at (cx, my - 5)));
    // Its readout box beside it, and the readout line of knee and ratio at the top right.
    EXPECT_TRUE (nearColour (pic.at (cx + 16 + 4, p.y + 12), 0xF9FAFA, 3));
    EXPECT_GT (pic.count ({ kPictureWidth - 30 - 320.0f, 70, 320, 16 }, accentPixel), 100);
    EXPECT_EQ (pic.count ({ kPictureWidth - 28.0f, 70, 28, 16 }, accentPixel), 0);

    // The header: static selected, A and B (their flags), no level control.
    EXPECT_TRUE (pic.selected (ui::Act::DynView, 0));
    EXPECT_TRUE (pic.selected (ui::Act::LegendA));
    EXPECT_EQ (pic.hitOf (ui::Act::Level), nullptr);
    EXPECT_EQ (pic.hits.size(), 5u);
}

TEST_F (DynamicsPictures, CompressorAttackAndReleaseTrack)
{
    auto s = scene (5, "Comp");
    const auto result = measuredCompressor();
    ASSERT_NE (result, nullptr);
    s.st.results[ui::kTargetA] = result;
    s.st.dynView = 1;
    const auto pic = render (s, "ref5-timing");
    ASSERT_TRUE (pic.image.isValid());

    const auto& d = result->dyn;
    const auto axes = ui::timingAxes (ui::dynamicsSources (s.st, false));
    ASSERT_EQ (axes.y.lo, -5);
    ASSERT_EQ (axes.y.hi, 2);
    const auto p = wholeFramePlot (0, axes.tMax, axes.y.lo, axes.y.hi);
    const auto trackAt = [&] (double t) { return pic.column (ui::plotX (p, t), p.y, p.y + p.h, accentPixel); };

    // Before the step, no change; settled on the step, -3.8 dB (the static reductions at -36
    // and -12 dBFS, 0 and 3.74 dB, and the detector's ripple bias); long after it, none again.
    EXPECT_NEAR (trackAt (0.5), ui::plotY (p, 0), 1.5);
    EXPECT_NEAR (trackAt (1.5), ui::plotY (p, -3.8), 0.1 * p.h / 7 + 1.5);
    EXPECT_NEAR (trackAt (1.9), ui::plotY (p, -3.8), 0.1 * p.h / 7 + 1.5);
    EXPECT_NEAR (trackAt (3.2), ui::plotY (p, 0), 1.5);
    // The release: one time constant after the step down the change has come 63 % of the way
    // back; the track there lies where the document's own values put it.
    const ui::DynCurve track = ui::gainChangeCurve (d);
    const double midRelease = d.t_down + d.release_ms / 1000;
    EXPECT_NEAR (ui::valueAt (track, midRelease), -3.8 * (1 - 0.632), 0.15);
    EXPECT_NEAR (trackAt (midRelease), ui::plotY (p, ui::valueAt (track, midRelease)), 3);

    // The two step lines, dashed, at 1 s and 2 s; the cursor 50 ms after the step up with its
    // marker on the track (within 1 dB of the settled change there) and its box 30 px down.
    // (The dashes are not snapped to whole pixels: a row counts when any of the three
    // pixels around the line is a grey darker than the grid.)
    const auto dashGrey = [] (juce::Colour c)
    {
        return c.getRed() < 215 && std::abs (c.getRed() - c.getGreen()) < 12 && std::abs (c.getBlue() - c.getGreen()) < 12;
    };
    for (double t : { d.t_up, d.t_down })
    {
        const float x = ui::plotX (p, t);
        int rows = 0;
        for (float y = p.y + 20; y < ui::plotY (p, 0) - 4; y += 1)
            rows += pic.count ({ x - 1.5f, y, 3, 1 }, dashGrey) > 0 ? 1 : 0;
        EXPECT_GT (rows, (int) ((ui::plotY (p, 0) - p.y - 24) * 0.3)) << t << " s";
    }
    const float cx = ui::snap (ui::plotX (p, d.t_up + 0.05));
    const float my = ui::plotY (p, ui::valueAt (track, d.t_up + 0.05));
    EXPECT_NEAR (ui::valueAt (track, d.t_up + 0.05), -3.8, 1);
    EXPECT_TRUE (nearColour (pic.at (cx, my), ui::kPlotFill, 12));
    EXPECT_TRUE (nearColour (pic.at (cx + 16 + 4, p.y + 34), 0xF9FAFA, 3));
    // The attack and release line at the top right, in the accent colour.
    EXPECT_GT (pic.count ({ kPictureWidth - 30 - 300.0f, 70, 300, 16 }, accentPixel), 100);

    // The header: the attack/release view selected, and the level and channel controls.
    EXPECT_TRUE (pic.selected (ui::Act::DynView, 1));
    EXPECT_TRUE (pic.selected (ui::Act::Level, 2)); // -12 dBFS
    EXPECT_EQ (pic.hits.size(), 15u);
}

// A gate (Debian's ZamGate at threshold 0.5) closed at the step's lower level and open at the
// higher one: the track shows it opening after the step up and closing after the step down,
// and the readout says that the times could not be read, not that the step had no effect.
TEST_F (DynamicsPictures, GateOpeningAndClosingWithTheStep)
{
    const std::string gate = test::plugins::kFolder + "ZamGate.vst3";
    KELVO_REQUIRE_PLUGIN (gate);
    auto s = scene (5, "Comp");
    s.st.chains[0] = { { gate, -1, "ZamGate", false } };
    const auto result = measuredResult ({ gate + "::Threshold=0.5", "--only=dyn" });
    ASSERT_NE (result, nullptr);
    s.st.results[ui::kTargetA] = result;
    s.st.dynView = 1;

    for (const auto lang : { ui::kEnglish, ui::kRussian })
    {
        const bool english = lang == ui::kEnglish;
        SCOPED_TRACE (english ? "English" : "Russian");
        s.st.lang = lang;
        const auto pic = render (s, english ? "gate-timing" : "gate-timing-ru");
        ASSERT_TRUE (pic.image.isValid());

        const auto axes = ui::timingAxes (ui::dynamicsSources (s.st, false));
        const auto p = wholeFramePlot (0, axes.tMax, axes.y.lo, axes.y.hi);
        // The track is drawn while the gate is open (between the steps) and nowhere else:
        // with no output there is no gain change to draw.
        const auto trackAt = [&] (double t) { return pic.count ({ ui::plotX (p, t) - 1, p.y, 2, p.h }, accentPixel); };
        EXPECT_GT (trackAt (1.5), 0);
        EXPECT_EQ (trackAt (0.5), 0);
        EXPECT_EQ (trackAt (3.0), 0);

        expectReadout (pic, english ? juce::String ("A: attack undetermined, release undetermined")
                                    : juce::String::fromUTF8 ("A: атака не определена, релиз не определён"),
                       accentPixel);
    }
}

} // namespace
} // namespace kelvo::test
