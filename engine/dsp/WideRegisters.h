#pragma once

/** Whether the transforms may run their two-lane code: where the compiler can build single
    functions for AVX (KELVO_FFT_AVX), they use it when the processor has it, two complex
    values per instruction; otherwise SSE2 (or plain code) serves. Each lane does the
    arithmetic of the one-lane code, so the numbers are the same either way. */
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
 #include <immintrin.h>
 #define KELVO_FFT_AVX 1
#else
 #define KELVO_FFT_AVX 0
#endif

#if KELVO_FFT_AVX
namespace kelvo::detail
{

/** The processor runs AVX instructions (asked once). */
inline bool haveAvx()
{
    static const bool avx = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx") != 0;
    }();
    return avx;
}

} // namespace kelvo::detail
#endif
