// Processor time of a host with the plug-in's editor open and nothing happening. The built
// bundle is loaded through the framework's VST3 hosting, as a host loads it, and its editor
// put into a host window of 1180 x 740 (the size a new session opens with); chain A is the
// peaking EQ model, which live re-measuring measures as soon as the window opens, so a
// measured result is on screen. For each tab: the host process's processor time (every
// thread: the plug-in's frames, Mesa's software rasteriser) in percent of one core, over
// consecutive windows from the opening on (the measuring, the result's age in tenths of a
// second for its first 10 s, then in whole seconds), then over a quiet stretch, then while
// the pointer moves over the plot without a pause. KelvoCli, which measures, is a process of
// its own and not counted. The host waits for events the way a host's event loop does.
// Needs an X display with OpenGL 3.2, for example:
//   xvfb-run -a -s "-screen 0 1920x1200x24" build/bench/idle_cpu_bench [--tabs=linear,osc]
//       [--idle-seconds=10] [--bundle=PATH] [--dev-args='--a=ref#3|--b=ref#5']
#include "OfflineWindow.h"
#include "X11Setup.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xlib.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>

namespace
{

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_utime.tv_usec / 1.0e6
         + (double) usage.ru_stime.tv_sec + (double) usage.ru_stime.tv_usec / 1.0e6;
}

/** Moves the display's pointer at once, as a person moving the mouse does, on a connection
    of its own (the framework's own move can wait in its connection's buffer). */
class Pointer
{
public:
    Pointer() : display (XOpenDisplay (nullptr)) {}
    ~Pointer()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    void moveTo (juce::Point<int> p)
    {
        if (display == nullptr)
            return;
        XWarpPointer (display, None, DefaultRootWindow (display), 0, 0, 0, 0, p.x, p.y);
        XFlush (display);
    }

private:
    Display* display;
};

struct Options
{
    juce::StringArray tabs { "linear", "harmonics", "aliasing", "osc", "ir", "checks" };
    int idleSeconds = 10;
    juce::String bundle = KELVO_KELVOFX_VST3;
    juce::String devArgs = "--a=ref#3";   // the session, as the plug-in's developer arguments
};

Options parseOptions (int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String a (argv[i]);
        const auto value = a.fromFirstOccurrenceOf ("=", false, false);
        if (a.startsWith ("--tabs="))
            o.tabs = juce::StringArray::fromTokens (value, ",", "");
        else if (a.startsWith ("--idle-seconds="))
            o.idleSeconds = std::max (1, value.getIntValue());
        else if (a.startsWith ("--bundle="))
            o.bundle = value;
        else if (a.startsWith ("--dev-args="))
            o.devArgs = value;
    }
    return o;
}

/** The host: one plug-in instance at a time with its editor in a window, and a list of
    timed steps run from the message loop, which waits for events in between as a host's
    does (a loop that polls would be measured as well). */
class Host : private juce::Timer
{
public:
    explicit Host (Options o) : options (std::move (o)) { formats.addDefaultFormats(); }

    int run()
    {
        std::printf ("host process, %% of one core, editor 1180x740, session %s:\n", options.devArgs.toRawUTF8());
        std::printf ("%-10s %-55s | %6s | %6s\n", "tab", "each 2.5 s from the opening", "idle", "moving");
        for (const auto& tab : options.tabs)
            planTab (tab);
        steps.push_back ({ 0, [this] { juce::MessageManager::getInstance()->stopDispatchLoop(); }, {} });
        next();
        juce::MessageManager::getInstance()->runDispatchLoop();
        return status;
    }

private:
    struct Step
    {
        int ms = 0;
        std::function<void()> start;
        std::function<void (int elapsedMs)> every10ms; // empty: the step just waits
    };

    /** Opens the editor of `tab`, then measures each window of time in turn. */
    void planTab (const juce::String& tab)
    {
        // Each step's start reports the window of time the step before it measured.
        steps.push_back ({ 2500, [this, tab] { open (tab); }, {} });
        for (int i = 0; i < 7; ++i)
            steps.push_back ({ 2500, [this] { std::printf (" %6.1f", percent()), std::fflush (stdout); }, {} });
        steps.push_back ({ options.idleSeconds * 1000, [this] { std::printf (" %6.1f", percent()); }, {} });
        steps.push_back ({ 5000, [this] { std::printf (" | %6.1f", percent()); }, [this] (int t) { movePointer (t); } });
        steps.push_back ({ 0, [this] { std::printf (" | %6.1f\n", percent()); close(); }, {} });
    }

