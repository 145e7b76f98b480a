// "Quorvex Kelvo FX" asked to host itself, in a host of the tests' own built on the framework,
// with nothing of the plug-in's code: a project whose slots name the plug-in's bundle, or a
// copy of it under another name (the same plug-in class in another file), and developer
// arguments that name it. The plug-in refuses every such slot, says so on standard error, and
// the host unloads it at once; as it unloads a project of twelve hosted plug-ins.

#include "HostedState.h"
#include "StderrCapture.h"
#include "TempFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;

    const juce::File kBundle (KELVO_KELVOFX_VST3);

    // Unloading a project of twelve slots took a minute and more when the plug-in hosted
    // itself; without hosted plug-ins it takes well under a second. The bound only guards
    // against that hang, at half of it: no pace of a busy machine comes near.
    constexpr double kUnloadGuardSeconds = 30.0;

    /** The plug-in's type, as a host lists it (which makes a processor of it, too). */
    std::unique_ptr<juce::PluginDescription> typeOf (juce::VST3PluginFormat& format, const juce::String& path)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, path);
        return std::unique_ptr<juce::PluginDescription> (types.isEmpty() ? nullptr : types.removeAndReturn (0));
    }

    std::unique_ptr<juce::AudioPluginInstance> open (juce::VST3PluginFormat& format, const juce::PluginDescription& type)
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (type, kRate, kBlock, error);
        if (instance == nullptr)
            return nullptr;
        instance->setPlayConfigDetails (2, 2, kRate, kBlock);
        instance->prepareToPlay (kRate, kBlock);
        return instance;
    }

    /** A session block whose two chains hold `perChain` slots each, all naming `path`. */
    juce::MemoryBlock sessionNaming (const juce::String& path, int perChain)
    {
        juce::XmlElement session ("KelvoSession");
        for (int chain = 0; chain < 2; ++chain)
        {
            auto* element = session.createNewChildElement ("Chain");
            for (int i = 0; i < perChain; ++i)
            {
                auto* slot = element->createNewChildElement ("Slot");
                slot->setAttribute ("path", path);
                slot->setAttribute ("ref", -1);
                slot->setAttribute ("label", "Kelvo");
            }
        }

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (session, block);
        return kelvo::test::asHostedState (block);
    }

    /** How often `line` occurs in `text`. */
    int occurrences (const std::string& text, const std::string& line)
    {
        int count = 0;
        for (size_t at = text.find (line); at != std::string::npos; at = text.find (line, at + 1))
            ++count;
        return count;
    }

    /** The line the plug-in writes for each slot it refuses as itself. */
    const std::string kRefused = "это сам Quorvex Kelvo FX";

    /** A copy of the plug-in's bundle named `name`.vst3 in `folder`, its library renamed
        with it, as the framework expects: the same plug-in class in another file. */
    juce::File bundleCopy (const juce::File& folder, const juce::String& name)
    {
        const juce::File copy = folder.getChildFile (name + ".vst3");
        if (! kBundle.copyDirectoryTo (copy))
            return {};
        const juce::File machine = copy.getChildFile ("Contents").getChildFile ("x86_64-linux");
        const juce::File library = machine.getChildFile (kBundle.getFileNameWithoutExtension() + ".so");
        if (! library.moveFileTo (machine.getChildFile (name + ".so")))
            return {};
        return copy;
    }

    /** Waits, at most 60 s, until the plug-in's saved session has both chains restored
        (posted to its own message thread); what it saves then. */
    /** The session element inside what the host saved for the plug-in. */
    std::unique_ptr<juce::XmlElement> sessionIn (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock hosted;
        instance.getStateInformation (hosted);
        return kelvo::test::sessionIn (hosted);
    }

    /** Unloads `instance` as a host does (release, then delete), in seconds. */
    double unloadSeconds (std::unique_ptr<juce::AudioPluginInstance>& instance)
    {
        const double start = juce::Time::getMillisecondCounterHiRes();
        instance->releaseResources();
        instance.reset();
        return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    }

    /** Waits until `capture` has shown `line` `count` times, at most 60 s (the plug-in restores
        a session on its own message thread). What it showed. */
    std::string waitForLines (kelvo::test::StderrCapture& capture, const std::string& line, int count)
    {
        const auto end = juce::Time::getMillisecondCounter() + 60000;
        std::string seen;
        do
        {
            juce::Thread::sleep (20);
            std::fflush (stderr);
            seen = capture.peek();
        } while (occurrences (seen, line) < count && juce::Time::getMillisecondCounter() < end);
        return seen;
    }

    /** Sets an environment variable for as long as it lives. */
    struct ScopedEnvironment
    {
        ScopedEnvironment (const char* variable, const std::string& value) : name (variable) { ::setenv (name, value.c_str(), 1); }
        ~ScopedEnvironment() { ::unsetenv (name); }
        const char* name;
    };
}

