// A host of the tests' own, with nothing of the plug-in's code, that opens a project naming
// plug-in modules in the plug-in's chain A, as a DAW reopens a project: it loads the bundle
// through the framework, hands it the project's state block on its own thread, plays until
// the gain model at the end of the chain is heard, saves the project again and unloads the
// plug-in. Run as a child process, so that a test sees whether it survived.
//
//   module_project_host <plug-in bundle> <module bundle>...
//
// Prints "kelvo-host heard <gain>", "kelvo-host kept <slots>" (slots of the saved project that
// name a module given) and "kelvo-host unloaded" as each step ends; status 0 when all did, 1
// when the plug-in did not open or the chain was never heard.

#include "OpenBundle.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdio>

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlock = 512;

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
    double gainOfOneBlock (juce::AudioPluginInstance& plugin)
    {
        juce::AudioBuffer<float> buffer (2, kBlock);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, kBlock);
        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
        return buffer.getSample (0, kBlock - 1) / 0.5;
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
}

int main (int argc, char* argv[])
{
    if (argc < 3)
    {
        std::fputs ("usage: module_project_host <plug-in bundle> <module bundle>...\n", stderr);
        return 1;
    }
    juce::ScopedJuceInitialiser_GUI framework;

    juce::StringArray modules;
    for (int i = 2; i < argc; ++i)
        modules.add (juce::String::fromUTF8 (argv[i]));

    int status = 1;
    {
        juce::VST3PluginFormat format;
        auto plugin = kelvo::test::openBundle (format, juce::String::fromUTF8 (argv[1]), kRate, kBlock);
        if (plugin == nullptr)
        {
            std::fputs ("kelvo-host the plug-in did not open\n", stdout);
            return 1;
        }

        const auto block = projectBlock (modules);
        plugin->setStateInformation (block.getData(), (int) block.getSize());

        // The chain is rebuilt on the plug-in's own message thread: play until the gain model
        // is heard, at most a minute.
        const double expected = std::pow (10.0, -6.0 / 20.0);
        double gain = 1.0;
        for (int attempt = 0; attempt < 3000 && std::abs (gain - expected) > 1e-4; ++attempt)
        {
            juce::Thread::sleep (20);
            gain = gainOfOneBlock (*plugin);
        }
        std::printf ("kelvo-host heard %.6f\n", gain);
        std::printf ("kelvo-host kept %d\n", slotsNaming (*plugin, modules));
        std::fflush (stdout);

        plugin->releaseResources();
        plugin.reset();
        std::puts ("kelvo-host unloaded");
        status = std::abs (gain - expected) <= 1e-4 ? 0 : 1;
    }
    std::fflush (stdout);
    return status;
}
