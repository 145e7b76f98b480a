#pragma once

#include "Frame.h"
#include "Plot.h"
#include "TabMarks.h"

#include <array>
#include <optional>
#include <vector>

/** What the scope tab shows, worked out from the frame's State without drawing: which chains
    are drawn, which record of each, the full scale, the time axis, the transfer square and
    the latency line. */
namespace kelvo::ui
{

/** The results the scope tab reads, by chain: 0 is A (the A-B result in A-B mode), 1 is B
    (none in A-B mode). */
struct ScopeSources
{
    std::array<const ChainResult*, 2> result { nullptr, nullptr };
    std::array<bool, 2> shown { false, false }; // holds the "scope" group and its show flag is set
    int reference = -1; // chain 0 when shown, else chain 1 when shown, else none: time axis and input

    bool any() const { return shown[0] || shown[1]; }
};

ScopeSources scopeSources (const State& st, bool diff);

/** Which record a chain draws: [test frequency][waveform] of its scope grid. */
struct ScopeIndex
{
    size_t freq = 0; // 0 = 100 Hz, 1 = 1 kHz
    size_t wave = 0; // 0 sine, 1 square, 2 saw, 3 triangle
};

/** The record the State asks for: its waveform in the time view, the sine in the transfer
    view, at its test frequency. Both indices come from the State, which a saved session or
    a developer argument can set to anything: they are clamped into the grid (a waveform or
    frequency outside it selects no segment of the header, but the picture still draws). */
ScopeIndex scopeIndex (const State& st);

const ScopeWave& scopeRecord (const ChainResult& r, ScopeIndex index);

/** The full scale M of both axes for the largest magnitude over the shown chains' records
    (in and out, from 1e-9; values that are not finite skipped): the first of 0.1, 0.2, 0.25,
    0.5, 1, 1.5, 2 with peak <= 0.95 M, else 4. */
double scopeFullScale (const ScopeSources& src, ScopeIndex index);

/** The first of the scale candidates for a peak. */
double fullScaleFor (double peak);

/** The time view's axis: 0 to n * 1000 / fs ms and its grid step, 2 ms above 15 ms, 0.5 ms
    above 4 ms, else 0.25 ms. None when the record is empty or the rate is not a positive
    number (a document without one): there is then no time to place samples at. */
struct TimeAxis
{
    double spanMs = 0;
    double stepMs = 0;
};
std::optional<TimeAxis> scopeTimeAxis (size_t samples, double fs);

/** A time label on an axis of `stepMs` steps: two decimals below 1 ms, one from 1 ms up
    ("0.25", "12.0"), or more where the step needs them to be read exactly ("1.25", "1.75" on
    a 0.25 ms axis, where one decimal would round them). */
juce::String scopeTimeLabel (double ms, double stepMs);

/** The times of n samples at rate fs in ms: k * 1000 / fs. */
std::vector<double> sampleTimes (size_t n, double fs);

/** The transfer view's square: side min(height - 184, width - 120), centred across, from y 114. */
Plot transferPlot (float width, float height, double fullScale);

/** How many samples the transfer view draws of a record: one period closed by the next
    sample (period + 1), no more than both lists hold; none for a record without a period. */
size_t transferPoints (const ScopeWave& w);

/** The latency line from the right: chain B's, then chain 0's ("A" or "A-B"), each when its
    result holds the "scope" group (the show flags do not matter). */
std::vector<ColouredText> scopeLatencyTexts (const State& st, bool diff, Lang lang);

/** The latency line's caption: the "latency removed" text with no number, its trailing
    white space removed. */
juce::String scopeLatencyCaption (Lang lang);

} // namespace kelvo::ui
