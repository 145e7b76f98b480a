// Frame time of the plug-in's window: whole frames of the editor, each drawn on the render
// thread, shown on the window and finished (glFinish) before the next, median, p99 and worst, for every tab (the
// harmonics tab with each of its three views, and the plot area left empty) at 1280 x 800
// and at 1860 x 1160. Chain A holds the poly reference model and chain B the reverb, each
// with its full measure and check documents from KelvoCli, so every tab draws real curves.
// Beside them: the bare view shell of the render harness, and the editor's open time, from
// asking the processor for its editor to the first drawn frame (context, nanovg, the four
// faces), the first open of the process (which also scans the plug-in library) apart from
// later ones.
// Needs an X display with OpenGL 3.2 as large as the larger size, for example:
//   xvfb-run -a -s "-screen 0 1920x1200x24" build/bench/frame_bench [--frames=300] [--views=linear,scope]
#include "BuiltTool.h"
#include "EditorTarget.h"
#include "OfflineWindow.h"
#include "RenderHarness.h"
#include "RunProcess.h"
#include "SessionSetup.h"
#include "X11Setup.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace
{

constexpr int kOpens = 8;

struct Size
{
    int width, height;
};
constexpr Size kSizes[] = { { 1280, 800 }, { 1860, 1160 } };

struct View
{
    const char* name;
    int mode, harmView;
};
constexpr View kViews[] = {
    { "linear", 0, 0 },      { "harmonics", 1, 0 }, { "2-D sweep", 1, 1 }, { "Hammerstein", 1, 2 },
    { "aliasing", 2, 0 },    { "IMD", 3, 0 },       { "dynamics", 4, 0 },  { "IR", 5, 0 },
    { "scope", 6, 0 },       { "performance", 7, 0 }, { "checks", 8, 0 },  { "(empty plot)", 9, 0 },
};

double percentile (std::vector<double> v, double p)
{
    std::sort (v.begin(), v.end());
    const auto i = (size_t) std::min<double> ((double) v.size() - 1, p * (double) (v.size() - 1) + 0.5);
    return v[i];
}

struct Figures
{
    double median = 0, p99 = 0, worst = 0;
    double cpu = 0; // processor time of the whole process per frame, every thread (llvmpipe's too)
};

double processCpuMs()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}

std::optional<Figures> timeView (kelvo::test::RenderHarness& harness, int frames)
{
    if (! harness.capture()) // the first frame of a view makes what it caches (heat map, rows)
        return std::nullopt;
    const double cpu0 = processCpuMs();
    const auto ms = harness.timeFrames (frames);
    const double cpu = (processCpuMs() - cpu0) / frames;
    if (ms.size() != (size_t) frames)
        return std::nullopt;
    return Figures { percentile (ms, 0.5), percentile (ms, 0.99), *std::max_element (ms.begin(), ms.end()), cpu };
}

/** Reference model `model`'s full result as the worker would hand it over. */
std::shared_ptr<const kelvo::ui::ChainResult> toolResult (const juce::File& folder, int model)
{
    const auto name = "ref" + std::to_string (model);
    const auto measure = folder.getChildFile (name + ".json").getFullPathName().toStdString();
    const auto checks = folder.getChildFile (name + "-checks.json").getFullPathName().toStdString();
    const auto ref = "ref#" + std::to_string (model);
    if (kelvo::test::runCli ({ "measure", ref, "--out=" + measure }).status != 0
        || kelvo::test::runCli ({ "check", ref, "--out=" + checks }).status != 0)
        return nullptr;
    return kelvo::test::readResult (juce::File (measure), juce::File (checks));
}

struct Options
{
    int frames = 300;
    juce::StringArray views; // names of the views to time; empty: all
};

Options parseOptions (int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String a (argv[i]);
        const auto value = a.fromFirstOccurrenceOf ("=", false, false);
        if (a.startsWith ("--frames="))
            o.frames = std::max (1, value.getIntValue());
        else if (a.startsWith ("--views="))
            o.views = juce::StringArray::fromTokens (value, ",", "");
    }
    return o;
}

int run (const Options& options)
{
    const int frames = options.frames;
    const auto folder = juce::File::createTempFile ("kelvo-frame-bench");
    folder.createDirectory();
    const auto resultA = toolResult (folder, 1);
    const auto resultB = toolResult (folder, 6);
    if (resultA == nullptr || resultB == nullptr)
    {
        std::fprintf (stderr, "frame_bench: KelvoCli did not measure ref#1 and ref#6\n");
        return 2;
    }

    kelvo::ui::KelvoFx fx (kelvo::test::builtToolSettings(), folder);
    fx.session.applyArgs ({ "--a=ref#1", "--b=ref#6", "--live=0" });
    kelvo::test::setResult (fx.session, 0, resultA);
    kelvo::test::setResult (fx.session, 1, resultB);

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
    std::printf ("editor frames, %d per view (ms): median / p99 / worst, and processor time per frame\n", frames);
    std::printf ("%-14s", "");
    for (const auto size : kSizes)
        std::printf ("  %16dx%-18d", size.width, size.height);
    std::printf ("\n");

    std::vector<std::vector<Figures>> table (std::size (kViews));
    for (const auto& size : kSizes)
    {
        kelvo::test::RenderHarness editor (std::make_unique<kelvo::test::EditorTarget> (fx), size.width, size.height);
        if (! editor.waitForFrames (1))
            return 2;
        if (const auto info = editor.capture(); info && &size == kSizes)
            std::printf ("(OpenGL %s, %d samples)\n", info->glVersion.toRawUTF8(), info->samples);
        for (size_t v = 0; v < std::size (kViews); ++v)
        {
            if (! options.views.isEmpty() && ! options.views.contains (kViews[v].name))
                continue;
            kelvo::test::setTab (fx.session, kViews[v].mode, kViews[v].harmView);
            const auto figures = timeView (editor, frames);
            if (! figures)
                status = 2;
            table[v].push_back (figures.value_or (Figures {}));
        }
    }
    for (size_t v = 0; v < std::size (kViews); ++v)
    {
        if (table[v].empty())
            continue;
        std::printf ("%-14s", kViews[v].name);
        for (const auto& f : table[v])
            std::printf ("  %6.2f / %6.2f / %6.2f  cpu %5.1f", f.median, f.p99, f.worst, f.cpu);
        std::printf ("\n");
    }

    {
        kelvo::test::RenderHarness shell (1280, 800);
        if (const auto f = shell.waitForFrames (2) ? timeView (shell, frames) : std::nullopt)
            std::printf ("shell frame 1280x800: median %.2f ms, p99 %.2f ms, worst %.2f ms\n", f->median, f->p99, f->worst);
        else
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

int main (int argc, char** argv)
{
    kelvo::test::prepareX11();
    kelvo::test::keepWindowsOffline();
    juce::ScopedJuceInitialiser_GUI framework;
    return run (parseOptions (argc, argv));
}
