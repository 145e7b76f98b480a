/*
 * Works out the linear tab's content from the State without drawing. linearSources picks the
 * results and sets the drawA and drawB flags. linearCase chooses between the data, empty and flat
 * pictures, and linearRange sizes the vertical axis from the drawn chains. cursorFrequency,
 * valueAtFrequency and linearReadings produce the cursor's readout. latencyTexts builds the
 * latency line, which is a single sentence in A-B mode. linearRange and linearReadings check only
 * drawA and drawB before dereferencing a or b.
 */
#include "LinearPicture.h"

#include "EmptyPlot.h"
#include "Num.h"
#include "Palette.h"
#include "TabMarks.h"

#include <algorithm>
#include <cmath>

namespace kelvo::ui
{

bool hasSweep (const ChainResult* r)
{
    return r != nullptr && ! r->magnitude.x.empty();
}

LinearSources linearSources (const State& st, bool diff)
{
    LinearSources src;
    const auto results = tabResults (st, diff);
    src.a = results[0];
    src.b = results[1];
    // drawA and drawB combine "has a sweep" with the State's show flags, so a hidden chain is
    // neither ranged nor read.
    src.drawA = hasSweep (src.a) && st.showA;
    src.drawB = hasSweep (src.b) && st.showB;
    return src;
}

LinearCase linearCase (const State& st, const LinearSources& src)
{
    // Data wins as soon as either result has a sweep, even when both chains are hidden; the plot
    // is then drawn with no curves.
    if (hasSweep (src.a) || hasSweep (src.b))
        return LinearCase::data;
    return hasActiveChain (st) ? LinearCase::empty : LinearCase::flat;
}

NiceRange linearRange (const LinearSources& src, bool phase)
{
    ValueSpan span;
    const auto take = [&] (const ChainResult& r)
    {
        const auto& freqs = r.magnitude.x;
        const auto& values = phase ? r.phaseResponse.y : r.magnitude.y;
        // The phase series is indexed by the magnitude's frequencies, so the loop stops at
        // whichever list is shorter.
        for (size_t i = 0; i < freqs.size() && i < values.size(); ++i)
            if (freqs[i] >= 20 && freqs[i] <= 20000)
                span.add (values[i]);
    };
    if (src.drawA)
        take (*src.a);
    if (src.drawB)
        take (*src.b);

    const double least = phase ? 10 : 1;
    // Example: magnitude values from -0.3 to 0.4 dB widen to -1..1. Values from -15 to 2 already
    // exceed it and are passed to niceRange as they are.
    const double lo = std::min (span.lo, -least), hi = std::max (span.hi, least);
    if (phase)
        return niceRange (lo, hi, { 10, 15, 30, 45, 90 });
    return niceRange (lo, hi, { 1, 2, 3, 6, 10, 12, 20, 30 });
}

double valueAtFrequency (const std::vector<double>& freqs, const std::vector<double>& values, double f)
{
    const size_t n = std::min (freqs.size(), values.size());
    if (n < 2)
        return std::nan ("");
    size_t k = 1;
    // This finds the first k whose frequency is at least f, but stops at n-1 so that k-1 and k
    // always form a pair. Below the first frequency the first pair is used, and above the last
    // frequency the last pair.
    while (k < n - 1 && f > freqs[k])
        ++k;
    if (! drawable (values[k - 1]) || ! drawable (values[k]))
        return std::nan ("");
    // Example: frequencies 100, 200, 400 with values 0, 6, 6 and f = 300 give k = 2 and t = log
    // 1.5 / log 2 ≈ 0.585. With f = 50 the pair is 100 and 200, t = -1, and the value is
    // extrapolated.
    const double t = (std::log (f) - std::log (freqs[k - 1])) / (std::log (freqs[k]) - std::log (freqs[k - 1]));
    return values[k - 1] + (values[k] - values[k - 1]) * t;
}

bool belowFloorAtFrequency (const std::vector<double>& freqs, const std::vector<bool>& belowFloor, double f)
{
    const size_t n = std::min (freqs.size(), belowFloor.size());
    if (n < 2)
        return false;
    size_t k = 1;
    // This is the same pair search as valueAtFrequency, so the flags checked belong to the two
    // points the reading mixes.
    while (k < n - 1 && f > freqs[k])
        ++k;
    // One flagged endpoint is enough, because the interpolated value draws on both.
    return belowFloor[k - 1] || belowFloor[k];
}

double cursorFrequency (const Plot& plot, float height, float mouseX, float mouseY)
{
    if (pointerOverPlot (plot, height, mouseX, mouseY))
        return 20 * std::pow (1000.0, (double) ((mouseX - plot.x) / plot.w));
    return 1000;
}

std::vector<LinearReading> linearReadings (const LinearSources& src, bool diff, double f)
{
    std::vector<LinearReading> readings;
    const auto read = [&] (const ChainResult& r, const juce::String& label, unsigned curveColour, unsigned textColour)
    {
        // Phase is read on its own frequency list, while the no-output flag is read on the
        // magnitude's.
        readings.push_back ({ label, valueAtFrequency (r.magnitude.x, r.magnitude.y, f),
                              valueAtFrequency (r.phaseResponse.x, r.phaseResponse.y, f), curveColour, textColour,
                              belowFloorAtFrequency (r.magnitude.x, r.magnitudeBelowFloor, f) });
    };
    if (src.drawA)
        read (*src.a, chainALabel (diff), kAccent, kAccent);
    // B's marker takes its curve colour, while its readout row is written in ink.
    if (src.drawB)
        read (*src.b, "B", kChainB, kInk);
    return readings;
}

juce::String cursorFrequencyText (double f, Lang lang)
{
    if (f < 1000)
        return num (f, 1) + " " + tr (lang, "u.Hz");
    return num (f / 1000, 2) + " " + tr (lang, "u.kHz");
}

juce::String readoutValue (double magnitudeDb, double phaseDeg, Lang lang)
{
    return num (magnitudeDb, 2, true) + " " + tr (lang, "u.dB") + "  " + num (phaseDeg, 1, true)
         + juce::String (juce::CharPointer_UTF8 ("\xc2\xb0"));
}

std::vector<LatencyText> latencyTexts (const LinearSources& src, bool diff, Lang lang)
{
    std::vector<LatencyText> texts;
    if (diff)
    {
        if (src.a != nullptr)
            texts.push_back ({ tr (lang, "diff.read", { latencyText (src.a->lat_a, lang),
                                                        latencyText (src.a->lat_b, lang) }),
                               kSecondary });
        // A-B mode skips the per-chain lines entirely and checks only that the result exists, not
        // that it has a sweep.
        return texts;
    }

    const auto add = [&] (const ChainResult* r, const char* letter, bool isB)
    {
        // This tests hasSweep, not drawA, so a chain hidden by its show flag still gets its
        // latency text.
        if (! hasSweep (r))
            return;
        if (std::isnan (r->latency_measured))
        {
            // A response without output has no latency, and nothing to compare with the report.
            texts.push_back ({ juce::String (letter) + " " + tr (lang, "lat.none"), kSecondary });
            return;
        }
        const int reported = r->latency_reported;
        // Compared as doubles: a NaN measurement differs from any report, and no cast of it is made.
        const bool differs = std::round (r->latency_measured) != (double) reported;
        juce::String text = juce::String (letter) + " " + num (r->latency_measured, 2);
        // B always carries the unit, and A carries it only when it differs. Example: A measured
        // 64.2 with 64 reported gives "A 64.20" in the secondary colour; with 0 reported it gives
        // the unit and the reported text, in the accent colour.
        if (isB || differs)
            text << " " << tr (lang, "u.smp");
        if (differs)
            text << " " << tr (lang, "lat.rep", { juce::String (reported) });
        texts.push_back ({ text, differs ? kAccent : kSecondary });
    };
    // B is pushed before A to match the right-to-left order in which the line is drawn.
    add (src.b, "B", true);
    add (src.a, "A", false);
    return texts;
}

} // namespace kelvo::ui
