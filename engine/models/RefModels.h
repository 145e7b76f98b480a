#pragma once

#include "Device.h"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

/** Seven small processors with known behaviour, addressed by number 0 to 6. They serve as
    reference slots in chains, as the identity reference (a gain of 1) that sets detection
    limits, and as the expected answers of the hosting self-test.

    Arithmetic is double precision on each float sample, rounded to float when stored.
    The stateful models (PeakEq, Delay, Compressor, Reverb) reset in prepare() and give the
    same output for any split of a signal into blocks. None allocates in process(), and
    prepare() again at unchanged settings clears the state in the memory sized before,
    allocating nothing, so that it can serve as a reset on an audio thread.
*/
namespace kelvo::ref
{

/** Display names, indexed by model number. */
inline constexpr std::array<std::string_view, 7> kModels {
    "Gain -6 dB",
    "Poly x+0.01x2+0.05x3",
    "HardClip -6 dB",
    "PeakEQ 1k Q2 +9",
    "Delay 64 (reports 0)",
    "Comp -20/4:1 a10 r100",
    "Reverb RT60 1.2 s",
};

/** Makes model `number`, unprepared: 0 Gain, 1 Poly, 2 HardClip, 3 PeakEq, 4 Delay,
    5 Compressor; every other number gives the Reverb. Callers that take a number from
    outside check it against kModels themselves. */
std::unique_ptr<Device> makeModel (int number);

/** y = gain * x. */
class Gain : public Device
{
public:
    explicit Gain (double g = 0.5011872336272722) : gain (g) {}
    void prepare (double, int) override {}
    void process (float* const* channels, int numChannels, int numSamples) override;
    std::string name() const override { return "ref.gain"; }

    double gain;
};

/** y = a1 x + a2 x^2 + a3 x^3, unclipped. */
class Poly : public Device
{
public:
    void prepare (double, int) override {}
    void process (float* const* channels, int numChannels, int numSamples) override;
    std::string name() const override { return "ref.poly"; }

    double a1 = 1.0, a2 = 0.01, a3 = 0.05;
};

/** Clips to +-threshold in single precision; NaN passes through. */
class HardClip : public Device
{
public:
    void prepare (double, int) override {}
    void process (float* const* channels, int numChannels, int numSamples) override;
    std::string name() const override { return "ref.hardclip"; }

    float threshold = 0.5011872f;
};

/** A peaking biquad per channel (up to kMaxChannels), transposed direct form II. */
class PeakEq : public Device
{
public:
    void prepare (double sampleRate, int blockSize) override;
    void process (float* const* channels, int numChannels, int numSamples) override;
    std::string name() const override { return "ref.peakeq"; }

    double freq = 1000.0, q = 2.0, gainDb = 9.0;
    double sampleRate = 48000.0;
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    std::array<double, kMaxChannels> z1 {}, z2 {};
};

/** Delays every channel (up to kMaxChannels) by `samples` while declaring `declaredLatency`:
    a device whose real latency differs from the one it reports. The delay lines are fixed
    rings, sized in prepare(). */
class Delay : public Device
{
public:
    void prepare (double sampleRate, int blockSize) override;
    void process (float* const* channels, int numChannels, int numSamples) override;
    int reportedLatency() const override { return declaredLatency; }
    std::string name() const override { return "ref.delay"; }

    int samples = 64;
    int declaredLatency = 0;

private:
    std::array<std::vector<float>, kMaxChannels> rings;
    std::array<int, kMaxChannels> positions {};
};

/** A feed-forward compressor with one gain for all channels: a power detector smoothed over
    detectorSeconds, then a gain reduction that follows its target with attack and release
    coefficients. */
class Compressor : public Device
{
public:
    void prepare (double sampleRate, int blockSize) override;
    void process (float* const* channels, int numChannels, int numSamples) override;
    std::string name() const override { return "ref.compressor"; }

    double thresholdDb = -20.0, ratio = 4.0;
    double detectorSeconds = 0.002, attackSeconds = 0.01, releaseSeconds = 0.1;
    double sampleRate = 48000.0;
    double env = 0.0, grDb = 0.0;
    double detectorCoef = 0.0, attackCoef = 0.0, releaseCoef = 0.0;
};

/** Four parallel feedback combs per channel (2 channels), wet output only. The comb lengths
    are fixed in samples; the feedback gains make every comb decay by 60 dB in reverbTime
    seconds at any sample rate. */
class Reverb : public Device
{
public:
    static constexpr int kChannels = 2;
    static constexpr int kCombs = 4;

    void prepare (double sampleRate, int blockSize) override;
    void process (float* const* channels, int numChannels, int numSamples) override;
    std::string name() const override { return "ref.reverb"; }

    double reverbTime = 1.2;
    std::array<int, kCombs> lengths { 1117, 1277, 1423, 1559 };
    std::array<double, kCombs> feedback {};

private:
    std::array<std::array<std::vector<float>, kCombs>, kChannels> combs;
    std::array<std::array<int, kCombs>, kChannels> positions {};
};

} // namespace kelvo::ref
