/*
 * Tests PluginDevice's own rules: parameter lookup by name or index, the prepare order,
 * work-buffer growth, open errors and path resolution, and the shared format list. Then it checks
 * a few installed third-party plug-ins. RecordingInstance and its RecordingParameters write into
 * one shared Recorder each value set and each prepare, reset and release, so a test can compare
 * the exact sequence the device produced. recordingDevice puts such an instance straight into
 * device->inst without open, so no plug-in file is loaded. ScopedPlace puts back the working
 * directory and HOME that the path tests change.
 */
#include "PluginDevice.h"
#include "ThirdPartyPlugins.h"
#include "TestBuffers.h"

#include "StereoTestInstance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <unistd.h>

using namespace kelvo;
namespace plugins = kelvo::test::plugins;

namespace
{
    const juce::String kZamComp = plugins::kZamComp;
    const juce::String kZaMaximX2 = plugins::kZaMaximX2;

    //==========================================================================
    // An in-process stand-in for a hosted plug-in: it records every value its parameters
    // receive and every prepare and release, so the device's own rules can be seen exactly.
    struct Recorder
    {
        // Holds every setValue in order, so a test sees the nudged value that setParam sends
        // before the target, not only the final one.
        std::vector<std::pair<int, float>> sent; // (parameter index, value)
        // Lifecycle calls in the order they arrived: "prepare", "reset" or "release".
        std::vector<std::string> calls;
    };

    class RecordingParameter : public juce::HostedAudioProcessorParameter
    {
    public:
        RecordingParameter (Recorder& r, int i, juce::String n) : recorder (r), index (i), name (std::move (n)) {}

        float getValue() const override { return value; }
        void setValue (float v) override
        {
            value = v;
            recorder.sent.emplace_back (index, v);
        }
        float getDefaultValue() const override { return 0.0f; }
        juce::String getName (int maximumLength) const override { return name.substring (0, maximumLength); }
        juce::String getLabel() const override { return {}; }
        float getValueForText (const juce::String&) const override { return 0.0f; }
        // The ID is the index as text, so it differs for each parameter.
        juce::String getParameterID() const override { return juce::String (index); }

    private:
        Recorder& recorder;
        int index;
        juce::String name;
        float value = 0.0f;
    };

    class RecordingInstance : public test::StereoTestInstance
    {
    public:
        // Each parameter's index is its position in parameterNames, which is the number that
        // setParam's "#n" form refers to.
        RecordingInstance (Recorder& r, const juce::StringArray& parameterNames)
            : StereoTestInstance ("Recording"), recorder (r)
        {
            for (int i = 0; i < parameterNames.size(); ++i)
                addHostedParameter (std::make_unique<RecordingParameter> (r, i, parameterNames[i]));
        }

        void prepareToPlay (double, int) override { recorder.calls.push_back ("prepare"); }
        void releaseResources() override { recorder.calls.push_back ("release"); }
        void reset() override { recorder.calls.push_back ("reset"); }

    private:
        Recorder& recorder;
    };

    std::unique_ptr<PluginDevice> recordingDevice (Recorder& recorder, const juce::StringArray& parameterNames)
    {
        auto device = std::make_unique<PluginDevice>();
        // Built without open: the device holds only this in-process instance.
        device->inst = std::make_unique<RecordingInstance> (recorder, parameterNames);
        return device;
    }

    std::unique_ptr<PluginDevice> openOrFail (const juce::String& path, double rate = 48000.0)
    {
        auto device = std::make_unique<PluginDevice>();
        juce::String error;
        EXPECT_TRUE (device->open (path, 0, rate, 512, error)) << path << ": " << error;
        return device;
    }

    // Gives the first parameter whose name, cut to 128 characters, equals name exactly, or nullptr
    // when there is none.
    juce::AudioProcessorParameter* parameterNamed (PluginDevice& device, const juce::String& name)
    {
        for (auto* p : device.inst->getParameters())
            if (p->getName (128) == name)
                return p;
        return nullptr;
    }

    // Restores the working directory and HOME when a test has changed them.
    struct ScopedPlace
    {
        // The destructor restores both, so later tests see the original place even when a test
        // stops at a failed assertion.
        ScopedPlace() : cwd (juce::File::getCurrentWorkingDirectory()), home (std::getenv ("HOME")) {}
        ~ScopedPlace()
        {
            cwd.setAsCurrentWorkingDirectory();
            ::setenv ("HOME", home.c_str(), 1);
        }
        juce::File cwd;
        std::string home;
    };
}

