#include "PluginDevice.h"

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

    inst = manager.createPluginInstance (*classes[index], rate, block, error);
    if (inst == nullptr)
        return false;

    // Measurements drive the main stereo path only: side-chains and extra outputs stay off.
    for (const bool isInput : { true, false })
        for (int bus = inst->getBusCount (isInput) - 1; bus > 0; --bus)
            inst->getBus (isInput, bus)->enable (false);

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

void PluginDevice::prepare (double rate, int block)
{
    if (sampleRate > 0.0)
        inst->releaseResources();

    sampleRate = rate;
    blockSize = block;

    inst->setPlayConfigDetails (2, 2, rate, block);
    inst->prepareToPlay (rate, block);
    inst->reset();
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
    inst->processBlock (view, midi);

    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::copy (channels[ch], buffer.getReadPointer (ch), numSamples);
}

int PluginDevice::reportedLatency() const
{
    return inst->getLatencySamples();
}

std::string PluginDevice::name() const
{
    return inst->getName().toStdString();
}

} // namespace kelvo
