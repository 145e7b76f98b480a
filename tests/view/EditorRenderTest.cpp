// The plug-in's editor on OpenGL (Mesa's software renderer under Xvfb), opened by a processor
// whose session the test set up, with results from documents the built KelvoCli wrote: what
// its frames must show and publish, how presses reach the session, and what its frame loop
// reads. Never pixel-exact comparisons.
#include "BuiltTool.h"
#include "EditorTarget.h"
#include "EditorTestSupport.h"
#include "FrameGeometry.h"
#include "MessageLoop.h"
#include "Palette.h"
#include "PictureChecks.h"
#include "RenderHarness.h"
#include "Tabs.h"
#include "WindowSizes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace kelvo::test
{
namespace
{

/** A processor with chain A = the peaking EQ model and chain B = the compressor model, and
    the peaking EQ's result from the tool as chain A's result. Live measuring is off, so that
    no job starts while the editor is open and every frame is one of an idle session. */
std::unique_ptr<ui::KelvoFx> processorWithResult (TempFolder& folder)
{
    auto fx = std::make_unique<ui::KelvoFx> (kelvo::test::builtToolSettings(), folder.folder);
    fx->session.applyArgs ({ "--a=ref#3", "--b=ref#5", "--live=0" });
    setResult (fx->session, 0, toolResult (3));
    return fx;
}

class EditorAtSize : public ::testing::TestWithParam<WindowSize> {};

// One frame of the editor at each size: the scale and the picture's size, a drawn picture on
// the clear colour, the panel's edge, and the top bar's hit list in component coordinates.
TEST_P (EditorAtSize, DrawsTheSessionsFrame)
{
    const auto size = GetParam();
    TempFolder folder ("kelvo-editor");
    auto fx = processorWithResult (folder);
    ASSERT_NE (fx->session.snapshot().results[0], nullptr);

    RenderHarness harness (std::make_unique<EditorTarget> (*fx), size.width, size.height);
    ASSERT_TRUE (harness.waitForFrames (3)) << "no frame: OpenGL 3.2 or nanovg did not come up";
    const auto rendered = harness.capture();
    ASSERT_TRUE (rendered.has_value());
    const auto& image = rendered->image;
    const auto& frame = rendered->frame;
    const double r = rendered->renderScale;
    const float s = size.scale;

    EXPECT_TRUE (rendered->coreProfile);
    EXPECT_EQ (rendered->samples, 4);
    EXPECT_FLOAT_EQ (frame.uiScale, s);
    EXPECT_EQ (frame.input.width, size.width);
    EXPECT_EQ (frame.input.height, size.height);
    EXPECT_EQ (image.getWidth(), (int) std::lround (size.width * r));
    EXPECT_EQ (image.getHeight(), (int) std::lround (size.height * r));

    // Drawn on the clear colour, and not blank.
    EXPECT_TRUE (near (image.getPixelAt (2, 2), ui::kClear, 1));
    EXPECT_TRUE (near (image.getPixelAt (image.getWidth() - 3, image.getHeight() - 3), ui::kClear, 1));
    std::set<juce::uint32> colours;
    int clearPixels = 0;
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
        {
            const auto c = image.getPixelAt (x, y);
            colours.insert (c.getARGB());
            clearPixels += near (c, ui::kClear, 1) ? 1 : 0;
        }
    EXPECT_GT (colours.size(), 20u);
    EXPECT_LT (clearPixels / (image.getWidth() * image.getHeight() / 4.0), 0.95);

    // The panel's right edge at logical x 260.5, half-way down.
    const double k = s * r;
    const int midY = (int) (size.height * r / 2);
    float edge = 255;
    for (int x = (int) std::floor (259 * k); x <= (int) std::ceil (262 * k); ++x)
        edge = std::min (edge, luminance (image.getPixelAt (x, midY)));
    EXPECT_LT (edge, luminance (ui::kClear) - 5);

    // The top bar's regions: every tab of the table once, left to right, from y 8 (logical), 30
    // high; both languages; Measure while no job runs. Every region lies in the window.
    const auto& hits = frame.hits;
    float lastX = -1;
    for (int tab = 0; tab < ui::kTabCount; ++tab)
    {
        SCOPED_TRACE ("tab " + std::to_string (tab));
        int count = 0;
        for (const auto& h : hits)
            count += h.act == ui::Act::Tab && h.param == tab ? 1 : 0;
        EXPECT_EQ (count, 1);
        const auto hit = hitOf (hits, ui::Act::Tab, tab);
        ASSERT_TRUE (hit.has_value());
        EXPECT_NEAR (hit->area.getY(), 8 * s, 0.01);
        EXPECT_NEAR (hit->area.getHeight(), 30 * s, 0.01);
        EXPECT_GT (hit->area.getX(), lastX);
        lastX = hit->area.getX();
    }
    EXPECT_TRUE (hitOf (hits, ui::Act::Lang, 0).has_value());
    EXPECT_TRUE (hitOf (hits, ui::Act::Lang, 1).has_value());
    EXPECT_TRUE (hitOf (hits, ui::Act::Measure, 0).has_value());
    for (const auto& h : hits)
        EXPECT_TRUE (juce::Rectangle<float> (0, 0, (float) size.width, (float) size.height).contains (h.area))
            << actName (h.act) << " " << h.param;

    // For people to look at.
    const juce::String name = "editor-" + juce::String (size.width) + "x" + juce::String (size.height);
    const auto dir = juce::File::getCurrentWorkingDirectory();
    EXPECT_TRUE (writePng (image, dir.getChildFile (name + ".png")));
    EXPECT_TRUE (dir.getChildFile (name + ".json").replaceWithText (frameJson (*rendered)));
}

INSTANTIATE_TEST_SUITE_P (EditorSizes, EditorAtSize,
                          ::testing::Values (WindowSize { 1000, 625, 0.78125f },    // smallest editor
                                             WindowSize { 1180, 740, 0.921875f },   // a new session's editor
                                             WindowSize { 1280, 800, 1.0f },        // design size
                                             WindowSize { 1860, 1160, 1.45f },      // largest editor
                                             WindowSize { 800, 500, 0.78f }),       // below the floor
                          sizeName);

// The render thread never asks the component for its size or the pointer: a frame draws at
// what the last timer tick took. Here the message thread resizes the editor and waits for a
// frame without running its loop, so no tick comes in between: the frame still has the old
// size. The next ticks bring the new one.
TEST (EditorFrames, DrawAtTheSizeAndPointerTheTimerTook)
{
    TempFolder folder ("kelvo-editor");
    auto fx = processorWithResult (folder);
    RenderHarness harness (std::make_unique<EditorTarget> (*fx), 1280, 800);
    ASSERT_TRUE (harness.waitForFrames (3));
    juce::Desktop::setMousePosition ({ 300, 200 });
    ASSERT_TRUE (harness.waitForFrames (3));
    const auto before = harness.capture();
    ASSERT_TRUE (before.has_value());
    const bool pointerMoves = before->frame.pointer == juce::Point<float> (300, 200);

    harness.target().window().setSize (1000, 625);
    juce::Desktop::setMousePosition ({ 500, 400 });
    const auto stale = harness.captureBlocking();
    ASSERT_TRUE (stale.has_value());
    EXPECT_EQ (stale->frame.input.width, 1280);
    EXPECT_EQ (stale->frame.input.height, 800);
    EXPECT_FLOAT_EQ (stale->frame.uiScale, 1.0f);
    if (pointerMoves)
    {
        EXPECT_EQ (stale->frame.pointer, juce::Point<float> (300, 200));
    }

    ASSERT_TRUE (harness.waitForFrames (3));
    const auto fresh = harness.capture();
    ASSERT_TRUE (fresh.has_value());
    EXPECT_EQ (fresh->frame.input.width, 1000);
    EXPECT_EQ (fresh->frame.input.height, 625);
    EXPECT_FLOAT_EQ (fresh->frame.uiScale, 0.78125f);
    if (pointerMoves)
    {
        EXPECT_EQ (fresh->frame.pointer, juce::Point<float> (500 / 0.78125f, 400 / 0.78125f));
    }
}

// Presses act on the session through the regions of the last frame; a region whose param no
// longer names anything (the chain changed since the frame) is not pressed at all: no slot is
// removed or rebuilt, no window asked for, no result dropped.
TEST (EditorPresses, ReachTheSessionAndStaleRegionsAreIgnored)
{
    // Plug-in files in a session inside the plug-in: only those slots have a window button,
    // and only there is the playing chain chosen.
    RecordingHost host;
    ui::Session session;
    session.host = &host;
    session.inPlugin = true;
    const juce::String plugin = KELVO_REF_VST3;
    session.applyArgs ({ "--a=" + plugin, "--a=" + plugin, "--live=0" });
    setResult (session, 0, toolResult (3));

    auto target = std::make_unique<ViewTarget> (session);
    auto& view = target->view();
    RenderHarness harness (std::move (target), 1280, 800);
    ASSERT_TRUE (harness.waitForFrames (3));
    const auto hits = view.lastFrame().hits;

    const auto centre = [&] (ui::Act act, int param)
    {
        const auto hit = hitOf (hits, act, param);
        EXPECT_TRUE (hit.has_value()) << actName (act) << " " << param << " was not drawn";
        return hit ? hit->area.getCentre() : juce::Point<float> (-100, -100);
    };
    const auto removeSecond = centre (ui::Act::Remove, 1);
    const auto windowOfSecond = centre (ui::Act::Editor, 1);
    const auto removeFirst = centre (ui::Act::Remove, 0);

    // The frame's regions as the session changes behind them: A's second slot goes.
    session.removeSlot (0, 1);
    setResult (session, 0, toolResult (3));
    host.forget();

    click (view, removeSecond);
    click (view, windowOfSecond);
    EXPECT_EQ (host.rebuilds.joinIntoString (" "), "");
    EXPECT_EQ (host.windows.joinIntoString (" "), "");
    EXPECT_NE (session.snapshot().results[0], nullptr);
    EXPECT_EQ (session.snapshot().chains[0].size(), 1u);

    // Regions that still fit act.
    click (view, centre (ui::Act::Tab, 5));
    click (view, centre (ui::Act::Lang, 1));
    click (view, centre (ui::Act::Editor, 0));
    click (view, centre (ui::Act::Playing, 1));
    const auto st = session.snapshot();
    EXPECT_EQ (st.mode, 5);
    EXPECT_EQ (st.lang, ui::kEnglish);
    EXPECT_EQ (st.playing, 1);
    EXPECT_EQ (host.windows.joinIntoString (" "), "0:0");
    EXPECT_EQ (host.playing.joinIntoString (" "), "1");
    click (view, removeFirst);
    EXPECT_EQ (host.rebuilds.joinIntoString (" "), "0");
    EXPECT_TRUE (session.snapshot().chains[0].empty());
}

// Destroying the editor while its frames are being asked for closes the context on its
// render thread and leaves no thread of it behind; the processor lives on and the next editor
// draws again.
TEST (EditorLifetime, DestroyingTheEditorWhileFramesRenderLeavesNoThread)
{
    TempFolder folder ("kelvo-editor");
    auto fx = processorWithResult (folder);
    {
        RenderHarness warmUp (std::make_unique<EditorTarget> (*fx), 400, 300); // the framework's timer thread stays
        ASSERT_TRUE (warmUp.waitForFrames (2));
    }
    ASSERT_TRUE (pumpPosted()); // whatever the warm-up's close left to the message loop
    const int before = threadCount();

    for (int round = 0; round < 3; ++round)
    {
        RenderHarness harness (std::make_unique<EditorTarget> (*fx), 1280, 800);
        ASSERT_TRUE (harness.waitForFrames (2));
        EXPECT_GT (threadCount(), before); // the render thread
        harness.close();                   // while the timer still asks for frames
        EXPECT_EQ (fx->getActiveEditor(), nullptr);
    }

    EXPECT_TRUE (pumpUntil ([&] { return threadCount() <= before; })) << threadCount() << " threads, " << before << " before";

    RenderHarness again (std::make_unique<EditorTarget> (*fx), 1280, 800);
    EXPECT_TRUE (again.waitForFrames (2));
}

} // namespace
} // namespace kelvo::test
