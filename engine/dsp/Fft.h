#pragma once

#include <complex>
#include <vector>

namespace kelvo
{

/** In-place radix-2 FFT of a power-of-two length (lengths 0 and 1 are left as they are).

    Forward (inverse false) computes X[k] = sum x[j] e^(-2 pi i jk/n), unscaled; the inverse
    uses the opposite sign and divides every element by n, so a forward transform followed by
    an inverse one returns the input within rounding.

    Every twiddle factor is the cosine and sine of its own angle, never a product of earlier
    factors, so the error does not grow with the size. The factors of each butterfly span are
    computed once per process, on first use, and shared by all later transforms (safely from
    several threads); the transform itself allocates nothing. Each butterfly computes exactly
    the products and sums of the textbook formula, so the results are the same bit for bit
    whatever instructions the processor offers (with AVX, two butterflies run at once). A
    length that is not a power of two breaks the contract and is left unchanged.
*/
void fft (std::vector<std::complex<double>>& data, bool inverse);

} // namespace kelvo
