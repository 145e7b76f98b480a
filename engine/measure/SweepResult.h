#pragma once

#include <vector>

namespace kelvo
{

/** What one synchronised exponential sweep tells about a device: its impulse response, the
    linear magnitude and phase response, the measured and declared latency, the total
    harmonic distortion per frequency from the separated harmonic responses, and the
    Hammerstein kernels up to order 5. Levels are amplitudeDb() (Decibels.h); points that were
    not measured are NaN. */
struct SweepResult
{
    std::vector<double> impulse_response; // channel 0, nfft samples, circular: index 0 is zero delay
    std::vector<double> freqs;            // 480 frequencies from f0 to f1, log-spaced, Hz
    std::vector<double> mag_db;           // linear response magnitude, dB
    std::vector<double> phase_deg;        // linear response phase, degrees in (-180, 180]
    double latency_measured = 0.0;        // samples, fractional, from the impulse response; NaN when
                                          // the response lies below the detection floor
    int latency_reported = 0;             // the device's reportedLatency() after the run
    std::vector<double> thd_db;           // THD relative to the fundamental, dB
    std::vector<bool> thd_valid;          // empty; filled by validateSweep()
    int hammer_orders = 0;                // highest Hammerstein order, min(separated orders, 5)
    std::vector<std::vector<double>> hammer_db;       // [order][freq]: kernel magnitude, dB
    std::vector<std::vector<double>> hammer_phase;    // [order][freq]: kernel phase, degrees
    std::vector<std::vector<double>> hammer_limit_db; // [order][freq]: display limit, dB
    std::vector<bool> below_floor;        // per frequency: the response there (or all of it) lay
                                          // below the detection floor, so it has no level,
                                          // phase or THD (NaN)
    bool response_below_floor = false;    // the whole response lay below the detection floor: no
                                          // latency and no kernels
    bool hammer_below_floor = false;      // every kernel (or the whole response) lay below the
                                          // detection floor: the set has no reading
};

} // namespace kelvo
