#include "LibraryPanel.h"

#include "FrameDraw.h"
#include "FrameGeometry.h"
#include "ModuleNoteMark.h"
#include "Palette.h"

#include <algorithm>
#include <cmath>

namespace kelvo::ui
{
namespace
{

void drawTitle (Frame& f, float y0, int count)
{
    drawText (f.vg, kFaceRegular, kTextEmphasis, 14, y0 + 24, tr (f.st.lang, "lib.title"), kSecondary, NVG_ALIGN_LEFT);
    drawText (f.vg, kFaceRegular, kTextLabel, 246, y0 + 24, tr (f.st.lang, "lib.count", { juce::String (count) }), kMuted,
              NVG_ALIGN_RIGHT);
}

/** The search box with its top at y0: the text typed (with a blinking caret while focused)
    or the grey prompt. */
void drawSearchBoxAt (Frame& f, float y0, const PanelInput& in)
{
    NVGcontext* vg = f.vg;
    nvgBeginPath (vg);
    nvgRoundedRect (vg, 14.5f, y0 + 0.5f, 231, 27, 4);
    nvgFillColor (vg, colour (kPlotFill));
    nvgFill (vg);
    nvgStrokeWidth (vg, 1);
    nvgStrokeColor (vg, colour (in.searchFocused ? kLabel : kSeparator));
    nvgStroke (vg);

    nvgBeginPath (vg);
    nvgCircle (vg, 28, y0 + 13, 4.5f);
    nvgMoveTo (vg, 31.4f, y0 + 16.4f);
    nvgLineTo (vg, 34.5f, y0 + 19.5f);
    nvgLineCap (vg, NVG_ROUND);
    nvgStrokeWidth (vg, 1.3f);
    nvgStrokeColor (vg, colour (kLabel));
    nvgStroke (vg);

    if (in.search.isNotEmpty() || in.searchFocused)
    {
        f.fit (42, y0 + 19, 194, in.search, kTextEmphasis, 400, kInk, NVG_ALIGN_LEFT);
        if (searchCaretShown (in))
        {
            setFont (vg, kFaceRegular, kTextEmphasis);
            const float x = std::round (std::min (textWidth (vg, in.search), 194.0f) + 43) + 0.5f;
            nvgBeginPath (vg);
            nvgMoveTo (vg, x, y0 + 7);
            nvgLineTo (vg, x, y0 + 22);
            nvgStrokeWidth (vg, 1);
            nvgStrokeColor (vg, colour (kInk));
            nvgStroke (vg);
        }
    }
    else
    {
        drawText (vg, kFaceRegular, kTextEmphasis, 42, y0 + 19, tr (f.st.lang, "lib.search"), kMuted, NVG_ALIGN_LEFT);
    }
    f.push (14, y0, 232, 28, Act::Search, 0);
}

/** The visible rows of the list in the viewport (0, top, kPanelWidth, bottom - top), scrolled by s. */
void drawRows (Frame& f, const PanelInput& in, const LibraryList& list, float top, float bottom, float s)
{
    NVGcontext* vg = f.vg;
    if (list.rows.empty())
    {
        drawText (vg, kFaceRegular, kTextBody, 14, top + 18, tr (f.st.lang, "lib.none"), kMuted, NVG_ALIGN_LEFT);
        return;
    }

    // Only the rows in view are visited: the list knows where each row starts.
    for (size_t i = list.firstRowReaching (s); i < list.rows.size(); ++i)
    {
        const float y = top - s + list.tops[i];
        if (y > bottom)
            break;
        const LibRow& row = list.rows[i];
        if (row.header)
        {
            drawText (vg, kFaceRegular, kTextLabel, 14, y + 19, row.title, kLabel, NVG_ALIGN_LEFT);
            continue;
        }

        const bool selected = list.keys[i] == f.st.lastAdded;
        const float vt = std::max (top, y), vb = std::min (bottom, y + kLibEntryHeight);
        const bool hovered = f.mouseX >= 0 && f.mouseX < kPanelWidth && f.mouseY >= vt && f.mouseY < vb;
        if (selected || (hovered && ! in.dragStarted))
        {
            nvgBeginPath (vg);
            nvgRect (vg, 0, y, kPanelWidth, kLibEntryHeight);
            nvgFillColor (vg, colour (selected ? kSelected : kHover));
            nvgFill (vg);
        }

        // A bundle whose module is being tried, or was refused, shows that in place of its tag.
        float room = 246 - 34;
        if (const ModuleNote* note = moduleNoteFor (f.st.moduleNotes.get(), row.slot.path))
            room = drawModuleNote (f, 246, y + 15, room, *note);
        else
        {
            setFont (vg, kFaceRegular, kTextLabel);
            room -= textWidth (vg, row.tag);
            drawText (vg, kFaceRegular, kTextLabel, 246, y + 15, row.tag, kMuted, NVG_ALIGN_RIGHT);
        }
        f.fit (24, y + 15, room, row.title, kTextEmphasis, 400, kInk, NVG_ALIGN_LEFT);
        if (vb > vt)
            f.push (0, vt, 254, vb - vt, Act::LibraryRow, list.slotIndex[i]);
    }
}

void drawScrollBar (NVGcontext* vg, float top, float v, float contentHeight, float s, float limit)
{
    const float th = std::max (24.0f, v * v / contentHeight);
    const float ty = top + (v - th) * s / limit;
    nvgBeginPath (vg);
    nvgRoundedRect (vg, 255, ty, 3, th, 1.5f);
    nvgFillColor (vg, nvgRGBA (167, 172, 176, 160));
    nvgFill (vg);
}

} // namespace

bool searchCaretShown (const PanelInput& in)
{
    return in.searchFocused && (in.nowMs / 530) % 2 == 0;
}

void drawSearchBox (Frame& f, juce::Rectangle<float> area, const PanelInput& in)
{
    drawSearchBoxAt (f, area.getY(), in);
}

PanelOutput drawLibrary (Frame& f, float y0, const PanelInput& in, const LibraryList& list)
{
    NVGcontext* vg = f.vg;
    drawTitle (f, y0, list.count);
    y0 += 34;
    drawSearchBoxAt (f, y0, in);

    const float top = y0 + 36;
    const float bottom = f.height - 50;
    const float v = bottom - top;
    const float limit = std::max (0.0f, list.contentHeight - v);
    const float s = in.libScroll < 0 ? 0.0f : std::min (limit, in.libScroll);

    nvgSave (vg);
    nvgIntersectScissor (vg, 0, top, kPanelWidth, v);
    drawRows (f, in, list, top, bottom, s);
    nvgRestore (vg);

    if (limit > 0)
        drawScrollBar (vg, top, v, list.contentHeight, s, limit);

    const float ly = std::round (bottom) + 0.5f;
    strokeLine (vg, 0, ly, kPanelWidth, ly, kSeparator);
    f.fit (14, contentBottom (f.height), 232, tr (f.st.lang, "lib.hint"), kTextSmall, 400, kLabel, NVG_ALIGN_LEFT);

    PanelOutput out;
    out.libSlots = list.slots;
    out.libScroll = s;
    out.libScrollMax = limit;
    out.libViewport = { 0, top, kPanelWidth, v };
    out.searchBox = { 14, y0, 232, 28 }; // the title ends 7 px above, the list starts 8 px below
    return out;
}

} // namespace kelvo::ui
