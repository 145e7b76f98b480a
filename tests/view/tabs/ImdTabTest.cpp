// The IMD tab on the recording canvas: which picture it draws, its hits, curves, stems,
// cursors and readouts, and that partial results (empty or uneven lists, no zoomed spectrum,
// no tone spacing) draw an empty plot without reading past a list or looping on a grid.
#include "ImdPicture.h"
#include "ImdResults.h"
#include "ImdTab.h"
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

const std::vector<Act> kCurveHeader = withLevel ({ Act::ImdView, Act::ImdView, Act::LegendA, Act::LegendB, Act::LegendDiff });
const std::vector<Act> kSpectrumHeader = withLevel ({ Act::ImdView, Act::ImdView, Act::Chain, Act::Chain });

struct ImdTab : test::RecordingTab
{
    ImdTab() : RecordingTab ([] (Frame& f) { drawImd (f); }) {}

    Plot curvePlot (const NiceRange& r) const
    {
        auto p = standardPlot (frame.width, frame.height);
        p.yMin = r.lo;
        p.yMax = r.hi;
        p.xMin = -40;
        p.xMax = 6;
        return p;
    }

    /** Texts drawn in a colour on the readout line's baseline (glyph boxes around y 82),
        right of the header's controls. */
    std::vector<Drawn> readoutTexts (unsigned rgb) const
    {
        float headerEnd = 0;
        for (const auto& h : hits)
            headerEnd = std::max (headerEnd, h.area.getRight() - frame.hitX);
        std::vector<Drawn> out;
        for (const auto& t : calls (Drawn::Kind::text, rgb))
            if (t.bounds.getY() < 82 && t.bounds.getBottom() > 76 && t.bounds.getX() > headerEnd)
                out.push_back (t);
        return out;
    }
};

TEST_F (ImdTab, EmptyStatesDrawTheHintAndTheHeaderOnly)
{
    struct Case
    {
        const char* what;
        SharedResult a, b;
        int view, viewChain;
        bool diff;
        std::vector<Act> header;
    };
    const SharedResult noImd = std::make_shared<ChainResult>();
    const Case cases[] = {
        { "no results", nullptr, nullptr, 0, 0, false, kCurveHeader },
        { "results without the imd group", noImd, noImd, 0, 0, false, kCurveHeader },
        { "spectrum of B, only A measured", test::madeImd(), nullptr, 1, 1, false, kSpectrumHeader },
        { "spectrum of B in A-B mode", test::madeImd(), test::madeImd(), 1, 1, true, kSpectrumHeader },
        { "spectrum of a chain that does not exist", test::madeImd(), test::madeImd(), 1, 5, false, kSpectrumHeader },
        { "no results, spectrum view", nullptr, nullptr, 1, 0, false, kSpectrumHeader },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        frame.st.results[kTargetA] = c.a;
        frame.st.results[kTargetB] = c.b;
        frame.st.imdView = c.view;
        frame.st.viewChain = c.viewChain;
        frame.diff = c.diff;
        draw();
        EXPECT_EQ (acts(), c.header);
        // The hint and nothing of a plot or a readout: no grid, curve, cursor or readout text.
        EXPECT_EQ (count (Drawn::Kind::stroke, kGridMajor), 0);
        EXPECT_EQ (cursorLines().size(), 0u);
        EXPECT_EQ (readoutBoxes(), 0);
        EXPECT_TRUE (readoutTexts (kAccent).empty());
        EXPECT_TRUE (readoutTexts (kSecondary).empty());
        EXPECT_TRUE (readoutTexts (kLabel).empty());
    }
}

