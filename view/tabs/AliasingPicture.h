#pragma once

#include "Frame.h"
#include "Plot.h"

#include <optional>
#include <vector>

/** What the aliasing tab shows, worked out from the frame's State without drawing: which
    tone of which chain, the vertical range, the drawn products and the picked one, and the
    texts of the readout and the summary. */
namespace kelvo::ui
{

/** The three pictures of the tab. */
enum class AliasingCase
{
    empty,  // no result for the chosen chain, or one without tones
    noTone, // the result lacks the chosen tone
    data    // the spectrum of the chosen tone
};

/** The chosen chain's result (viewChain 1: B, none in A-B mode; any other value: A) and the
    picture it gives with the State's aliasTone. */
struct AliasingSource
{
    const ChainResult* result = nullptr;
    AliasingCase picture = AliasingCase::empty;
    const ToneRow* tone = nullptr; // the chosen tone in the data picture
};

AliasingSource aliasingSource (const State& st, bool diff);

/** The plot's vertical range. */
struct AliasingRange
{
    double bottom = -10, top = 10, step = 10;
};

/** The lowest of 0 and the spectrum up to 20 kHz (gaps skipped), not below -200 dB, rounded
    out by niceRange with steps 10, 20, 30 dB; the top reaches at least +10 dB. A tone below
    the detection floor has no spectrum to draw: the range of one that never drops below 0. */
AliasingRange aliasingRange (const ToneRow& tone);

/** Where a bar at frequency f starts: the lowest of 0 dB and the spectrum within
    |ln(spec_f / f)| < 0.03 of it, so that a bar rises from the spectrum's local dip. */
double barBase (const Series& spectrum, double f);

/** A product drawn as a bar, with its pixel x. */
struct DrawnProduct
{
    size_t index = 0; // into the tone's products
    float x = 0;      // 60 + ln(f / 20) / ln(1000) * w, not snapped
};

/** The products drawn, in list order: those from 20 Hz to 20 kHz at or above the plot's
    bottom, at most 30. */
std::vector<DrawnProduct> drawnProducts (const ToneRow& tone, const Plot& plot);

/** The product the cursor reads: the drawn product nearest to the pointer's x, within
    12 px, while the pointer is over the plot (pointerOverPlot); else the first aliased
    product from 20 Hz to 20 kHz in the list (drawn or not); else none. An index into the
    tone's products. */
std::optional<size_t> cursorProduct (const ToneRow& tone, const std::vector<DrawnProduct>& drawn, const Plot& plot,
                                     float height, float mouseX, float mouseY);

/** The readout of one measure: the value with 1 decimal and dB when detected, else
    "< limit dB". */
juce::String aliasingMeasureText (bool detected, double value, double limit, Lang lang);

/** The summary line: the chain's name, the tone in kilohertz and its THD (an en dash when
    no harmonic lies in band) and aliasing ("A, 1.00 kHz: THD -56.6 dB, aliasing < -156.1 dB");
    for a tone below the detection floor the words for it instead of figures (noOutputText).
    A's place holds the difference in A-B mode (`diff`), and the line names it "A-B". */
juce::String aliasingSummary (const ToneRow& tone, bool chainB, Lang lang, bool diff = false);

/** The label of a product's readout row: "H3, harmonic", or "H27 -> 21.01 kHz, aliased". */
juce::String productLabel (const Product& p, Lang lang);

} // namespace kelvo::ui
