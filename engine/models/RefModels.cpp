/*
 * Reference devices whose behaviour is known in closed form. makeModel() picks one by number, and
 * each process() rewrites the channel buffers in place. The stateful models (PeakEq, Delay,
 * Compressor, Reverb) have prepare() build or reset their state, and process() relies on it.
 * PeakEq and Delay keep state per channel up to kMaxChannels, Reverb up to kChannels, while
 * Compressor drives every channel with one shared gain.
 */
#include "RefModels.h"
#include "Decibels.h"
#include "MathConstants.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace kelvo::ref
{

namespace
{

    // Channels beyond a model's per-channel state are the caller's limit; they are left
    // untouched rather than written out of bounds.
    int clampChannels (int numChannels, int capacity)
    {
        // Debug builds stop on a caller that passes more channels than the model holds. Release
        // builds clamp to 0 ... capacity, so a negative count processes nothing.
        assert (numChannels <= capacity);
        return std::clamp (numChannels, 0, capacity);
    }
}

std::unique_ptr<Device> makeModel (int number)
{
    // Numbers 0 to 5 select a model; any other number, negative ones included, gives Reverb.
    switch (number)
    {
        case 0:  return std::make_unique<Gain>();
        case 1:  return std::make_unique<Poly>();
        case 2:  return std::make_unique<HardClip>();
        case 3:  return std::make_unique<PeakEq>();
        case 4:  return std::make_unique<Delay>();
        case 5:  return std::make_unique<Compressor>();
        default: return std::make_unique<Reverb>();
    }
}

//==============================================================================
void Gain::process (float* const* channels, int numChannels, int numSamples)
{
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            channels[ch][i] = (float) ((double) channels[ch][i] * gain);
}

void Poly::process (float* const* channels, int numChannels, int numSamples)
{
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
        {
            const double x = channels[ch][i];
            // The polynomial a1 x + a2 x² + a3 x³ is evaluated in double and rounded once to
            // float, so with a1 = 1 and a2 = a3 = 0 every sample comes back unchanged.
            channels[ch][i] = (float) (((a3 * x) * x) * x + (a1 * x + (a2 * x) * x));
        }
}

void HardClip::process (float* const* channels, int numChannels, int numSamples)
{
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = channels[ch][i];
            // Written so that NaN fails both comparisons and passes through.
            channels[ch][i] = x < -threshold ? -threshold : (x > threshold ? threshold : x);
        }
}

//==============================================================================
void PeakEq::prepare (double rate, int)
{
    sampleRate = rate;
    // A is the square root of the linear peak gain, so the gain at freq is A² = 10^(gainDb/20).
    // Dividing every coefficient by d normalises the leading denominator coefficient to 1.
    const double A = std::pow (10.0, gainDb / 40.0);
    const double w0 = 2.0 * kPi * freq / sampleRate;
    const double alpha = std::sin (w0) / (2.0 * q);
    const double d = 1.0 + alpha / A;
    b0 = (1.0 + alpha * A) / d;
    b1 = -2.0 * std::cos (w0) / d;
    b2 = (1.0 - alpha * A) / d;
    a1 = -2.0 * std::cos (w0) / d;
    a2 = (1.0 - alpha / A) / d;
    // Clearing the state here makes each prepare() a reset, so no earlier block leaks into the
    // next run.
    z1.fill (0.0);
    z2.fill (0.0);
}

void PeakEq::process (float* const* channels, int numChannels, int numSamples)
{
    numChannels = clampChannels (numChannels, kMaxChannels);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        // Transposed direct form II: s1 and s2 carry each channel's filter state from one block to
        // the next.
        double s1 = z1[(size_t) ch], s2 = z2[(size_t) ch];
        float* data = channels[ch];

        for (int i = 0; i < numSamples; ++i)
        {
            const double x = data[i];
            const double y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            // Flush tiny state to zero so that a decaying tail never turns subnormal.
            if (std::abs (s1) < 1e-30) s1 = 0.0;
            if (std::abs (s2) < 1e-30) s2 = 0.0;
            data[i] = std::abs (y) < 1e-30 ? 0.0f : (float) y;
        }

        z1[(size_t) ch] = s1;
        z2[(size_t) ch] = s2;
    }
}

//==============================================================================
void Delay::prepare (double, int)
{
    // Resized only when the length changes, then cleared in place: preparing again, as a
    // reset on an audio thread does, allocates nothing.
    for (auto& ring : rings)
    {
        ring.resize ((size_t) std::max (0, samples));
        std::fill (ring.begin(), ring.end(), 0.0f);
    }
    positions.fill (0);
}