TEST_F (ImdTab, CurveViewOfBothChains)
{
    frame.st.results[kTargetA] = test::madeImd();
    frame.st.results[kTargetB] = test::madeImd (-20);
    draw();
    EXPECT_EQ (acts(), kCurveHeader);
    // Selected: "vs level", A, B, level -12, channel L.
    EXPECT_EQ (count (Drawn::Kind::fill, kSelected), 5);

    const auto plot = curvePlot (imdCurveRange (imdSources (frame.st, false)));
    // -96..-30 rounds to -120..-20 in steps of 20: both curves lie on their values.
    EXPECT_EQ (plot.yMin, -120);
    EXPECT_EQ (plot.yMax, -20);
    const auto a = calls (Drawn::Kind::stroke, kAccent, 255, 2);
    const auto b = calls (Drawn::Kind::stroke, kChainB, 255, 2);
    ASSERT_EQ (a.size(), 2u); // the curve and the cursor marker
    ASSERT_EQ (b.size(), 2u);
    EXPECT_NEAR (a[0].bounds.getX(), plotX (plot, -40) - 1, 1.5);
    EXPECT_NEAR (a[0].bounds.getRight(), plotX (plot, 6) + 1, 1.5);
    EXPECT_NEAR (a[0].bounds.getY(), plotY (plot, -30) - 1, 1.5);
    EXPECT_NEAR (a[0].bounds.getBottom(), plotY (plot, -76) + 1, 1.5);
    EXPECT_NEAR (b[0].bounds.getY(), plotY (plot, -50) - 1, 1.5);

    // The cursor rests at the test level, -12 dBFS, with a marker on each curve there and the
    // readout box beside it.
    const float cx = snap (plotX (plot, -12));
    ASSERT_EQ (cursorLines().size(), 1u);
    EXPECT_NEAR (cursorLines()[0].bounds.getCentreX(), cx, 0.01);
    const auto m = markers();
    ASSERT_EQ (m.size(), 2u);
    EXPECT_NEAR (m[0].bounds.getCentreY(), plotY (plot, -48), 0.5); // A first
    EXPECT_NEAR (m[1].bounds.getCentreY(), plotY (plot, -68), 0.5);
    EXPECT_EQ (readoutBoxes(), 1);

    // The readout line from the right: B in the secondary colour ending 30 px from the edge,
    // then A in the accent colour, then the caption in the label colour.
    const auto bText = readoutTexts (kSecondary);
    const auto aText = readoutTexts (kAccent);
    const auto caption = readoutTexts (kLabel);
    ASSERT_EQ (bText.size(), 1u);
    ASSERT_EQ (aText.size(), 1u);
    ASSERT_EQ (caption.size(), 1u);
    EXPECT_NEAR (bText[0].bounds.getRight(), 1020 - 30, 2);
    EXPECT_NEAR (aText[0].bounds.getRight(), bText[0].bounds.getX() - 12, 2);
    EXPECT_NEAR (caption[0].bounds.getRight(), aText[0].bounds.getX() - 12, 2);
}

TEST_F (ImdTab, HiddenChainIsReadOutButNotDrawn)
{
    frame.st.results[kTargetA] = test::madeImd();
    frame.st.results[kTargetB] = test::madeImd (-20);
    frame.st.showB = false;
    draw();
    EXPECT_EQ (count (Drawn::Kind::stroke, kChainB, 255, 2), 0);
    EXPECT_EQ (markers().size(), 1u);
    EXPECT_EQ (readoutTexts (kSecondary).size(), 1u);
    // Its values still set the range: -120..-20 rather than A's own -80..-20.
    const auto plot = curvePlot (imdCurveRange (imdSources (frame.st, false)));
    EXPECT_EQ (plot.yMin, -120);
}

