#pragma once

#include "Act.h"
#include "Hit.h"
#include "State.h"

#include <juce_core/juce_core.h>
#include <nanovg.h>

#include <vector>

namespace kelvo::ui
{

/** One segment of a segmented control: its label, whether it is the selected one, and the
    act and param of its hit. */
struct Segment
{
    juce::String label;
    bool selected = false;
    Act act = Act::Tab;
    int param = 0;
};

/** The drawing context of one frame, built on the render thread and never shared. Every
    drawing function takes it by reference, draws with `vg` in the frame's logical
    coordinates and pushes its clickable regions through it.

    Positions are logical pixels; colours are 0xRRGGBB; text alignments are nanovg's
    NVG_ALIGN_LEFT (x is the left edge), NVG_ALIGN_CENTER (x is the centre) and
    NVG_ALIGN_RIGHT (x is the right edge), always on the baseline. */
struct Frame
{
    NVGcontext* vg = nullptr;
    State st;                           // the session's state, copied whole under its lock for this frame
    float width = 0, height = 0;        // logical size of the drawing area
    float mouseX = -1, mouseY = -1;     // the pointer in logical coordinates of the drawing area
    std::vector<Hit>* hits = nullptr;   // the hit list this frame builds
    float hitX = 0;                     // added to the x of every pushed hit (260 in the plot area)
    bool diff = false;                  // the frame shows A-B in the place of chain A

    /** Pushes a clickable region given in this frame's coordinates (hitX is added). */
    void push (float x, float y, float w, float h, Act act, int param) const;

    /** Draws one line of text on baseline y in a face chosen by weight (400, 500, 600), shrunk
        down to 0.78 of `size` until it fits `maxWidth` and clipped to that width (see
        shrunkTextSize and fitClip). */
    void fit (float x, float y, float maxWidth, const juce::String& text, float size, int weight,
              unsigned rgb, int align) const;

    /** Draws a segmented control with its top-left corner at (x, y), kSegmentHeight high,
        one segment per entry, pushes one hit per segment with its act and param, and returns
        the total width. */
    float seg (float x, float y, const std::vector<Segment>& segments) const;
};

/** The frame of the plot area: a copy of `whole` whose coordinates start at x 260, so its
    width and pointer move left by 260 and its hits are pushed 260 to the right, into the
    same list. The caller translates the canvas by 260 to match. */
Frame plotAreaFrame (const Frame& whole);

/** The advance width of `text` in the canvas's current face and size. */
float textWidth (NVGcontext* vg, const juce::String& text);

} // namespace kelvo::ui
