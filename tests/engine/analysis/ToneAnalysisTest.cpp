#include "BlockRunner.h"
#include "RefModels.h"
#include "ToneAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace kelvo;

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kN = 65536;
    constexpr int k1kBin = 1365; // 999.76 Hz at 48 kHz
    constexpr int k5kBin = 6827; // 5000.24 Hz

    double db (double ratio) { return 20.0 * std::log10 (ratio); }

    std::vector<double> coherentSine (int bin, int n, double amplitude)
    {
        std::vector<double> x ((size_t) n);
        for (int i = 0; i < n; ++i)
            x[(size_t) i] = amplitude * std::sin (2.0 * M_PI * (double) bin * (double) i / (double) n);
        return x;
    }

    /** The tone through reference model `model`, as a measurement would drive it. */
    ToneResult analyzeThrough (int model, int bin, double amplitude)
    {
        auto device = ref::makeModel (model);
        const auto out = run (*device, coherentSine (bin, kN, amplitude), kRate, 512, 2);
        return analyzeFrame (out[0], 0, kN, bin, kRate, amplitude);
    }

    /** Amplitude of odd harmonic n of a sine of amplitude a clipped at +-c (Fourier series of
        the clipped sine over a quarter period, alpha = asin(c/a)). */
    double clippedSineHarmonic (double a, double c, int n)
    {
        const double alpha = std::asin (c / a);
        if (n == 1)
            return 2.0 * a / M_PI * (alpha + std::sin (alpha) * std::cos (alpha));
        return std::abs (4.0 / M_PI * (a * (std::sin ((n - 1) * alpha) / (2.0 * (n - 1))
                                            - std::sin ((n + 1) * alpha) / (2.0 * (n + 1)))
                                       + c * std::cos (n * alpha) / n));
    }

    const ToneResult::Product* findProduct (const ToneResult& r, int order)
    {
        for (const auto& p : r.products)
            if (p.n == order)
                return &p;
        return nullptr;
    }

    bool allFinite (const ToneResult& r)
    {
        bool ok = std::isfinite (r.freq) && std::isfinite (r.amplitude) && std::isfinite (r.gain_db)
               && std::isfinite (r.thd_f) && std::isfinite (r.thd_r) && std::isfinite (r.thdn)
               && std::isfinite (r.aliasing) && std::isfinite (r.noise) && std::isfinite (r.thd_limit)
               && std::isfinite (r.aliasing_limit);
        for (double v : r.harmonics)
            ok = ok && std::isfinite (v);
        for (double v : r.spec_db)
            ok = ok && std::isfinite (v);
        for (const auto& p : r.products)
            ok = ok && std::isfinite (p.db);
        return ok;
    }
}

TEST (ToneAnalysis, PureToneHasNoProducts)
{
    // In double precision the tone is clean to the last bits: nothing stands above the floor.
    const auto clean = analyzeFrame (coherentSine (k1kBin, kN, 0.5), 0, kN, k1kBin, kRate, 0.5);
    EXPECT_DOUBLE_EQ (clean.freq, 1365.0 * 48000.0 / 65536.0);
    EXPECT_NEAR (clean.gain_db, 0.0, 1e-9);
    EXPECT_NEAR (clean.amplitude, 0.5, 1e-12);
    // 24 * 1365 = 32760 < 32768: orders 2 ... 24 lie below Nyquist.
    EXPECT_EQ (clean.harmonics_in_band, 23);
    ASSERT_EQ (clean.harmonics.size(), 25u);
    EXPECT_EQ (clean.harmonics[0], 0.0);
    EXPECT_EQ (clean.harmonics[1], 0.0);
    EXPECT_TRUE (clean.products.empty());
    EXPECT_TRUE (clean.steady);
    EXPECT_EQ (clean.drift_db, 0.0);
    EXPECT_EQ (clean.method_floor_db, -300.0);
    ASSERT_EQ (clean.spec_f.size(), 800u);
    ASSERT_EQ (clean.spec_db.size(), 800u);
}

TEST (ToneAnalysis, PureToneThroughUnityGainShowsOnlyFloatRounding)
{
    // Rounding to float is a distortion of its own, far below any device's: it stays under
    // -120 dB in all. The rounding of an odd-bin tone is half-wave symmetric, so every even
    // bin is empty and the median floor lies far below the rounding products; these are what
    // the identity reference's method floor removes from a device's products.
    ref::Gain unity (1.0);
    const auto out = run (unity, coherentSine (k1kBin, kN, 0.5), kRate, 512, 1);
    const auto r = analyzeFrame (out[0], 0, kN, k1kBin, kRate, 0.5);
    EXPECT_NEAR (r.gain_db, 0.0, 1e-6);
    EXPECT_LT (db (r.thdn), -120.0);
    for (const auto& p : r.products)
        ASSERT_LT (p.db, -170.0) << "order " << p.n;
}

