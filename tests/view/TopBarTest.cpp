// The top bar on the recording canvas: its hits in order, the Measure button while a job
// runs, the checks badge (counted as the checks tab counts), tabs squeezed by a long update notice and the notice cut before
// the tabs leave the bar, and presses on the controls at the right end whatever the notice.
#include "ChecksPicture.h"
#include "FrameGeometry.h"
#include "FrameLoop.h"
#include "HitParams.h"
#include "Palette.h"
#include "RecordingCanvas.h"
#include "TopBar.h"
#include "WindowSizes.h"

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
    expected.insert (expected.end(), kTabCount, Act::Tab);
    EXPECT_EQ (acts, expected);
    for (int i = 0; i < kTabCount; ++i)
        EXPECT_EQ (hits[5 + (size_t) i].param, i);

    draw ({ true, "1.1.0" });
    ASSERT_EQ (hits.size(), expected.size() + 1);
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

// The badge and the checks tab's summaries count one way: a verdict the window does not know
// is a failure in both, "unknown" counts in neither; the badge is each chain's notes and
// failures added up, and a result that holds such a verdict alone still shows a number.
TEST_F (TopBar, TheBadgeCountsAsTheChecksTabSummarises)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> a, b;
        int badge;
        const char* summaryA;
    };
    const Case cases[] = {
        { "known verdicts", { "warn", "pass", "fail" }, { "warn" }, 3, "A: pass 1, note 1, fail 1" },
        { "unknown counts nowhere", { "unknown", "pass" }, { "unknown" }, 0, "A: pass 1, note 0, fail 0" },
        { "a word the window does not know", { "error" }, {}, 1, "A: pass 0, note 0, fail 1" },
        { "an empty verdict", { "", "pass" }, { "pass" }, 1, "A: pass 1, note 0, fail 1" },
        { "capitals are another word", { "Pass", "WARN" }, {}, 2, "A: pass 0, note 0, fail 2" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto made = [] (const char* plugin, const std::vector<const char*>& verdicts)
        {
            auto r = std::make_shared<ChainResult>();
            r->plugin = plugin;
            for (const char* v : verdicts)
                r->checks.push_back ({ "x", v, {}, {}, 0 });
            r->hasChecks = ! r->checks.empty();
            return r;
        };
        const auto a = made ("A", c.a), b = made ("B", c.b);
        frame.st.results = { a, b, nullptr };
        EXPECT_EQ (checkWarnings (frame.st), c.badge);
        EXPECT_EQ (checksSummary (*a, kEnglish), c.summaryA);

        int fromSummaries = 0;
        for (const auto* r : { a.get(), b.get() })
        {
            const auto n = verdictCounts (r->checks);
            fromSummaries += n.warn + n.fail;
        }
        EXPECT_EQ (checkWarnings (frame.st), fromSummaries);

        // The number is drawn after the title whenever there is one.
        draw();
        const float plain = widthIn ("sans", 13, tr (kRussian, "m.checks"));
        const float badge = c.badge > 0 ? widthIn ("sans600", 13, juce::String (c.badge)) + 3 : 0.0f;
        ASSERT_EQ (of (Act::Tab).size(), 9u);
        EXPECT_NEAR (of (Act::Tab)[8]->area.getWidth(), plain + badge, 0.01);
    }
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

// A long update notice pushes the tabs right and makes them smaller; once they would not fit
// even at 11 the notice is cut with an ellipsis instead, so every title stays whole in the bar.
TEST_F (TopBar, LongNoticeIsCutBeforeTheTabsLeaveTheBar)
{
    draw();
    const float roomyStart = of (Act::Tab)[0]->area.getX();
    const float liveX = of (Act::Live)[0]->area.getX() + 4; // the switch's track

    const juce::String longVersion ("2.0.0 (a very long release name that takes a great deal of the room the tab titles need)");
    draw ({ true, longVersion });
    const auto update = of (Act::UpdateLink);
    ASSERT_EQ (update.size(), 1u);
    const auto tabs = of (Act::Tab);
    ASSERT_EQ (tabs.size(), (size_t) kTabCount);
    const float t0 = update[0]->area.getRight() - 2 + 18; // the notice ends 2 before its hit does
    EXPECT_NEAR (tabs[0]->area.getX(), t0 + 4, 0.01);
    EXPECT_GT (tabs[0]->area.getX(), roomyStart);

    // Size 11, every title whole (its hit as wide as the title), the last ending in the room.
    for (int i = 0; i + 1 < kTabCount; ++i)
        EXPECT_NEAR (tabs[(size_t) i]->area.getWidth(),
                     widthIn (i == 0 ? "sans500" : "sans", 11, tr (kRussian, kTabs[(size_t) i].titleKey)), 0.01) << i;
    EXPECT_LE (tabs.back()->area.getRight(), liveX - 12 + 0.01f);

    // The notice was cut: narrower than the whole text, and ending in an ellipsis.
    const float whole = widthIn ("sans500", 11, tr (kRussian, "upd", { longVersion }));
    EXPECT_LT (update[0]->area.getWidth() - 4, whole);
    EXPECT_GT (update[0]->area.getWidth(), 40);
}

// A bar too narrow for the titles even at 11 and without a notice: they are clipped at the
// room's end, a title cut there takes presses only on its drawn part and one wholly past it
// takes none, so that nothing hidden lies over the live switch.
TEST_F (TopBar, TitlesPastTheRoomTakeNoPresses)
{
    frame.width = 900;
    draw();
    const float liveX = of (Act::Live)[0]->area.getX() + 4; // the switch's track
    const float roomEnd = liveX - 12;
    const auto tabs = of (Act::Tab);
    ASSERT_GE (tabs.size(), 2u);
    ASSERT_LT (tabs.size(), (size_t) kTabCount); // the last titles lie wholly past the room
    for (size_t i = 0; i < tabs.size(); ++i)
    {
        EXPECT_EQ (tabs[i]->param, (int) i);
        EXPECT_LE (tabs[i]->area.getRight(), roomEnd + 0.01f) << i;
    }
    // The last clickable title is the one cut at the room's end.
    EXPECT_NEAR (tabs.back()->area.getRight(), roomEnd, 0.01);
    EXPECT_LT (tabs.back()->area.getWidth(),
               widthIn ("sans", 11, tr (kRussian, kTabs[tabs.size() - 1].titleKey)) - 0.5f);
}

// Hit regions of the top bar with notices of growing length, at the editor's three sizes and
// in both languages: a press on the live switch, the language control and Measure always
// reaches them; tab hits never overlap them, each other or the space past the room's end.
TEST (TopBarHits, RightControlsWinWhateverTheNotice)
{
    test::RecordingCanvas canvas;
    ASSERT_NE (canvas.vg, nullptr);
    const test::WindowSize sizes[] = { { 1000, 625, 0.78125f }, { 1280, 800, 1.0f }, { 1860, 1160, 1.45f } };

    juce::String latest ("1.1.0");
    for (int round = 0; round < 9; ++round, latest << " " << juce::String::repeatedString ("release ", 1 << round))
        for (const Lang lang : { kRussian, kEnglish })
            for (const auto& size : sizes)
            {
                SCOPED_TRACE (juce::String (size.width) + "x" + juce::String (size.height)
                              + (lang == kRussian ? " ru" : " en") + ", notice of " + juce::String (latest.length()));
                std::vector<Hit> hits;
                const float s = uiScale ((float) size.width, (float) size.height);
                Frame f = beginFrame (canvas.vg, { size.width, size.height, {} }, s, 1.0, true, hits);
                f.st.lang = lang;
                f.st.mode = 8;
                drawTop (f, { true, latest });
                finishFrame (canvas.vg, hits, s);

                const auto only = [&] (Act act)
                {
                    std::vector<Hit> out;
                    for (const auto& h : hits)
                        if (h.act == act)
                            out.push_back (h);
                    return out;
                };
                const auto live = only (Act::Live), language = only (Act::Lang), measure = only (Act::Measure);
                ASSERT_EQ (live.size(), 1u);
                ASSERT_EQ (language.size(), 2u);
                ASSERT_EQ (measure.size(), 1u);

                const auto pressAt = [&] (const Hit& h) { return findHit (hits, h.area.getCentre()); };
                for (const auto& h : { live[0], language[0], language[1], measure[0] })
                {
                    const auto got = pressAt (h);
                    ASSERT_TRUE (got.has_value());
                    EXPECT_EQ (got->act, h.act);
                    EXPECT_EQ (got->param, h.param);
                }
                // The live switch's track itself, left of its label.
                const auto track = findHit (hits, { live[0].area.getX() + 11 * s, 22 * s });
                ASSERT_TRUE (track.has_value());
                EXPECT_EQ (track->act, Act::Live);

                const auto tabs = only (Act::Tab);
                ASSERT_EQ (tabs.size(), 9u); // the titles always fit whole
                for (size_t i = 0; i < tabs.size(); ++i)
                {
                    EXPECT_LT (tabs[i].area.getRight(), live[0].area.getX()) << "tab " << i;
                    if (i > 0)
                    {
                        EXPECT_GT (tabs[i].area.getX(), tabs[i - 1].area.getRight()) << "tab " << i;
                    }
                }
                const auto notice = only (Act::UpdateLink);
                ASSERT_EQ (notice.size(), 1u);
                EXPECT_LT (notice[0].area.getRight(), tabs[0].area.getX());
            }
}

} // namespace
} // namespace kelvo::ui
