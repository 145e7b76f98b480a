#include "PluginDevice.h"

#include "PluginModule.h"
#include "UserPath.h"

#include <algorithm>

namespace kelvo
{

namespace
{
    // The manager is deleted when the framework shuts down, the last thing KelvoCli does:
    // after every hosted instance (main() empties the chain cache first), and before the
    // framework's leak checks run at exit, which a plain static would outlive.
    struct SharedFormats : public juce::DeletedAtShutdown
    {
        SharedFormats() { manager.addDefaultFormats(); }
        ~SharedFormats() override { instance = nullptr; }

        juce::AudioPluginFormatManager manager;
        static inline SharedFormats* instance = nullptr;
    };
}

juce::AudioPluginFormatManager& formats()
{
    if (SharedFormats::instance == nullptr)
        SharedFormats::instance = new SharedFormats();
    return SharedFormats::instance->manager;
}

namespace
{
    // "#k" names parameter k only when k is written in decimal digits; anything else after
    // the "#" is an ordinary name (the framework's lenient reading would make "#x" mean 0).
    bool isIndexName (const juce::String& name)
    {
        return name.startsWithChar ('#') && name.length() > 1
            && name.substring (1).containsOnly ("0123456789");
    }

    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        const auto& params = instance.getParameters();
        const juce::String wanted = name.trim();

        // An empty name would be contained in every name and silently pick the first one.
        if (wanted.isEmpty())
            return nullptr;

        if (isIndexName (name))
        {
            const int k = name.substring (1).getIntValue();
            if (k >= 0 && k < params.size())
                return params[k];
        }

        for (auto* p : params)
            if (p->getName (128).trim().equalsIgnoreCase (wanted))
                return p;

        for (auto* p : params)
            if (p->getName (128).containsIgnoreCase (wanted))
                return p;

        return nullptr;
    }
}

PluginDevice::~PluginDevice() = default;

bool PluginDevice::open (const juce::String& path, int index, double rate, int block, juce::String& error)
{
    const juce::String file = userFile (path).getFullPathName();

    // The framework would hand a FIFO or a device to the system's loader, which blocks on a
    // FIFO until someone writes to it: never. Nothing there at all is the framework's to say.
    if (hasUnloadableModule (juce::File (file)))
    {
        error = juce::String::fromUTF8 ("модуль плагина не является обычным файлом: ") + vst3ModuleOf (juce::File (file)).getFullPathName();
        return false;
    }

    juce::OwnedArray<juce::PluginDescription> classes;
    auto& manager = formats();
    for (int i = 0; i < manager.getNumFormats(); ++i)
    {
        auto* format = manager.getFormat (i);
        if (format->fileMightContainThisPluginType (file))
            format->findAllTypesForFile (classes, file);
    }

    if ((unsigned) index >= (unsigned) classes.size())
    {
        error = juce::String::fromUTF8 ("нет класса ") + juce::String (index);
        return false;
    }

    // The adapter refers to the instance it runs: it goes first.
    stereo.reset();
    inst = manager.createPluginInstance (*classes[index], rate, block, error);
    if (inst == nullptr)
        return false;

    // Measurements drive the main stereo path only: side-chains and extra outputs stay off. A
    // mono plug-in gets a twin for the right channel, as a DAW runs it on a stereo track.
    stereo = std::make_unique<StereoAdapter> (*inst, readyForStereo (manager, *classes[index], *inst, rate, block));

    sampleRate = 0.0;
    prepare (rate, block);
    return true;
}

bool PluginDevice::setParam (const juce::String& name, float value)
{
    auto* param = findParameter (*inst, name);
    if (param == nullptr)
        return false;

    // A nearby value first, so that the plug-in sees a change even when `value` equals
    // what it already holds.
    const float nearby = value > 0.5f ? value - 0.002f : value + 0.002f;
    param->setValueNotifyingHost (nearby);
    param->setValueNotifyingHost (value);
    return true;
}

StereoAdapter& PluginDevice::adapter()
{
    if (stereo == nullptr || &stereo->instance() != inst.get())
        stereo = std::make_unique<StereoAdapter> (*inst, nullptr);
    return *stereo;
}

void PluginDevice::prepare (double rate, int block)
{
    // The adapter releases an instance it prepared before, so that the plug-in sets itself
    // up for the new figures.
    sampleRate = rate;
    blockSize = block;

    adapter().prepare (rate, block);
    adapter().reset();
}

void PluginDevice::process (float* const* channels, int numChannels, int numSamples)
{
    const int needed = std::max ({ numChannels, inst->getTotalNumInputChannels(), inst->getTotalNumOutputChannels() });

    if (buffer.getNumChannels() < needed || buffer.getNumSamples() < numSamples)
        buffer.setSize (needed, std::max (numSamples, blockSize), false, false, true);

    for (int ch = 0; ch < numChannels; ++ch)
        buffer.copyFrom (ch, 0, channels[ch], numSamples);
    for (int ch = numChannels; ch < needed; ++ch)
        buffer.clear (ch, 0, numSamples);

    // A view of exactly the channels and samples of this call (no allocation below 32 channels).
    juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), needed, numSamples);
    juce::MidiBuffer midi;
    adapter().process (view, midi);

    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::copy (channels[ch], buffer.getReadPointer (ch), numSamples);
}

int PluginDevice::reportedLatency() const
{
    return stereo != nullptr && &stereo->instance() == inst.get() ? stereo->latency() : inst->getLatencySamples();
}

std::string PluginDevice::name() const
{
    return inst->getName().toStdString();
}

void PluginDevice::setState (const void* data, int sizeInBytes)
{
    adapter().setState (data, sizeInBytes);
}

int PluginDevice::processedChannels() const
{
    return stereo != nullptr && &stereo->instance() == inst.get() ? stereo->processedChannels() : 2;
}

} // namespace kelvo
