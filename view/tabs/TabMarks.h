#pragma once

#include "Frame.h"
#include "FreePlace.h"
#include "Plot.h"

#include <vector>

/** Texts and lookups that several result tabs share: a floating text placed clear of others,
    the frequency texts of cursor readouts and the reading nearest a frequency. */
namespace kelvo::ui
{

/** A floating text of a plot (a curve's name, a label on a line): drawText at its own place,
    or at the nearest free place inside `bounds` when its own would lie over a text already
    placed in `taken` or outside `bounds` (nearestFreePlace; its rectangle is textPlace's).
    Its place is appended to `taken`. */
void drawPlacedText (NVGcontext* vg, const char* face, float size, float x, float y, const juce::String& text,
                     unsigned rgb, int align, TakenList& taken, const juce::Rectangle<float>& bounds);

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
