// What the 2-D sweep view shows, without drawing: the heat map's colours and layout, the
// axes and the cursor's column and readout.
#include "HarmonicsResults.h"
#include "Sweep2DPicture.h"

#include <gtest/gtest.h>

namespace kelvo::ui
{
namespace
{

using test::madeSweep2D;

const juce::String kDash (juce::CharPointer_UTF8 ("\xe2\x80\x93"));

TEST (Sweep2DRange, SettingClampedToEightyOneTwentyOneSixty)
{
    struct Case { int setting, db; };
    for (const auto& c : { Case { 0, 80 }, Case { 1, 120 }, Case { 2, 160 }, Case { -3, 80 }, Case { 9, 160 } })
        EXPECT_EQ (sweep2DRangeDb (c.setting), c.db) << c.setting;
}

TEST (Sweep2DHeatMap, ColourRunsFromThePlotToInk)
{
    struct Case
    {
        const char* name;
        float v;
        int range;
        std::array<uint8_t, 3> rgb;
    };
    const Case cases[] = {
        { "0 dB: ink", 0, 120, { 35, 39, 42 } },
        // -R/2: t = 0.5, t' = 0.5^0.8 = 0.5743...
        { "half the range", -60, 120, { 121, 124, 126 } },
        { "half of 80 dB", -40, 80, { 121, 124, 126 } },
        { "the range's bottom", -120, 120, { 238, 240, 241 } },
        { "below the range", -200, 80, { 238, 240, 241 } },
        { "above the strongest", 6, 120, { 35, 39, 42 } },
        { "not a number", std::nanf (""), 120, { 238, 240, 241 } },
        { "minus infinity", -std::numeric_limits<float>::infinity(), 120, { 238, 240, 241 } },
        { "plus infinity", std::numeric_limits<float>::infinity(), 120, { 238, 240, 241 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (heatColour (c.v, c.range), c.rgb) << c.name;
}

TEST (Sweep2DHeatMap, LowestFrequencyRowAtTheImagesBottom)
{
    // 3 columns x 2 rows: row 0 (low) at 0 dB in column 0 only, row 1 silent.
    const auto r = madeSweep2D (3, 2, 1, [] (int row, int col) { return row == 0 && col == 0 ? 0.0f : -200.0f; });
    const auto px = heatMapPixels (r->sweep2d, 120);
    ASSERT_EQ (px.size(), 3u * 2u * 4u);
    const auto pixel = [&] (int x, int y) { return std::array<uint8_t, 4> { px[(size_t) (y * 3 + x) * 4], px[(size_t) (y * 3 + x) * 4 + 1], px[(size_t) (y * 3 + x) * 4 + 2], px[(size_t) (y * 3 + x) * 4 + 3] }; };
    EXPECT_EQ (pixel (0, 1), (std::array<uint8_t, 4> { 35, 39, 42, 255 }));    // bottom-left
    EXPECT_EQ (pixel (0, 0), (std::array<uint8_t, 4> { 238, 240, 241, 255 })); // top-left
    EXPECT_EQ (pixel (2, 1), (std::array<uint8_t, 4> { 238, 240, 241, 255 }));

    // Cells that do not make cols x rows exactly give no picture, whatever the flag says.
    auto broken = *r;
    broken.sweep2d.db.pop_back();
    EXPECT_FALSE (usableSweep2D (broken.sweep2d));
    EXPECT_TRUE (heatMapPixels (broken.sweep2d, 120).empty());
    broken.sweep2d = r->sweep2d;
    broken.sweep2d.valid = false;
    EXPECT_TRUE (heatMapPixels (broken.sweep2d, 120).empty());
    broken.sweep2d = {};
    broken.sweep2d.valid = true; // 0 x 0
    EXPECT_FALSE (usableSweep2D (broken.sweep2d));
}

TEST (Sweep2DAxes, FrequencyTicksWithinTheSweepsRange)
{
    Sweep2DData d;
    d.f0 = 20;
    d.f1 = 24000;
    const auto ticks = frequencyTicks (d, 114, 616);
    ASSERT_EQ (ticks.size(), 9u);
    EXPECT_STREQ (ticks.front().text, "50");
    EXPECT_STREQ (ticks.back().text, "20k");
    EXPECT_FLOAT_EQ (ticks[4].y, 114 + (float) (1 - std::log (1000.0 / 20) / std::log (1200.0)) * 616);

    // At 32 kHz (f1 16 kHz) the 20k label would stand above the picture: it is left out.
    d.f1 = 16000;
    EXPECT_EQ (frequencyTicks (d, 114, 616).size(), 8u);
    // A range that is not positive and increasing places nothing.
    for (auto [f0, f1] : { std::pair { 0.0, 24000.0 }, std::pair { 1000.0, 1000.0 }, std::pair { 24000.0, 20.0 },
                           std::pair { -20.0, 24000.0 }, std::pair { 20.0, std::nan ("") } })
    {
        d.f0 = f0;
        d.f1 = f1;
        EXPECT_TRUE (frequencyTicks (d, 114, 616).empty()) << f0 << " .. " << f1;
    }
}

TEST (Sweep2DAxes, WholeSecondsUpToTheDuration)
{
    EXPECT_EQ (timeLabels (6.0), (std::vector<int> { 0, 1, 2, 3, 4, 5, 6 }));
    EXPECT_EQ (timeLabels (5.5), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ (timeLabels (5.871591987134816), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ (timeLabels (0.4), (std::vector<int> { 0 }));
    // No duration gives nothing to place the labels on; an absurd one is not counted out.
    EXPECT_TRUE (timeLabels (0).empty());
    EXPECT_TRUE (timeLabels (-1).empty());
    EXPECT_TRUE (timeLabels (std::nan ("")).empty());
    EXPECT_TRUE (timeLabels (1e12).empty());
}

TEST (Sweep2DCursor, ColumnTimeAndFrequency)
{
    auto r = madeSweep2D (360, 2, 6, [] (int, int) { return -100.0f; });
    auto& d = r->sweep2d;
    EXPECT_EQ (sweepColumn (d, 60, 904, 60.5f), 0);
    EXPECT_EQ (sweepColumn (d, 60, 904, 60 + 452), 180);
    // The last pixels of the plot still read the last column.
    EXPECT_EQ (sweepColumn (d, 60, 904, 963.9f), 359);
    EXPECT_EQ (sweepColumn (d, 60, 904, 964), 359);
    EXPECT_EQ (sweepColumn (d, 60, 904, 2000), 359);
    EXPECT_EQ (sweepColumn (d, 60, 904, 10), 0);
    EXPECT_DOUBLE_EQ (sweepColumnTime (d, 0), 0.5 / 360 * 6);
    EXPECT_DOUBLE_EQ (sweepColumnTime (d, 359), 359.5 / 360 * 6);

    d.sweep_f[10] = 999.6;
    d.sweep_f[11] = 1000;
    d.sweep_f[12] = 12349.6;
    d.sweep_f[13] = 440.4;
    EXPECT_EQ (sweepFrequencyText (d, 10, kEnglish), "1000 Hz");
    EXPECT_EQ (sweepFrequencyText (d, 11, kEnglish), "1.00 kHz");
    EXPECT_EQ (sweepFrequencyText (d, 12, kEnglish), "12.35 kHz");
    EXPECT_EQ (sweepFrequencyText (d, 13, kEnglish), "440 Hz");
    // A frequency list shorter than the columns reads a dash past its end.
    d.sweep_f.resize (20);
    EXPECT_EQ (sweepFrequencyText (d, 20, kEnglish), kDash);
    EXPECT_EQ (sweepFrequencyText (d, -1, kEnglish), kDash);
}

} // namespace
} // namespace kelvo::ui
