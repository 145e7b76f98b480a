#pragma once

#include "Device.h"

#include <vector>

namespace kelvo
{

/** One SMPTE intermodulation measurement: a 60 Hz and a 7 kHz tone, 4:1 in amplitude, and
    the sidebands the device puts around the 7 kHz carrier. Ratios are linear amplitude
    ratios relative to the carrier. */
struct ImdResult
{
    /** One significant sideband. */
    struct Side
    {
        int n = 0;       // -1 ... -10 below the carrier, +1 ... +10 above it
        double f = 0.0;  // Hz
        double db = 0.0; // power above the floor relative to the carrier, dB
    };

    double f1 = 0.0;    // low tone frequency used (its bin * fs / N), Hz
    double f2 = 0.0;    // carrier frequency used, Hz
    double level = 0.0; // the level asked for, dBFS
    double imd = 0.0;   // sqrt(sideband power / carrier power)
    double limit = 0.0; // smallest ratio that counts as detected
    bool detected = false;
    std::vector<Side> sides;
    std::vector<double> spec_f, spec_db; // 800-band log-frequency spectrum relative to the carrier
    std::vector<double> zoom_f, zoom_db; // every bin within 12 low-tone spacings of the carrier, dB
};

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

} // namespace kelvo
