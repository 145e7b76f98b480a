// Frame time of the plug-in's window: 300 whole frames of the editor at 1280 x 800, each
// drawn on the render thread and finished (glFinish) before the next, median and worst, with
// chains A and B and a result from a KelvoCli document in the session; the same for the bare
// view shell of the render harness. And the editor's open time: from asking the processor
// for its editor to the first drawn frame (context, nanovg, the four faces), the first open
// of the process (which also scans the plug-in library) apart from later ones.
// Needs an X display with OpenGL 3.2, for example:
//   xvfb-run -a -s "-screen 0 1920x1200x24" build/bench/frame_bench
#include "OfflineWindow.h"
#include "EditorTarget.h"
#include "RenderHarness.h"
#include "RunProcess.h"
#include "SessionSetup.h"
#include "X11Setup.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace
{

constexpr int kFrames = 300;
constexpr int kOpens = 8;

double percentile (std::vector<double> v, double p)
{
    std::sort (v.begin(), v.end());
    const auto i = (size_t) std::min<double> ((double) v.size() - 1, p * (double) (v.size() - 1) + 0.5);
    return v[i];
}

bool report (const char* what, kelvo::test::RenderHarness& harness)
{
    if (! harness.waitForFrames (5))
        return false;
    const auto info = harness.capture();
    const auto ms = harness.timeFrames (kFrames);
    if (ms.size() != (size_t) kFrames || ! info)
        return false;
    std::printf ("%s 1280x800, %d frames: median %.2f ms, p95 %.2f ms, worst %.2f ms, mean %.2f ms (%d hits)\n",
                 what, kFrames, percentile (ms, 0.5), percentile (ms, 0.95), *std::max_element (ms.begin(), ms.end()),
                 std::accumulate (ms.begin(), ms.end(), 0.0) / (double) ms.size(), (int) info->frame.hits.size());
    return true;
}

/** The peaking EQ model's result as the worker would hand it over. */
std::shared_ptr<const kelvo::ui::ChainResult> toolResult (const juce::File& folder)
{
    const auto measure = folder.getChildFile ("measure.json").getFullPathName().toStdString();
    const auto checks = folder.getChildFile ("checks.json").getFullPathName().toStdString();
    if (kelvo::test::runCli ({ "measure", "ref#3", "--fast", "--only=tones,sweep", "--out=" + measure }).status != 0
        || kelvo::test::runCli ({ "check", "ref#3", "--out=" + checks }).status != 0)
        return nullptr;
    return kelvo::test::readResult (juce::File (measure), juce::File (checks));
}

int run()
{
    const auto folder = juce::File::createTempFile ("kelvo-frame-bench");
    folder.createDirectory();
    const auto result = toolResult (folder);
    if (result == nullptr)
    {
        std::fprintf (stderr, "frame_bench: KelvoCli did not measure ref#3\n");
        return 2;
    }

    kelvo::ui::KelvoFx fx (kelvo::ui::ToolSettings {}, folder);
    fx.session.applyArgs ({ "--a=ref#3", "--b=ref#5" });
    kelvo::test::setResult (fx.session, 0, result);

    std::vector<double> openMs;
    for (int i = 0; i < kOpens; ++i)
    {
        const double t0 = juce::Time::getMillisecondCounterHiRes();
        kelvo::test::RenderHarness harness (std::make_unique<kelvo::test::EditorTarget> (fx), 1280, 800);
        if (! harness.waitForFrames (1))
        {
            std::fprintf (stderr, "frame_bench: no frame was drawn (display, OpenGL 3.2 or nanovg missing)\n");
            return 2;
        }
        openMs.push_back (juce::Time::getMillisecondCounterHiRes() - t0);
    }

    int status = 0;
    {
        kelvo::test::RenderHarness editor (std::make_unique<kelvo::test::EditorTarget> (fx), 1280, 800);
        if (! editor.waitForFrames (2))
            return 2;
        const auto info = editor.capture();
        if (info)
            std::printf ("OpenGL %s, %d samples\n", info->glVersion.toRawUTF8(), info->samples);
        if (! report ("editor frame", editor))
            status = 2;
    }
    {
        kelvo::test::RenderHarness shell (1280, 800);
        if (! report ("shell frame ", shell))
            status = 2;
    }

    const std::vector<double> later (openMs.begin() + 1, openMs.end());
    std::printf ("editor open to first frame: first %.1f ms (with the library scan), then median %.1f ms, worst %.1f ms over %d\n",
                 openMs.front(), percentile (later, 0.5), *std::max_element (later.begin(), later.end()), (int) later.size());
    folder.deleteRecursively();
    if (status != 0)
        std::fprintf (stderr, "frame_bench: timing did not finish\n");
    return status;
}

} // namespace

int main()
{
    kelvo::test::prepareX11();
    kelvo::test::keepWindowsOffline();
    juce::ScopedJuceInitialiser_GUI framework;
    return run();
}
