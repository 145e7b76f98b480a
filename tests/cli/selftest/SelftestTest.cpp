#include "RunProcess.h"
#include "ThirdPartyPlugins.h"
#include "Selftest.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>

using kelvo::test::runCli;

namespace
{
    juce::StringArray outputLines (const std::string& out)
    {
        return juce::StringArray::fromLines (juce::String::fromUTF8 (out.c_str()).trimEnd());
    }

    juce::String u (const char* text) { return juce::String::fromUTF8 (text); }

    const char* const kModelNames[] = { "Gain -6 dB", "Poly x+0.01x2+0.05x3", "HardClip -6 dB", "PeakEQ 1k Q2 +9",
                                        "Delay 64 (reports 0)", "Comp -20/4:1 a10 r100", "Reverb RT60 1.2 s" };

    // A model line with every difference zero: "ok  " or "FAIL", the name padded to 24.
    juce::String zeroLine (const char* mark, const char* name, const char* declared = "0/0")
    {
        return juce::String (mark) + " " + juce::String (name).paddedRight (' ', 24)
             + u (" усил. 0.00000  THD 0.000  АЧХ 0.00000 дБ  задержка 0.000 (заявл. ") + declared + ")";
    }

    const juce::String kTransparent = u ("хост прозрачен: через плагин = напрямую");
    const juce::String kFailed = u ("САМОТЕСТ ХОСТА НЕ ПРОЙДЕН");
    const juce::String kNoModel = u ("нет параметра \"Model\": модель не выбрана, сравнения не засчитываются");
}

TEST (Selftest, ReferencePluginIsTransparent)
{
    // KelvoRef runs the built-in models' own code, bit for bit, so every difference is exactly 0.
    const auto r = runCli ({ "selftest", KELVO_REF_VST3 });
    EXPECT_EQ (r.status, 0) << r.err;
    EXPECT_EQ (r.err, "");

    const auto lines = outputLines (r.out);
    ASSERT_EQ (lines.size(), 8) << r.out;
    for (int j = 0; j < 7; ++j)
        EXPECT_EQ (lines[j], zeroLine ("ok  ", kModelNames[j])) << "model " << j;
    EXPECT_EQ (lines[7], kTransparent);
}

TEST (Selftest, SmallGainErrorAndDeclaredLatencyFailTheirModels)
{
    // KelvoRefFlawed: model 0 is 0.01 dB quieter (gain and response differ by 0.01 dB), and
    // the delay model declares 64 samples where the built-in one declares 0, although both
    // delay by the same 64. Everything else is the reference.
    const auto r = runCli ({ "selftest", KELVO_REF_FLAWED_VST3 });
    EXPECT_EQ (r.status, 1) << r.err;

    const auto lines = outputLines (r.out);
    ASSERT_EQ (lines.size(), 8) << r.out;
    EXPECT_TRUE (lines[0].startsWith ("FAIL Gain -6 dB               " + u ("усил. 0.01000  THD "))) << lines[0];
    EXPECT_TRUE (lines[0].endsWith (u ("АЧХ 0.01000 дБ  задержка 0.000 (заявл. 0/0)"))) << lines[0];
    EXPECT_EQ (lines[4], zeroLine ("FAIL", kModelNames[4], "64/0"));
    for (int j : { 1, 2, 3, 5, 6 })
        EXPECT_EQ (lines[j], zeroLine ("ok  ", kModelNames[j])) << "model " << j;
    EXPECT_EQ (lines[7], kFailed);
}

TEST (Selftest, PluginWithoutModelParameterFailsEveryModel)
{
    // Both open, neither can be told which model to play. ZamComp at its defaults leaves a
    // -6 dBFS tone and a -12 dBFS sweep untouched, exactly what the clipper does to them: its
    // clipper line agrees to the last digit, and fails only because no model was chosen.
    KELVO_REQUIRE_PLUGIN (kelvo::test::plugins::kZamComp);
    for (const std::string& path : { std::string (KELVO_FAULTY_VST3), kelvo::test::plugins::kZamComp })
    {
        const auto r = runCli ({ "selftest", path });
        EXPECT_EQ (r.status, 1) << path << "\n" << r.err;

        const auto lines = outputLines (r.out);
        ASSERT_EQ (lines.size(), 9) << r.out;
        EXPECT_EQ (lines[0], kNoModel);
        for (int j = 0; j < 7; ++j)
            EXPECT_TRUE (lines[j + 1].startsWith (juce::String ("FAIL ") + kModelNames[j])) << lines[j + 1];
        EXPECT_EQ (lines[8], kFailed);

        if (juce::String (path).endsWith ("ZamComp.vst3"))
        {
            EXPECT_EQ (lines[3], zeroLine ("FAIL", kModelNames[2]));
        }
    }
}

TEST (Selftest, PluginThatDoesNotOpen)
{
    const auto r = runCli ({ "selftest", "/nonexistent/Nothing.vst3" });
    EXPECT_EQ (r.status, 2);
    EXPECT_EQ (r.out, "");
    EXPECT_EQ (r.err, u ("не открылся: нет класса 0\n").toStdString());
}

