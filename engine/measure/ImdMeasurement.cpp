#include "ImdMeasurement.h"
#include "MathConstants.h"

#include "BinPower.h"
#include "BlockRunner.h"
#include "Decibels.h"
#include "DetectionFloor.h"
#include "DetectionLimits.h"
#include "LogBands.h"
#include "NoiseFloor.h"
#include "RealFft.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <utility>

namespace kelvo
{

namespace
{
    constexpr double kLowHz = 60.0;
    constexpr double kCarrierHz = 7000.0;
    constexpr int kSidebands = 10;      // sidebands counted on each side
    constexpr int kFloorSpacings = 30;  // the noise floor comes from this many spacings around the carrier
    constexpr int kZoomSpacings = 12;
    constexpr int kBlockSize = 512;
    constexpr int kSpectrumBands = 800;
    constexpr int kCurveFrame = 16384;
    constexpr double kCurveSettleSeconds = 0.3;

    /** The bins of the two tones in an N-point frame and one frame of each tone's sine,
        unscaled: the same at every level. */
    struct SmpteTones
    {
        int64_t n = 0, k1 = 1, k2 = 0;
        std::vector<double> low, high; // sin (2 pi k m / n), m = 0 ... n - 1
    };

    SmpteTones smpteTones (double fs, int N)
    {
        SmpteTones tones;
        tones.n = std::max (0, N);
        const int64_t n = tones.n;
        tones.k1 = std::max<int64_t> (1, std::llround (kLowHz * (double) n / fs));
        tones.k2 = std::llround (kCarrierHz * (double) n / fs);
        tones.low.resize ((size_t) n);
        tones.high.resize ((size_t) n);
        for (size_t i = 0; i < (size_t) n; ++i)
        {
            const double m = (double) i;
            tones.low[i] = std::sin (2.0 * kPi * (double) tones.k1 * m / (double) n);
            tones.high[i] = std::sin (2.0 * kPi * (double) tones.k2 * m / (double) n);
        }
        return tones;
    }

    /** A measurement whose carrier lies below the detection floor: every ratio relative to it
        would describe rounding, so nothing is read and both spectra are silence. */
    void readAsSilence (ImdResult& r)
    {
        r.imd = r.limit = std::numeric_limits<double>::quiet_NaN();
        r.detected = false;
        r.sides.clear();
        std::fill (r.spec_db.begin(), r.spec_db.end(), kSilentPowerDb);
        std::fill (r.zoom_db.begin(), r.zoom_db.end(), kSilentPowerDb);
    }

