// The built plug-in bundle's editor, opened the way a host opens it: the bundle loaded through
// the framework's VST3 hosting (its own copy of the framework inside the module), the editor
// put into a host window, and what the display shows read back from the X server.
#include "Palette.h"
#include "PictureChecks.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kelvo::test
{
namespace
{

/** The screen's pixels in `area` as an image; invalid when the display cannot be read. */
juce::Image screenArea (juce::Rectangle<int> area)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};
    juce::Image image;
    if (XImage* x = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                               (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap))
    {
        image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int px = 0; px < area.getWidth(); ++px)
            {
                const auto p = XGetPixel (x, px, y);
                image.setPixelAt (px, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xFF), (juce::uint8) ((p >> 8) & 0xFF),
                                                       (juce::uint8) (p & 0xFF)));
            }
        XDestroyImage (x);
    }
    XCloseDisplay (display);
    return image;
}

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

        const auto shot = screenArea (editor->getScreenBounds());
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
