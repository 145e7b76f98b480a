#pragma once

#include "Palette.h"
#include "RenderHarness.h"
#include "TabHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

/** What the tabs' picture tests share: a frame read back from a harness, looked at in logical
    pixels, and written beside the test as PNG with its hit list as JSON. */
namespace kelvo::test
{

/** Whether a colour is within `tolerance` of 0xRRGGBB on each channel. */
inline bool nearColour (juce::Colour c, unsigned rgb, int tolerance)
{
    return std::abs (c.getRed() - (int) ((rgb >> 16) & 0xFF)) <= tolerance
        && std::abs (c.getGreen() - (int) ((rgb >> 8) & 0xFF)) <= tolerance
        && std::abs (c.getBlue() - (int) (rgb & 0xFF)) <= tolerance;
}

/** A pixel of opaque text, a curve, a bar or a marker ring in the accent colour: red well
    above green. The accent at 50 % (cursor lines) or less (envelopes, areas) stays below the
    threshold. */
inline bool accentPixel (juce::Colour c)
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

    /** The device-pixel rectangle of a logical one, clipped to the image. */
    juce::Rectangle<int> devicePixels (juce::Rectangle<float> logical) const
    {
        return (logical * (float) k).getSmallestIntegerContainer().getIntersection (image.getBounds());
    }

    /** Pixels in a logical rectangle matching `test`. */
    template <typename Test>
    int count (juce::Rectangle<float> logical, Test test) const
    {
        const auto r = devicePixels (logical);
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
        const auto r = devicePixels (logical);
        for (int x = r.getRight() - 1; x >= r.getX(); --x)
            for (int y = r.getY(); y < r.getBottom(); ++y)
                if (test (image.getPixelAt (x, y)))
                    return (float) ((x + 0.5) / k);
        return std::nanf ("");
    }

    /** The logical x of the leftmost pixel in a rectangle matching `test`; NaN for none. */
    template <typename Test>
    float leftmost (juce::Rectangle<float> logical, Test test) const
    {
        const auto r = devicePixels (logical);
        for (int x = r.getX(); x < r.getRight(); ++x)
            for (int y = r.getY(); y < r.getBottom(); ++y)
                if (test (image.getPixelAt (x, y)))
                    return (float) ((x + 0.5) / k);
        return std::nanf ("");
    }

    /** The centre of the pixels matching `test` in the columns at logical x0..x1 (both
        included) between y0 and y1, measured from the top edges of the pixels; NaN when
        there are none. */
    template <typename Test>
    float centreY (float x0, float x1, float y0, float y1, Test test) const
    {
        return centreOfColumns ((int) (x0 * k), (int) (x1 * k), y0, y1, test);
    }

    /** centreY of the one column at logical x. */
    template <typename Test>
    float columnCentre (float logicalX, float y0, float y1, Test test) const
    {
        const int x = (int) std::floor (logicalX * k);
        return centreOfColumns (x, x, y0, y1, test);
    }

    /** The centre of an accent curve's pixels in the column at logical x. */
    float curveY (float logicalX, float y0, float y1) const
    {
        return columnCentre (logicalX, y0, y1, accentPixel);
    }

    /** The logical y of the first pixel from y0 down to y1 in the column at x that passes
        `test`; NaN when none does. */
    template <typename Test>
    float firstY (float logicalX, float y0, float y1, Test test) const
    {
        const int x = (int) std::floor (logicalX * k);
        for (int y = (int) (y0 * k); y < (int) (y1 * k); ++y)
            if (test (image.getPixelAt (x, y)))
                return (float) (y / k);
        return std::nanf ("");
    }

    /** The logical y of the pixels matching `test` in the column at logical x between y0 and
        y1: the centre of the pixels (not of their top edges), or the top edge of the topmost
        or the bottom edge of the bottommost one; NaN when there are none. */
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

    /** The first hit of an act with the given parameter; null for none. */
    const ui::Hit* hitOf (ui::Act act, int param = 0) const
    {
        for (const auto& h : hits)
            if (h.act == act && h.param == param)
                return &h;
        return nullptr;
    }

    /** Every hit of an act. */
    std::vector<ui::Hit> hitsOf (ui::Act act) const
    {
        std::vector<ui::Hit> out;
        for (const auto& h : hits)
            if (h.act == act)
                out.push_back (h);
        return out;
    }

    /** Whether the segment of a hit is drawn selected. */
    bool selected (ui::Act act, int param = 0) const
    {
        const auto* h = hitOf (act, param);
        return h != nullptr && nearColour (at (h->area.getX() + 3, h->area.getCentreY()), ui::kSelected, 3);
    }

private:
    template <typename Test>
    float centreOfColumns (int x0, int x1, float y0, float y1, Test test) const
    {
        double sum = 0;
        int n = 0;
        for (int x = x0; x <= x1; ++x)
            for (int y = (int) (y0 * k); y < (int) (y1 * k); ++y)
                if (test (image.getPixelAt (x, y)))
                {
                    sum += y;
                    ++n;
                }
        return n == 0 ? std::nanf ("") : (float) (sum / n / k);
    }
};

/** A frame read back from a harness as a picture. */
inline TabPicture pictureOf (const RenderedFrame& frame)
{
    TabPicture p;
    p.image = frame.image;
    p.hits = frame.frame.hits;
    p.k = frame.renderScale * frame.frame.uiScale;
    return p;
}

/** Renders a scene through the tab harness; nothing, with a test failure, when no frame could
    be read back. */
inline std::optional<RenderedFrame> readTabFrame (TabHarness& harness, const TabScene& scene)
{
    auto frame = harness.render (scene);
    if (! frame)
        ADD_FAILURE() << "the frame could not be read back";
    return frame;
}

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
    const auto frame = readTabFrame (harness, scene);
    if (! frame)
        return {};
    writeTabPicture (*frame, name);
    return pictureOf (*frame);
}

} // namespace kelvo::test
