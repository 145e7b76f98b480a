// Pictures on OpenGL (Mesa's software renderer under Xvfb), through the tab harness, of the
// tabs of a difference that lies below the detection floor, as KelvoCli measures it during the
// run: the compressor model against itself (an exact null) and two transparent plug-ins of
// different latencies (a near one, rounding some 370 dB down). Neither picture holds a curve,
// bar, stem or heat map of the difference, and each readout says in words that it lies below
// the floor. The pictures go to null-*.png beside the test.
#include "AliasingTab.h"
#include "FrameGeometry.h"
#include "HammerView.h"
#include "HarmonicsResults.h"
#include "HarmonicsTab.h"
#include "ImdTab.h"
#include "LinearTab.h"
#include "Palette.h"
#include "RecordingCanvas.h"
#include "Sweep2DImages.h"
#include "Sweep2DView.h"
#include "TabPictures.h"
#include "TextFit.h"
#include "ThirdPartyPlugins.h"

#include <gtest/gtest.h>

#include <atomic>

namespace kelvo::test
{
namespace
{

namespace plugins = test::plugins;

juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

class NullDifferencePictures : public TabPictures
{
protected:
    // The frame dispatches by tab and sub-view as the window does; the 2-D sweep's images
    // live in the fixture, touched only on the render thread.
    NullDifferencePictures() : TabPictures ([this] (ui::Frame& f)
        {
            canvas = f.vg;
            switch (f.st.mode)
            {
                case 0: ui::drawLinear (f); break;
                case 2: ui::drawAliasing (f); break;
                case 3: ui::drawImd (f); break;
                default:
                    if (f.st.harmView == 1)
                        ui::drawSweep2D (f, images);
                    else if (f.st.harmView == 2)
                        ui::drawHammer (f);
                    else
                        ui::drawHarmonics (f);
            }
        }, "null") {}

