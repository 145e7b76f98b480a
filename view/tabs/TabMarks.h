#pragma once

#include "Frame.h" // first: it puts Act.h before State.h, whose Lang and Chain the Act names would shadow
#include "FreePlace.h"
#include "Plot.h"

#include <vector>

/** Small drawings and texts that several result tabs share: a line of text, the ring that
    marks a cursor reading, the cursor line, and the frequency texts of cursor readouts. */
namespace kelvo::ui
{

/** One line of text on baseline y in a face and size, 0xRRGGBB, aligned by `align`
    (NVG_ALIGN_LEFT, NVG_ALIGN_CENTER or NVG_ALIGN_RIGHT). Leaves the face and size current. */
void drawText (NVGcontext* vg, const char* face, float size, float x, float y, const juce::String& text,
               unsigned rgb, int align);

/** A floating text of a plot (a curve's name, a label on a line): drawText at its own place,
    or at the nearest free place inside `bounds` when its own would lie over a text already
    placed in `taken` or outside `bounds` (nearestFreePlace; its rectangle is textPlace's).
    Its place is appended to `taken`. */
void drawPlacedText (NVGcontext* vg, const char* face, float size, float x, float y, const juce::String& text,
                     unsigned rgb, int align, TakenList& taken, const juce::Rectangle<float>& bounds);

/** The reading of a curve under the cursor: a 4 px ring at (x, y) filled with the plot's
    colour and stroked 2 px in the curve's. Nothing when y is not finite (no reading). */
void drawCursorMarker (NVGcontext* vg, float x, float y, unsigned rgb);

/** The cursor: a 1 px vertical line at x (already snapped) over the plot's height, in the
    accent colour at half strength. */
void drawCursorLine (NVGcontext* vg, const Plot& plot, float x);

/** A frequency as a readout shows it with whole hertz: below 1 kHz rounded to whole hertz
    (ties to even) with the hertz unit ("998 Hz"), from 1 kHz in kilohertz with two decimals
    ("1.50 kHz"). */
juce::String wholeHertzText (double f, Lang lang);

/** The first index of `freqs` nearest to f on a log scale (smallest |ln(freqs[i] / f)|,
    the first on ties); frequencies that are not positive and finite are never nearest.
    0 when none qualifies (or the list is empty). */
size_t nearestFrequencyIndex (const std::vector<double>& freqs, double f);

/** v when i indexes it, else NaN: lists of one group may be shorter than their x list. */
double valueAt (const std::vector<double>& values, size_t i);

} // namespace kelvo::ui
