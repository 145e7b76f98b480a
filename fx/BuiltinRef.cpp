/*
 * Wraps a built-in model, chosen by number through ref::makeModel, as a hosted plug-in instance
 * with stereo in and stereo out. Preparation and reset hand the stored rate and block size to the
 * model. Processing passes the buffer's channels to it in place. The description uses the number
 * as its unique id.
 */
#include "BuiltinRef.h"

#include "RefModels.h"
#include "RefSlots.h"

namespace kelvo::ui
{

BuiltinRef::BuiltinRef (int n)
    : AudioPluginInstance (BusesProperties()
                               .withInput ("In", juce::AudioChannelSet::stereo(), true)
                               .withOutput ("Out", juce::AudioChannelSet::stereo(), true)),
      number (n),
      model (ref::makeModel (n))
{
}

BuiltinRef::~BuiltinRef() = default;

const juce::String BuiltinRef::getName() const
{
    const juce::String label = refLabel (number);
    // A number without a label is named by '#' and its digits, so 7 becomes '#7' after the prefix.
    return "Quorvex " + (label.isNotEmpty() ? label : "#" + juce::String (number));
}

void BuiltinRef::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    rate = sampleRate;
    blockSize = maximumBlockSize;
    model->prepare (sampleRate, maximumBlockSize);
    // Set after prepare, so the host sees the latency the model reports at the settings just
    // given.
    setLatencySamples (model->reportedLatency());
}

void BuiltinRef::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // At most kMaxChannels channels reach the model, and any further channels leave unchanged.
    model->process (buffer.getArrayOfWritePointers(), juce::jmin (buffer.getNumChannels(), kMaxChannels),
                    buffer.getNumSamples());
}

void BuiltinRef::reset()
{
    // Preparing again at the settings the model already has clears its state in the memory
    // it already holds.
    model->prepare (rate, blockSize);
}

void BuiltinRef::fillInPluginDescription (juce::PluginDescription& description) const
{
    description.name = getName();
    description.descriptiveName = getName();
    description.pluginFormatName = "Builtin";
    description.manufacturerName = "Quorvex";
    description.numInputChannels = 2;
    description.numOutputChannels = 2;
    description.uniqueId = number;
    description.deprecatedUid = number;
}

} // namespace kelvo::ui
