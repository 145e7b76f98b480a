// The scope tab on the recording canvas: which picture it draws, its hits, curves and latency
// line, and that partial results (empty or uneven records, no period, no sample rate, a
// waveform index out of range) draw without reading past a list or looping on a grid.
#include "RecordingTab.h"
#include "ScopePicture.h"
#include "ScopeResults.h"
#include "ScopeTab.h"

#include <functional>
#include <limits>

namespace kelvo::ui
{
namespace
{

using test::Drawn;
using test::rgbOf;
using test::withLevel;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const std::vector<Act> kTimeHeader = withLevel ({ Act::ScopeView, Act::ScopeView, Act::Wave, Act::Wave, Act::Wave,
                                                  Act::Wave, Act::ScopeFreq, Act::ScopeFreq, Act::LegendA, Act::LegendB,
                                                  Act::LegendDiff });
const std::vector<Act> kTransferHeader = withLevel ({ Act::ScopeView, Act::ScopeView, Act::ScopeFreq, Act::ScopeFreq,
                                                      Act::LegendA, Act::LegendB, Act::LegendDiff });

struct ScopeTab : test::RecordingTab
{
    ScopeTab() : RecordingTab ([] (Frame& f) { drawScope (f); }) {}

    /** Texts of the latency line (baseline 106) in a colour. */
    std::vector<Drawn> latencyTexts (unsigned rgb) const
    {
        std::vector<Drawn> out;
        for (const auto& t : calls (Drawn::Kind::text, rgb))
            if (t.bounds.getY() < 106 && t.bounds.getBottom() > 100 && t.bounds.getX() > 500)
                out.push_back (t);
        return out;
    }

    /** Whether the hit of an act with a param is drawn selected (its segment filled). */
    int selectedSegments() const { return count (Drawn::Kind::fill, kSelected); }
};

TEST_F (ScopeTab, EmptyStatesDrawTheHintAndTheHeader)
{
    struct Case { const char* what; SharedResult a, b; bool showA, showB, diff; };
    const SharedResult noScope = std::make_shared<ChainResult>();
    const Case cases[] = {
        { "no results", nullptr, nullptr, true, true, false },
        { "results without the scope group", noScope, noScope, true, true, false },
        { "both chains hidden", test::madeScope(), test::madeScope(), false, false, false },
        { "A-B mode with only B measured", nullptr, test::madeScope(), true, true, true },
    };
    for (int view : { 0, 1 })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.what) + (view == 1 ? ", transfer" : ", time"));
            frame.st.results[kTargetA] = c.a;
            frame.st.results[kTargetB] = c.b;
            frame.st.showA = c.showA;
            frame.st.showB = c.showB;
            frame.diff = c.diff;
            frame.st.scopeView = view;
            draw();
            // The waveform control only in the time view.
            EXPECT_EQ (acts(), view == 1 ? kTransferHeader : kTimeHeader);
            EXPECT_EQ (count (Drawn::Kind::stroke, kGridMajor), 0);
            // No latency line, even for results that hold the scope group.
            EXPECT_TRUE (latencyTexts (kLabel).empty());
            EXPECT_TRUE (latencyTexts (kAccent).empty());
        }
}

