// The top bar on the recording canvas: its hits in order, the Measure button while a job
// runs, the checks badge, and tabs squeezed by a long update notice.
#include "Palette.h"
#include "RecordingCanvas.h"
#include "TopBar.h"

#include <gtest/gtest.h>

namespace kelvo::ui
{
namespace
{

using test::Drawn;
using test::rgbOf;

struct TopBar : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_NE (canvas.vg, nullptr);
        frame.vg = canvas.vg;
        frame.width = 1280;
        frame.height = 800;
        frame.hits = &hits;
    }

    void draw (const UpdateNotice& notice = {})
    {
        hits.clear();
        canvas.begin();
        drawTop (frame, notice);
        canvas.end();
    }

    std::vector<const Hit*> of (Act act) const
    {
        std::vector<const Hit*> out;
        for (const auto& h : hits)
            if (h.act == act)
                out.push_back (&h);
        return out;
    }

    float widthIn (const char* face, float size, const juce::String& text)
    {
        nvgFontFace (canvas.vg, face);
        nvgFontSize (canvas.vg, size);
        return textWidth (canvas.vg, text);
    }

    test::RecordingCanvas canvas;
    std::vector<Hit> hits;
    Frame frame;
};

TEST_F (TopBar, HitsInOrder)
{
    draw();
    std::vector<Act> acts;
    for (const auto& h : hits)
        acts.push_back (h.act);
    std::vector<Act> expected { Act::LogoLink, Act::Measure, Act::Lang, Act::Lang, Act::Live };
    expected.insert (expected.end(), 9, Act::Tab);
    EXPECT_EQ (acts, expected);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (hits[5 + (size_t) i].param, i);

    draw ({ true, "1.1.0" });
    ASSERT_EQ (hits.size(), 15u);
    EXPECT_EQ (hits[1].act, Act::UpdateLink);
}

// While a job runs the button says so, is drawn at alpha 150 and has no hit.
TEST_F (TopBar, MeasureIsNotClickableWhileBusy)
{
    frame.st.lang = kEnglish;
    draw();
    ASSERT_EQ (of (Act::Measure).size(), 1u);
    const auto idle = *of (Act::Measure)[0];
    EXPECT_FLOAT_EQ (idle.area.getRight(), 1280 - 14);
    EXPECT_FLOAT_EQ (idle.area.getWidth(), widthIn ("sans500", 13, "Measure") + 24);

    frame.st.status = "A: sweep";
    draw();
    EXPECT_TRUE (of (Act::Measure).empty());
    bool sawButton = false;
    for (const auto& d : canvas.of (Drawn::Kind::fill))
        if (rgbOf (d.colour) == kAccent && d.bounds.getHeight() > 23 && d.bounds.getY() < 11)
        {
            sawButton = true;
            EXPECT_NEAR (d.colour.a, 150 / 255.0f, 1e-3);
            EXPECT_NEAR (d.bounds.getWidth(), widthIn ("sans500", 13, "Measuring") + 24, 1.5); // anti-aliasing fringe
        }
    EXPECT_TRUE (sawButton);
}

// 3 warnings and 1 failure over A and B: the checks tab's width takes the accent number.
TEST_F (TopBar, ChecksBadgeCountsWarningsAndFailures)
{
    auto a = std::make_shared<ChainResult>();
    auto b = std::make_shared<ChainResult>();
    for (const char* v : { "warn", "pass", "warn", "unknown" })
        a->checks.push_back ({ "x", v, {}, {}, 0 });
    for (const char* v : { "fail", "warn", "pass" })
        b->checks.push_back ({ "x", v, {}, {}, 0 });
    frame.st.results = { a, b, nullptr };
    EXPECT_EQ (checkWarnings (frame.st), 4);

    draw();
    const auto tabs = of (Act::Tab);
    ASSERT_EQ (tabs.size(), 9u);
    EXPECT_NEAR (tabs[8]->area.getWidth(),
                 widthIn ("sans", 13, tr (kRussian, "m.checks")) + widthIn ("sans600", 13, "4") + 3, 0.01);
    int accentTexts = 0;
    for (const auto& d : canvas.of (Drawn::Kind::text))
        accentTexts += rgbOf (d.colour) == kAccent && d.bounds.getX() > tabs[8]->area.getX() ? 1 : 0;
    EXPECT_EQ (accentTexts, 1);

    // A missing result counts nothing, and no number is drawn at 0.
    frame.st.results = { nullptr, nullptr, nullptr };
    EXPECT_EQ (checkWarnings (frame.st), 0);
    draw();
    EXPECT_NEAR (of (Act::Tab)[8]->area.getWidth(), widthIn ("sans", 13, tr (kRussian, "m.checks")), 0.01);
}

