// What the aliasing tab shows, without drawing: which tone of which chain, the range rule,
// the bars, the cursor's product and the texts.
#include "AliasingPicture.h"
#include "HarmonicsResults.h"
#include "TabMarks.h"

#include <gtest/gtest.h>

namespace kelvo::ui
{
namespace
{

using test::kGap;
using test::madeTone;
using test::madeTones;

const juce::String kDash (juce::CharPointer_UTF8 ("\xe2\x80\x93"));
const juce::String kMinus (juce::CharPointer_UTF8 ("\xe2\x88\x92"));

Plot plotFor (const AliasingRange& range)
{
    return { 60, 114, 904, 616, range.bottom, range.top, true, 20, 20000 };
}

TEST (AliasingSource, ChainAndToneChooseThePicture)
{
    const auto a = madeTones (-120, {});
    const auto b = madeTones (-100, {});
    struct Case
    {
        const char* name;
        int viewChain, aliasTone;
        bool diff;
        bool withA, withB;
        AliasingCase picture;
        const ChainResult* result;
        double toneFreq;
    };
    const Case cases[] = {
        { "A, 5 kHz", 0, 2, false, true, true, AliasingCase::data, a.get(), 5000 },
        { "B, 1 kHz", 1, 1, false, true, true, AliasingCase::data, b.get(), 1000 },
        { "A, 10 kHz", 0, 3, false, true, true, AliasingCase::data, a.get(), 10000 },
        { "no result", 0, 2, false, false, true, AliasingCase::empty, nullptr, 0 },
        // Comparing A-B: B has no result, so choosing B shows the empty picture.
        { "B while comparing", 1, 2, true, true, true, AliasingCase::empty, nullptr, 0 },
        { "A-B", 0, 2, true, true, false, AliasingCase::data, a.get(), 5000 },
        { "tone past the list", 0, 4, false, true, true, AliasingCase::noTone, a.get(), 0 },
        { "negative tone", 0, -1, false, true, true, AliasingCase::noTone, a.get(), 0 },
        // Any chain other than 1 is A: an odd value never indexes past the results.
        { "odd chain", 7, 2, false, true, true, AliasingCase::data, a.get(), 5000 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        State st;
        st.viewChain = c.viewChain;
        st.aliasTone = c.aliasTone;
        st.results[kTargetA] = c.withA ? a : nullptr;
        st.results[kTargetB] = c.withB ? b : nullptr;
        const auto src = aliasingSource (st, c.diff);
        EXPECT_EQ (src.picture, c.picture);
        EXPECT_EQ (src.result, c.result);
        if (c.picture == AliasingCase::data)
        {
            EXPECT_DOUBLE_EQ (src.tone->freq, c.toneFreq);
        }
    }

    // A result without tones is empty; one with fewer tones lacks the later ones.
    State st;
    st.results[kTargetA] = std::make_shared<ChainResult>();
    EXPECT_EQ (aliasingSource (st, false).picture, AliasingCase::empty);
    auto few = madeTones (-100, {});
    few->tones.resize (2);
    st.results[kTargetA] = few;
    st.aliasTone = 2;
    EXPECT_EQ (aliasingSource (st, false).picture, AliasingCase::noTone);
}

TEST (AliasingRange, LowestSpectrumUpTo20kHzRoundedOutWithTheTopAtLeastTen)
{
    struct Case { const char* name; double floorDb; double bottom, top, step; };
    const Case cases[] = {
        // Steps of 10 and 20 need 14 and 8 divisions, steps of 30 give -150..+30 (6).
        { "reaching -120 dB", -120, -150, 30, 30 },
        // Clamped to -200: no step gives at most 7 divisions, the fallback step is 50.
        { "reaching -500 dB", -500, -250, 50, 50 },
        { "never below -3 dB", -3, -10, 10, 10 },
        // Gaps and the tool's -999 are skipped: only the tone's 0 dB is left.
        { "all -999", -999, -10, 10, 10 },
        { "all gaps", kGap, -10, 10, 10 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto range = aliasingRange (madeTone (1000, c.floorDb, {}));
        EXPECT_DOUBLE_EQ (range.bottom, c.bottom);
        EXPECT_DOUBLE_EQ (range.top, c.top);
        EXPECT_DOUBLE_EQ (range.step, c.step);
    }

    // Above 20 kHz the spectrum does not count.
    auto tone = madeTone (1000, -20, {});
    tone.spec.x.push_back (22000);
    tone.spec.y.push_back (-180);
    EXPECT_DOUBLE_EQ (aliasingRange (tone).bottom, -30);
    // An empty spectrum, or lists of different lengths, read only what both hold.
    tone.spec.y.clear();
    EXPECT_DOUBLE_EQ (aliasingRange (tone).bottom, -10);
}

TEST (AliasingBars, BaseIsTheSpectrumsLocalDipNeverAboveZero)
{
    Series s { { 900, 980, 1000, 1020, 1100 }, { -30, -80, 5, -70, -10 } };
    EXPECT_DOUBLE_EQ (barBase (s, 1000), -80); // 900 and 1100 lie outside +-3 %
    EXPECT_DOUBLE_EQ (barBase (s, 5000), 0);   // nothing near: 0 dB
    EXPECT_DOUBLE_EQ (barBase ({ { 1000 }, { 3 } }, 1000), 0);
    EXPECT_DOUBLE_EQ (barBase ({ { 1000, 1001 }, { -999, kGap } }, 1000), 0);
}

TEST (AliasingBars, AtMostThirtyInBandAboveTheBottomInListOrder)
{
    std::vector<Product> products;
    products.push_back ({ 2, 10, -20, false });      // below 20 Hz
    products.push_back ({ 3, 25000, -20, true });    // above 20 kHz
    products.push_back ({ 4, 3000, -400, true });    // below the bottom
    products.push_back ({ 5, 4000, kGap, true });    // no level
    for (int n = 6; n < 46; ++n)
        products.push_back ({ n, 100.0 * n, -50, n % 2 == 0 });
    const auto tone = madeTone (1000, -120, products);
    const auto plot = plotFor (aliasingRange (tone));
    const auto drawn = drawnProducts (tone, plot);
    ASSERT_EQ (drawn.size(), 30u);
    EXPECT_EQ (drawn.front().index, 4u);
    EXPECT_EQ (drawn.back().index, 33u);
    // Not snapped: 60 + ln(f / 20) / ln(1000) * w.
    EXPECT_FLOAT_EQ (drawn.front().x, 60 + (float) (std::log (600.0 / 20) / std::log (1000.0)) * 904);

    // No pointer: the first aliased product in band, whatever its level, drawn or not.
    EXPECT_EQ (cursorProduct (tone, drawn, plot, 800, -1, -1), std::optional<size_t> (2));
    // The pointer within 12 px of a bar picks the nearest; 12 px or more away, the default.
    const float x = drawn[3].x;
    EXPECT_EQ (cursorProduct (tone, drawn, plot, 800, x + 2, 400), std::optional<size_t> (drawn[3].index));
    auto lone = madeTone (1000, -120, { { 3, 3000, -40, false }, { 5, 12000, -60, true } });
    const auto loneDrawn = drawnProducts (lone, plot);
    const float x3 = loneDrawn[0].x;
    EXPECT_EQ (cursorProduct (lone, loneDrawn, plot, 800, x3 + 11.9f, 400), std::optional<size_t> (0));
    EXPECT_EQ (cursorProduct (lone, loneDrawn, plot, 800, x3 + 12, 400), std::optional<size_t> (1));
    // A clean device: no aliased product, no cursor.
    auto clean = madeTone (1000, -120, { { 2, 2000, -80, false } });
    EXPECT_FALSE (cursorProduct (clean, drawnProducts (clean, plot), plot, 800, -1, -1));
    EXPECT_FALSE (cursorProduct (madeTone (1000, -120, {}), {}, plot, 800, 300, 400));
}

TEST (AliasingTexts, ReadoutSummaryAndProductLabels)
{
    EXPECT_EQ (aliasingMeasureText (true, -56.64, -160, kEnglish), kMinus + "56.6 dB");
    EXPECT_EQ (aliasingMeasureText (false, -200, -156.13, kEnglish), "< " + kMinus + "156.1 dB");

    auto tone = madeTone (999.755859375, -120, {});
    tone.thd_f_db = -56.597;
    tone.aliasing_detected = false;
    tone.aliasing_limit_db = -155.87;
    EXPECT_EQ (aliasingSummary (tone, false, kEnglish),
               "A, 1.00 kHz: THD " + kMinus + "56.6 dB, aliasing < " + kMinus + "155.9 dB");
    // No harmonic in band (the 10 kHz tone): the THD reads as a dash.
    tone.harmonics_in_band = 0;
    EXPECT_EQ (aliasingSummary (tone, true, kEnglish), "B, 1.00 kHz: THD " + kDash + ", aliasing < " + kMinus + "155.9 dB");

    EXPECT_EQ (productLabel ({ 3, 2999.3, -62, false }, kEnglish), "H3, harmonic");
    EXPECT_EQ (productLabel ({ 27, 21007, -52, true }, kEnglish),
               juce::String (juce::CharPointer_UTF8 ("H27 \xe2\x86\x92 21.01 kHz, aliased")));

    // The cursor's frequency: whole hertz (ties to even) below 1 kHz, else kilohertz.
    struct Case { double f; const char* text; };
    for (const auto& c : { Case { 997.6, "998 Hz" }, Case { 1500, "1.50 kHz" }, Case { 999.6, "1000 Hz" },
                           Case { 1000, "1.00 kHz" }, Case { 440.5, "440 Hz" }, Case { 441.5, "442 Hz" } })
        EXPECT_EQ (wholeHertzText (c.f, kEnglish), c.text) << c.f;
}

} // namespace
} // namespace kelvo::ui
