#pragma once

#include "Device.h"
#include "StereoAdapter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace kelvo
{

/** The one format manager every hosted plug-in is created through: made on first use with
    the platform's default formats (VST3 here), and kept until the framework shuts down at
    the end of the process. */
juce::AudioPluginFormatManager& formats();

/** An installed effect plug-in hosted as a Device.

    open() loads one plug-in class from a plug-in file and prepares it for stereo processing;
    after that the device behaves like any other: prepare() before a run, then process() in
    place. Parameters are set by index ("#k") or by name with setParam(). The hosted instance
    stays reachable through `inst` so that the front end can read its state; a state is handed
    to it through setState().

    A plug-in whose main buses have one channel runs dual mono (StereoAdapter): a twin of the
    same class processes the right channel, with the same state and settings, and prepare(),
    process(), setState() and the latency cover both. With a layout that can be run neither
    in stereo nor dual mono, the channels it cannot process pass through unchanged
    (processedChannels()).

    All calls come from one thread, the framework's message thread. process() does not
    allocate while the blocks stay within the prepared block size and the channel count does
    not grow.
*/
class PluginDevice : public Device
{
public:
    PluginDevice() = default;
    ~PluginDevice() override;

    /** Loads class `index` of the plug-in file `path` (relative to the working directory, or
        starting with "~") and prepares it. On failure returns false with the reason in
        `error`: "нет класса <index>" when the file offers no such class (the previous
        instance is then kept), else the framework's message (`inst` is then empty). */
    bool open (const juce::String& path, int index, double sampleRate, int blockSize, juce::String& error);

    /** Sets one parameter to the normalised `value` (0 ... 1). `name` selects it as "#k"
        (index k, decimal digits only), else by name equal to `name` ignoring case and blanks
        around, else by name containing it. The value is sent twice, first slightly off, so
        that a plug-in that ignores a repeated value still sees a change. False, with nothing
        sent, when no parameter matches; an empty name matches none. */
    bool setParam (const juce::String& name, float value);

    void prepare (double sampleRate, int blockSize) override;

    /** Processes any number of channels: the plug-in always gets at least as many as its
        buses have, the extra ones cleared, and the caller's channels are copied back. */
    void process (float* const* channels, int numChannels, int numSamples) override;

    /** The latency the plug-in declares now, in samples (of the instance or its twin,
        whichever is larger). */
    int reportedLatency() const override;

    std::string name() const override;

    /** Hands a saved state to the plug-in (to both instances of a dual-mono one). */
    void setState (const void* data, int sizeInBytes);

    /** How many of a stereo chain's two channels the plug-in processes (2 unless its layout
        fits neither stereo nor dual mono). */
    int processedChannels() const;

    std::unique_ptr<juce::AudioPluginInstance> inst; // empty until open() succeeds
    std::unique_ptr<StereoAdapter> stereo;           // runs `inst` (and a mono plug-in's twin) on the chain
    double sampleRate = 0.0;                         // of the last prepare(); 0 before the first
    int blockSize = 0;                               // of the last prepare()
    juce::AudioBuffer<float> buffer;                 // the plug-in's work buffer; only grows

private:
    /** The adapter of `inst`, made when `inst` was set from outside without one. */
    StereoAdapter& adapter();
};

} // namespace kelvo
