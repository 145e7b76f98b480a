#pragma once

#include <juce_graphics/juce_graphics.h>
#include <nanovg.h>

#include <vector>

namespace kelvo::test
{

/** One call nanovg made to its back end. */
struct Drawn
{
    enum class Kind { fill, stroke, text };

    Kind kind = Kind::fill;
    NVGcolor colour {};               // the paint's colour, before the global alpha
    bool clipped = false;             // a scissor was in force
    juce::Rectangle<float> clip;      // the scissor rectangle (axis-aligned transforms only)
    juce::Rectangle<float> bounds;    // what was drawn: path or glyph-quad bounds
    float strokeWidth = 0;
};

/** A nanovg context on a back end that draws nothing and records every fill, stroke and
    text call: drawing code runs as in a frame, without OpenGL, and tests read what it did.
    The four embedded faces are registered, so text is measured and laid out for real. */
class RecordingCanvas
{
public:
    RecordingCanvas();
    ~RecordingCanvas();

    RecordingCanvas (const RecordingCanvas&) = delete;
    RecordingCanvas& operator= (const RecordingCanvas&) = delete;

    /** Starts a frame of the given size at pixel ratio 1 and forgets earlier calls. */
    void begin (float width = 1280, float height = 800);
    void end();

    std::vector<Drawn> of (Drawn::Kind kind) const;

    NVGcontext* vg = nullptr;
    std::vector<Drawn> drawn;
    std::vector<juce::Point<int>> textures; // sizes of the textures nanovg made (the font atlas)
};

/** 0xRRGGBB of a recorded colour. */
unsigned rgbOf (const NVGcolor& c);

} // namespace kelvo::test
