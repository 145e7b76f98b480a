#pragma once

#include "Frame.h"
#include "Plot.h"
#include "Ranges.h"

#include <array>
#include <vector>

/** What the dynamics tab shows, worked out from the frame's State without drawing: which
    chains are drawn, the ranges of the static and the attack/release view, the cursors and
    their readings, and the readout lines. */
namespace kelvo::ui
{

/** The results the dynamics tab reads, by chain: 0 is A (the A-B result in A-B mode), 1 is B
    (none in A-B mode). */
struct DynamicsSources
{
    std::array<const ChainResult*, 2> result { nullptr, nullptr };
    std::array<bool, 2> shown { false, false }; // has a static curve and its show flag is set
    int reference = -1; // chain 0 when shown, else chain 1 when shown, else none: the step's times and levels

    const DynData& dyn (size_t chain) const { return result[chain]->dyn; }
    bool any() const { return shown[0] || shown[1]; }
};

DynamicsSources dynamicsSources (const State& st, bool diff);

/** A curve of the tab as drawn and read: x and y cut to the shorter of the two lists (the
    tool writes them equally long), y already as drawn, and for each point whether its output
    lay below the detection floor (false where the result does not say). */
struct DynCurve
{
    std::vector<double> x, y;
    std::vector<bool> belowFloor {};
};

/** The static curve: input against output level. */
DynCurve staticCurve (const DynData& d);

/** The attack/release track: time against the gain change, the negated gain reduction. */
DynCurve gainChangeCurve (const DynData& d);

/** The static view's vertical range over the shown chains' outputs, from at most 0 up to at
    least +6 dBFS, no lower than -90, rounded out by niceRange with steps 6, 10, 12, 20. */
NiceRange staticRange (const DynamicsSources& src);

/** The attack/release view's axes: the gain change from at most 0 up to at least 1 dB, no
    lower than -60, rounded out by niceRange with steps 1, 2, 3, 6, 10, 12, 20; time from 0
    to the largest positive last time of the shown chains' tracks, 3.5 s without one. */
struct TimingAxes
{
    NiceRange y;
    double tMax = 3.5;
};
TimingAxes timingAxes (const DynamicsSources& src);

/** The curve's value at x: linear between the neighbours around x, the first value left of
    the curve and the last right of it; NaN for fewer than two points. */
double valueAt (const DynCurve& c, double x);

/** Whether the reading at x (valueAt()) is taken from a point whose output lay below the
    detection floor: there is no output there to read. False for fewer than two points. */
bool belowFloorAt (const DynCurve& c, double x);

/** The static cursor's input level: under the pointer while it is over the plot
    (pointerOverPlot), else the test level; kept within -60..+6. */
double staticCursorInput (const Plot& plot, float height, float mouseX, float mouseY, double testLevel);

/** The attack/release cursor's time: under the pointer while it is over the plot
    (pointerOverPlot), else 50 ms after the step up. */
double timingCursorTime (const Plot& plot, float height, float mouseX, float mouseY, double tUp);

/** Whole milliseconds from the last step at or before tc (the step down from its time on,
    else the step up; negative before it), rounded to the nearest, ties to even. */
juce::String msAfterStep (double tc, double tUp, double tDown);

/** A number as the framework writes it with one decimal ("-15.8", "4.0"), without a minus
    when it shows as zero ("0.0" for -0.04). */
juce::String oneDecimal (double v);

/** Whether a list of below-floor flags holds some and every one is set: a static curve or a
    track of a chain that gave no output anywhere. */
bool allBelowFloor (const std::vector<bool>& belowFloor);

/** A time resolution of the timing in ms with one decimal, rounded up ("1.3" for 1.25). */
juce::String resolutionText (double resolutionMs);

/** The ratio the tool gives a flat top (a limiter): its rule's cap, a bound rather than a
    figure, read "≥ 1:100". */
inline constexpr double kRatioCap = 100.0;

/** The static readout of a chain: where compression starts and the top slope (or that the
    slope is undetermined, or at the cap "≥ 1:100"), that there is none, or, when every point
    lay below the detection floor, that there is no output (for the A-B result, `difference`:
    that the difference lies below the floor). */
juce::String staticReadout (const juce::String& name, const DynData& d, Lang lang, bool difference = false);

/** The attack/release readout of a chain: both times, a time that was not found (NaN) named
    as undetermined, both named so when neither was found, or that the step had no effect when
    the measurement found no reaction (DynData::noResponse); a time at or below the resolution
    written as "≤" the resolution, once for both when both are; no output (or a difference
    below the floor) when the whole track lay below the detection floor. */
juce::String timingReadout (const juce::String& name, const DynData& d, Lang lang, bool difference = false);

} // namespace kelvo::ui
