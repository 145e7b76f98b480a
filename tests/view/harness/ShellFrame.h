#pragma once

#include "Frame.h"
#include "FrameGeometry.h"

namespace kelvo::test
{

/** The picture the render harness draws until the real view plugs in: the window background,
    the panel edge, the palette as swatches in the panel (a row under the pointer shows the
    hover fill), the four faces in the plot area, a fitted line that is too long for its room,
    a segmented control and a button in the top bar and one in the plot area's header, whose
    hits it pushes. */
void drawShellFrame (ui::Frame& f);

/** The face samples: one line each, the same text in "sans", "sans500", "sans600" and "mono",
    in ink, drawn at kSampleSize with their left ends at plot-area x sampleLeft(plot). */
inline constexpr int kSampleCount = 4;
inline constexpr const char* kSampleFaces[kSampleCount] = { "sans", "sans500", "sans600", "mono" };
inline constexpr float kSampleSize = 20;
const char* sampleText();

/** Baseline of sample i, in logical pixels (plot-area and whole-frame y are the same). */
float sampleBaseline (const juce::Rectangle<float>& plot, int i);

/** Left end of the samples in plot-area coordinates. */
float sampleLeft (const juce::Rectangle<float>& plot);

} // namespace kelvo::test
