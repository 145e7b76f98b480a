#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvo::detail
{

/** The nfft-point spectrum of one windowed segment of an impulse response, with its delay
    removed: the stretch from t0 - preSeconds to t0 + postSeconds (seconds) is cut out with
    short raised-cosine fades at both ends (a tenth of the span on each side of t0), the
    sample nearest t0 is put at time zero, and the remaining fraction of a sample is taken
    out as a linear phase. Times before the start of `response` wrap to its end, as the
    response of a circular deconvolution does. nfft is a power of two.

    The segment is real, so it goes through the transform of a real signal (half the work of
    a complex one); the bins above nfft/2 are the conjugates of those below.
*/
std::vector<std::complex<double>> segmentSpectrum (const std::vector<double>& response, double t0,
                                                   double preSeconds, double postSeconds, int nfft, double fs);

/** A response held elsewhere: `length` samples from `data`. */
struct ResponseView
{
    ResponseView (const double* samples, size_t count) : data (samples), length (count) {}

    const double* data;
    size_t length;
};

/** segmentSpectrum() of a response held in a ResponseView; the same values as for a vector of
    its samples. */
std::vector<std::complex<double>> segmentSpectrum (const ResponseView& response, double t0, double preSeconds,
                                                   double postSeconds, int nfft, double fs);

/** segmentSpectrum() read at `count` of its bins alone, `bins` (each at most nfft/2), into
    `values`: the very numbers the whole spectrum holds there, for a caller that reads a long
    window at a few frequencies and would otherwise keep all nfft of them. `work` is scratch
    that grows to nfft values and can serve call after call. */
void segmentSpectrumAt (const ResponseView& response, double t0, double preSeconds, double postSeconds, int nfft,
                        double fs, const uint32_t* bins, size_t count, std::complex<double>* values,
                        std::vector<std::complex<double>>& work);

} // namespace kelvo::detail
