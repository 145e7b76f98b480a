// The impulse-response tab: what it shows worked out without drawing (axis, RT60 texts, band
// legend), and what it draws on the recording canvas, including results that are empty,
// partial or of unequal lengths.
#include "IrPicture.h"
#include "IrTab.h"
#include "Palette.h"
#include "RecordingTab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelvo::ui
{
namespace
{

using test::Drawn;
using test::RecordingCanvas;
using test::rgbOf;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const juce::String kMinus (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
const juce::String kEnDash (juce::CharPointer_UTF8 ("\xe2\x80\x93"));

/** An exponential decay of the given RT60 sampled every `dt` up to `length`: -60 dB at rt60. */
Decay decay (double band, double rt60, double length, double dt = 0.01)
{
    Decay d { band, rt60, 30, {}, {} };
    for (double t = 0; t < length - 1e-9; t += dt)
    {
        d.t.push_back (t);
        d.edc_db.push_back (-60 * t / rt60);
    }
    return d;
}

/** A result with IR data: envelope and broadband decay of `rt60`, and one octave band per
    entry of `bandRt` from 125 Hz up. */
SharedResult madeIr (double length, double rt60, std::vector<double> bandRt = {})
{
    auto r = std::make_shared<ChainResult>();
    r->ir.valid = true;
    r->ir.length = length;
    r->ir.broad = decay (0, rt60, length);
    const auto env = decay (0, rt60, length, 0.005);
    r->ir.env_t = env.t;
    r->ir.env_db = env.edc_db;
    double band = 125;
    for (double rt : bandRt)
    {
        r->ir.bands.push_back (decay (band, rt, length));
        band *= 2;
    }
    return r;
}

TEST (IrPicture, RtTexts)
{
    struct Case { double rt60; int from; Lang lang; const char* want; };
    const Case cases[] = {
        { 1.2008746, 30, kEnglish, "RT60 1.20 s (T30)" },
        { 0.655, 20, kEnglish, "RT60 0.66 s (T20)" }, // half away from zero
        { 1.2, 30, kRussian, "RT60 1.20 \xd1\x81 (T30)" },
        { -1, 0, kEnglish, "RT60 undetermined" },
        { 0, 30, kEnglish, "RT60 undetermined" },
        { kNaN, 30, kEnglish, "RT60 undetermined" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (rtText ({ 0, c.rt60, c.from, {}, {} }, c.lang), juce::String (juce::CharPointer_UTF8 (c.want))) << c.rt60;
}

TEST (IrPicture, BandLegendTexts)
{
    struct Case { double band; const char* want; };
    const Case frequencies[] = {
        { 125, "125 Hz" }, { 62.5, "62 Hz" }, { 999.9, "999 Hz" }, { 1000, "1 kHz" },
        { 8000, "8 kHz" }, { 16000, "16 kHz" }, { 1999, "1 kHz" }, // truncated, not rounded
    };
    for (const auto& c : frequencies)
        EXPECT_EQ (bandFrequencyText (c.band, kEnglish), c.want) << c.band;
    EXPECT_EQ (bandFrequencyText (250, kRussian), juce::String (juce::CharPointer_UTF8 ("250 \xd0\x93\xd1\x86")));
    EXPECT_EQ (bandFrequencyText (kNaN, kEnglish), "nan kHz"); // written, not cast

    EXPECT_EQ (bandRtText (1.181257, kEnglish), "1.18 s");
    for (double none : { 0.0, -1.0, kNaN })
        EXPECT_EQ (bandRtText (none, kEnglish), kEnDash) << none;

    const unsigned greys[] = { 0x23272A, 0x3A3F44, 0x4E5459, 0x666C71, 0x80868B, 0x969CA0, 0xA7ACB0 };
    for (size_t i = 0; i < kMaxIrBands; ++i)
        EXPECT_EQ (bandColour (i), greys[i]) << i;
}

TEST (IrPicture, TimeAxisRunsToTheLongestResult)
{
    struct Case { const char* what; double lengthA, lengthB; bool validB, diff; double span, step; };
    const Case cases[] = {
        { "2.5 s and 4 s", 2.5, 4, true, false, 4, 0.5 },
        { "3 s does not exceed 3", 3, 0, false, false, 3, 0.25 },
        { "B's IR data not read: its length does not count", 2, 10, false, false, 2, 0.25 },
        { "A-B mode leaves B out", 2, 10, true, true, 2, 0.25 },
        { "every length 0: one second", 0, 0, true, false, 1, 0.25 },
        { "a length that is no number counts for nothing", kNaN, 1.5, true, false, 1.5, 0.25 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        State st;
        st.results[kTargetA] = madeIr (c.lengthA, 1);
        auto b = std::make_shared<ChainResult> (*madeIr (c.lengthB, 1));
        b->ir.valid = c.validB;
        st.results[kTargetB] = b;
        const double span = irTimeSpan (irSources (st, c.diff));
        EXPECT_EQ (span, c.span);
        EXPECT_EQ (irTimeStep (span), c.step);
    }
}

// One decimal on the 0.5 s grid; two on the 0.25 s grid, where one decimal would read
// 0.0, 0.3, 0.5, 0.8.
TEST (IrPicture, TimeLabelsReadTheirTicksExactly)
{
    struct Case { double t, step; const char* text; };
    const Case cases[] = {
        { 0, 0.25, "0.00" }, { 0.25, 0.25, "0.25" }, { 0.5, 0.25, "0.50" }, { 0.75, 0.25, "0.75" },
        { 3, 0.25, "3.00" },
        { 0, 0.5, "0.0" }, { 0.5, 0.5, "0.5" }, { 1, 0.5, "1.0" }, { 4, 0.5, "4.0" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (irTimeLabel (c.t, c.step), c.text) << c.t << " s on a " << c.step << " s grid";
}

TEST (IrPicture, DecayBelowTheFloorBecomesGaps)
{
    const auto out = belowFloorAsGaps ({ -99.9, -100, -100.1, -999, kNaN, 7 });
    ASSERT_EQ (out.size(), 6u);
    EXPECT_EQ (out[0], -99.9);
    EXPECT_EQ (out[1], -100);
    EXPECT_TRUE (std::isnan (out[2]) && std::isnan (out[3]) && std::isnan (out[4]));
    EXPECT_EQ (out[5], 7); // above the top: the curve clamps it
}

// "No output" is what the result's flag says, whatever its decay's values look like.
TEST (IrPicture, BroadbandTextByTheFlag)
{
    IrData ir;
    ir.broad = { 0, -1, 0, { 0.0 }, { -300.0 } };
    EXPECT_EQ (broadText (ir, false, kEnglish), "RT60 undetermined");
    ir.belowFloor = true;
    EXPECT_EQ (broadText (ir, false, kEnglish), "no output");
    EXPECT_EQ (broadText (ir, true, kEnglish), "difference below the detection floor");
    ir.broad = { 0, 1.2, 30, { 0.0 }, { 0.0 } };
    EXPECT_EQ (broadText (ir, false, kEnglish), "no output");
}

TEST (IrPicture, ReadoutsAndTheOctaveViewsChain)
{
    State st;
    st.lang = kEnglish;
    st.results[kTargetA] = madeIr (2, 1.2);
    st.results[kTargetB] = madeIr (2, 0.5);
    st.showA = st.showB = false; // the readouts do not follow the show flags

    const auto both = decayReadouts (irSources (st, false), false, kEnglish);
    ASSERT_EQ (both.size(), 2u);
    EXPECT_EQ (both[0].text, "B: RT60 0.50 s (T30)");
    EXPECT_EQ (both[0].colour, kSecondary);
    EXPECT_EQ (both[1].text, "A: RT60 1.20 s (T30)");
    EXPECT_EQ (both[1].colour, kAccent);

    const auto diff = decayReadouts (irSources (st, true), true, kEnglish);
    ASSERT_EQ (diff.size(), 1u);
    EXPECT_EQ (diff[0].text, "A" + kMinus + "B: RT60 1.20 s (T30)");

    const auto src = irSources (st, false);
    EXPECT_EQ (octaveResult (src, 0), st.results[kTargetA].get());
    EXPECT_EQ (octaveResult (src, 1), st.results[kTargetB].get());
    EXPECT_EQ (octaveResult (src, 2), st.results[kTargetB].get()); // as the readout's "B: "
    EXPECT_EQ (octaveResult (irSources (st, true), 1), nullptr);
    EXPECT_EQ (octaveReadout (st.results[kTargetA]->ir, 0, kEnglish).colour, kAccent);
    EXPECT_EQ (octaveReadout (st.results[kTargetA]->ir, 0, kEnglish).text, "A: RT60 1.20 s (T30)");
    // In A-B mode the difference holds A's place and goes by its own name.
    EXPECT_EQ (octaveReadout (st.results[kTargetA]->ir, 0, kEnglish, true).text, "A" + kMinus + "B: RT60 1.20 s (T30)");
    EXPECT_EQ (octaveReadout (st.results[kTargetB]->ir, 1, kEnglish).text, "B: RT60 0.50 s (T30)");
    EXPECT_EQ (octaveReadout (st.results[kTargetB]->ir, 1, kEnglish).colour, kSecondary);
}

//==============================================================================
/** The plot area of a 1280 x 800 window. */
struct IrTab : test::RecordingTab
{
    IrTab() : RecordingTab ([] (Frame& f) { drawIr (f); }) {}

    static constexpr float kW = 1020, kH = 800;

    /** Texts whose right end lies at x (within 2.5 px: glyph quads reach a little beyond the
        advance). */
    std::vector<Drawn> textsEndingAt (float x) const
    {
        std::vector<Drawn> out;
        for (const auto& t : canvas.of (Drawn::Kind::text))
            if (std::abs (t.bounds.getRight() - x) < 2.5f)
                out.push_back (t);
        return out;
    }

    Plot plot (double span) const { return irPlot (kW, kH, span); }
};

const std::vector<Act> kLevelAndChannel { Act::Level, Act::Level, Act::Level, Act::Level, Act::Level, Act::Level,
                                          Act::Channel, Act::Channel, Act::Channel, Act::Channel };

std::vector<Act> header (std::vector<Act> first)
{
    first.insert (first.begin(), { Act::IrView, Act::IrView });
    first.insert (first.end(), kLevelAndChannel.begin(), kLevelAndChannel.end());
    return first;
}

const auto kDecayHeader = header ({ Act::LegendA, Act::LegendB, Act::LegendDiff });
const auto kOctaveHeader = header ({ Act::Chain, Act::Chain });

// Empty and partial results of every shape draw without reading past a list: what each
// draws, and that the header is always there.
TEST_F (IrTab, EmptyAndPartialResults)
{
    const auto withIr = [] (std::function<void (IrData&)> change)
    {
        auto r = std::make_shared<ChainResult> (*madeIr (2, 1, { 1, 1 }));
        change (r->ir);
        return SharedResult (r);
    };
    struct Case
    {
        const char* what;
        SharedResult a, b;
        int irView, viewChain;
        bool diff;
        bool emptyPicture;   // the empty message is drawn
        int schroederCurves; // broadband or band curves drawn
    };
    const Case cases[] = {
        { "no results", nullptr, nullptr, 0, 0, false, true, 0 },
        { "no results, octave view", nullptr, nullptr, 1, 0, false, true, 0 },
        { "a result without IR data", std::make_shared<ChainResult>(), nullptr, 0, 0, false, true, 0 },
        { "IR data with every list empty", withIr ([] (IrData& ir) { ir = IrData(); ir.valid = true; }), nullptr, 0, 0, false, false, 0 },
        { "envelope times longer than its levels", withIr ([] (IrData& ir) { ir.env_db.resize (3); }), nullptr, 0, 0, false, false, 1 },
        { "broadband times shorter than its levels", withIr ([] (IrData& ir) { ir.broad.t.resize (5); }), nullptr, 0, 0, false, false, 1 },
        { "one point only", withIr ([] (IrData& ir) { ir.broad.t.resize (1); ir.broad.edc_db.resize (1); }), nullptr, 0, 0, false, false, 0 },
        { "octave view, no bands", withIr ([] (IrData& ir) { ir.bands.clear(); }), nullptr, 1, 0, false, false, 0 },
        { "octave view, a band's lists of unequal length", withIr ([] (IrData& ir) { ir.bands[1].edc_db.resize (2); }), nullptr, 1, 0, false, false, 2 },
        { "octave view of B, B absent", madeIr (2, 1, { 1 }), nullptr, 1, 1, false, true, 0 },
        { "octave view of B in A-B mode", madeIr (2, 1, { 1 }), madeIr (2, 1, { 1 }), 1, 1, true, true, 0 },
        { "octave view of B, only B", nullptr, madeIr (2, 1, { 1, 1, 1 }), 1, 1, false, false, 3 },
        { "decay view, only B", nullptr, madeIr (2, 1), 0, 0, false, false, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        frame.st.results = { c.a, c.b, nullptr };
        frame.st.irView = c.irView;
        frame.st.viewChain = c.viewChain;
        frame.diff = c.diff;
        draw();
        EXPECT_EQ (acts(), c.irView == 1 ? kOctaveHeader : kDecayHeader);
        // The empty message: 14 px text centred in the plot band.
        int messages = 0;
        for (const auto& t : canvas.of (Drawn::Kind::text))
            messages += std::abs (t.bounds.getCentreX() - kW / 2) < 3 && std::abs (t.bounds.getCentreY() - (kH - 34 + 52) / 2 + 4) < 8
                          && t.bounds.getWidth() > 200 ? 1 : 0;
        EXPECT_EQ (messages, c.emptyPicture ? 1 : 0);
        int curves = 0;
        for (const auto& s : canvas.of (Drawn::Kind::stroke))
            curves += (s.strokeWidth == 2 || s.strokeWidth == 1.5f) && std::abs (s.colour.a - 1) < 1e-3 ? 1 : 0;
        EXPECT_EQ (curves, c.schroederCurves);
    }
}

TEST_F (IrTab, DecayViewCurvesReadoutsAndCaption)
{
    frame.st.results[kTargetA] = madeIr (2.5, 1.2);
    frame.st.results[kTargetB] = madeIr (4, 0.8);
    draw();
    EXPECT_EQ (acts(), kDecayHeader);
    // Selected: decay, A, B, level -12, channel L.
    EXPECT_EQ (count (Drawn::Kind::fill, kSelected), 5);

    // Each chain: the envelope thin and translucent, the Schroeder curve 2 px; B before A.
    EXPECT_EQ (count (Drawn::Kind::stroke, kAccent, 60, 1), 1);
    EXPECT_EQ (count (Drawn::Kind::stroke, kChainB, 60, 1), 1);
    EXPECT_EQ (count (Drawn::Kind::stroke, kAccent, 255, 2), 1);
    EXPECT_EQ (count (Drawn::Kind::stroke, kChainB, 255, 2), 1);
    const auto strokes = canvas.of (Drawn::Kind::stroke);
    const auto first = [&] (unsigned rgb)
    {
        for (size_t i = 0; i < strokes.size(); ++i)
            if (rgbOf (strokes[i].colour) == rgb)
                return i;
        return strokes.size();
    };
    EXPECT_LT (first (kChainB), first (kAccent));

    // The time axis runs to 4 s in 0.5 s steps: 7 inner lines; -80 .. 0 dB: 5 lines.
    EXPECT_EQ (count (Drawn::Kind::stroke, kGridMajor), 7 + 5);

    // A's decay (RT60 1.2 s over 2.5 s) ends at -125 dB: below -100 dB it is a gap, so the
    // curve ends at 2 s (-100 dB) on the bottom edge instead of running on along it.
    const auto p = plot (4);
    for (const auto& s : strokes)
        if (rgbOf (s.colour) == kAccent && s.strokeWidth == 2)
        {
            EXPECT_NEAR (s.bounds.getRight(), plotX (p, 2.0), 3.5); // the last point at or above -100 dB, the line's cap
            EXPECT_LT (s.bounds.getBottom(), p.y + p.h + 1.5f);
            EXPECT_NEAR (s.bounds.getY(), plotY (p, 0) - 1, 1.5); // it starts at 0 dB
        }

    // Readouts from the right at baseline 82: B's, then A's 16 px further left.
    const float right = kW - 30;
    const auto bText = "B: " + rtText (frame.st.results[kTargetB]->ir.broad, kEnglish);
    const auto aText = "A: " + rtText (frame.st.results[kTargetA]->ir.broad, kEnglish);
    EXPECT_EQ (aText, "A: RT60 1.20 s (T30)");
    const float bWidth = widthOf ("sans", 12, bText);
    std::vector<Drawn> readoutB, readoutA;
    for (const auto& t : canvas.of (Drawn::Kind::text))
    {
        if (rgbOf (t.colour) == kSecondary && std::abs (t.bounds.getRight() - right) < 2) readoutB.push_back (t);
        if (rgbOf (t.colour) == kAccent && std::abs (t.bounds.getRight() - (right - bWidth - 16)) < 2) readoutA.push_back (t);
    }
    ASSERT_EQ (readoutB.size(), 1u);
    ASSERT_EQ (readoutA.size(), 1u);
    EXPECT_NEAR (readoutB[0].bounds.getWidth(), bWidth, 2);
    EXPECT_NEAR (readoutA[0].bounds.getWidth(), widthOf ("sans", 12, aText), 2);
    EXPECT_NEAR (readoutA[0].bounds.getBottom(), 82, 4);
    // The caption under them, in the label colour.
    int captions = 0;
    for (const auto& t : textsEndingAt (right))
        captions += rgbOf (t.colour) == kLabel && std::abs (t.bounds.getWidth() - widthOf ("sans", 11, "Schroeder curve, envelope")) < 3 ? 1 : 0;
    EXPECT_EQ (captions, 1);
}

TEST_F (IrTab, HiddenChainsKeepTheirReadouts)
{
    frame.st.results[kTargetA] = madeIr (2, 1.2);
    frame.st.results[kTargetB] = madeIr (2, 0.8);
    frame.st.showA = frame.st.showB = false;
    draw();
    // Not the empty state: grid, readouts and caption, but no curves.
    EXPECT_EQ (count (Drawn::Kind::stroke, kAccent), 0);
    EXPECT_EQ (count (Drawn::Kind::stroke, kChainB), 0);
    EXPECT_EQ (count (Drawn::Kind::text, kAccent), 1);
    EXPECT_EQ (count (Drawn::Kind::text, kSecondary), 1);
    EXPECT_EQ (count (Drawn::Kind::fill, kSelected), 3); // decay, level, channel
}

TEST_F (IrTab, DifferenceReplacesChainA)
{
    frame.st.results[kTargetA] = madeIr (2, 1.2);
    frame.st.results[kTargetB] = madeIr (2, 0.8); // not drawn in A-B mode
    frame.diff = true;
    draw();
    EXPECT_EQ (count (Drawn::Kind::stroke, kChainB), 0);
    EXPECT_EQ (count (Drawn::Kind::stroke, kAccent, 255, 2), 1);
    EXPECT_EQ (count (Drawn::Kind::text, kSecondary), 0);
    const auto a = textsEndingAt (kW - 30);
    ASSERT_FALSE (a.empty());
    EXPECT_NEAR (a[0].bounds.getWidth(), widthOf ("sans", 12, "A" + kMinus + "B: RT60 1.20 s (T30)"), 2);
    EXPECT_EQ (count (Drawn::Kind::fill, kSelected), 4); // decay, A-B, level, channel
}

TEST_F (IrTab, OctaveViewNamesTheDifference)
{
    // In A-B mode the chain switch's first segment and the broadband readout say "A-B".
    frame.st.results[kTargetA] = madeIr (2, 1.2);
    frame.st.irView = 1;
    frame.diff = true;
    draw();
    EXPECT_EQ (acts(), kOctaveHeader);
    EXPECT_FLOAT_EQ (hits[2].area.getWidth(), widthOf ("sans", 11, "A" + kMinus + "B") + 14);
    const auto readout = textsEndingAt (kW - 30);
    ASSERT_FALSE (readout.empty());
    EXPECT_NEAR (readout[0].bounds.getWidth(), widthOf ("sans", 12, "A" + kMinus + "B: RT60 1.20 s (T30)"), 2);
}

TEST_F (IrTab, OctaveViewDrawsAtMostSevenBands)
{
    frame.st.results[kTargetA] = madeIr (3, 1.2, { 1.5, 1.4, 1.3, 1.2, 1.1, 1.0, 0.9, 0.8, 0.7 }); // nine bands
    frame.st.irView = 1;
    draw();
    EXPECT_EQ (acts(), kOctaveHeader);
    EXPECT_EQ (count (Drawn::Kind::fill, kSelected), 4); // octaves, A, level, channel

    for (size_t i = 0; i < kMaxIrBands; ++i)
        EXPECT_EQ (count (Drawn::Kind::stroke, bandColour (i), 255, 1.5f), 1) << i;
    int bandCurves = 0;
    for (const auto& s : canvas.of (Drawn::Kind::stroke))
        bandCurves += s.strokeWidth == 1.5f ? 1 : 0;
    EXPECT_EQ (bandCurves, 7);
    // 3 s does not exceed 3: 0.25 s steps, 11 inner lines, and 5 level lines.
    EXPECT_EQ (count (Drawn::Kind::stroke, kGridMajor), 11 + 5);

    // The legend: seven lines 16 px apart, RT60 right-aligned and the frequency 70 px left of
    // it. Its own place (from baseline 106, RT60 at W - 30) lies across the plot's top and right
    // borders, so the block stands in the plot's top right corner, 4 px inside: its rectangle
    // (2 px round the texts, 11 above the first baseline) moves 32 px left and 23 px down.
    const auto rtTexts = textsEndingAt (kW - 62);
    const auto freqTexts = textsEndingAt (kW - 132);
    std::vector<Drawn> rtLines, freqLines;
    for (const auto& t : rtTexts)
        if (t.bounds.getY() > 114) rtLines.push_back (t);
    for (const auto& t : freqTexts)
        if (t.bounds.getY() > 114 && t.bounds.getY() < 129 + 7 * 16) freqLines.push_back (t);
    ASSERT_EQ (rtLines.size(), 7u);
    ASSERT_EQ (freqLines.size(), 7u);
    for (size_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ (rgbOf (rtLines[i].colour), bandColour (i));
        EXPECT_NEAR (rtLines[i].bounds.getBottom(), 129 + 16 * (float) i, 4);
        EXPECT_NEAR (freqLines[i].bounds.getBottom(), rtLines[i].bounds.getBottom(), 4);
        EXPECT_NEAR (rtLines[i].bounds.getWidth(), widthOf ("sans", 11, bandRtText (1.5 - 0.1 * (double) i, kEnglish)), 2);
        EXPECT_NEAR (freqLines[i].bounds.getWidth(), widthOf ("sans", 11, bandFrequencyText (125 * std::pow (2, i), kEnglish)), 2);
    }
    const auto rts = textsEndingAt (kW - 30);
    // The broadband readout, "A: " and the accent colour.
    int broad = 0;
    for (const auto& t : rts)
        broad += rgbOf (t.colour) == kAccent && std::abs (t.bounds.getWidth() - widthOf ("sans", 12, "A: RT60 1.20 s (T30)")) < 2 ? 1 : 0;
    EXPECT_EQ (broad, 1);
}

TEST_F (IrTab, OctaveViewOfAMissingChainIsEmptyOverTheGrid)
{
    frame.st.results[kTargetA] = madeIr (2, 1.2, { 1 });
    frame.st.irView = 1;
    frame.st.viewChain = 1;
    frame.diff = true; // B absent
    draw();
    EXPECT_EQ (acts(), kOctaveHeader);
    EXPECT_EQ (count (Drawn::Kind::stroke, kGridMajor), 7 + 5); // the grid is there, under the empty plot
    EXPECT_EQ (count (Drawn::Kind::fill, kSelected), 4);        // octaves, B, level, channel
    EXPECT_EQ (count (Drawn::Kind::stroke, bandColour (0), 255, 1.5f), 0);
}

} // namespace
} // namespace kelvo::ui
