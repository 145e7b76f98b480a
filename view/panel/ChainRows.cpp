#include "ChainRows.h"

#include "FrameDraw.h"
#include "FrameGeometry.h"
#include "Icons.h"
#include "ModuleNoteMark.h"
#include "Num.h"
#include "Palette.h"
#include "PanelGeometry.h"

#include <algorithm>
#include <cmath>

namespace kelvo::ui
{
namespace
{

constexpr float kRowHeight = 24;  // a chain row
constexpr int kRows = kMaxSlots;  // rows shown per chain, one per possible slot

// The playing row, in the plug-in only, from the top bar down to the chains.
constexpr float kPlayingTop = kTopBarHeight;
constexpr float kPlayingHeight = 38;
constexpr float kPlayingBaseline = kPlayingTop + 24;
constexpr float kPlayingSegmentTop = kPlayingTop + 9;

// A chain's header: its letter and title, and at the right its latency.
constexpr float kHeaderHeight = 32;
constexpr float kHeaderBaseline = 21;
constexpr float kChainTitleX = 32;

// A chain's rows: the row's number, the slot's label or the empty row's word, and the slot's
// buttons from the right (remove, bypass, and for a hosted plug-in its window), each a press
// region kButtonWidth wide around its icon.
constexpr float kRowBaseline = 16;
constexpr float kLabelX = 36;
constexpr float kLabelEndGap = 14;        // between a label's room and the button after it
constexpr float kLabelPressGap = 2;       // between a label's press region and the button's
constexpr float kButtonWidth = 20;
constexpr float kButtonPitch = 24;        // from one button's centre to the next one's
constexpr float kRemoveX = kPanelWidth - 22; // the buttons' centres
constexpr float kBypassX = kRemoveX - kButtonPitch;
constexpr float kWindowX = kBypassX - kButtonPitch;
constexpr float kChainGap = 6;            // below a chain's last row, to the separator

void fillRow (NVGcontext* vg, float y, float h, unsigned rgb)
{
    fillRect (vg, 0, y, kPanelWidth, h, colour (rgb));
}

/** "Playing: A | B", in the plug-in only; returns where the chains start. */
float drawPlayingRow (Frame& f)
{
    if (! f.st.inPlugin)
        return kPlayingTop;
    NVGcontext* vg = f.vg;
    drawText (vg, kFaceRegular, kTextEmphasis, kPanelLeft, kPlayingBaseline, tr (f.st.lang, "p.play"), kSecondary,
              NVG_ALIGN_LEFT);
    setFont (vg, kFaceRegular, kTextLabel);
    const float w = textWidth (vg, "A") + textWidth (vg, "B") + 2 * kSegmentPadding;
    f.seg (kPanelRight - w, kPlayingSegmentTop,
           { { "A", f.st.playing == 0, Act::Playing, 0 }, { "B", f.st.playing == 1, Act::Playing, 1 } });
    constexpr float chainsTop = kPlayingTop + kPlayingHeight;
    strokeLine (vg, 0, chainsTop + 0.5f, kPanelWidth, chainsTop + 0.5f, kSeparator);
    return chainsTop;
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
        fillRow (vg, y0 + 1, kHeaderHeight - 2, kHover);
    drawText (vg, kFaceSemibold, kTextHeading, kPanelLeft, y0 + kHeaderBaseline, letter, c == 0 ? kAccent : kInk,
              NVG_ALIGN_LEFT);
    drawText (vg, kFaceRegular, kTextEmphasis, kChainTitleX, y0 + kHeaderBaseline, tr (f.st.lang, "p.chain", { letter }),
              kSecondary, NVG_ALIGN_LEFT);

    if (isActiveChain (f.st.chains[(size_t) c]))
        if (const auto text = latencyText (f, c); text.isNotEmpty())
            drawText (vg, kFaceRegular, kTextBody, kPanelRight, y0 + kHeaderBaseline, text, kLabel, NVG_ALIGN_RIGHT);
    f.push (0, y0, kPanelWidth, kHeaderHeight - 1, Act::ChainHeader, c);
}

/** The press region of the button whose icon is centred at x, in the row from y. */
void pushButton (Frame& f, float x, float y, Act act, int param)
{
    f.push (x - kButtonWidth / 2, y, kButtonWidth, kRowHeight, act, param);
}

/** Row i of chain c holding slot s: its buttons and label, with their hits. */
void drawSlotRow (Frame& f, int c, int i, float y, const Slot& s)
{
    NVGcontext* vg = f.vg;
    const float cy = y + kRowHeight / 2;
    const int param = c * 10 + i;

    strokeCross (vg, kRemoveX, cy, kLabel);
    pushButton (f, kRemoveX, y, Act::Remove, param);
    strokePowerSymbol (vg, kBypassX, cy, s.bypass ? kMuted : kSecondary);
    pushButton (f, kBypassX, y, Act::Bypass, param);

    // Only a hosted plug-in has a window of its own to open.
    const bool window = f.st.inPlugin && s.ref < 0;
    if (window)
    {
        strokeWindowIcon (vg, kWindowX, cy, kLabel);
        pushButton (f, kWindowX, y, Act::Editor, param);
    }
    // The label's room ends before the leftmost button.
    const float limit = window ? kWindowX : kBypassX;
    float room = limit - (kLabelX + kLabelEndGap);

    // A module being tried, or refused after it was, says so at the end of the label's room.
    if (const ModuleNote* note = s.ref < 0 ? moduleNoteFor (f.st.moduleNotes.get(), s.path) : nullptr)
        room = drawModuleNote (f, limit - kLabelEndGap, y + kRowBaseline, room, *note);

    const juce::String label = s.ref < 0 ? s.label : tr (f.st.lang, "ref.slot", { s.label });
    f.fit (kLabelX, y + kRowBaseline, room, label, kTextEmphasis, 400, s.bypass ? kMuted : kInk, NVG_ALIGN_LEFT);
    if (s.bypass)
    {
        setFont (vg, kFaceRegular, kTextEmphasis);
        const float w = std::min (textWidth (vg, label), room);
        const float ly = std::round (cy) + 0.5f;
        strokeLine (vg, kLabelX, ly, kLabelX + w, ly, kMuted);
    }
    f.push (0, y, limit - (kButtonWidth / 2 + kLabelPressGap), kRowHeight, Act::SlotLabel, param);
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

        drawText (vg, kFaceRegular, kTextLabel, kPanelLeft, y + kRowBaseline, juce::String (i + 1), kMuted, NVG_ALIGN_LEFT);
        if (i < n)
            drawSlotRow (f, c, i, y, chain[(size_t) i]);
        else if (i == n)
            drawText (vg, kFaceRegular, kTextEmphasis, kLabelX, y + kRowBaseline, tr (f.st.lang, "p.drop"), kLabel,
                      NVG_ALIGN_LEFT);
        else
            drawText (vg, kFaceRegular, kTextEmphasis, kLabelX, y + kRowBaseline, tr (f.st.lang, "p.empty"), kMuted,
                      NVG_ALIGN_LEFT);
    }
}

} // namespace

float drawChains (Frame& f, const PanelInput& in)
{
    float y0 = drawPlayingRow (f);
    for (int c = 0; c < 2; ++c)
    {
        drawHeader (f, c, y0);
        y0 += kHeaderHeight;
        drawRows (f, in, c, y0);
        y0 += kRows * kRowHeight + kChainGap;
        const float ly = std::round (y0) + 0.5f;
        strokeLine (f.vg, 0, ly, kPanelWidth, ly, kSeparator);
    }
    return y0;
}

} // namespace kelvo::ui
