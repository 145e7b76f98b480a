#include "Fft.h"
#include "MathConstants.h"
#include "FftStages.h"
#include "WideRegisters.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif


namespace kelvo
{

namespace
{
    using detail::log2Of;
#if KELVO_FFT_AVX
    using detail::haveAvx;
#endif

    // Butterfly spans up to 2^kMaxLevels; far beyond any length that fits in memory.
    constexpr int kMaxLevels = 48;

    /** The factors of one butterfly span d = 2h: entry j holds cos(j*2pi/d) and sin(j*2pi/d)
        for j = 0 ... h-1, interleaved. A forward transform uses the conjugates. */
    struct SpanTable
    {
        std::once_flag built;
        std::unique_ptr<double[]> factors;
    };

    std::array<SpanTable, kMaxLevels>& spanTables()
    {
        static std::array<SpanTable, kMaxLevels> tables;
        return tables;
    }

    /** The factors of span 2^(level+1), built on first use. Entry 2j has the angle of entry
        j of the span below, 2j (theta / 2) = j theta exactly (halving only moves the
        exponent), so the even entries are copied from there, and only the odd ones cost a
        cosine and a sine. */
    const double* spanFactors (int level)
    {
        auto& table = spanTables()[(size_t) level];
        std::call_once (table.built, [&table, level]
        {
            const size_t h = (size_t) 1 << level;
            const double theta = kTwoPi / (double) (2 * h);
            table.factors.reset (new double[2 * h]);
            const double* below = level > 0 ? spanFactors (level - 1) : nullptr;
            for (size_t j = 0; j < h; ++j)
            {
                if (below != nullptr && j % 2 == 0)
                {
                    table.factors[2 * j] = below[j];
                    table.factors[2 * j + 1] = below[j + 1];
                    continue;
                }
                const double angle = (double) j * theta;
                table.factors[2 * j] = std::cos (angle);
                table.factors[2 * j + 1] = std::sin (angle);
            }
        });
        return table.factors.get();
    }

#if defined(__SSE2__)
    /** A complex value in one SSE2 register, real part in the low lane. */
    using Cx = __m128d;

    inline Cx load (const double* p) { return _mm_loadu_pd (p); }
    inline void store (double* p, Cx v) { _mm_storeu_pd (p, v); }

    /** b * w with the factor w = (c, s) of the table: c + i s for an inverse transform and
        its conjugate c - i s for a forward one. Both lanes of the complex product are formed
        at once; each lane gets exactly the products and the sum (or difference) of the
        textbook formula, so the results do not change. */
    template <bool Inverse>
    inline Cx times (Cx b, const double* w)
    {
        const __m128d factor = _mm_loadu_pd (w);
        const __m128d c = _mm_unpacklo_pd (factor, factor);
        const __m128d s = _mm_unpackhi_pd (factor, factor);
        const __m128d direct = _mm_mul_pd (b, c);                                  // (re c, im c)
        const __m128d crossed = _mm_mul_pd (_mm_shuffle_pd (b, b, 1), s);          // (im s, re s)
        // Negating one lane of the cross products is exact: (re c - im s, im c + re s) for
        // the factor c + i s, (re c + im s, im c - re s) for its conjugate.
        const __m128d negate = Inverse ? _mm_set_pd (0.0, -0.0) : _mm_set_pd (-0.0, 0.0);
        return _mm_add_pd (direct, _mm_xor_pd (crossed, negate));
    }

    /** One decimation-in-time butterfly on a and b: v = b * w, a = a + v, b = a - v. */
    template <bool Inverse>
    inline void butterfly (Cx& a, Cx& b, const double* w)
    {
        const __m128d v = times<Inverse> (b, w);
        const __m128d u = a;
        a = _mm_add_pd (u, v);
        b = _mm_sub_pd (u, v);
    }

    /** One decimation-in-frequency butterfly: a = a + b, b = (a - b) * w, with the factor
        taken as in butterfly(). */
    template <bool Inverse>
    inline void butterflyToBitReversed (Cx& a, Cx& b, const double* w)
    {
        const __m128d u = a, v = b;
        a = _mm_add_pd (u, v);
        b = times<Inverse> (_mm_sub_pd (u, v), w);
    }
#else
    /** A complex value as the butterflies hold it in registers. */
    struct Cx
    {
        double re, im;
    };

    inline Cx load (const double* p) { return { p[0], p[1] }; }
    inline void store (double* p, Cx v) { p[0] = v.re; p[1] = v.im; }

