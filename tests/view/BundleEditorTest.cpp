// The built plug-in bundle's editor, opened the way a host opens it: the bundle loaded through
// the framework's VST3 hosting (its own copy of the framework inside the module), the editor
// put into a host window, and what the display shows read back from the X server.
#include "GeneratedBundles.h"
#include "Palette.h"
#include "PictureChecks.h"
#include "RunProcess.h"
#include "ScreenPixels.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>
#include <string>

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
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);

        const auto shot = screenPixels (editor->getScreenBounds());
        ASSERT_TRUE (shot.isValid());
        int clear = 0, total = 0;
        for (int y = 0; y < shot.getHeight(); y += 2)
            for (int x = 0; x < shot.getWidth(); x += 2, ++total)
                clear += near (shot.getPixelAt (x, y), ui::kClear, 2) ? 1 : 0;
        EXPECT_GT (clear, total / 5) << "the window does not show the editor's background";
        EXPECT_LT (clear, total - total / 20) << "nothing drawn on the background";
        // The panel's edge at x 260.5, scaled by 1180 / 1280.
        const int edgeX = (int) std::lround (260.5 * 0.921875);
        float edge = 255;
        for (int x = edgeX - 2; x <= edgeX + 2; ++x)
            edge = std::min (edge, luminance (shot.getPixelAt (x, shot.getHeight() / 2)));
        EXPECT_LT (edge, luminance (ui::kClear) - 5);

        window.clearContentComponent();
    }
    delete editor;
    instance.reset();
}

/** When each step of a window_host run ended, in its milliseconds. */
struct HostSteps
{
    double opened = -1, closed = -1, unloaded = -1;
};

HostSteps stepsOf (const std::string& out)
{
    HostSteps steps;
    for (const auto& line : juce::StringArray::fromLines (juce::String (out)))
    {
        const double ms = line.fromFirstOccurrenceOf (" ", false, false).getDoubleValue();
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
        EXPECT_LT (unloadMs, 5000.0) << r.out;
        std::printf ("[ figures  ] editor open %s ms: closed at %.0f ms, unloaded and ended %.0f ms later\n",
                     openMs, steps.closed, unloadMs);
    }

    if (previousHome != nullptr) ::setenv ("HOME", savedHome.c_str(), 1);
    else ::unsetenv ("HOME");
}

} // namespace
} // namespace kelvo::test
