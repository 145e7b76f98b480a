#include "IrMeasurement.h"
#include "MathConstants.h"
#include "DetectionFloor.h"

#include "BinPower.h"
#include "Decibels.h"
#include "SweepMeasurement.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kelvo
{

namespace
{
    constexpr double kTwoQ = 2.8284271247461903; // 2 Q of a one-octave band, Q = sqrt 2
    constexpr std::array<double, 7> kBandCentres { 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0 };

    constexpr double kFitStartDb = -5.0;  // the direct sound and early reflections lie above
    constexpr double kT30EndDb = -35.0;
    constexpr double kT20EndDb = -25.0;
    constexpr double kFloorMargin = 3.16; // a window 5 dB above the noise floor counts as reaching it
    constexpr double kUsableRange = 1e-14; // a floor more than 140 dB down is not worth cutting at
    constexpr uint64_t kUncutWindows = 5;  // the first 60 ms are never cut

    // The sweep the response comes from: 20 Hz to 20 kHz in 4 s, two harmonics separated.
    constexpr double kSweepF0 = 20.0, kSweepF1 = 20000.0, kSweepSeconds = 4.0;
    constexpr int kSweepHarmonics = 2;

    /** seconds * fs as a whole number of samples, at least 1: at sample rates below a few
        hundred hertz the 5 ms and 10 ms windows would otherwise be empty. */
    uint64_t windowOf (double seconds, double fs)
    {
        const double n = seconds * fs;
        return n >= 1.0 ? (uint64_t) n : 1;
    }

    /** A line fitted to a decay curve: its slope in dB per second and how far the points stray
        from it, as the non-linearity 1000 (1 - r^2) in per mille (r their correlation). */
    struct DecayFit
    {
        double slope = 0.0;
        double nonLinearity = 0.0;
    };

    /** The least-squares line of level against time over the points from the first at or below
        -5 dB up to (not including) the first at or below `endDb`, and how straight the curve
        runs through that range. None when the curve never reaches `endDb` or fewer than three
        points lie before it. */
    bool fitDecay (const DecayCurve& c, double endDb, DecayFit& fit)
    {
        size_t first = c.t.size(), end = c.t.size();
        double n = 0.0, st = 0.0, sl = 0.0, stt = 0.0, stl = 0.0;
        bool reachedEnd = false;
        for (size_t i = 0; i < c.t.size(); ++i)
        {
            const double level = c.edc_db[i];
            if (level <= endDb)
            {
                reachedEnd = true;
                end = i;
                break;
            }
            if (level <= kFitStartDb)
            {
                first = std::min (first, i);
                n += 1.0;
                st += c.t[i];
                sl += level;
                stt += c.t[i] * c.t[i];
                stl += c.t[i] * level;
            }
        }
        if (! reachedEnd || n < 3.0)
            return false;
        fit.slope = (n * stl - st * sl) / (n * stt - st * st);

        // How straight the decay is, over the fitted points and the point that ends the range:
        // a curve that sits level and then drops past the end between two points fits a flat
        // line through the level points alone. The correlation is summed about the means: the
        // plain sums of squares cancel to rounding noise on a curve that hardly moves.
        double mt = 0.0, ml = 0.0, count = 0.0;
        for (size_t i = first; i <= end; ++i)
        {
            mt += c.t[i];
            ml += c.edc_db[i];
            count += 1.0;
        }
        mt /= count;
        ml /= count;
        double sxy = 0.0, sxx = 0.0, syy = 0.0;
        for (size_t i = first; i <= end; ++i)
        {
            const double dt = c.t[i] - mt, dl = c.edc_db[i] - ml;
            sxy += dt * dl;
            sxx += dt * dt;
            syy += dl * dl;
        }
        fit.nonLinearity = syy > 0.0 && sxx > 0.0 ? 1000.0 * (1.0 - sxy * sxy / (sxx * syy)) : 1000.0;
        return true;
    }

    /** A decay that strays further than this from its line is no single exponential decay (a
        lone echo, a gated tail, a double slope), and a reverberation time extrapolated from it
        would describe nothing: the limit above which a decay counts as curved. */
    constexpr double kMaxNonLinearity = 10.0; // per mille

    /** The RT60 of a fit that falls and lies close to its line. */
    bool usable (const DecayFit& fit)
    {
        return fit.slope < 0.0 && fit.nonLinearity <= kMaxNonLinearity;
    }

    /** A one-octave band-pass biquad with 0 dB at its centre, transposed direct form II. */
    class OctaveBand
    {
    public:
        OctaveBand (double centre, double fs)
        {
            const double w = 2.0 * kPi * centre / fs;
            const double alpha = std::sin (w) / kTwoQ;
            b0 = alpha / (1.0 + alpha);
            b2 = -alpha / (1.0 + alpha);
            a1 = -2.0 * std::cos (w) / (1.0 + alpha);
            a2 = (1.0 - alpha) / (1.0 + alpha);
        }

        std::vector<double> filter (const std::vector<double>& x)
        {
            std::vector<double> y (x.size());
            double s1 = 0.0, s2 = 0.0;
            for (size_t i = 0; i < x.size(); ++i)
            {
                const double out = b0 * x[i] + s1;
                s1 = -a1 * out + s2; // b1 is 0
                s2 = b2 * x[i] - a2 * out;
                y[i] = out;
            }
            return y;
        }

    private:
        double b0 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    /** Where the response reaches its noise floor, in samples (n when it never does). */
    uint64_t truncationPoint (const std::vector<double>& h, double fs, double noise, double peak)
    {
        const auto n = (uint64_t) h.size();
        const uint64_t w = windowOf (0.01, fs);
        if (n <= w || ! (noise > kUsableRange * peak * peak))
            return n;
        for (uint64_t k = 0; (k + 1) * w < n; ++k)
        {
            if (k <= kUncutWindows)
                continue;
            double energy = 0.0;
            for (uint64_t j = k * w; j < (k + 1) * w; ++j)
                energy += h[j] * h[j];
            if (energy / (double) w < kFloorMargin * noise)
                return k * w;
        }
        return n;
    }
}

namespace detail
{

DecayCurve schroeder (const std::vector<double>& response, double fs, uint64_t limit, double band)
{
    DecayCurve c;
    c.band = band;
    const uint64_t m = std::min ((uint64_t) response.size(), limit);
    if (m == 0)
        return c;

    // Summed from the end, the small late terms are added before the large early ones.
    std::vector<double> remaining (m + 1, 0.0);
    for (uint64_t i = m; i-- > 0;)
        remaining[i] = remaining[i + 1] + response[i] * response[i];

    const double total = floorAt (remaining[0], kSilentReference);
    const uint64_t step = windowOf (0.01, fs);
    for (uint64_t k = 0; k < m; k += step)
    {
        c.t.push_back ((double) k / fs);
        c.edc_db.push_back (energyDb (remaining[k] / total));
    }

    DecayFit fit;
    if (c.edc_db[0] > kT30EndDb && fitDecay (c, kT30EndDb, fit) && usable (fit))
    {
        c.rt60 = -60.0 / fit.slope;
        c.rt_from = 30;
    }
    else if (c.edc_db[0] > kT20EndDb && fitDecay (c, kT20EndDb, fit) && usable (fit))
    {
        c.rt60 = -60.0 / fit.slope;
        c.rt_from = 20;
    }
    return c;
}

} // namespace detail

IrResult measureIr (Device& device, double fs, double levelDb, double tailSeconds, int blockSize)
{
    // Only the response is read: the sweep's spectra, which for a long tail would cost several
    // times the response, are not made.
    SweepResult sweep = measureSweepResponse (device, fs, levelDb, kSweepF0, kSweepF1, kSweepSeconds, tailSeconds,
                                              kSweepHarmonics, blockSize, 0.0);

    IrResult r;
    r.fs = fs;
    r.length = tailSeconds;
    r.latency = sweep.latency_measured;
    // A response blown up to infinity can leave the latency undefined; it is then read from
    // zero delay rather than from an undefined integer.
    const long long latency = std::isfinite (r.latency) ? std::llround (r.latency) : 0;

    const double span = tailSeconds * fs;
    const uint64_t n = span >= 1.0 ? (uint64_t) span : 0;
    std::vector<double> h;
    uint64_t cut = 0;
    const auto& R = sweep.impulse_response;
    if (n > 0 && ! R.empty())
    {
        // The response from the latency on; a negative latency reads the lags before zero
        // from the end of the circular response.
        const auto M = (long long) R.size();
        h.resize (n);
        long long at = latency % M;
        if (at < 0)
            at += M;
        for (uint64_t i = 0; i < n; ++i)
        {
            h[i] = R[(size_t) at];
            if (++at == M)
                at = 0;
        }
        // The whole circular response is no longer needed once its stretch is copied out.
        std::vector<double>().swap (sweep.impulse_response);

        // The floor is the mean energy of the last tenth, where a decaying response has gone.
        const uint64_t q = n / 10;
        double noise = 0.0;
        for (uint64_t i = n - q; i < n; ++i)
            noise += h[i] * h[i];
        noise = q > 0 ? noise / (double) q : 0.0;
        double peak = kSilentReference, energy = 0.0;
        for (double v : h)
        {
            peak = std::max (peak, std::abs (v));
            energy += v * v;
        }

        // A response below the detection floor is rounding, not a decay: it is read as
        // silence, so that neither its envelope nor a reverberation time is taken from its
        // noise. It is judged by its energy against what a unit gain leaves, not by its largest
        // sample: a reverberation spreads what it passes over seconds.
        r.below_floor = belowFloor (energy, unitResponseEnergy (fs, kSweepF0, kSweepF1, kSweepSeconds, tailSeconds,
                                                                kSweepHarmonics, 0.0));
        if (r.below_floor)
        {
            std::fill (h.begin(), h.end(), 0.0);
            noise = 0.0;
            peak = kSilentReference;
        }

        cut = truncationPoint (h, fs, noise, peak);
        r.trunc = (double) cut / fs;

        const uint64_t e = windowOf (0.005, fs);
        for (uint64_t s = 0; s < n; s += e)
        {
            double p = 0.0;
            for (uint64_t j = s; j < std::min (s + e, n); ++j)
                p = std::max (p, std::abs (h[j]));
            r.env_t.push_back ((double) s / fs);
            r.env_db.push_back (amplitudeDb (p / peak));
        }
    }

    r.broad = detail::schroeder (h, fs, cut, 0.0);
    for (double centre : kBandCentres)
    {
        OctaveBand band (centre, fs);
        r.bands.push_back (detail::schroeder (band.filter (h), fs, cut, centre));
    }
    return r;
}

MemoryNeed irMemoryNeed (double fs, double tailSeconds, int blockSize)
{
    const MemoryNeed response = sweepResponseMemoryNeed (fs, kSweepF0, kSweepF1, kSweepSeconds, tailSeconds,
                                                         kSweepHarmonics, blockSize, 0.0);
    const uint64_t full = bytesOf<double> (sweepResponseLength (fs, kSweepF0, kSweepF1, kSweepSeconds, tailSeconds,
                                                                kSweepHarmonics, 0.0));
    const double span = tailSeconds * fs;
    const uint64_t n = span >= 1.0 ? (uint64_t) span : 0;

    // The stretch is copied out of the whole response; then a band's filtered copy and its
    // remaining energies are made beside it, one band at a time.
    const uint64_t stretch = bytesOf<double> (n);
    const uint64_t analysing = std::max (full, stretch + bytesOf<double> (n + 1));

    // The envelope's windows and the eight decay curves, all grown point by point.
    const uint64_t envelope = 2 * grownBytesOf<double> (n / windowOf (0.005, fs) + 1);
    const uint64_t curves = 8 * 2 * grownBytesOf<double> (n / windowOf (0.01, fs) + 1);

    const uint64_t afterwards = response.kept + stretch + analysing + envelope + curves + kSmallRecordsBytes;
    return { std::max (response.peak, afterwards), response.kept };
}

} // namespace kelvo
