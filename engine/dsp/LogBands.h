#pragma once

#include "Decibels.h"

#include <complex>
#include <vector>

namespace kelvo::detail
{

/** A peak-hold spectrum on a logarithmic frequency axis, for plotting.

    The range 20 Hz ... fs/2 is cut into `points` bands of equal log-frequency width;
    freqsOut receives their centres (Hz) and dbOut, for each band, the largest one-sided bin
    power of `spectrum` (an N-point FFT) that falls in it, in dB relative to `refPower`
    (powerDb (power / refPower); an empty band reads kSilentPowerDb). Where the bands are
    narrower than the bin spacing, empty bands between filled ones are interpolated linearly;
    bands below the first filled band and above the last stay kSilentPowerDb. A refPower
    below kSilentReference is taken as it, so a silent reference gives finite levels. Both outputs
    are replaced.
*/
void logSpectrum (const std::vector<std::complex<double>>& spectrum, int N, double fs, double refPower,
                  std::vector<double>& freqsOut, std::vector<double>& dbOut, int points);

} // namespace kelvo::detail
