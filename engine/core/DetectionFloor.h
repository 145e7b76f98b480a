#pragma once

/** Where every measurement stops reading an output as a signal: one test, used by all of them.

    An output more than 120 dB below the stimulus that drove it is taken as no output at all:
    a gate that has closed, a channel that carries nothing, or the difference of two chains
    that compute the same samples. Rounding a 32-bit sample moves it by up to about -138 dB of
    itself, so the difference of two chains that add the same terms in another order lies
    near -140 dB; the floor keeps a margin above that, and no effect means to pass a signal
    120 dB down. A level, ratio, detection limit, latency or decay time read from such an
    output would describe rounding, so the measurements leave it undetermined instead, and a
    ratio relative to a fundamental (or carrier, or linear response) below the floor is
    undetermined for the same reason: an exact null and a near one read alike.

    An output is judged by its level, never by a single sample of it: a tone by its
    fundamental, a response by its energy against what the stimulus would leave through a unit
    gain, a swept response point by point. A reverberation spreads what it passes over seconds,
    and its largest sample lies far below its level. */
namespace kelvo
{

/** The floor as a gain in dB: output level minus the level of its stimulus. */
inline constexpr double kSilenceFloorDb = -120.0;

/** The same as an amplitude ratio, 10^(-120/20). */
inline constexpr double kSilenceFloorGain = 1e-6;

/** The same as an energy (or power) ratio, 10^(-120/10). */
inline constexpr double kSilenceFloorEnergy = 1e-12;

/** Whether an output of energy (or mean power) `output` lies below the floor of a stimulus
    of `stimulus`, in the same unit. An output that is not a number is no level at all, not
    silence: it is never below the floor, so that a broken reading stays visible as one. */
inline bool belowFloor (double output, double stimulus)
{
    return output < kSilenceFloorEnergy * stimulus;
}

/** The same for an amplitude ratio of output to stimulus. */
inline bool gainBelowFloor (double ratio)
{
    return ratio < kSilenceFloorGain;
}

/** The same for a gain in dB: output level minus stimulus level. */
inline bool levelBelowFloor (double gainDb)
{
    return gainDb < kSilenceFloorDb;
}

} // namespace kelvo
