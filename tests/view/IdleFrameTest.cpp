// The editor draws a frame only when something it shows changed: none while it sits idle,
// one after each kind of change, one per tick while a job runs, and what the display keeps
// showing meanwhile is exactly what a forced redraw draws.
#include "BuiltTool.h"
#include "EditorTarget.h"
#include "EditorTestSupport.h"
#include "LibraryStore.h"
#include "RenderHarness.h"
#include "ScreenPixels.h"
#include "WindowSizes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace kelvo::test
{
namespace
{

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return -1;
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return differing;
}

/** The plug-in's editor at the size a new session opens with, on a session whose chain A
    holds the peaking EQ model and its measured result, live measuring off, the result old
    enough (over 600 s) that its age is no longer shown. The Session's clock is the test's own
    and stands still until the test moves it on: nothing on screen changes by itself. */
struct IdleEditor
{
    explicit IdleEditor (int width = 1180, int height = 740)
    {
        fx.session.clock = [this] { return nowMs.load(); };
        fx.session.applyArgs ({ "--a=ref#3", "--live=0", "--lang=en" });
        setResult (fx.session, 0, toolResult (3));
        ageResult (700);
        harness = std::make_unique<RenderHarness> (std::make_unique<EditorTarget> (fx), width, height);
        view = &static_cast<EditorTarget&> (harness->target()).view();
    }

    /** Makes the shown result `seconds` old. */
    void ageResult (double seconds)
    {
        const double now = nowMs.load();
        edit ([now, seconds] (ui::State& st) { st.lastResultMs = now - seconds * 1000; });
    }

    void edit (const std::function<void (ui::State&)>& change)
    {
        const juce::ScopedLock sl (fx.session.lock);
        change (fx.session);
    }

    /** Runs the message loop until the timer has ticked `count` more times (at most 60 s: a
        guard against a timer that stopped, not a pace). */
    bool waitTicks (int count)
    {
        const int target = view->ticks() + count;
        const auto end = juce::Time::getMillisecondCounter() + 60000;
        while (view->ticks() < target && juce::Time::getMillisecondCounter() < end)
            harness->pump (2);
        return view->ticks() >= target;
    }

    /** Runs the message loop until two ticks in a row found nothing to draw and no frame
        came meanwhile. */
    bool settle()
    {
        for (int round = 0; round < 100; ++round)
        {
            const int frames = view->framesDrawn(), idle = view->idleTicks();
            if (! waitTicks (2))
                return false;
            if (view->framesDrawn() == frames && view->idleTicks() == idle + 2 && frames > 0)
                return true;
        }
        return false;
    }

    /** Runs the message loop until `condition` holds (at most 60 s: a guard against a view
        that stopped, not a pace). */
    bool pumpUntil (const std::function<bool()>& condition)
    {
        const auto end = juce::Time::getMillisecondCounter() + 60000;
        while (! condition() && juce::Time::getMillisecondCounter() < end)
            harness->pump (2);
        return condition();
    }

    /** Runs the message loop until a frame is drawn, at most `timeoutMs`. */
    bool frameWithin (int timeoutMs = 20000)
    {
        const int start = view->framesDrawn();
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (view->framesDrawn() == start && juce::Time::getMillisecondCounter() < end)
            harness->pump (5);
        return view->framesDrawn() > start;
    }

    struct Counts
    {
        int frames = 0, idle = 0;
    };

    /** Frames drawn and idle ticks over the next `count` ticks of the timer. */
    Counts overTicks (int count)
    {
        const int frames = view->framesDrawn(), idle = view->idleTicks();
        EXPECT_TRUE (waitTicks (count));
        return { view->framesDrawn() - frames, view->idleTicks() - idle };
    }

    /** Moves the clock on by `stepMs` `steps` times, letting the editor settle after each
        step; how much `count` (one of the view's frame counters) grew over all of them. */
    int framesOverSteps (int steps, double stepMs, int (ui::KelvoView::*count)() const)
    {
        const int frames = (view->*count)();
        for (int i = 0; i < steps; ++i)
        {
            nowMs = nowMs.load() + stepMs;
            EXPECT_TRUE (settle()) << "not idle again after step " << i;
        }
        return (view->*count)() - frames;
    }

    /** What the display shows of the editor once the frames drawn so far are on it. */
    juce::Image screen() const
    {
        if (! harness->waitUntilShown())
            return {};
        return screenPixels (harness->target().window().getScreenBounds());
    }

    /** What the display shows after a forced frame that draws the whole window. */
    juce::Image redrawnWhole()
    {
        view->redrawWhole();
        harness->target().glContext().triggerRepaint();
        if (! frameWithin())
            return {};
        return screen();
    }

    juce::Point<int> onScreen (int x, int y) const
    {
        return harness->target().window().getScreenPosition() + juce::Point<int> (x, y);
    }

    std::atomic<double> nowMs { 1.0e7 }; // the Session's clock, ms
    TempFolder folder { "kelvo-idle-frames" };
    ui::KelvoFx fx { kelvo::test::builtToolSettings(), folder.folder };
    std::unique_ptr<RenderHarness> harness;
    ui::KelvoView* view = nullptr;
};

TEST (IdleFrames, NothingChangedNothingDrawn)
{
    IdleEditor e;
    ASSERT_TRUE (e.settle()) << "the editor never went idle";
    const auto counts = e.overTicks (30);
    EXPECT_EQ (counts.frames, 0);
    EXPECT_EQ (counts.idle, 30) << "a tick asked for a frame";
}

// Each kind of change, in turn: at least one frame follows, and then the editor is idle again.
TEST (IdleFrames, EachKindOfChangeDrawsAFrame)
{
    IdleEditor e;
    ASSERT_TRUE (e.settle());

    struct Case
    {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        { "tab", [&] { setTab (e.fx.session, 5); } },
        { "harmonics sub-view", [&] { setTab (e.fx.session, 1, 2); } },
        { "language", [&] { e.edit ([] (ui::State& st) { st.lang = ui::kRussian; }); } },
        { "test level", [&] { e.edit ([] (ui::State& st) { st.level = -6; }); } },
        { "a new result", [&] { setResult (e.fx.session, 0, toolResult (5)); e.ageResult (700); } },
        { "a slot bypassed", [&] { e.edit ([] (ui::State& st) { st.chains[0][0].bypass = true; }); } },
        { "a job failed", [&] { e.edit ([] (ui::State& st) { st.lastError = "A: timeout"; }); } },
        { "window size", [&] { e.harness->target().window().setSize (1100, 700); } },
        { "pointer", [&] { juce::Desktop::setMousePosition (e.onScreen (700, 400)); } },
        { "pointer again", [&] { juce::Desktop::setMousePosition (e.onScreen (720, 410)); } },
        { "a library scan", [] { ui::libraryStore().requestScan(); } },
        { "the result's age appears", [&] { e.ageResult (300); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.change();
        EXPECT_TRUE (e.frameWithin()) << "no frame after the change";
        EXPECT_TRUE (e.settle()) << "not idle again after the change";
    }
}

TEST (IdleFrames, TextsThatChangeWithTimeDrawWhenTheyChange)
{
    IdleEditor e;
    // The age is written in whole seconds past 10 s: three seconds in quarter-second steps
    // cross three of them, and the steps between draw nothing.
    e.ageResult (20.6);
    ASSERT_TRUE (e.settle());
    // Counted as frames of the status line alone: a library scan that ends meanwhile draws a
    // whole frame of its own.
    EXPECT_EQ (e.framesOverSteps (12, 250, &ui::KelvoView::statusLineFrames), 3)
        << "a frame for each new whole second, and none between";

    // The search box's caret, on 530 ms and off 530 ms while it has the focus: 3.2 s from
    // 100 ms into a blink cross six of its edges.
    e.ageResult (700);
    e.nowMs = 530.0 * 20000 + 100;
    ASSERT_TRUE (e.settle());
    const auto search = hitOf (e.view->lastFrame().hits, ui::Act::Search, 0);
    ASSERT_TRUE (search.has_value());
    click (*e.view, search->area.getCentre());
    ASSERT_TRUE (e.settle());
    EXPECT_EQ (e.framesOverSteps (16, 200, &ui::KelvoView::searchBoxFrames), 6) << "a frame for each blink, and none between";
}

TEST (IdleFrames, EveryTickDrawsWhileAJobRuns)
{
    IdleEditor e;
    ASSERT_TRUE (e.settle());
    e.edit ([] (ui::State& st) { st.status = "A: sweep"; });

    // Nothing but the running job: no tick finds nothing to draw, and frames keep coming,
    // each of the same picture, for as long as the machine takes to draw them.
    const int ticks = e.view->ticks(), frames = e.view->framesDrawn(), idle = e.view->idleTicks();
    ASSERT_TRUE (e.pumpUntil ([&] { return e.view->ticks() >= ticks + 30 && e.view->framesDrawn() >= frames + 6; }))
        << e.view->framesDrawn() - frames << " frames in " << e.view->ticks() - ticks << " ticks";
    EXPECT_EQ (e.view->idleTicks(), idle) << "a tick asked for no frame while a job ran";

    e.edit ([] (ui::State& st) { st.status = {}; });
    EXPECT_TRUE (e.settle());
}

TEST (IdleFrames, EveryTickDrawsWhileThePointerMoves)
{
    IdleEditor e;
    ASSERT_TRUE (e.settle());
    juce::Point<int> last = e.view->lastFrame().input.mouse;
    for (int t = 0; t < 30; ++t)
    {
        SCOPED_TRACE (t);
        // Each move to a place no frame has shown yet: the first tick after it cannot find the
        // last frame showing the same, so it asks for one, however far behind the drawing is.
        juce::Desktop::setMousePosition (e.onScreen (400 + 3 * t, 300 + t % 7));
        const juce::Point<int> pointer = e.view->getMouseXYRelative();
        ASSERT_NE (pointer, last) << "the display did not move the pointer";
        const int ticks = e.view->ticks(), idle = e.view->idleTicks();
        ASSERT_TRUE (e.waitTicks (1));
        EXPECT_LT (e.view->idleTicks() - idle, e.view->ticks() - ticks) << "the tick after the move asked for no frame";

        // And a frame drawn for the pointer where it went follows.
        ASSERT_TRUE (e.pumpUntil ([&] { return e.view->lastFrame().input.mouse == pointer; }))
            << "no frame showed the pointer at " << pointer.toString();
        last = pointer;
    }
    EXPECT_TRUE (e.settle());
}

// While ticks draw nothing, the display keeps the last frame: it must be exactly what a frame
// drawn now would show, for a few different pictures.
TEST (IdleFrames, WhatStaysOnScreenIsWhatAForcedRedrawDraws)
{
    IdleEditor e;
    struct Case
    {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        { "linear tab", [] {} },
        { "cursor over the plot", [&] { juce::Desktop::setMousePosition (e.onScreen (700, 400)); } },
        { "harmonics tab in Russian", [&] { setTab (e.fx.session, 1); e.edit ([] (ui::State& st) { st.lang = ui::kRussian; }); } },
        { "checks tab", [&] { setTab (e.fx.session, 8); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.change();
        ASSERT_TRUE (e.settle());
        ASSERT_EQ (e.overTicks (9).frames, 0);

        const auto shown = e.screen();
        const auto redrawn = e.redrawnWhole();
        ASSERT_TRUE (shown.isValid());
        ASSERT_TRUE (redrawn.isValid());
        EXPECT_EQ (differingPixels (shown, redrawn), 0);
    }
}

// When only the result's age moves on, a frame redraws just the status line's strip of the
// kept picture: on every tab that shows the age, with two measured chains, at the smallest, a new session's and
// the largest size, the picture it leaves is the one a whole frame draws (nothing else may
// reach into that strip).
class StatusLineFrame : public ::testing::TestWithParam<WindowSize> {};

TEST_P (StatusLineFrame, LeavesThePictureOfAWholeFrame)
{
    const auto size = GetParam();
    IdleEditor e (size.width, size.height);
    setResult (e.fx.session, 0, toolResult (1, true));
    setResult (e.fx.session, 1, toolResult (6, true));
    e.edit ([] (ui::State& st) { st.chains[1] = { ui::Session::refSlot (6) }; });

    // Not the harmonics tab: its status line ends with the detection-limit note instead of
    // the age, so time changes nothing there.
    for (const int mode : { 0, 2, 3, 4, 5, 6, 7, 8 })
    {
        SCOPED_TRACE (testing::Message() << "tab " << mode);
        setTab (e.fx.session, mode);
        // Its age written in whole seconds; the clock moves on by one once the tab is drawn.
        e.ageResult (20.55);
        ASSERT_TRUE (e.settle());
        const int partial = e.view->statusLineFrames();
        e.nowMs = e.nowMs.load() + 1000;
        ASSERT_TRUE (e.settle());
        ASSERT_EQ (e.view->statusLineFrames(), partial + 1) << "the age moved on without a status line frame";
        const auto shown = e.screen();
        const auto redrawn = e.redrawnWhole();
        EXPECT_EQ (differingPixels (shown, redrawn), 0);
    }
}

// The same for the search box's caret, which blinks while the box has the focus: a frame
// redraws just the box.
class SearchBoxFrame : public ::testing::TestWithParam<WindowSize> {};

TEST_P (SearchBoxFrame, LeavesThePictureOfAWholeFrame)
{
    const auto size = GetParam();
    IdleEditor e (size.width, size.height);
    ASSERT_TRUE (e.settle());
    const auto search = hitOf (e.view->lastFrame().hits, ui::Act::Search, 0);
    ASSERT_TRUE (search.has_value());
    click (*e.view, search->area.getCentre());
    ASSERT_TRUE (e.settle());

    // The clock moves on by one blink.
    const int partial = e.view->searchBoxFrames();
    e.nowMs = e.nowMs.load() + 530;
    ASSERT_TRUE (e.settle());
    ASSERT_EQ (e.view->searchBoxFrames(), partial + 1) << "the caret blinked without a search box frame";
    const auto shown = e.screen();
    const auto redrawn = e.redrawnWhole();
    EXPECT_EQ (differingPixels (shown, redrawn), 0);
}

INSTANTIATE_TEST_SUITE_P (EditorSizes, SearchBoxFrame,
                          ::testing::Values (WindowSize { 1000, 625, 0.78125f }, WindowSize { 1180, 740, 0.921875f },
                                             WindowSize { 1860, 1160, 1.45f }),
                          sizeName);

INSTANTIATE_TEST_SUITE_P (EditorSizes, StatusLineFrame,
                          ::testing::Values (WindowSize { 1000, 625, 0.78125f }, WindowSize { 1180, 740, 0.921875f },
                                             WindowSize { 1860, 1160, 1.45f }),
                          sizeName);

} // namespace
} // namespace kelvo::test
