#include "ToneMeasurement.h"
#include "MathConstants.h"

#include "BlockRunner.h"
#include "Decibels.h"
#include "RealFft.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{

namespace
{
    constexpr double kSteadyDb = 0.01;
}

namespace detail
{

int oddCycles (double freq, int N, double fs)
{
    const double exact = freq * (double) N / fs;
    double q = std::round (exact);
    if (std::fmod (q, 2.0) == 0.0)
        q += exact > q ? 1.0 : -1.0;
    // Past any frame size, and NaN, stay out of the integer conversion.
    if (! (q >= 1.0))
        return 1;
    return q > (double) N ? N : (int) q;
}

ToneSignal toneSignal (double fs, double freq, double levelDb, int N, double settleSeconds)
{
    ToneSignal tone;
    tone.cycles = oddCycles (freq, N, fs);
    tone.amplitude = std::pow (10.0, levelDb / 20.0);
    tone.settle = (size_t) std::max (0.0, std::floor (settleSeconds * fs));
    const auto frame = (size_t) std::max (0, N);

    // The tone repeats every frame exactly, so any frame-aligned stretch is coherent; one
    // frame is computed and the rest copied from it.
    auto& x = tone.samples;
    x.resize (tone.settle + 2 * frame);
    const double step = (double) tone.cycles * 2.0 * kPi / (double) N;
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = i < frame ? tone.amplitude * std::sin ((double) i * step) : x[i - frame];
    return tone;
}

ToneResult measureTone (Device& device, const ToneSignal& tone, double fs, int N, int blockSize)
{
    const auto frame = (size_t) std::max (0, N);
    const auto outputs = run (device, tone.samples, fs, blockSize, 2);
    ToneResult result = analyzeFrame (outputs[0], tone.settle + frame, N, tone.cycles, fs, tone.amplitude);
    const ToneResult previous = analyzeFrame (outputs[0], tone.settle, N, tone.cycles, fs, tone.amplitude);

    result.drift_db = std::abs (amplitudeDb (result.amplitude) - amplitudeDb (previous.amplitude));
    result.steady = result.drift_db < kSteadyDb;
    return result;
}

} // namespace detail

ToneResult measureTone (Device& device, double fs, double freq, double levelDb, int N, double settleSeconds,
                        int blockSize)
{
    return detail::measureTone (device, detail::toneSignal (fs, freq, levelDb, N, settleSeconds), fs, N, blockSize);
}

MemoryNeed toneMemoryNeed (double fs, int N, double settleSeconds, int blockSize)
{
    const auto frame = (uint64_t) std::max (0, N);
    const auto settle = (uint64_t) std::max (0.0, std::floor (settleSeconds * fs));
    const uint64_t length = settle + 2 * frame;

    // The analysis of a frame: its spectrum, the marks of the bins and the noise bins, and the
    // bands of its log spectrum, of which the last few sizes stay built.
    const uint64_t half = frame / 2;
    const uint64_t bands = bytesOf<int> (half);
    const uint64_t analysis = bytesOf<std::complex<double>> (half + 1) + bytesOf<char> (half + 1) + bytesOf<double> (half)
                            + bands;
    const uint64_t tables = detail::transformTablesBytes ((size_t) frame, 0);

    return { bytesOf<double> (length) + runMemoryNeed (length, 2, blockSize) + analysis + tables + kSmallRecordsBytes,
             tables + bands };
}

} // namespace kelvo
