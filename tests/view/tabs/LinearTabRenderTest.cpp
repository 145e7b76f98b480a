// Pictures of the linear tab on OpenGL (Mesa's software renderer under Xvfb), drawn through the
// tab harness from results KelvoCli measures during the run. Each case checks what the picture
// must show and writes it as linear-*.png in the working folder.
#include "LinearPicture.h"
#include "LinearTab.h"
#include "FrameGeometry.h"
#include "Palette.h"
#include "SweepResults.h"
#include "TabPictures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelvo::test
{
namespace
{

using ui::kTargetA;
using ui::kTargetB;

constexpr int kWidth = kPictureWidth, kHeight = kPictureHeight; // UI scale 1: logical pixels are points

class LinearPictures : public TabPictures
{
protected:
    LinearPictures() : TabPictures ([] (ui::Frame& f) { ui::drawLinear (f); }, "linear") {}

    static TabScene scene()
    {
        TabScene s;
        s.st.lang = ui::kEnglish;
        s.st.chains[0].push_back ({ "builtin", 3, "PeakEQ", false });
        return s;
    }

    /** The tab's plot in whole-frame coordinates, for a vertical range. */
    static ui::Plot plot (double yMin, double yMax)
    {
        auto p = wholeFramePlot (20, 20000, yMin, yMax);
        p.logX = true;
        return p;
    }
};

const ui::Hit* hitOf (const std::vector<ui::Hit>& hits, ui::Act act)
{
    for (const auto& h : hits)
        if (h.act == act)
            return &h;
    return nullptr;
}

// ref#3, the peaking EQ at 1 kHz, Q 2, +9 dB: the bell peaks at 1 kHz under the resting
// cursor, whose readout sits beside it.
TEST_F (LinearPictures, PeakingEqBellAtOneKilohertz)
{
    auto s = scene();
    const auto result = measuredSweep ({ "ref#3" });
    ASSERT_NE (result, nullptr);
    s.st.results[kTargetA] = result;
    const auto pic = render (s, "ref3");
    ASSERT_TRUE (pic.image.isValid());

    const auto p = plot (-2, 10);
    // The curve lies on the measured values across the band.
    for (double f : { 50.0, 200.0, 500.0, 2000.0, 5000.0, 15000.0 })
    {
        const double v = ui::valueAtFrequency (result->magnitude.x, result->magnitude.y, f);
        EXPECT_NEAR (pic.curveY (ui::plotX (p, f), p.y, p.y + p.h), ui::plotY (p, v), 1.5) << f << " Hz";
    }

    const float cx = ui::snap (ui::plotX (p, 1000));
    // The cursor's marker sits on the bell's top at 1 kHz: filled with the plot colour,
    // ringed in the accent colour.
    EXPECT_TRUE (nearColour (pic.at (cx, ui::plotY (p, 9)), ui::kPlotFill, 12));
    EXPECT_TRUE (accentPixel (pic.at (cx, ui::plotY (p, 9) - 4)));

    // The readout box stands 16 px right of the cursor, 8 px below the plot's top, with the
    // chain's row in the accent colour ("A" and its value).
    const juce::Rectangle<float> box (cx + 16, p.y + 8, 150, 43);
    EXPECT_TRUE (nearColour (pic.at (box.getX() + 4, box.getY() + 4), 0xF9FAFA, 3));
    EXPECT_GT (pic.count (box.withTrimmedTop (26), accentPixel), 40);

    // With the pointer at 100 Hz the cursor moves there and uncovers the bell's top: at
    // 1 kHz, +9 dB (the curve is 2 px wide, so its pixels reach 1 px above the value).
    s.pointer = { ui::plotX (p, 100), 400 };
    const auto moved = render (s, "ref3-pointer");
    ASSERT_TRUE (moved.image.isValid());
    float topX = 0, topY = 1e9f;
    for (float x = ui::plotX (p, 300); x < ui::plotX (p, 3000); x += 1)
    {
        const float y = moved.curveY (x, p.y, p.y + p.h);
        if (y < topY)
        {
            topY = y;
            topX = x;
        }
    }
    EXPECT_NEAR (topX, ui::plotX (p, 1000), 2);
    EXPECT_NEAR (topY, ui::plotY (p, 9), 1.5);

    // In phase mode the curve lies on the measured phase and falls steeply through 0 degrees
    // at the centre frequency.
    s.st.phase = true;
    const auto phase = render (s, "ref3-phase");
    ASSERT_TRUE (phase.image.isValid());
    const auto range = ui::linearRange (ui::linearSources (s.st, false), true);
    const auto pp = plot (range.lo, range.hi);
    for (double f : { 50.0, 300.0, 3000.0, 10000.0 })
    {
        const double v = ui::valueAtFrequency (result->phaseResponse.x, result->phaseResponse.y, f);
        EXPECT_NEAR (phase.curveY (ui::plotX (pp, f), pp.y, pp.y + pp.h), ui::plotY (pp, v), 1.5) << f << " Hz";
    }
    EXPECT_LT (phase.curveY (ui::plotX (pp, 1000) - 6, pp.y, pp.y + pp.h), ui::plotY (pp, 0) - 10);
    EXPECT_GT (phase.curveY (ui::plotX (pp, 1000) + 6, pp.y, pp.y + pp.h), ui::plotY (pp, 0) + 10);
    EXPECT_TRUE (nearColour (phase.at (pp.x + 5, pp.y + pp.h - 5), ui::kPlotFill, 2)); // no area in phase mode

    // The header: magnitude selected, legend, level and channel; 15 regions.
    EXPECT_EQ (pic.hits.size(), 15u);
    const auto* mag = hitOf (pic.hits, ui::Act::Magnitude);
    ASSERT_NE (mag, nullptr);
    EXPECT_FLOAT_EQ (mag->area.getX(), 260 + 30);
    EXPECT_TRUE (nearColour (pic.at (mag->area.getX() + 3, mag->area.getCentreY()), ui::kSelected, 3));
}

// ref#4, 64 samples of delay reporting none: flat at 0 dB, and the latency line in the
// accent colour at the header's right.
TEST_F (LinearPictures, DelayLatencyLine)
{
    auto s = scene();
    s.st.results[kTargetA] = measuredSweep ({ "ref#4" });
    ASSERT_NE (s.st.results[kTargetA], nullptr);
    const auto pic = render (s, "ref4");
    ASSERT_TRUE (pic.image.isValid());

    const auto p = plot (-2, 2);
    for (double f : { 30.0, 300.0, 3000.0, 18000.0 })
        EXPECT_NEAR (pic.curveY (ui::plotX (p, f), p.y, p.y + p.h), ui::plotY (p, 0), 1.5) << f << " Hz";

    // "A 64.00 smp (reports 0)" in the accent colour, ending 30 px from the right edge;
    // "latency" in the label colour left of it.
    const float right = kWidth - 30;
    const juce::Rectangle<float> line (right - 220, 70, 220, 16);
    EXPECT_GT (pic.count (line, accentPixel), 100);
    EXPECT_EQ (pic.count ({ right + 2, 70, 28, 16 }, accentPixel), 0);
    float leftmost = right;
    for (float x = right; x > right - 300; x -= 1)
        if (pic.count ({ x, 70, 1, 16 }, accentPixel) > 0)
            leftmost = x;
    EXPECT_GT (pic.count ({ leftmost - 70, 70, 60, 16 }, [] (juce::Colour c) { return nearColour (c, ui::kLabel, 40); }), 10);
}

// A-B of ref#0 (gain -6 dB) against ref#4 (delay 64): aligned, the difference is -6.04 dB
// everywhere; no chain B curve; the alignment sentence instead of the latency line.
TEST_F (LinearPictures, DifferenceOfGainAgainstDelay)
{
    auto s = scene();
    s.st.chains[1].push_back ({ "builtin", 4, "Delay", false });
    s.st.compare = true;
    s.st.results[kTargetB] = nullptr;
    s.st.results[kTargetA] = measuredSweep ({ "ref#0", "--diff", "--slot-b=ref#4" });
    ASSERT_NE (s.st.results[kTargetA], nullptr);
    s.diff = true;
    const auto pic = render (s, "diff");
    ASSERT_TRUE (pic.image.isValid());

    const auto p = plot (-8, 2);
    for (double f : { 30.0, 300.0, 3000.0, 18000.0 })
        EXPECT_NEAR (pic.curveY (ui::plotX (p, f), p.y, p.y + p.h), ui::plotY (p, 20 * std::log10 (1 - std::pow (10.0, -6 / 20.0))), 1.5) << f << " Hz";

    // The legend shows A-B selected, A and B not.
    const auto* diff = hitOf (pic.hits, ui::Act::LegendDiff);
    const auto* a = hitOf (pic.hits, ui::Act::LegendA);
    ASSERT_NE (diff, nullptr);
    ASSERT_NE (a, nullptr);
    EXPECT_TRUE (nearColour (pic.at (diff->area.getRight() - 3, diff->area.getCentreY()), ui::kSelected, 3));
    EXPECT_TRUE (nearColour (pic.at (a->area.getX() + 3, a->area.getCentreY()), ui::kPlotFill, 3));
    // The sentence in the secondary colour at the header's right, no accent text there.
    const juce::Rectangle<float> line (kWidth - 30 - 300, 70, 300, 16);
    EXPECT_GT (pic.count (line, [] (juce::Colour c) { return nearColour (c, ui::kSecondary, 40); }), 100);
    EXPECT_EQ (pic.count (line, accentPixel), 0);
}

// No sweep yet, a chain with an active slot: the empty plot and its message, no header.
// No chains at all: the flat line of what empty chains do.
TEST_F (LinearPictures, EmptyResultAndEmptyChains)
{
    auto s = scene();
    s.st.results[kTargetA] = std::make_shared<ui::ChainResult>(); // read, but without a sweep
    const auto empty = render (s, "empty");
    ASSERT_TRUE (empty.image.isValid());
    EXPECT_TRUE (empty.hits.empty());
    const auto p = plot (-9, 12);
    EXPECT_TRUE (nearColour (empty.at (p.x + 5, p.y + p.h - 5), ui::kPlotFill, 2));
    const float midY = (kHeight - 34 + 52) / 2.0f;
    EXPECT_GT (empty.count ({ 260 + 300, midY - 14, 420, 20 }, [] (juce::Colour c) { return nearColour (c, ui::kLabel, 30); }), 100);
    EXPECT_EQ (empty.count ({ p.x, p.y, p.w, p.h }, accentPixel), 0);

    auto flatScene = scene();
    flatScene.st.chains[0].clear();
    const auto flat = render (flatScene, "flat");
    ASSERT_TRUE (flat.image.isValid());
    EXPECT_EQ (flat.hits.size(), 12u); // no legend
    // The flat line in the label colour at 0 on -9..+12 dB.
    const float y0 = ui::plotY (p, 0);
    int onLine = 0;
    for (double f : { 30.0, 300.0, 3000.0, 18000.0 })
        onLine += nearColour (flat.at (ui::plotX (p, f), y0), ui::kLabel, 40) ? 1 : 0;
    EXPECT_EQ (onLine, 4);
}

} // namespace
} // namespace kelvo::test
