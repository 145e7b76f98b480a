#include "Plot.h"

#include <cmath>

namespace kelvo::ui
{

Plot standardPlot (float width, float height)
{
    Plot p;
    p.x = 60;
    p.y = 114;
    p.w = width - 116;
    p.h = height - 184;
    return p;
}

double plotFraction (const Plot& plot, double v)
{
    if (plot.logX)
        return std::log (v / plot.xMin) / std::log (plot.xMax / plot.xMin);
    return (v - plot.xMin) / (plot.xMax - plot.xMin);
}

float plotX (const Plot& plot, double v)
{
    return plot.x + (float) plotFraction (plot, v) * plot.w;
}

float plotY (const Plot& plot, double v)
{
    const float fraction = (float) ((v - plot.yMin) / (plot.yMax - plot.yMin));
    return plot.y + (1.0f - fraction) * plot.h;
}

float snap (float v)
{
    return std::round (v) + 0.5f; // std::round rounds half away from zero
}

juce::Rectangle<float> plotRectangle (const Plot& plot)
{
    return { plot.x, plot.y, plot.w, plot.h };
}

juce::Rectangle<float> snappedOutline (const Plot& plot)
{
    return { snap (plot.x), snap (plot.y), std::round (plot.w) - 1.0f, std::round (plot.h) - 1.0f };
}

} // namespace kelvo::ui