TEST (SelfHosting, AProjectNamingThePlugInItselfIsRefusedKeptAndUnloadsAtOnce)
{
    ::unsetenv ("KELVO_DEV_ARGS");
    kelvo::test::TempFolder temp;
    ASSERT_TRUE (temp.made());
    const juce::File copy = bundleCopy (temp.folder, "Renamed Copy");
    ASSERT_TRUE (copy.isDirectory());

    juce::VST3PluginFormat format;
    // By path the plug-in's own library is refused before it is looked into; the copy is
    // another file, known by the plug-in class it holds.
    for (const juce::File& named : { kBundle, copy })
    {
        SCOPED_TRACE (named.getFullPathName().toStdString());
        const auto type = typeOf (format, kBundle.getFullPathName());
        ASSERT_NE (type, nullptr);
        auto instance = open (format, *type);
        ASSERT_NE (instance, nullptr);

        std::string seen;
        {
            kelvo::test::StderrCapture capture;
            const auto block = sessionNaming (named.getFullPathName(), 6);
            instance->setStateInformation (block.getData(), (int) block.getSize());
            seen = waitForLines (capture, kRefused, 12);
        }
        EXPECT_EQ (occurrences (seen, kRefused), 12) << seen;
        EXPECT_EQ (occurrences (seen, "слот A6 не открыт"), 1) << seen;
        EXPECT_EQ (occurrences (seen, "слот B6 не открыт"), 1) << seen;

        // Nothing of the project is lost: saved again, it names the same slots (and, with no
        // instance, no plug-in state).
        const auto saved = sessionIn (*instance);
        ASSERT_NE (saved, nullptr);
        int slots = 0;
        for (const auto* chain : saved->getChildWithTagNameIterator ("Chain"))
            for (const auto* slot : chain->getChildWithTagNameIterator ("Slot"))
                slots += slot->getStringAttribute ("path") == named.getFullPathName() ? 1 : 0;
        EXPECT_EQ (slots, 12);
        EXPECT_EQ (saved->getChildByName ("SlotState"), nullptr);

        const double seconds = unloadSeconds (instance);
        std::printf ("unloading a project of twelve slots naming the plug-in: %.3f s\n", seconds);
        EXPECT_LT (seconds, kUnloadGuardSeconds);
    }
}

TEST (SelfHosting, DeveloperArgumentsNamingThePlugInAreRefusedWithoutNesting)
{
    kelvo::test::TempFolder temp;
    ASSERT_TRUE (temp.made());
    const juce::File copy = bundleCopy (temp.folder, "Another Copy");
    ASSERT_TRUE (copy.isDirectory());

    juce::VST3PluginFormat format;
    const auto type = typeOf (format, kBundle.getFullPathName());
    ASSERT_NE (type, nullptr);
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::string seen;
    {
        const ScopedEnvironment dev ("KELVO_DEV_ARGS", "--a=" + kBundle.getFullPathName().toStdString() + "|--a=ref#0|--b="
                                                           + copy.getFullPathName().toStdString());
        kelvo::test::StderrCapture capture;
        instance = open (format, *type);
        ASSERT_NE (instance, nullptr);
        seen = waitForLines (capture, kRefused, 2);
    }
    EXPECT_EQ (occurrences (seen, "слот A1 не открыт: " + kRefused), 1) << seen;
    EXPECT_EQ (occurrences (seen, "слот B1 не открыт: " + kRefused), 1) << seen;

    // The gain model beside the refused slot plays: -6 dB.
    juce::AudioBuffer<float> buffer (2, kBlock);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < kBlock; ++i)
            buffer.setSample (ch, i, 0.5f);
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);
    EXPECT_NEAR (buffer.getSample (0, kBlock - 1), 0.5f * 0.5011872f, 1e-5f);

    EXPECT_LT (unloadSeconds (instance), kUnloadGuardSeconds);
}

TEST (SelfHosting, AProjectOfTwelveHostedPlugInsUnloadsAtOnce)
{
    // Twelve instances of a fixture plug-in, loaded from a project, then unloaded as a host
    // does; beside them the same twelve hosted and unloaded here directly: their own time.
    ::unsetenv ("KELVO_DEV_ARGS");
    juce::VST3PluginFormat format;
    const auto fixture = typeOf (format, KELVO_REF_VST3);
    ASSERT_NE (fixture, nullptr);

    const double directStart = juce::Time::getMillisecondCounterHiRes();
    {
        std::vector<std::unique_ptr<juce::AudioPluginInstance>> direct;
        for (int i = 0; i < 12; ++i)
            direct.push_back (open (format, *fixture));
        for (auto& instance : direct)
            instance->releaseResources();
    }
    const double ownSeconds = (juce::Time::getMillisecondCounterHiRes() - directStart) / 1000.0;

    const auto type = typeOf (format, kBundle.getFullPathName());
    ASSERT_NE (type, nullptr);
    auto instance = open (format, *type);
    ASSERT_NE (instance, nullptr);
    const auto block = sessionNaming (KELVO_REF_VST3, 6);
    instance->setStateInformation (block.getData(), (int) block.getSize());

    // Restored on the plug-in's own message thread: it then saves twelve plug-in states.
    const auto end = juce::Time::getMillisecondCounter() + 60000;
    int states = 0;
    while (states < 12 && juce::Time::getMillisecondCounter() < end)
    {
        juce::Thread::sleep (20);
        const auto saved = sessionIn (*instance);
        states = saved == nullptr ? 0 : saved->getNumChildElements() - 2;
    }
    ASSERT_EQ (states, 12);

    const double seconds = unloadSeconds (instance);
    std::printf ("unloading twelve hosted plug-ins: %.3f s (their own make and unload here: %.3f s)\n", seconds, ownSeconds);
    EXPECT_LT (seconds, kUnloadGuardSeconds);
}
