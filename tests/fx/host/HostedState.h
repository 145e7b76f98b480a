#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** A hosted VST3 plug-in's state as the framework's hosting keeps it: the bytes of the plug-in's
    component (what its own setState and getState take and give) in a "VST3PluginState"
    element. */
namespace kelvo::test
{

/** The component's bytes wrapped as the framework's hosting hands them to a plug-in. */
inline juce::MemoryBlock asHostedState (const juce::MemoryBlock& componentBytes)
{
    juce::XmlElement head ("VST3PluginState");
    head.createNewChildElement ("IComponent")->addTextElement (componentBytes.toBase64Encoding());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (head, block);
    return block;
}

/** The component's bytes of a hosted state; empty when it holds none. */
inline juce::MemoryBlock componentOf (const juce::MemoryBlock& hostedState)
{
    juce::MemoryBlock component;
    const auto head = juce::AudioProcessor::getXmlFromBinary (hostedState.getData(), (int) hostedState.getSize());
    if (head != nullptr && head->getChildByName ("IComponent") != nullptr)
        component.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText());
    return component;
}

/** The session element inside what the host saved for "Quorvex Kelvo FX": the component's
    bytes carry it, followed by what the framework's VST3 wrapper appends. */
inline std::unique_ptr<juce::XmlElement> sessionIn (const juce::MemoryBlock& hostedState)
{
    const juce::MemoryBlock component = componentOf (hostedState);
    const juce::String magic ("VC2!");
    const int at = component.toString().indexOf (magic);  // the wrapping's magic number, little-endian
    if (at < 0)
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary (static_cast<const char*> (component.getData()) + at,
                                                   (int) component.getSize() - at);
}

} // namespace kelvo::test
