// Frame time of the window's top bar, chain and library panel and status line with 5 and
// with 500 installed plug-ins (generated bundles), each frame drawn on the render thread and
// finished (glFinish) before the next: with the library list made once per search, language
// and scan, the two should take the same time. Beside it, what making the list costs, which
// is what every frame would pay if it walked the library itself, and one scan of the folder.
// Needs an X display with OpenGL 3.2, for example:
//   xvfb-run -a -s "-screen 0 1920x1200x24" build/bench/panel_frame_bench
#include "DrawingHarness.h"
#include "GeneratedBundles.h"
#include "Panel.h"
#include "StatusLine.h"
#include "TempFolder.h"
#include "TopBar.h"
#include "X11Setup.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace
{

double percentile (std::vector<double> v, double p)
{
    std::sort (v.begin(), v.end());
    const auto i = (size_t) std::min<double> ((double) v.size() - 1, p * (double) (v.size() - 1) + 0.5);
    return v[i];
}

double msSince (juce::int64 t0)
{
    return juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - t0) * 1000.0;
}

int run()
{
    constexpr int kFrames = 300;
    constexpr int kListRounds = 50;
    std::printf ("%-10s %12s %12s %12s %14s %12s\n", "plug-ins", "frame p50", "frame p95", "frame worst",
                 "list per make", "scan");

    for (const int count : { 5, 500 })
    {
        kelvo::test::TempFolder folder ("kelvo-panel-bench");
        if (! folder.made() || ! kelvo::test::writeEffectBundles (folder.folder, count))
        {
            std::fprintf (stderr, "panel_frame_bench: cannot write the bundles\n");
            return 2;
        }
        kelvo::ui::Library::Folders folders;
        folders.vst3.add (folder.folder);

        kelvo::ui::LibraryStore store (folders);
        const auto scanStart = juce::Time::getHighResolutionTicks();
        store.requestScan();
        if (! store.waitForScanAfter (0, 60000))
            return 2;
        const double scanMs = msSince (scanStart);
        const auto library = store.latest();

        const auto listStart = juce::Time::getHighResolutionTicks();
        for (int i = 0; i < kListRounds; ++i)
            (void) kelvo::ui::makeLibraryList ({}, kelvo::ui::kRussian, *library.entries);
        const double listMs = msSince (listStart) / kListRounds;

        kelvo::ui::LibraryRowCache rows;
        kelvo::ui::PanelInput panel;
        int frameNo = 0;
        kelvo::test::DrawingHarness harness (1280, 800, [&] (kelvo::ui::Frame& f)
        {
            panel.libScroll = (float) (frameNo++ * 7 % 300); // scrolling all the while
            kelvo::ui::drawTop (f);
            kelvo::ui::drawPanel (f, panel, rows, library);
            kelvo::ui::drawStatus (f, {});
        });
        if (! harness.waitForFrames (5))
        {
            std::fprintf (stderr, "panel_frame_bench: no frame was drawn (display, OpenGL 3.2 or nanovg missing)\n");
            return 2;
        }
        const auto ms = harness.timeFrames (kFrames);
        if (ms.size() != (size_t) kFrames)
            return 2;
        std::printf ("%-10d %9.3f ms %9.3f ms %9.3f ms %11.3f ms %9.1f ms   (lists made: %d)\n", count,
                     percentile (ms, 0.5), percentile (ms, 0.95), *std::max_element (ms.begin(), ms.end()),
                     listMs, scanMs, rows.computations());
    }
    return 0;
}

} // namespace

int main()
{
    kelvo::test::prepareX11();
    juce::ScopedJuceInitialiser_GUI framework;
    return run();
}