TEST_F (ImdTab, UndetectedPointsBreakTheCurveAndAreMarkedBelowTheLimit)
{
    auto r = test::madeImd();
    auto& c = r->imd.levelCurve;
    for (size_t i = 0; i < 8; ++i) // -40..-26 dBFS below a limit of -70 dB
    {
        c.detected[i] = false;
        c.limit_db[i] = -70;
    }
    frame.st.results[kTargetA] = r;
    frame.st.level = -36; // the cursor on an undetected point
    draw();
    const auto plot = curvePlot (imdCurveRange (imdSources (frame.st, false)));
    const auto curves = calls (Drawn::Kind::stroke, kAccent, 255, 2);
    ASSERT_EQ (curves.size(), 1u); // no marker on an undetected point
    EXPECT_NEAR (curves[0].bounds.getX(), plotX (plot, -24) - 1, 1.5);
    // The dashed mark at the limit, from the first level to halfway to the first detected one.
    const auto marks = calls (Drawn::Kind::stroke, kAccent, 170);
    ASSERT_EQ (marks.size(), 1u);
    EXPECT_NEAR (marks[0].bounds.getX(), plotX (plot, -40) - 1, 1.5);
    EXPECT_NEAR (marks[0].bounds.getRight(), plotX (plot, -25) + 1, 1.5);
    EXPECT_NEAR (marks[0].bounds.getCentreY(), plotY (plot, -70), 1);
    EXPECT_TRUE (markers().empty());
    EXPECT_EQ (readoutBoxes(), 1); // its row reads "<" and the limit
}

TEST_F (ImdTab, SpectrumViewStemsAndCursor)
{
    frame.st.results[kTargetA] = test::madeImd();
    frame.st.imdView = 1;
    draw();
    EXPECT_EQ (acts(), kSpectrumHeader);
    EXPECT_EQ (count (Drawn::Kind::fill, kSelected), 4); // "spectrum", A, level -12, channel L
    auto plot = standardPlot (1020, 800);
    plot.xMin = 6280;
    plot.xMax = 7720;
    plot.yMin = -150;
    plot.yMax = 30;

    // The tone's stem up to 0 dB and one per sideband up to its level, from the spectrum's
    // floor (-140 dB) around each.
    const auto tone = calls (Drawn::Kind::stroke, kSecondary, 255, 2);
    ASSERT_EQ (tone.size(), 1u);
    EXPECT_NEAR (tone[0].bounds.getCentreX(), plotX (plot, 7000), 0.5);
    EXPECT_NEAR (tone[0].bounds.getY(), plotY (plot, 0) - 1, 1.5);
    EXPECT_NEAR (tone[0].bounds.getBottom(), plotY (plot, -140) + 1, 1.5);
    const auto stems = calls (Drawn::Kind::stroke, kAccent, 255, 2);
    ASSERT_EQ (stems.size(), 5u); // four stems and the cursor's marker
    for (size_t i = 0; i < 4; ++i)
    {
        const auto& s = frame.st.results[kTargetA]->imd.sides[i];
        EXPECT_NEAR (stems[i].bounds.getCentreX(), plotX (plot, s.f), 0.5);
        EXPECT_NEAR (stems[i].bounds.getY(), plotY (plot, s.db) - 1, 1.5);
    }
    // The muted spectrum under them.
    EXPECT_EQ (count (Drawn::Kind::stroke, kMuted, 255, 1), 1);
    // The cursor on the strongest sideband, the first of the two at -54 dB.
    ASSERT_EQ (cursorLines().size(), 1u);
    EXPECT_NEAR (cursorLines()[0].bounds.getCentreX(), snap (plotX (plot, 6940)), 0.01);
    EXPECT_EQ (readoutBoxes(), 1);

    // The pointer beside the second-order sideband above moves the cursor there.
    frame.mouseX = plotX (plot, 7120) + 4;
    frame.mouseY = 400;
    draw();
    ASSERT_EQ (cursorLines().size(), 1u);
    EXPECT_NEAR (cursorLines()[0].bounds.getCentreX(), snap (plotX (plot, 7120)), 0.01);
}

TEST_F (ImdTab, SpectrumOfTheDifference)
{
    frame.st.results[kTargetA] = test::madeImd();
    frame.st.imdView = 1;
    frame.diff = true;
    draw();
    // The header still offers A and B; A shows the A-B result.
    EXPECT_EQ (acts(), kSpectrumHeader);
    EXPECT_EQ (count (Drawn::Kind::stroke, kSecondary, 255, 2), 1);
}