// Expected values: the closed form of y = x + 0.01 x^2 + 0.05 x^3 for x = A sin:
// fundamental A + 0.75 a3 A^3, second harmonic a2 A^2 / 2, third a3 A^3 / 4.
TEST (ToneAnalysis, PolynomialModelHarmonicsMatchTheClosedForm)
{
    struct Case { double levelDb; double gainDb, h2Db, h3Db, thdDb; };
    const Case cases[] = {
        { -12.0, 0.0205, -58.04, -62.08, -56.60 },
        { 0.0, 0.3198, -46.34, -38.38, -37.74 },
    };
    for (const auto& c : cases)
    {
        const double a = std::pow (10.0, c.levelDb / 20.0);
        const double fund = a + 0.75 * 0.05 * a * a * a;
        const double h2 = 0.01 * a * a / 2.0, h3 = 0.05 * a * a * a / 4.0;
        const double thd = std::hypot (h2, h3) / fund;
        // The closed form agrees with the rounded figures quoted for these levels.
        EXPECT_NEAR (db (fund / a), c.gainDb, 0.0005);
        EXPECT_NEAR (db (h2 / fund), c.h2Db, 0.005);
        EXPECT_NEAR (db (h3 / fund), c.h3Db, 0.005);
        EXPECT_NEAR (db (thd), c.thdDb, 0.005);

        const auto r = analyzeThrough (1, k1kBin, a);
        EXPECT_NEAR (r.gain_db, db (fund / a), 0.01) << c.levelDb;
        EXPECT_NEAR (db (r.harmonics[2] / r.amplitude), db (h2 / fund), 0.01);
        EXPECT_NEAR (db (r.harmonics[3] / r.amplitude), db (h3 / fund), 0.01);
        EXPECT_NEAR (db (r.thd_f), db (thd), 0.01);
        EXPECT_NEAR (r.thd_r, thd / std::sqrt (1.0 + thd * thd), 1e-4 * thd);
        EXPECT_TRUE (r.thd_detected);
        // A cubic makes nothing above the third harmonic at 1 kHz: what aliases is float rounding.
        EXPECT_LT (db (r.aliasing), -140.0) << c.levelDb;

        ASSERT_GE (r.products.size(), 2u);
        const auto& loud = h2 > h3 ? r.products[0] : r.products[1];
        const auto& soft = h2 > h3 ? r.products[1] : r.products[0];
        EXPECT_EQ (loud.n, 2);
        EXPECT_EQ (soft.n, 3);
        EXPECT_FALSE (loud.alias);
        EXPECT_NEAR (loud.f, 2.0 * r.freq, 1e-9);
        EXPECT_NEAR (loud.db, db (h2 / fund), 0.01);

        // The log spectrum is relative to the fundamental, the strongest bin: it peaks at 0 dB.
        EXPECT_NEAR (*std::max_element (r.spec_db.begin(), r.spec_db.end()), 0.0, 1e-12);
    }
}

TEST (ToneAnalysis, HardClipOddHarmonicsMatchTheClippedSineSeries)
{
    const double clip = (double) 0.5011872f;
    const double b1 = clippedSineHarmonic (1.0, clip, 1);
    const auto r = analyzeThrough (2, k1kBin, 1.0);

    EXPECT_NEAR (db (b1), -4.289, 0.0005); // the series agrees with the quoted figure
    EXPECT_NEAR (r.gain_db, db (b1), 0.01);
    // The series agrees with the quoted figures: H3 -12.92 dB, H5 -26.99 dB.
    EXPECT_NEAR (db (clippedSineHarmonic (1.0, clip, 3) / b1), -12.92, 0.005);
    EXPECT_NEAR (db (clippedSineHarmonic (1.0, clip, 5) / b1), -26.99, 0.005);
    for (int n = 3; n <= 9; n += 2)
        EXPECT_NEAR (db (r.harmonics[(size_t) n] / r.amplitude), db (clippedSineHarmonic (1.0, clip, n) / b1), 0.01)
            << "order " << n;
    // A symmetric clipper makes no even harmonics: only float rounding remains there.
    for (int n = 2; n <= 24; n += 2)
        EXPECT_LT (r.harmonics[(size_t) n] / r.amplitude, 1e-6) << "order " << n;
    EXPECT_TRUE (r.thd_detected);
    ASSERT_FALSE (r.products.empty());
    EXPECT_EQ (r.products[0].n, 3);
}

