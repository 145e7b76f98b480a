#pragma once

#include <vector>

namespace kelvo
{

/** One SMPTE intermodulation measurement: a 60 Hz and a 7 kHz tone, 4:1 in amplitude, and
    the sidebands the device puts around the 7 kHz carrier. Ratios are linear amplitude
    ratios relative to the carrier. A carrier below the detection floor (DetectionFloor.h)
    leaves every ratio and the limit undetermined (NaN), no sideband, and both spectra at
    -300 dB: a near null reads as an exact one. */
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
    double carrier_gain_db = 0.0;        // the carrier's level relative to the 7 kHz tone played, dB
    bool below_floor = false;            // the carrier lay below the detection floor: every ratio,
                                         // the limit and the spectra read as silence
};

/** Whether the carrier of a measurement lies below the detection floor (its below_floor). */
inline bool carrierBelowFloor (const ImdResult& r)
{
    return r.below_floor;
}

} // namespace kelvo
