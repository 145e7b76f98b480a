#include "ChainDevice.h"
#include "PluginChecks.h"
#include "PluginDevice.h"
#include "RefModels.h"
#include "StateRoundTrip.h"
#include "StereoTestInstance.h"

#include <gtest/gtest.h>

using namespace kelvo;

namespace
{
    constexpr double kFs = 48000.0;

    // y = x (1 + k g) with one automatable parameter g (0 by default). With `saveGain` its
    // state holds g; without it the state is empty, so a disturbed g is never restored and
    // the output differs by k g' re peak, g' being the value the disturbance left.
    class GainInstance : public test::StereoTestInstance
    {
    public:
        GainInstance (double scale, bool saves)
            : StereoTestInstance ("Gain"), k (scale), saveGain (saves)
        {
            addHostedParameter (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "g", 1 }, "g", juce::NormalisableRange<float> (0.0f, 1.0f), 0.0f));
        }

        float gain() const { return getParameters()[0]->getValue(); }

        void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer&) override
        {
            const double factor = 1.0 + k * gain();
            for (int ch = 0; ch < b.getNumChannels(); ++ch)
                for (int i = 0; i < b.getNumSamples(); ++i)
                    b.setSample (ch, i, (float) (b.getSample (ch, i) * factor));
        }
        using AudioPluginInstance::processBlock;

        void getStateInformation (juce::MemoryBlock& m) override
        {
            if (saveGain)
            {
                const float g = gain();
                m.replaceAll (&g, sizeof (g));
            }
        }
        void setStateInformation (const void* data, int size) override
        {
            if (saveGain && size == (int) sizeof (float))
                getParameters()[0]->setValueNotifyingHost (*static_cast<const float*> (data));
        }


    private:
        double k;
        bool saveGain;
    };

    CheckResult checkGainPlugin (double levelDb, bool saves, double determinism)
    {
        // The disturbance draws its first value from juce::Random seeded with 99.
        const double disturbed = juce::Random (99).nextFloat();
        const double k = std::pow (10.0, levelDb / 20.0) / disturbed;

        std::vector<std::unique_ptr<Device>> devices;
        auto plugin = std::make_unique<PluginDevice>();
        plugin->inst = std::make_unique<GainInstance> (k, saves);
        devices.push_back (std::move (plugin));
        ChainDevice chain ({ devices[0].get() });
        return checkStateRoundTrip (chain, devices, kFs, determinism);
    }
}

TEST (StateRoundTrip, VerdictsAgainstTheRunToRunVariation)
{
    const std::string clause = ", within the plug-in's own run-to-run variation (";
    struct Case { double level; double determinism; int verdict; bool withClause; };
    const Case cases[] = {
        { -90.0, -120.0, CheckResult::fail, false },
        { -90.0, -94.0, CheckResult::pass, true },   // -90 is not above -94 + 6
        { -110.0, -999.0, CheckResult::warn, false },
        { -90.0, INFINITY, CheckResult::fail, false },  // runs that differ by NaN excuse nothing
    };
    for (const auto& c : cases)
    {
        const auto r = checkGainPlugin (c.level, false, c.determinism);
        EXPECT_EQ (r.id, "state");
        EXPECT_EQ (r.name, "Сохранение и восстановление состояния");
        EXPECT_NEAR (r.value, c.level, 0.3) << c.level; // k g' re peak by construction; float output rounding adds up to 0.2 dB at -110
        EXPECT_EQ (r.verdict, c.verdict) << c.level << " / " << c.determinism;
        EXPECT_EQ (r.detail_en.find (clause) != std::string::npos, c.withClause) << r.detail_en;
        EXPECT_EQ (r.detail_en.rfind ("after restore the sound differs by " + detail::dbEn (r.value) + " re peak", 0), 0u);
    }
}

TEST (StateRoundTrip, RestoredStatesAndReferenceChainsAreBitExact)
{
    const auto restored = checkGainPlugin (-60.0, true, -999.0);
    EXPECT_EQ (restored.verdict, CheckResult::pass);
    EXPECT_EQ (restored.value, -999.0);
    EXPECT_EQ (restored.detail_ru, "после восстановления звук бит-в-бит");
    EXPECT_EQ (restored.detail_en, "after restore: bit-exact");

    std::vector<std::unique_ptr<Device>> devices;
    devices.push_back (ref::makeModel (5));
    ChainDevice chain ({ devices[0].get() });
    EXPECT_EQ (checkStateRoundTrip (chain, devices, kFs, -999.0).detail_en, "after restore: bit-exact");

    // The reference fixture restores its Model after every automatable parameter was disturbed.
    std::vector<std::unique_ptr<Device>> hosted;
    auto plugin = std::make_unique<PluginDevice>();
    juce::String error;
    ASSERT_TRUE (plugin->open (KELVO_REF_VST3, 0, kFs, 512, error)) << error;
    ASSERT_TRUE (plugin->setParam ("Model", 3.0f / 6.0f));
    hosted.push_back (std::move (plugin));
    ChainDevice hostedChain ({ hosted[0].get() });
    const auto r = checkStateRoundTrip (hostedChain, hosted, kFs, -999.0);
    EXPECT_EQ (r.verdict, CheckResult::pass) << r.detail_en;
    EXPECT_EQ (r.value, -999.0);
}
