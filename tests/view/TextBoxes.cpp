/*
 * Turns a RecordingCanvas's list of drawn calls into boxes that can be checked for overlap.
 * textBoxes walks the calls in draw order and keeps three kinds of box: the light readout fills,
 * the four edges of each large border-coloured outline, and the ink area of each text that is not
 * too faint. Texts lying wholly inside a readout are then dropped, because the readout's own
 * labels belong in it. overlappingBoxes takes that list and pairs every two boxes whose common
 * area is wider and taller than the tolerance. describe formats one box for failure messages.
 */
#include "TextBoxes.h"

#include "Palette.h"

#include <algorithm>
#include <cstdio>

namespace kelvo::test
{
namespace
{

// isReadout also requires alpha above 0.9, so a fainter fill of the same colour is not taken for a
// readout.
constexpr unsigned kReadoutFill = 0xF9FAFA; // the cursor box's light fill (alpha 242)
// Each text's recorded bounds are shrunk by this much on every side, so neighbouring glyph quads
// do not count as overlapping ink.
constexpr float kGlyphPadding = 1.0f;       // fontstash's quads reach 1 px beyond the ink

bool isReadout (const Drawn& d)
{
    return d.kind == Drawn::Kind::fill && rgbOf (d.colour) == kReadoutFill && d.colour.a > 0.9f;
}

bool isPlotOutline (const Drawn& d)
{
    // The more-than-100 bound on both sides picks out the plot's outline, so short border-coloured
    // strokes such as dividers are not turned into edges.
    return d.kind == Drawn::Kind::stroke && rgbOf (d.colour) == ui::kBorder
        && d.bounds.getWidth() > 100 && d.bounds.getHeight() > 100;
}

/** The four 1 px edges of an outline stroked 1 px wide: its bounds reach a stroke's half
    width and nanovg's 1 px fringe beyond the line on each side. */
std::vector<juce::Rectangle<float>> edgesOf (juce::Rectangle<float> b)
{
    // The line's rectangle comes from the bounds cut by 0.5 on every side. Each edge is the 1 px
    // strip along one side of it: the left and right strips keep its full height, and the top and
    // bottom strips keep its full width.
    const auto line = b.reduced (0.5f);
    return { line.withWidth (1), line.withLeft (line.getRight() - 1), line.withHeight (1),
             line.withTop (line.getBottom() - 1) };
}

} // namespace

std::string TextBox::describe() const
{
    // Indexed by the Kind's value, so this order must follow the enum: text, readout, border.
    const char* kinds[] = { "text", "readout box", "plot border" };
    char s[160];
    // order is the index of the drawn call, so a failure can be traced back to the call in
    // canvas.drawn.
    std::snprintf (s, sizeof (s), "%s #%06X at (%.1f, %.1f) %.1f x %.1f [call %d]", kinds[(int) kind], rgb,
                   (double) area.getX(), (double) area.getY(), (double) area.getWidth(), (double) area.getHeight(),
                   order);
    return s;
}

std::vector<TextBox> textBoxes (const RecordingCanvas& canvas)
{
    std::vector<TextBox> boxes;
    std::vector<juce::Rectangle<float>> readouts;
    for (size_t i = 0; i < canvas.drawn.size(); ++i)
    {
        const auto& d = canvas.drawn[i];
        const int order = (int) i;
        // The readout test runs first, so a fill that matches it is recorded as a readout and
        // nothing else.
        if (isReadout (d))
        {
            readouts.push_back (d.bounds);
            boxes.push_back ({ TextBox::Kind::readout, d.bounds, kReadoutFill, order });
        }
        else if (isPlotOutline (d))
        {
            for (const auto& edge : edgesOf (d.bounds))
                boxes.push_back ({ TextBox::Kind::border, edge, ui::kBorder, order });
        }
        else if (d.kind == Drawn::Kind::text && d.colour.a >= 0.2f)
        {
            // Texts with alpha under 0.2 never reach this point. A clipped text keeps only the
            // part of its ink inside the clip, and a text clipped away entirely leaves no box.
            auto ink = d.bounds.reduced (kGlyphPadding);
            if (d.clipped)
                ink = ink.getIntersection (d.clip);
            if (ink.isEmpty())
                continue;
            boxes.push_back ({ TextBox::Kind::text, ink, rgbOf (d.colour), order });
        }
    }

    // A readout box's own texts are drawn after it, inside it.
    boxes.erase (std::remove_if (boxes.begin(), boxes.end(), [&] (const TextBox& b)
    {
        // A text is dropped if it lies wholly inside any readout, whichever of the two was drawn
        // first. A text that only partly crosses a readout stays and can be reported as an
        // overlap.
        return b.kind == TextBox::Kind::text
            && std::any_of (readouts.begin(), readouts.end(), [&] (const juce::Rectangle<float>& r)
               {
                   return r.contains (b.area);
               });
    }), boxes.end());
    return boxes;
}

std::vector<std::pair<TextBox, TextBox>> overlappingBoxes (const std::vector<TextBox>& boxes, float tolerance)
{
    std::vector<std::pair<TextBox, TextBox>> pairs;
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j)
        {
            const auto& a = boxes[i];
            const auto& b = boxes[j];
            // A border is compared only with texts. Pairs of a border with another border or with
            // a readout are skipped, while pairs of text with text, text with readout and readout
            // with readout are all tested.
            const auto either = [&] (TextBox::Kind k) { return a.kind == k || b.kind == k; };
            if (either (TextBox::Kind::border) && ! either (TextBox::Kind::text))
                continue;
            const auto common = a.area.getIntersection (b.area);
            // Both sides must exceed the tolerance. Boxes that only touch have a zero-width
            // intersection, and a thin sliver along an edge is not reported either.
            if (common.getWidth() > tolerance && common.getHeight() > tolerance)
                pairs.push_back ({ a, b });
        }
    return pairs;
}

} // namespace kelvo::test
