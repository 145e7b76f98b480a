#pragma once

#include "Device.h"
#include "MemoryNeed.h"
#include "SweepResult.h"

#include <vector>

namespace kelvo
{

/** Harmonic distortion and aliasing of stepped coherent tones, one entry per tone in
    ascending frequency. Levels are amplitudeDb() (Decibels.h) of the tone analysis' ratios
    relative to the fundamental. */
struct ThdCurve
{
    std::vector<double> freqs;             // tone frequency used, Hz
    std::vector<double> thd_db;
    std::vector<double> aliasing_db;
    std::vector<double> thd_limit_db;
    std::vector<double> aliasing_limit_db;
    std::vector<bool> thd_detected;
    std::vector<bool> aliasing_detected;
    std::vector<int> harmonics_in_band;
    std::vector<bool> below_floor;         // the tone's fundamental lay below the detection floor:
                                           // its ratios and limits are undetermined
};

/** Measures tones at `pointsPerOctave` per octave from f0 to f1, plus one at 0.249 fs (its
    second harmonic just below Nyquist, the third folding back) when that lies inside the
    band, at `levelDb`. Each frame holds at least ten periods and N samples, the lowest tone's
    at least 262144 so that its harmonics are resolved; each tone is an odd number of cycles
    kept inside f0 ... f1 and plays 0.3 s before its frames. With a `reference` (the
    identity), each point's limits rise to the reference's figures plus 6 dB. */
ThdCurve measureThdCurve (Device& device, double fs, double levelDb, double f0, double f1, double pointsPerOctave,
                          int N, int blockSize, Device* reference);

/** Marks where the sweep's THD disagrees with the stepped tones: `thd_valid` gets one entry
    per sweep frequency, true unless a tone with harmonics in band disagrees, which marks
    the sweep points between its neighbouring tones false. A tone agrees when, with its THD
    detected, the sweep's THD just below its frequency lies within 1 dB of it, and otherwise
    when the sweep's THD stays below the tone's limit plus 6 dB. */
void validateSweep (SweepResult& sweep, const ThdCurve& curve);

/** What measureThdCurve() with these arguments needs (MemoryNeed.h): its largest tone, the
    first one, whose frame holds at least ten periods of f0. The level and the number of
    points do not matter. */
MemoryNeed thdCurveMemoryNeed (double fs, double f0, int N, int blockSize);

} // namespace kelvo
