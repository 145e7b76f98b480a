#pragma once

#include "Decibels.h"

#include <cstdint>
#include <vector>

namespace kelvo
{

/** The analysis of one coherent tone frame: a whole number of cycles of the test tone in
    the frame, so its energy lies in one FFT bin and no window is needed.

    Ratios are linear amplitude ratios relative to the fundamental. Powers are one-sided
    mean-square bin powers; F below is the noise floor, the mean noise power per bin. */
struct ToneResult
{
    /** One significant harmonic or aliased product. */
    struct Product
    {
        int n = 0;          // harmonic order
        double f = 0.0;     // frequency where it lies, Hz (its bin * fs / N)
        double db = 0.0;    // power above the floor relative to the fundamental, dB
        bool alias = false; // true for a harmonic folded back below Nyquist
    };

    double freq = 0.0;               // analysed frequency: bin * fs / N
    double amplitude = 0.0;          // amplitude of the fundamental, sqrt(2 P1)
    double gain_db = 0.0;            // amplitudeDb (amplitude / refAmplitude)
    std::vector<double> harmonics;   // by order; [0], [1] are 0; [k] = sqrt(2 max(0, P - F))
    int harmonics_in_band = 0;       // harmonics of order >= 2 below N/2
    double thd_f = 0.0;              // THD relative to the fundamental
    double thd_r = 0.0;              // THD relative to fundamental and harmonics together
    double thdn = 0.0;               // harmonics, aliases and noise relative to the fundamental
    double aliasing = 0.0;           // aliased harmonics relative to the fundamental
    double noise = 0.0;              // noise relative to the fundamental
    double thd_limit = 0.0;          // smallest THD that counts as detected
    double aliasing_limit = 0.0;     // smallest aliasing that counts as detected
    bool thd_detected = false;
    bool aliasing_detected = false;
    bool steady = true;              // set by the tone measurement
    double drift_db = 0.0;           // set by the tone measurement
    std::vector<Product> products;   // strongest first, at most 300
    std::vector<double> spec_f;      // centres of the 800 log-frequency bands, Hz
    std::vector<double> spec_db;     // band levels relative to the fundamental, dB
    double method_floor_db = kSilentPowerDb; // set by the measure command
    bool below_floor = false;                // the fundamental lay below the detection floor: the frame
                                             // was read as silence (analyzeFrame())
};

/** Analyses samples offset ... offset + N - 1 of `signal`, a tone at FFT bin `bin`, with a
    single unwindowed FFT: the fundamental, the harmonics below N/2, the harmonics folded back
    below N/2 (orders up to 3999, at most N/16 of them, each bin counted once), the noise floor
    from the median of the remaining bins, THD, THD+N, aliasing, noise, detection limits, the
    significant products and an 800-band log-frequency spectrum.

    Detection asks whether the summed excess of the product bins over the floor, P - F taken
    with its sign, lies more than three standard deviations (3 F sqrt(count)) above zero. On
    noise alone that sum averages zero, whereas the reported ratios clamp each bin at zero
    and so grow with the number of bins summed even when nothing is there.

    N is a power of two of at least 16 and 0 < bin < N/2; other values give a default result.
    Samples beyond the end of `signal` are read as silence. A frame whose fundamental lies
    below the detection floor (DetectionFloor.h) relative to refAmplitude reads as silence,
    whatever rounding it holds: amplitude 0, gain_db kSilentAmplitudeDb, every harmonic 0,
    every ratio and both limits undetermined (NaN), no products, both flags false, every band
    at kSilentPowerDb, and below_floor set, so that whoever reads the result is told rather
    than left to infer it. */
ToneResult analyzeFrame (const std::vector<double>& signal, uint64_t offset, int N, int bin, double fs,
                         double refAmplitude);

/** Whether a tone's fundamental lies below the detection floor: its ratios are undetermined
    and the tone reads as silence (analyzeFrame()'s below_floor). */
bool fundamentalBelowFloor (const ToneResult& tone);

} // namespace kelvo
