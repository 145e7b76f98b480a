#pragma once

#include "FrameGeometry.h"

#include <juce_graphics/juce_graphics.h>

/** The plot rectangle of a tab and its mapping from values to pixels.

    Every result tab draws into a Plot: a rectangle in plot-area pixels and the values at its
    edges. The horizontal axis is linear or logarithmic; the vertical axis is always linear.
    The mapping is the same for every drawing of the kit (grids, curves, marks, cursors), so
    a value lands on the same pixel whoever draws it. */
namespace kelvo::ui
{

/** A plot: the rectangle in plot-area pixels and the values at its edges. A plain value,
    copied freely. Callers keep yMax > yMin and xMax > xMin (both positive when logX). */
struct Plot
{
    float x = 0, y = 0, w = 0, h = 0;   // the rectangle, plot-area pixels
    double yMin = 0, yMax = 1;          // values at the bottom and the top edge
    bool logX = false;                  // the horizontal axis is logarithmic
    double xMin = 0, xMax = 1;          // values at the left and the right edge
};

/** The standard plot of a tab in a plot area of width x height, on standardPlotRect. The
    value ranges are left at their defaults. */
Plot standardPlot (float width, float height);

/** The standard plot over the audio band: 20 Hz to 20 kHz on a logarithmic axis, yMin to
    yMax upwards. */
Plot audioBandPlot (float width, float height, double yMin, double yMax);

/** Whether the pointer (plot-area pixels) is over the plot of a frame `height` high, as a
    tab's cursor follows it: strictly inside the plot's width and the content band
    (inContentBand). */
bool pointerOverPlot (const Plot& plot, float height, float mouseX, float mouseY);

/** The horizontal fraction of v: 0 at xMin, 1 at xMax; logarithmic (ln(v / xMin) /
    ln(xMax / xMin)) when logX. Double precision; not finite for v <= 0 on a logarithmic axis. */
double plotFraction (const Plot& plot, double v);

/** The pixel x of v: x + fraction * w, the fraction rounded to float first. */
float plotX (const Plot& plot, double v);

/** The pixel y of v: y + (1 - (v - yMin) / (yMax - yMin)) * h, the fraction rounded to
    float first. Larger values are higher up (smaller y). */
float plotY (const Plot& plot, double v);

/** A coordinate snapped for a 1 px line: rounded half away from zero, then moved by +0.5 so
    that the line covers one whole pixel. */
float snap (float v);

/** The plot's rectangle (x, y, w, h): where a text inside the plot may be placed. */
juce::Rectangle<float> plotRectangle (const Plot& plot);

/** The rectangle a 1 px outline of the plot is stroked on: (snap(x), snap(y)) with width
    round(w) - 1 and height round(h) - 1. */
juce::Rectangle<float> snappedOutline (const Plot& plot);

} // namespace kelvo::ui
