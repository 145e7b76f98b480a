#pragma once

#include "Frame.h"
#include "Plot.h"
#include "Ranges.h"
#include "TabMarks.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

/** What the IMD tab shows, worked out from the frame's State without drawing: which results
    have IMD data and are drawn, the ranges of both views, the cursor of each view and the
    readout line. */
namespace kelvo::ui
{

/** The results the IMD tab reads, by chain: 0 is A (the A-B result in A-B mode), 1 is B
    (none in A-B mode). */
struct ImdSources
{
    std::array<const ChainResult*, 2> result { nullptr, nullptr };
    std::array<bool, 2> has { false, false };   // the result exists and holds the "imd" group
    std::array<bool, 2> shown { false, false }; // has IMD data and its show flag is set (curve view)
};

ImdSources imdSources (const State& st, bool diff);

/** A measurement as the tab writes it: "-62.4 dB" when detected, else "< " and its limit,
    "< -98.0 dB". */
juce::String imdValueText (bool detected, double value, double limit, Lang lang);

/** What the curve view's cursor reads at point i of a level curve: imdValueText, or where the
    carrier lay below the detection floor the words for it (noOutputText; `difference` for the
    A-B result). */
juce::String imdPointText (const ImdData::LevelCurve& c, size_t i, bool difference, Lang lang);

/** How many points of a level curve can be read together: the shortest of its four lists
    (the tool writes them equally long). */
size_t levelPoints (const ImdData::LevelCurve& c);

/** The curve as drawn: the first levelPoints values of db, each one that is not detected
    replaced by NaN, so the curve shows only detected points and breaks at the others. */
std::vector<double> detectedValues (const ImdData::LevelCurve& c);

/** The curve view's vertical range over every chain with IMD data (shown or not): detected
    values widen it both ways, the limits of the others only downwards, starting from 0..-200;
    with nothing detected and every limit above -200 it is -120..0; at least 20 dB tall;
    rounded out by niceRange with steps 10, 20, 30 dB. Gaps are skipped. */
NiceRange imdCurveRange (const ImdSources& src);

/** The cursor's level on the curve view: under the pointer while it is over the plot
    (pointerOverPlot), else the test level; rounded to whole steps of 2 dB, halves away from
    zero. */
double imdCursorLevel (const Plot& plot, float height, float mouseX, float mouseY, double testLevel);

/** The index of the level nearest to v among the readable points (the lowest on a tie);
    none for an empty curve (levels that are not numbers are passed over). */
std::optional<size_t> nearestLevel (const ImdData::LevelCurve& c, double v);

/** The spectrum view's vertical range: from min(0, the lowest zoomed level), no lower than
    -200, to +6, rounded out by niceRange with steps 10, 20, 30 dB. A measurement below the
    detection floor has no spectrum to draw: the range of one that never drops below 0. */
NiceRange imdSpectrumRange (const ImdData& d);

/** The spectrum view's frequency range: the first to the last zoomed frequency; none when the
    zoomed spectrum has fewer than two points or its ends do not make a range. */
std::optional<std::pair<double, double>> zoomSpan (const ImdData& d);

/** The floor of the zoomed spectrum around f: min(0, the lowest level within 0.4 f1 of f). */
double localFloor (const ImdData& d, double f);

/** The high tone as its label reads, "7 kHz" (whole kHz, ties to even), and the low one,
    "60 Hz". */
juce::String f2Text (double f2, Lang lang);
juce::String f1Text (double f1, Lang lang);

/** A sideband's name: "7 kHz + 1x60 Hz" (U+00D7), with U+2212 for the orders below f2. */
juce::String sidebandLabel (const ImdData& d, int order, Lang lang);

/** Whether a sideband has a stem on the spectrum view: its level is finite and not below yMin. */
bool sidebandDrawn (const Plot& plot, const Side& s);

/** The sideband the spectrum view's cursor reads: among the drawn ones on the plot's x
    range, the nearest to the pointer within 10 px (the first of equal distances) while the
    pointer is right of the plot's left edge and inside the content band (inContentBand);
    otherwise the strongest of all (the first of equal maxima), drawn or not. None for an empty list or
    one without a level. */
std::optional<size_t> cursorSideband (const ImdData& d, const Plot& plot, float height, float mouseX, float mouseY);

/** The readout line from the right: chain B's single measurement, then chain 0's (named "A"
    or "A-B"), each when its result has IMD data (the show flags do not matter); one below the
    detection floor reads the chain's name, ": " and the words for it (noOutputText). */
std::vector<ColouredText> imdReadouts (const ImdSources& src, bool diff, Lang lang);

/** The readout line's caption, "IMD SMPTE at -12 dBFS", at chain 0's level when it has IMD
    data, else chain 1's. */
juce::String imdReadCaption (const ImdSources& src, Lang lang);

} // namespace kelvo::ui
