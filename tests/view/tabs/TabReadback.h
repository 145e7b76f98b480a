#pragma once

#include "RenderHarness.h"
#include "TabHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

/** What the tabs' picture tests share: a frame read back from the tab harness, looked at in
    logical pixels, and written beside the test as PNG with its hit list as JSON. */
namespace kelvo::test::readback
{

/** Whether a colour is within `tolerance` of 0xRRGGBB on each channel. */
inline bool near (juce::Colour c, unsigned rgb, int tolerance)
{
    return std::abs (c.getRed() - (int) ((rgb >> 16) & 0xFF)) <= tolerance
        && std::abs (c.getGreen() - (int) ((rgb >> 8) & 0xFF)) <= tolerance
        && std::abs (c.getBlue() - (int) (rgb & 0xFF)) <= tolerance;
}

/** A pixel of opaque text or a curve in the accent colour: red well above green. The accent
    at 50 % (cursor lines) or less (envelopes, areas) stays below the threshold. */
inline bool accentInk (juce::Colour c)
{
    return c.getRed() - c.getGreen() > 80;
}

/** A pixel darker than the plot's background by a clear margin: text, curves, marks. */
inline bool marked (juce::Colour c)
{
    return c.getBrightness() < 0.8f;
}

/** A frame of a tab as a picture in logical pixels. */
struct TabPicture
{
    juce::Image image;
    std::vector<ui::Hit> hits; // component coordinates (logical at UI scale 1)
    double k = 1;              // device pixels per logical pixel

    bool valid() const { return image.isValid(); }

    juce::Colour at (float logicalX, float logicalY) const
    {
        return image.getPixelAt ((int) std::floor (logicalX * k), (int) std::floor (logicalY * k));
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

    /** The logical x of the rightmost pixel in a rectangle matching `test`; NaN for none. */
    template <typename Test>
    float rightmost (juce::Rectangle<float> logical, Test test) const
    {
        const auto r = (logical * (float) k).getSmallestIntegerContainer().getIntersection (image.getBounds());
        for (int x = r.getRight() - 1; x >= r.getX(); --x)
            for (int y = r.getY(); y < r.getBottom(); ++y)
                if (test (image.getPixelAt (x, y)))
                    return (float) ((x + 0.5) / k);
        return std::nanf ("");
    }

    /** The centre of the pixels matching `test` in the column at logical x between y0 and y1;
        NaN when the column has none. */
    template <typename Test>
    float columnCentre (float logicalX, float y0, float y1, Test test) const
    {
        const int x = (int) std::floor (logicalX * k);
        double sum = 0;
        int n = 0;
        for (int y = (int) (y0 * k); y < (int) (y1 * k); ++y)
            if (test (image.getPixelAt (x, y)))
            {
                sum += y;
                ++n;
            }
        return n == 0 ? std::nanf ("") : (float) (sum / n / k);
    }

    std::vector<ui::Hit> hitsOf (ui::Act act) const
    {
        std::vector<ui::Hit> out;
        for (const auto& h : hits)
            if (h.act == act)
                out.push_back (h);
        return out;
    }
};

/** The folder beside the test that the pictures go to. */
inline juce::File tabPictureFolder()
{
    auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("tab-pictures");
    folder.createDirectory();
    return folder;
}

/** Writes `name`.png and `name`.json (the hit list) into tabPictureFolder(). */
inline void writeTabPicture (const RenderedFrame& frame, const juce::String& name)
{
    EXPECT_TRUE (writePng (frame.image, tabPictureFolder().getChildFile (name + ".png")));
    EXPECT_TRUE (tabPictureFolder().getChildFile (name + ".json").replaceWithText (frameJson (frame)));
}

/** Renders a scene through the tab harness, writes it as `name` and returns it (invalid, with
    a test failure, when no frame could be read back). */
inline TabPicture renderTab (TabHarness& harness, const TabScene& scene, const juce::String& name)
{
    TabPicture p;
    const auto frame = harness.render (scene);
    if (! frame)
    {
        ADD_FAILURE() << "the frame could not be read back";
        return p;
    }
    p.image = frame->image;
    p.hits = frame->frame.hits;
    p.k = frame->renderScale * frame->frame.uiScale;

    RenderedFrame written;
    written.image = frame->image;
    written.renderScale = frame->renderScale;
    written.frame.hits = frame->frame.hits;
    written.frame.uiScale = frame->frame.uiScale;
    written.frame.pointer = scene.pointer;
    written.frame.input = frame->frame.input;
    writeTabPicture (written, name);
    return p;
}

/** Turns a captured frame of the drawing harness into a picture. */
inline TabPicture pictureOf (const RenderedFrame& frame)
{
    TabPicture p;
    p.image = frame.image;
    p.hits = frame.frame.hits;
    p.k = frame.renderScale * frame.frame.uiScale;
    return p;
}

} // namespace kelvo::test::readback
