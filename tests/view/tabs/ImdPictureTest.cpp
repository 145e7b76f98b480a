// What the IMD tab shows, without drawing: ranges, cursors, texts and the readout line, on
// made-up results and on the polynomial model measured by the built KelvoCli.
#include "ClosedForms.h"
#include "ImdPicture.h"
#include "ImdResults.h"
#include "MeasuredResults.h"
#include "Palette.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelvo::ui
{
namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const juce::String kMinus (juce::CharPointer_UTF8 ("\xe2\x88\x92"));

ImdData::LevelCurve levelCurve (std::vector<double> levels, std::vector<double> db, std::vector<double> limits,
                                std::vector<bool> detected)
{
    return { std::move (levels), std::move (db), std::move (limits), std::move (detected), {} };
}

std::shared_ptr<ChainResult> withCurve (ImdData::LevelCurve c)
{
    auto r = std::make_shared<ChainResult>();
    r->imd.levelCurve = std::move (c);
    r->imd.valid = true;
    return r;
}

TEST (ImdPicture, SourcesFollowTheImdGroupAndTheShowFlags)
{
    State st;
    st.results[kTargetA] = test::madeImd();
    st.results[kTargetB] = std::make_shared<ChainResult>(); // measured without "imd"
    st.showA = false;
    auto src = imdSources (st, false);
    EXPECT_TRUE (src.has[0]);
    EXPECT_FALSE (src.shown[0]); // hidden, but still read out and still in the range
    EXPECT_FALSE (src.has[1]);

    st.results[kTargetB] = test::madeImd();
    src = imdSources (st, true); // A-B mode reads no chain B
    EXPECT_EQ (src.result[1], nullptr);
    EXPECT_FALSE (src.has[1]);
}

TEST (ImdPicture, CurveRange)
{
    struct Case
    {
        const char* what;
        std::vector<ImdData::LevelCurve> curves; // chain 0, then chain 1
        double lo, hi, step;
    };
    const Case cases[] = {
        { "detected -80..-30", { levelCurve ({ -40, -12, 6 }, { -80, -50, -30 }, { -160, -160, -160 }, { true, true, true }) },
          -90, -20, 10 },
        // -120..0 before rounding: steps of 10 give 14 divisions and 20 give 8.
        { "nothing detected, limits above -200", { levelCurve ({ -40, 6 }, { -50, -40 }, { -100, -90 }, { false, false }) },
          -150, 30, 30 },
        { "a limit below -200 lowers it", { levelCurve ({ -40 }, { -50 }, { -250 }, { false }) }, -260, -190, 10 },
        { "empty curves", { levelCurve ({}, {}, {}, {}), levelCurve ({}, {}, {}, {}) }, -150, 30, 30 },
        { "one point is widened to 20 dB", { levelCurve ({ -12 }, { -50 }, { -160 }, { true }) }, -60, -20, 10 },
        { "both chains", { levelCurve ({ -12 }, { -50 }, { -160 }, { true }), levelCurve ({ -12 }, { -90 }, { -160 }, { true }) },
          -100, -40, 10 },
        { "gaps and the tool's -999 are skipped",
          { levelCurve ({ -40, -12, 0, 6 }, { kNaN, -50, -999, std::numeric_limits<double>::infinity() },
                        { -160, -160, -160, -160 }, { true, true, true, true }) },
          -60, -20, 10 },
        { "only points of all four lists count", { levelCurve ({ -40, -12 }, { -50, -90 }, { -160, -160 }, { true }) }, -60, -20, 10 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ImdSources src;
        std::vector<SharedResult> keep;
        for (size_t i = 0; i < c.curves.size(); ++i)
        {
            keep.push_back (withCurve (c.curves[i]));
            src.result[i] = keep.back().get();
            src.has[i] = true; // shown or not: the range takes every chain with IMD data
        }
        const auto r = imdCurveRange (src);
        EXPECT_EQ (r.lo, c.lo);
        EXPECT_EQ (r.hi, c.hi);
        EXPECT_EQ (r.step, c.step);
    }
}

TEST (ImdPicture, CursorLevelMovesInStepsOfTwo)
{
    // One pixel per dB from -40 dBFS, so that a pointer on a whole pixel reads a whole level.
    Plot plot;
    plot.x = 60;
    plot.y = 114;
    plot.w = 64;
    plot.h = 600;
    plot.xMin = -40;
    plot.xMax = 24;
    const auto xOf = [&] (double v) { return (float) (60 + (v + 40)); };
    struct Case { const char* what; float mx, my; double level, v; };
    const Case cases[] = {
        { "pointer elsewhere: the test level", -1, -1, -12, -12 },
        { "a test level between steps rounds away from zero", -1, -1, -9, -10 },
        { "-11 reads -12 (-5.5 steps round away from zero)", xOf (-11), 400, -12, -12 },
        { "-13 reads -14", xOf (-13), 400, -12, -14 },
        { "+1 reads +2", xOf (1), 400, -12, 2 },
        { "-1 reads -2", xOf (-1), 400, -12, -2 },
        { "-0.5 reads 0", xOf (-0.5), 400, -12, 0 },
        { "above the band", xOf (-11), 50, -6, -6 },
        { "below the band", xOf (-11), 770, -6, -6 },
        { "on the left edge", plot.x, 400, -6, -6 },
        { "on the right edge", plot.x + plot.w, 400, -6, -6 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (imdCursorLevel (plot, 800, c.mx, c.my, c.level), c.v) << c.what;
}

TEST (ImdPicture, NearestLevel)
{
    const auto c = levelCurve ({ -40, -38, kNaN, -34 }, { -80, -78, -76, -74 }, { -160, -160, -160, -160 },
                               { true, true, true, true });
    EXPECT_EQ (nearestLevel (c, -39), std::optional<size_t> (0)); // a tie goes to the lower index
    EXPECT_EQ (nearestLevel (c, -35.5), std::optional<size_t> (3)); // the NaN level lies nowhere
    EXPECT_EQ (nearestLevel (c, 20), std::optional<size_t> (3));
    EXPECT_EQ (nearestLevel (levelCurve ({}, {}, {}, {}), -12), std::nullopt);
    // A curve whose flags are missing has no point to read.
    EXPECT_EQ (nearestLevel (levelCurve ({ -12 }, { -50 }, { -160 }, {}), -12), std::nullopt);
}

TEST (ImdPicture, Texts)
{
    EXPECT_EQ (imdValueText (true, -62.44, -98, kEnglish), kMinus + "62.4 dB");
    EXPECT_EQ (imdValueText (false, -62.44, -98, kEnglish), "< " + kMinus + "98.0 dB");

    ImdData d;
    d.f1 = 60.0586;
    d.f2 = 6999.76;
    const juce::String times (juce::CharPointer_UTF8 ("\xc3\x97"));
    EXPECT_EQ (sidebandLabel (d, -2, kEnglish), "7 kHz " + kMinus + " 2" + times + "60 Hz");
    EXPECT_EQ (sidebandLabel (d, 3, kEnglish), "7 kHz + 3" + times + "60 Hz");
    EXPECT_EQ (sidebandLabel (d, 0, kEnglish), "7 kHz + 0" + times + "60 Hz");
    // Whole kHz and Hz with ties to even.
    EXPECT_EQ (f2Text (6500, kEnglish), "6 kHz");
    EXPECT_EQ (f2Text (7500, kEnglish), "8 kHz");
    EXPECT_EQ (f1Text (60.5, kEnglish), "60 Hz");
    EXPECT_EQ (f1Text (61.5, kEnglish), "62 Hz");
    EXPECT_EQ (f1Text (kNaN, kEnglish), "nan Hz");
    EXPECT_EQ (f2Text (7000, kRussian), juce::String (juce::CharPointer_UTF8 ("7 \xd0\xba\xd0\x93\xd1\x86")));
}

TEST (ImdPicture, SpectrumRangeAndSpan)
{
    struct Case { const char* what; std::vector<double> zoom; double lo, hi, step; };
    const Case cases[] = {
        { "floor -140", { -140, -60, 0 }, -150, 30, 30 },
        { "floor -200", { -200, 0 }, -250, 50, 50 },
        { "floor below -200 stops there", { -300, 0 }, -250, 50, 50 },
        { "no zoomed spectrum", {}, -10, 10, 10 },
        { "gaps skipped", { kNaN, -999, -140 }, -150, 30, 30 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ImdData d;
        d.zoom.y = c.zoom;
        const auto r = imdSpectrumRange (d);
        EXPECT_EQ (r.lo, c.lo);
        EXPECT_EQ (r.hi, c.hi);
        EXPECT_EQ (r.step, c.step);
    }

    struct Span { const char* what; std::vector<double> f; bool made; };
    const Span spans[] = {
        { "ascending", { 6280, 7000, 7720 }, true },
        { "empty", {}, false },
        { "one point", { 7000 }, false },
        { "equal ends", { 7000, 7000 }, false },
        { "descending", { 7720, 6280 }, false },
        { "a NaN end", { 6280, kNaN }, false },
    };
    for (const auto& s : spans)
    {
        ImdData d;
        d.zoom.x = s.f;
        const auto span = zoomSpan (d);
        EXPECT_EQ (span.has_value(), s.made) << s.what;
        if (span)
        {
            EXPECT_EQ (span->first, s.f.front());
            EXPECT_EQ (span->second, s.f.back());
        }
    }
}

TEST (ImdPicture, LocalFloorAroundAFrequency)
{
    const auto r = test::madeImd();
    EXPECT_EQ (localFloor (r->imd, 7000), -140);    // the spectrum's floor beside the tone
    EXPECT_EQ (localFloor (r->imd, 100000), 0);     // nothing near: no lower than 0
    ImdData noSpacing = r->imd;
    noSpacing.f1 = 0;                                // no tone spacing, no neighbourhood
    EXPECT_EQ (localFloor (noSpacing, 7000), 0);
}

TEST (ImdPicture, CursorSideband)
{
    auto r = test::madeImd();
    auto& d = r->imd;
    d.sides.push_back ({ 3, 7180, -300 }); // below the range: no stem
    auto plot = standardPlot (1020, 800);
    plot.xMin = 6280;
    plot.xMax = 7720;
    plot.yMin = -150;
    plot.yMax = 30;
    const auto xOf = [&] (double f) { return plotX (plot, f); };
    struct Case { const char* what; float mx, my; std::optional<size_t> side; };
    const Case cases[] = {
        { "pointer elsewhere: the strongest, the first of equal maxima", -1, -1, 0 },
        { "near the second-order sideband above", xOf (7120) + 5, 400, 3 },
        { "between two sidebands, nearer the lower one", xOf (6940) + 2, 400, 0 },
        { "just right of the first sideband above", xOf (7060) + 9, 400, 1 },
        { "more than 10 px from every sideband", xOf (7000), 400, 0 },
        { "a sideband without a stem cannot be hovered", xOf (7180), 400, 0 },
        { "above the band", xOf (7120), 40, 0 },
        { "left of the plot", 50, 400, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (cursorSideband (d, plot, 800, c.mx, c.my), c.side) << c.what;

    // Every sideband below the range: still the strongest when the pointer is elsewhere.
    ImdData low = d;
    for (auto& s : low.sides)
        s.db -= 500;
    EXPECT_EQ (cursorSideband (low, plot, 800, -1, -1), std::optional<size_t> (0));
    ImdData none = d;
    none.sides.clear();
    EXPECT_EQ (cursorSideband (none, plot, 800, -1, -1), std::nullopt);
    ImdData unknown = d;
    for (auto& s : unknown.sides)
        s.db = kNaN;
    EXPECT_EQ (cursorSideband (unknown, plot, 800, -1, -1), std::nullopt);
}

TEST (ImdPicture, ReadoutLine)
{
    State st;
    st.results[kTargetA] = test::madeImd();
    auto b = test::madeImd (-10);
    b->imd.detected = false;
    b->imd.level = -6;
    st.results[kTargetB] = b;
    st.showB = false; // read out all the same
    auto texts = imdReadouts (imdSources (st, false), false, kEnglish);
    ASSERT_EQ (texts.size(), 2u);
    EXPECT_EQ (texts[0].text, "B < " + kMinus + "160.0 dB");
    EXPECT_EQ (texts[0].colour, kSecondary);
    EXPECT_EQ (texts[1].text, "A " + kMinus + "49.0 dB");
    EXPECT_EQ (texts[1].colour, kAccent);
    EXPECT_EQ (imdReadCaption (imdSources (st, false), kEnglish), "IMD SMPTE at " + kMinus + "12 dBFS");

    st.results[kTargetA] = nullptr;
    EXPECT_EQ (imdReadCaption (imdSources (st, false), kEnglish), "IMD SMPTE at " + kMinus + "6 dBFS");

    st.results[kTargetA] = test::madeImd();
    texts = imdReadouts (imdSources (st, true), true, kEnglish);
    ASSERT_EQ (texts.size(), 1u);
    EXPECT_EQ (texts[0].text, "A" + kMinus + "B " + kMinus + "49.0 dB");
}

// The polynomial model y = x + 0.01 x^2 + 0.05 x^3, measured by KelvoCli: its SMPTE IMD and
// sidebands against their closed forms, as the tab reads and writes them.
TEST (ImdMeasured, PolynomialModelAtMinus12)
{
    State st;
    st.results[kTargetA] = test::measuredPolyImd();
    ASSERT_NE (st.results[kTargetA], nullptr);
    const auto& d = st.results[kTargetA]->imd;
    ASSERT_TRUE (d.valid);

    // The closed form of the SMPTE pair at 0.8 and 0.2 of the -12 dBFS peak: -49.06 dB; the
    // measurement within 0.2 dB of it.
    const test::PolySmpte closed (std::pow (10.0, -12 / 20.0));
    EXPECT_NEAR (d.db, test::dbOf (closed.imd()), 0.2);
    const auto texts = imdReadouts (imdSources (st, false), false, kEnglish);
    ASSERT_EQ (texts.size(), 1u);
    EXPECT_TRUE (texts[0].text == "A " + kMinus + "49.0 dB" || texts[0].text == "A " + kMinus + "49.1 dB") << texts[0].text;

    // First-order sidebands (from the square term) and second-order ones (from the cube),
    // each within 0.2 dB of the closed form; the strongest is a first-order one, which the
    // spectrum view's cursor reads while the pointer is elsewhere.
    ASSERT_GE (d.sides.size(), 4u);
    for (const auto& s : d.sides)
    {
        const double expected = test::dbOf (std::abs (s.n) == 1 ? closed.first : closed.second);
        if (std::abs (s.n) <= 2)
        {
            EXPECT_NEAR (s.db, expected, 0.2) << "order " << s.n;
        }
        EXPECT_NEAR (s.f, d.f2 + s.n * d.f1, 1.0) << "order " << s.n;
    }
    auto plot = standardPlot (1020, 800);
    const auto span = zoomSpan (d);
    ASSERT_TRUE (span.has_value());
    plot.xMin = span->first;
    plot.xMax = span->second;
    const auto range = imdSpectrumRange (d);
    plot.yMin = range.lo;
    plot.yMax = range.hi;
    const auto cursor = cursorSideband (d, plot, 800, -1, -1);
    ASSERT_TRUE (cursor.has_value());
    EXPECT_EQ (std::abs (d.sides[*cursor].n), 1);
    EXPECT_TRUE (sidebandLabel (d, d.sides[*cursor].n, kEnglish).startsWith ("7 kHz "));

    // The level curve rises with the level: every point detected, the range from its lowest
    // to its highest value.
    const auto& c = d.levelCurve;
    ASSERT_EQ (levelPoints (c), c.levels.size());
    EXPECT_EQ (c.levels.front(), -40);
    EXPECT_EQ (c.levels.back(), 6);
    const auto r = imdCurveRange (imdSources (st, false));
    EXPECT_LE (r.lo, c.db.front());
    EXPECT_GE (r.hi, c.db.back());
    const auto at12 = nearestLevel (c, -12);
    ASSERT_TRUE (at12.has_value());
    EXPECT_NEAR (c.db[*at12], d.db, 0.1); // the curve passes through the single measurement
}

} // namespace
} // namespace kelvo::ui
