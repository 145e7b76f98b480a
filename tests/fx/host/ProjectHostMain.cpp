// A host of the tests' own, with nothing of the plug-in's code, that opens a project naming
// plug-in modules in the plug-in's chain A, as a DAW reopens a project: it loads the bundle
// through the framework, prepared at the host's settings, hands it the project's state block
// on its own thread, plays until the gain model at the end of the chain is heard, saves the
// project again and unloads the plug-in. Asked to, it then moves to other settings (released
// and prepared again, as a DAW does when its rate or block size changes) and plays until the
// chain is heard again. Run as a child process, so that a test sees whether it survived.
//
//   module_project_host [--rate=<Hz>] [--block=<samples>] [--then=<Hz>:<samples>]
//                       [--gain=<the modules' gain>] [--then-gain=<at the other settings>]
//                       <plug-in bundle> <module bundle>...
//
// The rate and block default to 48000 and 512; the modules' gain (what those of them that open
// play, together) to 1. Prints "kelvo-host heard <gain>", "kelvo-host heard again <gain>" (with
// --then), "kelvo-host kept <slots>" (slots of the saved project that name a module given) and
// "kelvo-host unloaded" as each step ends; status 0 when all did, 1 when the plug-in did not
// open or the chain was never heard as expected.

#include "OpenBundle.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdio>

namespace
{
    /** The project's block: chain A = the modules, then the -6 dB gain model; as the
        framework's hosting hands a plug-in its component's bytes. */
    juce::MemoryBlock projectBlock (const juce::StringArray& modules)
    {
        juce::XmlElement session ("KelvoSession");
        auto* chain = session.createNewChildElement ("Chain");
        for (const auto& module : modules)
        {
            auto* slot = chain->createNewChildElement ("Slot");
            slot->setAttribute ("path", module);
            slot->setAttribute ("ref", -1);
            slot->setAttribute ("label", juce::File (module).getFileNameWithoutExtension());
        }
        chain->createNewChildElement ("Slot")->setAttribute ("ref", 0);
        session.createNewChildElement ("Chain");

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (session, block);
        juce::XmlElement head ("VST3PluginState");
        head.createNewChildElement ("IComponent")->addTextElement (block.toBase64Encoding());
        juce::MemoryBlock hosted;
        juce::AudioProcessor::copyXmlToBinary (head, hosted);
        return hosted;
    }

