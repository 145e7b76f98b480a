#pragma once

#include "Device.h"
#include "MemoryNeed.h"

#include <vector>

/** Feeds test signals through a device offline, block by block, as a plug-in host would.

    Signals are double-precision samples (full scale 1.0). Devices process floats: the samples
    are rounded to float on the way in and widened back exactly on the way out. Each call
    prepares the device first, so no state of an earlier run reaches the new one. The float
    buffers are allocated once per call, before the first block.
*/
namespace kelvo
{

/** Runs `signal`, copied to each of `numChannels` channels, through `device` in blocks of
    `blockSize` samples (the last one shorter when the length is not a multiple), after
    prepare(fs, blockSize). Returns one output sequence per channel, each as long as `signal`.
    With numChannels 0 the device is still called once per block, with no buffers. */
std::vector<std::vector<double>> run (Device& device, const std::vector<double>& signal, double fs,
                                      int blockSize, int numChannels);

/** What run() allocates for a signal of `length` samples: each of `numChannels` outputs as
    long as the signal, and the float blocks of `blockSize` handed to the device (the signal
    itself is the caller's). */
uint64_t runMemoryNeed (uint64_t length, int numChannels, int blockSize);

namespace detail
{

/** What runKeepingFirst() allocates: the kept channel's `length` samples and the float blocks. */
uint64_t runKeepingFirstMemoryNeed (uint64_t length, int numChannels, int blockSize);

/** Runs one signal per channel through `device`, after prepare(fs, maxBlock), in consecutive
    blocks whose lengths are taken from `blockSizes` in turn (starting over when the list is
    used up; the last block cut to what remains). Every size lies in 1 ... maxBlock and every
    channel is as long as the first; the length of the first sets the output length. */
std::vector<std::vector<double>> runBlocks (Device& device, const std::vector<std::vector<double>>& signals,
                                            double fs, const std::vector<int>& blockSizes, int maxBlock);

/** A two-channel signal: copies of `left` and `right`, in that order (lengths may differ). */
std::vector<std::vector<double>> stereo (const std::vector<double>& left, const std::vector<double>& right);

/** run(), keeping only the output of channel 0, in `first` (resized to the signal's length;
    a capacity reserved beforehand is kept, so that a caller can make room for what it adds).
    The device still processes `numChannels` channels; with none, `first` is silent. */
void runKeepingFirst (Device& device, const std::vector<double>& signal, double fs, int blockSize, int numChannels,
                      std::vector<double>& first);

/** runKeepingFirst() of a signal already rounded to float, as the device is handed it: the
    same output as for the doubles it was rounded from, in half their memory. */
void runKeepingFirst (Device& device, const std::vector<float>& signal, double fs, int blockSize, int numChannels,
                      std::vector<double>& first);

} // namespace detail
} // namespace kelvo
