// The built plug-in bundle's editor, opened the way a host opens it: the bundle loaded through
// the framework's VST3 hosting (its own copy of the framework inside the module), the editor
// put into a host window, and what the display shows read back from the X server.
#include "Palette.h"
#include "PictureChecks.h"
#include "ScreenPixels.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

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

} // namespace
} // namespace kelvo::test
