// The dynamics tab on the recording canvas: which picture it draws, its hits, curves, step
// lines, cursors and readouts, and that partial results (uneven or empty lists, a missing
// track, times that are not numbers) draw without reading past a list or looping on a grid.
#include "DynamicsPicture.h"
#include "DynamicsResults.h"
#include "DynamicsTab.h"
#include "RecordingTab.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace kelvo::ui
{
namespace
{

using test::Drawn;
using test::withLevel;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const std::vector<Act> kStaticHeader { Act::DynView, Act::DynView, Act::LegendA, Act::LegendB, Act::LegendDiff };
const std::vector<Act> kTimingHeader = withLevel (kStaticHeader);

struct DynamicsTab : test::RecordingTab
{
    DynamicsTab() : RecordingTab ([] (Frame& f) { drawDynamics (f); }) {}

    Plot plot (double yMin, double yMax, double xMin, double xMax) const
    {
        auto p = standardPlot (frame.width, frame.height);
        p.yMin = yMin;
        p.yMax = yMax;
        p.xMin = xMin;
        p.xMax = xMax;
        return p;
    }

    /** Texts right-aligned 30 px from the plot area's right edge, in a colour. */
    std::vector<Drawn> readoutLines (unsigned rgb) const
    {
        std::vector<Drawn> out;
        for (const auto& t : calls (Drawn::Kind::text, rgb))
            if (std::abs (t.bounds.getRight() - (frame.width - 30)) < 2 && t.bounds.getY() < 114)
                out.push_back (t);
        return out;
    }
};

TEST_F (DynamicsTab, EmptyStatesDrawTheHintAndTheHeader)
{
    struct Case { const char* what; SharedResult a, b; bool showA, showB, diff; };
    const SharedResult noDyn = std::make_shared<ChainResult>();
    const Case cases[] = {
        { "no results", nullptr, nullptr, true, true, false },
        { "results without a static curve", noDyn, noDyn, true, true, false },
        { "both chains hidden", test::madeDynamics(), test::madeDynamics(), false, false, false },
        { "A-B mode with only B measured", nullptr, test::madeDynamics(), true, true, true },
    };
    for (int view : { 0, 1 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.what) + (view == 1 ? ", attack and release" : ", static"));
            frame.st.results[kTargetA] = c.a;
            frame.st.results[kTargetB] = c.b;
            frame.st.showA = c.showA;
            frame.st.showB = c.showB;
            frame.diff = c.diff;
            frame.st.dynView = view;
            draw();
            // The static view's header has no level control; the attack/release view's has.
            EXPECT_EQ (acts(), view == 1 ? kTimingHeader : kStaticHeader);
            EXPECT_EQ (count (Drawn::Kind::stroke, kGridMajor), 0);
            EXPECT_TRUE (cursorLines().empty());
            EXPECT_EQ (readoutBoxes(), 0);
            EXPECT_TRUE (readoutLines (kAccent).empty());
            EXPECT_TRUE (readoutLines (kSecondary).empty());
        }
}

TEST_F (DynamicsTab, StaticViewOfBothChains)
{
    frame.st.results[kTargetA] = test::madeDynamics (-20, 4);
    frame.st.results[kTargetB] = test::madeDynamics (-30, 2);
    draw();
    EXPECT_EQ (acts(), kStaticHeader);
    EXPECT_EQ (count (Drawn::Kind::fill, kSelected), 3); // static, A, B
    const auto range = staticRange (dynamicsSources (frame.st, false));
    const auto p = plot (range.lo, range.hi, -60, 6);

    // The dashed 1:1 line, then B's curve and A's on top, each ending at +6 dBFS on its output.
    EXPECT_EQ (count (Drawn::Kind::stroke, kMuted, 255, 1), 1);
    const auto a = calls (Drawn::Kind::stroke, kAccent, 255, 2);
    const auto b = calls (Drawn::Kind::stroke, kChainB, 255, 2);
    ASSERT_EQ (a.size(), 2u); // curve and marker
    ASSERT_EQ (b.size(), 2u);
    EXPECT_NEAR (a[0].bounds.getY(), plotY (p, -13.5) - 1, 1.5);
    EXPECT_NEAR (b[0].bounds.getY(), plotY (p, -12) - 1, 1.5);

    // The cursor rests at the test level, -12 dBFS, with markers on both outputs there:
    // -18 (A, 8 dB over its threshold at 4:1) and -21 (B, 18 dB over at 2:1).
    ASSERT_EQ (cursorLines().size(), 1u);
    const float cx = snap (plotX (p, -12));
    EXPECT_NEAR (cursorLines()[0].bounds.getCentreX(), cx, 0.01);
    const auto m = markers();
    ASSERT_EQ (m.size(), 2u);
    EXPECT_NEAR (m[0].bounds.getCentreY(), plotY (p, -21), 0.5); // B is drawn first
    EXPECT_NEAR (m[1].bounds.getCentreY(), plotY (p, -18), 0.5);
    EXPECT_EQ (readoutBoxes(), 1);

    // One readout line per chain, A at baseline 82 in the accent colour, B 18 px lower.
    const auto lineA = readoutLines (kAccent);
    const auto lineB = readoutLines (kSecondary);
    ASSERT_EQ (lineA.size(), 1u);
    ASSERT_EQ (lineB.size(), 1u);
    EXPECT_NEAR (lineB[0].bounds.getBottom() - lineA[0].bounds.getBottom(), 18, 1);
    EXPECT_LT (lineA[0].bounds.getY(), 82);
}

TEST_F (DynamicsTab, TimingViewFollowsTheReferenceChain)
{
    auto b = test::madeDynamics();
    b->dyn.t_up = 0.5;
    b->dyn.t_down = 1.5;
    frame.st.results[kTargetA] = test::madeDynamics();
    frame.st.results[kTargetB] = b;
    frame.st.showA = false; // B's step times set the lines and the cursor
    frame.st.dynView = 1;
    draw();
    EXPECT_EQ (acts(), kTimingHeader);
    const auto axes = timingAxes (dynamicsSources (frame.st, false));
    const auto p = plot (axes.y.lo, axes.y.hi, 0, axes.tMax);

    // Two dashed step lines at B's times, across the plot.
    const auto steps = calls (Drawn::Kind::stroke, kMuted, 255, 1);
    ASSERT_EQ (steps.size(), 2u);
    EXPECT_NEAR (steps[0].bounds.getCentreX(), plotX (p, 0.5), 1);
    EXPECT_NEAR (steps[1].bounds.getCentreX(), plotX (p, 1.5), 1);
    // The cursor rests 50 ms after B's step up; the readout box stands 30 px below the plot's top.
    ASSERT_EQ (cursorLines().size(), 1u);
    EXPECT_NEAR (cursorLines()[0].bounds.getCentreX(), snap (plotX (p, 0.55)), 0.01);
    const auto boxes = calls (Drawn::Kind::fill, 0xF9FAFA, 242);
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_NEAR (boxes[0].bounds.getY(), p.y + 30, 1);
    // Only B's track, as a gain change: down to -4 dB.
    EXPECT_EQ (count (Drawn::Kind::stroke, kAccent, 255, 2), 0);
    const auto track = calls (Drawn::Kind::stroke, kChainB, 255, 2);
    ASSERT_EQ (track.size(), 2u);
    EXPECT_NEAR (track[0].bounds.getBottom(), plotY (p, -4) + 1, 1.5);
    EXPECT_EQ (readoutLines (kSecondary).size(), 1u);
}

TEST_F (DynamicsTab, DifferenceIsNamedAndSelected)
{
    frame.st.results[kTargetA] = test::madeDynamics();
    frame.st.results[kTargetB] = test::madeDynamics();
    frame.diff = true;
    draw();
    // A-B is selected in the legend, A and B are not; only chain 0 is drawn, in the accent colour.
    EXPECT_EQ (count (Drawn::Kind::fill, kSelected), 2); // static, A-B
    EXPECT_EQ (count (Drawn::Kind::stroke, kChainB, 255, 2), 0);
    EXPECT_EQ (count (Drawn::Kind::stroke, kAccent, 255, 2), 2);
}

// What a result can hold that the tool would not write: every picture still draws its plot and
// header, nothing lands at a non-finite position and no list is read past its end.
TEST_F (DynamicsTab, PartialResults)
{
    struct Case
    {
        const char* what;
        std::function<void (DynData&)> change;
        bool timingCursor = true; // the attack/release view has a time to rest its cursor at
    };
    const Case cases[] = {
        { "outputs shorter than inputs", [] (DynData& d) { d.out.resize (5); } },
        { "no outputs", [] (DynData& d) { d.out.clear(); } },
        { "a single point", [] (DynData& d) { d.in.resize (1); d.out.resize (1); } },
        { "no timing track", [] (DynData& d) { d.t.clear(); d.gr_db.clear(); } },
        { "reductions shorter than times", [] (DynData& d) { d.gr_db.resize (7); } },
        { "times shorter than reductions", [] (DynData& d) { d.t.resize (7); } },
        { "inputs and outputs not numbers", [] (DynData& d) { for (auto& v : d.in) v = kNaN; for (auto& v : d.out) v = kNaN; } },
        { "track not numbers", [] (DynData& d) { for (auto& v : d.t) v = kNaN; for (auto& v : d.gr_db) v = kNaN; } },
        { "step times not numbers", [] (DynData& d) { d.t_up = kNaN; d.t_down = kNaN; }, false },
        { "a track of 1e300 s", [] (DynData& d) { d.t.back() = 1e300; } },
        { "times descending", [] (DynData& d) { std::reverse (d.t.begin(), d.t.end()); } },
        { "knee and ratio not numbers", [] (DynData& d) { d.knee_db = kNaN; d.ratio = kNaN; d.makeup_db = kNaN; } },
    };
    for (int view : { 0, 1 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.what) + (view == 1 ? ", attack and release" : ", static"));
            auto a = test::madeDynamics();
            c.change (a->dyn);
            frame.st.results[kTargetA] = a;
            frame.st.results[kTargetB] = test::madeDynamics (-30, 2);
            frame.st.dynView = view;
            draw();
            EXPECT_EQ (acts(), view == 1 ? kTimingHeader : kStaticHeader);
            EXPECT_TRUE (allFinite());
            EXPECT_EQ (readoutLines (kAccent).size(), 1u);
            EXPECT_EQ (readoutBoxes(), view == 1 && ! c.timingCursor ? 0 : 1);
        }
}

TEST_F (DynamicsTab, ATrackWithoutSamplesIsAnEmptyPlot)
{
    auto a = test::madeDynamics();
    a->dyn.t.clear();
    a->dyn.gr_db.clear();
    frame.st.results[kTargetA] = a;
    frame.st.dynView = 1;
    draw();
    // The grid over 0..3.5 s (-1..2 dB), the step lines and the cursor, but no track and no
    // marker: there is nothing to read.
    EXPECT_EQ (count (Drawn::Kind::stroke, kAccent, 255, 2), 0);
    EXPECT_TRUE (markers().empty());
    EXPECT_EQ (count (Drawn::Kind::stroke, kMuted, 255, 1), 2);
    EXPECT_EQ (cursorLines().size(), 1u);
    // Vertical lines every 0.5 s inside 0..3.5 s: six.
    EXPECT_EQ (count (Drawn::Kind::stroke, kGridMajor), 6 + 2);
}

} // namespace
} // namespace kelvo::ui