TEST (TabTitleSize, ShrinksInHalfStepsDownTo11)
{
    // Totals grow with the size as text does: 100 per unit of size.
    const auto total = [] (float size) { return 100 * size; };
    struct Case { float available, size; };
    for (const auto c : { Case { 1300, 13 }, Case { 1299, 12.5f }, Case { 1200, 12 }, Case { 1150, 11.5f },
                          Case { 1100, 11 }, Case { 500, 11 } })
        EXPECT_FLOAT_EQ (tabTitleSize (c.available, total), c.size) << c.available;
}

// The selected tab is set in the heavier face and underlined in accent; the tabs begin right
// of the panel's edge at 260 + 4.
TEST_F (TopBar, SelectedTabUnderlined)
{
    frame.st.mode = 3;
    draw();
    const auto tabs = of (Act::Tab);
    ASSERT_EQ (tabs.size(), 9u);
    EXPECT_FLOAT_EQ (tabs[0]->area.getX(), 264);
    EXPECT_NEAR (tabs[3]->area.getWidth(), widthIn ("sans500", 13, "IMD"), 0.01);
    int bars = 0;
    for (const auto& d : canvas.of (Drawn::Kind::fill))
        if (rgbOf (d.colour) == kAccent && d.bounds.getY() > 33 && d.bounds.getBottom() < 39)
        {
            ++bars;
            EXPECT_NEAR (d.bounds.getX(), tabs[3]->area.getX(), 1);
            EXPECT_NEAR (d.bounds.getWidth(), tabs[3]->area.getWidth(), 2);
        }
    EXPECT_EQ (bars, 1);
    for (size_t i = 1; i < tabs.size(); ++i)
        EXPECT_GT (tabs[i]->area.getX(), tabs[i - 1]->area.getRight());
}

// A long update notice pushes the tabs right; when they do not fit even at size 11 they are
// clipped at the live switch, never drawn over it.
TEST_F (TopBar, LongNoticeSqueezesAndClipsTheTabs)
{
    draw();
    const float roomyStart = of (Act::Tab)[0]->area.getX();
    const float liveX = of (Act::Live)[0]->area.getX() + 4; // the switch's track

    draw ({ true, "2.0.0 (a very long release name that takes a great deal of the room the tab titles need)" });
    const auto update = of (Act::UpdateLink);
    ASSERT_EQ (update.size(), 1u);
    const auto tabs = of (Act::Tab);
    const float t0 = update[0]->area.getRight() - 2 + 18; // the notice ends 2 before its hit does
    EXPECT_NEAR (tabs[0]->area.getX(), t0 + 4, 0.01);
    EXPECT_GT (tabs[0]->area.getX(), roomyStart);

    // Size 11 (the smallest) and clipped to (T0, 0, A, 44), A ending 12 before the switch.
    EXPECT_NEAR (tabs[0]->area.getWidth(), widthIn ("sans", 11, tr (kRussian, "m.linear")), 0.01);
    int clippedTitles = 0;
    for (const auto& d : canvas.of (Drawn::Kind::text))
        if (d.clipped && std::abs (d.clip.getX() - t0) < 0.01f)
        {
            ++clippedTitles;
            EXPECT_NEAR (d.clip.getRight(), liveX - 12, 0.01);
            EXPECT_FLOAT_EQ (d.clip.getHeight(), 44);
        }
    EXPECT_EQ (clippedTitles, 9);
    EXPECT_GT (tabs[8]->area.getRight(), liveX); // some titles lie beyond the room, cut off
}

} // namespace
} // namespace kelvo::ui
