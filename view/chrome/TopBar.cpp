#include "TopBar.h"

#include "Palette.h"
#include "RunningVersion.h"

#include <algorithm>
#include <array>

namespace kelvo::ui
{
namespace
{

constexpr int kTabs = 9;
const std::array<const char*, kTabs> kTabKeys { "m.linear", "m.harmonics", "m.aliasing", "m.imd", "m.dyn",
                                                "m.ir", "m.osc", "m.perf", "m.checks" };

/** Draws `text` left-aligned on baseline y in the current face and size; returns its end. */
float textAt (NVGcontext* vg, float x, float y, const juce::String& text, unsigned rgb)
{
    nvgFillColor (vg, colour (rgb));
    nvgTextAlign (vg, NVG_ALIGN_LEFT | NVG_ALIGN_BASELINE);
    return nvgText (vg, x, y, text.toRawUTF8(), nullptr);
}

void underline (NVGcontext* vg, float x0, float x1, float y)
{
    nvgBeginPath (vg);
    nvgMoveTo (vg, x0, y);
    nvgLineTo (vg, x1, y);
    nvgStrokeWidth (vg, 1);
    nvgStrokeColor (vg, colour (kAccent));
    nvgStroke (vg);
}

bool inside (const Frame& f, float x0, float x1, float y0, float y1)
{
    return f.mouseX >= x0 && f.mouseX < x1 && f.mouseY >= y0 && f.mouseY < y1;
}

/** Wordmark, maker link and version; returns the end of the version text. */
float drawBrand (Frame& f)
{
    NVGcontext* vg = f.vg;
    nvgFontFace (vg, "sans600");
    nvgFontSize (vg, 21);
    const float e1 = textAt (vg, 14, 28, "kelvo", kInk);

    // A fixed box, so that the link does not shift when its face turns bold on hover.
    const bool hovered = inside (f, 10, 154, 8, 40);
    nvgFontFace (vg, hovered ? "sans600" : "sans500");
    nvgFontSize (vg, 15);
    const float e2 = textAt (vg, e1 + 6, 28, "Quorvex", kAccent);
    if (hovered)
        underline (vg, e1 + 6, e2, 31.5f);
    f.push (10, 8, e2 - 6, 32, Act::LogoLink, 0);

    nvgFontFace (vg, "sans");
    nvgFontSize (vg, 11);
    return textAt (vg, e2 + 7, 28, juce::String ("v") + kRunningVersion, kMuted);
}

/** The update notice after the version; returns its end (e3 when there is none). */
float drawUpdateNotice (Frame& f, float e3, const UpdateNotice& update)
{
    if (! update.available)
        return e3;
    NVGcontext* vg = f.vg;
    const juce::String text = tr (f.st.lang, "upd", { update.latest });
    nvgFontFace (vg, "sans");
    nvgFontSize (vg, 11);
    const bool hovered = inside (f, e3 + 6, e3 + 10 + textWidth (vg, text), 8, 40);
    nvgFontFace (vg, hovered ? "sans600" : "sans500");
    const float e4 = textAt (vg, e3 + 8, 28, text, kAccent);
    if (hovered)
        underline (vg, e3 + 8, e4, 31.5f);
    f.push (e3 + 6, 8, e4 - e3 - 4, 32, Act::UpdateLink, 0);
    return e4;
}

/** The Measure button at the right end; returns its left edge. */
float drawMeasure (Frame& f)
{
    NVGcontext* vg = f.vg;
    const bool busy = f.st.status.isNotEmpty();
    const juce::String label = tr (f.st.lang, busy ? "top.measuring" : "top.measure");
    nvgFontFace (vg, "sans500");
    nvgFontSize (vg, 13);
    const float bw = textWidth (vg, label) + 24;
    const float bx = f.width - 14 - bw;

    nvgBeginPath (vg);
    nvgRoundedRect (vg, bx, 10, bw, 24, 4);
    nvgFillColor (vg, colour (kAccent, busy ? 150 : 255));
    nvgFill (vg);
    nvgFillColor (vg, nvgRGB (255, 244, 241));
    nvgTextAlign (vg, NVG_ALIGN_CENTER | NVG_ALIGN_BASELINE);
    nvgText (vg, bx + bw / 2, 26, label.toRawUTF8(), nullptr);

    // A second press while a batch runs would start nothing useful: no hit while busy.
    if (! busy)
        f.push (bx, 10, bw, 24, Act::Measure, 0);
    return bx;
}

/** The language control left of the button; returns its left edge. */
float drawLanguage (Frame& f, float bx)
{
    NVGcontext* vg = f.vg;
    nvgFontFace (vg, "sans");
    nvgFontSize (vg, 11);
    const float sx = bx - 12 - (textWidth (vg, "RU") + textWidth (vg, "EN") + 28);
    f.seg (sx, 11, { "RU", "EN" }, { f.st.lang == kRussian, f.st.lang == kEnglish },
           { Act::Lang, Act::Lang }, { 0, 1 });
    return sx;
}

/** The live switch left of the language control; returns the left edge of its track. */
float drawLiveSwitch (Frame& f, float sx)
{
    NVGcontext* vg = f.vg;
    const juce::String label = tr (f.st.lang, "live");
    nvgFontFace (vg, "sans");
    nvgFontSize (vg, 12);
    const float lw = textWidth (vg, label);
    const float lx = sx - 18 - lw - 8 - 26;

    nvgBeginPath (vg);
    nvgRoundedRect (vg, lx, 15, 26, 14, 7);
    nvgFillColor (vg, colour (f.st.live ? kAccent : kSeparator));
    nvgFill (vg);
    nvgBeginPath (vg);
    nvgCircle (vg, f.st.live ? lx + 19 : lx + 7, 22, 5);
    nvgFillColor (vg, nvgRGB (255, 255, 255));
    nvgFill (vg);
    textAt (vg, lx + 34, 27, label, kSecondary);

    f.push (lx - 4, 8, 34 + lw + 8, 28, Act::Live, 0);
    return lx;
}

/** The nine tab titles between t0 and the live switch at lx. */
void drawTabs (Frame& f, float t0, float lx)
{
    NVGcontext* vg = f.vg;
    const Lang lang = f.st.lang;
    const int n = checkWarnings (f.st);
    const juce::String count (n);

    std::array<juce::String, kTabs> titles;
    for (int i = 0; i < kTabs; ++i)
        titles[(size_t) i] = tr (lang, kTabKeys[(size_t) i]);

    std::array<float, kTabs> widths {};
    const auto measure = [&] (float size)
    {
        float total = 0;
        for (int i = 0; i < kTabs; ++i)
        {
            nvgFontFace (vg, i == f.st.mode ? "sans500" : "sans");
            nvgFontSize (vg, size);
            float w = textWidth (vg, titles[(size_t) i]);
            if (i == kTabs - 1 && n > 0)
            {
                nvgFontFace (vg, "sans600");
                w += textWidth (vg, count) + 3;
            }
            widths[(size_t) i] = w;
            total += w;
        }
        return total + (kTabs - 1) * size;
    };

    const float available = lx - 12 - t0;
    const float size = tabTitleSize (available, measure);
    measure (size); // the widths at the size chosen

    nvgSave (vg);
    nvgIntersectScissor (vg, t0, 0, available, 44);
    float x = t0 + 4;
    for (int i = 0; i < kTabs; ++i)
    {
        const bool selected = i == f.st.mode;
        const float w = widths[(size_t) i];
        nvgFontFace (vg, selected ? "sans500" : "sans");
        nvgFontSize (vg, size);
        const float end = textAt (vg, x, 28, titles[(size_t) i], selected ? kInk : kLabel);
        if (i == kTabs - 1 && n > 0)
        {
            nvgFontFace (vg, "sans600");
            textAt (vg, end + 3, 28, count, kAccent);
        }
        if (selected)
        {
            nvgBeginPath (vg);
            nvgRoundedRect (vg, x, 35, w, 2, 1);
            nvgFillColor (vg, colour (kAccent));
            nvgFill (vg);
        }
        f.push (x, 8, w, 30, Act::Tab, i);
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
    float size = 13;
    while (size > 11 && totalAt (size) > available)
        size -= 0.5f;
    return size;
}

void drawTop (Frame& f, const UpdateNotice& update)
{
    const float e3 = drawBrand (f);
    const float e = drawUpdateNotice (f, e3, update);
    const float t0 = std::max (260.0f, e + 18);
    const float bx = drawMeasure (f);
    const float sx = drawLanguage (f, bx);
    const float lx = drawLiveSwitch (f, sx);
    drawTabs (f, t0, lx);
}

} // namespace kelvo::ui