    /** b * w with the factor w = (c, s) of the table: c + i s for an inverse transform and
        its conjugate c - i s for a forward one. Each sum and product is the one the textbook
        complex product makes. */
    template <bool Inverse>
    inline Cx times (Cx b, const double* w)
    {
        const double c = w[0], s = w[1];
        return { Inverse ? b.re * c - b.im * s : b.re * c + b.im * s,
                 Inverse ? b.re * s + b.im * c : b.im * c - b.re * s };
    }

    /** One decimation-in-time butterfly on a and b: v = b * w, a = a + v, b = a - v. */
    template <bool Inverse>
    inline void butterfly (Cx& a, Cx& b, const double* w)
    {
        const Cx v = times<Inverse> (b, w);
        const Cx u = a;
        a = { u.re + v.re, u.im + v.im };
        b = { u.re - v.re, u.im - v.im };
    }

    /** One decimation-in-frequency butterfly: a = a + b, b = (a - b) * w, with the factor
        taken as in butterfly(). */
    template <bool Inverse>
    inline void butterflyToBitReversed (Cx& a, Cx& b, const double* w)
    {
        const Cx u = a, v = b;
        a = { u.re + v.re, u.im + v.im };
        b = times<Inverse> ({ u.re - v.re, u.im - v.im }, w);
    }
#endif

    /** butterfly() for decimation in time, butterflyToBitReversed() in frequency. */
    template <bool Inverse, bool InFrequency>
    inline void butterflyOf (Cx& a, Cx& b, const double* w)
    {
        if constexpr (InFrequency)
            butterflyToBitReversed<Inverse> (a, b, w);
        else
            butterfly<Inverse> (a, b, w);
    }

    /** One stage of span 2h over every block of x[0, n). */
    template <bool Inverse, bool InFrequency>
    void stage (double* x, size_t n, int level)
    {
        const size_t h = (size_t) 1 << level;
        const double* w = spanFactors (level);
        for (size_t s = 0; s < n; s += 2 * h)
        {
            double* p0 = x + 2 * s;
            double* p1 = p0 + 2 * h;
            for (size_t j = 0; j < h; ++j)
            {
                Cx a = load (p0 + 2 * j), b = load (p1 + 2 * j);
                butterflyOf<Inverse, InFrequency> (a, b, w + 2 * j);
                store (p0 + 2 * j, a);
                store (p1 + 2 * j, b);
            }
        }
    }

    /** The butterflies of spans 2h and 4h on four elements a quarter-block apart: span 2h
        first when decimating in time, span 4h first in frequency. */
    template <bool Inverse, bool InFrequency>
    inline void quad (Cx& a0, Cx& a1, Cx& a2, Cx& a3, const double* w1, const double* w2, const double* w2b)
    {
        if constexpr (InFrequency)
        {
            butterflyToBitReversed<Inverse> (a0, a2, w2);
            butterflyToBitReversed<Inverse> (a1, a3, w2b);
            butterflyToBitReversed<Inverse> (a0, a1, w1);
            butterflyToBitReversed<Inverse> (a2, a3, w1);
        }
        else
        {
            butterfly<Inverse> (a0, a1, w1);
            butterfly<Inverse> (a2, a3, w1);
            butterfly<Inverse> (a0, a2, w2);
            butterfly<Inverse> (a1, a3, w2b);
        }
    }

    /** The stages of spans 2h and 4h over every block of 4h elements of x[0, n) in a single
        pass: each group of four elements a quarter-block apart goes through both butterflies
        while it is in registers. The arithmetic is that of the two stages done one after the
        other. */
    template <bool Inverse, bool InFrequency>
    void stagePair (double* x, size_t n, int level)
    {
        const size_t h = (size_t) 1 << level;
        const double* w1 = spanFactors (level);
        const double* w2 = spanFactors (level + 1);
        const double* w2b = w2 + 2 * h;
        for (size_t s = 0; s < n; s += 4 * h)
        {
            double* q0 = x + 2 * s;
            double* q1 = q0 + 2 * h;
            double* q2 = q1 + 2 * h;
            double* q3 = q2 + 2 * h;
            for (size_t j = 0; j < h; ++j)
            {
                Cx a0 = load (q0 + 2 * j), a1 = load (q1 + 2 * j);
                Cx a2 = load (q2 + 2 * j), a3 = load (q3 + 2 * j);
                quad<Inverse, InFrequency> (a0, a1, a2, a3, w1 + 2 * j, w2 + 2 * j, w2b + 2 * j);
                store (q0 + 2 * j, a0);
                store (q1 + 2 * j, a1);
                store (q2 + 2 * j, a2);
                store (q3 + 2 * j, a3);
            }
        }
    }

#if KELVO_FFT_AVX
    /** times() on two complex values at once, `factors` holding their two factors as
        (c0, s0, c1, s1); every lane gets the same products and sums. */
    template <bool Inverse>
    __attribute__ ((target ("avx"))) inline __m256d timesTwo (__m256d b, __m256d factors)
    {
        const __m256d c = _mm256_movedup_pd (factors);        // (c0, c0, c1, c1)
        const __m256d s = _mm256_permute_pd (factors, 0xF);   // (s0, s0, s1, s1)
        const __m256d direct = _mm256_mul_pd (b, c);
        const __m256d crossed = _mm256_mul_pd (_mm256_permute_pd (b, 0x5), s);
        const __m256d negate = Inverse ? _mm256_set_pd (0.0, -0.0, 0.0, -0.0) : _mm256_set_pd (-0.0, 0.0, -0.0, 0.0);
        return _mm256_add_pd (direct, _mm256_xor_pd (crossed, negate));
    }

