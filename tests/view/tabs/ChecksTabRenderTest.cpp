// Pictures of the checks tab under the top bar on OpenGL (Mesa's software renderer under
// Xvfb), from check documents KelvoCli writes during the run for the faulty fixture plug-in:
// chain A allocates on every block (a failure), chain B only just after prepare (a note).
// The pictures go to tab-pictures/checks-*.png beside the test.
#include "ChecksPicture.h"
#include "ChecksTab.h"
#include "DrawingHarness.h"
#include "FrameGeometry.h"
#include "Palette.h"
#include "RecordingCanvas.h"
#include "TabPicture.h"
#include "ToolDocuments.h"
#include "TopBar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelvo::test
{
namespace
{

constexpr int kWidth = 1280, kHeight = 800; // UI scale 1: logical pixels are points
constexpr float kPlotWidth = kWidth - ui::kPanelWidth;

/** The top bar and the checks tab in the plot area, as the view's frame draws them. */
void drawTopAndChecks (ui::Frame& f)
{
    ui::drawTop (f);
    auto plot = ui::plotAreaFrame (f);
    nvgSave (f.vg);
    nvgTranslate (f.vg, ui::kPanelWidth, 0);
    ui::drawChecks (plot);
    nvgRestore (f.vg);
}

/** Where the table's rows lie for a State: its separators, drawn on the recording canvas in
    the plot area's coordinates. */
std::vector<float> rowSeparators (const ui::State& st)
{
    RecordingCanvas canvas;
    canvas.begin (kPlotWidth, kHeight);
    ui::Frame f;
    f.vg = canvas.vg;
    f.st = st;
    f.width = kPlotWidth;
    f.height = kHeight;
    ui::drawChecks (f);
    canvas.end();
    std::vector<float> ys;
    for (const auto& s : canvas.of (Drawn::Kind::stroke))
        if (rgbOf (s.colour) == 0xDDE0E2)
            ys.push_back (s.bounds.getCentreY());
    return ys;
}

/** The box a detail wraps into in a column `width` wide (the detail's face, line height
    1.25), relative to its top-left corner. */
juce::Rectangle<float> detailBox (const juce::String& text, float width)
{
    RecordingCanvas canvas;
    canvas.begin();
    nvgFontFace (canvas.vg, "mono");
    nvgFontSize (canvas.vg, 9.5f);
    nvgTextLineHeight (canvas.vg, 1.25f);
    nvgTextAlign (canvas.vg, NVG_ALIGN_LEFT | NVG_ALIGN_TOP);
    float b[4] = {};
    nvgTextBoxBounds (canvas.vg, 0, 0, width, text.toRawUTF8(), nullptr, b);
    canvas.end();
    return { b[0], b[1], b[2] - b[0], b[3] - b[1] };
}

bool labelGrey (juce::Colour c) { return nearColour (c, ui::kLabel, 45) && ! accentPixel (c); }
bool inkDark (juce::Colour c) { return nearColour (c, ui::kInk, 45); }

/** The detail under each chain's verdict of the check `id` in the row at `top` (whole-frame
    coordinates), in the window's language, wrapped in the column: its text ends where the
    document's text in the mono face ends, and its last line lies at the bottom of that box (a
    long one takes two lines). */
void expectDetails (const TabPicture& pic, float top,
                    const std::vector<std::pair<float, std::shared_ptr<const ui::ChainResult>>>& columns, const char* id,
                    float colW, ui::Lang lang)
{
    for (const auto& [col, result] : columns)
    {
        const auto& detail = ui::checkDetail (*ui::checkRowFor (*result, id), lang);
        const auto box = detailBox (detail, colW).translated (col, top + 28);
        ASSERT_FALSE (detail.isEmpty());
        const juce::Rectangle<float> cell (col, top + 26, colW + 4, box.getHeight() + 6);
        EXPECT_NEAR (pic.rightmost (cell, labelGrey), box.getRight(), 2.5) << detail;
        EXPECT_GT (pic.count (cell.withTop (box.getBottom() - 11).withBottom (box.getBottom() + 1), labelGrey), 20) << detail;
        EXPECT_EQ (pic.count (cell.withTop (box.getBottom() + 2), labelGrey), 0) << detail;
    }
}

int warningRows (const ui::ChainResult& r)
{
    int n = 0;
    for (const auto& row : r.checks)
        n += row.verdict == "warn" || row.verdict == "fail" ? 1 : 0;
    return n;
}


TEST (ChecksPictures, FaultyPlugInAllocatingInBothLanguages)
{
    if (! KELVO_COUNTS_ALLOCATIONS)
        GTEST_SKIP() << "allocations are not counted in this build";

    const std::string faulty = KELVO_FAULTY_VST3;
    const auto a = toolResult ({ "check", faulty }, { "KELVO_FAULT=2" }); // allocates in every block
    const auto b = toolResult ({ "check", faulty }, { "KELVO_FAULT=3" }); // only in the first blocks after prepare
    ASSERT_TRUE (a != nullptr && b != nullptr);

    // The documents: a row per check each; the allocation check fails for A and notes B.
    for (const auto* r : { a.get(), b.get() })
    {
        ASSERT_EQ (r->checks.size(), ui::kCheckIds.size());
        for (size_t i = 0; i < ui::kCheckIds.size(); ++i)
            EXPECT_EQ (r->checks[i].id, ui::kCheckIds[i]);
        EXPECT_EQ (r->perfRows.size(), 2u);
    }
    ASSERT_EQ (ui::checkRowFor (*a, "alloc")->verdict, "fail");
    ASSERT_EQ (ui::checkRowFor (*b, "alloc")->verdict, "warn");
    for (const char* id : { "finite", "determinism", "blocks", "crosstalk", "denormals", "state" })
    {
        EXPECT_EQ (ui::checkRowFor (*a, id)->verdict, "pass") << id;
        EXPECT_EQ (ui::checkRowFor (*b, id)->verdict, "pass") << id;
    }

    ui::State st;
    st.mode = 8;
    st.inPlugin = true;
    st.chains[0] = { { faulty, -1, "KelvoFaulty", false } };
    st.chains[1] = { { faulty, -1, "KelvoFaulty", false } };
    st.results = { a, b, nullptr };
    // The top bar's number counts the warnings and failures of both documents.
    const int warnings = warningRows (*a) + warningRows (*b);
    EXPECT_EQ (warnings, 2);
    EXPECT_EQ (ui::checkWarnings (st), warnings);

    DrawingHarness harness (kWidth, kHeight, drawTopAndChecks);
    const auto cols = ui::checksColumns (kPlotWidth);
    const float colA = ui::kPanelWidth + cols.a, colB = ui::kPanelWidth + cols.b;
    for (const auto lang : { ui::kEnglish, ui::kRussian })
    {
        const bool english = lang == ui::kEnglish;
        SCOPED_TRACE (english ? "English" : "Russian");
        st.lang = lang;
        harness.view().setState (st);
        ASSERT_TRUE (harness.waitForFrames (2));
        const auto frame = harness.capture();
        ASSERT_TRUE (frame.has_value());
        writeTabPicture (*frame, english ? "checks-faulty" : "checks-faulty-ru");
        const auto pic = pictureOf (*frame);

        // The checks tab's title is followed by the number, in the accent colour.
        const auto tabs = pic.hitsOf (ui::Act::Tab);
        ASSERT_EQ (tabs.size(), 9u);
        EXPECT_GT (pic.count ({ tabs[8].area.getRight() - 10, 14, 10, 18 }, accentPixel), 10);

        // The card, its header and the rows where the recording canvas puts them.
        const auto seps = rowSeparators (st);
        ASSERT_EQ (seps.size(), 1u + ui::kCheckIds.size() + 2);
        EXPECT_TRUE (nearColour (pic.at (ui::kPanelWidth + 20, 60), ui::kPlotFill, 2));
        EXPECT_GT (pic.count ({ colA, 66, 12, 14 }, accentPixel), 10); // "A" in the accent colour
        EXPECT_GT (pic.count ({ colB, 66, 12, 14 }, inkDark), 10);   // "B" in ink
        for (size_t i = 0; i < ui::kCheckIds.size(); ++i)
        {
            SCOPED_TRACE (ui::kCheckIds[i]);
            const float top = i == 0 ? 90 : seps[i] - 0.5f;
            const juce::Rectangle<float> verdictA (colA, top + 10, 60, 15), verdictB (colB, top + 10, 80, 15);
            const bool alloc = juce::String (ui::kCheckIds[i]) == "alloc";
            // The check's name in the first column.
            EXPECT_GT (pic.count ({ ui::kPanelWidth + 42, top + 10, 200, 15 }, inkDark), 20);
            // A's failure in the accent colour; B's note in ink; every pass in the label grey.
            EXPECT_EQ (pic.count (verdictA, accentPixel) > 20, alloc);
            EXPECT_EQ (pic.count (verdictB, accentPixel), 0);
            EXPECT_EQ (pic.count (verdictB, inkDark) > 20, alloc);
            if (! alloc)
            {
                EXPECT_GT (pic.count (verdictA, labelGrey) + pic.count (verdictB, labelGrey), 20);
            }

            expectDetails (pic, top, { { colA, a }, { colB, b } }, ui::kCheckIds[i], cols.colW, lang);
        }
        // Two block-time lines under the rows, with values in both columns.
        for (size_t k = 0; k < 2; ++k)
        {
            const float base = seps[ui::kCheckIds.size() + k] + 26 - 0.5f;
            EXPECT_GT (pic.count ({ ui::kPanelWidth + 42, base - 11, 100, 14 }, inkDark), 20) << k;
            EXPECT_GT (pic.count ({ colA, base - 11, 200, 14 }, inkDark), 20) << k;
            EXPECT_GT (pic.count ({ colB, base - 11, 200, 14 }, inkDark), 20) << k;
        }
    }
}

// Chain A swaps its channels (fault 8), so the crosstalk check's left output is silent; chain B
// leaks its left input into the right (fault 5). Both pass, and each detail says what it read.
TEST (ChecksPictures, ChannelSwapperAndLeakInBothLanguages)
{
    const std::string faulty = KELVO_FAULTY_VST3;
    const auto a = toolResult ({ "check", faulty }, { "KELVO_FAULT=8" });
    const auto b = toolResult ({ "check", faulty }, { "KELVO_FAULT=5" });
    ASSERT_TRUE (a != nullptr && b != nullptr);
    const auto* swapped = ui::checkRowFor (*a, "crosstalk");
    const auto* leak = ui::checkRowFor (*b, "crosstalk");
    ASSERT_TRUE (swapped != nullptr && leak != nullptr);
    EXPECT_EQ (swapped->verdict, "pass");
    EXPECT_EQ (leak->verdict, "pass");
    EXPECT_EQ (swapped->detail_en, juce::String::fromUTF8 ("left output silent, right channel \xe2\x88\x92" "6 dB re input"));
    EXPECT_EQ (swapped->detail_ru, juce::String::fromUTF8 ("левый выход молчит, правый канал \xe2\x88\x92" "6 дБ к входу"));
    EXPECT_NEAR (swapped->value, 20 * std::log10 (0.5), 0.01); // the half gain, re the input
    EXPECT_EQ (leak->detail_en, juce::String::fromUTF8 ("right channel \xe2\x88\x92" "40 dB re left"));

    ui::State st;
    st.mode = 8;
    st.inPlugin = true;
    st.chains[0] = { { faulty, -1, "KelvoFaulty", false } };
    st.chains[1] = { { faulty, -1, "KelvoFaulty", false } };
    st.results = { a, b, nullptr };

    DrawingHarness harness (kWidth, kHeight, drawTopAndChecks);
    const auto cols = ui::checksColumns (kPlotWidth);
    const float colA = ui::kPanelWidth + cols.a, colB = ui::kPanelWidth + cols.b;
    for (const auto lang : { ui::kEnglish, ui::kRussian })
    {
        const bool english = lang == ui::kEnglish;
        SCOPED_TRACE (english ? "English" : "Russian");
        st.lang = lang;
        harness.view().setState (st);
        ASSERT_TRUE (harness.waitForFrames (2));
        const auto frame = harness.capture();
        ASSERT_TRUE (frame.has_value());
        writeTabPicture (*frame, english ? "checks-crosstalk" : "checks-crosstalk-ru");
        const auto pic = pictureOf (*frame);

        const auto seps = rowSeparators (st);
        ASSERT_EQ (seps.size(), 1u + ui::kCheckIds.size() + 2);
        const size_t row = checks::placeOf (checks::kCrosstalk);
        expectDetails (pic, seps[row] - 0.5f, { { colA, a }, { colB, b } }, "crosstalk", cols.colW, lang);
    }
}

} // namespace
} // namespace kelvo::test
