#pragma once

#include "Hit.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The frame's regions, as the top bar, the panel, the status line and the tabs draw them,
    and how a frame maps onto the component.

    The layout is made for a window of 1280 x 800 points and scaled: a frame draws in logical
    pixels, the UI scale s maps them onto the component's points (one logical pixel is s
    points), and the logical size of the frame is the component's size divided by s. The top
    bar runs across the whole width, the panel down the left below it, the status line across
    the bottom; the plot area, right of the panel, is drawn in its own coordinates (origin at
    x 260, see plotAreaFrame). */
namespace kelvo::ui
{

inline constexpr float kDesignWidth = 1280.0f;  // points at UI scale 1
inline constexpr float kDesignHeight = 800.0f;
inline constexpr float kMinUiScale = 0.78f;
inline constexpr float kMaxUiScale = 1.45f;

inline constexpr float kTopBarHeight = 44.0f;   // top bar: y 0 to 44 across the whole width
inline constexpr float kPanelWidth = 260.0f;    // left panel and the x where the plot area starts
inline constexpr float kStatusHeight = 26.0f;   // status line: the bottom 26 logical pixels

/** The UI scale for a component of w0 x h0 points: the smaller of the two ratios to the
    design size, raised to 0.78 below it and capped at 1.45 (so a small window shows a clipped
    picture rather than unreadable text). */
float uiScale (float w0, float h0);

/** The status line's text baseline in a frame `height` high: 9 above the bottom. */
float statusBaseline (float height);

// In plot-area coordinates:
inline constexpr float kHeaderTop = 66;  // the top of the tabs' header row of controls
inline constexpr float kHeaderMargin = 30; // the header row and the readouts keep this far from the left and right
inline constexpr float kHeaderGap = 8;     // between the controls of the header row
inline constexpr float kSegmentHeight = 22; // a segmented control of the header row
inline constexpr float kContentTop = kTopBarHeight + 8; // the tabs' content band starts 8 below the top bar

/** The bottom of the tabs' content band in a frame `height` high: 8 above the status line.
    An empty tab's message is centred in the band, and a tab's cursor follows the pointer
    only while it lies strictly between kContentTop and this. */
float contentBottom (float height);

/** Whether y lies strictly inside the content band of a frame `height` high. */
bool inContentBand (float height, float y);

/** The standard plot rectangle of a tab in a plot area `width` x `height`: x 60, y 114,
    width - 116 wide and height - 184 high. Square plots take its top and height. */
juce::Rectangle<float> standardPlotRect (float width, float height);

/** The pointer in a frame's logical coordinates: the component's mouse position (whole
    points) divided by the UI scale, or (-1, -1) when the pointer is switched off for
    screenshots. */
juce::Point<float> framePointer (juce::Point<int> mouse, float scale, bool noMouse);

/** Takes a finished frame's hit list from logical into component coordinates. */
void scaleHits (std::vector<Hit>& hits, float scale);

} // namespace kelvo::ui
