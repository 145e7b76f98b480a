/*
 * Checks openChain, which turns a ChainRequest into opened devices. Heads written "ref#" plus
 * digits open built-in reference models and other heads open plug-in files. State files, then a
 * slot's "Name=value" parts, then chain A's --set= options are applied, in that order. A failure
 * leaves exactly one line in gLastError and writes the same line to standard error, and slots
 * opened before it stay with the caller. The open helper reads a command line, picks chain A or B,
 * opens it at 48000 Hz with 512-sample blocks and captures standard error. The last test drives
 * applySpec directly on a parameter that records what it receives.
 */
#include "ChainFixture.h"
#include "ThirdPartyPlugins.h"
#include "OpenChain.h"
#include "ReferenceMatch.h"
#include "SlotSyntax.h"
#include "StereoTestInstance.h"

#include <sys/stat.h>

using namespace kelvo;
using namespace kelvo::cli;

namespace
{
    // Holds everything openChain fills in, so a test can inspect what is left after a failure.
    // devices owns the opened devices, chain.devices points at them in the same order, and states
    // gets one entry per slot.
    struct Opening
    {
        bool ok = false;
        std::vector<std::unique_ptr<Device>> devices;
        ChainDevice chain;
        std::vector<juce::MemoryBlock> states;
        std::string err; // standard error while opening
    };

    // Opens chain A (or B) of a command line as `measure` would see it.
    std::unique_ptr<Opening> open (const juce::StringArray& args, const juce::String& prefix = kSlotPrefix)
    {
        auto o = std::make_unique<Opening>();
        const CommandLine line = readCommandLine (args);
        ::testing::internal::CaptureStderr();
        // The prefix only selects chainA or chainB. The states vector is passed so openChain
        // records the bytes it sent to each slot.
        o->ok = openChain (prefix == kSlotPrefix ? chainA (line) : chainB (line), 48000.0, 512, o->devices, o->chain,
                           &o->states);
        // Captured text is kept so a test can look for its error line there.
        o->err = ::testing::internal::GetCapturedStderr();
        return o;
    }

    // Decodes UTF-8 literals so expected Cyrillic texts compare equal to juce::String results.
    juce::String ru (const char* utf8) { return juce::String::fromUTF8 (utf8); }

    // Held as juce::String so it can be concatenated with ru() texts in the cases.
    const juce::String kZamComp = kelvo::test::plugins::kZamComp;
}

class OpenChain : public test::ChainFixture {};

