/*
 * Readies hosted instances for a stereo chain and runs them there. readyForStereo asks the main
 * buses for stereo and, only for a one-in-one-out plug-in, makes a twin; StereoAdapter then keeps
 * the twin only if both are mono. process() cuts a block into pieces no longer than the prepared
 * size and plays each in one of three ways: dual mono, in place, or through the scratch buffer.
 * The twin follows the instance through listener callbacks, and the shared Alive block lets a copy
 * posted to the message thread find out whether the adapter is gone. prepare() must come before
 * process() and prime().
 */
#include "StereoAdapter.h"

#include <algorithm>

namespace kelvo
{

void useMainBusesInStereo (juce::AudioPluginInstance& instance, double sampleRate, int blockSize)
{
    // Counts down to bus 1, so bus 0, the main bus, is never touched: with three input buses,
    // buses 2 and 1 are switched off.
    for (const bool isInput : { true, false })
        for (int bus = instance.getBusCount (isInput) - 1; bus > 0; --bus)
            instance.getBus (isInput, bus)->enable (false);

    // A plug-in that refuses stereo keeps its own layout; the adapter deals with it.
    instance.setPlayConfigDetails (2, 2, sampleRate, blockSize);
}

bool isMonoInstance (const juce::AudioPluginInstance& instance)
{
    return instance.getMainBusNumInputChannels() == 1 && instance.getMainBusNumOutputChannels() == 1;
}

std::unique_ptr<juce::AudioPluginInstance> readyForStereo (juce::AudioPluginFormatManager& formats,
                                                           const juce::PluginDescription& description,
                                                           juce::AudioPluginInstance& instance, double sampleRate,
                                                           int blockSize)
{
    useMainBusesInStereo (instance, sampleRate, blockSize);
    // Only a one-in-one-out plug-in gets a twin; every other layout is run by the adapter alone.
    if (! isMonoInstance (instance))
        return {};

    juce::String ignored;
    // The reason for a failure is dropped. Without a twin, a mono instance takes the scratch path:
    // width 1, only the left channel processed, the right passing through.
    auto twin = formats.createPluginInstance (description, sampleRate, blockSize, ignored);
    if (twin != nullptr)
        useMainBusesInStereo (*twin, sampleRate, blockSize);
    return twin;
}

//==============================================================================
StereoAdapter::StereoAdapter (juce::AudioPluginInstance& instance, std::unique_ptr<juce::AudioPluginInstance> twin)
    : first (instance),
      alive (std::make_shared<Alive>())
{
    alive->adapter = this;
    inputs = first.getMainBusNumInputChannels();
    outputs = first.getMainBusNumOutputChannels();

    // A twin that is not kept is destroyed when the constructor returns, since the adapter took it
    // by value.
    if (twin != nullptr && isMonoInstance (first) && isMonoInstance (*twin))
    {
        second = std::move (twin);
        copyStateToTwin();
        // Listens only when there is a twin to keep in step, matching the removal in the
        // destructor.
        first.addListener (this);
    }
}

StereoAdapter::~StereoAdapter()
{
    if (second != nullptr)
        first.removeListener (this);

    // A copy already posted to the message thread finds the adapter gone.
    const std::lock_guard<std::mutex> hold (alive->lock);
    // Taken under the lock, so a posted copy has either finished or finds the adapter null.
    alive->adapter = nullptr;
}

//==============================================================================
void StereoAdapter::prepare (double sampleRate, int newBlockSize)
{
    if (prepared)
        release();

    // Read again because the layout may have changed since the adapter was made.
    inputs = first.getMainBusNumInputChannels();
    outputs = first.getMainBusNumOutputChannels();
    // At least 1, so the piece loop in process() always moves forward; the instances still get
    // newBlockSize as given.
    blockSize = std::max (1, newBlockSize);

    for (auto* instance : { &first, second.get() })
        if (instance != nullptr)
        {
            instance->setRateAndBufferSizeDetails (sampleRate, newBlockSize);
            instance->prepareToPlay (sampleRate, newBlockSize);
        }

    // Stereo and dual mono play in the chain's own buffer; every other layout needs a buffer
    // as wide as the plug-in's buses.
    const bool inPlace = second != nullptr || (inputs == 2 && outputs == 2);
    // With one in and two out, for example, width is 2 and the scratch buffer holds 2 × blockSize
    // samples; an in-place layout gets an empty one.
    const int width = inPlace ? 0 : std::max ({ 1, inputs, outputs });
    scratch.setSize (width, inPlace ? 0 : blockSize, false, false, true);
    prepared = true;
}

void StereoAdapter::prime()
{
    // Two channels, the width a chain hands to process(), so the first block takes the path the
    // audio thread will take.
    juce::AudioBuffer<float> silence (2, std::max (1, blockSize));  // a chain's block
    silence.clear();
    juce::MidiBuffer midi;
    process (silence, midi);
    reset();
}

void StereoAdapter::release()
{
    first.releaseResources();
    if (second != nullptr)
        second->releaseResources();
    prepared = false;
}

void StereoAdapter::reset()
{
    first.reset();
    if (second != nullptr)
        second->reset();
}

//==============================================================================
void StereoAdapter::process (juce::AudioBuffer<float>& io, juce::MidiBuffer& midi) noexcept
{
    const int total = io.getNumSamples();
    // Before any prepare the whole block goes as one piece. With 1000 samples and a block size of
    // 256, the pieces are 256, 256, 256 and 232.
    const int piece = blockSize > 0 ? blockSize : total;
    for (int start = 0; start < total; start += piece)
        processPiece (io, start, std::min (piece, total - start), midi);
}

void StereoAdapter::processPiece (juce::AudioBuffer<float>& io, int start, int n, juce::MidiBuffer& midi) noexcept
{
    const int channels = io.getNumChannels();
    if (channels == 0 || n <= 0)
        return;

    if (second != nullptr)
    {
        // Dual mono: one channel each, straight in the chain's buffer.
        juce::AudioPluginInstance* const players[] = { &first, second.get() };
        // At most the first two channels; any further channel passes through untouched, and a
        // one-channel buffer feeds only the first instance.
        for (int ch = 0; ch < std::min (channels, 2); ++ch)
        {
            float* samples = io.getWritePointer (ch, start);
            // A one-channel view over the chain's own samples, so the result lands in place with
            // no copy back.
            juce::AudioBuffer<float> mono (&samples, 1, n);
            // Cleared before each call, so events one plug-in leaves in the buffer never reach the
            // other.
            midi.clear();
            players[ch]->processBlock (mono, midi);
        }
        return;
    }

    if (inputs == channels && outputs == channels)
    {
        // A view starting at `start` over the chain's channels, since the layout fits the buffer
        // exactly.
        juce::AudioBuffer<float> view (io.getArrayOfWritePointers(), channels, start, n);
        midi.clear();
        first.processBlock (view, midi);
        return;
    }

    // Any other layout plays in the scratch buffer; a layout that changed since prepare()
    // (no scratch to play in) passes through until the next one.
    const int width = scratch.getNumChannels();
    // Pieces never exceed blockSize, so a longer piece means the layout changed since prepare().
    if (width == 0 || n > scratch.getNumSamples())
        return;

    const int shared = std::min (channels, width);
    for (int ch = 0; ch < shared; ++ch)
        scratch.copyFrom (ch, 0, io, ch, start, n);
    for (int ch = shared; ch < width; ++ch)
        scratch.clear (ch, 0, n);

    juce::AudioBuffer<float> view (scratch.getArrayOfWritePointers(), width, n);
    midi.clear();
    first.processBlock (view, midi);

    // Only what the plug-in both took and gave comes back.
    const int processed = std::min ({ channels, inputs, outputs });
    for (int ch = 0; ch < processed; ++ch)
        io.copyFrom (ch, start, scratch, ch, 0, n);
}

//==============================================================================
void StereoAdapter::setState (const void* data, int sizeInBytes)
{
    first.setStateInformation (data, sizeInBytes);
    if (second != nullptr)
        second->setStateInformation (data, sizeInBytes);
}

int StereoAdapter::latency() const
{
    return std::max (first.getLatencySamples(), second != nullptr ? second->getLatencySamples() : 0);
}

int StereoAdapter::processedChannels() const
{
    // For example, one in and two out gives 1, and six in and six out gives 2.
    return second != nullptr ? 2 : std::clamp (std::min (inputs, outputs), 0, 2);
}

//==============================================================================
void StereoAdapter::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    // Lock-free in the framework's hosting, so safe from the audio thread too.
    if (auto* parameter = second->getParameters()[parameterIndex])
        parameter->setValue (newValue);
}

void StereoAdapter::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    // Parameter moves arrive through audioProcessorParameterChanged; only a state or program
    // change needs a full copy.
    if (! details.nonParameterStateChanged && ! details.programChanged)
        return;

    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        copyStateToTwin();
        return;
    }

    // States are read and written on the message thread only; one copy there is enough for
    // any number of changes reported before it runs.
    if (copyPosted.exchange (true))
        return;

    // The lambda holds the shared Alive block, which outlives the adapter it points to.
    juce::MessageManager::callAsync ([alive = alive]
    {
        const std::lock_guard<std::mutex> hold (alive->lock);
        if (auto* adapter = alive->adapter)
        {
            // Cleared before copying, so a change reported while the copy runs posts another one.
            adapter->copyPosted = false;
            adapter->copyStateToTwin();
        }
    });
}

void StereoAdapter::copyStateToTwin()
{
    juce::MemoryBlock state;
    first.getStateInformation (state);
    second->setStateInformation (state.getData(), (int) state.getSize());
}

} // namespace kelvo
