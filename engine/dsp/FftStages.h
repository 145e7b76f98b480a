#pragma once

#include <complex>
#include <cstddef>
#include <functional>
#include <utility>

/** The two halves of kelvo::fft(), for callers that fold their own per-element work into the
    passes the transform makes anyway.

    fft (x, inverse) is: the bit-reversal permutation, the butterfly stages (fftStages()), and
    for the inverse a division of every element by n. A caller that must copy or compute its
    input first can write it straight to its bit-reversed place (scatterBitReversed()), and
    can apply the division where it reads the result; the values are the same, bit for bit,
    as those of the separate passes.
*/
namespace kelvo::detail
{

/** log2 of a power of two. */
inline int log2Of (size_t n)
{
    int bits = 0;
    while (((size_t) 1 << bits) < n)
        ++bits;
    return bits;
}

/** v with its lowest `bits` bits in reverse order. */
inline size_t reverseBits (size_t v, int bits)
{
    size_t r = 0;
    for (int i = 0; i < bits; ++i, v >>= 1)
        r = (r << 1) | (v & 1);
    return r;
}

/** The bit reversal of i + 1, given j, the bit reversal of i, over the bits below `top` (the
    top bit, n / 2 for n-point orders): add one at the top, carrying downwards. */
inline size_t nextReversed (size_t j, size_t top)
{
    size_t bit = top;
    while (j & bit)
    {
        j ^= bit;
        bit >>= 1;
    }
    return j | bit;
}

namespace bitreversal
{
    // Up to 2^10 elements (16 KiB) the data sits in the first-level cache, where single moves
    // cost no more than whole tiles.
    constexpr int kSimpleBits = 10;

    // Larger lengths are permuted in tiles. An index of `bits` bits is split as [a | c | d],
    // with kTileBits bits in a and in d; its reversal is [rev d | rev c | rev a]. All elements
    // sharing one middle part c form a tile of 16 x 16 elements in 16 short contiguous runs,
    // and they land, transposed, in the tile of rev c, so that every read and write touches a
    // few whole cache lines instead of one element per line.
    constexpr int kTileBits = 4;
    constexpr size_t kTile = (size_t) 1 << kTileBits;

    struct Tiles
    {
        explicit Tiles (int bits)
            : middleBits (bits - 2 * kTileBits), highShift (bits - kTileBits)
        {
            for (size_t i = 0; i < kTile; ++i)
                rev[i] = reverseBits (i, kTileBits);
        }

        size_t index (size_t a, size_t c, size_t d) const { return (a << highShift) | (c << kTileBits) | d; }

        int middleBits, highShift;
        size_t rev[kTile];
    };
}

/** out[rev(i)] = source (i) for every i in [0, n), n a power of two: `out` (n elements)
    receives the values `source` gives for natural indices, in bit-reversed order, ready for
    fftStages(). */
template <typename Source>
void scatterBitReversed (std::complex<double>* out, size_t n, Source&& source)
{
    using namespace bitreversal;
    const int bits = log2Of (n);
    if (bits <= kSimpleBits)
    {
        for (size_t i = 0, j = 0; i < n; ++i)
        {
            out[j] = source (i);
            j = nextReversed (j, n >> 1);
        }
        return;
    }

    const Tiles t (bits);
    std::complex<double> tile[kTile][kTile];
    const size_t middles = (size_t) 1 << t.middleBits;
    for (size_t c = 0; c < middles; ++c)
    {
        const size_t rc = reverseBits (c, t.middleBits);
        for (size_t a = 0; a < kTile; ++a)
            for (size_t d = 0; d < kTile; ++d)
                tile[a][d] = source (t.index (a, c, d));
        for (size_t d = 0; d < kTile; ++d)
            for (size_t a = 0; a < kTile; ++a)
                out[t.index (t.rev[d], rc, t.rev[a])] = tile[a][d];
    }
}

/** The bit-reversal permutation of x[0, n), n a power of two, in place. */
inline void permuteBitReversed (std::complex<double>* x, size_t n)
{
    using namespace bitreversal;
    const int bits = log2Of (n);
    if (bits <= kSimpleBits)
    {
        for (size_t i = 0, j = 0; i < n; ++i)
        {
            if (i < j)
                std::swap (x[i], x[j]);
            j = nextReversed (j, n >> 1);
        }
        return;
    }

    // Tiles c and rev c are read whole and written back to each other's places.
    const Tiles t (bits);
    std::complex<double> first[kTile][kTile], second[kTile][kTile];
    const size_t middles = (size_t) 1 << t.middleBits;
    for (size_t c = 0; c < middles; ++c)
    {
        const size_t rc = reverseBits (c, t.middleBits);
        if (rc < c)
            continue; // swapped together with tile rc already

        for (size_t a = 0; a < kTile; ++a)
            for (size_t d = 0; d < kTile; ++d)
            {
                first[a][d] = x[t.index (a, c, d)];
                second[a][d] = x[t.index (a, rc, d)];
            }

        // Element [a | c | d] goes to [rev d | rev c | rev a], and [a | rc | d] to
        // [rev d | c | rev a].
        for (size_t d = 0; d < kTile; ++d)
            for (size_t a = 0; a < kTile; ++a)
            {
                x[t.index (t.rev[d], rc, t.rev[a])] = first[a][d];
                x[t.index (t.rev[d], c, t.rev[a])] = second[a][d];
            }
    }
}

/** Every butterfly stage of fft() on x[0, n), n a power of two, already in bit-reversed
    order. The inverse is left undivided: its results are n times those of fft(). */
void fftStages (std::complex<double>* x, size_t n, bool inverse);

/** The same transform decimating in frequency: x[0, n) in natural order, the result left in
    bit-reversed order (permuteBitReversed() would put it in natural order), the inverse
    undivided. Within rounding the numbers of fftStages(), not bit for bit. For work done on
    a spectrum in any order of its bins and transformed back with fftStages(), it saves both
    permutations. */
void fftStagesToBitReversed (std::complex<double>* x, size_t n, bool inverse);

/** fftStagesToBitReversed (x, n, false), work on the bins in bit-reversed order, and
    fftStages (x, n, true), with the same numbers, but walked block by block, so that each
    block's bins are worked on and transformed back while they are still in the cache.

    work (from, to) is called for ranges of positions that together cover [0, n) once, each
    when its bins and those of its mirror are transformed and not yet transformed back: the
    bins of a real signal's transform pair up across the mirror, position p of the block
    [2^j, 2^(j+1)) with position 3 2^j - 1 - p. A range starting at 0 is [0, 2^k) and holds
    whole blocks; any other range lies in the lower half of one block, and it is called
    for the pairs whose lower position it holds. */
void filterInBitReversedOrder (std::complex<double>* x, size_t n, const std::function<void (size_t, size_t)>& work);

/** The factors of the butterfly span 2^(level + 1) that both transforms use: cos(j 2 pi / d)
    and sin(j 2 pi / d) for j = 0 ... d/2 - 1, interleaved, d = 2^(level + 1). Built once per
    process, on first use; a forward transform takes their conjugates. */
const double* twiddleFactors (int level);

} // namespace kelvo::detail
