#pragma once

#include "FrameGeometry.h"
#include "Palette.h"
#include "Plot.h"
#include "RenderHarness.h"
#include "TabHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

/** Pictures of one tab on OpenGL through the tab harness, in a 1280 x 800 window at UI
    scale 1, and what the tests read off them. Each picture is written to the working folder
    as <prefix>-<name>.png with its hit list as <prefix>-<name>.json. */
namespace kelvo::test
{

inline constexpr int kPictureWidth = 1280, kPictureHeight = 800;

/** A pixel of a curve, stem or marker ring in the accent colour: red well above green. The
    accent at half alpha (the cursor line) and fainter stays below the threshold. */
inline bool accentPixel (juce::Colour c)
{
    return c.getRed() - c.getGreen() > 80;
}

inline bool nearColour (juce::Colour c, unsigned rgb, int tolerance)
{
    return std::abs (c.getRed() - (int) ((rgb >> 16) & 0xFF)) <= tolerance
        && std::abs (c.getGreen() - (int) ((rgb >> 8) & 0xFF)) <= tolerance
        && std::abs (c.getBlue() - (int) (rgb & 0xFF)) <= tolerance;
}

struct TabPicture
{
    juce::Image image;
    std::vector<ui::Hit> hits;
    double k = 1; // device pixels per logical pixel

    juce::Colour at (float logicalX, float logicalY) const
    {
        return image.getPixelAt ((int) std::floor (logicalX * k), (int) std::floor (logicalY * k));
    }

    /** The logical y of the pixels matching `test` in the column at logical x between y0 and
        y1: their centre, or the topmost or bottommost one; NaN when there are none. */
    enum class Where { centre, top, bottom };
    template <typename Test>
    float column (float logicalX, float y0, float y1, Test test, Where where = Where::centre) const
    {
        const int x = (int) std::floor (logicalX * k);
        double sum = 0;
        int n = 0, top = -1, bottom = -1;
        for (int y = (int) (y0 * k); y < (int) (y1 * k); ++y)
            if (test (image.getPixelAt (x, y)))
            {
                sum += y;
                ++n;
                if (top < 0)
                    top = y;
                bottom = y;
            }
        if (n == 0)
            return std::nanf ("");
        switch (where)
        {
            case Where::top: return (float) (top / k);
            case Where::bottom: return (float) ((bottom + 1) / k);
            case Where::centre: break;
        }
        return (float) ((sum / n + 0.5) / k);
    }

    /** Pixels in a logical rectangle matching `test`. */
    template <typename Test>
    int count (juce::Rectangle<float> logical, Test test) const
    {
        const auto r = (logical * (float) k).getSmallestIntegerContainer().getIntersection (image.getBounds());
        int n = 0;
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                n += test (image.getPixelAt (x, y)) ? 1 : 0;
        return n;
    }

    const ui::Hit* hitOf (ui::Act act, int param = 0) const
    {
        for (const auto& h : hits)
            if (h.act == act && h.param == param)
                return &h;
        return nullptr;
    }

    /** Whether the segment of a hit is drawn selected. */
    bool selected (ui::Act act, int param = 0) const
    {
        const auto* h = hitOf (act, param);
        return h != nullptr && nearColour (at (h->area.getX() + 3, h->area.getCentreY()), ui::kSelected, 3);
    }
};

/** The standard plot of a tab in whole-frame coordinates (moved right by the panel). */
inline ui::Plot wholeFramePlot (double xMin, double xMax, double yMin, double yMax)
{
    auto p = ui::standardPlot (kPictureWidth - ui::kPanelWidth, kPictureHeight);
    p.x += ui::kPanelWidth;
    p.xMin = xMin;
    p.xMax = xMax;
    p.yMin = yMin;
    p.yMax = yMax;
    return p;
}

/** The hit list as JSON: [{"act", "name", "param", "x", "y", "w", "h"}] in logical pixels. */
inline juce::String hitsJson (const std::vector<ui::Hit>& hits)
{
    juce::Array<juce::var> list;
    for (const auto& h : hits)
    {
        auto* hit = new juce::DynamicObject();
        hit->setProperty ("act", (int) h.act);
        hit->setProperty ("name", actName (h.act));
        hit->setProperty ("param", h.param);
        hit->setProperty ("x", h.area.getX());
        hit->setProperty ("y", h.area.getY());
        hit->setProperty ("w", h.area.getWidth());
        hit->setProperty ("h", h.area.getHeight());
        list.add (juce::var (hit));
    }
    return juce::JSON::toString (juce::var (list));
}

/** A fixture that shows one tab function in the tab harness. */
class TabPictures : public ::testing::Test
{
protected:
    TabPictures (PlotAreaView::DrawTab draw, std::string filePrefix)
        : drawTab (std::move (draw)), prefix (std::move (filePrefix)) {}

    void SetUp() override
    {
        harness = std::make_unique<TabHarness> (kPictureWidth, kPictureHeight, drawTab);
        ASSERT_TRUE (harness->waitForFrames (2)) << "no frame: OpenGL 3.2 or nanovg did not come up";
    }

    void TearDown() override { harness.reset(); }

    TabPicture render (const TabScene& scene, const std::string& name)
    {
        TabPicture p;
        const auto frame = harness->render (scene);
        if (! frame)
        {
            ADD_FAILURE() << "the frame could not be read back";
            return p;
        }
        p.image = frame->image;
        p.hits = frame->frame.hits;
        p.k = frame->renderScale * frame->frame.uiScale;
        EXPECT_FLOAT_EQ (frame->frame.uiScale, 1.0f);
        const auto folder = juce::File::getCurrentWorkingDirectory();
        EXPECT_TRUE (writePng (p.image, folder.getChildFile (prefix + "-" + name + ".png")));
        EXPECT_TRUE (folder.getChildFile (prefix + "-" + name + ".json").replaceWithText (hitsJson (p.hits)));
        return p;
    }

    /** An English scene with the reference model `model` in chain A. */
    static TabScene scene (int model, const juce::String& label)
    {
        TabScene s;
        s.st.lang = ui::kEnglish;
        s.st.chains[0].push_back ({ "builtin", model, label, false });
        return s;
    }

    PlotAreaView::DrawTab drawTab;
    std::string prefix;
    std::unique_ptr<TabHarness> harness;
};

} // namespace kelvo::test
