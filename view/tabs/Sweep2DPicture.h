#pragma once

#include "Frame.h"

#include <array>
#include <cstdint>
#include <vector>

/** What the 2-D sweep view shows, worked out without drawing: the display range, the heat
    map's pixels, the frequency axis and the cursor's column and readout. */
namespace kelvo::ui
{

/** Whether a 2-D sweep can be drawn: read as valid, and its cells exactly cols x rows (checked
    again here, so that a record made elsewhere is never indexed past its end). */
bool usableSweep2D (const Sweep2DData& d);

/** The display range in dB for the State's range setting: 80, 120 or 160 for 0, 1, 2, the
    setting clamped to 0..2 first. */
int sweep2DRangeDb (int setting);

/** The heat map's colour of a cell of v dB re the strongest cell, over a range of R dB:
    t = (v + R) / R limited to 0..1 (a non-finite v is silence), t' = t^0.8, and the colour
    runs from the plot's (238, 240, 241) at t' = 0 to ink (35, 39, 42) at 1, each channel
    truncated. */
std::array<uint8_t, 3> heatColour (float v, int rangeDb);

/** The heat map as RGBA pixels, cols x rows, top row first: data row 0 (the lowest
    frequency) is the image's bottom row. Empty when the sweep is not usable. */
std::vector<uint8_t> heatMapPixels (const Sweep2DData& d, int rangeDb);

/** A labelled frequency of the frequency axis with its pixel y. */
struct FrequencyTick
{
    double f = 0;
    const char* text = "";
    float y = 0;
};

/** The labels of the frequency axis that lie within the sweep's range f0..f1, at
    y = top + (1 - ln(f / f0) / ln(f1 / f0)) * height. None when the range is not a positive,
    increasing one. */
std::vector<FrequencyTick> frequencyTicks (const Sweep2DData& d, float top, float height);

/** The whole seconds 0, 1, 2, ... up to the sweep's duration (with 1e-9 of slack) that the
    time axis labels. None when the duration is not positive and finite (no scale to place
    them on), nor when there would be more labels than a grid ever draws. */
std::vector<int> timeLabels (double seconds);

/** The column under the pointer's x over a plot from x0, w wide: cols * (x - x0) / w
    truncated, within 0..cols - 1. */
int sweepColumn (const Sweep2DData& d, float x0, float w, float mouseX);

/** The cursor's readout value: the swept frequency at the column in whole hertz below 1 kHz
    (ties to even), else in kilohertz with two decimals; an en dash when the sweep's
    frequency list does not reach the column. */
juce::String sweepFrequencyText (const Sweep2DData& d, int col, Lang lang);

/** The cursor's time: the centre of the column, (col + 0.5) / cols * seconds. */
double sweepColumnTime (const Sweep2DData& d, int col);

} // namespace kelvo::ui