//==============================================================================
TEST (PluginDevice, SetParamChoosesByIndexThenExactNameThenContainedName)
{
    // "  Gain " has blanks and a capital to show that an exact match ignores both. "Band #3" looks
    // like an index but can only be found by name.
    const juce::StringArray names { "Gain Trim", "  Gain ", "Band #3" };
    using Sent = std::vector<std::pair<int, float>>;
    struct Case { const char* name; float value; bool found; Sent sent; };
    // setParam first sends a value 0.002 towards the middle and then the target: 0.7 becomes 0.698
    // and then 0.7, 0.0 becomes 0.002, and 0.5 counts as low, so it becomes 0.502. With three
    // parameters, "#3" is past the last index 2, so it falls back to containment and matches "Band
    // #3" at index 2. An empty or blank name fails instead of matching everything.
    const Case cases[] = {
        // First a value 0.002 off (towards the middle), then the value itself.
        { "gain", 0.7f, true, { { 1, 0.7f - 0.002f }, { 1, 0.7f } } },  // exact (blanks, case) beats contained
        { "trim", 0.0f, true, { { 0, 0.002f }, { 0, 0.0f } } },         // contained
        { "#2", 0.5f, true, { { 2, 0.5f + 0.002f }, { 2, 0.5f } } },    // index; 0.5 counts as low
        { "#0", 1.0f, true, { { 0, 1.0f - 0.002f }, { 0, 1.0f } } },
        { "#3", 0.25f, true, { { 2, 0.252f }, { 2, 0.25f } } },         // out of range: the name "#3"
        { "#x", 0.5f, false, {} },                                // not an index, and no such name
        { "#", 0.25f, true, { { 2, 0.252f }, { 2, 0.25f } } },         // not an index: the name "#"
        { "", 0.5f, false, {} },                                  // would be contained in every name
        { "   ", 0.5f, false, {} },
        { "Mix", 0.5f, false, {} },
    };

    // A fresh recorder and device for each case, so sent holds only that case's values.
    for (const auto& c : cases)
    {
        Recorder recorder;
        auto device = recordingDevice (recorder, names);
        EXPECT_EQ (device->setParam (c.name, c.value), c.found) << "'" << c.name << "'";
        EXPECT_EQ (recorder.sent, c.sent) << "'" << c.name << "'";
    }
}

TEST (PluginDevice, SecondPrepareReleasesFirst)
{
    Recorder recorder;
    auto device = recordingDevice (recorder, {});
    device->prepare (48000.0, 512);
    device->prepare (44100.0, 256);
    // The second prepare releases the first one, and each prepare is followed by a reset.
    EXPECT_EQ (recorder.calls, (std::vector<std::string> { "prepare", "reset", "release", "prepare", "reset" }));
    EXPECT_EQ (device->sampleRate, 44100.0);
    EXPECT_EQ (device->blockSize, 256);
    EXPECT_EQ (device->inst->getSampleRate(), 44100.0);
    EXPECT_EQ (device->inst->getBlockSize(), 256);
}

TEST (PluginDevice, WorkBufferOnlyGrows)
{
    Recorder recorder;
    auto device = recordingDevice (recorder, {});
    device->prepare (48000.0, 512);
    test::Buffers io (2, 1024);

    // The first 512-sample block sizes the work buffer to exactly 512.
    device->process (io.channels(), 2, 512);
    const float* memory = device->buffer.getReadPointer (0);
    EXPECT_EQ (device->buffer.getNumSamples(), 512);

    device->process (io.channels(), 2, 100);
    // Fewer samples, or fewer channels, reuse the same memory, as the unchanged read pointer
    // shows.
    device->process (io.channels(), 1, 512);
    EXPECT_EQ (device->buffer.getReadPointer (0), memory);  // smaller or equal: no new memory

    device->process (io.channels(), 2, 1024);
    // The buffer may grow past 1024, so only a lower bound is checked.
    EXPECT_GE (device->buffer.getNumSamples(), 1024);
}

//==============================================================================
TEST (PluginDevice, OpenFailuresNameTheMissingClass)
{
    KELVO_REQUIRE_PLUGIN (plugins::kZamComp);
    struct Case { juce::String path; int index; const char* error; };
    // A file with one class asked for index 1 or -1, a missing file, and a file that is no
    // plug-in: each fails with the requested index in its error text and leaves inst null.
    const Case cases[] = {
        { kZamComp, 1, "нет класса 1" },                                  // one class in the file
        { kZamComp, -1, "нет класса -1" },
        { "/nonexistent/Nothing.vst3", 0, "нет класса 0" },               // no file at all
        { juce::String (KELVO_SOURCE_DIR) + "/README.md", 0, "нет класса 0" }, // not a plug-in
    };

    for (const auto& c : cases)
    {
        PluginDevice device;
        juce::String error;
        EXPECT_FALSE (device.open (c.path, c.index, 48000.0, 512, error)) << c.path;
        EXPECT_EQ (error, juce::String::fromUTF8 (c.error)) << c.path;
        EXPECT_EQ (device.inst, nullptr);
    }
}