TEST (ToneAnalysis, HardClipAt5kHzFoldsItsFifthHarmonic)
{
    const double clip = (double) 0.5011872f;
    const auto r = analyzeThrough (2, k5kBin, 1.0);

    // 4 * 6827 = 27308 < 32768 <= 5 * 6827: orders 2 ... 4 in band.
    EXPECT_EQ (r.harmonics_in_band, 3);
    const auto* fifth = findProduct (r, 5);
    ASSERT_NE (fifth, nullptr);
    EXPECT_TRUE (fifth->alias);
    EXPECT_DOUBLE_EQ (fifth->f, (65536.0 - 34135.0) * 48000.0 / 65536.0); // folded to bin 31401
    EXPECT_NEAR (fifth->db, db (clippedSineHarmonic (1.0, clip, 5) / clippedSineHarmonic (1.0, clip, 1)), 0.01);
    EXPECT_TRUE (r.aliasing_detected);
    EXPECT_TRUE (r.thd_detected);
    EXPECT_GT (db (r.aliasing), -30.0);
}

// A fundamental below the detection floor (120 dB under the tone played) is no tone: every
// ratio would be relative to rounding, so the frame reads as silence whatever it holds, an
// exact null, a near one, or output with the fundamental's bin empty. Just above the floor the
// tone is read as ever.
TEST (ToneAnalysis, FundamentalBelowTheFloorReadsAsSilence)
{
    const double played = 0.5;
    std::vector<double> dcAndNyquist ((size_t) kN); // fills DC and N/2, leaves the tone's bin empty
    for (size_t i = 0; i < dcAndNyquist.size(); ++i)
        dcAndNyquist[i] = 0.25 + (i % 2 == 0 ? 0.5 : -0.5);
    auto nearNull = coherentSine (k1kBin, kN, played * std::pow (10.0, -125.0 / 20.0));
    auto plusNoise = nearNull;
    std::mt19937 rng (7);
    std::normal_distribution<double> noise (0.0, 1e-5); // far above the tone, spread below the floor in its bin
    for (auto& v : plusNoise)
        v += noise (rng);

    struct Case { const char* what; std::vector<double> frame; };
    const Case cases[] {
        { "exact silence", std::vector<double> ((size_t) kN, 0.0) },
        { "a tone 125 dB down", nearNull },
        { "a tone 125 dB down in noise 94 dB down", plusNoise },
        { "output without the fundamental", dcAndNyquist },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto r = analyzeFrame (c.frame, 0, kN, k1kBin, kRate, played);
        EXPECT_TRUE (fundamentalBelowFloor (r));
        EXPECT_EQ (r.gain_db, -600.0); // 20 log10(1e-30)
        EXPECT_EQ (r.amplitude, 0.0);
        for (double ratio : { r.thd_f, r.thd_r, r.thdn, r.aliasing, r.noise, r.thd_limit, r.aliasing_limit })
            EXPECT_TRUE (std::isnan (ratio));
        EXPECT_FALSE (r.thd_detected);
        EXPECT_FALSE (r.aliasing_detected);
        EXPECT_TRUE (r.products.empty());
        EXPECT_EQ (r.harmonics_in_band, 23);
        for (double h : r.harmonics)
            EXPECT_EQ (h, 0.0);
        ASSERT_EQ (r.spec_db.size(), 800u);
        for (double v : r.spec_db)
            ASSERT_EQ (v, -300.0);
    }

    const auto above = analyzeFrame (coherentSine (k1kBin, kN, played * std::pow (10.0, -115.0 / 20.0)), 0, kN,
                                     k1kBin, kRate, played);
    EXPECT_FALSE (fundamentalBelowFloor (above));
    EXPECT_NEAR (above.gain_db, -115.0, 1e-6);
    EXPECT_TRUE (allFinite (above));
}

