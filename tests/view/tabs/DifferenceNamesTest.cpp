// In A-B mode the difference stands in chain A's place, and wherever a tab names the result
// it shows, the name is "A-B", never chain A's: the harmonics tab's keys, cursor rows and
// below-limit labels, the aliasing tab's summary, and the chain selector of the single-chain
// views. The recording canvas keeps no strings, so a text is told by its width; each case
// first draws the same result as chain A's, which must read "A", so that the widths tell.
#include "AliasingPicture.h"
#include "AliasingTab.h"
#include "HarmonicsPicture.h"
#include "HarmonicsResults.h"
#include "HarmonicsTab.h"
#include "ImdResults.h"
#include "ImdTab.h"
#include "Palette.h"
#include "RecordingTab.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kelvo::ui
{
namespace
{

const juce::String kAB = juce::String (juce::CharPointer_UTF8 ("A\xe2\x88\x92" "B"));

struct DifferenceNames : test::RecordingTab
{
    /** Shows `result` in A's place: as chain A's, or in A-B mode as the difference. */
    void show (const std::shared_ptr<const ChainResult>& result, bool diff)
    {
        frame.st.results = { result, nullptr, nullptr };
        frame.st.showA = true;
        frame.diff = diff;
    }

    /** The hit of the chain selector's first segment. */
    std::optional<Hit> firstChainSegment() const
    {
        for (const auto& h : hits)
            if (h.act == Act::Chain && h.param == 0)
                return h;
        return std::nullopt;
    }

    /** The accent texts drawn in a band of y: their widths, left to right as drawn. */
    std::vector<float> accentTextsBetween (float top, float bottom, float left = 0) const
    {
        std::vector<float> widths;
        for (const auto& t : calls (test::Drawn::Kind::text, kAccent))
            if (t.bounds.getY() > top && t.bounds.getBottom() < bottom && std::abs (t.bounds.getX() - left) < 3 + (left > 0 ? 0 : 1e6f))
                widths.push_back (t.bounds.getWidth());
        return widths;
    }

    /** Whether `widths` are those of `texts` in "sans" 11, one by one. Glyph quads reach up
        to 4 px past the advance (Cyrillic the most); "A-B" is 11 px wider than "A". */
    bool widthsOf (const std::vector<float>& widths, const std::vector<juce::String>& texts) const
    {
        if (widths.size() != texts.size())
            return false;
        for (size_t i = 0; i < texts.size(); ++i)
        {
            const float over = widths[i] - widthOf ("sans", 11, texts[i]);
            if (over < -1.5f || over > 4.5f)
                return false;
        }
        return true;
    }

    /** The left edge of the cursor readout box, where its row labels start 10 px in. */
    float readoutBoxX() const
    {
        for (const auto& d : canvas.of (test::Drawn::Kind::fill))
            if (test::rgbOf (d.colour) == 0xF9FAFA)
                return d.bounds.getX();
        return -1000;
    }

    /** Whether the selector's first segment is as wide as `label` makes it (text + 14). */
    bool selectorReads (const juce::String& label) const
    {
        const auto h = firstChainSegment();
        return h && std::abs (h->area.getWidth() - (widthOf ("sans", 11, label) + 14)) < 0.01f;
    }
};

TEST_F (DifferenceNames, HarmonicsKeysCursorRowsAndBelowLabels)
{
    // THD at -56.6 dB everywhere; the aliasing lies below its -150 dB limit up to 12 kHz: one
    // wide below-limit run, labelled; the cursor rests at 10 kHz, where both rows read.
    const auto result = test::madeThdCurve ([] (double) { return -56.6; },
                                            [] (double f) { return f > 12000 ? -30.0 : test::kGap; });
    for (Lang lang : { kEnglish, kRussian })
    {
        SCOPED_TRACE (lang == kEnglish ? "English" : "Russian");
        frame.st.lang = lang;
        for (bool diff : { false, true })
        {
            SCOPED_TRACE (diff ? "A-B" : "A");
            show (result, diff);
            draw (drawHarmonics);
            const juce::String name = diff ? kAB : "A", other = diff ? "A" : kAB;
            // The keys stand above the plot (baseline 106), the cursor rows' labels 10 px into
            // the readout box; both "sans" 11 in the accent colour.
            // Keys are drawn from the right, aliasing first; rows list THD first.
            const auto keys = accentTextsBetween (90, 114);
            const auto rows = accentTextsBetween (114, 800, readoutBoxX() + 10);
            const auto thd = [lang] (const juce::String& who) { return tr (lang, "h.thd", { who }); };
            const auto al = [lang] (const juce::String& who) { return tr (lang, "h.al", { who }); };
            EXPECT_TRUE (widthsOf (keys, { al (name), thd (name) }));
            EXPECT_FALSE (widthsOf (keys, { al (other), thd (other) }));
            EXPECT_TRUE (widthsOf (rows, { thd (name), al (name) }));
            EXPECT_FALSE (widthsOf (rows, { thd (other), al (other) }));

            const auto below = [&] (const juce::String& who)
            {
                return tr (lang, "below", { tr (lang, "h.al", { who }), juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92" "150")) });
            };
            EXPECT_TRUE (drew ("sans", 10, kAccent, below (name)));
            EXPECT_FALSE (drew ("sans", 10, kAccent, below (other)));
            EXPECT_TRUE (drew ("sans", 12, kAccent, name + " " + juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) + "12 dBFS"));
        }
    }

    // The rows as worked out: named "A-B" in A-B mode.
    show (result, true);
    const auto src = harmonicsSources (frame.st, true);
    const auto rows = harmonicsReadings (src, 0, kEnglish, true);
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[0].label, kAB + " THD");
    EXPECT_EQ (rows[1].label, kAB + " aliasing");
}

TEST_F (DifferenceNames, AliasingSummaryAndChainSelector)
{
    const auto result = test::madeTones (-120, { { 3, 3000, -62, false }, { 5, 19000, -70, true } });
    frame.st.aliasTone = 1;
    frame.st.viewChain = 0;
    for (Lang lang : { kEnglish, kRussian })
    {
        SCOPED_TRACE (lang == kEnglish ? "English" : "Russian");
        frame.st.lang = lang;
        for (bool diff : { false, true })
        {
            SCOPED_TRACE (diff ? "A-B" : "A");
            show (result, diff);
            draw (drawAliasing);
            const juce::String name = diff ? kAB : "A", other = diff ? "A" : kAB;
            const auto tail = ", 1.00 " + tr (lang, "u.kHz") + ": "
                            + tr (lang, "al.read", { juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92" "40.0 ")) + tr (lang, "u.dB"),
                                                     juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92" "60.0 ")) + tr (lang, "u.dB") });
            EXPECT_EQ (aliasingSummary (result->tones[1], false, lang, diff), name + tail);
            EXPECT_TRUE (drew ("sans", 12, kSecondary, name + tail));
            EXPECT_FALSE (drew ("sans", 12, kSecondary, other + tail));
            EXPECT_TRUE (selectorReads (name));
        }
    }
}

TEST_F (DifferenceNames, ImdSpectrumChainSelector)
{
    frame.st.imdView = 1;
    frame.st.viewChain = 0;
    for (bool diff : { false, true })
    {
        SCOPED_TRACE (diff ? "A-B" : "A");
        show (test::madeImd(), diff);
        draw (drawImd);
        EXPECT_TRUE (selectorReads (diff ? kAB : juce::String ("A")));
    }
}

} // namespace
} // namespace kelvo::ui
