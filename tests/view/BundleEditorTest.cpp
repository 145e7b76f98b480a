// The built plug-in bundle's editor, opened the way a host opens it: the bundle loaded through
// the framework's VST3 hosting (its own copy of the framework inside the module), the editor
// put into a host window, and what the display shows read back from the X server.
#include "GeneratedBundles.h"
#include "GeneratedSettings.h"
#include "MessageLoop.h"
#include "Palette.h"
#include "PictureChecks.h"
#include "RunProcess.h"
#include "ScopedEnv.h"
#include "ScreenPixels.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace kelvo::test
{
namespace
{

TEST (BundleEditor, OpensInAHostAndDraws)
{
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    juce::OwnedArray<juce::PluginDescription> types;
    for (auto* format : formats.getFormats())
        format->findAllTypesForFile (types, KELVO_KELVOFX_VST3);
    ASSERT_EQ (types.size(), 1) << KELVO_KELVOFX_VST3;

    juce::String error;
    auto instance = formats.createPluginInstance (*types[0], 48000, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    ASSERT_TRUE (instance->hasEditor());
    auto* editor = instance->createEditorIfNeeded();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1180); // a new session's size
    EXPECT_EQ (editor->getHeight(), 740);

    {
        juce::DocumentWindow window ("host", juce::Colours::black, 0, true);
        window.setTitleBarHeight (0);
        window.setContentNonOwned (editor, true);
        window.setTopLeftPosition (0, 0);
        window.setVisible (true);

        // The editor's frames come from its own timer and render thread, inside the module:
        // the display is read until it shows them (or a minute has passed).
        juce::Image shot;
        int clear = 0, total = 0;
        float edge = 255;
        const auto read = [&]
        {
            shot = screenPixels (editor->getScreenBounds());
            clear = total = 0;
            edge = 255;
            if (! shot.isValid())
                return false;
            for (int y = 0; y < shot.getHeight(); y += 2)
                for (int x = 0; x < shot.getWidth(); x += 2, ++total)
                    clear += near (shot.getPixelAt (x, y), ui::kClear, 2) ? 1 : 0;
            // The panel's edge at x 260.5, scaled by 1180 / 1280.
            const int edgeX = (int) std::lround (260.5 * 0.921875);
            for (int x = edgeX - 2; x <= edgeX + 2; ++x)
                edge = std::min (edge, luminance (shot.getPixelAt (x, shot.getHeight() / 2)));
            return clear > total / 5 && clear < total - total / 20 && edge < luminance (ui::kClear) - 5;
        };
        (void) pumpUntil (read);
        ASSERT_TRUE (shot.isValid());
        EXPECT_GT (clear, total / 5) << "the window does not show the editor's background";
        EXPECT_LT (clear, total - total / 20) << "nothing drawn on the background";
        EXPECT_LT (edge, luminance (ui::kClear) - 5);

        window.clearContentComponent();
    }
    delete editor;
    instance.reset();
}

/** When each step of a window_host run ended, in its milliseconds. */
struct HostSteps
{
    double loaded = -1, shown = -1, opened = -1, closed = -1, unloaded = -1;
};

HostSteps stepsOf (const std::string& out)
{
    HostSteps steps;
    for (const auto& line : juce::StringArray::fromLines (juce::String (out)))
    {
        const double ms = line.fromFirstOccurrenceOf (" ", false, false).getDoubleValue();
        if (line.startsWith ("loaded ")) steps.loaded = ms;
        if (line.startsWith ("shown ")) steps.shown = ms;
        if (line.startsWith ("opened ")) steps.opened = ms;
        if (line.startsWith ("closed ")) steps.closed = ms;
        if (line.startsWith ("unloaded ")) steps.unloaded = ms;
    }
    return steps;
}

TEST (BundleEditor, HostileLibraryFoldersNeitherCrashTheHostNorHoldItsUnload)
{
    // The window scans the user's plug-in folder on a thread of its own, which the module
    // joins as the host unloads it. The folder holds bundles whose metadata files are nested
    // a million deep, FIFOs, links to /dev/zero and the like: before, the deep ones took the
    // host down as the window opened, and a FIFO held the scan, and with it the host's unload,
    // for ever. Run twice, in a host process of its own: the editor open long enough for the
    // scan to finish, and closed at once, while thousands of further bundles are still being
    // scanned. The bound on the unload is a hang guard, far above what it takes.
    TempFolder home ("kelvo-hostile-home");
    ASSERT_TRUE (home.made());
    const juce::File folder = home.folder.getChildFile (".vst3");
    ASSERT_FALSE (writeHostileBundles (folder).empty());
    ASSERT_TRUE (writeEffectBundles (folder, 5000));

    const char* const previousHome = std::getenv ("HOME");
    const std::string savedHome = previousHome != nullptr ? previousHome : "";
    ::setenv ("HOME", home.folder.getFullPathName().toRawUTF8(), 1);

    for (const char* openMs : { "1500", "0" })
    {
        SCOPED_TRACE (std::string ("editor open for ") + openMs + " ms");
        const auto r = runProcess ({ KELVO_WINDOW_HOST, KELVO_KELVOFX_VST3, openMs }, {}, 120.0);
        ASSERT_NE (r.status, ProcessResult::kStillRunning) << "the host never ended\n" << r.out;
        EXPECT_EQ (r.status, 0) << r.err;

        const HostSteps steps = stepsOf (r.out);
        ASSERT_GE (steps.closed, 0.0) << r.out;
        EXPECT_GE (steps.unloaded, steps.closed) << r.out;
        const double unloadMs = r.seconds * 1000.0 - steps.closed;  // to the process's very end
        EXPECT_LT (unloadMs, 30000.0) << r.out;
        std::printf ("[ figures  ] editor open %s ms: closed at %.0f ms, unloaded and ended %.0f ms later\n",
                     openMs, steps.closed, unloadMs);
    }

    if (previousHome != nullptr) ::setenv ("HOME", savedHome.c_str(), 1);
    else ::unsetenv ("HOME");
}

/** The window's downloads go nowhere: through a proxy where nothing listens. */
struct Offline
{
    ScopedEnv all { "all_proxy", "http://127.0.0.1:9" };
    ScopedEnv https { "https_proxy", "http://127.0.0.1:9" };
    ScopedEnv http { "http_proxy", "http://127.0.0.1:9" };
    ScopedEnv none { "no_proxy", nullptr };
};

TEST (BundleEditor, HostileSettingsFilesNeitherCrashTheHostNorHoldItsWindow)
{
    // The window reads its two settings files in ~/.config/Quorvex on the host's message
    // thread as it opens. Before, one nested 50 000 deep took the host down there, a FIFO (and
    // a FIFO at ~/.config/user-dirs.dirs, which the framework's lookup of that folder reads)
    // held it for ever, and a value of references took minutes. Each kind in both files, in a
    // host process of its own; the bound on the run is a hang guard, far above what it takes.
    const Offline offline;
    const ScopedEnv configHome ("XDG_CONFIG_HOME", nullptr);
    for (const auto& hostile : hostileSettings())
    {
        SCOPED_TRACE (hostile.what);
        TempFolder home ("kelvo-settings-home");
        ASSERT_TRUE (home.made());
        const juce::File config = home.folder.getChildFile (".config");
        ASSERT_TRUE (hostile.write (config.getChildFile ("Quorvex/Quorvex Kelvo Updates.settings")));
        ASSERT_TRUE (hostile.write (config.getChildFile ("Quorvex/Quorvex Kelvo.settings")));
        ASSERT_EQ (::mkfifo (config.getChildFile ("user-dirs.dirs").getFullPathName().toRawUTF8(), 0644), 0);
        const ScopedEnv userHome ("HOME", home.folder.getFullPathName().toRawUTF8());

        const auto r = runProcess ({ KELVO_WINDOW_HOST, KELVO_KELVOFX_VST3, "500" }, {}, 120.0);
        ASSERT_NE (r.status, ProcessResult::kStillRunning) << "the host never ended\n" << r.out;
        EXPECT_EQ (r.status, 0) << r.err;
        const HostSteps steps = stepsOf (r.out);
        ASSERT_GE (steps.shown, steps.loaded) << r.out;
        EXPECT_GE (steps.unloaded, steps.closed) << r.out;
        std::printf ("[ figures  ] %s: the window opened in %.0f ms\n", hostile.what, steps.shown - steps.loaded);
    }
}

TEST (BundleEditor, AHomeThatIsNotThereIsNeverMade)
{
    // HOME naming a folder that does not exist (a service account, a sandbox): opening the
    // window, letting its helpers finish and closing it leaves no such folder behind. The
    // session has its runtime folder, as a login gives one: the desktop's settings tool that
    // the framework asks for the theme (in the host's copy and in the plug-in's) would keep
    // its file under the home without one, whatever the plug-in does.
    const Offline offline;
    const ScopedEnv configHome ("XDG_CONFIG_HOME", nullptr);
    const ScopedEnv cacheHome ("XDG_CACHE_HOME", nullptr);
    TempFolder temp ("kelvo-no-home");
    ASSERT_TRUE (temp.made());
    const juce::File runtime = temp.folder.getChildFile ("runtime");
    ASSERT_TRUE (runtime.createDirectory());
    const ScopedEnv runtimeDir ("XDG_RUNTIME_DIR", runtime.getFullPathName().toRawUTF8());
    const juce::File gone = temp.folder.getChildFile ("gone");
    const ScopedEnv userHome ("HOME", gone.getFullPathName().toRawUTF8());

    const auto r = runProcess ({ KELVO_WINDOW_HOST, KELVO_KELVOFX_VST3, "1500" }, {}, 120.0);
    ASSERT_NE (r.status, ProcessResult::kStillRunning) << "the host never ended\n" << r.out;
    EXPECT_EQ (r.status, 0) << r.err;
    EXPECT_FALSE (gone.exists());
}

} // namespace
} // namespace kelvo::test
