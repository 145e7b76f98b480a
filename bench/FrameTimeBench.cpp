// Frame time of the view shell: 300 whole frames at 1280 x 800, each drawn on the render
// thread and finished (glFinish) before the next, median and worst; and how long a new window
// takes from creation to its first drawn frame (context, nanovg and the four faces).
// Needs an X display with OpenGL 3.2, for example:
//   xvfb-run -a -s "-screen 0 1920x1200x24" build/bench/frame_bench
#include "RenderHarness.h"
#include "X11Setup.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace
{

double percentile (std::vector<double> v, double p)
{
    std::sort (v.begin(), v.end());
    const auto i = (size_t) std::min<double> ((double) v.size() - 1, p * (double) (v.size() - 1) + 0.5);
    return v[i];
}

int run()
{
    constexpr int kFrames = 300;
    constexpr int kOpens = 5;

    std::vector<double> openMs;
    for (int i = 0; i < kOpens; ++i)
    {
        const double t0 = juce::Time::getMillisecondCounterHiRes();
        kelvo::test::RenderHarness harness (1280, 800);
        if (! harness.waitForFrames (1))
        {
            std::fprintf (stderr, "frame_bench: no frame was drawn (display, OpenGL 3.2 or nanovg missing)\n");
            return 2;
        }
        openMs.push_back (juce::Time::getMillisecondCounterHiRes() - t0);
    }

    kelvo::test::RenderHarness harness (1280, 800);
    if (! harness.waitForFrames (5))
        return 2;
    const auto info = harness.capture();
    const auto ms = harness.timeFrames (kFrames);
    if (ms.size() != (size_t) kFrames || ! info)
    {
        std::fprintf (stderr, "frame_bench: timing did not finish\n");
        return 2;
    }

    std::printf ("OpenGL %s, %d samples\n", info->glVersion.toRawUTF8(), info->samples);
    std::printf ("shell frame 1280x800, %d frames: median %.2f ms, p95 %.2f ms, worst %.2f ms, mean %.2f ms\n",
                 kFrames, percentile (ms, 0.5), percentile (ms, 0.95), *std::max_element (ms.begin(), ms.end()),
                 std::accumulate (ms.begin(), ms.end(), 0.0) / (double) ms.size());
    std::printf ("window to first frame, %d opens: median %.1f ms, worst %.1f ms\n",
                 kOpens, percentile (openMs, 0.5), *std::max_element (openMs.begin(), openMs.end()));
    return 0;
}

} // namespace

int main()
{
    kelvo::test::prepareX11();
    juce::ScopedJuceInitialiser_GUI framework;
    return run();
}