    /** butterflyOf() on two pairs at once: a and b hold two complex values each, `factors`
        their two factors. Every lane gets the same products, sums and differences, so the
        results are those of two butterflyOf() calls. */
    template <bool Inverse, bool InFrequency>
    __attribute__ ((target ("avx"))) inline void butterflyTwo (__m256d& a, __m256d& b, __m256d factors)
    {
        const __m256d u = a;
        if constexpr (InFrequency)
        {
            a = _mm256_add_pd (u, b);
            b = timesTwo<Inverse> (_mm256_sub_pd (u, b), factors);
        }
        else
        {
            const __m256d v = timesTwo<Inverse> (b, factors);
            a = _mm256_add_pd (u, v);
            b = _mm256_sub_pd (u, v);
        }
    }

    /** quad() on two groups of four at once, with the factors of each span's butterflies. */
    template <bool Inverse, bool InFrequency>
    __attribute__ ((target ("avx"))) inline void quadTwo (__m256d& a0, __m256d& a1, __m256d& a2, __m256d& a3,
                                                          __m256d w1, __m256d w2, __m256d w2b)
    {
        if constexpr (InFrequency)
        {
            butterflyTwo<Inverse, true> (a0, a2, w2);
            butterflyTwo<Inverse, true> (a1, a3, w2b);
            butterflyTwo<Inverse, true> (a0, a1, w1);
            butterflyTwo<Inverse, true> (a2, a3, w1);
        }
        else
        {
            butterflyTwo<Inverse, false> (a0, a1, w1);
            butterflyTwo<Inverse, false> (a2, a3, w1);
            butterflyTwo<Inverse, false> (a0, a2, w2);
            butterflyTwo<Inverse, false> (a1, a3, w2b);
        }
    }

    /** stagePair() for h >= 2, two neighbouring j at a time. */
    template <bool Inverse, bool InFrequency>
    __attribute__ ((target ("avx"))) void stagePairTwo (double* x, size_t n, int level)
    {
        const size_t h = (size_t) 1 << level;
        const double* w1 = spanFactors (level);
        const double* w2 = spanFactors (level + 1);
        const double* w2b = w2 + 2 * h;
        for (size_t s = 0; s < n; s += 4 * h)
        {
            double* q0 = x + 2 * s;
            double* q1 = q0 + 2 * h;
            double* q2 = q1 + 2 * h;
            double* q3 = q2 + 2 * h;
            for (size_t j = 0; j < h; j += 2)
            {
                __m256d a0 = _mm256_loadu_pd (q0 + 2 * j), a1 = _mm256_loadu_pd (q1 + 2 * j);
                __m256d a2 = _mm256_loadu_pd (q2 + 2 * j), a3 = _mm256_loadu_pd (q3 + 2 * j);
                quadTwo<Inverse, InFrequency> (a0, a1, a2, a3, _mm256_loadu_pd (w1 + 2 * j), _mm256_loadu_pd (w2 + 2 * j),
                                               _mm256_loadu_pd (w2b + 2 * j));
                _mm256_storeu_pd (q0 + 2 * j, a0);
                _mm256_storeu_pd (q1 + 2 * j, a1);
                _mm256_storeu_pd (q2 + 2 * j, a2);
                _mm256_storeu_pd (q3 + 2 * j, a3);
            }
        }
    }