TEST (PluginDevice, RelativeAndHomePathsResolve)
{
    const juce::File bundle (KELVO_REF_VST3);
    ScopedPlace restore;

    // From the bundle's parent directory, the three forms name the same bundle. The ../VST3/ form
    // resolves only because that directory is named VST3.
    bundle.getParentDirectory().setAsCurrentWorkingDirectory();
    for (const char* relative : { "KelvoRef.vst3", "./KelvoRef.vst3", "../VST3/KelvoRef.vst3" })
    {
        PluginDevice device;
        juce::String error;
        EXPECT_TRUE (device.open (relative, 0, 48000.0, 512, error)) << relative << ": " << error;
    }

    ::setenv ("HOME", bundle.getParentDirectory().getFullPathName().toRawUTF8(), 1);
    PluginDevice device;
    juce::String error;
    // The tilde expands from HOME, which now points at the bundle's parent directory.
    EXPECT_TRUE (device.open ("~/KelvoRef.vst3", 0, 48000.0, 512, error)) << error;
}

TEST (PluginDevice, FormatsAreSharedAndVst3Only)
{
    // formats() hands back one shared object, holding only the VST3 format.
    EXPECT_EQ (&formats(), &formats());
    ASSERT_EQ (formats().getNumFormats(), 1);
    EXPECT_EQ (formats().getFormat (0)->getName(), "VST3");
}

//==============================================================================
// Installed third-party plug-ins (zam-plugins).

TEST (PluginDevice, ZamCompListsAndTakesParametersByName)
{
    KELVO_REQUIRE_PLUGIN (plugins::kZamComp);
    auto device = openOrFail (kZamComp);
    ASSERT_NE (device->inst, nullptr);
    EXPECT_EQ (device->name(), "ZamComp");

    juce::StringArray names;
    for (auto* p : device->inst->getParameters())
        names.add (p->getName (128));
    for (const char* expected : { "Attack", "Release", "Knee", "Ratio", "Threshold", "Makeup" })
        EXPECT_TRUE (names.contains (expected)) << expected << " in " << names.joinIntoString (", ");

    auto* threshold = parameterNamed (*device, "Threshold");
    ASSERT_NE (threshold, nullptr);

    // The value read back is the one sent (the plug-in keeps it as a double).
    ASSERT_TRUE (device->setParam (" threshold  ", 0.25f));
    EXPECT_NEAR (threshold->getValue(), 0.25f, 1e-6f);
    ASSERT_TRUE (device->setParam ("THRESH", 0.75f));
    EXPECT_NEAR (threshold->getValue(), 0.75f, 1e-6f);
    EXPECT_FALSE (device->setParam ("Nonexistent", 0.5f));
}

TEST (PluginDevice, ZaMaximX2ReportsItsLookAhead)
{
    KELVO_REQUIRE_PLUGIN (plugins::kZaMaximX2);
    // ZaMaximX2 declares a fixed look-ahead of 480 samples.
    for (const double rate : { 44100.0, 48000.0 })
    {
        auto device = openOrFail (kZaMaximX2, rate);
        ASSERT_NE (device->inst, nullptr);
        // The same 480 at both rates: the look-ahead is reported in samples and does not scale
        // with the rate.
        EXPECT_EQ (device->reportedLatency(), 480) << rate;
    }
}

TEST (PluginDevice, MonoPluginGivenTwoChannelsLeavesBothDefined)
{
    KELVO_REQUIRE_PLUGIN (plugins::kZamComp);
    auto device = openOrFail (kZamComp);
    ASSERT_NE (device->inst, nullptr);
    // A plug-in with a single output channel, fed a two-channel buffer.
    ASSERT_EQ (device->inst->getTotalNumOutputChannels(), 1);

    test::Buffers io (2, 512);
    const auto left = test::sine (1000.0, 48000.0, 512, 0.5), right = test::sine (3000.0, 48000.0, 512, 0.5);
    std::copy (left.begin(), left.end(), io.data[0].begin());
    std::copy (right.begin(), right.end(), io.data[1].begin());
    // The processing happens in place, so each of the four passes takes the previous pass's output
    // as its input.
    for (int pass = 0; pass < 4; ++pass)
        device->process (io.channels(), 2, 512);

    // Only finiteness is required of each channel; exact values are not checked.
    for (int ch = 0; ch < 2; ++ch)
        for (float x : io.data[(size_t) ch])
            ASSERT_TRUE (std::isfinite (x)) << "channel " << ch;
}
