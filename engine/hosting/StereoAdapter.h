#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace kelvo
{

/** Readies a new hosted instance for a stereo chain: every bus but the main input and output
    is switched off, and the main buses are asked for stereo at `sampleRate` and `blockSize`.
    A plug-in that does not take stereo keeps the layout it has. Before the first prepare. */
void useMainBusesInStereo (juce::AudioPluginInstance& instance, double sampleRate, int blockSize);

/** True when the instance's main buses hold one channel in and one out: such a plug-in runs
    dual mono (see StereoAdapter). */
bool isMonoInstance (const juce::AudioPluginInstance& instance);

/** Readies a new hosted instance of `description` for a stereo chain (useMainBusesInStereo)
    and returns, for a mono plug-in, its twin for the right channel made and readied the same
    way; null for any other plug-in or when the twin does not open. */
std::unique_ptr<juce::AudioPluginInstance> readyForStereo (juce::AudioPluginFormatManager& formats,
                                                           const juce::PluginDescription& description,
                                                           juce::AudioPluginInstance& instance, double sampleRate,
                                                           int blockSize);

/** Runs one hosted plug-in on the two channels of a chain, whatever its main buses hold.

    - Stereo in and out: the instance processes the channels in place.
    - One channel in and one out: dual mono, the way a DAW runs a mono plug-in on a stereo
      track. The instance processes the left channel and a twin of the same class the right
      one. The twin starts from the instance's state and follows it: each parameter change
      the instance reports (from its window, from setParam, from the plug-in itself) goes to
      the twin at once, from whatever thread reports it, and a change of its other state is
      copied over on the message thread. A state handed over from outside goes through
      setState(), which gives it to both.
    - Any other layout (one in and two out, two in and one out, more than two): the plug-in
      gets the chain's channels in a scratch buffer of its own width, and only the channels it
      both takes and gives come back; the others pass through unchanged (processedChannels()
      says how many are processed).

    The instance belongs to the caller and must outlive the adapter; the twin belongs to the
    adapter. Every call but process() comes from the thread that owns the instance (the
    message thread). process() never allocates, locks or waits of its own, and hands the
    plug-ins no block longer than the prepared block size: a longer one is processed in
    pieces.
*/
class StereoAdapter : private juce::AudioProcessorListener
{
public:
    /** Adapts `instance`. `twin` (another instance of the same class, readied by
        useMainBusesInStereo) is kept only when both are mono; it is given the instance's
        state at once. */
    StereoAdapter (juce::AudioPluginInstance& instance, std::unique_ptr<juce::AudioPluginInstance> twin);
    ~StereoAdapter() override;

    StereoAdapter (const StereoAdapter&) = delete;
    StereoAdapter& operator= (const StereoAdapter&) = delete;

    juce::AudioPluginInstance& instance() const { return first; }
    juce::AudioPluginInstance* twin() const { return second.get(); }

    /** Prepares the instance (and the twin) for blocks of at most `blockSize` samples at
        `sampleRate`. One prepared before is released first: the framework's hosting skips a
        prepare whose figures it has already stored, and the plug-in would go on processing
        for the old ones. Sizes the scratch buffer where the layout needs one. */
    void prepare (double sampleRate, int blockSize);

    /** Runs one block of silence through the plug-in(s), then resets them. The framework's
        VST3 hosting sizes its channel maps on the first block after a prepare; this makes
        that allocation here rather than on the audio thread. After prepare(). */
    void prime();

    /** Releases the resources of the instance and the twin. */
    void release();

    /** Resets the instance and the twin. */
    void reset();

    /** Processes every channel of `io` in place as described above; `midi` is cleared before
        each plug-in call and handed to it. Audio thread. */
    void process (juce::AudioBuffer<float>& io, juce::MidiBuffer& midi) noexcept;

    /** Hands the same state to the instance and the twin. */
    void setState (const void* data, int sizeInBytes);

    /** The larger of the two instances' reported latencies, in samples. */
    int latency() const;

    /** How many of a stereo chain's two channels the plug-in processes: 2 when it is stereo
        or dual mono, else as many as it both takes and gives (at most 2). */
    int processedChannels() const;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;

    /** Gives the twin the instance's current state. Message thread. */
    void copyStateToTwin();

    /** Runs the plug-in(s) on samples [start, start + n) of `io`. */
    void processPiece (juce::AudioBuffer<float>& io, int start, int n, juce::MidiBuffer& midi) noexcept;

    // Lets a copy posted to the message thread find out whether the adapter still exists.
    struct Alive
    {
        std::mutex lock;
        StereoAdapter* adapter = nullptr;
    };

    juce::AudioPluginInstance& first;
    std::unique_ptr<juce::AudioPluginInstance> second;
    std::shared_ptr<Alive> alive;
    std::atomic<bool> copyPosted { false };
    juce::AudioBuffer<float> scratch;  // sized by prepare() for layouts that are neither stereo nor mono
    int inputs = 2, outputs = 2;       // the main buses' channels at the last prepare()
    int blockSize = 0;                 // 0 until prepared
    bool prepared = false;
};

} // namespace kelvo
