// Real frames of the view shell on OpenGL (Mesa's software renderer under Xvfb), read back
// from the framebuffer: what the pictures must show, never pixel-exact comparisons.
#include "FrameGeometry.h"
#include "MessageLoop.h"
#include "Palette.h"
#include "PictureChecks.h"
#include "RenderHarness.h"
#include "RunProcess.h"
#include "ShellFrame.h"
#include "TempFolder.h"
#include "WindowSizes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace kelvo::test
{
namespace
{

/** Pixels of text in ink: darker than any colour of the palette but kInk, kSecondary and kChainB. */
int inkIn (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += luminance (image.getPixelAt (x, y)) < 100.0f ? 1 : 0;
    return n;
}

/** Rightmost column holding ink in the area, or -1. */
int inkRight (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    for (int x = area.getRight() - 1; x >= area.getX(); --x)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            if (luminance (image.getPixelAt (x, y)) < 100.0f)
                return x;
    return -1;
}

/** Device-pixel rectangle of a logical one. */
juce::Rectangle<int> toPixels (juce::Rectangle<float> logical, double pixelsPerLogical)
{
    return (logical * (float) pixelsPerLogical).getSmallestIntegerContainer();
}

/** The band of sample line i across the plot area, in device pixels. */
juce::Rectangle<int> sampleBand (const juce::Rectangle<float>& plot, int i, double k)
{
    const float base = sampleBaseline (plot, i);
    return toPixels ({ ui::kPanelWidth + plot.getX() + 2, base - kSampleSize, plot.getWidth() - 4, kSampleSize * 1.3f }, k);
}

const ui::Hit* firstHit (const std::vector<ui::Hit>& hits, ui::Act act)
{
    for (const auto& h : hits)
        if (h.act == act)
            return &h;
    return nullptr;
}

class ShellAtSize : public ::testing::TestWithParam<WindowSize> {};

// One frame at each size: the picture, the scale and layout, the hit list and both files.
TEST_P (ShellAtSize, DrawsTheWholeFrame)
{
    const auto size = GetParam();
    RenderHarness harness (size.width, size.height);
    ASSERT_TRUE (harness.waitForFrames (3)) << "no frame: OpenGL 3.2 or nanovg did not come up";
    const auto rendered = harness.capture();
    ASSERT_TRUE (rendered.has_value());
    const auto& image = rendered->image;
    const auto& frame = rendered->frame;
    const double r = rendered->renderScale;

    // The context the view asked for: OpenGL 3.2 or later, core profile, 4x multisampling.
    const auto version = rendered->glVersion.upToFirstOccurrenceOf (" ", false, false);
    EXPECT_GE (version.getIntValue() * 10 + version.fromFirstOccurrenceOf (".", false, false).getIntValue(), 32)
        << rendered->glVersion;
    EXPECT_TRUE (rendered->coreProfile);
    EXPECT_EQ (rendered->samples, 4);

    // Scale and size.
    EXPECT_FLOAT_EQ (frame.uiScale, size.scale);
    EXPECT_EQ (frame.input.width, size.width);
    EXPECT_EQ (frame.input.height, size.height);
    EXPECT_EQ (image.getWidth(), (int) std::lround (size.width * r));
    EXPECT_EQ (image.getHeight(), (int) std::lround (size.height * r));
    const double k = size.scale * r; // device pixels per logical pixel
    const float logicalWidth = size.width / size.scale, logicalHeight = size.height / size.scale;
    const auto plotRect = ui::standardPlotRect (logicalWidth - ui::kPanelWidth, logicalHeight);

    // Not blank: the background is the clear colour, and much more than it is drawn.
    EXPECT_TRUE (near (image.getPixelAt (2, 2), ui::kClear, 1));
    EXPECT_TRUE (near (image.getPixelAt (image.getWidth() - 3, image.getHeight() - 3), ui::kClear, 1));
    std::set<juce::uint32> colours;
    int clearPixels = 0;
    for (int y = 0; y < image.getHeight(); y += 2)
        for (int x = 0; x < image.getWidth(); x += 2)
        {
            const auto c = image.getPixelAt (x, y);
            colours.insert (c.getARGB());
            clearPixels += near (c, ui::kClear, 1) ? 1 : 0;
        }
    EXPECT_GT (colours.size(), 100u);
    const double clearShare = clearPixels / (image.getWidth() * image.getHeight() / 4.0);
    EXPECT_GT (clearShare, 0.2);
    EXPECT_LT (clearShare, 0.8);

    // Layout: the panel edge is drawn at x 260.5 at mid-height, the panel beside it is clear,
    // and the plot rectangle is filled where the tabs' standard plot lies.
    const int midY = (int) (logicalHeight / 2 * k);
    float edge = 255;
    for (int x = (int) std::floor (259 * k); x <= (int) std::ceil (262 * k); ++x)
        edge = std::min (edge, luminance (image.getPixelAt (x, midY)));
    EXPECT_LT (edge, luminance (ui::kClear) - 5);
    EXPECT_TRUE (near (image.getPixelAt ((int) (252 * k), midY), ui::kClear, 1));
    const auto plot = plotRect.translated (ui::kPanelWidth, 0);
    EXPECT_TRUE (near (image.getPixelAt ((int) ((plot.getX() + 5) * k), (int) ((plot.getBottom() - 5) * k)), ui::kPlotFill, 1));
    EXPECT_TRUE (near (image.getPixelAt ((int) ((plot.getX() - 5) * k), (int) ((plot.getBottom() - 5) * k)), ui::kClear, 1));

    // Text in every face.
    for (int i = 0; i < kSampleCount; ++i)
        EXPECT_GT (inkIn (image, sampleBand (plotRect, i, k)), 200 * k * k) << kSampleFaces[i];

    // Hits in component points: the button 14 logical pixels from the right edge, the
    // language control left of it, six level segments in the plot area's header.
    const auto& hits = frame.hits;
    ASSERT_EQ (hits.size(), 9u);
    const float s = size.scale;
    const auto* measure = firstHit (hits, ui::Act::Measure);
    ASSERT_NE (measure, nullptr);
    EXPECT_NEAR (measure->area.getRight(), size.width - 14 * s, 0.01);
    EXPECT_NEAR (measure->area.getY(), 10 * s, 0.01);
    EXPECT_NEAR (measure->area.getHeight(), 24 * s, 0.01);
    const auto* level = firstHit (hits, ui::Act::Level);
    ASSERT_NE (level, nullptr);
    EXPECT_NEAR (level->area.getX(), (260 + 60) * s, 0.01);
    EXPECT_NEAR (level->area.getY(), 66 * s, 0.01);
    for (const auto& h : hits)
        EXPECT_TRUE (juce::Rectangle<float> (0, 0, (float) size.width, (float) size.height).contains (h.area));

    // Both files: the PNG decodes to the same picture size, the JSON to the same hits.
    const juce::String name = juce::String ("shell-") + juce::String (size.width) + "x" + juce::String (size.height);
    const auto png = juce::File::getCurrentWorkingDirectory().getChildFile (name + ".png");
    const auto json = juce::File::getCurrentWorkingDirectory().getChildFile (name + ".json");
    ASSERT_TRUE (writePng (image, png));
    ASSERT_TRUE (json.replaceWithText (frameJson (*rendered)));
    const auto decoded = juce::ImageFileFormat::loadFrom (png);
    EXPECT_EQ (decoded.getBounds(), image.getBounds());
    const auto doc = juce::JSON::parse (json);
    ASSERT_TRUE (doc.isObject());
    EXPECT_NEAR ((double) doc["uiScale"], size.scale, 1e-6);
    const auto* list = doc["hits"].getArray();
    ASSERT_NE (list, nullptr);
    ASSERT_EQ (list->size(), 9);
    EXPECT_EQ ((*list)[0]["name"].toString(), "Measure");
    EXPECT_EQ ((int) (*list)[0]["act"], 3);
    EXPECT_NEAR ((double) (*list)[0]["x"], measure->area.getX(), 1e-3);
}

INSTANTIATE_TEST_SUITE_P (EditorSizes, ShellAtSize,
                          ::testing::Values (WindowSize { 1000, 625, 0.78125f },  // smallest editor
                                             WindowSize { 1280, 800, 1.0f },      // design size
                                             WindowSize { 1860, 1160, 1.45f },    // largest editor
                                             WindowSize { 800, 500, 0.78f },      // below the floor
                                             WindowSize { 2000, 1300, 1.45f }),   // above the cap
                          sizeName);

// The four faces are really different: the same text runs heavier in 500 and 600 and wider
// in the monospaced face.
TEST (ShellFonts, FacesDiffer)
{
    RenderHarness harness (1280, 800);
    ASSERT_TRUE (harness.waitForFrames (2));
    const auto rendered = harness.capture();
    ASSERT_TRUE (rendered.has_value());
    const auto plotRect = ui::standardPlotRect (1280 - ui::kPanelWidth, 800);
    const double k = rendered->renderScale;

    int ink[kSampleCount], right[kSampleCount];
    for (int i = 0; i < kSampleCount; ++i)
    {
        const auto band = sampleBand (plotRect, i, k).withRight ((int) ((ui::kPanelWidth + plotRect.getRight() - 110) * k));
        ink[i] = inkIn (rendered->image, band);
        right[i] = inkRight (rendered->image, band);
    }
    EXPECT_LT (ink[0], ink[1]);
    EXPECT_LT (ink[1], ink[2]);
    EXPECT_GT (right[3], right[0] + 50 * k);
}

// The pointer reaches frames as a snapshot taken on the message thread: a row of the
// palette under it is drawn hovered.
TEST (ShellPointer, HoverFollowsThePointer)
{
    RenderHarness harness (1280, 800);
    ASSERT_TRUE (harness.waitForFrames (2));
    juce::Desktop::setMousePosition ({ 100, 60 + 22 * 3 + 11 }); // fourth swatch row
    ASSERT_TRUE (harness.waitForFrames (3));
    const auto rendered = harness.capture();
    ASSERT_TRUE (rendered.has_value());
    const auto pointer = rendered->frame.pointer;
    if (pointer.x != 100.0f || pointer.y != 137.0f)
        GTEST_SKIP() << "the display did not move the pointer";
    const double k = rendered->renderScale;
    EXPECT_TRUE (near (rendered->image.getPixelAt ((int) (200 * k), (int) ((60 + 22 * 3 + 2) * k)), ui::kHover, 1));
    EXPECT_TRUE (near (rendered->image.getPixelAt ((int) (200 * k), (int) ((60 + 22 * 5 + 2) * k)), ui::kClear, 1));
}

// KELVO_DEV_NOMOUSE: frames see no pointer, so nothing is hovered, and the hits stay. The
// switch is read once per process, so this runs the harness program with it set.
TEST (ShellPointer, NoMouseSwitchesHoverOff)
{
    TempFolder folder ("kelvo-view");
    ASSERT_TRUE (folder.made());
    const auto run = [&] (bool noMouse, const std::string& name)
    {
        std::vector<std::string> argv { "/usr/bin/env" };
        if (noMouse)
            argv.push_back ("KELVO_DEV_NOMOUSE=1");
        argv.insert (argv.end(), { KELVO_VIEW_RENDER, "--size=1280x800", "--mouse=100,137",
                                   "--png=" + folder.path (name + ".png"), "--hits=" + folder.path (name + ".json") });
        return runProcess (argv);
    };

    for (const bool noMouse : { false, true })
    {
        SCOPED_TRACE (noMouse ? "KELVO_DEV_NOMOUSE=1" : "pointer on");
        const std::string name = noMouse ? "blind" : "seeing";
        const auto result = run (noMouse, name);
        ASSERT_EQ (result.status, 0) << result.err;

        const auto doc = juce::JSON::parse (juce::File (folder.path (name + ".json")));
        ASSERT_TRUE (doc.isObject());
        const auto* pointer = doc["pointer"].getArray();
        ASSERT_NE (pointer, nullptr);
        ASSERT_EQ (pointer->size(), 2);
        EXPECT_EQ (doc["hits"].getArray()->size(), 9);

        const auto image = juce::ImageFileFormat::loadFrom (juce::File (folder.path (name + ".png")));
        ASSERT_TRUE (image.isValid());
        const bool hovered = near (image.getPixelAt (200, 60 + 22 * 3 + 2), ui::kHover, 1);
        if (noMouse)
        {
            EXPECT_EQ ((double) (*pointer)[0], -1.0);
            EXPECT_EQ ((double) (*pointer)[1], -1.0);
            EXPECT_FALSE (hovered);
        }
        else if ((double) (*pointer)[0] == 100.0)
        {
            EXPECT_TRUE (hovered);
        }
    }
}

// Destroying the view while its frames render closes the context on the render thread and
// leaves no thread of it behind.
TEST (ShellLifetime, DestroyingWhileRenderingLeavesNoThread)
{
    {
        RenderHarness warmUp (400, 300); // the framework's timer thread stays for the process
        ASSERT_TRUE (warmUp.waitForFrames (2));
    }
    ASSERT_TRUE (pumpPosted()); // whatever the warm-up's close left to the message loop
    const int before = threadCount();

    for (int round = 0; round < 3; ++round)
    {
        RenderHarness harness (1280, 800);
        ASSERT_TRUE (harness.waitForFrames (2));
        EXPECT_GT (threadCount(), before); // the render thread and the renderer's own
        harness.close();                   // frames are still being asked for by the timer
    }

    EXPECT_TRUE (pumpUntil ([&] { return threadCount() <= before; })) << threadCount() << " threads, " << before << " before";
}

} // namespace
} // namespace kelvo::test
