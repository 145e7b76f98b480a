#include "DragLabel.h"
#include "Fonts.h"
#include "Frame.h"
#include "FrameDraw.h"
#include "FrameLoop.h"
#include "Palette.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelvo::ui
{
namespace
{

using test::Drawn;
using test::RecordingCanvas;
using test::rgbOf;

struct FrameDrawing : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_NE (canvas.vg, nullptr);
        canvas.begin();
        frame.vg = canvas.vg;
        frame.width = 1280;
        frame.height = 800;
        frame.hits = &hits;
    }

    float widthIn (const char* face, float size, const juce::String& text)
    {
        nvgFontFace (canvas.vg, face);
        nvgFontSize (canvas.vg, size);
        return textWidth (canvas.vg, text);
    }

    RecordingCanvas canvas;
    std::vector<Hit> hits;
    Frame frame;
};

// The embedded files are TrueType fonts and every face is registered under its name.
TEST_F (FrameDrawing, FourFacesRegistered)
{
    ASSERT_EQ (embeddedFonts().size(), 4u);
    for (const auto& font : embeddedFonts())
    {
        SCOPED_TRACE (font.name);
        ASSERT_GT (font.size, 12);
        EXPECT_EQ (juce::ByteOrder::bigEndianInt (font.data), 0x00010000u); // TrueType outlines
        EXPECT_GE (nvgFindFont (canvas.vg, font.name), 0);
    }
    // The names the drawing code selects faces by are registered ones: text in a face under
    // any other name draws nothing.
    for (const char* face : { kFaceRegular, kFaceMedium, kFaceSemibold, kFaceMono })
        EXPECT_GE (nvgFindFont (canvas.vg, face), 0) << face;
    // Heavier weights of the same family run wider, and the monospaced face gives every
    // character the same advance.
    const juce::String text ("Измерение 0123");
    EXPECT_LT (widthIn ("sans", 20, text), widthIn ("sans600", 20, text));
    EXPECT_FLOAT_EQ (widthIn ("mono", 20, "iiii"), widthIn ("mono", 20, "WWWW"));
    EXPECT_LT (widthIn ("sans", 20, "iiii"), widthIn ("sans", 20, "WWWW"));
}

TEST_F (FrameDrawing, FitDrawsAtNominalSizeWhenTheTextFits)
{
    frame.fit (100, 50, 400, "Quorvex", 14, 500, kAccent, NVG_ALIGN_LEFT);
    const auto text = canvas.of (Drawn::Kind::text);
    ASSERT_EQ (text.size(), 1u);
    EXPECT_EQ (rgbOf (text[0].colour), kAccent);
    EXPECT_TRUE (text[0].clipped);
    EXPECT_EQ (text[0].clip, juce::Rectangle<float> (100, 50 - 1.2f * 14, 400, 1.6f * 14));
    // Glyphs span the text's advance at size 14 in "sans500", from x 100.
    EXPECT_NEAR (text[0].bounds.getX(), 100, 3);
    EXPECT_NEAR (text[0].bounds.getWidth(), widthIn ("sans500", 14, "Quorvex"), 5); // quads carry a pixel or two of padding
}

// A text twice as wide as its room is drawn at 0.78 of its size and clipped to the room;
// the clip keeps the nominal size and follows the alignment.
TEST_F (FrameDrawing, FitShrinksTo078AndClips)
{
    const juce::String text ("Частотная характеристика цепочки A");
    const float natural = widthIn ("sans", 20, text);

    struct Case { int align; float x, clipX; };
    for (const auto c : { Case { NVG_ALIGN_LEFT, 100, 100 },
                          Case { NVG_ALIGN_CENTER, 400, 400 - natural / 4 },
                          Case { NVG_ALIGN_RIGHT, 700, 700 - natural / 2 } })
    {
        SCOPED_TRACE (c.align);
        canvas.begin();
        frame.fit (c.x, 300, natural / 2, text, 20, 400, kInk, c.align);
        const auto drawn = canvas.of (Drawn::Kind::text);
        ASSERT_EQ (drawn.size(), 1u);
        EXPECT_EQ (drawn[0].clip, juce::Rectangle<float> (c.clipX, 300 - 24, natural / 2, 32));
        // Glyph quads at 0.78 of the size (the rasteriser rounds sizes to a tenth, so 2 %).
        EXPECT_NEAR (drawn[0].bounds.getWidth() / natural, 0.78, 0.02);
    }
}

