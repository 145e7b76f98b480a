#pragma once

#include "Device.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <string>

/** Independent answers for the reference models, worked out from their definitions, and
    small devices the measurement tests need. */
namespace kelvo::test
{

/** The polynomial model y = x + c2 x^2 + c3 x^3 driven by a sine of amplitude a: the
    fundamental gains 3/4 c3 a^3, the 2nd harmonic is c2 a^2 / 2 and the 3rd c3 a^3 / 4
    (trigonometric power identities). Ratios are relative to the fundamental. */
struct PolyTone
{
    static constexpr double c2 = 0.01, c3 = 0.05;

    explicit PolyTone (double a)
        : fundamental (a + 0.75 * c3 * a * a * a),
          second (c2 * a * a / 2.0 / fundamental),
          third (c3 * a * a * a / 4.0 / fundamental)
    {
    }

    double fundamental;
    double second; // ratio
    double third;  // ratio
    double thd() const { return std::hypot (second, third); }
};

/** The polynomial model driven by the SMPTE pair a cos(w1 t) + b cos(w2 t), a = 0.8 A,
    b = 0.2 A: around the carrier, c2 x^2 makes the first sidebands (c2 a b each) and c3 x^3
    the second ones (3/4 c3 a^2 b each) and adds c3 (3/4 b^3 + 3/2 a^2 b) to the carrier.
    Ratios are relative to the carrier. */
struct PolySmpte
{
    explicit PolySmpte (double amplitude)
    {
        const double a = 0.8 * amplitude, b = 0.2 * amplitude;
        const double carrier = b + PolyTone::c3 * (0.75 * b * b * b + 1.5 * a * a * b);
        first = PolyTone::c2 * a * b / carrier;
        second = 0.75 * PolyTone::c3 * a * a * b / carrier;
    }

    double first = 0.0;
    double second = 0.0;
    double imd() const { return std::sqrt (2.0 * (first * first + second * second)); }
};

/** The response at f of a peaking biquad by the audio-EQ cookbook formulas:
    b = (1 + alpha A, -2 cos w, 1 - alpha A), a = (1 + alpha / A, -2 cos w, 1 - alpha / A),
    A = 10^(gain/40), w = 2 pi f0 / fs, alpha = sin w / (2 Q), evaluated at z = e^(i 2 pi f / fs). */
inline std::complex<double> peakingResponse (double f, double fs, double f0 = 1000.0, double q = 2.0, double gainDb = 9.0)
{
    const double A = std::pow (10.0, gainDb / 40.0);
    const double w0 = 2.0 * M_PI * f0 / fs;
    const double alpha = std::sin (w0) / (2.0 * q);
    const std::complex<double> zi = std::polar (1.0, -2.0 * M_PI * f / fs); // z^-1
    const auto num = (1.0 + alpha * A) - 2.0 * std::cos (w0) * zi + (1.0 - alpha * A) * zi * zi;
    const auto den = (1.0 + alpha / A) - 2.0 * std::cos (w0) * zi + (1.0 - alpha / A) * zi * zi;
    return num / den;
}

inline double dbOf (double ratio) { return 20.0 * std::log10 (ratio); }

/** Passes its input through another device and counts the samples it was given since the
    last prepare. */
class CountingDevice : public Device
{
public:
    explicit CountingDevice (Device& wrapped) : inner (wrapped) {}
    void prepare (double rate, int block) override
    {
        samples = 0;
        inner.prepare (rate, block);
    }
    void process (float* const* channels, int numChannels, int numSamples) override
    {
        samples += numSamples;
        inner.process (channels, numChannels, numSamples);
    }
    int reportedLatency() const override { return inner.reportedLatency(); }
    std::string name() const override { return "counting"; }

    Device& inner;
    int64_t samples = 0;
};

} // namespace kelvo::test