TEST_F (OpenChain, FailuresAreOneRussianLineInLastErrorAndOnStandardError)
{
    // The cases open this plug-in, so the test depends on it being present.
    KELVO_REQUIRE_PLUGIN (kelvo::test::plugins::kZamComp);
    const juce::String emptyFile = folder.getChildFile ("empty.bin").getFullPathName();
    ASSERT_TRUE (juce::File (emptyFile).create());
    const juce::String fifo = folder.getChildFile ("fifo").getFullPathName();
    // A named pipe with mode 0600, used below as a state path that has no readable bytes.
    ASSERT_EQ (::mkfifo (fifo.toRawUTF8(), 0600), 0);
    const juce::String missing = folder.getChildFile ("missing.bin").getFullPathName();

    struct Case { juce::StringArray args; juce::String prefix; juce::String text; };
    // The first three cases cover the 1-to-6 slot range: no slot, seven slots, and an empty
    // positional argument for chain B. Out-of-range (7, 12) and negative (-1) reference numbers
    // follow, then a class index the plug-in lacks and a missing plug-in file. After these come
    // state paths that are empty, missing, a pipe or a folder, unknown parameter names, and values
    // that are not whole numbers.
    const Case cases[] = {
        { { "measure", "--fast" }, kSlotPrefix, ru ("нужно от 1 до 6 плагинов") },
        { { "measure", "ref#0", "--slot=ref#0", "--slot=ref#0", "--slot=ref#0", "--slot=ref#0", "--slot=ref#0", "--slot=ref#0" },
          kSlotPrefix, ru ("нужно от 1 до 6 плагинов") },
        { { "measure", "" }, kSlotBPrefix, ru ("нужно от 1 до 6 плагинов") },
        { { "measure", "ref#7" }, kSlotPrefix, ru ("нет эталона ref#7") },
        { { "measure", "ref#-1" }, kSlotPrefix, ru ("нет эталона ref#-1") },
        { { "measure", "ref#0", "--slot=ref#12::x" }, kSlotPrefix, ru ("нет эталона ref#12") },
        { { "measure", kZamComp, "--index=1" }, kSlotPrefix, ru ("не открылся ") + kZamComp + ru (": нет класса 1") },
        { { "measure", "--slot-b=" + kZamComp, "--index=1" }, kSlotBPrefix, ru ("не открылся ") + kZamComp + ru (": нет класса 1") },
        { { "measure", "/nonexistent/X.vst3" }, kSlotPrefix, ru ("не открылся /nonexistent/X.vst3: нет класса 0") },
        { { "measure", ref() + "::state=" + emptyFile }, kSlotPrefix, ru ("нет файла состояния: state=") + emptyFile },
        { { "measure", ref() + "::state=" + missing }, kSlotPrefix, ru ("нет файла состояния: state=") + missing },
        // A FIFO would block the reader for ever; a folder has no bytes.
        { { "measure", ref() + "::state=" + fifo }, kSlotPrefix, ru ("нет файла состояния: state=") + fifo },
        { { "measure", ref() + "::state=" + folder.getFullPathName() }, kSlotPrefix,
          ru ("нет файла состояния: state=") + folder.getFullPathName() },
        { { "measure", ref() + "::Nope=0.5" }, kSlotPrefix, ru ("нет параметра: Nope=0.5") },
        // The name runs to the last "=": "Model=0.1" is no parameter.
        { { "measure", ref() + "::Model=0.1=1" }, kSlotPrefix, ru ("нет параметра: Model=0.1=1") },
        { { "measure", ref() + "::#x=1" }, kSlotPrefix, ru ("нет параметра: #x=1") },
        { { "measure", ref() + "::=1" }, kSlotPrefix, ru ("нет параметра: =1") },
        { { "measure", ref(), "--set=Nope=1" }, kSlotPrefix, ru ("нет параметра: Nope=1") },
        // A reference model has no parameter to take it.
        { { "measure", "ref#3", "--set=Nope=1" }, kSlotPrefix, ru ("нет параметра: Nope=1") },
        { { "measure", "ref#3", "--set=Nope=abc" }, kSlotPrefix, ru ("неверное значение параметра: Nope=abc") },
        // A value that is no number as a whole once set 0 (or its leading number).
        { { "measure", ref(), "--set=Model=abc" }, kSlotPrefix, ru ("неверное значение параметра: Model=abc") },
        { { "measure", ref(), "--set=Model=0.5x" }, kSlotPrefix, ru ("неверное значение параметра: Model=0.5x") },
        { { "measure", ref(), "--set=Model=" }, kSlotPrefix, ru ("неверное значение параметра: Model=") },
        { { "measure", ref(), "--set=Model" }, kSlotPrefix, ru ("неверное значение параметра: Model") },
        { { "measure", ref() + "::Model=0x1" }, kSlotPrefix, ru ("неверное значение параметра: Model=0x1") },
    };

    for (const auto& c : cases)
    {
        // Cleared so a message left by an earlier case cannot satisfy the check.
        gLastError.clear();
        const auto o = open (c.args, c.prefix);
        EXPECT_FALSE (o->ok) << c.text;
        EXPECT_EQ (gLastError, c.text);
        // The text followed by a newline must be present, so the error is a complete line on
        // standard error.
        EXPECT_NE (o->err.find ((c.text + "\n").toStdString()), std::string::npos) << o->err;
    }
}

TEST_F (OpenChain, SlotsOpenedBeforeAFailureStayWithTheCaller)
{
    // ref#1 and ref#2 open, then ref#9 fails. The two opened devices stay in both lists and are
    // owned by the caller.
    const auto o = open ({ "measure", "ref#1", "--slot=ref#2", "--slot=ref#9" });
    EXPECT_FALSE (o->ok);
    EXPECT_EQ (o->devices.size(), 2u);
    EXPECT_EQ (o->chain.devices.size(), 2u);
}

TEST_F (OpenChain, ReferenceHeadsAreTheirDigitsAlone)
{
    // Parts after a reference head are ignored; leading zeros are digits too.
    const auto o = open ({ "measure", "ref#0", "--slot=ref#2::state=/nonexistent::Junk=x", "--slot=ref#03",
                           "--slot=ref#6", "--slot=ref#5::", "--slot=ref#3" });
    // The expected names follow the reference numbers: 0 gain, 2 hardclip, 03 read as 3 peakeq, 6
    // reverb, 5 compressor with a trailing "::", and 3 peakeq again.
    ASSERT_TRUE (o->ok) << gLastError;
    ASSERT_EQ (o->chain.devices.size(), 6u);
    const char* names[] = { "ref.gain", "ref.hardclip", "ref.peakeq", "ref.reverb", "ref.compressor", "ref.peakeq" };
    for (size_t i = 0; i < 6; ++i)
    {
        // chain.devices[i] must point at exactly the device owned by devices[i].
        EXPECT_EQ (o->chain.devices[i], o->devices[i].get());
        EXPECT_EQ (o->devices[i]->name(), names[i]) << i;
    }
    // One state entry per slot, even though no slot here has a state file.
    EXPECT_EQ (o->states.size(), 6u);

    // Anything after the digits, or no digits at all, names no model (it once read as model 0
    // or as the leading number, and was measured).
    for (const char* head : { "ref#0junk", "ref#5x", "ref#", "ref#abc", "ref#+1", "ref# 1", "ref#1.0", "ref#0x1",
                              "ref#99999999999999999999", "ref#\xe2\x88\x92" "1" })
    {
        gLastError.clear();
        const juce::String text = juce::String::fromUTF8 (head);
        const auto refused = open ({ "measure", text });
        EXPECT_FALSE (refused->ok) << head;
        EXPECT_EQ (gLastError, ru ("нет эталона ") + text) << head;
        // A refused first head leaves nothing opened.
        EXPECT_TRUE (refused->devices.empty()) << head;
    }
}

