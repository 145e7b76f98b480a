#include "ChainRows.h"

#include "FrameDraw.h"
#include "FrameGeometry.h"
#include "ModuleNoteMark.h"
#include "Num.h"
#include "Palette.h"

#include <algorithm>
#include <cmath>

namespace kelvo::ui
{
namespace
{

constexpr float kRowHeight = 24;  // a chain row
constexpr int kRows = kMaxSlots;  // rows shown per chain, one per possible slot

void fillRow (NVGcontext* vg, float y, float h, unsigned rgb)
{
    nvgBeginPath (vg);
    nvgRect (vg, 0, y, kPanelWidth, h);
    nvgFillColor (vg, colour (rgb));
    nvgFill (vg);
}

/** "Playing: A | B", in the plug-in only; returns where the chains start. */
float drawPlayingRow (Frame& f)
{
    if (! f.st.inPlugin)
        return 44;
    NVGcontext* vg = f.vg;
    drawText (vg, kFaceRegular, kTextEmphasis, 14, 68, tr (f.st.lang, "p.play"), kSecondary, NVG_ALIGN_LEFT);
    setFont (vg, kFaceRegular, kTextLabel);
    const float w = textWidth (vg, "A") + textWidth (vg, "B") + 28;
    f.seg (246 - w, 53, { { "A", f.st.playing == 0, Act::Playing, 0 }, { "B", f.st.playing == 1, Act::Playing, 1 } });
    strokeLine (vg, 0, 82.5f, kPanelWidth, 82.5f, kSeparator);
    return 82;
}

/** The latency text of chain c's header; empty when there is none to show. The frame's result
    of the chain gives it when it holds a sweep. In A-B mode that place holds the difference,
    whose response peak is no latency of chain A: each chain shows instead its own latency as
    measured for the alignment, in whole samples. */
juce::String latencyText (const Frame& f, int c)
{
    const auto lang = f.st.lang;
    const auto none = tr (lang, "lat") + " " + tr (lang, "lat.none"); // a chain without output has none
    if (f.diff)
    {
        const auto& difference = f.st.results[kTargetA];
        if (difference == nullptr || ! difference->diff)
            return {};
        const auto& aligned = c == 0 ? difference->lat_a : difference->lat_b;
        return aligned ? num (*aligned, 0) + " " + tr (lang, "u.smp") : none;
    }
    const auto& result = f.st.results[(size_t) c];
    if (result == nullptr || result->magnitude.x.empty())
        return {};
    return std::isnan (result->latency_measured) ? none : num (result->latency_measured, 2) + " " + tr (lang, "u.smp");
}

/** The chain's title and, when a slot is active, its latency (latencyText()). */
void drawHeader (Frame& f, int c, float y0)
{
    NVGcontext* vg = f.vg;
    const juce::String letter = c == 0 ? "A" : "B";
    if (f.st.target == c)
        fillRow (vg, y0 + 1, 30, kHover);
    drawText (vg, kFaceSemibold, kTextHeading, 14, y0 + 21, letter, c == 0 ? kAccent : kInk, NVG_ALIGN_LEFT);
    drawText (vg, kFaceRegular, kTextEmphasis, 32, y0 + 21, tr (f.st.lang, "p.chain", { letter }), kSecondary, NVG_ALIGN_LEFT);

    if (isActiveChain (f.st.chains[(size_t) c]))
        if (const auto text = latencyText (f, c); text.isNotEmpty())
            drawText (vg, kFaceRegular, kTextBody, 246, y0 + 21, text, kLabel, NVG_ALIGN_RIGHT);
    f.push (0, y0, kPanelWidth, 31, Act::ChainHeader, c);
}

void drawRemoveButton (NVGcontext* vg, float cy)
{
    nvgBeginPath (vg);
    nvgMoveTo (vg, 234, cy - 4);
    nvgLineTo (vg, 242, cy + 4);
    nvgMoveTo (vg, 242, cy - 4);
    nvgLineTo (vg, 234, cy + 4);
    nvgLineCap (vg, NVG_ROUND);
    nvgStrokeWidth (vg, 1.3f);
    nvgStrokeColor (vg, colour (kLabel));
    nvgStroke (vg);
}

void drawBypassButton (NVGcontext* vg, float cy, bool bypassed)
{
    // A power symbol: a ring open at the top and a stroke down into it.
    nvgBeginPath (vg);
    nvgArc (vg, 214, cy + 0.5f, 5, -1.0053097f, 4.1469026f, NVG_CW);
    nvgMoveTo (vg, 214, cy - 6);
    nvgLineTo (vg, 214, cy);
    nvgLineCap (vg, NVG_ROUND);
    nvgStrokeWidth (vg, 1.3f);
    nvgStrokeColor (vg, colour (bypassed ? kMuted : kSecondary));
    nvgStroke (vg);
}

void drawWindowButton (NVGcontext* vg, float cy)
{
    nvgBeginPath (vg);
    nvgRect (vg, 184.5f, cy - 4.5f, 11, 9);
    nvgMoveTo (vg, 184.5f, cy - 1.5f);
    nvgLineTo (vg, 195.5f, cy - 1.5f);
    nvgLineCap (vg, NVG_ROUND);
    nvgStrokeWidth (vg, 1.3f);
    nvgStrokeColor (vg, colour (kLabel));
    nvgStroke (vg);
}

/** Row i of chain c holding slot s: its buttons and label, with their hits. */
void drawSlotRow (Frame& f, int c, int i, float y, const Slot& s)
{
    NVGcontext* vg = f.vg;
    const float cy = y + 12;
    const int param = c * 10 + i;

    drawRemoveButton (vg, cy);
    f.push (228, y, 20, 24, Act::Remove, param);
    drawBypassButton (vg, cy, s.bypass);
    f.push (204, y, 20, 24, Act::Bypass, param);

    // Only a hosted plug-in has a window of its own to open.
    const bool window = f.st.inPlugin && s.ref < 0;
    if (window)
    {
        drawWindowButton (vg, cy);
        f.push (180, y, 20, 24, Act::Editor, param);
    }
    const float limit = window ? 190.0f : 214.0f;
    float room = limit - 50;

    // A module being tried, or refused after it was, says so at the end of the label's room.
    if (const ModuleNote* note = s.ref < 0 ? moduleNoteFor (f.st.moduleNotes.get(), s.path) : nullptr)
        room = drawModuleNote (f, limit - 14, y + 16, room, *note);

    const juce::String label = s.ref < 0 ? s.label : tr (f.st.lang, "ref.slot", { s.label });
    f.fit (36, y + 16, room, label, kTextEmphasis, 400, s.bypass ? kMuted : kInk, NVG_ALIGN_LEFT);
    if (s.bypass)
    {
        setFont (vg, kFaceRegular, kTextEmphasis);
        const float w = std::min (textWidth (vg, label), room);
        const float ly = std::round (cy) + 0.5f;
        strokeLine (vg, 36, ly, 36 + w, ly, kMuted);
    }
    f.push (0, y, limit - 12, 24, Act::SlotLabel, param);
}

/** The six rows of chain c from y0. */
void drawRows (Frame& f, const PanelInput& in, int c, float y0)
{
    NVGcontext* vg = f.vg;
    const Chain& chain = f.st.chains[(size_t) c];
    const int n = (int) chain.size();
    for (int i = 0; i < kRows; ++i)
    {
        const float y = y0 + kRowHeight * (float) i;
        const bool hovered = f.mouseX >= 0 && f.mouseX < kPanelWidth && f.mouseY >= y && f.mouseY < y + kRowHeight;
        f.push (0, y, kPanelWidth, kRowHeight, Act::ChainRow, c * 10 + i);

        // A library row can land in a slot or just after the last one; a slot being moved can
        // land on any row.
        if (in.dragStarted && hovered && (i <= n || in.dragOrigin == 2))
            fillRow (vg, y, kRowHeight, kSelected);
        else if (! in.dragStarted && hovered && i <= n)
            fillRow (vg, y, kRowHeight, kHover);

        drawText (vg, kFaceRegular, kTextLabel, 14, y + 16, juce::String (i + 1), kMuted, NVG_ALIGN_LEFT);
        if (i < n)
            drawSlotRow (f, c, i, y, chain[(size_t) i]);
        else if (i == n)
            drawText (vg, kFaceRegular, kTextEmphasis, 36, y + 16, tr (f.st.lang, "p.drop"), kLabel, NVG_ALIGN_LEFT);
        else
            drawText (vg, kFaceRegular, kTextEmphasis, 36, y + 16, tr (f.st.lang, "p.empty"), kMuted, NVG_ALIGN_LEFT);
    }
}

} // namespace

float drawChains (Frame& f, const PanelInput& in)
{
    float y0 = drawPlayingRow (f);
    for (int c = 0; c < 2; ++c)
    {
        drawHeader (f, c, y0);
        y0 += 32;
        drawRows (f, in, c, y0);
        y0 += 150;
        const float ly = std::round (y0) + 0.5f;
        strokeLine (f.vg, 0, ly, kPanelWidth, ly, kSeparator);
    }
    return y0;
}

} // namespace kelvo::ui
