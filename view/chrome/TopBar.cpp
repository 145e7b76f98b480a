#include "TopBar.h"

#include "CheckVerdicts.h"
#include "FrameDraw.h"
#include "FrameGeometry.h"
#include "Palette.h"
#include "RunningVersion.h"
#include "TextFit.h"

#include <algorithm>
#include <array>

namespace kelvo::ui
{
namespace
{

constexpr float kWordmarkSize = 21;  // the product's name at the left end
constexpr float kMakerLinkSize = 15; // the maker's name after it

// The bar's texts stand on one baseline; its controls are centred on its middle line.
constexpr float kBaseline = 28;
constexpr float kMiddle = kTopBarHeight / 2;
constexpr float kUnderlineY = kBaseline + 3.5f; // a hovered link's underline, on whole pixels
constexpr float kPressTop = 8;                   // where every region of the bar starts taking presses

// Left end: wordmark, maker link, version and update notice, each after the one before.
constexpr float kMakerGap = 6, kVersionGap = 7, kNoticeGap = 8;
constexpr float kLinkPad = 4;                    // the maker link's region reaches this far round it
constexpr float kLinkLeft = kEdgeMargin - kLinkPad;
constexpr float kMakerHoverRight = 154;          // its hover box ends here, whichever face the name is in
constexpr float kNoticePad = 2;                  // the notice's region reaches this far round it
constexpr float kLinkPressHeight = 32;

// Right end, from the right: Measure, the language control, the live switch.
constexpr float kButtonPad = 12;                 // the Measure label's room on either side
constexpr float kButtonHeight = 24;
constexpr float kButtonTop = kMiddle - kButtonHeight / 2;
constexpr float kButtonBaseline = kMiddle + 4;
constexpr float kControlGap = 12;                // before Measure, and after the tabs' room
constexpr float kLanguageTop = kMiddle - kSegmentHeight / 2;
constexpr float kLiveGap = 18;                   // between the live switch's label and the language control
constexpr float kTrackWidth = 26, kTrackHeight = 14; // the live switch's track
constexpr float kTrackTop = kMiddle - kTrackHeight / 2;
constexpr float kKnobRadius = 5;
constexpr float kKnobInset = kTrackHeight / 2;   // the knob's centre from the track's end
constexpr float kLiveLabelGap = 8;               // from the track to its label
constexpr float kLiveBaseline = kMiddle + 5;
constexpr float kLivePad = 4;                    // the switch's region reaches this far round it
constexpr float kLivePressHeight = 28;

// The tabs, in the room between the left end and the live switch.
constexpr float kTabsAfterNotice = 18;           // the room starts this far after the left end
constexpr float kTabsInset = 4;                  // the first title, into the room
constexpr float kBadgeGap = 3;                   // the checks tab's count after its title
constexpr float kTabUnderlineTop = 35, kTabUnderlineHeight = 2;
constexpr float kTabPressHeight = 30;

bool inside (const Frame& f, float x0, float x1, float y0, float y1)
{
    return f.mouseX >= x0 && f.mouseX < x1 && f.mouseY >= y0 && f.mouseY < y1;
}

/** Wordmark, maker link and version; returns the end of the version text. */
float drawBrand (Frame& f)
{
    NVGcontext* vg = f.vg;
    setFont (vg, kFaceSemibold, kWordmarkSize);
    const float e1 = drawTextInCurrentFace (vg, kEdgeMargin, kBaseline, "kelvo", kInk, NVG_ALIGN_LEFT);

    // A fixed box, so that the link does not shift when its face turns bold on hover.
    const bool hovered = inside (f, kLinkLeft, kMakerHoverRight, kPressTop, kPressTop + kLinkPressHeight);
    setFont (vg, hovered ? kFaceSemibold : kFaceMedium, kMakerLinkSize);
    const float e2 = drawTextInCurrentFace (vg, e1 + kMakerGap, kBaseline, "Quorvex", kAccent, NVG_ALIGN_LEFT);
    if (hovered)
        strokeLine (vg, e1 + kMakerGap, kUnderlineY, e2, kUnderlineY, kAccent);
    // From the wordmark's left to the name's end, kLinkPad round both.
    f.push (kLinkLeft, kPressTop, e2 - (kLinkLeft - kLinkPad), kLinkPressHeight, Act::LogoLink, 0);

    setFont (vg, kFaceRegular, kTextLabel);
    return drawTextInCurrentFace (vg, e2 + kVersionGap, kBaseline, juce::String ("v") + kRunningVersion, kMuted,
                                  NVG_ALIGN_LEFT);
}

/** Where the controls at the right end stand, measured before anything is drawn: the update
    notice may take only the room that the tabs leave it. */
struct RightControls
{
    juce::String measureLabel;
    float bw = 0, bx = 0;    // the Measure button's width and left edge
    float sx = 0;            // the language control's left edge
    juce::String liveLabel;
    float lw = 0, lx = 0;    // the live switch's label width and the left edge of its track
};

RightControls rightControls (const Frame& f)
{
    NVGcontext* vg = f.vg;
    RightControls r;
    r.measureLabel = tr (f.st.lang, f.st.status.isNotEmpty() ? "top.measuring" : "top.measure");
    setFont (vg, kFaceMedium, kTextEmphasis);
    r.bw = textWidth (vg, r.measureLabel) + 2 * kButtonPad;
    r.bx = f.width - kEdgeMargin - r.bw;

    setFont (vg, kFaceRegular, kTextLabel);
    r.sx = r.bx - kControlGap - (textWidth (vg, "RU") + textWidth (vg, "EN") + 2 * kSegmentPadding);

    r.liveLabel = tr (f.st.lang, "live");
    setFont (vg, kFaceRegular, kTextBody);
    r.lw = textWidth (vg, r.liveLabel);
    r.lx = r.sx - kLiveGap - r.lw - kLiveLabelGap - kTrackWidth;
    return r;
}

/** The tab titles and their widths at a size (the checks tab's with its warning count). */
struct TabTitles
{
    std::array<juce::String, kTabCount> titles;
    int warnings = 0;
    juce::String count;
    std::array<float, kTabCount> widths {};