TEST_F (OpenChain, StatesComeFirstThenSettingsThenSetOptions)
{
    const juce::String two = writeKelvoRefState (2, "two.bin");
    const juce::String five = writeKelvoRefState (5, "five.bin");

    struct Case { juce::StringArray args; int model; };
    // model is the reference model the plug-in's output matches once the slot is set up. Model=0.5
    // gives 3 and "#0=0.34" gives 2, by parameter index. Model=1 gives 6, set last by --set= after
    // the state file and the Model=0 part.
    const Case cases[] = {
        { { "measure", ref() + "::Model=0.5" }, 3 },
        { { "measure", ref() + "::state=" + two }, 2 },
        { { "measure", ref() + "::state=" + two + "::state=" + five }, 5 },        // files in order
        { { "measure", ref() + "::Model=0::state=" + five }, 0 },                  // settings after states
        { { "measure", ref() + "::state=" + five + "::Model=0", "--set=Model=1" }, 6 },  // --set= last
        { { "measure", ref() + "::#0=0.34" }, 2 },                                 // by index
    };

    for (const auto& c : cases)
    {
        const auto o = open (c.args);
        ASSERT_TRUE (o->ok) << gLastError;
        EXPECT_EQ (test::matchingModel (*o->devices[0]), c.model) << c.args[1];
    }
}

TEST_F (OpenChain, StateListHoldsTheBlobSentToEachSlot)
{
    const juce::String two = writeKelvoRefState (2);
    const auto o = open ({ "measure", "ref#0", "--slot=" + ref() + "::state=" + two, "--slot=" + ref() });
    ASSERT_TRUE (o->ok) << gLastError;
    // One entry per slot: ref#0, the slot with a state file, and the plain plug-in slot.
    ASSERT_EQ (o->states.size(), 3u);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (juce::File (two).loadFileAsData (bytes));
    // A reference slot and a slot without a state file both record empty blobs. Only slot 1 holds
    // the file's exact bytes.
    EXPECT_TRUE (o->states[0].isEmpty());
    EXPECT_EQ (o->states[1], bytes);
    EXPECT_TRUE (o->states[2].isEmpty());
}

TEST_F (OpenChain, SetOptionsReachOnlyTheFirstPluginSlotOfChainA)
{
    {
        const auto o = open ({ "measure", ref(), "--slot=" + ref(), "--set=Model=1" });
        ASSERT_TRUE (o->ok) << gLastError;
        // The plug-in in the second slot keeps its default model 0, so --set= touched only the
        // first slot.
        EXPECT_EQ (test::matchingModel (*o->devices[0]), 6);
        EXPECT_EQ (test::matchingModel (*o->devices[1]), 0);
    }
    {
        // The first slot is a reference model, which has no parameters: the setting is refused
        // as a plug-in's unknown one is, not passed on to the plug-in behind it.
        const auto o = open ({ "measure", "ref#0", "--slot=" + ref(), "--set=Model=1" });
        // --set= aimed at a reference model fails with the unknown-parameter text. No device is
        // left opened.
        EXPECT_FALSE (o->ok);
        EXPECT_EQ (gLastError, "нет параметра: Model=1");
        EXPECT_TRUE (o->devices.empty());
    }
    {
        // Chain B never receives --set= options, so even an unknown name passes.
        const auto o = open ({ "measure", "--slot-b=" + ref(), "--set=Nope=1" }, kSlotBPrefix);
        ASSERT_TRUE (o->ok) << gLastError;
        EXPECT_EQ (test::matchingModel (*o->devices[0]), 0);
    }
}

TEST_F (OpenChain, IndexOptionReachesOnlyTheFirstSlot)
{
    // The --index= option is not applied to the plug-in in the second slot, so that slot still
    // opens and the whole chain succeeds.
    const auto o = open ({ "measure", "ref#0", "--slot=" + ref(), "--index=1" });
    EXPECT_TRUE (o->ok) << gLastError;
    EXPECT_EQ (o->devices.size(), 2u);
}

