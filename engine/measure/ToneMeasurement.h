#pragma once

#include "Device.h"
#include "MemoryNeed.h"
#include "ToneAnalysis.h"

#include <cstddef>
#include <vector>

namespace kelvo
{

/** Measures `device` with a coherent sine near `freq` (Hz) at `levelDb` (dBFS, peak): an odd
    number of cycles in an N-sample frame (N a power of two), played for settleSeconds and
    then two more frames, in blocks of `blockSize`. The last frame is analysed (gain,
    harmonics, aliasing, noise, limits, products); the frame before it tells whether the
    device has settled: `drift_db` is the change of the fundamental's level between the two,
    and `steady` is true below 0.01 dB. */
ToneResult measureTone (Device& device, double fs, double freq, double levelDb, int N, double settleSeconds,
                        int blockSize);

/** What measureTone() with these arguments needs (MemoryNeed.h): the signal, the device's
    output on two channels and the analysis of a frame. The frequency and level do not matter. */
MemoryNeed toneMemoryNeed (double fs, int N, double settleSeconds, int blockSize);

namespace detail
{

/** The odd number of cycles of `freq` in N samples nearest to freq N / fs: the nearest whole
    number, moved to the odd neighbour on the side of the exact value when it is even, at
    least 1. With an odd count the even harmonics never land on the odd ones' folded bins. */
int oddCycles (double freq, int N, double fs);

/** The signal measureTone() plays, settle + 2 N samples, made once for every device that
    is to hear it. */
struct ToneSignal
{
    int cycles = 1;           // the odd number of cycles in a frame
    double amplitude = 0.0;   // linear
    size_t settle = 0;        // samples before the two frames
    std::vector<double> samples;
};

ToneSignal toneSignal (double fs, double freq, double levelDb, int N, double settleSeconds);

/** measureTone() with the signal made already by toneSignal() from the same arguments. */
ToneResult measureTone (Device& device, const ToneSignal& signal, double fs, int N, int blockSize);

} // namespace detail
} // namespace kelvo
