/*
 * Turns the State into what the scope tab draws. scopeSources resolves the per-chain results and
 * which are shown, and picks a reference chain. scopeIndex and scopeRecord choose one record from
 * each result's [frequency][waveform] grid, and scopeFullScale sets one amplitude scale shared by
 * every curve. The axis, plot and point helpers size the time or transfer view, and the latency
 * helpers build the text line above the plot.
 */
#include "ScopePicture.h"

#include "FrameGeometry.h"
#include "LinearPicture.h"
#include "Palette.h"
#include "TabMarks.h"
#include "Ticks.h"
#include "ZeroWithoutSign.h"

#include <algorithm>
#include <cmath>

namespace kelvo::ui
{

ScopeSources scopeSources (const State& st, bool diff)
{
    ScopeSources src;
    src.result = tabResults (st, diff);
    const auto flags = showFlags (st);
    for (size_t c = 0; c < 2; ++c)
        src.shown[c] = src.result[c] != nullptr && src.result[c]->hasScope && flags[c];
    // The reference prefers chain 0; the time axis and the grey input come from it alone.
    src.reference = src.shown[0] ? 0 : src.shown[1] ? 1 : -1;
    return src;
}

ScopeIndex scopeIndex (const State& st)
{
    // Example: a scopeFreq of 5 on a grid of two frequencies becomes 1, and -3 becomes 0.
    const auto clampInto = [] (int v, size_t size) { return (size_t) std::clamp (v, 0, (int) size - 1); };
    const ScopeGrid grid {};
    ScopeIndex index;
    index.freq = clampInto (st.scopeFreq, grid.size());
    // The transfer view always uses the sine record, whatever waveform the State holds.
    index.wave = st.scopeView == kScopeTransfer ? 0 : clampInto (st.wave, grid[0].size());
    return index;
}

const ScopeWave& scopeRecord (const ChainResult& r, ScopeIndex index)
{
    // Clamped once more here: an index is only ever used on the grid it fits.
    const size_t freq = std::min (index.freq, r.scope.size() - 1);
    const size_t wave = std::min (index.wave, r.scope[freq].size() - 1);
    return r.scope[freq][wave];
}

double fullScaleFor (double peak)
{
    // Each candidate keeps 5 % headroom. Example: a peak of 0.3 fails 0.2375 (0.95 * 0.25) and
    // passes 0.475, so the scale is 0.5.
    for (double m : { 0.1, 0.2, 0.25, 0.5, 1.0, 1.5, 2.0 })
        if (peak <= 0.95 * m)
            return m;
    return 4;
}

double scopeFullScale (const ScopeSources& src, ScopeIndex index)
{
    // Starting above zero means silent or all-non-finite records fall to the smallest scale, 0.1.
    double peak = 1e-9;
    for (size_t chain = 0; chain < 2; ++chain)
    {
        if (! src.shown[chain])
            continue;
        const auto& w = scopeRecord (*src.result[chain], index);
        for (const auto* list : { &w.in, &w.out })
            for (double v : *list)
                if (std::isfinite (v))
                    peak = std::max (peak, std::abs (v));
    }
    return fullScaleFor (peak);
}

std::optional<TimeAxis> scopeTimeAxis (size_t samples, double fs)
{
    if (samples == 0 || ! std::isfinite (fs) || ! (fs > 0))
        return std::nullopt;
    // Example: 960 samples at 48000 Hz span 20 ms with a 2 ms step; 96 samples span 2 ms with a
    // 0.25 ms step.
    const double span = (double) samples * 1000 / fs;
    // A finite but tiny rate can still overflow the span to infinity, so the span is checked
    // again.
    if (! std::isfinite (span) || ! (span > 0))
        return std::nullopt;
    return TimeAxis { span, span > 15 ? 2.0 : span > 4 ? 0.5 : 0.25 };
}

juce::String scopeTimeLabel (double ms, double stepMs)
{
    const int decimals = labelDecimalsAtLeast (ms < 1 ? 2 : 1, stepMs);
    return juce::String (zeroWithoutSign (ms, decimals), decimals);
}

std::vector<double> sampleTimes (size_t n, double fs)
{
    std::vector<double> t (n);
    // Each time is computed from k rather than summed, so no rounding drift builds up along the
    // record.
    for (size_t k = 0; k < n; ++k)
        t[k] = (double) k * 1000 / fs;
    return t;
}

Plot transferPlot (float width, float height, double fullScale)
{
    const auto standard = standardPlotRect (width, height);
    // The side fits both the standard plot height and the width less 120 px, so the square always
    // fits and stays square.
    const float side = std::min (standard.getHeight(), width - 120);
    Plot p;
    p.x = (width - side) / 2;
    p.y = standard.getY();
    p.w = p.h = side;
    // Symmetric limits put the 1:1 line on the square's diagonal.
    p.xMin = p.yMin = -fullScale;
    p.xMax = p.yMax = fullScale;
    return p;
}

size_t transferPoints (const ScopeWave& w)
{
    if (w.period <= 0)
        return 0;
    // Example: a period of 48 asks for 49 points, fewer if either list is shorter. A period of
    // zero or less gives 0.
    return std::min ({ (size_t) w.period + 1, w.in.size(), w.out.size() });
}

std::vector<ColouredText> scopeLatencyTexts (const State& st, bool diff, Lang lang)
{
    std::vector<ColouredText> out;
    const auto entry = [&] (const ChainResult* r, const juce::String& name, unsigned rgb)
    {
        if (r != nullptr && r->hasScope)
        {
            // No unit after a latency that could not be measured.
            const auto samples = latencyText (r->scopeLatency, lang);
            out.push_back ({ name + " " + (r->scopeLatency ? samples + " " + tr (lang, "u.smp") : samples), rgb });
        }
    };
    const auto results = tabResults (st, diff);
    // B is added first because the line is laid out from the right.
    entry (results[1], "B", kSecondary);
    entry (results[0], chainALabel (diff), kAccent);
    return out;
}

juce::String scopeLatencyCaption (Lang lang)
{
    return tr (lang, "sc.lat", { juce::String() }).trimEnd();
}

} // namespace kelvo::ui