TEST_F (OpenChain, RelativeStatePathsResolveAgainstTheWorkingDirectory)
{
    writeKelvoRefState (4, "four.bin");
    const juce::File before = juce::File::getCurrentWorkingDirectory();
    // The working directory is switched so "four.bin" can only be found relative to it.
    folder.setAsCurrentWorkingDirectory();
    const auto o = open ({ "measure", ref() + "::state=four.bin" });
    // Restored before any ASSERT can return early, so later tests do not run in the fixture
    // folder.
    before.setAsCurrentWorkingDirectory();
    ASSERT_TRUE (o->ok) << gLastError;
    EXPECT_EQ (test::matchingModel (*o->devices[0]), 4);
}

namespace
{
    /** A stand-in plug-in with one parameter "Level" that records every value it is sent. */
    class RecordingInstance : public test::StereoTestInstance
    {
    public:
        explicit RecordingInstance (std::vector<float>& sentValues) : StereoTestInstance ("Recording")
        {
            // The parameter keeps a reference to sentValues, so that vector must outlive this
            // instance.
            addHostedParameter (std::make_unique<Parameter> (sentValues));
        }

    private:
        struct Parameter : juce::HostedAudioProcessorParameter
        {
            explicit Parameter (std::vector<float>& s) : sent (s) {}
            float getValue() const override { return value; }
            // Stores the value and appends it, so every call is recorded in order, repeats
            // included.
            void setValue (float v) override { sent.push_back (value = v); }
            float getDefaultValue() const override { return 0.0f; }
            juce::String getName (int) const override { return "Level"; }
            juce::String getLabel() const override { return {}; }
            // Always returns 0, so any other value the test sees must come from the caller's own
            // parsing of the text.
            float getValueForText (const juce::String&) const override { return 0.0f; }
            juce::String getParameterID() const override { return "level"; }

            // Refers to the test's vector rather than owning one.
            std::vector<float>& sent;
            float value = 0.0f;
        };
    };
}

TEST_F (OpenChain, SettingsReachThePluginOnlyAsFiniteValuesFromZeroToOne)
{
    // setParam sends a value 0.002 towards the middle first, then the value itself.
    using Sent = std::vector<float>;
    struct Case { juce::StringArray parts; bool ok; Sent sent; juce::String error; };
    // Values are clamped to 0..1, and the nudge moves 0.002 towards 0.5: 0.25 sends 0.252 then
    // 0.25, 2 clamps to 1 and sends 0.998 then 1, and -0.5 clamps to 0 and sends 0.002 then 0. In
    // the "Level=inf" case, the 0.25 already sent stays. 1e39 exceeds the largest float and is
    // refused. "Nope=inf" reports the bad value, not the unknown name, so the value is checked
    // first.
    const Case cases[] = {
        { { "head", "Level=0.25" }, true, { 0.252f, 0.25f }, {} },
        { { "head", "Level=2" }, true, { 0.998f, 1.0f }, {} },          // held to 1
        { { "head", "Level=-0.5" }, true, { 0.002f, 0.0f }, {} },       // held to 0
        { { "head", "Level=1e30" }, true, { 0.998f, 1.0f }, {} },
        { { "head", "Level=0.25", "Level=inf" }, false, { 0.252f, 0.25f }, ru ("неверное значение параметра: Level=inf") },
        { { "head", "Level=-inf" }, false, {}, ru ("неверное значение параметра: Level=-inf") },
        { { "head", "Level=nan" }, false, {}, ru ("неверное значение параметра: Level=nan") },
        { { "head", "Level=1e39" }, false, {}, ru ("неверное значение параметра: Level=1e39") }, // too large for a float
        { { "head", "Nope=inf" }, false, {}, ru ("неверное значение параметра: Nope=inf") },
    };

    for (const auto& c : cases)
    {
        // Declared before device, so it is destroyed after the instance that refers to it.
        Sent sent;
        PluginDevice device;
        // The device is built in memory, so no plug-in file is loaded.
        device.inst = std::make_unique<RecordingInstance> (sent);
        gLastError.clear();

        ::testing::internal::CaptureStderr();
        const bool ok = applySpec (device, c.parts, {}, nullptr);
        ::testing::internal::GetCapturedStderr();

        // The joined parts label a failing case.
        const auto what = c.parts.joinIntoString ("::");
        EXPECT_EQ (ok, c.ok) << what;
        EXPECT_EQ (sent, c.sent) << what;
        EXPECT_EQ (gLastError, c.error) << what;
    }
}
