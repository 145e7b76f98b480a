#pragma once

#include "Device.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace kelvo::ui
{

/** A reference model of the measurement engine in a chain of the plug-in, standing where a
    hosted plug-in would: a plug-in instance of the framework around the engine's own model
    code (kelvo::ref::makeModel), with one stereo input bus "In" and one stereo output bus
    "Out".

    It keeps no state worth saving (its state block is empty), has no editor and no MIDI,
    and reports the latency its model declares, which for the delay model is 0 although the
    output is 64 samples late.

    reset() starts the model over at the last prepared settings without allocating or
    waiting, so hosts may call it on the audio thread.
*/
class BuiltinRef : public juce::AudioPluginInstance
{
public:
    /** Model `number` (0..6; any other number makes the engine's reverb, named by its number). */
    explicit BuiltinRef (int number);
    ~BuiltinRef() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    using AudioPluginInstance::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    void fillInPluginDescription (juce::PluginDescription& description) const override;

    int modelNumber() const { return number; }

private:
    const int number;
    std::unique_ptr<Device> model;
    double rate = 48000.0;
    int blockSize = 512;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BuiltinRef)
};

} // namespace kelvo::ui
