#pragma once

#include "Hit.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Where things sit in a frame, and how a frame maps onto the component.

    The layout is made for a window of 1280 x 800 points and scaled: a frame draws in logical
    pixels, the UI scale s maps them onto the component's points (one logical pixel is s
    points), and the logical size of the frame is the component's size divided by s. */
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

/** The regions of a frame of logical size width x height. */
struct Layout
{
    float width = 0, height = 0;          // logical size of the frame
    juce::Rectangle<float> topBar;        // (0, 0, W, 44)
    float tabsTop = 8, tabsBottom = 38;   // the tabs row of the top bar
    float tabBarY = 35;                   // the bar under the selected tab
    juce::Rectangle<float> panel;         // (0, 44, 260, H - 44 - 26): down to the status line
    juce::Line<float> panelEdge;          // the panel's right edge: x 260.5 from y 48 to H - 30
    juce::Rectangle<float> statusLine;    // (0, H - 26, W, 26)
    float statusBaseline = 0;             // H - 9
    juce::Rectangle<float> plotArea;      // (260, 0, W - 260, H), drawn in its own coordinates
    // In plot-area coordinates (origin at x 260, width W' = W - 260):
    float headerTop = 66;                 // the tabs' header controls start here
    juce::Rectangle<float> plotRect;      // (60, 114, W' - 116, H - 184), the standard plot
};

Layout layoutFor (float width, float height);

/** The pointer in a frame's logical coordinates: the component's mouse position (whole
    points) divided by the UI scale, or (-1, -1) when the pointer is switched off for
    screenshots. */
juce::Point<float> framePointer (juce::Point<int> mouse, float scale, bool noMouse);

/** Takes a finished frame's hit list from logical into component coordinates. */
void scaleHits (std::vector<Hit>& hits, float scale);

} // namespace kelvo::ui
