/*
 * Maps values to plot pixels. standardPlot and audioBandPlot build a Plot on the standard
 * rectangle, and plotFraction, plotX and plotY turn values into pixel positions. snap and
 * snappedOutline put 1 px lines on whole pixels.
 */
#include "Plot.h"

#include "FrameGeometry.h"

#include <cmath>

namespace kelvo::ui
{

Plot standardPlot (float width, float height)
{
    const auto r = standardPlotRect (width, height);
    Plot p;
    p.x = r.getX();
    p.y = r.getY();
    p.w = r.getWidth();
    p.h = r.getHeight();
    return p;
}

Plot audioBandPlot (float width, float height, double yMin, double yMax)
{
    auto p = standardPlot (width, height);
    p.yMin = yMin;
    p.yMax = yMax;
    p.logX = true;
    p.xMin = 20;
    p.xMax = 20000;
    return p;
}

bool pointerOverPlot (const Plot& plot, float height, float mouseX, float mouseY)
{
    // Only x is tested against the plot itself; vertically, any point in the content band counts.
    return mouseX > plot.x && mouseX < plot.x + plot.w && inContentBand (height, mouseY);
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
    // For example, with y 0, h 100 and range 0..1, v 0.25 gives fraction 0.25 and pixel 75.
    return plot.y + (1.0f - fraction) * plot.h;
}

float snap (float v)
{
    // For example, 10.4 becomes 10.5 and 10.5 becomes 11.5.
    return std::round (v) + 0.5f; // std::round rounds half away from zero
}

juce::Rectangle<float> plotRectangle (const Plot& plot)
{
    return { plot.x, plot.y, plot.w, plot.h };
}

juce::Rectangle<float> snappedOutline (const Plot& plot)
{
    // For example, x 10 and w 100 give a stroke on 10.5..109.5, covering pixels 10 to 109, which
    // are the plot's 100 columns.
    return { snap (plot.x), snap (plot.y), std::round (plot.w) - 1.0f, std::round (plot.h) - 1.0f };
}

} // namespace kelvo::ui
