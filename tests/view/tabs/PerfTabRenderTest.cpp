// Pictures of the performance tab on OpenGL (Mesa's software renderer under Xvfb), drawn
// through the tab harness from the processing cost of two zam plug-ins as KelvoCli measures
// it during the run. The pictures go to tab-pictures/perf-*.png beside the test.
#include "FrameGeometry.h"
#include "Num.h"
#include "Palette.h"
#include "PerfPicture.h"
#include "PerfTab.h"
#include "TabPictures.h"
#include "ThirdPartyPlugins.h"
#include "ToolDocuments.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelvo::test
{
namespace
{

constexpr int kWidth = kPictureWidth, kHeight = kPictureHeight; // UI scale 1: logical pixels are points
constexpr unsigned kBoxFill = 0xF9FAFA;      // the cursor box

class PerfPictures : public TabPictures
{
protected:
    PerfPictures() : TabPictures ([] (ui::Frame& f) { ui::drawPerf (f); }, "perf") {}

    /** The tab's plot in whole-frame coordinates. */
    static ui::Plot plot (double yMax)
    {
        auto p = ui::perfPlot (kWidth - ui::kPanelWidth, kHeight, yMax);
        p.x += ui::kPanelWidth;
        return p;
    }
};

bool chainBInk (juce::Colour c)
{
    return nearColour (c, ui::kChainB, 40) || nearColour (c, ui::kInk, 40);
}

// The reverb's cost (A) and the stereo compressor's (B) over block sizes 16 to 2048: each
// median runs through its measured values, and the cursor reads both at 512 and at 64.
TEST_F (PerfPictures, ZamReverbAndCompressor)
{
    KELVO_REQUIRE_PLUGIN (plugins::kZamVerb);
    KELVO_REQUIRE_PLUGIN (plugins::kZamCompX2);
    const auto verb = toolResult ({ "measure", plugins::kZamVerb, "--only=perf" });
    const auto comp = toolResult ({ "measure", plugins::kZamCompX2, "--only=perf" });
    ASSERT_TRUE (verb != nullptr && comp != nullptr);
    for (const auto* r : { verb.get(), comp.get() })
    {
        ASSERT_TRUE (r->perfCurve.valid);
        ASSERT_EQ (r->perfCurve.blocks, (std::vector<double> { 16, 32, 64, 128, 256, 512, 1024, 2048 }));
        ASSERT_EQ (ui::perfPoints (r->perfCurve), 8u);
    }

    TabScene s;
    s.st.lang = ui::kEnglish;
    s.st.mode = 7;
    s.st.chains[0].push_back ({ plugins::kZamVerb, -1, "ZamVerb", false });
    s.st.chains[1].push_back ({ plugins::kZamCompX2, -1, "ZamCompX2", false });
    s.st.results[ui::kTargetA] = verb;
    s.st.results[ui::kTargetB] = comp;
    const auto pic = renderTab (*harness, s, "perf-zam");
    ASSERT_TRUE (pic.valid());

    const auto range = ui::perfRange (ui::perfSources (s.st));
    EXPECT_EQ (range.lo, 0);
    const auto p = plot (range.hi);

    // A's median runs straight from value to value: 6 px from each point towards the next
    // (from the last towards the one before) it lies where the straight line puts it (the
    // cursor's marker covers the point at 512 itself, and the readout box beside the cursor
    // whatever a loaded machine's timings lift into its corner of the plot).
    const auto& a = verb->perfCurve;
    const float cursorX = ui::snap (ui::plotX (p, 512));
    const juce::Rectangle<float> readoutBox { cursorX + 16, p.y, 220, 8 + 70 };
    for (size_t i = 0; i < 8; ++i)
    {
        const size_t j = i < 7 ? i + 1 : i - 1;
        const float x0 = ui::plotX (p, a.blocks[i]), x1 = ui::plotX (p, a.blocks[j]);
        const float y0 = ui::plotY (p, a.p50_pct[i]), y1 = ui::plotY (p, a.p50_pct[j]);
        const float x = x0 + (x1 > x0 ? 6.0f : -6.0f);
        const float y = y0 + (y1 - y0) * 6 / std::abs (x1 - x0);
        if (readoutBox.expanded (0, 3).contains (x, y))
            continue;
        EXPECT_GT (pic.count ({ x, y - 2.5f, 1, 5 }, accentPixel), 0) << a.blocks[i];
    }
    // B's curves in its dark grey along the bottom of the axis, wherever A's curves, drawn on
    // top, leave them in view: a loaded machine can stretch A's p99 so far that the axis
    // presses both medians into the same few pixels.
    const auto& b = comp->perfCurve;
    const auto aYAt = [&] (const std::vector<double>& pct, size_t i, float x)
    {
        const float x0 = ui::plotX (p, a.blocks[i]), x1 = ui::plotX (p, a.blocks[i + 1]);
        const float y0 = ui::plotY (p, pct[i]), y1 = ui::plotY (p, pct[i + 1]);
        return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
    };
    for (size_t i = 1; i < 7; ++i)
    {
        const float x = ui::plotX (p, b.blocks[i]) + 6; // beside the grid line
        const float y = ui::plotY (p, b.p50_pct[i]);
        if (std::abs (aYAt (a.p50_pct, i, x) - y) < 5 || std::abs (aYAt (a.p99_pct, i, x) - y) < 5)
            continue;
        EXPECT_GT (pic.count ({ x, y - 3, 1, 6 }, chainBInk), 0) << b.blocks[i];
    }

    // The cursor rests at 512: the box beside it with a row for each chain, A's in the accent
    // colour, B's in ink.
    const float cx = cursorX;
    EXPECT_TRUE (nearColour (pic.at (cx + 16 + 4, p.y + 8 + 4), kBoxFill, 3));
    const auto rows = ui::perfReadings (ui::perfSources (s.st), 512, ui::kEnglish);
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[0].row.value, "median " + ui::num (a.p50_pct[5], 3) + " %, p99 " + ui::num (a.p99_pct[5], 3) + " %");
    EXPECT_GT (pic.count ({ cx + 16, p.y + 8 + 26, 200, 17 }, accentPixel), 30);
    EXPECT_GT (pic.count ({ cx + 16, p.y + 8 + 43, 200, 17 }, [] (juce::Colour c) { return nearColour (c, ui::kInk, 50); }), 30);

    // The legend only: A and B selected.
    EXPECT_EQ (pic.hits.size(), 3u);
    const auto legendA = pic.hitsOf (ui::Act::LegendA)[0].area;
    EXPECT_FLOAT_EQ (legendA.getX(), ui::kPanelWidth + 30);
    EXPECT_TRUE (nearColour (pic.at (legendA.getX() + 3, legendA.getCentreY()), ui::kSelected, 3));

    // With the pointer a quarter of the way across the cursor snaps to 64, where the
    // reverb's cost jumps.
    s.pointer = { p.x + p.w / 4, 400 };
    const auto moved = renderTab (*harness, s, "perf-zam-64");
    ASSERT_TRUE (moved.valid());
    const float cx64 = ui::snap (ui::plotX (p, 64));
    EXPECT_TRUE (nearColour (moved.at (cx64 + 16 + 4, p.y + 8 + 4), kBoxFill, 3));
}

// Nothing measured: the empty picture and the legend.
TEST_F (PerfPictures, Empty)
{
    TabScene s;
    s.st.lang = ui::kEnglish;
    s.st.mode = 7;
    s.st.chains[0].push_back ({ "builtin", 0, "Gain", false });
    const auto pic = renderTab (*harness, s, "perf-empty");
    ASSERT_TRUE (pic.valid());
    EXPECT_EQ (pic.hits.size(), 3u);
    const auto p = plot (1);
    EXPECT_EQ (pic.count ({ p.x + 2, p.y + 2, p.w - 4, p.h - 4 }, accentPixel), 0);
}

} // namespace
} // namespace kelvo::test
