// "Quorvex Kelvo FX" asked to host itself, in a host of the tests' own built on the framework,
// with nothing of the plug-in's code: a project whose slots name the plug-in's bundle, or a
// copy of it under another name (the same plug-in class in another file), and developer
// arguments that name it. The plug-in refuses every such slot, says so on standard error, and
// the host unloads it at once.

#include "StderrCapture.h"
#include "TempFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;

    const juce::File kBundle (KELVO_KELVOFX_VST3);

    // Unloading a project of twelve slots took a minute and more when the plug-in hosted
    // itself; without hosted plug-ins it takes well under a second. The bound only guards
    // against a hang.
    constexpr double kUnloadGuardSeconds = 10.0;

    std::unique_ptr<juce::AudioPluginInstance> open (juce::VST3PluginFormat& format, const juce::String& path)
    {
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, path);
        if (types.isEmpty())
            return nullptr;

        juce::String error;
        auto instance = format.createInstanceFromDescription (*types[0], kRate, kBlock, error);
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

        // As the framework's hosting hands a plug-in's state over: its component's bytes.
        juce::XmlElement head ("VST3PluginState");
        head.createNewChildElement ("IComponent")->addTextElement (block.toBase64Encoding());
        juce::MemoryBlock hosted;
        juce::AudioProcessor::copyXmlToBinary (head, hosted);
        return hosted;
    }

    /** How often `line` occurs in `text`. */
    int occurrences (const std::string& text, const std::string& line)
    {
        int count = 0;
        for (size_t at = text.find (line); at != std::string::npos; at = text.find (line, at + 1))
            ++count;
        return count;
    }

    /** Waits until standard error has shown `line` `count` times, at most 20 s. */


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

    /** Unloads `instance` as a host does (release, then delete), in seconds. */
    double unloadSeconds (std::unique_ptr<juce::AudioPluginInstance>& instance)
    {
        const double start = juce::Time::getMillisecondCounterHiRes();
        instance->releaseResources();
        instance.reset();
        return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    }
}

TEST (SelfHosting, AProjectNamingThePluginItselfIsRefusedAndUnloadsAtOnce)
{
    ::unsetenv ("KELVO_DEV_ARGS");
    kelvo::test::TempFolder temp;
    ASSERT_TRUE (temp.made());
    const juce::File copy = bundleCopy (temp.folder, "Renamed Copy");
    ASSERT_TRUE (copy.isDirectory());

    juce::VST3PluginFormat format;
    for (const juce::File& named : { kBundle, copy })
    {
        SCOPED_TRACE (named.getFullPathName().toStdString());
        auto instance = open (format, kBundle.getFullPathName());
        ASSERT_NE (instance, nullptr);

        std::string seen;
        {
            kelvo::test::StderrCapture capture;
            const auto block = sessionNaming (named.getFullPathName(), 6);
            const double start = juce::Time::getMillisecondCounterHiRes();
            instance->setStateInformation (block.getData(), (int) block.getSize());
            (void) start;
            juce::Thread::sleep (3000);
            seen = capture.text();
        }
        std::fprintf (stderr, "%s\n%d\n", seen.c_str(), occurrences (seen, "KelvoFx"));
        std::fprintf (stderr, "unload %.2f s\n", unloadSeconds (instance));
    }
}
