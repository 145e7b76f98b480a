#include "FrameGeometry.h"

#include <algorithm>

namespace kelvo::ui
{

float uiScale (float w0, float h0)
{
    const float m = std::min (w0 / kDesignWidth, h0 / kDesignHeight);
    return m < kMinUiScale ? kMinUiScale : std::min (m, kMaxUiScale);
}

Layout layoutFor (float width, float height)
{
    Layout l;
    l.width = width;
    l.height = height;
    l.topBar = { 0, 0, width, kTopBarHeight };
    l.panel = { 0, kTopBarHeight, kPanelWidth, height - kTopBarHeight - kStatusHeight };
    l.panelEdge = { kPanelWidth + 0.5f, 48.0f, kPanelWidth + 0.5f, height - 30.0f };
    l.statusLine = { 0, height - kStatusHeight, width, kStatusHeight };
    l.statusBaseline = height - 9.0f;
    l.plotArea = { kPanelWidth, 0, width - kPanelWidth, height };
    l.plotRect = { 60.0f, 114.0f, width - kPanelWidth - 116.0f, height - 184.0f };
    return l;
}

juce::Point<float> framePointer (juce::Point<int> mouse, float scale, bool noMouse)
{
    if (noMouse)
        return { -1.0f, -1.0f };
    return { (float) mouse.x / scale, (float) mouse.y / scale };
}

void scaleHits (std::vector<Hit>& hits, float scale)
{
    for (auto& h : hits)
        h.area = { h.area.getX() * scale, h.area.getY() * scale,
                   h.area.getWidth() * scale, h.area.getHeight() * scale };
}

} // namespace kelvo::ui