TEST_F (ScopeTab, TimeViewOfBothChains)
{
    frame.st.results[kTargetA] = test::madeScope (1, 0.5, 0);
    frame.st.results[kTargetB] = test::madeScope (1, 0.8, 64);
    draw();
    EXPECT_EQ (acts(), kTimeHeader);
    // Selected: time, sine, 100 Hz, A, B, level -12, channel L.
    EXPECT_EQ (selectedSegments(), 7);

    // Peaks of 1: full scale 1.5; 0..20 ms.
    auto p = standardPlot (1020, 800);
    p.yMin = -1.5;
    p.yMax = 1.5;
    p.xMax = 20;
    const auto input = calls (Drawn::Kind::stroke, kMuted, 255, 1.5f);
    ASSERT_EQ (input.size(), 1u);
    EXPECT_NEAR (input[0].bounds.getY(), plotY (p, 1) - 0.75f, 1.5);
    EXPECT_NEAR (input[0].bounds.getX(), plotX (p, 0) - 0.75f, 1.5);
    EXPECT_NEAR (input[0].bounds.getRight(), plotX (p, 959 / 48.0), 1.5);
    // The outputs cut at 0.5 (A) and 0.8 (B); B first, A on top.
    const auto strokes = canvas.of (Drawn::Kind::stroke);
    int a = -1, b = -1;
    for (size_t i = 0; i < strokes.size(); ++i)
        if (strokes[i].strokeWidth == 2)
            (rgbOf (strokes[i].colour) == kAccent ? a : b) = (int) i;
    ASSERT_GE (a, 0);
    ASSERT_GE (b, 0);
    EXPECT_LT (b, a);
    EXPECT_NEAR (strokes[(size_t) a].bounds.getY(), plotY (p, 0.5) - 1, 1.5);
    EXPECT_NEAR (strokes[(size_t) b].bounds.getY(), plotY (p, 0.8) - 1, 1.5);
    // No cursor on this tab.
    EXPECT_TRUE (cursorLines().empty());
    EXPECT_EQ (readoutBoxes(), 0);

    // The latency line: "B 64 smp", "A 0 smp", then the caption, from the right at baseline 106.
    const auto lb = latencyTexts (kSecondary);
    const auto la = latencyTexts (kAccent);
    const auto caption = latencyTexts (kLabel);
    ASSERT_EQ (lb.size(), 1u);
    ASSERT_EQ (la.size(), 1u);
    ASSERT_EQ (caption.size(), 1u);
    EXPECT_NEAR (lb[0].bounds.getRight(), 1020 - 30, 2);
    EXPECT_NEAR (la[0].bounds.getRight(), lb[0].bounds.getX() - 12, 2);
    EXPECT_NEAR (caption[0].bounds.getRight(), la[0].bounds.getX() - 12, 2);
}

TEST_F (ScopeTab, HiddenChainAGivesTheAxisToB)
{
    auto b = test::madeScope (0.4, 0.3);
    b->fs = 96000; // B's own rate sets the time axis: 960 samples are 10 ms
    frame.st.results[kTargetA] = test::madeScope();
    frame.st.results[kTargetB] = b;
    frame.st.showA = false;
    draw();
    auto p = standardPlot (1020, 800);
    p.yMin = -0.5; // B's peak of 0.4: full scale 0.5
    p.yMax = 0.5;
    p.xMax = 10;
    const auto input = calls (Drawn::Kind::stroke, kMuted, 255, 1.5f);
    ASSERT_EQ (input.size(), 1u);
    EXPECT_NEAR (input[0].bounds.getRight(), plotX (p, 959 / 96.0), 1.5);
    EXPECT_NEAR (input[0].bounds.getY(), plotY (p, 0.4) - 0.75f, 1.5);
    EXPECT_EQ (count (Drawn::Kind::stroke, kAccent, 255, 2), 0);
    // The latency line still lists A.
    EXPECT_EQ (latencyTexts (kAccent).size(), 1u);
}

TEST_F (ScopeTab, TransferViewShowsTheSineWhateverTheWaveform)
{
    auto a = test::madeScope (1, 0.5);
    a->scope[0][3].out.assign (a->scope[0][3].out.size(), 0.0); // the triangle would be flat
    frame.st.results[kTargetA] = a;
    frame.st.scopeView = 1;
    frame.st.wave = 3;
    draw();
    EXPECT_EQ (acts(), kTransferHeader);
    const auto p = transferPlot (1020, 800, 1.5);
    // The dashed 1:1 line corner to corner, and A's sine: out against in, cut at +-0.5.
    const auto diagonal = calls (Drawn::Kind::stroke, kMuted, 255, 1);
    ASSERT_EQ (diagonal.size(), 1u);
    EXPECT_NEAR (diagonal[0].bounds.getWidth(), p.w, 3);
    const auto curve = calls (Drawn::Kind::stroke, kAccent, 255, 2);
    ASSERT_EQ (curve.size(), 1u);
    EXPECT_NEAR (curve[0].bounds.getX(), plotX (p, -1) - 1, 1.5);
    EXPECT_NEAR (curve[0].bounds.getRight(), plotX (p, 1) + 1, 1.5);
    EXPECT_NEAR (curve[0].bounds.getY(), plotY (p, 0.5) - 1, 1.5);
    EXPECT_NEAR (curve[0].bounds.getBottom(), plotY (p, -0.5) + 1, 1.5);
}