// What a result can hold that the tool would not write: every picture still draws its plot,
// header and readouts, nothing lands at a non-finite position, no list is read past its end
// and no grid loops on a step taken from the result.
TEST_F (ImdTab, PartialResults)
{
    struct Case
    {
        const char* what;
        std::function<void (ImdData&)> change;
    };
    const Case cases[] = {
        { "no level curve", [] (ImdData& d) { d.levelCurve = {}; } },
        { "level curve lists of different lengths", [] (ImdData& d) { d.levelCurve.db.resize (3); d.levelCurve.detected.resize (5); } },
        { "no detection flags", [] (ImdData& d) { d.levelCurve.detected.clear(); } },
        { "level curve all NaN", [] (ImdData& d) { for (auto& v : d.levelCurve.db) v = kNaN; for (auto& v : d.levelCurve.levels) v = kNaN; } },
        { "no zoomed spectrum", [] (ImdData& d) { d.zoom = {}; } },
        { "a zoomed spectrum of one point", [] (ImdData& d) { d.zoom.x.resize (1); d.zoom.y.resize (1); } },
        { "zoomed levels shorter than frequencies", [] (ImdData& d) { d.zoom.y.resize (10); } },
        { "no sidebands", [] (ImdData& d) { d.sides.clear(); } },
        { "no f1", [] (ImdData& d) { d.f1 = 0; } },
        { "f1 not a number", [] (ImdData& d) { d.f1 = kNaN; } },
        { "f1 far too small for the span", [] (ImdData& d) { d.f1 = 1e-300; } },
        { "f1 negative", [] (ImdData& d) { d.f1 = -60; } },
        { "f2 not a number", [] (ImdData& d) { d.f2 = kNaN; } },
        { "everything empty", [] (ImdData& d) { d = {}; d.valid = true; } },
    };
    for (int view : { 0, 1 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.what) + (view == 1 ? ", spectrum" : ", curve"));
            auto a = test::madeImd();
            c.change (a->imd);
            frame.st.results[kTargetA] = a;
            frame.st.results[kTargetB] = test::madeImd (-20);
            frame.st.imdView = view;
            frame.st.viewChain = 0;
            draw();
            EXPECT_EQ (acts(), view == 1 ? kSpectrumHeader : kCurveHeader);
            EXPECT_TRUE (allFinite());
            EXPECT_EQ (readoutTexts (kLabel).size(), 1u); // the caption of the readout line
        }
}

TEST_F (ImdTab, SpectrumWithoutTheZoomedSpectrumIsAnEmptyPlot)
{
    auto a = test::madeImd();
    a->imd.zoom = {};
    frame.st.results[kTargetA] = a;
    frame.st.imdView = 1;
    draw();
    EXPECT_EQ (count (Drawn::Kind::stroke, kSecondary, 255, 2), 0); // no stems
    EXPECT_EQ (count (Drawn::Kind::stroke, kAccent, 255, 2), 0);
    EXPECT_TRUE (cursorLines().empty());
    // The y grid only: -10..10 in steps of 10 has one inner line, and no x lines.
    EXPECT_EQ (count (Drawn::Kind::stroke, kGridMajor), 1);
}

TEST_F (ImdTab, NoToneSpacingGivesNoFrequencyGrid)
{
    for (double f1 : { 0.0, kNaN, -60.0, 1e-300 })
    {
        SCOPED_TRACE (f1);
        auto a = test::madeImd();
        a->imd.f1 = f1;
        frame.st.results[kTargetA] = a;
        frame.st.imdView = 1;
        draw();
        // -150..30 in steps of 30: five horizontal lines and no vertical ones.
        EXPECT_EQ (count (Drawn::Kind::stroke, kGridMajor), 5);
        // The spectrum and the stems are drawn all the same.
        EXPECT_EQ (count (Drawn::Kind::stroke, kSecondary, 255, 2), 1);
    }
}

} // namespace
} // namespace kelvo::ui
