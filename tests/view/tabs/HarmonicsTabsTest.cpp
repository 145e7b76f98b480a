// The harmonics tab's three sub-views and the aliasing tab on the recording canvas: the hits
// of their headers, what their curves, bars and marks are drawn in, and where cursors go.
#include "AliasingPicture.h"
#include "AliasingTab.h"
#include "HammerPicture.h"
#include "HammerView.h"
#include "HarmonicsResults.h"
#include "HarmonicsTab.h"
#include "Palette.h"
#include "RecordingTab.h"
#include "Sweep2DView.h"
#include "TabMarks.h"

#include <gtest/gtest.h>

namespace kelvo::ui
{
namespace
{

using test::Drawn;
using test::kGap;
using test::RecordingCanvas;
using test::rgbOf;

std::vector<Act> header (std::vector<Act> first, bool levels = true)
{
    return levels ? test::withLevel (std::move (first)) : first;
}

const std::vector<Act> kViews { Act::HarmView, Act::HarmView, Act::HarmView };
const std::vector<Act> kChains { Act::Chain, Act::Chain };

std::vector<Act> operator+ (std::vector<Act> a, const std::vector<Act>& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

/** The plot area of a 1280 x 800 window, with a chain that would measure. */
struct HarmonicsTabs : test::RecordingTab
{
    void SetUp() override
    {
        RecordingTab::SetUp();
        frame.st.chains[0].push_back ({ "builtin", 1, "Poly", false });
    }

    void TearDown() override { images.close (canvas.vg); }

    /** The readout box: the one fill in its colour. */
    std::optional<juce::Rectangle<float>> cursorBoxBounds() const
    {
        for (const auto& d : canvas.of (Drawn::Kind::fill))
            if (rgbOf (d.colour) == 0xF9FAFA)
                return d.bounds;
        return std::nullopt;
    }

    Plot logPlot (double yMin, double yMax) const
    {
        auto p = standardPlot (frame.width, frame.height);
        p.yMin = yMin;
        p.yMax = yMax;
        p.logX = true;
        p.xMin = 20;
        p.xMax = 20000;
        return p;
    }

    Sweep2DImages images;
};

TEST_F (HarmonicsTabs, HarmonicsEmptyShowsOnlyTheSubViewSelector)
{
    draw (drawHarmonics);
    EXPECT_EQ (acts(), kViews);
    EXPECT_FLOAT_EQ (hits[0].area.getX(), 260 + 30);
    EXPECT_EQ (calls (Drawn::Kind::fill, kSelected).size(), 1u); // the first sub-view
}

TEST_F (HarmonicsTabs, HarmonicsCurvesKeysZoneAndCursor)
{
    // A's aliasing lies below its -150 dB limit up to 12 kHz.
    frame.st.results[kTargetA] = test::madeThdCurve ([] (double) { return -56.6; }, [] (double f) { return f > 12000 ? -30.0 : kGap; });
    frame.st.results[kTargetB] = test::madeThdCurve ([] (double) { return -40.0; }, [] (double) { return -70.0; });
    draw (drawHarmonics);

    EXPECT_EQ (acts(), header (kViews + std::vector<Act> { Act::LegendA, Act::LegendB, Act::LegendDiff }));
    EXPECT_FLOAT_EQ (hits[3].area.getX(), hits[2].area.getRight() + 8);
    EXPECT_FLOAT_EQ (hits[6].area.getX(), hits[5].area.getRight() + 8);

    // Each chain: its THD (solid) and aliasing (dashed: one stroke of many pieces) curves and
    // the two key samples above the plot, all 2 px in the chain's colour.
    const auto plot = logPlot (-180, 0); // A's aliasing limit of -150 dB: steps of 30 from -180
    for (unsigned rgb : { kAccent, kChainB })
    {
        const auto strokes = calls (Drawn::Kind::stroke, rgb, 255, 2);
        int inPlot = 0, keys = 0;
        for (const auto& s : strokes)
            (s.bounds.getBottom() < plot.y ? keys : inPlot) += 1;
        EXPECT_EQ (keys, 2) << std::hex << rgb;
        EXPECT_GE (inPlot, 2) << std::hex << rgb;
    }
    // A's THD curve lies at -56.6 dB.
    bool thdAtLevel = false;
    for (const auto& s : calls (Drawn::Kind::stroke, kAccent, 255, 2))
        thdAtLevel |= std::abs (s.bounds.getCentreY() - plotY (plot, -56.6)) < 0.5f && s.bounds.getWidth() > 800;
    EXPECT_TRUE (thdAtLevel);

    // The zone: a muted line at fs/4 = 12 kHz.
    const auto muted = calls (Drawn::Kind::stroke, kMuted, 255, 1);
    ASSERT_EQ (muted.size(), 1u);
    EXPECT_NEAR (muted[0].bounds.getCentreX(), snap (plotX (plot, 12000)), 0.6);

    // The cursor rests at the measured frequency nearest 10 kHz: one marker per drawn value
    // (A's aliasing is a gap there). That is in the right 40 % of the plot, so the box
    // stands at the left, from 28 Hz, 58 % down the plot.
    EXPECT_EQ (calls (Drawn::Kind::fill, kPlotFill).size() - 1 /* the plot */ - 4 /* segments */, 3u);
    const auto box = cursorBoxBounds();
    ASSERT_TRUE (box);
    EXPECT_FLOAT_EQ (box->getX(), plotX (plot, 28));
    EXPECT_NEAR (box->getY(), plot.y + 0.58f * plot.h, 0.01);
    EXPECT_FLOAT_EQ (box->getHeight(), 17 * 4 + 26);

    // With the pointer at 30 % of the plot's width the cursor snaps to the nearest measured
    // frequency and the box stands 16 px right of it.
    frame.mouseX = plot.x + 0.3f * plot.w;
    frame.mouseY = 400;
    draw (drawHarmonics);
    const auto& grid = frame.st.results[kTargetA]->thdFreqs;
    const double fk = grid[nearestFrequencyIndex (grid, 20 * std::pow (1000.0, 0.3))];
    const float cx = snap (plotX (plot, fk));
    const auto line = calls (Drawn::Kind::stroke, kAccent, 128, 1);
    ASSERT_EQ (line.size(), 1u);
    EXPECT_NEAR (line[0].bounds.getCentreX(), cx, 0.01);
    ASSERT_TRUE (cursorBoxBounds());
    EXPECT_FLOAT_EQ (cursorBoxBounds()->getX(), cx + 16);
}

TEST_F (HarmonicsTabs, HarmonicsHiddenChainAndHighSampleRate)
{
    auto a = test::madeThdCurve ([] (double) { return -20.0; }, [] (double) { return kGap; }, -160, kGap);
    a->fs = 96000;
    frame.st.results[kTargetA] = a;
    frame.st.results[kTargetB] = test::madeThdCurve ([] (double) { return -85.0; }, [] (double) { return kGap; }, -160, kGap);
    frame.st.showB = false;
    draw (drawHarmonics);

    // B hidden: no curve, key or marker of B; the range still reaches down to its -85 dB.
    EXPECT_TRUE (calls (Drawn::Kind::stroke, kChainB).empty());
    size_t gridLines = calls (Drawn::Kind::stroke, kGridMajor).size();
    EXPECT_EQ (gridLines, 8u + 4u); // -100..0 in steps of 20: four inner lines
    // fs/4 = 24 kHz: no zone line, but its label stands right of the plot.
    EXPECT_TRUE (calls (Drawn::Kind::stroke, kMuted).empty());
    const auto plot = logPlot (-100, 0);
    bool zoneLabel = false;
    for (const auto& t : calls (Drawn::Kind::text, kLabel))
        zoneLabel |= t.bounds.getX() > plot.x + plot.w && t.bounds.getBottom() > plot.y + plot.h - 20
                     && t.bounds.getBottom() < plot.y + plot.h;
    EXPECT_TRUE (zoneLabel);
}

TEST_F (HarmonicsTabs, AliasingHeaderInEveryCase)
{
    const auto full = header (std::vector<Act> { Act::Tone, Act::Tone, Act::Tone } + kChains);
    draw (drawAliasing);
    EXPECT_EQ (acts(), full);
    EXPECT_EQ (hits[1].param, 2); // the tone selector's args are 1, 2, 3
    EXPECT_EQ (calls (Drawn::Kind::fill, kSelected).size(), 4u); // 5 kHz, A, -12 dBFS, L

    frame.st.results[kTargetA] = test::madeTones (-120, {});
    frame.st.aliasTone = 7;
    draw (drawAliasing);
    EXPECT_EQ (acts(), full);
    EXPECT_EQ (calls (Drawn::Kind::fill, kSelected).size(), 3u); // no tone selected
}

TEST_F (HarmonicsTabs, AliasingBarsFloorFundamentalAndCursor)
{
    std::vector<Product> products { { 2, 2000, -58, false }, { 3, 3000, -62, false }, { 5, 19000, -70, true },
                                    { 7, 17000, -90, true } };
    auto r = test::madeTones (-120, products);
    r->tones[1].method_floor_db = -140;
    frame.st.results[kTargetA] = r;
    frame.st.aliasTone = 1;
    draw (drawAliasing);

    const auto plot = logPlot (-150, 30);
    const auto ink = calls (Drawn::Kind::stroke, kInk, 255, 2);
    const auto accent = calls (Drawn::Kind::stroke, kAccent, 255, 2);
    ASSERT_EQ (ink.size(), 2u);
    ASSERT_EQ (accent.size(), 3u); // two aliased bars and the cursor's marker ring
    // The 2nd harmonic's bar from the spectrum's floor (-120) up to -58 dB.
    EXPECT_NEAR (ink[0].bounds.getCentreX(), plotX (plot, 2000), 0.01);
    // (Stroke bounds reach 1.5 px past the ends: the 2 px width's half and the fringe.)
    EXPECT_NEAR (ink[0].bounds.getY(), plotY (plot, -58) - 1.5f, 0.1);
    EXPECT_NEAR (ink[0].bounds.getBottom(), plotY (plot, -120) + 1.5f, 0.1);
    // The fundamental from the floor to 0 dB in the secondary colour.
    const auto fundamental = calls (Drawn::Kind::stroke, kSecondary, 255, 2);
    ASSERT_EQ (fundamental.size(), 1u);
    EXPECT_NEAR (fundamental[0].bounds.getY(), plotY (plot, 0) - 1.5f, 0.1);
    // The method's floor, dashed at -140 dB.
    const auto floorLine = calls (Drawn::Kind::stroke, kLabel, 180, 1);
    ASSERT_EQ (floorLine.size(), 1u);
    EXPECT_NEAR (floorLine[0].bounds.getCentreY(), plotY (plot, -140), 0.6);
    // The cursor on the first aliased product, 19 kHz, with its box.
    const auto line = calls (Drawn::Kind::stroke, kAccent, 128, 1);
    ASSERT_EQ (line.size(), 1u);
    EXPECT_NEAR (line[0].bounds.getCentreX(), snap (plotX (plot, 19000)), 0.6);
    ASSERT_TRUE (cursorBoxBounds());

    // A clean tone: no cursor, no box; the summary and legend stay.
    r->tones[1].products = { { 2, 2000, -80, false } };
    draw (drawAliasing);
    EXPECT_TRUE (calls (Drawn::Kind::stroke, kAccent, 128, 1).empty());
    EXPECT_FALSE (cursorBoxBounds());
    EXPECT_FALSE (calls (Drawn::Kind::text, kAccent).empty()); // the "aliased" legend
}

TEST_F (HarmonicsTabs, Sweep2DHeaderImageAndCursor)
{
    const auto withRange = kViews + kChains + std::vector<Act> { Act::SweepRange, Act::SweepRange, Act::SweepRange };
    frame.st.harmView = 1;
    const auto sweep2D = [this] (Frame& f) { drawSweep2D (f, images); };
    draw (sweep2D);
    EXPECT_EQ (acts(), header (withRange));
    frame.diff = true;
    draw (sweep2D);
    EXPECT_EQ (acts(), header (kViews + std::vector<Act> { Act::SweepRange, Act::SweepRange, Act::SweepRange }));
    frame.diff = false;

    frame.st.results[kTargetA] = test::madeSweep2D (36, 24, 6, [] (int row, int col) { return row == col ? 0.0f : -100.0f; });
    draw (sweep2D);
    EXPECT_EQ (acts(), header (withRange));
    // The heat map: one fill with the image over the plot, of 36 x 24 pixels.
    const auto plot = standardPlot (frame.width, frame.height);
    const auto pictures = calls (Drawn::Kind::fill, 0xFFFFFF);
    ASSERT_EQ (pictures.size(), 1u);
    EXPECT_NEAR (pictures[0].bounds.getX(), plot.x, 1);
    EXPECT_NEAR (pictures[0].bounds.getRight(), plot.x + plot.w, 1);
    EXPECT_NEAR (pictures[0].bounds.getY(), plot.y, 1);
    EXPECT_NEAR (pictures[0].bounds.getBottom(), plot.y + plot.h, 1);
    EXPECT_EQ (canvas.textures.back(), juce::Point<int> (36, 24));
    // No pointer, no cursor.
    EXPECT_TRUE (calls (Drawn::Kind::stroke, kAccent, 128, 1).empty());
    EXPECT_FALSE (cursorBoxBounds());

    frame.mouseX = 400.4f;
    frame.mouseY = 300;
    draw (sweep2D);
    const auto line = calls (Drawn::Kind::stroke, kAccent, 128, 1);
    ASSERT_EQ (line.size(), 1u);
    EXPECT_NEAR (line[0].bounds.getCentreX(), 400.5f, 0.01);
    ASSERT_TRUE (cursorBoxBounds());
    EXPECT_FLOAT_EQ (cursorBoxBounds()->getY(), 122);
}

TEST_F (HarmonicsTabs, HammerOrdersStylesAndCursorBox)
{
    frame.st.harmView = 2;
    draw (drawHammer);
    EXPECT_EQ (acts(), header (kViews + kChains));
    frame.diff = true;
    draw (drawHammer);
    EXPECT_EQ (acts(), header (kViews)); // drawLevel follows the selector directly
    EXPECT_FLOAT_EQ (hits[3].area.getX(), hits[2].area.getRight() + 8);
    frame.diff = false;

    frame.st.results[kTargetB] = test::madeHammer (7, [] (int n, double) { return n == 1 ? 0.0 : -20.0 - 5 * n; });
    frame.st.viewChain = 1;
    draw (drawHammer);
    // G1 in chain B's colour, 2 px; G2 ink, G3 secondary, G6 and G7 the palest grey, 1.5 px.
    struct Style { unsigned rgb; float width; size_t curves; };
    for (const auto& s : { Style { kChainB, 2, 2 /* with the cursor's ring */ }, Style { kInk, 1.5f, 1 }, Style { kSecondary, 1.5f, 1 },
                           Style { 0x6A7075, 1.5f, 1 }, Style { 0xA2A7AB, 1.5f, 2 } })
        EXPECT_EQ (calls (Drawn::Kind::stroke, s.rgb, 255, s.width).size(), s.curves) << std::hex << s.rgb;

    // The cursor at 1 kHz, its box 16 px right of the line; in the right 30 % 200 px left of it.
    const auto range = hammerRange (*frame.st.results[kTargetB]);
    const auto plot = logPlot (range.lo, range.hi);
    ASSERT_TRUE (cursorBoxBounds());
    EXPECT_FLOAT_EQ (cursorBoxBounds()->getX(), snap (plotX (plot, 1000)) + 16);
    EXPECT_FLOAT_EQ (cursorBoxBounds()->getHeight(), 17 * 7 + 26);
    frame.mouseX = plot.x + 0.75f * plot.w;
    frame.mouseY = 400;
    draw (drawHammer);
    const float cx = snap (plot.x + 0.75f * plot.w);
    EXPECT_NEAR (cursorBoxBounds()->getX(), cx - 200, 0.01);
}

} // namespace
} // namespace kelvo::ui
