// Pictures of the scope tab on OpenGL (Mesa's software renderer under Xvfb), drawn through the
// tab harness from the hard clipper (ref#2, cutting at +-0.501, that is -6 dBFS) driven at
// 0 dBFS, as KelvoCli measures it during the run. They are written as scope-*.png (and their
// hit lists as .json) in the working folder.
#include "MeasuredResults.h"
#include "ScopePicture.h"
#include "ScopeTab.h"
#include "TabPictures.h"

#include <functional>

namespace kelvo::test
{
namespace
{

const double kThreshold = std::pow (10.0, -6 / 20.0); // the clipper's level

struct ScopePictures : TabPictures
{
    ScopePictures() : TabPictures ([] (ui::Frame& f) { ui::drawScope (f); }, "scope") {}

    static TabScene clipperScene()
    {
        auto s = scene (2, "HardClip");
        s.st.results[ui::kTargetA] = measuredClipperScope();
        return s;
    }
};

/** The grey of the input curve (kMuted) or of its anti-aliased edge, darker than the grid. */
bool inputGrey (juce::Colour c)
{
    return c.getRed() < 205 && std::abs (c.getRed() - c.getGreen()) < 12 && std::abs (c.getBlue() - c.getGreen()) < 12;
}

TEST_F (ScopePictures, ClipperFlattensTheSinePeaks)
{
    const auto s = clipperScene();
    ASSERT_NE (s.st.results[ui::kTargetA], nullptr);
    const auto pic = render (s, "ref2-time");
    ASSERT_TRUE (pic.image.isValid());

    // Input peaks of 1: full scale 1.5; two periods of 100 Hz at 48 kHz: 0..20 ms.
    const auto p = wholeFramePlot (0, 20, -1.5, 1.5);
    const auto outputAt = [&] (double ms) { return pic.column (ui::plotX (p, ms), p.y, p.y + p.h, accentPixel); };

    // Where the sine is above the clipper's level (its phase 30..150 degrees, 0.83..4.17 ms,
    // and 180 degrees later below minus it) the output is flat at +-0.501; elsewhere it is the
    // sine itself.
    for (double ms : { 1.0, 2.5, 3.0, 4.0, 11.0, 12.5, 14.0 })
        EXPECT_NEAR (outputAt (ms), ui::plotY (p, kThreshold), 1.5) << ms << " ms";
    for (double ms : { 6.0, 7.5, 9.0, 16.0, 17.5, 19.0 })
        EXPECT_NEAR (outputAt (ms), ui::plotY (p, -kThreshold), 1.5) << ms << " ms";
    for (double ms : { 0.25, 4.75, 5.25, 10.5 })
        EXPECT_NEAR (outputAt (ms), ui::plotY (p, std::sin (2 * M_PI * ms / 10)), 1.5) << ms << " ms";

    // The flat top is one level run of pixels: a row of accent across a third of each period.
    const float topY = ui::plotY (p, kThreshold);
    const int run = pic.count ({ ui::plotX (p, 1.0), topY - 1.5f, ui::plotX (p, 4.0) - ui::plotX (p, 1.0), 3 }, accentPixel);
    EXPECT_GT (run, (int) ((ui::plotX (p, 4.0) - ui::plotX (p, 1.0)) * 1.5));

    // The grey input goes on to its peaks of +-1 above and below the cut (the curve's centre
    // within a pixel or two of them; the plot's outline, as grey, is left out).
    const float inputTop = pic.column (ui::plotX (p, 2.5), p.y + 3, topY - 4, inputGrey);
    EXPECT_NEAR (inputTop, ui::plotY (p, 1.0), 2);
    const float inputBottom = pic.column (ui::plotX (p, 7.5), ui::plotY (p, -kThreshold) + 4, p.y + p.h - 3, inputGrey);
    EXPECT_NEAR (inputBottom, ui::plotY (p, -1.0), 2);

    // The latency line at the top right: "A 0 smp" in the accent colour.
    EXPECT_GT (pic.count ({ kPictureWidth - 30 - 60.0f, 94, 60, 16 }, accentPixel), 20);

    // The header: time, sine, 100 Hz, A and B, level and channel.
    EXPECT_TRUE (pic.selected (ui::Act::ScopeView, 0));
    EXPECT_TRUE (pic.selected (ui::Act::Wave, 0));
    EXPECT_TRUE (pic.selected (ui::Act::ScopeFreq, 0));
    EXPECT_EQ (pic.hits.size(), 21u);
}

TEST_F (ScopePictures, ClipperSquareWaveAtOneKilohertz)
{
    auto s = clipperScene();
    ASSERT_NE (s.st.results[ui::kTargetA], nullptr);
    s.st.wave = 1;
    s.st.scopeFreq = 1;
    const auto pic = render (s, "ref2-square-1k");
    ASSERT_TRUE (pic.image.isValid());

    // 96 samples at 48 kHz: 0..2 ms. The square of +-1 comes out at +-0.501 throughout.
    const auto p = wholeFramePlot (0, 2, -1.5, 1.5);
    for (double ms : { 0.2, 0.7, 1.2, 1.7 })
    {
        const double expected = std::fmod (ms, 1.0) < 0.5 ? kThreshold : -kThreshold;
        EXPECT_NEAR (pic.column (ui::plotX (p, ms), p.y, p.y + p.h, accentPixel), ui::plotY (p, expected), 1.5) << ms;
    }
    EXPECT_TRUE (pic.selected (ui::Act::Wave, 1));
    EXPECT_TRUE (pic.selected (ui::Act::ScopeFreq, 1));
}

TEST_F (ScopePictures, ClipperTransferCurve)
{
    auto s = clipperScene();
    ASSERT_NE (s.st.results[ui::kTargetA], nullptr);
    s.st.scopeView = 1;
    s.st.wave = 2; // ignored: the transfer view shows the sine
    const auto pic = render (s, "ref2-transfer");
    ASSERT_TRUE (pic.image.isValid());

    auto p = ui::transferPlot (kPictureWidth - ui::kPanelWidth, kPictureHeight, 1.5);
    p.x += ui::kPanelWidth;
    // On the 1:1 line inside the clipper's level, flat at +-0.501 outside it.
    struct Point { double in, out; };
    const Point points[] = { { -0.95, -kThreshold }, { -0.7, -kThreshold }, { -0.3, -0.3 }, { 0.0, 0.0 },
                             { 0.3, 0.3 }, { 0.7, kThreshold }, { 0.95, kThreshold } };
    for (const auto& pt : points)
        EXPECT_NEAR (pic.column (ui::plotX (p, pt.in), p.y, p.y + p.h, accentPixel), ui::plotY (p, pt.out), 1.5)
            << "input " << pt.in;
    // No output beyond the input's peaks of +-1: the curve ends there.
    EXPECT_EQ (pic.count ({ ui::plotX (p, 1.05), p.y, 20, p.h }, accentPixel), 0);
    EXPECT_EQ (pic.count ({ ui::plotX (p, -1.05) - 20, p.y, 20, p.h }, accentPixel), 0);

    // The header: transfer selected, no waveform control.
    EXPECT_TRUE (pic.selected (ui::Act::ScopeView, 1));
    EXPECT_EQ (pic.hitOf (ui::Act::Wave), nullptr);
    EXPECT_EQ (pic.hits.size(), 17u);
}

} // namespace
} // namespace kelvo::test