    void TearDown() override
    {
        // The images go with the canvas's context, before the harness closes it.
        harness->view().setScene ({});
        EXPECT_TRUE (harness->waitForFrames (2));
        std::atomic<bool> closed { false };
        harness->view().glContext().executeOnGLThread ([this, &closed] (juce::OpenGLContext&)
        {
            images.close (canvas);
            closed = true;
        }, false);
        const auto end = juce::Time::getMillisecondCounter() + 20000;
        while (! closed && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        EXPECT_TRUE (closed.load());
        TabPictures::TearDown();
    }

    /** An English A-B scene of `result`, chains A and B each the compressor model. */
    static TabScene scene (std::shared_ptr<const ui::ChainResult> result, int mode, int harmView = 0)
    {
        TabScene s;
        s.diff = true;
        s.st.lang = ui::kEnglish;
        s.st.compare = true;
        s.st.chains[0].push_back ({ "builtin", 5, "Comp", false });
        s.st.chains[1].push_back ({ "builtin", 5, "Comp", false });
        s.st.results[ui::kTargetA] = std::move (result);
        s.st.mode = mode;
        s.st.harmView = harmView;
        s.st.imdView = 1;
        s.st.aliasTone = 2;
        return s;
    }

    /** The plot rectangle in whole-frame coordinates. */
    static juce::Rectangle<float> plotArea()
    {
        const auto p = wholeFramePlot (20, 20000, -1, 1);
        return { p.x, p.y, p.w, p.h };
    }

    void expectNull (const std::shared_ptr<const ui::ChainResult>& result, const std::string& name)
    {
        const auto plot = plotArea();
        const auto wholeWords = utf8 ("A\xe2\x88\x92" "B: difference below the detection floor");
        const auto noInk = [&] (const TabPicture& pic, juce::Rectangle<float> region)
        {
            EXPECT_EQ (pic.count (region, accentPixel), 0);
            EXPECT_EQ (pic.count (region, [] (juce::Colour c) { return nearColour (c, ui::kSecondary, 40)
                                                                     || nearColour (c, ui::kInk, 40); }), 0);
        };
        const auto xOf = [&] (double f)
        {
            return plot.getX() + (float) (std::log (f / 20) / std::log (1000.0)) * plot.getWidth();
        };

        {
            SCOPED_TRACE ("linear");
            const auto pic = render (scene (result, 0), name + "-linear");
            ASSERT_TRUE (pic.valid());
            // Left of the cursor at 1 kHz, whose readout stands right of it: no curve, no area.
            noInk (pic, { xOf (22), plot.getY() + 2, xOf (800) - xOf (22), plot.getHeight() - 4 });
            // Not even the area's faint tint of the accent (the plot's own greys lean blue).
            EXPECT_EQ (pic.count ({ xOf (22), plot.getY() + 2, xOf (800) - xOf (22), plot.getHeight() - 4 },
                                  [] (juce::Colour c) { return c.getRed() > c.getGreen() + 5; }), 0);
        }
        {
            SCOPED_TRACE ("harmonics");
            const auto pic = render (scene (result, 1, 0), name + "-harmonics");
            ASSERT_TRUE (pic.valid());
            // Between the readout box (from 28 Hz) and the cursor (at 10 kHz): no curve or mark.
            noInk (pic, { xOf (400), plot.getY() + 2, xOf (8000) - xOf (400), plot.getHeight() - 4 });
            expectReadout (pic, utf8 ("A\xe2\x88\x92" "B \xe2\x88\x92" "12 dBFS: difference below the detection floor"),
                           accentPixel);
        }
        {
            SCOPED_TRACE ("2-D sweep");
            const auto pic = render (scene (result, 1, 1), name + "-sweep2d");
            ASSERT_TRUE (pic.valid());
            // No heat map: the plot's own background below the Nyquist label.
            EXPECT_EQ (pic.count (plot.withTrimmedTop (24).reduced (2), marked), 0);
            expectReadout (pic, wholeWords, accentPixel);
        }
        {
            SCOPED_TRACE ("Hammerstein");
            const auto pic = render (scene (result, 1, 2), name + "-hammer");
            ASSERT_TRUE (pic.valid());
            noInk (pic, plot.reduced (2));
            expectReadout (pic, wholeWords, accentPixel);
        }
        {
            SCOPED_TRACE ("aliasing");
            const auto pic = render (scene (result, 2), name + "-aliasing");
            ASSERT_TRUE (pic.valid());
            // No spectrum, fundamental or product, and no cursor.
            noInk (pic, plot.reduced (2));
            EXPECT_EQ (pic.count (plot.reduced (2), [] (juce::Colour c) { return nearColour (c, ui::kMuted, 12); }), 0);
            expectReadout (pic, utf8 ("A\xe2\x88\x92" "B, 5.00 kHz: difference below the detection floor"),
                           [] (juce::Colour c) { return nearColour (c, ui::kSecondary, 60); });
        }
        {
            SCOPED_TRACE ("IMD spectrum");
            const auto pic = render (scene (result, 3), name + "-imd");
            ASSERT_TRUE (pic.valid());
            noInk (pic, plot.reduced (2));
            expectReadout (pic, wholeWords, accentPixel);
        }
    }

    ui::Sweep2DImages images;
    NVGcontext* canvas = nullptr; // render thread only
};

TEST_F (NullDifferencePictures, ExactNull)
{
    const auto result = measuredDocument ({ "--diff", "--slot=ref#5", "--slot-b=ref#5",
                                            "--only=tones,imd,thd,hammer,sweep,sweep2d" });
    ASSERT_NE (result, nullptr);
    expectNull (result, "ref5");
}

TEST_F (NullDifferencePictures, NearNullOfTwoTransparentPlugins)
{
    KELVO_REQUIRE_PLUGIN (plugins::kZaMaximX2);
    KELVO_REQUIRE_PLUGIN (plugins::kZamEq2);
    const auto result = measuredDocument ({ "--diff", "--slot=" + plugins::kZaMaximX2, "--slot-b=" + plugins::kZamEq2,
                                            "--only=tones,imd,thd,hammer,sweep,sweep2d" });
    ASSERT_NE (result, nullptr);
    EXPECT_EQ (result->lat_a, 480);
    expectNull (result, "maximx2-eq2");
}

} // namespace
} // namespace kelvo::test
