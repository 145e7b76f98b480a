#include "ToneAnalysis.h"

#include "BinPower.h"
#include "Decibels.h"
#include "DetectionFloor.h"
#include "LogBands.h"
#include "NoiseFloor.h"
#include "PowerOfTwo.h"
#include "RealFft.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <utility>

namespace kelvo
{

namespace
{
    constexpr int kHighestAliasOrder = 3999;
    constexpr size_t kMaxProducts = 300;
    constexpr int kSpectrumBands = 800;

    /** A harmonic or aliased product: its order, the bin where it lies and that bin's power. */
    struct Listed
    {
        int order;
        int64_t bin;
        double power;
    };

    /** Sums of the bins' excess over the floor F: clamped at zero per bin (what is reported)
        and signed (what decides detection: it averages zero on noise alone). */
    struct Excess
    {
        double clamped = 0.0;
        double signedSum = 0.0;
    };

    Excess excessOver (const std::vector<Listed>& listed, double floor)
    {
        Excess e;
        for (const auto& l : listed)
        {
            e.clamped += std::max (0.0, l.power - floor);
            e.signedSum += l.power - floor;
        }
        return e;
    }

    /** Whether a signed excess lies beyond three standard deviations of the noise-only sum of
        `count` bins: each noise bin's power spreads by F around F. */
    bool detected (double signedExcess, double floor, size_t count)
    {
        return signedExcess > 3.0 * floor * std::sqrt (std::max (1.0, (double) count));
    }

