#include "TextFit.h"

#include "FrameDraw.h"

#include <nanovg.h>

namespace kelvo::ui
{

const char* faceForWeight (int weight)
{
    if (weight >= 600)
        return kFaceSemibold;
    if (weight >= 500)
        return kFaceMedium;
    return kFaceRegular;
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

juce::String ellipsized (const juce::String& text, float maxWidth,
                         const std::function<float (const juce::String&)>& widthOf)
{
    if (widthOf (text) <= maxWidth)
        return text;
    const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
    const auto cut = [&] (int length) { return text.substring (0, length).trimEnd() + ellipsis; };

    // A longer start is never narrower: the longest that fits is found by halving.
    int fits = 0, tooLong = text.length();
    while (tooLong - fits > 1)
    {
        const int mid = (fits + tooLong) / 2;
        if (widthOf (cut (mid)) <= maxWidth)
            fits = mid;
        else
            tooLong = mid;
    }
    return fits > 0 && text.substring (0, fits).trimEnd().isNotEmpty() ? cut (fits) : juce::String();
}

float alignedLeft (float x, float width, int align)
{
    if ((align & NVG_ALIGN_CENTER) != 0)
        return x - width / 2.0f;
    if ((align & NVG_ALIGN_RIGHT) != 0)
        return x - width;
    return x;
}

juce::Rectangle<float> fitClip (float x, float y, float maxWidth, float size, int align)
{
    return { alignedLeft (x, maxWidth, align), y - 1.2f * size, maxWidth, 1.6f * size };
}

} // namespace kelvo::ui
