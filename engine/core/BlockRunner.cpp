#include "BlockRunner.h"

#include <algorithm>
#include <cassert>

namespace kelvo
{

namespace
{
    /** The float buffers handed to the device and the table of their addresses. */
    struct FloatBlocks
    {
        FloatBlocks (size_t numChannels, int blockSize)
            : data (numChannels, std::vector<float> ((size_t) blockSize)),
              ptrs (numChannels)
        {
            for (size_t ch = 0; ch < numChannels; ++ch)
                ptrs[ch] = data[ch].data();
        }

        std::vector<std::vector<float>> data;
        std::vector<float*> ptrs;
    };
}

namespace
{
    /** The loop of run(): `signal` copied to each of `numChannels` channels through `device` in
        blocks of `blockSize`. Once the device is prepared, allocate() makes room for the
        output; after each block, keep (blocks, start, n) takes what it wants of it. */
    template <typename Sample, typename Allocate, typename Keep>
    void runEveryBlock (Device& device, const std::vector<Sample>& signal, double fs, int blockSize, int numChannels,
                        Allocate&& allocate, Keep&& keep)
    {
        assert (blockSize > 0 && numChannels >= 0);
        // Out-of-contract sizes must still end the loop and stay inside the buffers.
        blockSize = std::max (1, blockSize);
        const size_t channels = (size_t) std::max (0, numChannels);

        device.prepare (fs, blockSize);

        const size_t length = signal.size();
        allocate();
        FloatBlocks blocks (channels, blockSize);

        for (size_t start = 0; start < length; start += (size_t) blockSize)
        {
            const size_t n = std::min (length - start, (size_t) blockSize);
            for (size_t ch = 0; ch < channels; ++ch)
                for (size_t i = 0; i < n; ++i)
                    blocks.data[ch][i] = (float) signal[start + i];

            device.process (blocks.ptrs.data(), (int) channels, (int) n);
            keep (blocks, start, n);
        }
    }
}

namespace
{
    /** The float blocks: one per channel, and the table of their addresses. */
    uint64_t floatBlocksBytes (int numChannels, int blockSize)
    {
        const auto channels = (uint64_t) std::max (0, numChannels);
        return channels * bytesOf<float> ((uint64_t) std::max (1, blockSize)) + bytesOf<float*> (channels);
    }
}

uint64_t runMemoryNeed (uint64_t length, int numChannels, int blockSize)
{
    return (uint64_t) std::max (0, numChannels) * bytesOf<double> (length) + floatBlocksBytes (numChannels, blockSize);
}

std::vector<std::vector<double>> run (Device& device, const std::vector<double>& signal, double fs,
                                      int blockSize, int numChannels)
{
    const size_t channels = (size_t) std::max (0, numChannels);
    std::vector<std::vector<double>> out;
    runEveryBlock (
        device, signal, fs, blockSize, numChannels,
        [&out, &signal, channels]
        {
            // Each channel sized in place: no prototype held beside the copies.
            out.resize (channels);
            for (auto& channel : out)
                channel.assign (signal.size(), 0.0);
        },
        [&out, channels] (const FloatBlocks& blocks, size_t start, size_t n)
        {
            for (size_t ch = 0; ch < channels; ++ch)
                for (size_t i = 0; i < n; ++i)
                    out[ch][start + i] = (double) blocks.data[ch][i];
        });
    return out;
}

namespace detail
{

std::vector<std::vector<double>> runBlocks (Device& device, const std::vector<std::vector<double>>& signals,
                                            double fs, const std::vector<int>& blockSizes, int maxBlock)
{
    assert (maxBlock > 0 && ! blockSizes.empty());
    maxBlock = std::max (1, maxBlock);

    device.prepare (fs, maxBlock);

    const size_t channels = signals.size();
    const size_t length = signals.empty() ? 0 : signals[0].size();
    std::vector<std::vector<double>> out (channels, std::vector<double> (length, 0.0));
    FloatBlocks blocks (channels, maxBlock);

    size_t k = 0;
    for (size_t start = 0; start < length; ++k)
    {
        // Sizes outside 1 ... maxBlock break the contract; they are clamped so that the loop
        // ends and the device is never handed more samples than it was prepared for.
        const int wanted = blockSizes.empty() ? maxBlock : blockSizes[k % blockSizes.size()];
        assert (wanted >= 1 && wanted <= maxBlock);
        const size_t n = std::min (length - start, (size_t) std::clamp (wanted, 1, maxBlock));

        for (size_t ch = 0; ch < channels; ++ch)
        {
            // A channel shorter than the first breaks the contract too; its missing samples
            // are read as silence rather than from beyond its end.
            const auto& in = signals[ch];
            for (size_t i = 0; i < n; ++i)
                blocks.data[ch][i] = start + i < in.size() ? (float) in[start + i] : 0.0f;
        }

        device.process (blocks.ptrs.data(), (int) channels, (int) n);

        for (size_t ch = 0; ch < channels; ++ch)
            for (size_t i = 0; i < n; ++i)
                out[ch][start + i] = (double) blocks.data[ch][i];

        start += n;
    }
    return out;
}

std::vector<std::vector<double>> stereo (const std::vector<double>& left, const std::vector<double>& right)
{
    return { left, right };
}

uint64_t runKeepingFirstMemoryNeed (uint64_t length, int numChannels, int blockSize)
{
    return bytesOf<double> (length) + floatBlocksBytes (numChannels, blockSize);
}

namespace
{
    template <typename Sample>
    void keepingFirst (Device& device, const std::vector<Sample>& signal, double fs, int blockSize, int numChannels,
                       std::vector<double>& first)
    {
        runEveryBlock (
            device, signal, fs, blockSize, numChannels,
            [&first, &signal] { first.assign (signal.size(), 0.0); },
            [&first, numChannels] (const FloatBlocks& blocks, size_t start, size_t n)
            {
                if (numChannels > 0)
                    for (size_t i = 0; i < n; ++i)
                        first[start + i] = (double) blocks.data[0][i];
            });
    }
}

void runKeepingFirst (Device& device, const std::vector<double>& signal, double fs, int blockSize, int numChannels,
                      std::vector<double>& first)
{
    keepingFirst (device, signal, fs, blockSize, numChannels, first);
}

void runKeepingFirst (Device& device, const std::vector<float>& signal, double fs, int blockSize, int numChannels,
                      std::vector<double>& first)
{
    keepingFirst (device, signal, fs, blockSize, numChannels, first);
}

} // namespace detail
} // namespace kelvo