    /** stagePair() at level 0 (blocks of four elements), two blocks at a time: each register
        lane holds the same element of one of the two blocks, so every lane gets the products,
        sums and differences of stagePair(). n is a multiple of 8. */
    template <bool Inverse, bool InFrequency>
    __attribute__ ((target ("avx"))) void firstStagePairTwo (double* x, size_t n)
    {
        const double* w1 = spanFactors (0);
        const double* w2 = spanFactors (1);
        const __m256d f1 = _mm256_broadcast_pd (reinterpret_cast<const __m128d*> (w1));
        const __m256d f2 = _mm256_broadcast_pd (reinterpret_cast<const __m128d*> (w2));
        const __m256d f2b = _mm256_broadcast_pd (reinterpret_cast<const __m128d*> (w2 + 2));
        for (size_t s = 0; s < n; s += 8)
        {
            double* p = x + 2 * s;
            const __m256d v0 = _mm256_loadu_pd (p), v1 = _mm256_loadu_pd (p + 4);      // block A: 0 1, 2 3
            const __m256d v2 = _mm256_loadu_pd (p + 8), v3 = _mm256_loadu_pd (p + 12); // block B: 0 1, 2 3
            __m256d a0 = _mm256_permute2f128_pd (v0, v2, 0x20), a1 = _mm256_permute2f128_pd (v0, v2, 0x31);
            __m256d a2 = _mm256_permute2f128_pd (v1, v3, 0x20), a3 = _mm256_permute2f128_pd (v1, v3, 0x31);
            quadTwo<Inverse, InFrequency> (a0, a1, a2, a3, f1, f2, f2b);
            _mm256_storeu_pd (p, _mm256_permute2f128_pd (a0, a1, 0x20));
            _mm256_storeu_pd (p + 4, _mm256_permute2f128_pd (a2, a3, 0x20));
            _mm256_storeu_pd (p + 8, _mm256_permute2f128_pd (a0, a1, 0x31));
            _mm256_storeu_pd (p + 12, _mm256_permute2f128_pd (a2, a3, 0x31));
        }
    }

#endif

    /** stagePair(), on the widest registers the processor offers. */
    template <bool Inverse, bool InFrequency>
    void joinStages (double* x, size_t n, int level)
    {
#if KELVO_FFT_AVX
        if (haveAvx() && level >= 1)
        {
            stagePairTwo<Inverse, InFrequency> (x, n, level);
            return;
        }
        if (haveAvx() && n % 8 == 0)
        {
            firstStagePairTwo<Inverse, InFrequency> (x, n);
            return;
        }
#endif
        stagePair<Inverse, InFrequency> (x, n, level);
    }

    // Blocks up to this many elements (16 KiB) are finished stage by stage while they sit in
    // the first-level cache.
    constexpr size_t kCachedBlock = 1024;

    /** Every stage of the transform of the block x[0, n) (already in bit-reversed order).
        Decimation in time lets each quarter of a block be finished on its own before the two
        stages that join the quarters, so large transforms run depth first, a cache-sized block
        at a time, and join quarters two stages per pass. Only the order of the butterflies
        differs from stage-by-stage order; each one computes the same values. */
    template <bool Inverse>
    void transformBlock (double* x, size_t n)
    {
        if (n <= kCachedBlock)
        {
            const int levels = log2Of (n);
            int level = 0;
            if (levels % 2 != 0)
                stage<Inverse, false> (x, n, level++);
            for (; level < levels; level += 2)
                joinStages<Inverse, false> (x, n, level);
            return;
        }
        const size_t quarter = n / 4;
        for (size_t q = 0; q < 4; ++q)
            transformBlock<Inverse> (x + 2 * q * quarter, quarter);
        joinStages<Inverse, false> (x, n, log2Of (quarter));
    }

    /** transformBlock() the other way round, decimating in frequency: the block x[0, n) in
        natural order, transformed into bit-reversed order. The two widest stages split the
        block into quarters that are finished on their own, depth first. */
    template <bool Inverse>
    void transformBlockToBitReversed (double* x, size_t n)
    {
        if (n <= kCachedBlock)
        {
            const int levels = log2Of (n);
            for (int level = levels - 2; level >= 0; level -= 2)
                joinStages<Inverse, true> (x, n, level);
            if (levels % 2 != 0)
                stage<Inverse, true> (x, n, 0);
            return;
        }
        const size_t quarter = n / 4;
        joinStages<Inverse, true> (x, n, log2Of (quarter));
        for (size_t q = 0; q < 4; ++q)
            transformBlockToBitReversed<Inverse> (x + 2 * q * quarter, quarter);
    }

