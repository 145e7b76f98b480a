// Pictures of the impulse-response tab on OpenGL (Mesa's software renderer under Xvfb), drawn
// through the tab harness from the reverb reference model's impulse response as KelvoCli
// measures it during the run. The pictures go to tab-pictures/ir-*.png beside the test.
#include "FrameGeometry.h"
#include "IrPicture.h"
#include "IrTab.h"
#include "Palette.h"
#include "TabPictures.h"
#include "ToolDocuments.h"

#include <gtest/gtest.h>

namespace kelvo::test
{
namespace
{

constexpr int kWidth = kPictureWidth, kHeight = kPictureHeight; // UI scale 1: logical pixels are points
constexpr double kReverbRt60 = 1.2;          // the reverb reference model's design decay

class IrPictures : public TabPictures
{
protected:
    IrPictures() : TabPictures ([] (ui::Frame& f) { ui::drawIr (f); }, "ir") {}

    static TabScene reverbScene (const ui::SharedResult& result, ui::Lang lang)
    {
        TabScene s;
        s.st.lang = lang;
        s.st.mode = 5;
        s.st.chains[0].push_back ({ "builtin", 6, "Reverb", false });
        s.st.results[ui::kTargetA] = result;
        return s;
    }

    /** The tab's plot in whole-frame coordinates. */
    static ui::Plot plot (double span)
    {
        auto p = ui::irPlot (kWidth - ui::kPanelWidth, kHeight, span);
        p.x += ui::kPanelWidth;
        return p;
    }
};

/** The value of a decay at time t, linear between its points. */
double decayAt (const ui::Decay& d, double t)
{
    for (size_t i = 1; i < d.t.size() && i < d.edc_db.size(); ++i)
        if (d.t[i] >= t)
            return d.edc_db[i - 1] + (d.edc_db[i] - d.edc_db[i - 1]) * (t - d.t[i - 1]) / (d.t[i] - d.t[i - 1]);
    return std::nan ("");
}

// The reverb reference (ref#6, RT60 1.2 s): the broadband Schroeder curve falls 60 dB in
// 1.2 s, ends where it drops below -100 dB, and the readout says "RT60 1.20 s (T30)".
TEST_F (IrPictures, ReverbDecay)
{
    const auto result = toolResult ({ "measure", "ref#6", "--only=ir" });
    ASSERT_NE (result, nullptr);
    ASSERT_TRUE (result->ir.valid);
    const auto& broad = result->ir.broad;
    EXPECT_NEAR (broad.rt60, kReverbRt60, 0.02);
    EXPECT_EQ (ui::rtText (broad, ui::kEnglish), "RT60 1.20 s (T30)");

    const auto pic = renderTab (*harness, reverbScene (result, ui::kEnglish), "ir-reverb-decay");
    ASSERT_TRUE (pic.valid());
    const auto p = plot (result->ir.length);
    EXPECT_EQ (p.xMax, 4.0); // the tool analyses 4 s of the reverb

    // The curve lies on the measured decay, which follows the design: -60 dB per 1.2 s
    // (within 2 dB over the first 80 dB).
    for (double t : { 0.2, 0.5, 0.8, 1.2, 1.6 })
    {
        const double db = decayAt (broad, t);
        EXPECT_NEAR (db, -60 * t / kReverbRt60, 2) << t << " s";
        EXPECT_NEAR (pic.columnCentre (ui::plotX (p, t), p.y, p.y + p.h, accentPixel), ui::plotY (p, db), 1.5) << t << " s";
    }
    // Below -100 dB (after about 2 s) the curve is a gap, not a line along the bottom edge.
    for (double t : { 2.5, 3.0, 3.5 })
        EXPECT_EQ (pic.count ({ ui::plotX (p, t), p.y, 1, p.h + 6 }, accentPixel), 0) << t << " s";

    // The readout in the accent colour, ending 30 px from the right edge at baseline 82, and
    // the caption under it in the label grey.
    const float right = kWidth - 30;
    EXPECT_GT (pic.count ({ right - 120, 70, 120, 16 }, accentPixel), 80);
    EXPECT_NEAR (pic.rightmost ({ right - 120, 70, 140, 16 }, accentPixel), right, 2);
    EXPECT_GT (pic.count ({ right - 150, 96, 150, 14 }, [] (juce::Colour c) { return nearColour (c, ui::kLabel, 50); }), 40);

    // Header: decay selected, legend, level and channel.
    ASSERT_EQ (pic.hitsOf (ui::Act::IrView).size(), 2u);
    const auto decay = pic.hitsOf (ui::Act::IrView)[0].area;
    EXPECT_FLOAT_EQ (decay.getX(), ui::kPanelWidth + 30);
    EXPECT_TRUE (nearColour (pic.at (decay.getX() + 3, decay.getCentreY()), ui::kSelected, 3));
    EXPECT_EQ (pic.hitsOf (ui::Act::LegendA).size(), 1u);
    EXPECT_EQ (pic.hitsOf (ui::Act::Level).size(), 6u);
}

// The octave view of the same reverb: seven bands, each decaying at the design RT60, in
// seven greys with a legend of band and RT60; in English and in Russian.
TEST_F (IrPictures, ReverbOctaveBands)
{
    const auto result = toolResult ({ "measure", "ref#6", "--only=ir" });
    ASSERT_NE (result, nullptr);
    ASSERT_EQ (result->ir.bands.size(), 7u);
    for (const auto& band : result->ir.bands)
        EXPECT_NEAR (band.rt60, kReverbRt60, 0.05) << band.band << " Hz";
    EXPECT_EQ (ui::bandFrequencyText (result->ir.bands[0].band, ui::kEnglish), "125 Hz");
    EXPECT_EQ (ui::bandFrequencyText (result->ir.bands[6].band, ui::kEnglish), "8 kHz");

    for (const auto lang : { ui::kEnglish, ui::kRussian })
    {
        SCOPED_TRACE (lang == ui::kEnglish ? "English" : "Russian");
        auto s = reverbScene (result, lang);
        s.st.irView = 1;
        const auto pic = renderTab (*harness, s, lang == ui::kEnglish ? "ir-reverb-octaves" : "ir-reverb-octaves-ru");
        ASSERT_TRUE (pic.valid());
        const auto p = plot (result->ir.length);

        // Each band's curve passes through its own value at 0.6 s (about -30 dB), where the
        // seven curves lie within a few pixels of each other: some band grey is there.
        const float x = ui::plotX (p, 0.6);
        const double mid = decayAt (result->ir.bands[3], 0.6);
        EXPECT_NEAR (mid, -30, 3);
        EXPECT_GT (pic.count ({ x - 1, ui::plotY (p, mid) - 4, 3, 8 }, marked), 3);
        // No accent curve in the octave view: the bands are grey.
        EXPECT_EQ (pic.count ({ p.x, p.y + 120, p.w, p.h - 120 }, accentPixel), 0);

        // The legend: seven lines 16 px apart, RT60 right-aligned and the frequency 70 px left
        // of it, as one block in the plot's top right corner (its own place, from baseline 106
        // with RT60 at W - 30, would lie across the plot's borders): from baseline 129, RT60
        // at W - 62 and the frequency at W - 132.
        for (int i = 0; i < 7; ++i)
        {
            const float base = 129 + 16.0f * (float) i;
            EXPECT_GT (pic.count ({ kWidth - 62 - 40, base - 9, 40, 11 }, marked), 15) << i;
            EXPECT_GT (pic.count ({ kWidth - 132 - 40, base - 9, 40, 11 }, marked), 15) << i;
        }
        EXPECT_EQ (pic.count ({ kWidth - 172, 129 + 16 * 7 - 9, 110, 11 }, marked), 0); // no eighth line
        EXPECT_EQ (pic.count ({ kWidth - 54, 114, 54, 7 * 16 }, marked), 0);           // nothing right of the plot
        // The broadband readout "A: RT60 1.20 ..." in the accent colour.
        EXPECT_GT (pic.count ({ kWidth - 30 - 120, 70, 120, 16 }, accentPixel), 80);
        // The chain control (A selected) instead of the legend.
        ASSERT_EQ (pic.hitsOf (ui::Act::Chain).size(), 2u);
        EXPECT_TRUE (pic.hitsOf (ui::Act::LegendA).empty());
        const auto a = pic.hitsOf (ui::Act::Chain)[0].area;
        EXPECT_TRUE (nearColour (pic.at (a.getX() + 3, a.getCentreY()), ui::kSelected, 3));
    }
}

// Nothing measured yet: the empty picture and the header.
TEST_F (IrPictures, Empty)
{
    auto s = reverbScene (nullptr, ui::kEnglish);
    const auto pic = renderTab (*harness, s, "ir-empty");
    ASSERT_TRUE (pic.valid());
    const auto p = plot (1);
    EXPECT_EQ (pic.count ({ p.x + 2, p.y + 2, p.w - 4, p.h - 4 }, accentPixel), 0);
    EXPECT_GT (pic.count ({ ui::kPanelWidth + 300, (kHeight - 34 + 52) / 2.0f - 14, 420, 20 },
                          [] (juce::Colour c) { return nearColour (c, ui::kLabel, 30); }), 100);
    EXPECT_EQ (pic.hits.size(), 2u + 3 + 10);
}

} // namespace
} // namespace kelvo::test
