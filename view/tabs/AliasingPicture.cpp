/*
 * Works out the aliasing tab's picture from a State without drawing anything. aliasingSource
 * chooses the chain's result and tone, aliasingRange gives the vertical range, drawnProducts
 * places the bars on a Plot built from that range, and cursorProduct picks the product the readout
 * shows. The text functions build the summary and the labels. The tab's drawing calls these in
 * that order, so the Plot that drawnProducts and cursorProduct read already carries
 * aliasingRange's bottom.
 */
#include "AliasingPicture.h"

#include "ChainLegend.h"
#include "Decibels.h"
#include "Num.h"
#include "Ranges.h"
#include "TabMarks.h"

#include <algorithm>
#include <cmath>

namespace kelvo::ui
{
namespace
{

constexpr size_t kMaxBars = 30;

bool inBand (double f)
{
    return f >= 20 && f <= 20000;
}

} // namespace

AliasingSource aliasingSource (const State& st, bool diff)
{
    AliasingSource src;
    // In A-B mode the A-B result stands in A's place and B has none.
    if (st.viewChain == 1)
        src.result = diff ? nullptr : st.results[kTargetB].get();
    else
        src.result = st.results[kTargetA].get();
    if (src.result == nullptr || src.result->tones.empty())
        return src;
    // The selector's 1, 2, 3 are positions in the tool's list (100 Hz, 1, 5, 10 kHz); any
    // value outside the list, negative ones included, is a tone the result lacks.
    if (st.aliasTone < 0 || (size_t) st.aliasTone >= src.result->tones.size())
    {
        src.picture = AliasingCase::noTone;
        return src;
    }
    src.picture = AliasingCase::data;
    src.tone = &src.result->tones[(size_t) st.aliasTone];
    return src;
}

AliasingRange aliasingRange (const ToneRow& tone)
{
    double lo = 0;
    const auto& s = tone.spec;
    if (! tone.belowFloor) // no spectrum is drawn, so none of it may widen the range
        for (size_t i = 0; i < s.x.size() && i < s.y.size(); ++i)
            if (s.x[i] <= 20000 && drawable (s.y[i]))
                lo = std::min (lo, s.y[i]);
    // lo starts at 0, so the range always includes 0 dB, and kLowestShownDb bounds it from below
    // so that a deep null cannot stretch the axis.
    lo = std::max (lo, kLowestShownDb);
    const auto nice = niceRange (lo, 0, { 10, 20, 30 });
    // The top is forced to at least +10 dB even when niceRange would stop at 0.
    return { nice.lo, std::max (10.0, nice.hi), nice.step };
}

double barBase (const Series& spectrum, double f)
{
    double base = 0;
    for (size_t i = 0; i < spectrum.x.size() && i < spectrum.y.size(); ++i)
        if (std::abs (std::log (spectrum.x[i] / f)) < 0.03 && drawable (spectrum.y[i]))
            base = std::min (base, spectrum.y[i]);
    return base;
}

std::vector<DrawnProduct> drawnProducts (const ToneRow& tone, const Plot& plot)
{
    std::vector<DrawnProduct> drawn;
    // Products are taken in list order, and the loop stops at kMaxBars drawn bars, so products
    // after the thirtieth drawn one are dropped whatever their level.
    for (size_t i = 0; i < tone.products.size() && drawn.size() < kMaxBars; ++i)
    {
        const auto& p = tone.products[i];
        if (inBand (p.f) && p.db >= plot.yMin)
            drawn.push_back ({ i, plot.x + (float) (std::log (p.f / 20) / std::log (1000.0)) * plot.w });
    }
    return drawn;
}

std::optional<size_t> cursorProduct (const ToneRow& tone, const std::vector<DrawnProduct>& drawn, const Plot& plot,
                                     float height, float mouseX, float mouseY)
{
    if (pointerOverPlot (plot, height, mouseX, mouseY))
    {
        std::optional<size_t> picked;
        // Only bars within 12 px of the pointer count, and a later bar must be strictly nearer to
        // replace an earlier one, so a tie goes to the first in list order.
        float best = 12;
        for (const auto& d : drawn)
        {
            const float distance = std::abs (mouseX - d.x);
            if (distance < best)
            {
                best = distance;
                picked = d.index;
            }
        }
        if (picked)
            return picked;
    }
    // This fallback also runs when the pointer is over the plot but no bar is near enough; it does
    // not check whether the product was drawn.
    for (size_t i = 0; i < tone.products.size(); ++i)
        if (tone.products[i].alias && inBand (tone.products[i].f))
            return i;
    return std::nullopt;
}

juce::String aliasingMeasureText (bool detected, double value, double limit, Lang lang)
{
    if (detected)
        return num (value, 1) + " " + tr (lang, "u.dB");
    return "< " + num (limit, 1) + " " + tr (lang, "u.dB");
}

juce::String aliasingSummary (const ToneRow& tone, bool chainB, Lang lang, bool diff)
{
    const auto head = (chainB ? juce::String ("B") : chainALabel (diff)) + ", " + num (tone.freq / 1000, 2) + " " + tr (lang, "u.kHz")
                    + ": ";
    if (tone.belowFloor)
        return head + noOutputText (diff && ! chainB, lang);
    const auto thd = tone.harmonics_in_band > 0
                   ? aliasingMeasureText (tone.thd_detected, tone.thd_f_db, tone.thd_limit_db, lang)
                   : juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93"));
    const auto aliasing = aliasingMeasureText (tone.aliasing_detected, tone.aliasing_db, tone.aliasing_limit_db, lang);
    return head + tr (lang, "al.read", { thd, aliasing });
}

juce::String productLabel (const Product& p, Lang lang)
{
    if (p.alias)
        return tr (lang, "al.prodA", { juce::String (p.n), wholeHertzText (p.f, lang) });
    return tr (lang, "al.prodH", { juce::String (p.n) });
}

} // namespace kelvo::ui
