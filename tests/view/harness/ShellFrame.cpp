/*
 * Draws the shell picture with nanovg into a Frame. The top bar has a title, an accent button and
 * a language selector, and the left panel holds palette swatches. The plot area is drawn through
 * its own Frame, shifted right by the panel width, and a status line at the bottom gives the frame
 * size. Each control's rectangle goes into the Frame's hit list (push, seg), so the hits match
 * what is drawn. The sample helpers are exported so tests can find the face samples in the
 * picture.
 */
#include "ShellFrame.h"

#include "Num.h"
#include "Palette.h"

namespace kelvo::test
{
namespace
{

using namespace kelvo::ui;

// A palette entry: the constant's name as shown in the panel, and its packed RGB value used for
// the swatch.
struct Swatch { const char* name; unsigned rgb; };

// One 22-pixel panel row per entry, starting at y 60. The fifteen entries fill rows down to y 390.
const Swatch kSwatches[] = {
    { "kInk", kInk }, { "kSecondary", kSecondary }, { "kLabel", kLabel }, { "kMuted", kMuted },
    { "kAccent", kAccent }, { "kChainB", kChainB }, { "kBorder", kBorder }, { "kSeparator", kSeparator },
    { "kSelected", kSelected }, { "kGridMajor", kGridMajor }, { "kGridMinor", kGridMinor },
    { "kHover", kHover }, { "kPlotFill", kPlotFill }, { "kClear", kClear }, { "kZeroLine", kZeroLine },
};

// A one-pixel stroke. Callers add 0.5 to x so that a vertical line covers one pixel column fully
// instead of two columns at half strength.
void line (NVGcontext* vg, float x0, float y0, float x1, float y1, unsigned rgb)
{
    nvgBeginPath (vg);
    nvgMoveTo (vg, x0, y0);
    nvgLineTo (vg, x1, y1);
    nvgStrokeWidth (vg, 1.0f);
    nvgStrokeColor (vg, colour (rgb));
    nvgStroke (vg);
}

void drawTopBar (Frame& f)
{
    NVGcontext* vg = f.vg;
    f.fit (14, 28, 80, "kelvo", 21, 600, kInk, NVG_ALIGN_LEFT);
    f.fit (80, 28, 160, "view shell", 13, 400, kLabel, NVG_ALIGN_LEFT);

    nvgFontFace (vg, "sans500");
    nvgFontSize (vg, 13);
    const juce::String label (juce::CharPointer_UTF8 ("\xd0\x98\xd0\xb7\xd0\xbc\xd0\xb5\xd1\x80\xd0\xb8\xd1\x82\xd1\x8c")); // Измерить
    // The button is the label's width plus 12 on each side, and its right edge stands 14 from the
    // frame's right edge. A 60-wide label gives bw 84 and bx = width − 98.
    const float bw = textWidth (vg, label) + 24;
    const float bx = f.width - 14 - bw;
    nvgBeginPath (vg);
    nvgRoundedRect (vg, bx, 10, bw, 24, 4);
    nvgFillColor (vg, colour (kAccent));
    nvgFill (vg);
    nvgFillColor (vg, nvgRGB (255, 244, 241));
    nvgTextAlign (vg, NVG_ALIGN_CENTER | NVG_ALIGN_BASELINE);
    nvgText (vg, bx + bw / 2, 26, label.toRawUTF8(), nullptr);
    // The hit rectangle is the same one the rounded button was filled in.
    f.push (bx, 10, bw, 24, Act::Measure, 0);

    nvgFontFace (vg, "sans");
    nvgFontSize (vg, 11);
    // The selector ends 12 to the left of the button. Its width is taken as both labels' widths
    // plus 28, measured at the 11-pixel "sans" face set just above.
    const float sx = bx - 12 - (textWidth (vg, "RU") + textWidth (vg, "EN") + 28);
    f.seg (sx, 11, { { "RU", true, Act::Lang, 0 }, { "EN", false, Act::Lang, 1 } });
}

void drawPalette (Frame& f)
{
    NVGcontext* vg = f.vg;
    // The separator sits on the panel edge and runs from 4 below the top bar to 4 above the status
    // line.
    line (vg, kPanelWidth + 0.5f, kTopBarHeight + 4, kPanelWidth + 0.5f, f.height - (kStatusHeight + 4), kSeparator);

    float y = 60;
    for (const auto& s : kSwatches)
    {
        // The hover fill is drawn only while the pointer is inside the panel column and within
        // this row's 22-pixel band. A negative mouseX, meaning no pointer, never matches.
        if (f.mouseX >= 0 && f.mouseX < kPanelWidth && f.mouseY >= y && f.mouseY < y + 22)
        {
            nvgBeginPath (vg);
            nvgRect (vg, 0, y, kPanelWidth, 22);
            nvgFillColor (vg, colour (kHover));
            nvgFill (vg);
        }
        nvgBeginPath (vg);
        nvgRoundedRect (vg, 14.5f, y + 4.5f, 13, 13, 2);
        nvgFillColor (vg, colour (s.rgb));
        nvgFill (vg);
        nvgStrokeWidth (vg, 1);
        nvgStrokeColor (vg, colour (kBorder));
        nvgStroke (vg);

        nvgFontFace (vg, "mono");
        nvgFontSize (vg, 10);
        nvgTextAlign (vg, NVG_ALIGN_LEFT | NVG_ALIGN_BASELINE);
        nvgFillColor (vg, colour (kSecondary));
        nvgText (vg, 36, y + 15, s.name, nullptr);
        nvgTextAlign (vg, NVG_ALIGN_RIGHT | NVG_ALIGN_BASELINE);
        nvgFillColor (vg, colour (kLabel));
        // The value is padded to six upper-case hex digits, so 255 is shown as "0000FF".
        nvgText (vg, 246, y + 15, juce::String::toHexString ((int) s.rgb).paddedLeft ('0', 6).toUpperCase().toRawUTF8(), nullptr);
        y += 22;
    }
}

void drawPlotArea (Frame& p)
{
    NVGcontext* vg = p.vg;
    // Header controls: a level selector with signed number texts.
    const double levels[] = { -24, -18, -12, -6, 0, 6 };
    // Six level segments, the third (i == 2, −12) marked as selected. Each one's hit carries its
    // index under Act::Level.
    std::vector<Segment> segments;
    for (int i = 0; i < 6; ++i)
        segments.push_back ({ num (levels[i], 0, true), i == 2, Act::Level, i });
    // seg returns the width it used, so "dBFS" starts 6 past the selector's right end.
    const float w = p.seg (60, kHeaderTop, segments);
    p.fit (60 + w + 6, kHeaderTop + 15, 60, "dBFS", 11, 400, kLabel, NVG_ALIGN_LEFT);

    const auto r = standardPlotRect (p.width, p.height);
    nvgBeginPath (vg);
    nvgRect (vg, r.getX(), r.getY(), r.getWidth(), r.getHeight());
    nvgFillColor (vg, colour (kPlotFill));
    nvgFill (vg);
    nvgBeginPath (vg);
    nvgRect (vg, r.getX() + 0.5f, r.getY() + 0.5f, r.getWidth() - 1, r.getHeight() - 1);
    nvgStrokeWidth (vg, 1);
    nvgStrokeColor (vg, colour (kBorder));
    nvgStroke (vg);

    for (int i = 0; i < kSampleCount; ++i)
    {
        // Baselines step 48 apart from plot top + 46: +46, +94, +142, +190. Each face name is
        // right-aligned 16 inside the plot's right edge on the same baseline.
        const float base = sampleBaseline (r, i);
        nvgFontFace (vg, kSampleFaces[i]);
        nvgFontSize (vg, kSampleSize);
        nvgTextAlign (vg, NVG_ALIGN_LEFT | NVG_ALIGN_BASELINE);
        nvgFillColor (vg, colour (kInk));
        nvgText (vg, sampleLeft (r), base, sampleText(), nullptr);
        p.fit (r.getRight() - 16, base, 90, kSampleFaces[i], 11, 400, kLabel, NVG_ALIGN_RIGHT);
    }

    // The fitted line sits 8 below where a fifth sample would stand (+238 + 8 = +246).
    const float fitY = sampleBaseline (r, kSampleCount) + 8;
    const juce::String tooLong ("fit: this line is twice as long as its room, so it is shrunk to 0.78 and clipped");
    nvgFontFace (vg, "sans");
    nvgFontSize (vg, 13);
    // The room is half the line's natural width at 13-pixel "sans". The accent marker drawn next
    // shows where that room ends, so the shrink and the clip can be seen against it.
    const float room = textWidth (vg, tooLong) / 2;
    line (vg, sampleLeft (r) + room + 0.5f, fitY - 16, sampleLeft (r) + room + 0.5f, fitY + 6, kAccent);
    p.fit (sampleLeft (r), fitY, room, tooLong, 13, 500, kSecondary, NVG_ALIGN_LEFT);
}

} // namespace

const char* sampleText()
{
    // "Измерение АЧХ, THD и IMD — 0123456789 −12.5 dB"
    return "\xd0\x98\xd0\xb7\xd0\xbc\xd0\xb5\xd1\x80\xd0\xb5\xd0\xbd\xd0\xb8\xd0\xb5 "
           "\xd0\x90\xd0\xa7\xd0\xa5, THD \xd0\xb8 IMD \xe2\x80\x94 0123456789 \xe2\x88\x92" "12.5 dB";
}

float sampleBaseline (const juce::Rectangle<float>& plot, int i)
{
    // Here y is in plot-area coordinates. The plot area is shifted only along x, so the same y
    // holds in the whole frame.
    return plot.getY() + 46 + 48 * (float) i;
}

float sampleLeft (const juce::Rectangle<float>& plot)
{
    return plot.getX() + 20;
}

void drawShellFrame (Frame& f)
{
    drawTopBar (f);
    drawPalette (f);

    // The plot area draws through its own Frame while nanovg is translated by kPanelWidth. Save
    // and restore keep the status line below untranslated.
    Frame plot = plotAreaFrame (f);
    nvgSave (f.vg);
    nvgTranslate (f.vg, kPanelWidth, 0);
    drawPlotArea (plot);
    nvgRestore (f.vg);

    // The status text gives the frame's logical size, so a picture taken at a larger rendering
    // scale can be matched to its hit list.
    f.fit (14, statusBaseline (f.height), f.width - 28,
           "frame " + num (f.width, 1) + " x " + num (f.height, 1) + " logical px", 11, 400, kLabel, NVG_ALIGN_LEFT);
}

} // namespace kelvo::test
