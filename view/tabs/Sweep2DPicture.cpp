/*
 * Turns a 2-D sweep record into what its view draws, without drawing anything. usableSweep2D
 * guards every function that indexes the cells, and heatMapPixels repeats that check itself. The
 * range setting picks the dB span that heatColour maps onto grey levels, and heatMapPixels fills
 * an RGBA image with them row by row. The axis and cursor helpers map between frequencies,
 * seconds, columns and pixel positions. All of these are free functions with no shared state.
 */
#include "Sweep2DPicture.h"

#include "TabMarks.h"
#include "Ticks.h"

#include <algorithm>
#include <cmath>

namespace kelvo::ui
{
namespace
{

struct AxisLabel
{
    double f;
    const char* text;
};

constexpr std::array<AxisLabel, 9> kFrequencyLabels { {
    { 50, "50" }, { 100, "100" }, { 200, "200" }, { 500, "500" }, { 1000, "1k" },
    { 2000, "2k" }, { 5000, "5k" }, { 10000, "10k" }, { 20000, "20k" }
} };

} // namespace

bool usableSweep2D (const Sweep2DData& d)
{
    // The product is formed in 64 bits so that large dimensions cannot wrap before it is compared
    // with the cell count.
    return d.valid && d.cols > 0 && d.rows > 0 && (uint64_t) d.cols * (uint64_t) d.rows == (uint64_t) d.db.size();
}

int sweep2DRangeDb (int setting)
{
    // Setting 1 gives 80 + 40 = 120; an out-of-range setting such as 7 is clamped to 2 and gives
    // 160.
    return 80 + 40 * std::clamp (setting, 0, 2);
}

std::array<uint8_t, 3> heatColour (float v, int rangeDb)
{
    const double r = rangeDb;
    // With rangeDb 80 and v = -40: t = 0.5, t^0.8 ≈ 0.574, so the colour is (121, 124, 126). A v
    // of 0 reaches ink, and any v above 0 is clamped to 1 below.
    float t = (float) ((v + r) / r);
    if (! std::isfinite (t) || t < 0)
        t = 0;
    t = std::min (t, 1.0f);
    const float tp = std::pow (t, 0.8f);
    return { (uint8_t) (238.0f - 203.0f * tp), (uint8_t) (240.0f - 201.0f * tp), (uint8_t) (241.0f - 199.0f * tp) };
}

std::vector<uint8_t> heatMapPixels (const Sweep2DData& d, int rangeDb)
{
    if (! usableSweep2D (d))
        return {};
    const size_t cols = (size_t) d.cols, rows = (size_t) d.rows;
    std::vector<uint8_t> rgba (cols * rows * 4, 0);
    for (size_t r = 0; r < rows; ++r)
    {
        // With 3 rows, data row 0 lands in image row 2 and data row 2 in image row 0.
        uint8_t* line = rgba.data() + (rows - 1 - r) * cols * 4; // the lowest frequency at the bottom
        for (size_t c = 0; c < cols; ++c)
        {
            const auto rgb = heatColour (d.db[r * cols + c], rangeDb);
            line[c * 4] = rgb[0];
            line[c * 4 + 1] = rgb[1];
            line[c * 4 + 2] = rgb[2];
            line[c * 4 + 3] = 255;
        }
    }
    return rgba;
}

std::vector<FrequencyTick> frequencyTicks (const Sweep2DData& d, float top, float height)
{
    std::vector<FrequencyTick> ticks;
    if (! (std::isfinite (d.f0) && std::isfinite (d.f1) && d.f0 > 0 && d.f1 > d.f0))
        return ticks;
    const double span = std::log (d.f1 / d.f0);
    for (const auto& label : kFrequencyLabels)
    {
        // A label outside the sweep's range would stand beyond the picture, over the header
        // or the time axis: it is left out.
        if (label.f < d.f0 || label.f > d.f1)
            continue;
        // With f0 = 20 and f1 = 20000, the 1k label sits 1 - ln 50 / ln 1000 ≈ 0.43 of the height
        // below top; f1 lands on top and f0 on top + height.
        const float y = top + (float) (1 - std::log (label.f / d.f0) / span) * height;
        ticks.push_back ({ label.f, label.text, y });
    }
    return ticks;
}

std::vector<int> timeLabels (double seconds)
{
    std::vector<int> labels;
    // A zero or non-finite duration yields no labels, which also keeps drawTimeAxis from dividing
    // by it.
    if (! (std::isfinite (seconds) && seconds > 0))
        return labels;
    for (double t : gridValues (0, seconds, 1))
        labels.push_back ((int) t);
    return labels;
}

int sweepColumn (const Sweep2DData& d, float x0, float w, float mouseX)
{
    const double at = (double) d.cols * (double) (mouseX - x0) / (double) w;
    // The cols check must come before clamp, whose upper bound cols - 1 would otherwise fall below
    // 0. For example, with cols 100, x0 50, w 400 and mouseX 250, at = 50. A zero width makes at
    // non-finite and gives column 0.
    if (! std::isfinite (at) || d.cols < 1)
        return 0;
    return (int) std::clamp (at, 0.0, (double) (d.cols - 1));
}

juce::String sweepFrequencyText (const Sweep2DData& d, int col, Lang lang)
{
    // sweep_f may be shorter than cols, so the column is checked against that list rather than
    // against the column count.
    if (col < 0 || (size_t) col >= d.sweep_f.size())
        return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93"));
    return wholeHertzText (d.sweep_f[(size_t) col], lang);
}

double sweepColumnTime (const Sweep2DData& d, int col)
{
    // In drawSweep2D this runs only after usableSweep2D passed, so cols is positive. With cols 100
    // and seconds 10, column 0 reads 0.05 s and column 99 reads 9.95 s.
    return (col + 0.5) / d.cols * d.seconds;
}

} // namespace kelvo::ui
