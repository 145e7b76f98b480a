// Pictures of the harmonics tab's three sub-views and the aliasing tab on OpenGL (Mesa's
// software renderer under Xvfb), drawn through the tab harness from results KelvoCli measures
// during the run: the polynomial model (ref#1: x + 0.01 x^2 + 0.05 x^3) at -12 dBFS and the
// hard clipper (ref#2, -6 dB) driven at 0 dBFS. Each case checks what the picture must show
// and writes it as harmonics-*.png in the working folder.
#include "AliasingPicture.h"
#include "AliasingTab.h"
#include "FrameGeometry.h"
#include "HammerPicture.h"
#include "HammerView.h"
#include "HarmonicsPicture.h"
#include "HarmonicsResults.h"
#include "HarmonicsTab.h"
#include "LinearPicture.h"
#include "Palette.h"
#include "Sweep2DView.h"
#include "TabPictures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace kelvo::test
{
namespace
{

using ui::kTargetA;


/** The products of the polynomial model x + 0.01 x^2 + 0.05 x^3 driven by a sine of
    amplitude a, re its fundamental a + 0.0375 a^3: the 2nd harmonic 0.005 a^2 and the 3rd
    0.0125 a^3, in dB; and the THD of both. */
struct PolyProducts
{
    double h2, h3, thd;
};

PolyProducts polyProducts (double levelDbfs)
{
    const double a = std::pow (10.0, levelDbfs / 20);
    const double fundamental = a + 0.0375 * a * a * a;
    const double h2 = 0.005 * a * a / fundamental, h3 = 0.0125 * a * a * a / fundamental;
    return { 20 * std::log10 (h2), 20 * std::log10 (h3), 20 * std::log10 (std::hypot (h2, h3)) };
}

/** The measured results, made once for all cases of a run. */
struct Measured
{
    std::shared_ptr<const ui::ChainResult> poly, clipper;
};

const Measured& measured()
{
    static const Measured m {
        measuredDocument ({ "ref#1", "--level=-12", "--only=thd,tones,sweep2d,hammer" }),
        measuredDocument ({ "ref#2", "--level=0", "--only=thd,tones" }),
    };
    return m;
}

class HarmonicsPictures : public TabPictures
{
protected:
    // The frame dispatches by tab and sub-view as the window does; the 2-D sweep's images
    // live in the fixture, touched only on the render thread.
    HarmonicsPictures() : TabPictures ([this] (ui::Frame& f)
        {
            canvas = f.vg;
            if (f.st.mode == 2)
                ui::drawAliasing (f);
            else if (f.st.harmView == 1)
                ui::drawSweep2D (f, images);
            else if (f.st.harmView == 2)
                ui::drawHammer (f);
            else
                ui::drawHarmonics (f);
        }, "harmonics") {}

    void TearDown() override
    {
        // The images go with the canvas's context, before the harness closes it; first the
        // frames stop drawing the 2-D sweep, so that none makes its image again.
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
        EXPECT_EQ (images.size(), 0u);
        TabPictures::TearDown();
    }

    static TabScene scene (std::shared_ptr<const ui::ChainResult> a, int mode, int harmView)
    {
        TabScene s;
        s.st.lang = ui::kEnglish;
        s.st.chains[0].push_back ({ "builtin", 1, "Poly", false });
        s.st.results[kTargetA] = std::move (a);
        s.st.mode = mode;
        s.st.harmView = harmView;
        return s;
    }

    /** The standard plot in whole-frame coordinates, log 20 Hz to 20 kHz. */
    static ui::Plot plot (double yMin, double yMax)
    {
        auto p = wholeFramePlot (20, 20000, yMin, yMax);
        p.logX = true;
        return p;
    }

    ui::Sweep2DImages images;
    NVGcontext* canvas = nullptr; // render thread only
};

// ref#1 at -12 dBFS: the THD lies flat at -56.6 dB across the band (the 2nd and 3rd
// harmonics at -58.0 and -62.1 dB, see polyProducts); its aliasing lies below the detection
// limit everywhere, so it is drawn as marks at the limit.
TEST_F (HarmonicsPictures, PolyModelFlatThdOnHarmonics)
{
    const auto& m = measured();
    ASSERT_NE (m.poly, nullptr);
    const auto pic = render (scene (m.poly, 1, 0), "ref1-thd");
    ASSERT_TRUE (pic.image.isValid());

    // The measured THD against the closed form, within 0.05 dB, where both products lie in
    // band (up to 8 kHz at 48 kHz).
    const auto expected = polyProducts (-12);
    EXPECT_NEAR (expected.thd, -56.6, 0.01);
    for (size_t i = 0; i < m.poly->thdFreqs.size() && m.poly->thdFreqs[i] < 7000; ++i)
        EXPECT_NEAR (m.poly->thd_db[i], expected.thd, 0.05) << m.poly->thdFreqs[i] << " Hz";

    const auto range = ui::harmonicsRange (ui::harmonicsSources (scene (m.poly, 1, 0).st, false));
    const auto p = plot (range.bottom, 0);
    // The solid THD curve at -56.6 dB from 30 Hz to 3 kHz (looked for above the readout box,
    // which stands in the lower half at the left).
    for (double f : { 30.0, 100.0, 300.0, 1000.0, 3000.0 })
    {
        const float x = ui::plotX (p, f);
        EXPECT_NEAR (pic.centreY (x, x, p.y, p.y + 0.5f * p.h, accentPixel), ui::plotY (p, -56.6), 1.5) << f << " Hz";
    }
    // No measured aliasing: no accent curve below the THD but the below-limit marks (accent
    // at two thirds strength) deep down at the limit.
    const float thdY = ui::plotY (p, -56.6);
    EXPECT_EQ (pic.count ({ p.x + 250, thdY + 20, 500, ui::plotY (p, -140) - thdY - 20 }, accentPixel), 0);
    // The quarter-rate marker at 12 kHz.
    EXPECT_TRUE (nearColour (pic.at (ui::snap (ui::plotX (p, 12000)), p.y + 40), ui::kMuted, 12));
    // The readout box at the resting cursor (near 10 kHz, so at the left from 28 Hz) with A's rows.
    const float boxX = ui::plotX (p, 28);
    EXPECT_TRUE (nearColour (pic.at (boxX + 4, p.y + 0.58f * p.h + 4), 0xF9FAFA, 3));
    EXPECT_GT (pic.count ({ boxX, p.y + 0.58f * p.h + 26, 120, 34 }, accentPixel), 40);
    // Header: selector, legend, level and channel.
    EXPECT_EQ (pic.hits.size(), 16u);
}

// ref#1's 1 kHz tone on the aliasing tab: the 2nd and 3rd harmonics as ink bars at 2 and
// 3 kHz, reaching -58.0 and -62.1 dB; its 10 kHz tone folds the 3rd harmonic (30 kHz) down
// to 18 kHz, drawn in the accent colour with the cursor on it.
TEST_F (HarmonicsPictures, PolyModelProductsOnAliasing)
{
    const auto& m = measured();
    ASSERT_NE (m.poly, nullptr);
    auto s = scene (m.poly, 2, 0);
    s.st.aliasTone = 1;
    const auto pic = render (s, "ref1-aliasing-1k");
    ASSERT_TRUE (pic.image.isValid());

    const auto& tone = m.poly->tones[1];
    const auto range = ui::aliasingRange (tone);
    const auto p = plot (range.bottom, range.top);
    const auto inkBar = [] (juce::Colour c) { return nearColour (c, ui::kInk, 30); };
    for (const auto& product : tone.products)
    {
        SCOPED_TRACE ("H" + std::to_string (product.n));
        const float x = p.x + (float) (std::log (product.f / 20) / std::log (1000.0)) * p.w;
        EXPECT_NEAR (pic.firstY (x, p.y, p.y + p.h, inkBar), ui::plotY (p, product.db) - 1, 1.5);
    }
    ASSERT_EQ (tone.products.size(), 2u);
    EXPECT_NEAR (tone.products[0].db, polyProducts (-12).h2, 0.05);
    EXPECT_NEAR (tone.products[1].db, polyProducts (-12).h3, 0.05);
    // No aliased product at 1 kHz: no cursor, no accent bar.
    EXPECT_EQ (pic.count ({ p.x, p.y, p.w, p.h }, accentPixel), 0);

    s.st.aliasTone = 3;
    const auto tenK = render (s, "ref1-aliasing-10k");
    ASSERT_TRUE (tenK.image.isValid());
    const auto& high = m.poly->tones[3];
    const auto hp = plot (ui::aliasingRange (high).bottom, ui::aliasingRange (high).top);
    const auto folded = std::find_if (high.products.begin(), high.products.end(), [] (const ui::Product& x) { return x.alias; });
    ASSERT_NE (folded, high.products.end());
    EXPECT_EQ (folded->n, 3);
    EXPECT_NEAR (folded->f, 18000, 5);
    const float fx = hp.x + (float) (std::log (folded->f / 20) / std::log (1000.0)) * hp.w;
    // The bar reaches the cursor's ring, whose 2 px stroke of radius 4 tops it 5 px higher.
    EXPECT_NEAR (tenK.firstY (fx, hp.y + 60, hp.y + hp.h, accentPixel), ui::plotY (hp, folded->db) - 5, 1.5);
}

// ref#2 driven at 0 dBFS clips: its aliasing climbs with the tone's frequency, from about
// -98 dB at 20 Hz to -12.7 dB above a quarter of the sample rate, where even the 2nd
// harmonic folds; on the aliasing tab its 5 kHz tone shows folded products all over the
// band, above the one harmonic (H3 at 15 kHz) that stays in it.
TEST_F (HarmonicsPictures, HardClipperAliasesAboveTheFold)
{
    const auto& m = measured();
    ASSERT_NE (m.clipper, nullptr);
    auto s = scene (m.clipper, 1, 0);
    s.st.level = 0;
    const auto pic = render (s, "ref2-thd");
    ASSERT_TRUE (pic.image.isValid());

    const auto range = ui::harmonicsRange (ui::harmonicsSources (s.st, false));
    const auto p = plot (range.bottom, 0);
    const auto& r = *m.clipper;
    // The dashed aliasing curve: low at 100 Hz, at -12.7 dB right of the 12 kHz marker.
    for (size_t i : { (size_t) 7, r.thdFreqs.size() - 3 })
    {
        const double f = r.thdFreqs[i], v = r.aliasing_db[i];
        SCOPED_TRACE (std::to_string (f) + " Hz");
        const float x = ui::plotX (p, f), y = ui::plotY (p, v);
        EXPECT_GT (pic.count ({ x - 6, y - 3, 12, 6 }, accentPixel), 0);
    }
    EXPECT_NEAR (r.aliasing_db.back(), -12.7, 0.1);
    EXPECT_LT (r.aliasing_db[7], -70);
    // Beyond the marker the curve stands well above where it starts.
    const float zoneX = ui::plotX (p, 12000);
    EXPECT_GT (pic.count ({ zoneX + 20, ui::plotY (p, -12.7) - 3, 100, 6 }, accentPixel), 20);

    auto al = scene (m.clipper, 2, 0);
    al.st.aliasTone = 2;
    al.st.level = 0;
    const auto spectrum = render (al, "ref2-aliasing-5k");
    ASSERT_TRUE (spectrum.image.isValid());
    const auto& tone = r.tones[2];
    const auto ap = plot (ui::aliasingRange (tone).bottom, ui::aliasingRange (tone).top);
    int aliasedBars = 0;
    for (const auto& d : ui::drawnProducts (tone, ap))
    {
        const auto& product = tone.products[d.index];
        if (! product.alias)
            continue;
        ++aliasedBars;
        // Every folded product's bar reaches its level in the accent colour (bars that
        // stand on each other's columns aside).
        const float top = spectrum.firstY (d.x, ap.y + 10, ap.y + ap.h, accentPixel);
        EXPECT_LE (top, ui::plotY (ap, product.db) + 2) << "H" << product.n;
    }
    EXPECT_GE (aliasedBars, 20);
    // The in-band 3rd harmonic at 15 kHz, in ink, at -12.9 dB.
    const float hx = ap.x + (float) (std::log (tone.products[0].f / 20) / std::log (1000.0)) * ap.w;
    EXPECT_FALSE (tone.products[0].alias);
    EXPECT_NEAR (spectrum.firstY (hx, ap.y, ap.y + ap.h, [] (juce::Colour c) { return nearColour (c, ui::kInk, 30); }),
                 ui::plotY (ap, tone.products[0].db) - 1, 1.5);
}

// The 2-D sweep of ref#1: along the fundamental's sweep line the 2nd and 3rd harmonics show
// as lines at twice and three times its frequency, with light background between them.
TEST_F (HarmonicsPictures, PolyModelSweep2DShowsTheHarmonicLines)
{
    const auto& m = measured();
    ASSERT_NE (m.poly, nullptr);
    const auto& d = m.poly->sweep2d;
    ASSERT_TRUE (d.valid);
    auto s = scene (m.poly, 1, 1);
    const auto pic = render (s, "ref1-sweep2d");
    ASSERT_TRUE (pic.image.isValid());

    const auto p = plot (0, 1);
    const auto yOf = [&] (double f) { return p.y + (float) (1 - std::log (f / d.f0) / std::log (d.f1 / d.f0)) * p.h; };
    const auto brightness = [&] (float x, float y)
    {
        // The darkest pixel within 2 px of y: the lines are one data row high.
        float least = 1;
        for (float dy = -2; dy <= 2; dy += 1)
            least = std::min (least, pic.at (x, y + dy).getBrightness());
        return least;
    };
    // (Further left the fundamental's spread at low frequencies still covers its harmonics.)
    for (int col : { 180, 240, 280 })
    {
        const double f = d.sweep_f[(size_t) col];
        SCOPED_TRACE ("column " + std::to_string (col) + ", " + std::to_string (f) + " Hz");
        const float x = p.x + (col + 0.5f) / (float) d.cols * p.w;
        const float fundamental = brightness (x, yOf (f));
        const float h2 = brightness (x, yOf (2 * f)), h3 = brightness (x, yOf (3 * f));
        const float between = pic.at (x, yOf (2.5 * f)).getBrightness();
        EXPECT_LT (fundamental, 0.3f);
        EXPECT_LT (h2, between - 0.2f);
        EXPECT_LT (h3, between - 0.2f);
        EXPECT_GT (between, 0.8f);
    }
    // Header: selector, chain, range, level and channel.
    EXPECT_EQ (pic.hits.size(), 18u);

    // The cursor over the plot reads its column.
    s.pointer = { p.x + p.w / 2, 400 };
    const auto cursor = render (s, "ref1-sweep2d-cursor");
    ASSERT_TRUE (cursor.image.isValid());
    EXPECT_TRUE (nearColour (cursor.at (p.x + p.w / 2 + 20, 126), 0xF9FAFA, 3));
}

// The Hammerstein kernels of ref#1 are the polynomial's own coefficients (full scale = 1):
// G1 at 0 dB, G2 at 20 log10 0.01 = -40 dB and G3 at 20 log10 0.05 = -26 dB; G4 and G5 lie
// below their limit.
TEST_F (HarmonicsPictures, PolyModelHammersteinOrders)
{
    const auto& m = measured();
    ASSERT_NE (m.poly, nullptr);
    const auto pic = render (scene (m.poly, 1, 2), "ref1-hammer");
    ASSERT_TRUE (pic.image.isValid());

    const auto range = ui::hammerRange (*m.poly);
    const auto p = plot (range.lo, range.hi);
    // How much a line darkens the column at f around a value's y: the sum over 7 px of how
    // far each pixel's red lies below the plot's, so that it does not matter how the line
    // falls on the pixels. Ink lies 203 below the plot's red, the secondary colour 160.
    const auto depth = [&] (double f, double v)
    {
        const float x = ui::plotX (p, f), y = ui::plotY (p, v);
        int sum = 0;
        for (float dy = -3; dy <= 3; dy += 1)
            sum += std::max (0, 238 - pic.at (x, y + dy).getRed());
        return sum;
    };
    const auto neutral = [&] (double f, double v)
    {
        const auto c = pic.at (ui::plotX (p, f), ui::plotY (p, v));
        return std::abs (c.getRed() - c.getBlue()) < 20;
    };
    const double g2 = 20 * std::log10 (0.01), g3 = 20 * std::log10 (0.05);
    for (double f : { 100.0, 400.0, 3000.0 })
    {
        SCOPED_TRACE (std::to_string (f) + " Hz");
        EXPECT_NEAR (ui::valueAtFrequency (m.poly->hammerFreqs, m.poly->hammer_db[1], f), g2, 0.1);
        EXPECT_NEAR (ui::valueAtFrequency (m.poly->hammerFreqs, m.poly->hammer_db[2], f), g3, 0.1);
        // A 1.5 px grey line at each: G2 in ink, G3 in the secondary colour.
        EXPECT_GT (depth (f, g3), 120);
        EXPECT_GT (depth (f, g2), 1.2 * depth (f, g3));
        EXPECT_TRUE (neutral (f, g2));
        EXPECT_TRUE (neutral (f, g3));
    }
    // G1 in the accent colour at 0 dB.
    EXPECT_NEAR (pic.centreY (ui::plotX (p, 300), ui::plotX (p, 300), p.y, p.y + p.h, accentPixel), ui::plotY (p, 0), 1.5);
    // Header: selector, chain, level and channel.
    EXPECT_EQ (pic.hits.size(), 15u);
}

} // namespace
} // namespace kelvo::test