    void open (const juce::String& tab)
    {
        // The processor reads its developer arguments when it is made.
        ::setenv ("KELVO_DEV_ARGS", (options.devArgs + "|--mode=" + tab).toRawUTF8(), 1);
        juce::OwnedArray<juce::PluginDescription> types;
        for (auto* format : formats.getFormats())
            format->findAllTypesForFile (types, options.bundle);
        juce::String error;
        if (types.size() == 1)
            instance = formats.createPluginInstance (*types[0], 48000, 512, error);
        if (instance == nullptr)
        {
            std::fprintf (stderr, "idle_cpu_bench: no plug-in from %s %s\n", options.bundle.toRawUTF8(), error.toRawUTF8());
            status = 2;
            steps.clear();
            steps.push_back ({ 0, [] { juce::MessageManager::getInstance()->stopDispatchLoop(); }, {} });
            return;
        }
        instance->prepareToPlay (48000, 512);
        editor.reset (instance->createEditorIfNeeded());
        window = std::make_unique<juce::DocumentWindow> ("host", juce::Colours::black, 0, true);
        window->setTitleBarHeight (0);
        window->setContentNonOwned (editor.get(), true);
        window->setTopLeftPosition (0, 0);
        window->setVisible (true);
        std::printf ("%-10s", tab.toRawUTF8());
        percent(); // from here
    }

    void close()
    {
        pointer.moveTo ({ 0, 1190 }); // off the window
        window = nullptr;
        editor = nullptr;
        instance->releaseResources();
        // Kept until the host ends: the framework's VST3 hosting (7.0.5) can call into the
        // run loop of a deleted instance when a later one registers its own.
        closed.push_back (std::move (instance));
    }

    void movePointer (int t)
    {
        const auto plot = editor->getScreenBounds().toFloat().reduced (editor->getWidth() * 0.3f, editor->getHeight() * 0.3f);
        const float a = (float) t / 400.0f;
        pointer.moveTo (plot.getCentre().translated (std::cos (a) * plot.getWidth() / 2, std::sin (a) * plot.getHeight() / 2).toInt());
    }

    /** Percent of one core since the last call. */
    double percent()
    {
        const double cpu = processCpuSeconds(), t = juce::Time::getMillisecondCounterHiRes();
        const double p = 100.0 * (cpu - lastCpu) / ((t - lastMs) / 1000.0);
        lastCpu = cpu;
        lastMs = t;
        return p;
    }

    /** Ends the step that ran (its start reports what it measured) and begins the next. */
    void next()
    {
        while (! steps.empty())
        {
            auto step = std::move (steps.front());
            steps.pop_front();
            if (step.start)
                step.start();
            if (step.ms > 0)
            {
                current = std::move (step);
                stepStart = juce::Time::getMillisecondCounter();
                startTimer (current.every10ms ? 10 : current.ms);
                return;
            }
        }
    }

    void timerCallback() override
    {
        const int elapsed = (int) (juce::Time::getMillisecondCounter() - stepStart);
        if (elapsed < current.ms && current.every10ms)
        {
            current.every10ms (elapsed);
            return;
        }
        if (elapsed < current.ms)
        {
            startTimer (std::max (1, current.ms - elapsed)); // woken early: wait for the rest
            return;
        }
        stopTimer();
        next();
    }

    Options options;
    std::deque<Step> steps;
    Step current;
    juce::uint32 stepStart = 0;
    double lastCpu = 0, lastMs = 0;
    int status = 0;

    juce::AudioPluginFormatManager formats;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> closed;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
    Pointer pointer;
};

} // namespace

int main (int argc, char** argv)
{
    kelvo::test::prepareX11();
    kelvo::test::keepWindowsOffline();
    juce::ScopedJuceInitialiser_GUI framework;
    Host host (parseOptions (argc, argv));
    return host.run();
}
