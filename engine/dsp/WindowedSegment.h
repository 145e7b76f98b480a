#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace kelvo::detail
{

/** The nfft-point spectrum of one windowed segment of an impulse response, with its delay
    removed: the stretch from t0 - preSeconds to t0 + postSeconds (seconds) is cut out with
    short raised-cosine fades at both ends (a tenth of the span on each side of t0), the
    sample nearest t0 is put at time zero, and the remaining fraction of a sample is taken
    out as a linear phase. Times before the start of `response` wrap to its end, as the
    response of a circular deconvolution does. nfft is a power of two.
*/
std::vector<std::complex<double>> segmentSpectrum (const std::vector<double>& response, double t0,
                                                   double preSeconds, double postSeconds, int nfft, double fs);

/** A response held elsewhere: `length` samples, sample i being data[i * stride] * scale. It
    reads the real (data = the buffer) or the imaginary parts (data = the buffer + 1, stride
    2) of a complex buffer, scaled on the way as an inverse transform would have left them. */
struct ResponseView
{
    ResponseView (const double* samples, size_t count, size_t step, double factor)
        : data (samples), length (count), stride (step), scale (factor) {}

    const double* data;
    size_t length;
    size_t stride;
    double scale;
};

/** segmentSpectrum() of a response held in a ResponseView; the same values as for a vector of
    its samples. */
std::vector<std::complex<double>> segmentSpectrum (const ResponseView& response, double t0, double preSeconds,
                                                   double postSeconds, int nfft, double fs);

} // namespace kelvo::detail
