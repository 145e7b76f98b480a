#include "LibraryPanel.h"

#include "FrameDraw.h"
#include "FrameGeometry.h"
#include "Icons.h"
#include "ModuleNoteMark.h"
#include "Palette.h"
#include "PanelGeometry.h"

#include <algorithm>
#include <cmath>

namespace kelvo::ui
{
namespace
{

constexpr float kTitleBaseline = 24;     // the library's title, below the chains' separator
constexpr float kTitleToSearch = 34;     // from the chains' separator to the search box

// The search box, kPanelInnerWidth wide: the magnifier, then the text or the prompt.
constexpr float kSearchHeight = 28;
constexpr float kMagnifierX = kPanelLeft + 14;  // the magnifier's centre
constexpr float kMagnifierY = 13;
constexpr float kSearchTextX = kPanelLeft + 28;
constexpr float kSearchTextWidth = kPanelRight - 10 - kSearchTextX;
constexpr float kSearchBaseline = 19;
constexpr float kCaretTop = 7, kCaretBottom = 22;
constexpr float kSearchToList = 36;      // from the search box's top to the list's

// The list: group titles and entries (titles left, the format tag or the module's note right).
constexpr float kListBottomRise = kStatusHeight + kContentGap + 16; // above the frame's bottom; the hint below
constexpr float kHeaderBaseline = 19;
constexpr float kEntryBaseline = 15;
constexpr float kEntryTitleX = 24;
constexpr float kEntryPressWidth = kScrollBarX - 1;  // an entry takes presses up to the scroll bar
constexpr float kEmptyListBaseline = 18;
constexpr float kMinThumb = 24;          // the scroll bar's thumb, at its shortest

void drawTitle (Frame& f, float y0, int count)
{
    drawText (f.vg, kFaceRegular, kTextEmphasis, kPanelLeft, y0 + kTitleBaseline, tr (f.st.lang, "lib.title"), kSecondary,
              NVG_ALIGN_LEFT);
    drawText (f.vg, kFaceRegular, kTextLabel, kPanelRight, y0 + kTitleBaseline,
              tr (f.st.lang, "lib.count", { juce::String (count) }), kMuted, NVG_ALIGN_RIGHT);
}

/** The search box with its top at y0: the text typed (with a blinking caret while focused)
    or the grey prompt. */
void drawSearchBoxAt (Frame& f, float y0, const PanelInput& in)
{
    NVGcontext* vg = f.vg;
    drawOutlinedBox (vg, kPanelLeft, y0, kPanelInnerWidth, kSearchHeight, kCornerRadius, colour (kPlotFill),
                     colour (in.searchFocused ? kLabel : kSeparator));
    strokeMagnifier (vg, kMagnifierX, y0 + kMagnifierY, kLabel);

    if (in.search.isNotEmpty() || in.searchFocused)
    {
        f.fit (kSearchTextX, y0 + kSearchBaseline, kSearchTextWidth, in.search, kTextEmphasis, 400, kInk, NVG_ALIGN_LEFT);
        if (searchCaretShown (in))
        {
            // One pixel after the text, on whole pixels.
            setFont (vg, kFaceRegular, kTextEmphasis);
            const float x = std::round (std::min (textWidth (vg, in.search), kSearchTextWidth) + (kSearchTextX + 1)) + 0.5f;
            strokeLine (vg, x, y0 + kCaretTop, x, y0 + kCaretBottom, kInk);
        }
    }
    else
    {
        drawText (vg, kFaceRegular, kTextEmphasis, kSearchTextX, y0 + kSearchBaseline, tr (f.st.lang, "lib.search"), kMuted,
                  NVG_ALIGN_LEFT);
    }
    f.push (kPanelLeft, y0, kPanelInnerWidth, kSearchHeight, Act::Search, 0);
}

/** The visible rows of the list in the viewport (0, top, kPanelWidth, bottom - top), scrolled by s. */
void drawRows (Frame& f, const PanelInput& in, const LibraryList& list, float top, float bottom, float s)
{
    NVGcontext* vg = f.vg;
    if (list.rows.empty())
    {
        drawText (vg, kFaceRegular, kTextBody, kPanelLeft, top + kEmptyListBaseline, tr (f.st.lang, "lib.none"), kMuted,
                  NVG_ALIGN_LEFT);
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
            drawText (vg, kFaceRegular, kTextLabel, kPanelLeft, y + kHeaderBaseline, row.title, kLabel, NVG_ALIGN_LEFT);
            continue;
        }

        const bool selected = list.keys[i] == f.st.lastAdded;
        const float vt = std::max (top, y), vb = std::min (bottom, y + kLibEntryHeight);
        const bool hovered = f.mouseX >= 0 && f.mouseX < kPanelWidth && f.mouseY >= vt && f.mouseY < vb;
        if (selected || (hovered && ! in.dragStarted))
            fillRect (vg, 0, y, kPanelWidth, kLibEntryHeight, colour (selected ? kSelected : kHover));

        // A bundle whose module is being tried, or was refused, shows that in place of its tag.
        // The title's room ends 10 before the tag.
        float room = kPanelRight - 10 - kEntryTitleX;
        if (const ModuleNote* note = moduleNoteFor (f.st.moduleNotes.get(), row.slot.path))
            room = drawModuleNote (f, kPanelRight, y + kEntryBaseline, room, *note);
        else
        {
            setFont (vg, kFaceRegular, kTextLabel);
            room -= textWidth (vg, row.tag);
            drawText (vg, kFaceRegular, kTextLabel, kPanelRight, y + kEntryBaseline, row.tag, kMuted, NVG_ALIGN_RIGHT);
        }
        f.fit (kEntryTitleX, y + kEntryBaseline, room, row.title, kTextEmphasis, 400, kInk, NVG_ALIGN_LEFT);
        if (vb > vt)
            f.push (0, vt, kEntryPressWidth, vb - vt, Act::LibraryRow, list.slotIndex[i]);
    }
}

void drawScrollBar (NVGcontext* vg, float top, float v, float contentHeight, float s, float limit)
{
    const float th = std::max (kMinThumb, v * v / contentHeight);
    const float ty = top + (v - th) * s / limit;
    fillRoundedRect (vg, kScrollBarX, ty, kScrollBarWidth, th, kScrollBarWidth / 2, nvgRGBA (167, 172, 176, 160));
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
    y0 += kTitleToSearch;
    drawSearchBoxAt (f, y0, in);

    const float top = y0 + kSearchToList;
    const float bottom = f.height - kListBottomRise;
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
    f.fit (kPanelLeft, contentBottom (f.height), kPanelInnerWidth, tr (f.st.lang, "lib.hint"), kTextSmall, 400, kLabel,
           NVG_ALIGN_LEFT);

    PanelOutput out;
    out.libSlots = list.slots;
    out.libScroll = s;
    out.libScrollMax = limit;
    out.libViewport = { 0, top, kPanelWidth, v };
    out.searchBox = { kPanelLeft, y0, kPanelInnerWidth, kSearchHeight }; // the title ends 7 px above, the list starts 8 px below
    return out;
}

} // namespace kelvo::ui