    /** The forward transform into bit-reversed order, work on the bins, and the inverse
        transform back, walked block by block (see filterInBitReversedOrder()). Each block is
        split as the two transforms split it, into the quarters that each finishes on its own
        after (forward) or before (inverse) the two stages that join them, so every butterfly
        is the one the separate transforms make. */
    class FilterWalk
    {
    public:
        FilterWalk (double* data, const std::function<void (size_t, size_t)>& binWork) : x (data), work (binWork) {}

        /** The block [0, m): the blocks of positions below m/4, the block [m/4, m/2), and the
            mirrored halves of [m/2, m). */
        void whole (size_t m)
        {
            if (m <= kCachedBlock)
            {
                forwardLeaf (0, m);
                work (0, m);
                inverseLeaf (0, m);
                return;
            }
            const size_t q = m / 4;
            forwardJoin (0, m);
            whole (q);
            block (q, q);
            mirrored (2 * q, 3 * q, q);
            inverseJoin (0, m);
        }

    private:
        /** The block of positions [at, 2 at), whose quarters pair up from both ends. */
        void block (size_t at, size_t m)
        {
            if (m <= kCachedBlock)
            {
                forwardLeaf (at, m);
                work (at, at + m / 2);
                inverseLeaf (at, m);
                return;
            }
            const size_t q = m / 4;
            forwardJoin (at, m);
            mirrored (at, at + 3 * q, q);
            mirrored (at + q, at + 2 * q, q);
            inverseJoin (at, m);
        }

        /** [a, a + m) in the lower half of a block and [b, b + m) its mirror: quarter i of the
            one mirrors quarter 3 - i of the other. */
        void mirrored (size_t a, size_t b, size_t m)
        {
            if (m <= kCachedBlock)
            {
                forwardLeaf (a, m);
                forwardLeaf (b, m);
                work (a, a + m);
                inverseLeaf (a, m);
                inverseLeaf (b, m);
                return;
            }
            const size_t q = m / 4;
            forwardJoin (a, m);
            forwardJoin (b, m);
            for (size_t i = 0; i < 4; ++i)
                mirrored (a + i * q, b + (3 - i) * q, q);
            inverseJoin (a, m);
            inverseJoin (b, m);
        }

        void forwardLeaf (size_t at, size_t m) { transformBlockToBitReversed<false> (x + 2 * at, m); }
        void inverseLeaf (size_t at, size_t m) { transformBlock<true> (x + 2 * at, m); }
        void forwardJoin (size_t at, size_t m) { joinStages<false, true> (x + 2 * at, m, log2Of (m / 4)); }
        void inverseJoin (size_t at, size_t m) { joinStages<true, false> (x + 2 * at, m, log2Of (m / 4)); }

        double* x;
        const std::function<void (size_t, size_t)>& work;
    };
}

namespace detail
{

void filterInBitReversedOrder (std::complex<double>* data, size_t n, const std::function<void (size_t, size_t)>& work)
{
    if (n < 2)
    {
        work (0, n);
        return;
    }
    FilterWalk (reinterpret_cast<double*> (data), work).whole (n);
}

const double* twiddleFactors (int level)
{
    return spanFactors (level);
}

void fftStagesToBitReversed (std::complex<double>* data, size_t n, bool inverse)
{
    if (n < 2)
        return;
    double* x = reinterpret_cast<double*> (data);
    if (inverse)
        transformBlockToBitReversed<true> (x, n);
    else
        transformBlockToBitReversed<false> (x, n);
}

void fftStages (std::complex<double>* data, size_t n, bool inverse)
{
    if (n < 2)
        return;
    // std::complex<double> is laid out as two doubles, real part first.
    double* x = reinterpret_cast<double*> (data);
    if (inverse)
        transformBlock<true> (x, n);
    else
        transformBlock<false> (x, n);
}

} // namespace detail

void fft (std::vector<std::complex<double>>& data, bool inverse)
{
    const size_t n = data.size();
    if (n < 2)
        return;
    if ((n & (n - 1)) != 0)
        return; // not a power of two: outside the contract, left as it is

    detail::permuteBitReversed (data.data(), n);
    detail::fftStages (data.data(), n, inverse);

    if (inverse)
    {
        // Dividing by a power of two is exact, so multiplying by its inverse is the same.
        const double scale = 1.0 / (double) n;
        double* x = reinterpret_cast<double*> (data.data());
        for (size_t i = 0; i < 2 * n; ++i)
            x[i] *= scale;
    }
}

} // namespace kelvo