TEST_F (FrameDrawing, SegPushesOneHitPerSegment)
{
    const float total = frame.seg (500, 11, { { "RU", false, Act::Lang, 0 }, { "EN", true, Act::Lang, 1 } });

    const float w0 = widthIn ("sans", 11, "RU") + 14, w1 = widthIn ("sans", 11, "EN") + 14;
    EXPECT_FLOAT_EQ (total, w0 + w1);
    ASSERT_EQ (hits.size(), 2u);
    EXPECT_EQ (hits[0].area, juce::Rectangle<float> (500, 11, w0, 22));
    EXPECT_EQ (hits[1].area, juce::Rectangle<float> (500 + w0, 11, w1, 22));
    EXPECT_EQ (hits[0].act, Act::Lang);
    EXPECT_EQ (hits[0].param, 0);
    EXPECT_EQ (hits[1].param, 1);

    // Labels: the selected one in ink, the other in the label colour.
    const auto text = canvas.of (Drawn::Kind::text);
    ASSERT_EQ (text.size(), 2u);
    EXPECT_EQ (rgbOf (text[0].colour), kLabel);
    EXPECT_EQ (rgbOf (text[1].colour), kInk);

    // One separator on a whole pixel plus a half, then the outline.
    const auto strokes = canvas.of (Drawn::Kind::stroke);
    ASSERT_EQ (strokes.size(), 2u);
    EXPECT_NEAR (strokes[0].bounds.getCentreX(), std::round (500 + w0) + 0.5f, 1e-3);
    EXPECT_EQ (rgbOf (strokes[1].colour), kSeparator);
}

TEST_F (FrameDrawing, SegWithOneSegmentHasNoSeparator)
{
    const float total = frame.seg (10, 20, { { "Live", true, Act::Live, 0 } });
    EXPECT_FLOAT_EQ (total, widthIn ("sans", 11, "Live") + 14);
    EXPECT_EQ (canvas.of (Drawn::Kind::stroke).size(), 1u); // the outline alone
    EXPECT_EQ (hits.size(), 1u);
}

// A selected middle segment is the control's rounded shape cut to the segment: its fill is
// clipped to the segment's square box, so its corners are square.
TEST_F (FrameDrawing, SelectedMiddleSegmentIsClippedToItsBox)
{
    frame.hitX = 260; // in the plot area: hits move right, drawing does not
    frame.seg (100, 66, { { "L", false, Act::Channel, 0 }, { "R", true, Act::Channel, 1 }, { "M", false, Act::Channel, 2 } });

    const float w0 = widthIn ("sans", 11, "L") + 14, w1 = widthIn ("sans", 11, "R") + 14;
    const auto fills = canvas.of (Drawn::Kind::fill);
    ASSERT_EQ (fills.size(), 2u); // the background, then the selected segment
    EXPECT_EQ (rgbOf (fills[0].colour), kPlotFill);
    EXPECT_FALSE (fills[0].clipped);
    EXPECT_EQ (rgbOf (fills[1].colour), kSelected);
    ASSERT_TRUE (fills[1].clipped);
    EXPECT_NEAR (fills[1].clip.getX(), 100 + w0, 1e-3);
    EXPECT_NEAR (fills[1].clip.getWidth(), w1, 1e-3);
    EXPECT_NEAR (fills[1].clip.getY(), 66, 1e-3);
    EXPECT_NEAR (fills[1].clip.getHeight(), 22, 1e-3);

    ASSERT_EQ (hits.size(), 3u);
    EXPECT_FLOAT_EQ (hits[1].area.getX(), 260 + 100 + w0);
    EXPECT_EQ (canvas.of (Drawn::Kind::stroke).size(), 3u); // two separators and the outline
}

