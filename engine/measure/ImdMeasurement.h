#pragma once

#include "Device.h"
#include "MemoryNeed.h"
#include "ImdResult.h"

#include <vector>

namespace kelvo
{

/** Measures SMPTE IMD at `levelDb` (dBFS, peak of the two tones together): both tones whole
    numbers of cycles in N samples, played for settleSeconds and one more frame, always in
    blocks of 512; the last frame is analysed with one unwindowed FFT. The first ten
    sidebands on each side count with their excess over the noise floor of the bins around
    the carrier. A silent device gives the figures of a silent frame: zero ratio and limit,
    no sidebands, every level -300 dB. The bins within 30 spacings of the carrier must lie
    below N/2 (sample rates from 44.1 kHz up with N >= 16384). */
ImdResult measureImdSmpte (Device& device, double fs, double levelDb, int N, double settleSeconds);

/** SMPTE IMD at each of `levels` (dBFS) in order, N 16384 with 0.3 s of settling. With a
    `reference` (the identity), each level's limit rises to the reference's figure plus
    6 dB and the sidebands not 6 dB above the reference's strongest are dropped. */
std::vector<ImdResult> measureImdCurve (Device& device, double fs, const std::vector<double>& levels, Device* reference);

/** What measureImdSmpte() with these arguments needs (MemoryNeed.h). The level does not matter. */
MemoryNeed imdMemoryNeed (double fs, int N, double settleSeconds);

/** What measureImdCurve() needs at rate fs, whatever its levels (they are measured one after
    another). */
MemoryNeed imdCurveMemoryNeed (double fs);

} // namespace kelvo
