/*
 * Implements the frame's hit pushing, fitted text and segmented controls, plus the plot-area
 * frame. Every drawing call goes through the frame's vg, and every hit goes into one shared list,
 * shifted by hitX.
 */
#include "Frame.h"

#include "FrameDraw.h"
#include "FrameGeometry.h"
#include "Palette.h"
#include "TextFit.h"

#include <algorithm>
#include <cmath>

namespace kelvo::ui
{

void Frame::push (float x, float y, float w, float h, Act act, int param) const
{
    // With no hit list the frame only draws. Only x is shifted by hitX, because the plot area is
    // offset horizontally alone.
    if (hits != nullptr)
        hits->push_back ({ { hitX + x, y, w, h }, act, (int32_t) param });
}

float textWidth (NVGcontext* vg, const juce::String& text)
{
    const char* utf8 = text.toRawUTF8();
    // The text is measured at the origin in whatever face and size the caller last set, so callers
    // set the font first.
    return nvgTextBounds (vg, 0, 0, utf8, nullptr, nullptr);
}

void Frame::fit (float x, float y, float maxWidth, const juce::String& text, float size, int weight,
                 unsigned rgb, int align) const
{
    nvgFontFace (vg, faceForWeight (weight));
    // The face is fixed before the search. The lambda sets each trial size, so the size left set
    // after the search may not be the chosen one; it is set again next.
    const float drawn = shrunkTextSize (size, maxWidth, [&] (float s)
    {
        nvgFontSize (vg, s);
        return textWidth (vg, text);
    });
    nvgFontSize (vg, drawn);

    // The clip is derived from the requested size, not the shrunk one.
    const auto clip = fitClip (x, y, maxWidth, size, align);
    nvgSave (vg);
    nvgIntersectScissor (vg, clip.getX(), clip.getY(), clip.getWidth(), clip.getHeight());
    nvgFillColor (vg, colour (rgb));
    nvgTextAlign (vg, align | NVG_ALIGN_BASELINE);
    nvgText (vg, x, y, text.toRawUTF8(), nullptr);
    nvgRestore (vg);
}

float Frame::seg (float x, float y, const std::vector<Segment>& segments) const
{
    const size_t n = segments.size();

    setFont (vg, kFaceRegular, kTextLabel);
    std::vector<float> widths (n);
    float total = 0;
    for (size_t i = 0; i < n; ++i)
    {
        // kSegmentPadding is added once per label, as the room on both sides together.
        widths[i] = textWidth (vg, segments[i].label) + kSegmentPadding;
        total += widths[i];
    }

    const auto outline = [&]
    {
        nvgBeginPath (vg);
        nvgRoundedRect (vg, x + 0.5f, y + 0.5f, total - 1.0f, kSegmentHeight - 1.0f, kCornerRadius);
    };

    // The plain background is filled first, so the selected fills, separators and labels land on
    // top of it.
    outline();
    nvgFillColor (vg, colour (kPlotFill));
    nvgFill (vg);

    float xi = x;
    for (size_t i = 0; i < n; ++i)
    {
        const float wi = widths[i];
        if (segments[i].selected)
        {
            // The fill is the whole control's rounded shape cut to this segment, so only the
            // end segments show rounded corners.
            nvgSave (vg);
            nvgIntersectScissor (vg, xi, y, wi, kSegmentHeight);
            outline();
            nvgFillColor (vg, colour (kSelected));
            nvgFill (vg);
            nvgRestore (vg);
        }
        // Separators stand only between segments: the first segment's left edge is the outline
        // itself.
        if (i >= 1)
        {
            // Rounding and adding half a pixel puts the one-pixel line on a pixel's centre, so it
            // draws sharp instead of smeared over two pixels.
            const float sx = std::round (xi) + 0.5f;
            nvgBeginPath (vg);
            nvgMoveTo (vg, sx, y);
            nvgLineTo (vg, sx, y + kSegmentHeight);
            nvgStrokeWidth (vg, 1.0f);
            nvgStrokeColor (vg, colour (kSeparator));
            nvgStroke (vg);
        }
        drawText (vg, kFaceRegular, kTextLabel, xi + wi / 2.0f, y + 15.0f, segments[i].label,
                  segments[i].selected ? kInk : kLabel, NVG_ALIGN_CENTER);

        push (xi, y, wi, kSegmentHeight, segments[i].act, segments[i].param);
        xi += wi;
    }

    // The outline is stroked last so that no segment's fill covers it.
    outline();
    nvgStrokeWidth (vg, 1.0f);
    nvgStrokeColor (vg, colour (kSeparator));
    nvgStroke (vg);
    return total;
}

Frame plotAreaFrame (const Frame& whole)
{
    Frame plot = whole;
    plot.width = whole.width - kPanelWidth;
    plot.mouseX = whole.mouseX - kPanelWidth;
    // hitX is set rather than added, so the plot frame's hits start at the panel's edge whatever
    // the whole frame's offset. A pointer at -1 (none) becomes -261, still outside.
    plot.hitX = kPanelWidth;
    return plot;
}

} // namespace kelvo::ui
