#include "Placeholders.h"

#include "FrameGeometry.h"
#include "Palette.h"
#include "TextTable.h"

namespace kelvo::ui::placeholder
{
namespace
{

const char* const kTabKeys[9] = { "m.linear", "m.harmonics", "m.aliasing", "m.imd", "m.dyn",
                                   "m.ir", "m.osc", "m.perf", "m.checks" };

void line (NVGcontext* vg, float x0, float y0, float x1, float y1, unsigned rgb)
{
    nvgBeginPath (vg);
    nvgMoveTo (vg, x0, y0);
    nvgLineTo (vg, x1, y1);
    nvgStrokeWidth (vg, 1.0f);
    nvgStrokeColor (vg, colour (rgb));
    nvgStroke (vg);
}

juce::String tabTitle (TabView view, Lang lang)
{
    switch (view)
    {
        case TabView::linear:      return tr (lang, "m.linear");
        case TabView::thdAliasing: return tr (lang, "m.harmonics") + " / " + tr (lang, "h.view");
        case TabView::sweep2d:     return tr (lang, "m.harmonics") + " / " + tr (lang, "h.2d");
        case TabView::hammerstein: return tr (lang, "m.harmonics") + " / " + tr (lang, "h.ham");
        case TabView::aliasing:    return tr (lang, "m.aliasing");
        case TabView::imd:         return tr (lang, "m.imd");
        case TabView::dynamics:    return tr (lang, "m.dyn");
        case TabView::ir:          return tr (lang, "m.ir");
        case TabView::scope:       return tr (lang, "m.osc");
        case TabView::performance: return tr (lang, "m.perf");
        case TabView::checks:      return tr (lang, "m.checks");
        case TabView::none:        break;
    }
    return {};
}

} // namespace

void drawTop (Frame& f)
{
    NVGcontext* vg = f.vg;
    const Lang lang = f.st.lang;
    f.fit (14, 28, 90, "kelvo", 21, 600, kInk, NVG_ALIGN_LEFT);

    const bool busy = f.st.status.isNotEmpty();
    const juce::String label = tr (lang, busy ? "top.measuring" : "top.measure");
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
    if (! busy)
        f.push (bx, 10, bw, 24, Act::Measure, 0);

    nvgFontFace (vg, "sans");
    nvgFontSize (vg, 11);
    const float sx = bx - 12 - (textWidth (vg, "RU") + textWidth (vg, "EN") + 28);
    f.seg (sx, 11, { "RU", "EN" }, { lang == kRussian, lang == kEnglish }, { Act::Lang, Act::Lang }, { 0, 1 });

    const float room = sx - 24 - kPanelWidth;
    nvgSave (vg);
    nvgIntersectScissor (vg, kPanelWidth, 0, room, kTopBarHeight);
    float x = kPanelWidth + 4;
    for (int i = 0; i < 9; ++i)
    {
        const bool selected = i == f.st.mode;
        const juce::String title = tr (lang, kTabKeys[i]);
        nvgFontFace (vg, selected ? "sans500" : "sans");
        nvgFontSize (vg, 13);
        const float w = textWidth (vg, title);
        nvgFillColor (vg, colour (selected ? kInk : kLabel));
        nvgTextAlign (vg, NVG_ALIGN_LEFT | NVG_ALIGN_BASELINE);
        nvgText (vg, x, 28, title.toRawUTF8(), nullptr);
        if (selected)
        {
            nvgBeginPath (vg);
            nvgRoundedRect (vg, x, 35, w, 2, 1);
            nvgFillColor (vg, colour (kAccent));
            nvgFill (vg);
        }
        f.push (x, 8, w, 30, Act::Tab, i);
        x += w + 13;
    }
    nvgRestore (vg);
}

void drawPanel (Frame& f)
{
    NVGcontext* vg = f.vg;
    const Lang lang = f.st.lang;
    line (vg, kPanelWidth + 0.5f, 48, kPanelWidth + 0.5f, f.height - 30, kSeparator);

    // Small square buttons at the right end of a slot's row: bypass, plug-in window, remove.
    const auto button = [&] (float x, float y, const char* letter, Act act, int param, bool on)
    {
        nvgBeginPath (vg);
        nvgRoundedRect (vg, x + 0.5f, y + 0.5f, 15, 15, 3);
        nvgFillColor (vg, colour (on ? kSelected : kPlotFill));
        nvgFill (vg);
        nvgStrokeWidth (vg, 1);
        nvgStrokeColor (vg, colour (kSeparator));
        nvgStroke (vg);
        f.fit (x + 8, y + 12, 14, letter, 10, 500, kLabel, NVG_ALIGN_CENTER);
        f.push (x, y, 16, 16, act, param);
    };

    float y = 56;
    for (int chain = 0; chain < 2; ++chain)
    {
        const juce::String tag = chain == 0 ? "A" : "B";
        const bool playing = f.st.playing == chain;
        f.fit (14, y + 18, 150, tr (lang, "p.chain", { tag }), 13, 600, chain == 0 ? kAccent : kInk, NVG_ALIGN_LEFT);
        f.push (0, y, 170, 26, Act::ChainHeader, chain);
        f.fit (246, y + 18, 76, tr (lang, playing ? "play" : "slot.mute"), 11, playing ? 500 : 400,
               playing ? kAccent : kMuted, NVG_ALIGN_RIGHT);
        f.push (170, y, 80, 26, Act::Playing, chain);
        y += 28;

        const auto& slots = f.st.chains[(size_t) chain];
        for (int row = 0; row < kMaxSlots; ++row)
        {
            f.push (0, y, kPanelWidth, 22, Act::ChainRow, chain * 10 + row);
            f.fit (14, y + 15, 12, juce::String (row + 1), 11, 400, kMuted, NVG_ALIGN_LEFT);
            if (row < (int) slots.size())
            {
                const auto& slot = slots[(size_t) row];
                const int param = chain * 10 + row;
                f.fit (30, y + 15, 150, dragLabelText (slot, lang), 12, 500, slot.bypass ? kMuted : kInk, NVG_ALIGN_LEFT);
                f.push (26, y, 158, 22, Act::SlotLabel, param);
                button (190, y + 3, "B", Act::Bypass, param, slot.bypass);
                button (210, y + 3, "W", Act::Editor, param, false);
                button (230, y + 3, "X", Act::Remove, param, false);
            }
            else if (row == (int) slots.size())
            {
                f.fit (30, y + 15, 150, tr (lang, "p.empty"), 12, 400, kMuted, NVG_ALIGN_LEFT);
            }
            y += 22;
        }
        y += 14;
    }
}

void drawStatus (Frame& f)
{
    const Lang lang = f.st.lang;
    const float y = f.height - 9;
    if (f.st.status.isNotEmpty())
        f.fit (14, y, f.width - 28,
               tr (lang, "st.run", { f.st.status.upToFirstOccurrenceOf (":", false, false),
                                      f.st.status.fromFirstOccurrenceOf (": ", false, false) }),
               11, 400, kAccent, NVG_ALIGN_LEFT);
    else if (f.st.lastError.isNotEmpty())
        f.fit (14, y, f.width - 28, f.st.lastError, 11, 400, kAccent, NVG_ALIGN_LEFT);
    else
        f.fit (14, y, f.width - 28, tr (lang, "st.iso"), 11, 400, kLabel, NVG_ALIGN_LEFT);
}

juce::String resultSummary (const ChainResult& r)
{
    juce::StringArray parts;
    if (r.hasSweep)
        parts.add ("sweep " + juce::String ((int) r.magnitude.x.size()));
    if (! r.thdFreqs.empty())
        parts.add ("thd " + juce::String ((int) r.thdFreqs.size()));
    if (! r.tones.empty())
        parts.add ("tones " + juce::String ((int) r.tones.size()));
    if (r.imd.valid)
        parts.add ("imd");
    if (r.dyn.valid)
        parts.add ("dyn");
    if (r.hasScope)
        parts.add ("scope");
    if (r.ir.valid)
        parts.add ("ir");
    if (r.sweep2d.valid)
        parts.add ("2d");
    if (! r.hammer_db.empty())
        parts.add ("hammer " + juce::String ((int) r.hammer_db.size()));
    if (r.perfCurve.valid)
        parts.add ("perf");
    if (r.hasChecks)
        parts.add ("checks " + juce::String ((int) r.checks.size()));
    return parts.isEmpty() ? juce::String ("-") : parts.joinIntoString (", ");
}

void drawTab (Frame& plot, TabView view)
{
    if (view == TabView::none)
        return;

    NVGcontext* vg = plot.vg;
    const auto layout = layoutFor (plot.width + kPanelWidth, plot.height);
    const auto r = layout.plotRect;
    plot.fit (r.getX(), layout.headerTop + 15, r.getWidth(), tabTitle (view, plot.st.lang), 15, 600, kInk, NVG_ALIGN_LEFT);

    nvgBeginPath (vg);
    nvgRect (vg, r.getX(), r.getY(), r.getWidth(), r.getHeight());
    nvgFillColor (vg, colour (kPlotFill));
    nvgFill (vg);
    nvgBeginPath (vg);
    nvgRect (vg, r.getX() + 0.5f, r.getY() + 0.5f, r.getWidth() - 1, r.getHeight() - 1);
    nvgStrokeWidth (vg, 1);
    nvgStrokeColor (vg, colour (kBorder));
    nvgStroke (vg);

    const char* const tags[3] = { "A", "B", "A\xe2\x88\x92" "B" };
    float y = r.getY() + 30;
    for (int t = 0; t < 3; ++t)
    {
        // With the difference shown as chain A, the third place is the same result again.
        const juce::String tag = juce::String::fromUTF8 ((t == kTargetA && plot.diff) ? tags[2] : tags[t]);
        const auto& result = plot.st.results[(size_t) t];
        const juce::String text = result == nullptr
            ? tag + ": " + tr (plot.st.lang, "empty.chain")
            : tag + ": " + result->plugin + "  " + resultSummary (*result);
        plot.fit (r.getX() + 20, y, r.getWidth() - 40, text, 12, 400,
                  t == kTargetA ? kAccent : kChainB, NVG_ALIGN_LEFT);
        y += 24;
    }
}

} // namespace kelvo::ui::placeholder
