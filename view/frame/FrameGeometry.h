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
inline constexpr float kStatusBaselineRise = 9.0f; // the status line's baseline above the frame's bottom

/** How far the bars' and the panel's texts and controls keep from the window's edges and
    from the panel's: the wordmark, the Measure button, the panel's rows and titles, the
    status line's first item and its promotional link. */
inline constexpr float kEdgeMargin = 14.0f;

inline constexpr float kCornerRadius = 4.0f;    // of buttons, boxes and segmented controls

/** The UI scale for a component of w0 x h0 points: the smaller of the two ratios to the
    design size, raised to 0.78 below it and capped at 1.45 (so a small window shows a clipped
    picture rather than unreadable text). */
float uiScale (float w0, float h0);

/** The status line's text baseline in a frame `height` high: kStatusBaselineRise above the
    bottom. */
float statusBaseline (float height);

// In plot-area coordinates:
inline constexpr float kHeaderTop = 66;  // the top of the tabs' header row of controls
inline constexpr float kHeaderMargin = 30; // the header row and the readouts keep this far from the left and right
inline constexpr float kHeaderGap = 8;     // between the controls of the header row
inline constexpr float kSegmentHeight = 22; // a segmented control of the header row
inline constexpr float kSegmentPadding = 14; // a segment is its label's width and this
inline constexpr float kContentGap = 8;     // between the tabs' content band and the bars
inline constexpr float kContentTop = kTopBarHeight + kContentGap; // the tabs' content band starts below the top bar

/** The bottom of the tabs' content band in a frame `height` high: kContentGap above the
    status line.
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
