// The editor draws a frame only when something it shows changed: none while it sits idle,
// one after each kind of change, one per tick while a job runs, and what the display keeps
// showing meanwhile is exactly what a forced redraw draws.
#include "EditorTarget.h"
#include "EditorTestSupport.h"
#include "LibraryStore.h"
#include "RenderHarness.h"
#include "ScreenPixels.h"

#include <gtest/gtest.h>

#include <functional>

namespace kelvo::test
{
namespace
{

/** The plug-in's editor at the size a new session opens with, on a session whose chain A
    holds the peaking EQ model and its measured result, live measuring off, the result old
    enough (over 600 s) that its age is no longer shown: nothing on screen changes by itself. */
struct IdleEditor
{
    IdleEditor()
    {
        fx.session.applyArgs ({ "--a=ref#3", "--live=0", "--lang=en" });
        setResult (fx.session, 0, toolResult (3));
        ageResult (700);
        harness = std::make_unique<RenderHarness> (std::make_unique<EditorTarget> (fx), 1180, 740);
        view = &static_cast<EditorTarget&> (harness->target()).view();
    }

    /** Makes the shown result `seconds` old. */
    void ageResult (double seconds)
    {
        edit ([seconds] (ui::State& st) { st.lastResultMs = juce::Time::getMillisecondCounterHiRes() - seconds * 1000; });
    }

    void edit (const std::function<void (ui::State&)>& change)
    {
        const juce::ScopedLock sl (fx.session.lock);
        change (fx.session);
    }

    /** Runs the message loop until a tick found nothing to draw twice in a row. */
    bool settle()
    {
        const auto end = juce::Time::getMillisecondCounter() + 10000;
        while (juce::Time::getMillisecondCounter() < end)
        {
            const int frames = view->framesDrawn(), idle = view->idleTicks();
            harness->pump (100);
            if (view->framesDrawn() == frames && view->idleTicks() >= idle + 2 && frames > 0)
                return true;
        }
        return false;
    }

    /** Runs the message loop until a frame is drawn, at most `timeoutMs`. */
    bool frameWithin (int timeoutMs)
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

    /** Frames drawn and idle ticks over `ms` of running the message loop. */
    Counts over (int ms)
    {
        const int frames = view->framesDrawn(), idle = view->idleTicks();
        harness->pump (ms);
        return { view->framesDrawn() - frames, view->idleTicks() - idle };
    }

    juce::Point<int> onScreen (int x, int y) const
    {
        return harness->target().window().getScreenPosition() + juce::Point<int> (x, y);
    }

    TempFolder folder { "kelvo-idle-frames" };
    ui::KelvoFx fx { ui::ToolSettings {}, folder.folder };
    std::unique_ptr<RenderHarness> harness;
    ui::KelvoView* view = nullptr;
};

TEST (IdleFrames, NothingChangedNothingDrawn)
{
    IdleEditor e;
    ASSERT_TRUE (e.settle()) << "the editor never went idle";
    const auto counts = e.over (1000);
    EXPECT_EQ (counts.frames, 0);
    EXPECT_GE (counts.idle, 5) << "the timer ticked too rarely to tell";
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
        EXPECT_TRUE (e.frameWithin (5000)) << "no frame after the change";
        if (juce::String (c.what) == "the result's age appears")
            e.ageResult (700); // counting seconds never goes idle; take it away again
        EXPECT_TRUE (e.settle()) << "not idle again after the change";
    }
}

TEST (IdleFrames, TextsThatChangeWithTimeDrawWhenTheyChange)
{
    IdleEditor e;
    e.ageResult (20.5); // "updated 21 s ago", then a new text each second
    ASSERT_TRUE (e.frameWithin (2000));
    const auto age = e.over (3000);
    EXPECT_GE (age.frames, 2);
    EXPECT_LE (age.frames, 5) << "more frames than the age's whole seconds";
    EXPECT_GE (age.idle, 4 * age.frames) << "the ticks between new seconds drew";

    // The search box's caret, on 530 ms and off 530 ms while it has the focus.
    e.ageResult (700);
    ASSERT_TRUE (e.settle());
    const auto search = hitOf (e.view->lastFrame().hits, ui::Act::Search, 0);
    ASSERT_TRUE (search.has_value());
    click (*e.view, search->area.getCentre());
    ASSERT_TRUE (e.frameWithin (2000));
    const auto caret = e.over (3000);
    EXPECT_GE (caret.frames, 4);
    EXPECT_LE (caret.frames, 8);
    EXPECT_GE (caret.idle, 3 * caret.frames);
}

TEST (IdleFrames, EveryTickDrawsWhileAJobRuns)
{
    IdleEditor e;
    ASSERT_TRUE (e.settle());
    e.edit ([] (ui::State& st) { st.status = "A: sweep"; });
    const auto running = e.over (1000);
    EXPECT_EQ (running.idle, 0);
    EXPECT_GE (running.frames, 5);

    e.edit ([] (ui::State& st) { st.status = {}; });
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
        ASSERT_EQ (e.over (300).frames, 0);

        const auto bounds = e.harness->target().window().getScreenBounds();
        const auto shown = screenPixels (bounds);
        e.harness->target().glContext().triggerRepaint();
        ASSERT_TRUE (e.frameWithin (5000));
        e.harness->pump (200); // the frame goes to the display after it is drawn
        const auto redrawn = screenPixels (bounds);
        ASSERT_TRUE (shown.isValid());
        ASSERT_TRUE (redrawn.isValid());
        int differing = 0;
        for (int y = 0; y < shown.getHeight(); ++y)
            for (int x = 0; x < shown.getWidth(); ++x)
                differing += shown.getPixelAt (x, y) != redrawn.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0);
    }
}

} // namespace
} // namespace kelvo::test
