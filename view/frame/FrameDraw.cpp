#include "FrameDraw.h"

#include "Palette.h"

namespace kelvo::ui
{

void setFont (NVGcontext* vg, const char* face, float size)
{
    nvgFontFace (vg, face);
    nvgFontSize (vg, size);
}

float drawText (NVGcontext* vg, const char* face, float size, float x, float y, const juce::String& text,
                unsigned rgb, int align)
{
    setFont (vg, face, size);
    return drawTextInCurrentFace (vg, x, y, text, rgb, align);
}

float drawTextInCurrentFace (NVGcontext* vg, float x, float y, const juce::String& text, unsigned rgb, int align)
{
    return drawTextInCurrentFace (vg, x, y, text, colour (rgb), align);
}

float drawTextInCurrentFace (NVGcontext* vg, float x, float y, const juce::String& text, NVGcolor c, int align)
{
    nvgFillColor (vg, c);
    nvgTextAlign (vg, align | NVG_ALIGN_BASELINE);
    return nvgText (vg, x, y, text.toRawUTF8(), nullptr);
}

void strokeLine (NVGcontext* vg, float x0, float y0, float x1, float y1, NVGcolor c, float width)
{
    nvgBeginPath (vg);
    nvgMoveTo (vg, x0, y0);
    nvgLineTo (vg, x1, y1);
    nvgStrokeWidth (vg, width);
    nvgStrokeColor (vg, c);
    nvgStroke (vg);
}

void strokeLine (NVGcontext* vg, float x0, float y0, float x1, float y1, unsigned rgb, float width)
{
    strokeLine (vg, x0, y0, x1, y1, colour (rgb), width);
}

} // namespace kelvo::ui
