/*
 * Works out, without drawing, what the impulse-response tab needs from the State's results.
 * irSources picks the A and B places, and hasIr gates every later step. irTimeSpan and irPlot
 * build the linear time axis. The text helpers turn decays and bands into readout and legend
 * strings. Both readout builders go through broadText, so a response below the detection floor
 * replaces the RT60 text in both views.
 */
#include "IrPicture.h"

#include "Decibels.h"
#include "LinearPicture.h"
#include "Num.h"
#include "Palette.h"
#include "TabMarks.h"
#include "Ticks.h"

#include <array>
#include <cmath>

namespace kelvo::ui
{

IrSources irSources (const State& st, bool diff)
{
    const auto results = tabResults (st, diff);
    return { results[0], results[1] };
}

bool hasIr (const ChainResult* r)
{
    return r != nullptr && r->ir.valid;
}

std::vector<double> belowFloorAsGaps (const std::vector<double>& db)
{
    std::vector<double> out (db);
    // A value exactly at the floor stays, and a NaN stays NaN, since a comparison with NaN is
    // false.
    for (auto& v : out)
        if (v < kLowestDecayShownDb)
            v = std::nan ("");
    return out;
}

double irTimeSpan (const IrSources& src)
{
    double span = 0;
    // Example: A of 2.4 s and B with a NaN length gives 2.4. A missing and B of 0 gives the 1.0
    // fallback.
    for (const auto* r : { src.a, src.b })
        if (hasIr (r) && std::isfinite (r->ir.length) && r->ir.length > span)
            span = r->ir.length;
    return span > 0 ? span : 1.0;
}

Plot irPlot (float width, float height, double span)
{
    auto plot = standardPlot (width, height);
    plot.yMin = kLowestDecayShownDb;
    plot.yMax = kIrTopDb;
    plot.logX = false;
    plot.xMin = 0;
    plot.xMax = span;
    return plot;
}

double irTimeStep (double span)
{
    // Example: a span of exactly 3 gives 0.25 s; a span of 3.2 gives 0.5 s.
    return span > 3 ? 0.5 : 0.25;
}

juce::String irTimeLabel (double t, double step)
{
    return num (t, labelDecimalsAtLeast (1, step));
}

juce::String rtText (const Decay& d, Lang lang)
{
    // A zero, negative or NaN RT60 fails this test and gets the undetermined text.
    if (d.rt60 > 0)
        return tr (lang, "ir.rt", { num (d.rt60, 2), juce::String (d.rt_from) });
    return tr (lang, "ir.nort");
}

juce::String broadText (const IrData& ir, bool difference, Lang lang)
{
    // The below-floor flag wins over any RT60 the decay may hold.
    return ir.belowFloor ? noOutputText (difference, lang) : rtText (ir.broad, lang);
}

std::vector<IrReadout> decayReadouts (const IrSources& src, bool diff, Lang lang)
{
    std::vector<IrReadout> out;
    // B is pushed first; the caller places each next readout left of the previous one, so B ends
    // up rightmost.
    if (hasIr (src.b))
        out.push_back ({ "B: " + broadText (src.b->ir, false, lang), kSecondary });
    if (hasIr (src.a))
        out.push_back ({ chainALabel (diff) + ": " + broadText (src.a->ir, diff, lang), kAccent });
    return out;
}

const ChainResult* octaveResult (const IrSources& src, int viewChain)
{
    return viewChain == 0 ? src.a : src.b;
}

IrReadout octaveReadout (const IrData& ir, int viewChain, Lang lang, bool diff)
{
    const bool a = viewChain == 0;
    // The difference wording is used only for A's place in A-B mode; B never gets it.
    return { (a ? chainALabel (diff) : juce::String ("B")) + ": " + broadText (ir, a && diff, lang), a ? kAccent : kSecondary };
}

unsigned bandColour (size_t i)
{
    static constexpr std::array<unsigned, kMaxIrBands> kBands { kInk, kChainB, kSecondary, 0x666C71, kLabel, 0x969CA0, kMuted };
    // An index past the table clamps to its last entry. The octave view stops at kMaxIrBands, so
    // each drawn band gets its own grey.
    return kBands[std::min (i, kBands.size() - 1)];
}

juce::String bandFrequencyText (double band, Lang lang)
{
    // std::trunc, not a cast: a band the tool wrote as null (NaN) reads "nan" instead of being
    // undefined behaviour.
    if (band < 1000)
        return num (std::trunc (band), 0) + " " + tr (lang, "u.Hz");
    // Example: 1500 Hz gives "1 kHz", and 999.9 Hz gives "999 Hz".
    return num (std::trunc (band / 1000), 0) + " " + tr (lang, "u.kHz");
}

juce::String bandRtText (double rt60, Lang lang)
{
    if (rt60 > 0)
        return num (rt60, 2) + " " + tr (lang, "dyn.s");
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93"));
}

} // namespace kelvo::ui