//==============================================================================
// The comparison of one model, on crafted measurements.

namespace
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

    struct Measurements
    {
        kelvo::ToneResult tp, tm;
        kelvo::SweepResult sp, sm;
    };

    // Identical measurements: a -6 dB tone with 1 % THD, a flat sweep over three points
    // (one below the compared band, one inside, one above) and no latency.
    Measurements agreeing()
    {
        Measurements m;
        m.tp.gain_db = m.tm.gain_db = -6.0;
        m.tp.thd_f = m.tm.thd_f = 0.01;
        m.sp.freqs = m.sm.freqs = { 20.0, 1000.0, 19500.0 };
        m.sp.mag_db = m.sm.mag_db = { 0.0, 0.0, 0.0 };
        return m;
    }

    struct Case
    {
        const char* what;
        void (*change) (Measurements&);
        bool passes;
    };
}

TEST (Selftest, ComparisonLimits)
{
    const Case cases[] = {
        { "identical", [] (Measurements&) {}, true },
        { "gain 0.0009 dB off", [] (Measurements& m) { m.tp.gain_db += 0.0009; }, true },
        { "gain 0.0011 dB off", [] (Measurements& m) { m.tp.gain_db += 0.0011; }, false },
        { "THD 0.009 dB off", [] (Measurements& m) { m.tp.thd_f *= std::pow (10.0, 0.009 / 20.0); }, true },
        { "THD 0.011 dB off", [] (Measurements& m) { m.tp.thd_f *= std::pow (10.0, 0.011 / 20.0); }, false },
        { "THD far off, model's below -120 dB", [] (Measurements& m) { m.tm.thd_f = 1e-7; m.tp.thd_f = 1e-3; }, true },
        { "THD far off, model's at -100 dB", [] (Measurements& m) { m.tm.thd_f = 1e-5; m.tp.thd_f = 1e-3; }, false },
        { "response off only outside 25 Hz ... 19 kHz", [] (Measurements& m) { m.sp.mag_db = { 3.0, 0.0, -3.0 }; }, true },
        { "response 0.0011 dB off at 1 kHz", [] (Measurements& m) { m.sp.mag_db[1] = 0.0011; }, false },
        { "band edges themselves are outside", [] (Measurements& m) {
              m.sp.freqs = m.sm.freqs = { 25.0, 19000.0 }; m.sp.mag_db = { 1.0, 1.0 }; m.sm.mag_db = { 0.0, 0.0 }; }, true },
        { "measured latency 0.009 off", [] (Measurements& m) { m.sp.latency_measured = 64.009; m.sm.latency_measured = 64.0; }, true },
        { "measured latency 0.011 off", [] (Measurements& m) { m.sp.latency_measured = 64.011; m.sm.latency_measured = 64.0; }, false },
        { "declared latency differs", [] (Measurements& m) { m.sp.latency_reported = 64; }, false },
        { "plug-in response NaN", [] (Measurements& m) { m.sp.mag_db[1] = kNaN; }, false },
        { "plug-in gain NaN", [] (Measurements& m) { m.tp.gain_db = kNaN; }, false },
    };

    for (const auto& c : cases)
    {
        auto m = agreeing();
        c.change (m);
        EXPECT_EQ (kelvo::cli::compareWithModel (m.tp, m.tm, m.sp, m.sm, true).passed, c.passes) << c.what;
    }
}

TEST (Selftest, ComparisonWithoutModelSelectedFailsAndLineFormat)
{
    auto m = agreeing();
    m.tp.gain_db += 0.0123456;
    m.sp.latency_measured = 64.25;
    m.sm.latency_measured = 64.0;
    m.sp.latency_reported = 7;

    const auto c = kelvo::cli::compareWithModel (m.tp, m.tm, m.sp, m.sm, true);
    EXPECT_NEAR (c.gainDiff, 0.0123456, 1e-12);
    EXPECT_NEAR (c.latencyDiff, 0.25, 1e-12);
    EXPECT_EQ (kelvo::cli::comparisonLine ("Delay 64 (reports 0)", c),
               u ("FAIL Delay 64 (reports 0)     усил. 0.01235  THD 0.000  АЧХ 0.00000 дБ  задержка 0.250 (заявл. 7/0)\n")
                   .toStdString());

    // Agreeing numbers count for nothing when the plug-in could not be told the model.
    const auto same = agreeing();
    EXPECT_TRUE (kelvo::cli::compareWithModel (same.tp, same.tm, same.sp, same.sm, true).passed);
    const auto unselected = kelvo::cli::compareWithModel (same.tp, same.tm, same.sp, same.sm, false);
    EXPECT_FALSE (unselected.passed);
    EXPECT_EQ (kelvo::cli::comparisonLine ("Gain -6 dB", unselected),
               u ("FAIL Gain -6 dB               усил. 0.00000  THD 0.000  АЧХ 0.00000 дБ  задержка 0.000 (заявл. 0/0)\n")
                   .toStdString());
}
