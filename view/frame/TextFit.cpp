#include "TextFit.h"

#include <nanovg.h>

namespace kelvo::ui
{

const char* faceForWeight (int weight)
{
    if (weight >= 600)
        return "sans600";
    if (weight >= 500)
        return "sans500";
    return "sans";
}

float shrunkTextSize (float size, float maxWidth, const std::function<float (float)>& widthAt)
{
    float drawn = size;
    float width = widthAt (size);
    // The factor is stepped in single precision on purpose: ten steps of 0.02 from 1 land just
    // above 0.8 (0.80000019), so one more step is taken and the last size tried is 0.78.
    float f = 1.0f;
    while (f > 0.8f && width > maxWidth)
    {
        f -= 0.02f;
        drawn = f * size;
        width = widthAt (drawn);
    }
    return drawn;
}

juce::Rectangle<float> fitClip (float x, float y, float maxWidth, float size, int align)
{
    float x0 = x;
    if ((align & NVG_ALIGN_CENTER) != 0)
        x0 = x - maxWidth / 2.0f;
    else if ((align & NVG_ALIGN_RIGHT) != 0)
        x0 = x - maxWidth;
    return { x0, y - 1.2f * size, maxWidth, 1.6f * size };
}

} // namespace kelvo::ui
