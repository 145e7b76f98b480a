#pragma once

#include "Device.h"
#include "MemoryNeed.h"

#include <cstdint>
#include <vector>

/** An oscilloscope view of a device: two periods of a test waveform before and after it,
    the output shifted back by the device's latency so that the two traces line up. */
namespace kelvo
{

/** Test waveforms of the scope. Any other value gives a silent test signal. */
enum class Wave : int32_t
{
    sine = 0,
    square = 1,
    saw = 2,
    triangle = 3,
};

/** Two periods of the input and of the aligned output. */
struct ScopeResult
{
    std::vector<double> in;  // two periods of the input, from phase 0 of the waveform
    std::vector<double> out; // output channel 0 over the same two periods, shifted by the latency
    int32_t period = 0;      // one period, samples
};

/** Plays `wave` at `freq` (one period = round(fs / freq) samples, at least 9, else 8) and
    `levelDb` dBFS peak through `device` in blocks of `blockSize` on two channels, lets it
    settle for about half a second, and returns the two periods that follow, with the output
    read `latency` samples later. The latency may be negative (a device that only cancels,
    such as the difference of two equal chains, measures a large negative one); output that
    would lie before the start of the signal reads as silence. freq must be positive. */
ScopeResult measureScope (Device& device, double fs, Wave wave, double freq, double levelDb, int latency,
                          int blockSize);

/** What measureScope() with these arguments needs (MemoryNeed.h): the signal, which grows
    with a positive latency, and the device's output. The wave and the level do not matter. */
MemoryNeed scopeMemoryNeed (double fs, double freq, int latency, int blockSize);

} // namespace kelvo