// A clean tone in white noise has nothing to detect. The noise bins' powers are exponentially
// distributed with mean F, so the reported sums, which clamp each bin's excess at zero,
// average F/e per bin and outgrow the 3-sigma limit once many bins are summed; detection
// must not follow them.
TEST (ToneAnalysis, CleanToneInWhiteNoiseIsNotDetectedAsDistortion)
{
    const double a = std::pow (10.0, -12.0 / 20.0), sigma = 1e-5; // -12 dBFS tone, -100 dBFS noise
    for (unsigned seed = 1; seed <= 5; ++seed)
    {
        std::mt19937 gen (seed);
        std::normal_distribution<double> gauss (0.0, sigma);
        auto x = coherentSine (k1kBin, kN, a);
        for (auto& v : x)
            v += gauss (gen);
        const auto r = analyzeFrame (x, 0, kN, k1kBin, kRate, a);

        EXPECT_FALSE (r.thd_detected) << "seed " << seed;
        EXPECT_FALSE (r.aliasing_detected) << "seed " << seed;

        // The floor is the noise power per bin: sigma^2 spread over N/2 one-sided bins.
        const double p1 = r.amplitude * r.amplitude / 2.0;
        const double floor = r.thd_limit * r.thd_limit * p1 / (3.0 * std::sqrt (23.0));
        EXPECT_NEAR (floor / (2.0 * sigma * sigma / kN), 1.0, 0.05) << "seed " << seed;
        // All noise relative to the tone: sigma / (A / sqrt 2).
        EXPECT_NEAR (r.noise / (sigma * std::sqrt (2.0) / a), 1.0, 0.02);

        // The reported aliasing keeps its clamped definition: over 4096 aliased bins it sums to
        // about 4096 F / e, above its limit although nothing is there.
        const double aliasSum = r.aliasing * r.aliasing * p1;
        EXPECT_NEAR (aliasSum / (4096.0 * floor), std::exp (-1.0), 0.04);
        EXPECT_GT (r.aliasing, r.aliasing_limit);
    }

    // The polynomial model in the same noise is still detected.
    auto device = ref::makeModel (1);
    std::mt19937 gen (99);
    std::normal_distribution<double> gauss (0.0, sigma);
    auto out = run (*device, coherentSine (k1kBin, kN, a), kRate, 512, 1)[0];
    for (auto& v : out)
        v += gauss (gen);
    const auto r = analyzeFrame (out, 0, kN, k1kBin, kRate, a);
    EXPECT_TRUE (r.thd_detected);
    EXPECT_FALSE (r.aliasing_detected);
}

TEST (ToneAnalysis, ProductBinsAreCountedOnce)
{
    // N = 64, bin 8: harmonics 2 and 3 at bins 16 and 24; order 4 folds onto bin 32 and every
    // later order onto a bin already taken (order 5 onto 24, the third harmonic's bin). A
    // component at bin 24 therefore counts once, as the third harmonic.
    const int n = 64;
    std::vector<double> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = std::sin (2.0 * M_PI * 8.0 * i / n) + 0.1 * std::sin (2.0 * M_PI * 24.0 * i / n);
    const auto r = analyzeFrame (x, 0, n, 8, kRate, 1.0);

    EXPECT_EQ (r.harmonics_in_band, 2);
    EXPECT_NEAR (r.harmonics[3], 0.1, 1e-12);
    EXPECT_NEAR (r.thd_f, 0.1, 1e-12);
    EXPECT_LT (r.aliasing, 1e-12);
    ASSERT_EQ (r.products.size(), 1u);
    EXPECT_EQ (r.products[0].n, 3);
    EXPECT_FALSE (r.products[0].alias);
    EXPECT_NEAR (r.products[0].db, -20.0, 1e-9);
}

TEST (ToneAnalysis, ProductsAreSortedAndCutTo300)
{
    // A sine clipped in double precision: harmonics fall off slowly, so thousands of aliased
    // harmonics stand above a floor of mere rounding noise.
    std::vector<double> x = coherentSine (k1kBin, kN, 1.0);
    for (auto& v : x)
        v = std::clamp (v, -0.5, 0.5);
    const auto r = analyzeFrame (x, 0, kN, k1kBin, kRate, 1.0);

    ASSERT_EQ (r.products.size(), 300u);
    for (size_t i = 1; i < r.products.size(); ++i)
        ASSERT_GE (r.products[i - 1].db, r.products[i].db) << i;
    EXPECT_EQ (r.products[0].n, 3);
    EXPECT_TRUE (r.aliasing_detected);
}

TEST (ToneAnalysis, OffsetSelectsTheFrame)
{
    // Silence followed by the tone: analysing from the offset sees the tone alone.
    std::vector<double> x ((size_t) 1000, 0.0);
    const auto tone = coherentSine (k1kBin, kN, 0.25);
    x.insert (x.end(), tone.begin(), tone.end());
    const auto r = analyzeFrame (x, 1000, kN, k1kBin, kRate, 0.25);
    EXPECT_NEAR (r.gain_db, 0.0, 1e-9);
    EXPECT_TRUE (r.products.empty());
}
