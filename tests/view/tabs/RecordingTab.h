#pragma once

#include "Frame.h"
#include "Palette.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

/** A tab drawn into the plot area of a 1280 x 800 window (1020 x 800 from x 260) on the
    recording canvas, and what the tests read back from it. */
namespace kelvo::test
{

inline const std::vector<ui::Act> kLevelAndChannel { ui::Act::Level, ui::Act::Level, ui::Act::Level, ui::Act::Level,
                                                     ui::Act::Level, ui::Act::Level, ui::Act::Channel, ui::Act::Channel,
                                                     ui::Act::Channel, ui::Act::Channel };

/** The acts of a header: `first`, then the level and channel controls. */
inline std::vector<ui::Act> withLevel (std::vector<ui::Act> first)
{
    first.insert (first.end(), kLevelAndChannel.begin(), kLevelAndChannel.end());
    return first;
}

class RecordingTab : public ::testing::Test
{
protected:
    /** `draw` draws the tab for draw(); a fixture that draws several tabs passes none and
        names the tab at each draw. */
    explicit RecordingTab (std::function<void (ui::Frame&)> draw = {}) : drawTab (std::move (draw)) {}

    void SetUp() override
    {
        ASSERT_NE (canvas.vg, nullptr);
        frame.vg = canvas.vg;
        frame.width = 1020;
        frame.height = 800;
        frame.hits = &hits;
        frame.hitX = 260;
        frame.st.lang = ui::kEnglish;
        frame.st.live = false;
    }

    void draw() { draw (drawTab); }

    /** Records one frame of `drawWith` from the fixture's frame, with a fresh hit list. */
    template <typename Draw>
    void draw (Draw drawWith)
    {
        canvas.begin();
        hits.clear();
        drawWith (frame);
        canvas.end();
    }

    std::vector<ui::Act> acts() const
    {
        std::vector<ui::Act> a;
        for (const auto& h : hits)
            a.push_back (h.act);
        return a;
    }

    /** The recorded calls of a kind in a colour, optionally of an alpha (0..255) and a stroke width. */
    std::vector<Drawn> calls (Drawn::Kind kind, unsigned rgb, float alpha = -1, float width = -1) const
    {
        std::vector<Drawn> out;
        for (const auto& d : canvas.of (kind))
            if (rgbOf (d.colour) == rgb && (alpha < 0 || std::abs (d.colour.a * 255 - alpha) < 0.5f)
                && (width < 0 || d.strokeWidth == width))
                out.push_back (d);
        return out;
    }

    int count (Drawn::Kind kind, unsigned rgb, float alpha = -1, float width = -1) const
    {
        return (int) calls (kind, rgb, alpha, width).size();
    }

    /** Whether everything drawn lies at finite positions. */
    bool allFinite() const
    {
        for (const auto& d : canvas.drawn)
            if (! (std::isfinite (d.bounds.getX()) && std::isfinite (d.bounds.getY())
                   && std::isfinite (d.bounds.getWidth()) && std::isfinite (d.bounds.getHeight())))
                return false;
        return true;
    }

    /** The width of a text in a face and size, as the canvas measures it. */
    float widthOf (const char* face, float size, const juce::String& s) const
    {
        nvgFontFace (canvas.vg, face);
        nvgFontSize (canvas.vg, size);
        return ui::textWidth (canvas.vg, s);
    }

    /** How many texts of the face, size and colour as wide as `text` were drawn (the canvas
        keeps no strings: a text is told by its width). */
    int drewTimes (const char* face, float size, unsigned rgb, const juce::String& text) const
    {
        const float want = widthOf (face, size, text);
        int n = 0;
        for (const auto& t : calls (Drawn::Kind::text, rgb))
            n += std::abs (t.bounds.getWidth() - want) < 3.0f ? 1 : 0; // glyph quads reach a little past the advance
        return n;
    }

    /** Whether a text of the face, size and colour as wide as `text` was drawn. */
    bool drew (const char* face, float size, unsigned rgb, const juce::String& text) const
    {
        return drewTimes (face, size, rgb, text) > 0;
    }

    /** The cursor lines: 1 px strokes in the accent colour at half alpha. */
    std::vector<Drawn> cursorLines() const { return calls (Drawn::Kind::stroke, ui::kAccent, 128, 1); }

    /** Marker circles: fills of the plot colour 8 px across. */
    std::vector<Drawn> markers() const
    {
        std::vector<Drawn> out;
        for (const auto& d : calls (Drawn::Kind::fill, ui::kPlotFill))
            if (std::abs (d.bounds.getWidth() - 8) < 2 && std::abs (d.bounds.getHeight() - 8) < 2)
                out.push_back (d);
        return out;
    }

    /** The cursor readout boxes drawn (their light fill). */
    int readoutBoxes() const { return count (Drawn::Kind::fill, 0xF9FAFA, 242); }

    RecordingCanvas canvas;
    std::vector<ui::Hit> hits;
    ui::Frame frame;
    std::function<void (ui::Frame&)> drawTab;
};

} // namespace kelvo::test
