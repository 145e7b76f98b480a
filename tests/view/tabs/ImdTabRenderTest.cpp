// Pictures of the IMD tab on OpenGL (Mesa's software renderer under Xvfb), drawn through the
// tab harness from the polynomial model (ref#1: y = x + 0.01 x^2 + 0.05 x^3) as KelvoCli
// measures it during the run. They are written as imd-*.png (and their hit lists as .json)
// in the working folder.
#include "ClosedForms.h"
#include "ImdPicture.h"
#include "ImdTab.h"
#include "MeasuredResults.h"
#include "TabPictures.h"

#include <functional>

namespace kelvo::test
{
namespace
{

struct ImdPictures : TabPictures
{
    ImdPictures() : TabPictures ([] (ui::Frame& f) { ui::drawImd (f); }, "imd") {}
};

/** The closed form of the SMPTE IMD at a two-tone peak level, dB. */
double closedImd (double levelDb)
{
    return dbOf (PolySmpte (std::pow (10.0, levelDb / 20)).imd());
}

TEST_F (ImdPictures, PolynomialModelSpectrumWithSidebands)
{
    auto s = scene (1, "Poly");
    const auto result = measuredPolyImd();
    ASSERT_NE (result, nullptr);
    s.st.results[ui::kTargetA] = result;
    s.st.imdView = 1;
    const auto pic = render (s, "ref1-spectrum");
    ASSERT_TRUE (pic.image.isValid());

    const auto& d = result->imd;
    const auto span = ui::zoomSpan (d);
    ASSERT_TRUE (span.has_value());
    const auto range = ui::imdSpectrumRange (d);
    const auto p = wholeFramePlot (span->first, span->second, range.lo, range.hi);

    // The cursor rests on the strongest sideband, a first-order one, with its marker on the
    // stem's top.
    const auto cursor = ui::cursorSideband (d, p, kPictureHeight, -1, -1);
    ASSERT_TRUE (cursor.has_value());
    const auto& strongest = d.sides[*cursor];
    EXPECT_EQ (std::abs (strongest.n), 1);
    const float cx = ui::snap (ui::plotX (p, strongest.f));
    EXPECT_TRUE (nearColour (pic.at (cx, ui::plotY (p, strongest.db)), ui::kPlotFill, 12));

    // Each other sideband's stem in the accent colour reaches its level: the closed forms put
    // the first order (from the square term) at -54.0 dB and the second (from the cube) at
    // -56.5 dB under the 7 kHz tone at -12 dBFS. A stem is 2 px wide and not snapped, so its
    // top is the highest accent-tinted pixel of the three columns around it, read below the
    // cursor's box (the top 60 px).
    const PolySmpte closed (std::pow (10.0, -12 / 20.0));
    const auto stemTop = [&] (double f, float from, const std::function<bool (juce::Colour)>& test)
    {
        float y = 1e9f;
        for (float dx : { -1.0f, 0.0f, 1.0f })
        {
            const float c = pic.column (ui::plotX (p, f) + dx, from, p.y + p.h, test, TabPicture::Where::top);
            if (std::isfinite (c))
                y = std::min (y, c);
        }
        return y;
    };
    const auto tinted = [] (juce::Colour c) { return c.getRed() - c.getGreen() > 40; };
    int stems = 0;
    for (size_t i = 0; i < d.sides.size(); ++i)
    {
        const auto& side = d.sides[i];
        if (std::abs (side.n) > 2 || i == *cursor)
            continue;
        const double expected = dbOf (std::abs (side.n) == 1 ? closed.first : closed.second);
        EXPECT_NEAR (stemTop (side.f, p.y + 60, tinted), ui::plotY (p, expected), 0.2 * p.h / (range.hi - range.lo) + 1.5) << "order " << side.n;
        ++stems;
    }
    EXPECT_EQ (stems, 3);

    // The tone's stem up to 0 dB in the secondary colour.
    const auto dark = [] (juce::Colour c) { return c.getRed() < 150 && std::abs (c.getRed() - c.getBlue()) < 20; };
    EXPECT_NEAR (stemTop (d.f2, p.y, dark), ui::plotY (p, 0), 2);

    // The readout at the top right: "A -49.0 dB" in the accent colour (the closed form
    // -49.06 dB) and the caption left of it.
    EXPECT_NEAR (d.db, closedImd (-12), 0.2);
    EXPECT_GT (pic.count ({ kPictureWidth - 30 - 70.0f, 70, 70, 16 }, accentPixel), 30);
    EXPECT_EQ (pic.count ({ kPictureWidth - 28.0f, 70, 28, 16 }, accentPixel), 0);

    // The header: spectrum selected, chain A chosen, level and channel.
    EXPECT_TRUE (pic.selected (ui::Act::ImdView, 1));
    EXPECT_TRUE (pic.selected (ui::Act::Chain, 0));
    EXPECT_FALSE (pic.selected (ui::Act::Chain, 1));
    EXPECT_EQ (pic.hits.size(), 14u);
}

TEST_F (ImdPictures, PolynomialModelCurveOverLevel)
{
    auto s = scene (1, "Poly");
    const auto result = measuredPolyImd();
    ASSERT_NE (result, nullptr);
    s.st.results[ui::kTargetA] = result;
    const auto pic = render (s, "ref1-curve");
    ASSERT_TRUE (pic.image.isValid());

    const auto range = ui::imdCurveRange (ui::imdSources (s.st, false));
    ASSERT_EQ (range.lo, -100);
    ASSERT_EQ (range.hi, 0);
    const auto p = wholeFramePlot (-40, 6, range.lo, range.hi);
    const float top = p.y + 60;

    // The curve follows the closed form over the level sweep (within 0.2 dB, about 1 px).
    for (double level : { -36.0, -24.0, -6.0, 0.0, 4.0 })
        EXPECT_NEAR (pic.column (ui::plotX (p, level), top, p.y + p.h, accentPixel), ui::plotY (p, closedImd (level)), 2)
            << level << " dBFS";

    // The cursor at the test level, -12 dBFS, with its marker on -49 dB.
    const float cx = ui::snap (ui::plotX (p, -12));
    const float my = ui::plotY (p, result->imd.db);
    EXPECT_NEAR (result->imd.db, -49.0, 0.1);
    EXPECT_TRUE (nearColour (pic.at (cx, my), ui::kPlotFill, 12));
    EXPECT_TRUE (accentPixel (pic.at (cx, my - 4)) || accentPixel (pic.at (cx, my - 5)));

    // The header: the level curve selected, A and B shown, level -12.
    EXPECT_TRUE (pic.selected (ui::Act::ImdView, 0));
    EXPECT_TRUE (pic.selected (ui::Act::LegendA));
    EXPECT_TRUE (pic.selected (ui::Act::Level, 2));
    EXPECT_EQ (pic.hits.size(), 15u);
}

} // namespace
} // namespace kelvo::test