    /** measureImdSmpte() with the tones made already. */
    ImdResult measureWith (Device& device, double fs, double levelDb, const SmpteTones& tones, double settleSeconds)
    {
        ImdResult result;
        result.level = levelDb;
        const int64_t n = tones.n, k1 = tones.k1, k2 = tones.k2;
        result.f1 = fs * (double) k1 / (double) n;
        result.f2 = fs * (double) k2 / (double) n;

        // 4:1 in amplitude, together peaking at the level.
        const double amplitude = std::pow (10.0, levelDb / 20.0);
        const auto settle = (size_t) std::max (0.0, std::floor (settleSeconds * fs));
        std::vector<double> x (settle + (size_t) n);
        // Both tones repeat every frame: one frame is computed and the rest copied from it.
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = i < (size_t) n ? 0.8 * amplitude * tones.low[i] + 0.2 * amplitude * tones.high[i]
                                  : x[i - (size_t) n];

        // The last frame of the output is real: bins 0 ... N/2 are the whole of its spectrum.
        std::vector<std::complex<double>> spectrum ((size_t) (n / 2 + 1));
        {
            const auto outputs = run (device, x, fs, kBlockSize, 2);
            const double* frame = outputs[0].data() + (outputs[0].size() - (size_t) n);
            detail::realTransform (spectrum.data(), (size_t) n, [frame] (size_t i) { return frame[i]; });
        }

        // Bins beyond N/2 do not exist for a real signal; a sample rate too low for the carrier
        // finds nothing there rather than reading past the spectrum.
        const int64_t half = n / 2;
        auto power = [&] (int64_t k) { return k >= 0 && k <= half && k < n ? detail::binPower (spectrum[(size_t) k], k, n) : 0.0; };

        // A silent carrier must not turn every ratio into 0/0.
        const double carrier = detail::floorAt (power (k2), kSilentReference);
        const double carrierGain = std::sqrt (2.0 * power (k2)) / (0.2 * amplitude);
        result.carrier_gain_db = amplitudeDb (carrierGain);

        // Noise floor from the bins around the carrier that are neither carrier nor sideband.
        std::vector<double> noise;
        for (int64_t i = -kFloorSpacings * k1; i <= kFloorSpacings * k1; ++i)
            if (k2 + i > 0 && k2 + i <= half && i % k1 != 0)
                noise.push_back (power (k2 + i));
        const double floor = detail::noiseFloor (std::move (noise));

        double sum = 0.0;
        for (int s = 1; s <= kSidebands; ++s)
            for (int side : { -1, 1 })
            {
                const int64_t bin = k2 + side * s * k1;
                const double excess = std::max (0.0, power (bin) - floor);
                sum += excess;
                if (excess > 10.0 * floor && excess > 1e-20 * carrier)
                    result.sides.push_back ({ side * s, (double) bin * fs / (double) n, energyRelativeDb (excess, carrier) });
            }

        result.imd = std::sqrt (sum / carrier);
        result.limit = std::sqrt (3.0 * floor * 4.47213595499958 / carrier); // sqrt(20) sidebands
        result.detected = result.imd > result.limit;

        detail::logSpectrum (spectrum, (int) n, fs, carrier, result.spec_f, result.spec_db, kSpectrumBands);

        for (int64_t k = std::max<int64_t> (1, k2 - kZoomSpacings * k1); k <= k2 + kZoomSpacings * k1 && k <= half; ++k)
        {
            result.zoom_f.push_back ((double) k * fs / (double) n);
            result.zoom_db.push_back (powerDb (power (k) / carrier));
        }

        result.below_floor = levelBelowFloor (result.carrier_gain_db);
        if (result.below_floor)
            readAsSilence (result);
        return result;
    }
}

ImdResult measureImdSmpte (Device& device, double fs, double levelDb, int N, double settleSeconds)
{
    return measureWith (device, fs, levelDb, smpteTones (fs, N), settleSeconds);
}

std::vector<ImdResult> measureImdCurve (Device& device, double fs, const std::vector<double>& levels, Device* reference)
{
    std::vector<ImdResult> curve;
    curve.reserve (levels.size());
    // The tones' sines are the same at every level, for the device and the reference.
    const SmpteTones tones = smpteTones (fs, kCurveFrame);
    for (double level : levels)
    {
        ImdResult r = measureWith (device, fs, level, tones, kCurveSettleSeconds);
        if (reference != nullptr)
            limitByReference (r, measureWith (*reference, fs, level, tones, kCurveSettleSeconds));
        curve.push_back (std::move (r));
    }
    return curve;
}

MemoryNeed imdMemoryNeed (double fs, int N, double settleSeconds)
{
    const auto n = (uint64_t) std::max (0, N);
    const auto settle = (uint64_t) std::max (0.0, std::floor (settleSeconds * fs));
    const uint64_t length = settle + n;

    // The tones' sines, the signal and the device's output, the last frame's spectrum, and the
    // bands of its log spectrum (the last few sizes stay built).
    const uint64_t bands = bytesOf<int> (n / 2);
    const uint64_t tables = detail::transformTablesBytes ((size_t) n, 0);
    return { bytesOf<double> (2 * n) + bytesOf<double> (length) + runMemoryNeed (length, 2, kBlockSize)
                 + bytesOf<std::complex<double>> (n / 2 + 1) + bands + tables + kSmallRecordsBytes,
             tables + bands };
}

MemoryNeed imdCurveMemoryNeed (double fs)
{
    return imdMemoryNeed (fs, kCurveFrame, kCurveSettleSeconds);
}

} // namespace kelvo
