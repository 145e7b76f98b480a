// The cursor readout box, the level and channel controls, and the empty tab.
#include "CursorBox.h"
#include "EmptyPlot.h"
#include "LevelControl.h"
#include "Palette.h"
#include "Plot.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <array>

namespace kelvo::ui
{
namespace
{

using test::Drawn;
using test::RecordingCanvas;
using test::rgbOf;

struct PlotArea : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_NE (canvas.vg, nullptr);
        canvas.begin();
        frame.vg = canvas.vg;
        frame.width = 1020;  // the plot area of a 1280 x 800 window
        frame.height = 800;
        frame.hits = &hits;
        frame.hitX = 260;
        frame.st.lang = kEnglish;
    }
    RecordingCanvas canvas;
    std::vector<Hit> hits;
    Frame frame;
};

TEST (CursorBoxArea, KeepsClearOfTheRightEdgeOnly)
{
    struct Case { const char* what; float x, y, title, label, value; size_t rows; juce::Rectangle<float> want; };
    const Case cases[] = {
        { "room enough", 300, 122, 80, 20, 120, 2, { 300, 122, 174, 60 } },
        { "title widest", 300, 122, 200, 20, 120, 1, { 300, 122, 234, 43 } },
        { "near the right edge", 900, 122, 80, 20, 120, 2, { 1020 - 174 - 24, 122, 174, 60 } },
        { "near the bottom: not moved", 300, 790, 80, 20, 120, 2, { 300, 790, 174, 60 } },
        { "no rows", 300, 122, 80, 0, 0, 0, { 300, 122, 114, 26 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (cursorBoxArea (1020, c.x, c.y, c.title, c.label, c.value, c.rows), c.want) << c.what;
}

TEST_F (PlotArea, CursorBoxDrawsTitleAndRows)
{
    TakenList taken;
    cursorBox (frame, standardPlot (1020, 800), 900, 122, "cursor 1.00 kHz",
               { { "A", "+9.00 dB  +0.0\xc2\xb0", kAccent }, { "B", "+0.00 dB  +0.0\xc2\xb0", kInk } }, taken);
    const auto fills = canvas.of (Drawn::Kind::fill);
    const auto strokes = canvas.of (Drawn::Kind::stroke);
    const auto texts = canvas.of (Drawn::Kind::text);
    ASSERT_EQ (fills.size(), 1u);
    ASSERT_EQ (strokes.size(), 1u);
    ASSERT_EQ (texts.size(), 5u); // the title, then label and value of each row
    EXPECT_NEAR (fills[0].colour.a, 242 / 255.0f, 1e-3);
    EXPECT_EQ (rgbOf (strokes[0].colour), 0xD3D7D9u);
    // Moved left so that it ends 24 px before the right edge.
    EXPECT_NEAR (fills[0].bounds.getRight(), 1020 - 24, 1);
    EXPECT_FLOAT_EQ (fills[0].bounds.getY(), 122);
    EXPECT_FLOAT_EQ (fills[0].bounds.getHeight(), 17 * 2 + 26);
    EXPECT_EQ (rgbOf (texts[0].colour), kLabel);
    EXPECT_EQ (rgbOf (texts[1].colour), kAccent);
    EXPECT_EQ (rgbOf (texts[2].colour), kAccent);
    EXPECT_EQ (rgbOf (texts[3].colour), kInk);
    // Values right-aligned 10 px inside the box, labels 10 px in from its left.
    EXPECT_NEAR (texts[2].bounds.getRight(), fills[0].bounds.getRight() - 10, 2);
    EXPECT_NEAR (texts[1].bounds.getX(), fills[0].bounds.getX() + 10, 2);
    // Its place is taken for whatever is placed after it.
    ASSERT_EQ (taken.size(), 1u);
    EXPECT_NEAR (taken[0].getRight(), 1020 - 24, 0.01);
}

// A readout whose own place would cover a label placed before it (a below-limit label, a
// curve's name) stands at the nearest free place instead; one that covers nothing stays.
TEST_F (PlotArea, CursorBoxKeepsOffPlacedTexts)
{
    const auto plot = standardPlot (1020, 800); // 60, 114, 904 x 616
    const std::vector<CursorRow> rows { { "A THD", "\xe2\x88\x92" "58.0 dB", kAccent } };
    const auto boxAt = [&] (TakenList taken)
    {
        canvas.begin();
        cursorBox (frame, plot, 300, 400, "cursor 1.00 kHz", rows, taken);
        canvas.end();
        const auto fills = canvas.of (Drawn::Kind::fill);
        return fills.empty() ? juce::Rectangle<float>() : fills[0].bounds;
    };
    const auto own = boxAt ({});
    EXPECT_FLOAT_EQ (own.getX(), 300);
    EXPECT_FLOAT_EQ (own.getY(), 400);
    EXPECT_FLOAT_EQ (own.getHeight(), 17 + 26);

    // A label under the box's lower half: the box moves up off it (the shorter move).
    const juce::Rectangle<float> label { 250, 430, 200, 13 };
    const auto moved = boxAt ({ label });
    EXPECT_FLOAT_EQ (moved.getX(), 300);
    EXPECT_FLOAT_EQ (moved.getBottom(), label.getY());

    // A label beside it covers nothing: the box stays.
    EXPECT_EQ (boxAt ({ { 100, 400, 150, 13 } }), own);
}

TEST (LevelSelection, OnlyAnOfferedLevel)
{
    struct Case { double level; int selected; };
    const Case cases[] = { { -24, 0 }, { -12, 2 }, { -12.009, 2 }, { 0, 4 }, { 6, 5 }, { -9, -1 }, { -12.02, -1 }, { 100, -1 } };
    for (const auto& c : cases)
    {
        const auto sel = levelSelection (c.level);
        ASSERT_EQ (sel.size(), kLevels.size());
        for (size_t i = 0; i < sel.size(); ++i)
            EXPECT_EQ (sel[i], (int) i == c.selected) << c.level << " segment " << i;
    }
}

TEST_F (PlotArea, LevelControlPushesLevelAndChannelHits)
{
    frame.st.level = -6;
    frame.st.channel = "M";
    const float w = drawLevel (frame, 200, 66);
    ASSERT_EQ (hits.size(), 10u);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ (hits[(size_t) i].act, Act::Level);
        EXPECT_EQ (hits[(size_t) i].param, i);
    }
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (hits[(size_t) (6 + i)].act, Act::Channel);
        EXPECT_EQ (hits[(size_t) (6 + i)].param, i);
    }
    EXPECT_FLOAT_EQ (hits.front().area.getX(), 260 + 200);
    EXPECT_FLOAT_EQ (hits.front().area.getY(), 66);
    EXPECT_NEAR (hits.back().area.getRight(), 260 + 200 + w, 1e-3);
    // The channel control starts 6 + "dBFS" + 12 after the level control.
    EXPECT_GT (hits[6].area.getX() - hits[5].area.getRight(), 18 + 15);

    // Selected segments: the level -6 (index 3) and the channel M (index 2).
    int selectedFills = 0;
    for (const auto& d : canvas.of (Drawn::Kind::fill))
        selectedFills += rgbOf (d.colour) == kSelected ? 1 : 0;
    EXPECT_EQ (selectedFills, 2);

    // A level that is not offered selects no level segment.
    canvas.begin();
    hits.clear();
    frame.st.level = -9;
    drawLevel (frame, 200, 66);
    selectedFills = 0;
    for (const auto& d : canvas.of (Drawn::Kind::fill))
        selectedFills += rgbOf (d.colour) == kSelected ? 1 : 0;
    EXPECT_EQ (selectedFills, 1);
}

Slot slot (bool bypass)
{
    return { "builtin", 3, "PeakEQ", bypass };
}

TEST (EmptyMessage, DependsOnTheChainsAndLive)
{
    struct Case { const char* what; Chain a, b; bool live; Lang lang; const char* text; const char* want; bool compare = false; int tab = 0; };
    const Case cases[] = {
        { "both chains empty", {}, {}, true, kEnglish, "empty", "hint.add" },
        { "all bypassed", { slot (true) }, { slot (true) }, false, kEnglish, "empty", "hint.add" },
        { "active slot, live", { slot (false) }, {}, true, kEnglish, "empty", "empty.live" },
        { "active slot in B, not live", {}, { slot (true), slot (false) }, false, kEnglish, "empty", "nodata" },
        { "Russian", { slot (false) }, {}, false, kRussian, "empty", "nodata" },
        { "another text stays", {}, {}, true, kEnglish, nullptr, nullptr },
        // Comparing with one chain inactive: the tab shows A-B, which nothing will measure.
        { "A-B shown, B empty, live", { slot (false) }, {}, true, kEnglish, "empty", "hint.add", true, 1 },
        { "A-B shown, A bypassed, live", { slot (true) }, { slot (false) }, true, kRussian, "empty", "hint.add", true, 5 },
        { "A-B shown, both active, live", { slot (false) }, { slot (false) }, true, kEnglish, "empty", "empty.live", true, 0 },
        { "comparing on a per-chain tab", { slot (false) }, {}, true, kEnglish, "empty", "empty.live", true, 7 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        State st;
        st.chains[0] = c.a;
        st.chains[1] = c.b;
        st.live = c.live;
        st.lang = c.lang;
        st.compare = c.compare;
        st.mode = c.tab;
        if (c.text == nullptr)
        {
            EXPECT_EQ (emptyMessage (st, "no 5 kHz tone"), "no 5 kHz tone");
            continue;
        }
        EXPECT_EQ (emptyMessage (st, tr (c.lang, c.text)), tr (c.lang, c.want));
    }
}

TEST (EmptyMessage, AFailedConfigurationIsWhyTheTabIsEmpty)
{
    // The failures as the planner leaves them in the State, per target (A, B, A-B).
    const juce::String refused = juce::String::fromUTF8 ("A: измерению нужно 3164 МБ памяти, допустимо не больше 2048 МБ");
    struct Case
    {
        const char* what;
        std::array<juce::String, 3> failures;
        bool live;
        Lang lang;
        Chain a;
        juce::String want; // empty: the text of the key in `wantKey`
        const char* wantKey;
    };
    const Case cases[] = {
        { "A refused, live", {{ refused, {}, {} }}, true, kEnglish, { slot (false) }, refused, nullptr },
        { "A refused, live off", {{ refused, {}, {} }}, false, kEnglish, { slot (false) }, refused, nullptr },
        { "in Russian as the status line has it", {{ refused, {}, {} }}, true, kRussian, { slot (false) }, refused, nullptr },
        { "B crashed", {{ {}, "B: KelvoCli crashed", {} }}, true, kEnglish, { slot (false) }, "B: KelvoCli crashed", nullptr },
        { "both failed", {{ "A: timeout", "B: KelvoCli crashed", {} }}, true, kEnglish, { slot (false) },
          juce::String::fromUTF8 ("A: timeout  \xc2\xb7  B: KelvoCli crashed"), nullptr },
        // A-B's failure is shown where the frame puts A-B: in chain A's place (FrameContent).
        { "only A-B failed, not substituted", {{ {}, {}, "D: timeout" }}, true, kEnglish, { slot (false) }, {}, "empty.live" },
        { "no active chain", {{ refused, {}, {} }}, true, kEnglish, {}, {}, "hint.add" },
        { "no failure, live off", {{ {}, {}, {} }}, false, kEnglish, { slot (false) }, {}, "nodata" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        State st;
        st.chains[0] = c.a;
        st.chains[1] = { slot (true) };
        st.failures = c.failures;
        st.live = c.live;
        st.lang = c.lang;
        EXPECT_EQ (emptyMessage (st, tr (c.lang, "empty")), c.wantKey != nullptr ? tr (c.lang, c.wantKey) : c.want);
        EXPECT_EQ (emptyMessage (st, "no 5 kHz tone"), "no 5 kHz tone") << "a tab's own text stays";
    }
}

TEST_F (PlotArea, EmptyTabIsThePlotAndOneMessage)
{
    drawEmpty (frame, tr (kEnglish, "empty"));
    const auto fills = canvas.of (Drawn::Kind::fill);
    ASSERT_EQ (fills.size(), 1u);
    EXPECT_EQ (fills[0].bounds, juce::Rectangle<float> (60, 114, 904, 616));
    const auto strokes = canvas.of (Drawn::Kind::stroke);
    ASSERT_EQ (strokes.size(), 1u);
    EXPECT_EQ (rgbOf (strokes[0].colour), kBorder);
    const auto texts = canvas.of (Drawn::Kind::text);
    ASSERT_EQ (texts.size(), 2u); // the watermark and the message
    EXPECT_EQ (rgbOf (texts[1].colour), kLabel);
    EXPECT_NEAR (texts[1].bounds.getCentreX(), 1020 / 2.0f, 2);
    EXPECT_NEAR (texts[1].bounds.getCentreY(), (800 - 34 + 52) / 2.0f - 5, 6);
    EXPECT_TRUE (hits.empty());
}

} // namespace
} // namespace kelvo::ui
