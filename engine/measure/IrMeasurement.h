#pragma once

#include "DetectionFloor.h"
#include "Device.h"
#include "MemoryNeed.h"

#include <cstdint>
#include <vector>

/** The impulse response of a device as a room acoustician reads it: where it sinks into its
    noise floor, its amplitude envelope, and its energy decay with the reverberation time,
    broadband and in seven octave bands.

    Levels are floored (Decibels.h): the envelope is an amplitude ratio, amplitudeDb(), so a
    silent window reads kSilentAmplitudeDb like every other amplitude level of the engine; the
    decay is an energy ratio, energyDb(), so silence reads kSilentPowerDb. A time or RT60 that
    cannot be determined is -1. */
namespace kelvo
{

/** One energy decay curve (Schroeder backward integration) and the RT60 fitted to it. */
struct DecayCurve
{
    std::vector<double> t;      // time of each point from the start of the response, s (every 10 ms)
    std::vector<double> edc_db; // energy remaining after t relative to the total, dB (0 at the first point)
    double rt60 = -1.0;         // time to decay by 60 dB, extrapolated from the fit, s; -1 when undetermined
    int32_t rt_from = 0;        // 30: fitted over -5 ... -35 dB, 20: over -5 ... -25 dB, 0: undetermined
    double band = 0.0;          // centre of the octave band, Hz; 0 for the broadband curve
};

/** What measureIr() finds. */
struct IrResult
{
    double fs = 0.0;             // sample rate, Hz
    double length = 0.0;         // analysed length of the response, s
    double latency = 0.0;        // the device's measured latency, samples, fractional
    std::vector<double> env_t;   // start of each 5 ms envelope window, s
    std::vector<double> env_db;  // peak of each window relative to the peak of the response, dB
    DecayCurve broad;            // broadband decay
    std::vector<DecayCurve> bands; // octave bands 125 Hz ... 8 kHz, ascending
    double trunc = 0.0;          // where the response reaches its noise floor, s (`length` when it never does)
    bool below_floor = false;    // the response's energy lay below the detection floor: it
                                 // was analysed as silence
};

/** Measures the linear impulse response of `device` with the swept sine of the sweep
    measurement (20 Hz ... 20 kHz in 4 s at `levelDb` dBFS, then `tailSeconds` of silence) and
    analyses `tailSeconds` of it from the measured latency on.

    The response is cut where a 10 ms window's mean energy falls below 3.16 times (5 dB above)
    the noise floor, the mean energy of its last tenth; never within the first 60 ms, and not
    at all when the floor lies more than 140 dB under the peak. The decays are integrated up
    to that point; each octave band is filtered from the whole response first, so the filter
    has rung in and out before the cut. A response whose energy over the analysed stretch lies
    below the detection floor (DetectionFloor.h) of what a device of unit gain leaves
    (unitResponseEnergy()) is analysed as silence. The work is that of one sweep measurement plus
    seven biquads over the response. */
IrResult measureIr (Device& device, double fs, double levelDb, double tailSeconds, int blockSize);

/** What measureIr() with these arguments needs (MemoryNeed.h): the sweep's response, then the
    analysed stretch of it with one band's filtered copy at a time. */
MemoryNeed irMemoryNeed (double fs, double tailSeconds, int blockSize);

/** Whether the response lay below the detection floor and was analysed as silence (its
    below_floor): its decay starts at the energy floor (kSilentPowerDb) instead of at 0 dB. */
inline bool responseBelowFloor (const IrResult& ir)
{
    return ir.below_floor;
}

namespace detail
{

/** The Schroeder decay of the first min(limit, size) samples of `response`: the energy that
    remains after each 10 ms step relative to the total, and the RT60 from a least-squares
    line over the points between -5 and -35 dB (T30), or, when the curve does not reach
    -35 dB, between -5 and -25 dB (T20). A fit needs the curve to reach its lower end and at
    least three points on the way, must fall, and must lie close to a straight line: a
    non-linearity 1000 (1 - r^2) above 10 per mille (r the correlation of level and time over
    the fitted points and the point that ends the range) marks a curve that is no single decay,
    such as a lone echo. Otherwise rt60 stays -1. `band` is copied into the curve. */
DecayCurve schroeder (const std::vector<double>& response, double fs, uint64_t limit, double band);

} // namespace detail
} // namespace kelvo
