#pragma once

#include "RecordingCanvas.h"

#include <string>
#include <vector>

/** What a person reads in a recorded frame, as boxes: for checking that no text is drawn over
    another text or across a plot's border. */
namespace kelvo::test
{

/** One thing read in a frame: a line of text, a cursor readout box with its texts, or one
    edge of a plot's outline. Device pixels, as recorded. */
struct TextBox
{
    enum class Kind { text, readout, border };

    Kind kind = Kind::text;
    juce::Rectangle<float> area;
    unsigned rgb = 0;
    int order = 0; // position among the frame's recorded calls

    std::string describe() const;
};

/** The boxes of a recorded frame:
    - each text call's glyph quads, cut to its scissor, drawn at alpha 0.2 or more (the plot's
      watermark lies under everything on purpose), shrunk by the 1 px padding fontstash puts
      round every glyph, so that the boxes are the ink;
    - each cursor readout box (its light fill), standing for the texts inside it;
    - the four 1 px edges of each plot outline (a `kBorder` stroke round a rectangle larger
      than 100 x 100).
    Texts that lie inside a readout box belong to it and are left out. */
std::vector<TextBox> textBoxes (const RecordingCanvas& canvas);

/** Pairs of boxes that overlap by more than `tolerance` pixels on both axes. Edges of a plot
    outline are never paired with each other, nor with a readout box: the box is an opaque
    panel on top of the plot, which may reach past the plot's right edge (it keeps 24 px from
    the area's edge), and a line under it hides nothing of its text. */
std::vector<std::pair<TextBox, TextBox>> overlappingBoxes (const std::vector<TextBox>& boxes, float tolerance = 0);

} // namespace kelvo::test
