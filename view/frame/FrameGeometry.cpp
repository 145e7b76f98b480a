/*
 * Derives the frame's positions from the layout constants and converts between component points
 * and logical pixels.
 */
#include "FrameGeometry.h"

#include <algorithm>

namespace kelvo::ui
{

float uiScale (float w0, float h0)
{
    // For example, 1000 x 800 gives min(0.78125, 1) = 0.78125; 640 x 400 gives 0.5, raised to
    // 0.78; 2560 x 1600 gives 2, capped at 1.45.
    const float m = std::min (w0 / kDesignWidth, h0 / kDesignHeight);
    return m < kMinUiScale ? kMinUiScale : std::min (m, kMaxUiScale);
}

float statusBaseline (float height)
{
    return height - kStatusBaselineRise;
}

float contentBottom (float height)
{
    return height - (kStatusHeight + kContentGap);
}

bool inContentBand (float height, float y)
{
    // Both bounds are exclusive: y exactly at kContentTop (52) is outside.
    return y > kContentTop && y < contentBottom (height);
}

juce::Rectangle<float> standardPlotRect (float width, float height)
{
    // The right edge is width - 56 and the bottom is height - 70.
    return { 60.0f, 114.0f, width - 116.0f, height - 184.0f };
}

juce::Point<float> framePointer (juce::Point<int> mouse, float scale, bool noMouse)
{
    if (noMouse)
        return { -1.0f, -1.0f };
    return { (float) mouse.x / scale, (float) mouse.y / scale };
}

void scaleHits (std::vector<Hit>& hits, float scale)
{
    // Scales in place, so a list must be scaled exactly once or its areas grow by s again.
    for (auto& h : hits)
        h.area = { h.area.getX() * scale, h.area.getY() * scale,
                   h.area.getWidth() * scale, h.area.getHeight() * scale };
}

} // namespace kelvo::ui
