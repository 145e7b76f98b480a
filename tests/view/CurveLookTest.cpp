// A curve drawn through only the points a pixel shows looks like the same curve drawn through
// every point: real frames on OpenGL (Mesa's software renderer under Xvfb) of dense and jagged
// data at the editor's smallest, design and largest scale, compared pixel by pixel. Each pair
// is written beside the test (curve-look-*.png) for people to look at.
#include "Curve.h"
#include "DrawingHarness.h"
#include "Palette.h"
#include "Plot.h"
#include "WindowSizes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace kelvo::test
{
namespace
{

struct Data
{
    const char* name;
    ui::Plot plot;
    std::vector<double> xs, ys;
    float width;
};

/** The plot area's standard plot of a 1280 x 800 frame, with the given ranges. */
ui::Plot plotOf (bool logX, double xMin, double xMax, double yMin, double yMax)
{
    auto p = ui::standardPlot (1280 - 260, 800);
    p.x += 260;
    p.logX = logX;
    p.xMin = xMin;
    p.xMax = xMax;
    p.yMin = yMin;
    p.yMax = yMax;
    return p;
}

std::vector<Data> dataSets()
{
    std::vector<Data> sets;
    juce::Random random (7);

    // A reverb's response: 480 log-spaced points, combs of 20 dB and more.
    Data comb { "comb response", plotOf (true, 20, 20000, -60, 12), {}, {}, 2 };
    for (int i = 0; i < 480; ++i)
    {
        const double f = 20 * std::pow (1000.0, i / 479.0);
        comb.xs.push_back (f);
        comb.ys.push_back (-12 + 8 * std::sin (f / 37) - 14 * random.nextDouble());
    }
    sets.push_back (comb);

    // A spectrum far denser than the pixels: 4000 points of noise around a falling floor.
    Data spectrum { "dense spectrum", plotOf (true, 20, 20000, -150, 30), {}, {}, 1 };
    for (int i = 0; i < 4000; ++i)
    {
        const double f = 20 * std::pow (1000.0, i / 3999.0);
        spectrum.xs.push_back (f);
        spectrum.ys.push_back (-60 - 40 * i / 3999.0 - 25 * random.nextDouble() + (i % 400 == 0 ? 50 : 0));
    }
    sets.push_back (spectrum);

    // Two periods of a square wave with ringing: 960 samples over 20 ms.
    Data square { "square wave", plotOf (false, 0, 20, -1, 1), {}, {}, 2 };
    for (int i = 0; i < 960; ++i)
    {
        const double phase = std::fmod (i, 480.0);
        square.xs.push_back (i / 48.0);
        square.ys.push_back ((phase < 240 ? 0.5 : -0.5) + 0.05 * std::exp (-std::fmod (phase, 240.0) / 20) * std::sin (phase));
    }
    sets.push_back (square);

    // A transfer loop: x runs back and forth.
    Data loop { "transfer loop", plotOf (false, -1, 1, -1, 1), {}, {}, 2 };
    for (int i = 0; i <= 480; ++i)
    {
        const double a = i / 480.0 * 2 * juce::MathConstants<double>::pi;
        loop.xs.push_back (0.8 * std::sin (a));
        loop.ys.push_back (0.8 * std::tanh (1.5 * std::sin (a + 0.4)));
    }
    sets.push_back (loop);
    return sets;
}

/** The curve as it was drawn before: a path through every point of each run. */
void everyPoint (NVGcontext* vg, const Data& d)
{
    nvgStrokeColor (vg, ui::colour (ui::kAccent));
    nvgStrokeWidth (vg, d.width);
    nvgLineJoin (vg, NVG_ROUND);
    nvgLineCap (vg, NVG_ROUND);
    nvgSave (vg);
    nvgIntersectScissor (vg, d.plot.x, d.plot.y - 1, d.plot.w, d.plot.h + 2);
    for (const auto& run : ui::curveRuns (d.plot, d.xs, d.ys))
    {
        nvgBeginPath (vg);
        nvgMoveTo (vg, run[0].x, run[0].y);
        for (size_t i = 1; i < run.size(); ++i)
            nvgLineTo (vg, run[i].x, run[i].y);
        nvgStroke (vg);
    }
    nvgRestore (vg);
}

struct Scene
{
    std::atomic<int> data { 0 };
    std::atomic<bool> all { true };
    std::vector<Data> sets = dataSets();

    void draw (ui::Frame& f)
    {
        const auto& d = sets[(size_t) data.load()];
        nvgBeginPath (f.vg);
        nvgRect (f.vg, d.plot.x, d.plot.y, d.plot.w, d.plot.h);
        nvgFillColor (f.vg, ui::colour (ui::kPlotFill));
        nvgFill (f.vg);
        if (all)
            everyPoint (f.vg, d);
        else
            ui::curve (f.vg, d.plot, d.xs, d.ys, ui::colour (ui::kAccent), d.width);
    }
};

class CurveLook : public ::testing::TestWithParam<WindowSize> {};

TEST_P (CurveLook, SameAsThroughEveryPoint)
{
    const auto size = GetParam();
    Scene scene;
    DrawingHarness harness (size.width, size.height, [&scene] (ui::Frame& f) { scene.draw (f); });
    ASSERT_TRUE (harness.waitForFrames (2));

    for (size_t i = 0; i < scene.sets.size(); ++i)
    {
        SCOPED_TRACE (scene.sets[i].name);
        scene.data = (int) i;
        scene.all = true;
        const auto every = harness.capture();
        scene.all = false;
        const auto visible = harness.capture();
        ASSERT_TRUE (every.has_value() && visible.has_value());

        // Inside the plot; ink: the pixels of the curve through every point.
        int ink = 0, off = 0, far = 0;
        double sum = 0;
        const auto& a = every->image;
        const auto& b = visible->image;
        const auto& p = scene.sets[i].plot;
        const auto area = (juce::Rectangle<float> (p.x, p.y, p.w, p.h) * every->frame.uiScale).toNearestInt().reduced (2);
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto pa = a.getPixelAt (x, y), pb = b.getPixelAt (x, y);
                const int d = std::max ({ std::abs (pa.getRed() - pb.getRed()), std::abs (pa.getGreen() - pb.getGreen()),
                                          std::abs (pa.getBlue() - pb.getBlue()) });
                ink += pa != juce::Colour (0xFF000000u | ui::kPlotFill) ? 1 : 0;
                off += d > 16 ? 1 : 0;
                far += d > 96 ? 1 : 0;
                sum += d;
            }
        const auto stem = juce::String ("curve-look-") + juce::String (scene.sets[i].name).replaceCharacter (' ', '-')
                          + "-" + juce::String (size.width) + "x" + juce::String (size.height);
        writePng (a, juce::File::getCurrentWorkingDirectory().getChildFile (stem + "-every.png"));
        writePng (b, juce::File::getCurrentWorkingDirectory().getChildFile (stem + "-visible.png"));
        // Steep lines step to the next pixel a few rows sooner or later when they move by a
        // tenth of a pixel: a few pixels change much, the picture as a whole hardly at all.
        ASSERT_GT (ink, 1000);
        EXPECT_LT (sum / ink, 8.0) << "mean difference per inked pixel, in levels of 255";
        EXPECT_LT (off, ink / 15) << "pixels off by more than 16 levels, of " << ink << " inked";
        EXPECT_LT (far, ink / 200 + 5) << "pixels off by more than 96 levels, of " << ink << " inked";
    }
}

INSTANTIATE_TEST_SUITE_P (EditorSizes, CurveLook,
                          ::testing::Values (WindowSize { 1000, 625, 0.78125f }, WindowSize { 1280, 800, 1.0f },
                                             WindowSize { 1860, 1160, 1.45f }),
                          sizeName);

} // namespace
} // namespace kelvo::test
