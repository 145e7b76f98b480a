#pragma once

#include "FrameGeometry.h"
#include "Palette.h"
#include "Plot.h"
#include "RecordingCanvas.h"
#include "TabPicture.h"
#include "TextFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

/** Pictures of one tab on OpenGL through the tab harness, in a 1280 x 800 window at UI
    scale 1, and what the tests read off them. Each picture is written to the working folder
    as <prefix>-<name>.png with its hit list as <prefix>-<name>.json. */
namespace kelvo::test
{

inline constexpr int kPictureWidth = 1280, kPictureHeight = 800;

/** The standard plot of a tab in whole-frame coordinates (moved right by the panel). */
inline ui::Plot wholeFramePlot (double xMin, double xMax, double yMin, double yMax)
{
    auto p = ui::standardPlot (kPictureWidth - ui::kPanelWidth, kPictureHeight);
    p.x += ui::kPanelWidth;
    p.xMin = xMin;
    p.xMax = xMax;
    p.yMin = yMin;
    p.yMax = yMax;
    return p;
}

/** The advance width of a text in a face and size, as the frames lay it out. */
inline float textWidthIn (const char* face, float size, const juce::String& text)
{
    RecordingCanvas canvas;
    canvas.begin();
    nvgFontFace (canvas.vg, face);
    nvgFontSize (canvas.vg, size);
    const float width = ui::textWidth (canvas.vg, text);
    canvas.end();
    return width;
}

/** The readout at the header's right, right-aligned at 30 px from the edge on baseline 82 in
    "sans" 12, spans the width of `words` in pixels that `test` picks out. */
inline void expectReadout (const TabPicture& pic, const juce::String& words, bool (*test) (juce::Colour))
{
    const float right = kPictureWidth - 30, width = textWidthIn ("sans", 12, words);
    const juce::Rectangle<float> band { right - width - 40, 70, width + 50, 16 };
    EXPECT_NEAR (pic.rightmost (band, test), right, 3) << words; // the last glyph's side bearing
    EXPECT_NEAR (pic.leftmost (band, test), right - width, 3) << words;
}

/** A fixture that shows one tab function in the tab harness. */
class TabPictures : public ::testing::Test
{
protected:
    TabPictures (PlotAreaView::DrawTab draw, std::string filePrefix)
        : drawTab (std::move (draw)), prefix (std::move (filePrefix)) {}

    void SetUp() override
    {
        harness = std::make_unique<TabHarness> (kPictureWidth, kPictureHeight, drawTab);
        ASSERT_TRUE (harness->waitForFrames (2)) << "no frame: OpenGL 3.2 or nanovg did not come up";
    }

    void TearDown() override { harness.reset(); }

    TabPicture render (const TabScene& scene, const std::string& name)
    {
        const auto frame = readTabFrame (*harness, scene);
        if (! frame)
            return {};
        const auto p = pictureOf (*frame);
        EXPECT_FLOAT_EQ (frame->frame.uiScale, 1.0f);
        const auto folder = juce::File::getCurrentWorkingDirectory();
        EXPECT_TRUE (writePng (p.image, folder.getChildFile (prefix + "-" + name + ".png")));
        EXPECT_TRUE (folder.getChildFile (prefix + "-" + name + ".json").replaceWithText (hitsJson (p.hits)));
        return p;
    }

    /** An English scene with the reference model `model` in chain A. */
    static TabScene scene (int model, const juce::String& label)
    {
        TabScene s;
        s.st.lang = ui::kEnglish;
        s.st.chains[0].push_back ({ "builtin", model, label, false });
        return s;
    }

    PlotAreaView::DrawTab drawTab;
    std::string prefix;
    std::unique_ptr<TabHarness> harness;
};

} // namespace kelvo::test
