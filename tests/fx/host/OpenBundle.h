#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace kelvo::test
{

/** The first plug-in in the VST3 bundle at `path`, opened as a DAW opens an effect on a
    stereo track: the main stereo path only, prepared at `rate` and `block`. Null when it
    does not open. */
inline std::unique_ptr<juce::AudioPluginInstance> openBundle (juce::VST3PluginFormat& format, const juce::String& path,
                                                              double rate, int block)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, path);
    if (types.isEmpty())
        return nullptr;

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], rate, block, error);
    if (instance == nullptr)
        return nullptr;

    for (const bool isInput : { true, false })
        for (int bus = instance->getBusCount (isInput) - 1; bus > 0; --bus)
            instance->getBus (isInput, bus)->enable (false);
    instance->setPlayConfigDetails (2, 2, rate, block);
    instance->prepareToPlay (rate, block);
    return instance;
}

} // namespace kelvo::test
