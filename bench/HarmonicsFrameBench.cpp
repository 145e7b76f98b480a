// Frame time of the harmonics tab's three sub-views and the aliasing tab, drawn alone in the
// plot area at 1280 x 800 from a real KelvoCli document (ref#1: THD curve, tones, 2-D sweep,
// Hammerstein), each frame drawn on the render thread and finished (glFinish) before the next.
// The 2-D sweep twice: with its heat map taken from the image cache (every frame but a
// result's first) and with a new result every frame (the heat map made and uploaded each
// time, as happens once per measurement or range change). Beside them, making the heat map's
// pixels alone. Needs an X display with OpenGL 3.2, for example:
//   xvfb-run -a -s "-screen 0 1920x1200x24" build/bench/harmonics_frame_bench
#include "AliasingTab.h"
#include "HammerView.h"
#include "HarmonicsTab.h"
#include "MeasureReader.h"
#include "RunProcess.h"
#include "Sweep2DPicture.h"
#include "Sweep2DView.h"
#include "TabHarness.h"
#include "TempFolder.h"
#include "X11Setup.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace
{

using kelvo::test::TabScene;
namespace ui = kelvo::ui;

double percentile (std::vector<double> v, double p)
{
    std::sort (v.begin(), v.end());
    const auto i = (size_t) std::min<double> ((double) v.size() - 1, p * (double) (v.size() - 1) + 0.5);
    return v[i];
}

std::shared_ptr<const ui::ChainResult> measure()
{
    kelvo::test::TempFolder folder ("kelvo-harmonics-bench");
    if (! folder.made())
        return nullptr;
    const auto out = folder.path ("ref1.json");
    const auto run = kelvo::test::runCli ({ "measure", "ref#1", "--only=thd,tones,sweep2d,hammer", "--out=" + out });
    auto r = std::make_shared<ui::ChainResult>();
    if (run.status != 0 || ! ui::parseMeasure (juce::File (out).loadFileAsString(), *r))
        return nullptr;
    return r;
}

/** Times `count` frames on the render thread; before each, `before` may change the scene. */
std::vector<double> timeFrames (kelvo::test::TabHarness& harness, int count, const std::function<void (int)>& before)
{
    struct Shared
    {
        std::atomic<bool> done { false };
        std::vector<double> ms;
    };
    auto shared = std::make_shared<Shared>();
    auto* view = &harness.view();
    view->glContext().executeOnGLThread ([shared, view, count, before] (juce::OpenGLContext&)
    {
        for (int i = 0; i < count; ++i)
        {
            if (before)
                before (i);
            const auto t0 = juce::Time::getHighResolutionTicks();
            view->renderOpenGL();
            juce::gl::glFinish();
            shared->ms.push_back (juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - t0) * 1000.0);
        }
        shared->done = true;
    }, false);
    const auto end = juce::Time::getMillisecondCounter() + 120000;
    while (! shared->done && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return shared->done ? shared->ms : std::vector<double> {};
}

int run()
{
    constexpr int kFrames = 200;
    const auto result = measure();
    if (result == nullptr)
    {
        std::fprintf (stderr, "harmonics_frame_bench: KelvoCli did not measure ref#1\n");
        return 2;
    }

    constexpr int kPixelRounds = 200;
    const auto p0 = juce::Time::getHighResolutionTicks();
    size_t bytes = 0;
    for (int i = 0; i < kPixelRounds; ++i)
        bytes += ui::heatMapPixels (result->sweep2d, 120).size();
    const double pixelMs = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - p0) * 1000.0 / kPixelRounds;
    std::printf ("heat map pixels %dx%d: %.3f ms each (%zu bytes)\n", result->sweep2d.cols, result->sweep2d.rows,
                 pixelMs, bytes / kPixelRounds);

    ui::Sweep2DImages images; // render thread only
    NVGcontext* canvas = nullptr;
    kelvo::test::TabHarness harness (1280, 800, [&] (ui::Frame& f)
    {
        canvas = f.vg;
        if (f.st.mode == 2)
            ui::drawAliasing (f);
        else if (f.st.harmView == 1)
            ui::drawSweep2D (f, images);
        else if (f.st.harmView == 2)
            ui::drawHammer (f);
        else
            ui::drawHarmonics (f);
    });
    if (! harness.waitForFrames (2))
    {
        std::fprintf (stderr, "harmonics_frame_bench: no frame was drawn (display, OpenGL 3.2 or nanovg missing)\n");
        return 2;
    }

    struct Case
    {
        const char* name;
        int mode, harmView;
        bool newResultEachFrame;
    };
    const Case cases[] = {
        { "THD and aliasing", 1, 0, false },
        { "aliasing, 1 kHz tone", 2, 0, false },
        { "2-D sweep, cached", 1, 1, false },
        { "2-D sweep, new result each frame", 1, 1, true },
        { "Hammerstein", 1, 2, false },
    };
    std::printf ("%-34s %10s %10s %10s\n", "view", "p50", "p95", "worst");
    for (const auto& c : cases)
    {
        TabScene scene;
        scene.st.lang = ui::kEnglish;
        scene.st.chains[0].push_back ({ "builtin", 1, "Poly", false });
        scene.st.results[ui::kTargetA] = result;
        scene.st.mode = c.mode;
        scene.st.harmView = c.harmView;
        scene.st.aliasTone = 1;
        scene.pointer = { 260 + 500, 400 };
        harness.view().setScene (scene);
        harness.waitForFrames (3);

        std::vector<TabScene> fresh;
        if (c.newResultEachFrame)
            for (int i = 0; i < kFrames; ++i)
            {
                fresh.push_back (scene);
                fresh.back().st.results[ui::kTargetA] = std::make_shared<ui::ChainResult> (*result);
            }
        const auto ms = timeFrames (harness, kFrames, c.newResultEachFrame
            ? std::function<void (int)> ([&] (int i) { harness.view().setScene (fresh[(size_t) i]); })
            : std::function<void (int)> {});
        if (ms.size() != (size_t) kFrames)
            return 2;
        std::printf ("%-34s %7.3f ms %7.3f ms %7.3f ms\n", c.name, percentile (ms, 0.5), percentile (ms, 0.95),
                     *std::max_element (ms.begin(), ms.end()));
    }
    std::printf ("2-D sweep images made: %d, held at the end: %zu\n", images.imagesMade(), images.size());

    // The images go with the canvas's context, before the harness closes it.
    harness.view().setScene ({});
    harness.waitForFrames (2);
    std::atomic<bool> closed { false };
    harness.view().glContext().executeOnGLThread ([&] (juce::OpenGLContext&) { images.close (canvas); closed = true; }, false);
    while (! closed)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return 0;
}

} // namespace

int main()
{
    kelvo::test::prepareX11();
    juce::ScopedJuceInitialiser_GUI framework;
    return run();
}
