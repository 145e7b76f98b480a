// Pictures on OpenGL (Mesa's software renderer under Xvfb), through the tab harness, of tabs
// that a failed or refused job left without a result while live measuring rests on their
// configuration: the empty plot says why, in the words of the status line, and not that it
// is measuring. The pictures go to failure-*.png beside the test.
#include "DynamicsTab.h"
#include "HarmonicsTab.h"
#include "TabPictures.h"
#include "TextTable.h"

#include <gtest/gtest.h>

namespace kelvo::test
{
namespace
{

bool labelGrey (juce::Colour c) { return nearColour (c, ui::kLabel, 40); }

struct FailurePictures : TabPictures
{
    FailurePictures() : TabPictures ([] (ui::Frame& f)
        {
            if (f.st.mode == 4)
                ui::drawDynamics (f);
            else
                ui::drawHarmonics (f);
        }, "failure") {}

    /** The empty plot's message, 14 px in the label grey, centred in the plot area's middle
        (the whole frame's x from 260), spans the width of `words`. */
    static void expectMessage (const TabPicture& pic, const juce::String& words)
    {
        const float centre = ui::kPanelWidth + (kPictureWidth - ui::kPanelWidth) / 2.0f;
        const float middle = (ui::contentBottom ((float) kPictureHeight) + ui::kContentTop) / 2;
        const float width = textWidthIn ("sans", 14, words);
        const juce::Rectangle<float> band { ui::kPanelWidth + 70.0f, middle - 14, kPictureWidth - ui::kPanelWidth - 140.0f, 18 };
        EXPECT_NEAR (pic.leftmost (band, labelGrey), centre - width / 2, 3) << words;
        EXPECT_NEAR (pic.rightmost (band, labelGrey), centre + width / 2, 3) << words;
    }
};

TEST_F (FailurePictures, ARefusedMeasurementAndACrashInTheEmptyPlot)
{
    struct Case
    {
        const char* name;
        int mode;
        ui::Lang lang;
        std::array<juce::String, 3> failures;
        juce::String words;
    };
    const juce::String refused = juce::String::fromUTF8 ("A: измерению нужно 3164 МБ памяти, допустимо не больше 2048 МБ");
    const Case cases[] = {
        { "refused-harmonics", 1, ui::kEnglish, { { refused, {}, {} } }, refused },
        { "refused-harmonics-ru", 1, ui::kRussian, { { refused, {}, {} } }, refused },
        { "crashed-dynamics", 4, ui::kEnglish, { { "A: KelvoCli crashed", {}, {} } }, "A: KelvoCli crashed" },
        { "both-dynamics", 4, ui::kEnglish, { { "A: KelvoCli crashed", "B: timeout", {} } },
          juce::String::fromUTF8 ("A: KelvoCli crashed  \xc2\xb7  B: timeout") },
        // The same tab with nothing failed, live: it waits for the measurement under way.
        { "measuring-harmonics", 1, ui::kEnglish, { { {}, {}, {} } }, juce::String::fromUTF8 ("measuring\xe2\x80\xa6") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = scene (1, "Poly");
        s.st.chains[1].push_back ({ "builtin", 2, "HardClip", false });
        s.st.lang = c.lang;
        s.st.live = true;
        s.st.mode = c.mode;
        s.st.failures = c.failures;
        const auto pic = render (s, c.name);
        ASSERT_TRUE (pic.image.isValid());
        expectMessage (pic, c.words);
    }
}

} // namespace
} // namespace kelvo::test
