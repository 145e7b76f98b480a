#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvo::test
{

/** An in-process stand-in for a hosted plug-in: one input and one output bus, stereo unless
    a test asks for other layouts, and nothing else (no editor, no MIDI, no tail, one program,
    an empty state). Tests derive from it and add the parameters and behaviour they need to
    observe. */
class StereoTestInstance : public juce::AudioPluginInstance
{
public:
    explicit StereoTestInstance (juce::String instanceName,
                                 const juce::AudioChannelSet& in = juce::AudioChannelSet::stereo(),
                                 const juce::AudioChannelSet& out = juce::AudioChannelSet::stereo())
        : AudioPluginInstance (BusesProperties().withInput ("In", in, true).withOutput ("Out", out, true)),
          displayName (std::move (instanceName))
    {
    }

    void fillInPluginDescription (juce::PluginDescription& d) const override { d.name = displayName; }
    const juce::String getName() const override { return displayName; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using AudioPluginInstance::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    juce::String displayName;
};

} // namespace kelvo::test