    /** The frame as silence: no fundamental, no harmonics, every ratio and limit
        undetermined (each would be relative to nothing), no products, every band empty. */
    void readAsSilence (ToneResult& r)
    {
        constexpr double kUndetermined = std::numeric_limits<double>::quiet_NaN();
        r.amplitude = 0.0;
        r.gain_db = kSilentAmplitudeDb;
        std::fill (r.harmonics.begin(), r.harmonics.end(), 0.0);
        r.thd_f = r.thd_r = r.thdn = r.aliasing = r.noise = kUndetermined;
        r.thd_limit = r.aliasing_limit = kUndetermined;
        r.thd_detected = r.aliasing_detected = false;
        r.products.clear();
        std::fill (r.spec_db.begin(), r.spec_db.end(), kSilentPowerDb);
        r.below_floor = true;
    }
}

bool fundamentalBelowFloor (const ToneResult& tone)
{
    return tone.below_floor;
}

ToneResult analyzeFrame (const std::vector<double>& signal, uint64_t offset, int N, int bin, double fs,
                         double refAmplitude)
{
    ToneResult result;
    if (N < 16 || ! isPowerOfTwo (N) || bin <= 0 || bin >= N / 2)
        return result;

    const int64_t n = N;
    const int64_t half = n / 2;

    // The frame is real: bins 0 ... N/2 are the whole of its spectrum.
    std::vector<std::complex<double>> spectrum ((size_t) half + 1);
    const size_t available = offset < signal.size() ? (size_t) (signal.size() - offset) : 0;
    const double* frame = signal.data() + (available > 0 ? offset : 0);
    detail::realTransform (spectrum.data(), (size_t) N, [frame, available] (size_t i)
    {
        return i < available ? frame[i] : 0.0;
    });

    auto power = [&] (int64_t k) { return detail::binPower (spectrum[(size_t) k], k, n); };

    const double p1 = power (bin);
    result.freq = (double) bin * fs / (double) N;
    result.amplitude = std::sqrt (2.0 * p1);
    result.gain_db = amplitudeDb (result.amplitude / refAmplitude);

    // Bins 0 ... N/2 that belong to DC, the tone or a product; the rest is noise.
    std::vector<char> marked ((size_t) half + 1, 0);
    marked[0] = 1;
    marked[(size_t) bin] = 1;

    std::vector<Listed> harmonics;
    for (int k = 2; (int64_t) k * bin < half; ++k)
    {
        const int64_t b = (int64_t) k * bin;
        marked[(size_t) b] = 1;
        harmonics.push_back ({ k, b, power (b) });
    }
    const int inBand = (int) harmonics.size();
    result.harmonics_in_band = inBand;

    // Harmonics above N/2 fold back; each is searched where it lands, skipping bins already
    // taken, and the search is bounded so that a low tone stays cheap.
    std::vector<Listed> aliases;
    if (half >= 8 && inBand <= kHighestAliasOrder - 2)
    {
        const size_t maxAliases = (size_t) (half / 8);
        for (int k = inBand + 2; k <= kHighestAliasOrder && aliases.size() < maxAliases; ++k)
        {
            const int64_t r = ((int64_t) k * bin) % n;
            const int64_t folded = r > half ? n - r : r;
            if (marked[(size_t) folded])
                continue;
            marked[(size_t) folded] = 1;
            aliases.push_back ({ k, folded, power (folded) });
        }
    }

    // Noise floor: the mean power of a bin of noise, read from every bin no tone marked.
    std::vector<double> noiseBins;
    noiseBins.reserve ((size_t) half);
    double noiseSum = 0.0;
    for (int64_t k = 1; k <= half; ++k)
        if (! marked[(size_t) k])
        {
            noiseBins.push_back (power (k));
            noiseSum += noiseBins.back();
        }
    const double floor = detail::noiseFloor (std::move (noiseBins));

    result.harmonics.assign ((size_t) inBand + 2, 0.0);
    for (const auto& h : harmonics)
        result.harmonics[(size_t) h.order] = std::sqrt (2.0 * std::max (0.0, h.power - floor));

    const Excess h = excessOver (harmonics, floor);
    const Excess a = excessOver (aliases, floor);
    const double noisePower = (double) (inBand + (int) aliases.size()) * floor + noiseSum;

    const double j = std::sqrt (detail::floorAt (p1, kSilentReference));
    result.thd_f = std::sqrt (h.clamped) / j;
    // Silence has neither harmonics nor a fundamental: no distortion rather than 0/0.
    const double total = h.clamped + p1;
    result.thd_r = total == 0.0 ? 0.0 : std::sqrt (h.clamped / total);
    result.thdn = std::sqrt (h.clamped + a.clamped + noisePower) / j;
    result.aliasing = std::sqrt (a.clamped) / j;
    result.noise = std::sqrt (noisePower) / j;
    result.thd_limit = std::sqrt (3.0 * floor * std::sqrt (std::max (1.0, (double) inBand))) / j;
    result.aliasing_limit = std::sqrt (3.0 * floor * std::sqrt (std::max (1.0, (double) aliases.size()))) / j;
    result.thd_detected = inBand > 0 && detected (h.signedSum, floor, harmonics.size());
    result.aliasing_detected = detected (a.signedSum, floor, aliases.size());

    // Products well above the floor (and above the resolution of the fundamental).
    const double threshold = std::max (1e-20 * p1, 10.0 * floor);
    auto addProducts = [&] (const std::vector<Listed>& listed, bool alias)
    {
        for (const auto& l : listed)
        {
            const double e = l.power - floor;
            if (e > threshold)
                result.products.push_back ({ l.order, (double) l.bin * fs / (double) N, energyRelativeDb (e, p1),
                                             alias });
        }
    };
    addProducts (harmonics, false);
    addProducts (aliases, true);
    std::stable_sort (result.products.begin(), result.products.end(),
                      [] (const ToneResult::Product& x, const ToneResult::Product& y) { return x.db > y.db; });
    if (result.products.size() > kMaxProducts)
        result.products.resize (kMaxProducts);

    detail::logSpectrum (spectrum, N, fs, p1, result.spec_f, result.spec_db, kSpectrumBands);

    // A fundamental below the detection floor is no tone: every ratio would be relative to
    // rounding, so a near null reads exactly as an exact one.
    if (belowFloor (p1, refAmplitude * refAmplitude / 2.0))
        readAsSilence (result);
    return result;
}

} // namespace kelvo