    explicit TabTitles (const Frame& f) : warnings (checkWarnings (f.st)), count (warnings)
    {
        for (int i = 0; i < kTabCount; ++i)
            titles[(size_t) i] = tr (f.st.lang, kTabs[(size_t) i].titleKey);
    }

    /** Measures the widths at `size` and returns the row's total, gaps included. */
    float measure (const Frame& f, float size)
    {
        NVGcontext* vg = f.vg;
        float total = 0;
        for (int i = 0; i < kTabCount; ++i)
        {
            setFont (vg, i == f.st.mode ? kFaceMedium : kFaceRegular, size);
            float w = textWidth (vg, titles[(size_t) i]);
            if (i == kTabChecks && warnings > 0)
            {
                setFont (vg, kFaceSemibold, size);
                w += textWidth (vg, count) + kBadgeGap;
            }
            widths[(size_t) i] = w;
            total += w;
        }
        return total + (kTabCount - 1) * size;
    }
};

/** The update notice after the version, cut with an ellipsis to end at `maxEnd` at most;
    returns its end (e3 when there is none, or no room for it). */
float drawUpdateNotice (Frame& f, float e3, float maxEnd, const UpdateNotice& update)
{
    if (! update.available)
        return e3;
    NVGcontext* vg = f.vg;
    // Cut in the face it is drawn in when hovered, the widest, so that hovering never changes it.
    setFont (vg, kFaceSemibold, kTextLabel);
    const juce::String text = ellipsized (tr (f.st.lang, "upd", { update.latest }), maxEnd - (e3 + kNoticeGap),
                                          [vg] (const juce::String& s) { return textWidth (vg, s); });
    if (text.isEmpty())
        return e3;
    // The notice's region reaches kNoticePad round the text as drawn in the regular face.
    setFont (vg, kFaceRegular, kTextLabel);
    const bool hovered = inside (f, e3 + (kNoticeGap - kNoticePad), e3 + (kNoticeGap + kNoticePad) + textWidth (vg, text),
                                 kPressTop, kPressTop + kLinkPressHeight);
    setFont (vg, hovered ? kFaceSemibold : kFaceMedium, kTextLabel);
    const float e4 = drawTextInCurrentFace (vg, e3 + kNoticeGap, kBaseline, text, kAccent, NVG_ALIGN_LEFT);
    if (hovered)
        strokeLine (vg, e3 + kNoticeGap, kUnderlineY, e4, kUnderlineY, kAccent);
    f.push (e3 + (kNoticeGap - kNoticePad), kPressTop, e4 - e3 - (kNoticeGap - 2 * kNoticePad), kLinkPressHeight,
            Act::UpdateLink, 0);
    return e4;
}

/** The Measure button at the right end. */
void drawMeasure (Frame& f, const RightControls& r)
{
    NVGcontext* vg = f.vg;
    const bool busy = f.st.status.isNotEmpty();
    fillRoundedRect (vg, r.bx, kButtonTop, r.bw, kButtonHeight, kCornerRadius, colour (kAccent, busy ? 150 : 255));
    setFont (vg, kFaceMedium, kTextEmphasis);
    drawTextInCurrentFace (vg, r.bx + r.bw / 2, kButtonBaseline, r.measureLabel, nvgRGB (255, 244, 241), NVG_ALIGN_CENTER);

    // A second press while a batch runs would start nothing useful: no hit while busy.
    if (! busy)
        f.push (r.bx, kButtonTop, r.bw, kButtonHeight, Act::Measure, 0);
}

/** The language control left of the button. */
void drawLanguage (Frame& f, const RightControls& r)
{
    f.seg (r.sx, kLanguageTop, { { "RU", f.st.lang == kRussian, Act::Lang, 0 }, { "EN", f.st.lang == kEnglish, Act::Lang, 1 } });
}

/** The live switch left of the language control. */
void drawLiveSwitch (Frame& f, const RightControls& r)
{
    NVGcontext* vg = f.vg;
    const float lx = r.lx;
    fillRoundedRect (vg, lx, kTrackTop, kTrackWidth, kTrackHeight, kTrackHeight / 2,
                     colour (f.st.live ? kAccent : kSeparator));
    fillCircle (vg, f.st.live ? lx + (kTrackWidth - kKnobInset) : lx + kKnobInset, kMiddle, kKnobRadius,
                nvgRGB (255, 255, 255));
    setFont (vg, kFaceRegular, kTextBody);
    drawTextInCurrentFace (vg, lx + (kTrackWidth + kLiveLabelGap), kLiveBaseline, r.liveLabel, kSecondary, NVG_ALIGN_LEFT);

    f.push (lx - kLivePad, kPressTop, kTrackWidth + kLiveLabelGap + r.lw + 2 * kLivePad, kLivePressHeight, Act::Live, 0);
}

/** The tab titles in the room from t0 to kControlGap before the live switch at lx. Each
    title's hit is the part of it that is drawn: a title cut at the room's end is clickable
    only up to there, one wholly beyond it not at all, so that no hidden title takes a press
    meant for the switch, the language control or Measure. */
void drawTabs (Frame& f, TabTitles& tabs, float t0, float lx)
{
    NVGcontext* vg = f.vg;
    const float available = lx - kControlGap - t0;
    // The titles start kTabsInset into the room: they fit when their total fits what is left of it.
    const float size = tabTitleSize (available - kTabsInset, [&] (float s) { return tabs.measure (f, s); });
    tabs.measure (f, size); // the widths at the size chosen

    const juce::Rectangle<float> room { t0, 0, available, kTopBarHeight };
    nvgSave (vg);
    nvgIntersectScissor (vg, room.getX(), room.getY(), room.getWidth(), room.getHeight());
    float x = t0 + kTabsInset;
    for (int i = 0; i < kTabCount; ++i)
    {
        const bool selected = i == f.st.mode;
        const float w = tabs.widths[(size_t) i];
        setFont (vg, selected ? kFaceMedium : kFaceRegular, size);
        const float end = drawTextInCurrentFace (vg, x, kBaseline, tabs.titles[(size_t) i], selected ? kInk : kLabel,
                                                 NVG_ALIGN_LEFT);
        if (i == kTabChecks && tabs.warnings > 0)
        {
            setFont (vg, kFaceSemibold, size);
            drawTextInCurrentFace (vg, end + kBadgeGap, kBaseline, tabs.count, kAccent, NVG_ALIGN_LEFT);
        }
        if (selected)
            fillRoundedRect (vg, x, kTabUnderlineTop, w, kTabUnderlineHeight, kTabUnderlineHeight / 2, colour (kAccent));
        const auto visible = juce::Rectangle<float> (x, kPressTop, w, kTabPressHeight).getIntersection (room);
        if (! visible.isEmpty())
            f.push (visible.getX(), visible.getY(), visible.getWidth(), visible.getHeight(), Act::Tab, i);
        x += w + size;
    }
    nvgRestore (vg);
}

} // namespace

int checkWarnings (const State& st)
{
    int n = 0;
    for (const auto& result : st.results)
        if (result != nullptr)
            n += verdictCounts (result->checks).needingAttention();
    return n;
}

float tabTitleSize (float available, const std::function<float (float)>& totalAt)
{
    float size = kTextEmphasis; // the tab titles' size when they fit
    while (size > kSmallestTabTitleSize && totalAt (size) > available)
        size -= 0.5f;
    return size;
}

void drawTop (Frame& f, const UpdateNotice& update)
{
    const float e3 = drawBrand (f);
    const auto right = rightControls (f);

    // The notice may push the tabs right until their titles just fit at the smallest size;
    // a longer notice is cut instead, so that the tabs never leave the bar.
    TabTitles tabs (f);
    const float tabsAtSmallest = tabs.measure (f, kSmallestTabTitleSize);
    const float noticeEnd = right.lx - kControlGap - kTabsInset - tabsAtSmallest - kTabsAfterNotice;
    const float e = drawUpdateNotice (f, e3, noticeEnd, update);
    const float t0 = std::max (kPanelWidth, e + kTabsAfterNotice);

    drawMeasure (f, right);
    drawLanguage (f, right);
    drawLiveSwitch (f, right);
    drawTabs (f, tabs, t0, right.lx);
}

} // namespace kelvo::ui
