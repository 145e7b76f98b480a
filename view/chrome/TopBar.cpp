#include "TopBar.h"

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

bool inside (const Frame& f, float x0, float x1, float y0, float y1)
{
    return f.mouseX >= x0 && f.mouseX < x1 && f.mouseY >= y0 && f.mouseY < y1;
}

/** Wordmark, maker link and version; returns the end of the version text. */
float drawBrand (Frame& f)
{
    NVGcontext* vg = f.vg;
    setFont (vg, kFaceSemibold, kWordmarkSize);
    const float e1 = drawTextInCurrentFace (vg, 14, 28, "kelvo", kInk, NVG_ALIGN_LEFT);

    // A fixed box, so that the link does not shift when its face turns bold on hover.
    const bool hovered = inside (f, 10, 154, 8, 40);
    setFont (vg, hovered ? kFaceSemibold : kFaceMedium, kMakerLinkSize);
    const float e2 = drawTextInCurrentFace (vg, e1 + 6, 28, "Quorvex", kAccent, NVG_ALIGN_LEFT);
    if (hovered)
        strokeLine (vg, e1 + 6, 31.5f, e2, 31.5f, kAccent);
    f.push (10, 8, e2 - 6, 32, Act::LogoLink, 0);

    setFont (vg, kFaceRegular, kTextLabel);
    return drawTextInCurrentFace (vg, e2 + 7, 28, juce::String ("v") + kRunningVersion, kMuted, NVG_ALIGN_LEFT);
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
    r.bw = textWidth (vg, r.measureLabel) + 24;
    r.bx = f.width - 14 - r.bw;

    setFont (vg, kFaceRegular, kTextLabel);
    r.sx = r.bx - 12 - (textWidth (vg, "RU") + textWidth (vg, "EN") + 28);

    r.liveLabel = tr (f.st.lang, "live");
    setFont (vg, kFaceRegular, kTextBody);
    r.lw = textWidth (vg, r.liveLabel);
    r.lx = r.sx - 18 - r.lw - 8 - 26;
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
                w += textWidth (vg, count) + 3;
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
    const juce::String text = ellipsized (tr (f.st.lang, "upd", { update.latest }), maxEnd - (e3 + 8),
                                          [vg] (const juce::String& s) { return textWidth (vg, s); });
    if (text.isEmpty())
        return e3;
    setFont (vg, kFaceRegular, kTextLabel);
    const bool hovered = inside (f, e3 + 6, e3 + 10 + textWidth (vg, text), 8, 40);
    setFont (vg, hovered ? kFaceSemibold : kFaceMedium, kTextLabel);
    const float e4 = drawTextInCurrentFace (vg, e3 + 8, 28, text, kAccent, NVG_ALIGN_LEFT);
    if (hovered)
        strokeLine (vg, e3 + 8, 31.5f, e4, 31.5f, kAccent);
    f.push (e3 + 6, 8, e4 - e3 - 4, 32, Act::UpdateLink, 0);
    return e4;
}

/** The Measure button at the right end. */
void drawMeasure (Frame& f, const RightControls& r)
{
    NVGcontext* vg = f.vg;
    const bool busy = f.st.status.isNotEmpty();
    nvgBeginPath (vg);
    nvgRoundedRect (vg, r.bx, 10, r.bw, 24, 4);
    nvgFillColor (vg, colour (kAccent, busy ? 150 : 255));
    nvgFill (vg);
    setFont (vg, kFaceMedium, kTextEmphasis);
    drawTextInCurrentFace (vg, r.bx + r.bw / 2, 26, r.measureLabel, nvgRGB (255, 244, 241), NVG_ALIGN_CENTER);

    // A second press while a batch runs would start nothing useful: no hit while busy.
    if (! busy)
        f.push (r.bx, 10, r.bw, 24, Act::Measure, 0);
}

/** The language control left of the button. */
void drawLanguage (Frame& f, const RightControls& r)
{
    f.seg (r.sx, 11, { { "RU", f.st.lang == kRussian, Act::Lang, 0 }, { "EN", f.st.lang == kEnglish, Act::Lang, 1 } });
}

/** The live switch left of the language control. */
void drawLiveSwitch (Frame& f, const RightControls& r)
{
    NVGcontext* vg = f.vg;
    const float lx = r.lx;
    nvgBeginPath (vg);
    nvgRoundedRect (vg, lx, 15, 26, 14, 7);
    nvgFillColor (vg, colour (f.st.live ? kAccent : kSeparator));
    nvgFill (vg);
    nvgBeginPath (vg);
    nvgCircle (vg, f.st.live ? lx + 19 : lx + 7, 22, 5);
    nvgFillColor (vg, nvgRGB (255, 255, 255));
    nvgFill (vg);
    setFont (vg, kFaceRegular, kTextBody);
    drawTextInCurrentFace (vg, lx + 34, 27, r.liveLabel, kSecondary, NVG_ALIGN_LEFT);

    f.push (lx - 4, 8, 34 + r.lw + 8, 28, Act::Live, 0);
}

/** The tab titles in the room from t0 to 12 px before the live switch at lx. Each
    title's hit is the part of it that is drawn: a title cut at the room's end is clickable
    only up to there, one wholly beyond it not at all, so that no hidden title takes a press
    meant for the switch, the language control or Measure. */
void drawTabs (Frame& f, TabTitles& tabs, float t0, float lx)
{
    NVGcontext* vg = f.vg;
    const float available = lx - 12 - t0;
    // The titles start 4 px into the room: they fit when their total fits what is left of it.
    const float size = tabTitleSize (available - 4, [&] (float s) { return tabs.measure (f, s); });
    tabs.measure (f, size); // the widths at the size chosen

    const juce::Rectangle<float> room { t0, 0, available, 44 };
    nvgSave (vg);
    nvgIntersectScissor (vg, room.getX(), room.getY(), room.getWidth(), room.getHeight());
    float x = t0 + 4;
    for (int i = 0; i < kTabCount; ++i)
    {
        const bool selected = i == f.st.mode;
        const float w = tabs.widths[(size_t) i];
        setFont (vg, selected ? kFaceMedium : kFaceRegular, size);
        const float end = drawTextInCurrentFace (vg, x, 28, tabs.titles[(size_t) i], selected ? kInk : kLabel,
                                                 NVG_ALIGN_LEFT);
        if (i == kTabChecks && tabs.warnings > 0)
        {
            setFont (vg, kFaceSemibold, size);
            drawTextInCurrentFace (vg, end + 3, 28, tabs.count, kAccent, NVG_ALIGN_LEFT);
        }
        if (selected)
        {
            nvgBeginPath (vg);
            nvgRoundedRect (vg, x, 35, w, 2, 1);
            nvgFillColor (vg, colour (kAccent));
            nvgFill (vg);
        }
        const auto visible = juce::Rectangle<float> (x, 8, w, 30).getIntersection (room);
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
            n += (int) std::count_if (result->checks.begin(), result->checks.end(), [] (const CheckRow& row)
            {
                return row.verdict == "warn" || row.verdict == "fail";
            });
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
    const float noticeEnd = right.lx - 12 - 4 - tabsAtSmallest - 18;
    const float e = drawUpdateNotice (f, e3, noticeEnd, update);
    const float t0 = std::max (kPanelWidth, e + 18);

    drawMeasure (f, right);
    drawLanguage (f, right);
    drawLiveSwitch (f, right);
    drawTabs (f, tabs, t0, right.lx);
}

} // namespace kelvo::ui