// The dragged slot's label sits beside the pointer; a long one keeps a 240-wide box and its
// text is shrunk and clipped inside it.
TEST_F (FrameDrawing, DragLabelFollowsThePointer)
{
    frame.mouseX = 400;
    frame.mouseY = 300;
    struct Case { juce::String text; bool long_; };
    for (const auto& c : { Case { "PeakEQ 1k", false },
                           Case { "A plug-in with a name far too long for the label beside the pointer", true } })
    {
        SCOPED_TRACE (c.text);
        canvas.begin();
        drawDragLabel (frame, c.text);
        const float t = widthIn ("sans500", 12, c.text);
        const float w = std::min (t, 220.0f) + 20;

        const auto fills = canvas.of (Drawn::Kind::fill);
        ASSERT_EQ (fills.size(), 1u);
        EXPECT_NEAR (fills[0].bounds.getX(), 412, 0.5);
        EXPECT_NEAR (fills[0].bounds.getY(), 290, 0.5);
        EXPECT_NEAR (fills[0].bounds.getWidth(), w, 0.5);
        EXPECT_NEAR (fills[0].bounds.getHeight(), 22, 0.5);
        EXPECT_EQ (rgbOf (fills[0].colour), 0xF9FAFAu);
        EXPECT_NEAR (fills[0].colour.a, 235 / 255.0, 1e-3);
        ASSERT_EQ (canvas.of (Drawn::Kind::stroke).size(), 1u);
        EXPECT_EQ (rgbOf (canvas.of (Drawn::Kind::stroke)[0].colour), kLabel);

        const auto text = canvas.of (Drawn::Kind::text);
        ASSERT_EQ (text.size(), 1u);
        EXPECT_EQ (rgbOf (text[0].colour), kInk);
        EXPECT_NEAR (text[0].clip.getX(), 422, 1e-3);
        EXPECT_NEAR (text[0].clip.getWidth(), w - 20, 1e-3);
        EXPECT_EQ (w == 240.0f, c.long_);
    }
}

// The frame bracket: logical size and pointer from the scale, hits scaled on the way out.
TEST_F (FrameDrawing, FrameBracketScalesInAndOut)
{
    canvas.end();
    std::vector<Hit> list { { { 1, 1, 1, 1 }, Act::Tab, 0 } }; // a stale entry is dropped
    FrameInput input { 1860, 1160, { 290, 145 } };

    Frame f = beginFrame (canvas.vg, input, 1.45f, 1.0, false, list);
    EXPECT_TRUE (list.empty());
    EXPECT_NEAR (f.width, 1282.7586, 1e-3);
    EXPECT_NEAR (f.height, 800, 1e-3);
    EXPECT_NEAR (f.mouseX, 200, 1e-4);
    EXPECT_NEAR (f.mouseY, 100, 1e-4);
    EXPECT_EQ (f.hits, &list);

    // Drawing happens in logical pixels: a 100-wide rectangle covers 145 points.
    nvgBeginPath (f.vg);
    nvgRect (f.vg, 10, 10, 100, 20);
    nvgFill (f.vg);
    f.push (10, 10, 100, 20, Act::Measure, 0);
    finishFrame (canvas.vg, list, 1.45f);

    ASSERT_EQ (canvas.drawn.size(), 1u);
    EXPECT_NEAR (canvas.drawn[0].bounds.getWidth(), 145, 0.5);
    ASSERT_EQ (list.size(), 1u);
    EXPECT_EQ (list[0].area, juce::Rectangle<float> (14.5f, 14.5f, 145, 29));

    const Frame blind = beginFrame (canvas.vg, input, 1.45f, 1.0, true, list);
    EXPECT_FLOAT_EQ (blind.mouseX, -1);
    EXPECT_FLOAT_EQ (blind.mouseY, -1);
    finishFrame (canvas.vg, list, 1.45f);
    canvas.begin();
}

} // namespace
} // namespace kelvo::ui