    /** The gain of one block of a steady 0.5 through the plug-in. */
    double gainOfOneBlock (juce::AudioPluginInstance& plugin, int block)
    {
        juce::AudioBuffer<float> buffer (2, block);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, block);
        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
        return buffer.getSample (0, block - 1) / 0.5;
    }

    /** Plays blocks until the chain's gain is `expected`, at most a minute (the chain is
        rebuilt on the plug-in's own message thread); the gain last heard. */
    double playUntilHeard (juce::AudioPluginInstance& plugin, int block, double expected)
    {
        double gain = gainOfOneBlock (plugin, block);
        for (int attempt = 0; attempt < 3000 && std::abs (gain - expected) > 1e-4; ++attempt)
        {
            juce::Thread::sleep (20);
            gain = gainOfOneBlock (plugin, block);
        }
        return gain;
    }

    /** The saved project's slots that name one of `modules`. */
    int slotsNaming (juce::AudioPluginInstance& plugin, const juce::StringArray& modules)
    {
        juce::MemoryBlock hosted;
        plugin.getStateInformation (hosted);
        const auto head = juce::AudioProcessor::getXmlFromBinary (hosted.getData(), (int) hosted.getSize());
        if (head == nullptr || head->getChildByName ("IComponent") == nullptr)
            return -1;
        juce::MemoryBlock component;
        component.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText());
        const int at = component.toString().indexOf ("VC2!");  // the wrapping's magic number
        if (at < 0)
            return -1;
        const auto session = juce::AudioProcessor::getXmlFromBinary (static_cast<const char*> (component.getData()) + at,
                                                                     (int) component.getSize() - at);
        int count = 0;
        if (session != nullptr)
            for (const auto* chain : session->getChildWithTagNameIterator ("Chain"))
                for (const auto* slot : chain->getChildWithTagNameIterator ("Slot"))
                    count += modules.contains (slot->getStringAttribute ("path")) ? 1 : 0;
        return count;
    }

    /** What the command line asks for. */
    struct Run
    {
        double rate = 48000.0;
        int block = 512;
        double thenRate = 0.0;  // 0: stay
        int thenBlock = 0;
        double gain = 1.0;
        double thenGain = 1.0;
        juce::String bundle;
        juce::StringArray modules;
    };

    bool readRun (int argc, char* argv[], Run& run)
    {
        for (int i = 1; i < argc; ++i)
        {
            const juce::String arg = juce::String::fromUTF8 (argv[i]);
            if (arg.startsWith ("--rate="))
                run.rate = arg.fromFirstOccurrenceOf ("=", false, false).getDoubleValue();
            else if (arg.startsWith ("--block="))
                run.block = arg.fromFirstOccurrenceOf ("=", false, false).getIntValue();
            else if (arg.startsWith ("--then="))
            {
                run.thenRate = arg.fromFirstOccurrenceOf ("=", false, false).upToFirstOccurrenceOf (":", false, false).getDoubleValue();
                run.thenBlock = arg.fromFirstOccurrenceOf (":", false, false).getIntValue();
            }
            else if (arg.startsWith ("--gain="))
                run.gain = arg.fromFirstOccurrenceOf ("=", false, false).getDoubleValue();
            else if (arg.startsWith ("--then-gain="))
                run.thenGain = arg.fromFirstOccurrenceOf ("=", false, false).getDoubleValue();
            else if (run.bundle.isEmpty())
                run.bundle = arg;
            else
                run.modules.add (arg);
        }
        return run.bundle.isNotEmpty() && ! run.modules.isEmpty() && run.rate > 0.0 && run.block > 0
            && (run.thenRate == 0.0 || run.thenBlock > 0);
    }
}

int main (int argc, char* argv[])
{
    Run run;
    if (! readRun (argc, argv, run))
    {
        std::fputs ("usage: module_project_host [--rate= --block= --then=<Hz>:<samples> --gain= --then-gain=] "
                    "<plug-in bundle> <module bundle>...\n", stderr);
        return 1;
    }
    juce::ScopedJuceInitialiser_GUI framework;

    int status = 1;
    {
        juce::VST3PluginFormat format;
        auto plugin = kelvo::test::openBundle (format, run.bundle, run.rate, run.block);
        if (plugin == nullptr)
        {
            std::fputs ("kelvo-host the plug-in did not open\n", stdout);
            return 1;
        }

        const auto block = projectBlock (run.modules);
        plugin->setStateInformation (block.getData(), (int) block.getSize());

        const double gainModel = std::pow (10.0, -6.0 / 20.0);
        const double gain = playUntilHeard (*plugin, run.block, run.gain * gainModel);
        std::printf ("kelvo-host heard %.6f\n", gain);
        std::fflush (stdout);
        bool heard = std::abs (gain - run.gain * gainModel) <= 1e-4;

        if (run.thenRate > 0.0)
        {
            plugin->releaseResources();
            plugin->setPlayConfigDetails (2, 2, run.thenRate, run.thenBlock);
            plugin->prepareToPlay (run.thenRate, run.thenBlock);
            const double again = playUntilHeard (*plugin, run.thenBlock, run.thenGain * gainModel);
            std::printf ("kelvo-host heard again %.6f\n", again);
            std::fflush (stdout);
            heard = heard && std::abs (again - run.thenGain * gainModel) <= 1e-4;
        }

        std::printf ("kelvo-host kept %d\n", slotsNaming (*plugin, run.modules));
        std::fflush (stdout);

        plugin->releaseResources();
        plugin.reset();
        std::puts ("kelvo-host unloaded");
        status = heard ? 0 : 1;
    }
    std::fflush (stdout);
    return status;
}