TEST_F (ScopeTab, WaveformOutOfRangeDrawsTheNearestRecord)
{
    frame.st.results[kTargetA] = test::madeScope (1, 0.5);
    for (int wave : { 9, -4 })
    {
        SCOPED_TRACE (wave);
        frame.st.wave = wave;
        draw();
        EXPECT_EQ (acts(), kTimeHeader);
        EXPECT_EQ (selectedSegments(), 6); // time, 100 Hz, A, B, level -12, channel L: no waveform
        EXPECT_EQ (count (Drawn::Kind::stroke, kAccent, 255, 2), 1);
        EXPECT_TRUE (allFinite());
    }
    frame.st.wave = 0;
    frame.st.scopeFreq = 7;
    draw();
    EXPECT_EQ (count (Drawn::Kind::stroke, kAccent, 255, 2), 1);
}

// What a result can hold that the tool would not write: every picture still draws its plot,
// header and latency line, nothing lands at a non-finite position, no list is read past its
// end and no grid loops on a step taken from the result.
TEST_F (ScopeTab, PartialResults)
{
    struct Case
    {
        const char* what;
        std::function<void (ChainResult&)> change;
    };
    const auto eachRecord = [] (std::function<void (ScopeWave&)> change)
    {
        return [change] (ChainResult& r)
        {
            for (auto& f : r.scope)
                for (auto& w : f)
                    change (w);
        };
    };
    const Case cases[] = {
        { "empty records", eachRecord ([] (ScopeWave& w) { w = {}; }) },
        { "outputs shorter than inputs", eachRecord ([] (ScopeWave& w) { w.out.resize (w.out.size() / 3); }) },
        { "inputs shorter than outputs", eachRecord ([] (ScopeWave& w) { w.in.resize (5); }) },
        { "inputs shorter than a period", eachRecord ([] (ScopeWave& w) { w.in.resize ((size_t) w.period / 2); }) },
        { "no period", eachRecord ([] (ScopeWave& w) { w.period = 0; }) },
        { "a negative period", eachRecord ([] (ScopeWave& w) { w.period = -7; }) },
        { "values not numbers", eachRecord ([] (ScopeWave& w) { for (auto& v : w.in) v = kNaN; for (auto& v : w.out) v = kNaN; }) },
        { "rate 0", [] (ChainResult& r) { r.fs = 0; } },
        { "rate not a number", [] (ChainResult& r) { r.fs = kNaN; } },
        { "a tiny rate", [] (ChainResult& r) { r.fs = 1e-300; } },
        { "only the 100 Hz records", [] (ChainResult& r) { for (auto& w : r.scope[1]) w = {}; } },
    };
    for (int view : { 0, 1 })
        for (int freq : { 0, 1 })
            for (const auto& c : cases)
            {
                SCOPED_TRACE (std::string (c.what) + (view == 1 ? ", transfer" : ", time") + (freq == 1 ? ", 1 kHz" : ", 100 Hz"));
                auto a = test::madeScope();
                c.change (*a);
                frame.st.results[kTargetA] = a;
                frame.st.results[kTargetB] = test::madeScope (0.5, 0.3);
                frame.st.scopeView = view;
                frame.st.scopeFreq = freq;
                draw();
                EXPECT_EQ (acts(), view == 1 ? kTransferHeader : kTimeHeader);
                EXPECT_TRUE (allFinite());
                EXPECT_EQ (latencyTexts (kLabel).size(), 1u);
            }
}

TEST_F (ScopeTab, NoSampleRateIsAnEmptyTimePlot)
{
    for (double fs : { 0.0, kNaN, -48000.0 })
    {
        SCOPED_TRACE (fs);
        auto a = test::madeScope();
        a->fs = fs;
        frame.st.results[kTargetA] = a;
        frame.st.results[kTargetB] = nullptr;
        draw();
        // The amplitude grid (-1.5..1.5 in steps of 0.75: three inner lines), no time lines,
        // no curves; the header and the latency line as ever.
        EXPECT_EQ (count (Drawn::Kind::stroke, kGridMajor), 3);
        EXPECT_EQ (count (Drawn::Kind::stroke, kMuted), 0);
        EXPECT_EQ (count (Drawn::Kind::stroke, kAccent, 255, 2), 0);
        EXPECT_EQ (acts(), kTimeHeader);
        EXPECT_EQ (latencyTexts (kAccent).size(), 1u);
    }
}

} // namespace
} // namespace kelvo::ui
