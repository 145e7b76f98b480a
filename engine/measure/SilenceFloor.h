#pragma once

/** Where the summaries of a measurement stop reading an output as a signal.

    An output more than 120 dB below the input that drove it is taken as no output at all: a
    gate that has closed, a channel that carries nothing, or the difference of two chains that
    compute the same samples. Rounding a 32-bit sample moves it by up to about -138 dB of
    itself, so the difference of two chains that add the same terms in another order lies
    near -140 dB; the floor keeps a margin above that, and no effect means to pass a signal
    120 dB down. A level, latency, ratio or decay time read from such an output would describe
    rounding, so the summaries leave it undetermined instead. */
namespace kelvo
{

/** The floor as a gain in dB: output level minus input level. */
inline constexpr double kSilenceFloorDb = -120.0;

/** The same as an amplitude ratio, 10^(-120/20). */
inline constexpr double kSilenceFloorGain = 1e-6;

/** The same as an energy ratio, 10^(-120/10). */
inline constexpr double kSilenceFloorEnergy = 1e-12;

} // namespace kelvo