void Delay::process (float* const* channels, int numChannels, int numSamples)
{
    // A length of zero or less leaves the buffers untouched, as a pass-through.
    if (samples <= 0)
        return;

    numChannels = clampChannels (numChannels, kMaxChannels);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& ring = rings[(size_t) ch];
        if (ring.size() != (size_t) samples)
            continue; // not prepared

        int pos = positions[(size_t) ch];
        float* data = channels[ch];

        for (int i = 0; i < numSamples; ++i)
        {
            // The ring is read before it is written, so the output is the input from `samples`
            // samples earlier. With samples = 3, the first three outputs after prepare() are zero.
            const float out = ring[(size_t) pos];
            ring[(size_t) pos] = data[i];
            data[i] = out;
            if (++pos == samples)
                pos = 0;
        }

        positions[(size_t) ch] = pos;
    }
}

//==============================================================================
void Compressor::prepare (double rate, int)
{
    sampleRate = rate;
    env = 0.0;
    grDb = 0.0;
    // A one-pole smoothing coefficient, 1 - exp(-1/(fs T)). At 48 kHz with T = 0.01 s it is 1 -
    // exp(-1/480) ≈ 0.00208 per sample.
    detectorCoef = 1.0 - std::exp (-1.0 / (sampleRate * detectorSeconds));
    attackCoef = 1.0 - std::exp (-1.0 / (sampleRate * attackSeconds));
    releaseCoef = 1.0 - std::exp (-1.0 / (sampleRate * releaseSeconds));
}

void Compressor::process (float* const* channels, int numChannels, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        // The detector takes the largest squared sample across channels, so every channel receives
        // the same gain reduction.
        double p = 0.0;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            const double x = channels[ch][i];
            p = std::max (p, x * x);
        }

        env = env + (p - env) * detectorCoef;
        const double level = powerDb (env);
        // Above the threshold the reduction is (1 - 1/ratio) times the overshoot. With ratio 4 and
        // env 12 dB over the threshold, the target is 9 dB.
        const double target = level > thresholdDb ? (1.0 - 1.0 / ratio) * (level - thresholdDb) : 0.0;
        // The attack rate applies while the reduction grows and the release rate while it falls
        // back.
        grDb = grDb + (target - grDb) * (target > grDb ? attackCoef : releaseCoef);

        // grDb is a reduction in dB, so the applied gain is 10^(-grDb/20).
        const double g = std::pow (10.0, grDb / -20.0);
        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][i] = (float) ((double) channels[ch][i] * g);
    }
}

//==============================================================================
void Reverb::prepare (double sampleRate, int)
{
    // Feedback g = 10^(-3 L / (T fs)): after reverbTime seconds a sample has looped T fs / L
    // times, leaving 10^-3 of it. With L = 1000, T = 2 s and fs = 48 kHz, g ≈ 0.931.
    for (int k = 0; k < kCombs; ++k)
        feedback[(size_t) k] = std::pow (10.0, -3.0 * lengths[(size_t) k] / (reverbTime * sampleRate));

    for (int ch = 0; ch < kChannels; ++ch)
        for (int k = 0; k < kCombs; ++k)
        {
            // As in the delay: the lines keep their memory when their lengths stay.
            auto& line = combs[(size_t) ch][(size_t) k];
            line.resize ((size_t) lengths[(size_t) k]);
            std::fill (line.begin(), line.end(), 0.0f);
            positions[(size_t) ch][(size_t) k] = 0;
        }
}

void Reverb::process (float* const* channels, int numChannels, int numSamples)
{
    // Channels beyond the second are left as they are; with none, nothing is touched.
    numChannels = std::clamp (numChannels, 0, kChannels);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto& lines = combs[(size_t) ch];
        auto& pos = positions[(size_t) ch];
        // The first comb line being empty marks a channel that prepare() has not set up.
        if (lines[0].empty())
            continue; // not prepared

        float* data = channels[ch];
        for (int i = 0; i < numSamples; ++i)
        {
            const double x = data[i];
            double sum = 0.0;
            for (int k = 0; k < kCombs; ++k)
            {
                auto& line = lines[(size_t) k];
                int& p = pos[(size_t) k];
                // Each comb outputs its line's old content, then stores that content fed back plus
                // the new input.
                const float d = line[(size_t) p];
                const float e = (float) ((double) d * feedback[(size_t) k] + x);
                line[(size_t) p] = std::abs (e) < 1e-30f ? 0.0f : e;
                if (++p == lengths[(size_t) k])
                    p = 0;
                sum += d;
            }
            // The output is only the combs' sum scaled by 0.25, with no dry input. Right after
            // prepare() it is therefore silent until the shortest line has filled.
            data[i] = (float) (sum * 0.25);
        }
    }
}

} // namespace kelvo::ref
