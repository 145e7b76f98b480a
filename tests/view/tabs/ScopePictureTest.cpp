// What the scope tab shows, without drawing: the record drawn, the full scale, the time axis,
// the transfer square and the latency line, on made-up results and on the hard clipper
// measured by KelvoCli.
#include "MeasuredResults.h"
#include "Palette.h"
#include "ScopePicture.h"
#include "ScopeResults.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace kelvo::ui
{
namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST (ScopePicture, ShownChainsAndTheReference)
{
    State st;
    st.results[kTargetA] = test::madeScope();
    st.results[kTargetB] = test::madeScope();
    EXPECT_EQ (scopeSources (st, false).reference, 0);
    st.showA = false; // the time axis and the grey input come from B
    EXPECT_EQ (scopeSources (st, false).reference, 1);
    EXPECT_EQ (scopeSources (st, true).reference, -1); // A hidden, and A-B mode reads no B
    st.results[kTargetA] = std::make_shared<ChainResult>(); // measured without "scope"
    st.showA = true;
    EXPECT_FALSE (scopeSources (st, true).any());
}

// The waveform and the test frequency come from the State, which a saved session or a
// developer argument can set to anything: the record is always one of the grid.
TEST (ScopePicture, RecordIndexIsClampedIntoTheGrid)
{
    struct Case { const char* what; int view, wave, freq; size_t f, w; };
    const Case cases[] = {
        { "time view, saw at 1 kHz", 0, 2, 1, 1, 2 },
        { "waveform past the last", 0, 7, 0, 0, 3 },
        { "negative waveform", 0, -1, 0, 0, 0 },
        { "frequency past the last", 0, 1, 5, 1, 1 },
        { "negative frequency", 0, 1, -3, 0, 1 },
        { "extreme values", 0, INT_MAX, INT_MIN, 0, 3 },
        { "transfer view: always the sine", 1, 3, 1, 1, 0 },
        { "transfer view, frequency past the last", 1, 9, 2, 1, 0 },
        { "another view value is the time view", 4, 2, 0, 0, 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        State st;
        st.scopeView = c.view;
        st.wave = c.wave;
        st.scopeFreq = c.freq;
        const auto index = scopeIndex (st);
        EXPECT_EQ (index.freq, c.f);
        EXPECT_EQ (index.wave, c.w);
    }
    // Even an index made up by hand reads inside the grid.
    const auto r = test::madeScope();
    EXPECT_EQ (&scopeRecord (*r, { 7, 9 }), &r->scope[1][3]);
}

TEST (ScopePicture, FullScale)
{
    struct Case { double peak, scale; };
    const Case cases[] = {
        { 1e-9, 0.1 }, { 0.05, 0.1 }, { 0.2, 0.25 }, { 0.5, 1 },
        { 0.95, 1 },   // the comparison includes equality
        { 1.0, 1.5 }, { 1.9, 2 }, { 2.5, 4 }, { 100, 4 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (fullScaleFor (c.peak), c.scale) << c.peak;

    struct Records { const char* what; std::vector<double> in, out; double scale; };
    const Records records[] = {
        { "all zero", { 0, 0 }, { 0, 0 }, 0.1 },
        { "the larger of input and output", { 0.4, -0.3 }, { -0.9, 0.1 }, 1 },
        { "values that are not finite are skipped", { kNaN, 0.3 }, { kInf, -kInf }, 0.5 },
        { "empty", {}, {}, 0.1 },
    };
    for (const auto& c : records)
    {
        ChainResult r;
        r.scope[0][0] = { c.in, c.out, 1 };
        r.hasScope = true;
        ScopeSources src;
        src.result[0] = &r;
        src.shown[0] = true;
        src.reference = 0;
        EXPECT_EQ (scopeFullScale (src, {}), c.scale) << c.what;
    }
}

TEST (ScopePicture, TimeAxis)
{
    struct Case { const char* what; size_t n; double fs; bool made; double span, step; };
    const Case cases[] = {
        { "100 Hz at 48 kHz", 960, 48000, true, 20, 2 },
        { "1 kHz at 48 kHz", 96, 48000, true, 2, 0.25 },
        { "10 ms", 480, 48000, true, 10, 0.5 },
        { "exactly 15 ms", 720, 48000, true, 15, 0.5 },
        { "exactly 4 ms", 192, 48000, true, 4, 0.25 },
        { "no samples", 0, 48000, false, 0, 0 },
        { "rate 0", 960, 0, false, 0, 0 },
        { "negative rate", 960, -48000, false, 0, 0 },
        { "rate not a number", 960, kNaN, false, 0, 0 },
        { "infinite rate", 960, kInf, false, 0, 0 },
        { "a rate so small the span overflows", 960, 1e-308, false, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto axis = scopeTimeAxis (c.n, c.fs);
        ASSERT_EQ (axis.has_value(), c.made);
        if (axis)
        {
            EXPECT_DOUBLE_EQ (axis->spanMs, c.span);
            EXPECT_EQ (axis->stepMs, c.step);
        }
    }
    EXPECT_EQ (sampleTimes (3, 48000), (std::vector<double> { 0, 1000 / 48000.0, 2000 / 48000.0 }));
}

// Two decimals below 1 ms and one from 1 ms up, as long as that reads the axis's ticks
// exactly: the 1 kHz record's 0.25 ms axis writes every label with two (1.25, not 1.2).
TEST (ScopePicture, TimeLabels)
{
    struct Case { double ms, stepMs; const char* text; };
    const Case cases[] = {
        { 0, 0.25, "0.00" }, { 0.25, 0.25, "0.25" }, { 0.75, 0.25, "0.75" }, { 1, 0.25, "1.00" },
        { 1.25, 0.25, "1.25" }, { 1.75, 0.25, "1.75" }, { 2, 0.25, "2.00" },
        { 0, 0.5, "0.00" }, { 0.5, 0.5, "0.50" }, { 1, 0.5, "1.0" }, { 1.5, 0.5, "1.5" }, { 4.5, 0.5, "4.5" },
        { 0, 2, "0.00" }, { 2, 2, "2.0" }, { 12, 2, "12.0" }, { 20, 2, "20.0" },
        { -0.0, 0.25, "0.00" }, { -1e-12, 0.25, "0.00" }, // a tick a rounding off zero is zero, unsigned
    };
    for (const auto& c : cases)
        EXPECT_EQ (scopeTimeLabel (c.ms, c.stepMs), c.text) << c.ms << " ms on a " << c.stepMs << " ms axis";
}

TEST (ScopePicture, TransferSquareAndPoints)
{
    // A wide, low area: the side follows the height; a narrow, tall one: the width.
    const auto wide = transferPlot (1020, 800, 1);
    EXPECT_EQ (wide.w, 616);
    EXPECT_EQ (wide.h, 616);
    EXPECT_EQ (wide.x, (1020 - 616) / 2.0f);
    EXPECT_EQ (wide.y, 114);
    EXPECT_EQ (wide.xMin, -1);
    EXPECT_EQ (wide.yMax, 1);
    const auto tall = transferPlot (500, 1000, 0.5);
    EXPECT_EQ (tall.w, 380);
    EXPECT_EQ (tall.x, 60);

    struct Case { const char* what; int period; size_t in, out, points; };
    const Case cases[] = {
        { "one period closed by the next sample", 48, 96, 96, 49 },
        { "no period", 0, 96, 96, 0 },
        { "negative period", -5, 96, 96, 0 },
        { "input shorter than a period", 48, 30, 96, 30 },
        { "output shorter than a period", 48, 96, 20, 20 },
        { "largest period", INT_MAX, 96, 96, 96 },
    };
    for (const auto& c : cases)
    {
        ScopeWave w { std::vector<double> (c.in), std::vector<double> (c.out), c.period };
        EXPECT_EQ (transferPoints (w), c.points) << c.what;
    }
}

TEST (ScopePicture, LatencyLine)
{
    State st;
    st.results[kTargetA] = test::madeScope (1, 0.5, 0);
    st.results[kTargetB] = test::madeScope (1, 0.5, 64);
    st.showA = st.showB = false; // the line lists the results whatever is shown
    auto texts = scopeLatencyTexts (st, false, kEnglish);
    ASSERT_EQ (texts.size(), 2u);
    EXPECT_EQ (texts[0].text, "B 64 smp");
    EXPECT_EQ (texts[0].colour, kSecondary);
    EXPECT_EQ (texts[1].text, "A 0 smp");
    EXPECT_EQ (texts[1].colour, kAccent);
    EXPECT_EQ (scopeLatencyCaption (kEnglish), "latency removed:");

    texts = scopeLatencyTexts (st, true, kEnglish);
    ASSERT_EQ (texts.size(), 1u);
    EXPECT_EQ (texts[0].text, juce::String (juce::CharPointer_UTF8 ("A\xe2\x88\x92" "B 0 smp")));

    st.results[kTargetB] = std::make_shared<ChainResult>(); // without the scope group
    EXPECT_EQ (scopeLatencyTexts (st, false, kEnglish).size(), 1u);
}

// The hard clipper (+-0.501, that is -6 dBFS) measured by KelvoCli at 0 dBFS: every output
// is the input cut at the threshold, as the tab draws it.
TEST (ScopeMeasured, HardClipperCutsThePeaks)
{
    State st;
    st.results[kTargetA] = test::measuredClipperScope();
    ASSERT_NE (st.results[kTargetA], nullptr);
    const auto& r = *st.results[kTargetA];
    ASSERT_TRUE (r.hasScope);
    EXPECT_EQ (r.scopeLatency, 0);
    const double threshold = std::pow (10.0, -6 / 20.0);
    for (size_t fi = 0; fi < 2; ++fi)
        for (size_t w = 0; w < 4; ++w)
        {
            SCOPED_TRACE (testing::Message() << "frequency " << fi << ", waveform " << w);
            const auto& rec = r.scope[fi][w];
            EXPECT_EQ (rec.period, fi == 0 ? 480 : 48);
            ASSERT_EQ (rec.in.size(), 2u * (size_t) rec.period);
            ASSERT_EQ (rec.out.size(), rec.in.size());
            for (size_t k = 0; k < rec.in.size(); ++k)
                EXPECT_NEAR (rec.out[k], std::clamp (rec.in[k], -threshold, threshold), 1e-6) << k;
        }

    // The input's peaks of 1 set the full scale: 1 is above 0.95, so 1.5.
    const auto src = scopeSources (st, false);
    EXPECT_EQ (scopeFullScale (src, scopeIndex (st)), 1.5);
    const auto axis = scopeTimeAxis (r.scope[0][0].in.size(), r.fs);
    ASSERT_TRUE (axis.has_value());
    EXPECT_DOUBLE_EQ (axis->spanMs, 20);
    EXPECT_EQ (axis->stepMs, 2);
}

} // namespace
} // namespace kelvo::ui
