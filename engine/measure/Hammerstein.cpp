#include "Hammerstein.h"
#include "Decibels.h"
#include "DetectionFloor.h"
#include "DetectionLimits.h"
#include "MathConstants.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>

namespace kelvo
{

namespace
{
    using Complex = std::complex<double>;

    constexpr int kMaxOrder = 5;
    const double kNaN = std::numeric_limits<double>::quiet_NaN();

    /** (2i)^p = e^(p (ln 2 + i pi/2)). */
    Complex twoIPower (int p)
    {
        return std::exp (Complex ((double) p * kLn2, (double) p * kPi / 2.0));
    }

    double binomial (int n, int k)
    {
        double b = 1.0;
        for (int i = 1; i <= k; ++i)
            b = b * (double) (n - k + i) / (double) i;
        return b;
    }

    /** How much of kernel m reaches harmonic n (m >= n, same parity). */
    Complex coupling (int n, int m)
    {
        const int half = (m - n) / 2;
        const double sign = half % 2 == 0 ? 1.0 : -1.0;
        return sign * binomial (m, half) * twoIPower (1 - m);
    }

    double degreesOf (Complex z)
    {
        return std::atan2 (z.imag(), z.real()) * 180.0 / kPi;
    }
}

void maskHammersteinByReference (SweepResult& kernels, const SweepResult& reference)
{
    const int orders = std::min (kernels.hammer_orders, reference.hammer_orders);
    const size_t points = std::min (kernels.freqs.size(), reference.freqs.size());
    for (int k = 2; k <= orders; ++k)
    {
        const auto order = (size_t) k;
        if (order >= kernels.hammer_db.size())
            break;
        auto& db = kernels.hammer_db[order];
        auto* limit = order < kernels.hammer_limit_db.size() ? &kernels.hammer_limit_db[order] : nullptr;
        const auto* ref = order < reference.hammer_db.size() ? &reference.hammer_db[order] : nullptr;

        for (size_t i = 0; i < points && i < db.size(); ++i)
        {
            const double r = ref != nullptr && i < ref->size() && std::isfinite ((*ref)[i]) ? (*ref)[i] : kLowestShownDb;
            const double lim = std::max (kLowestShownDb, r) + kReferenceMarginDb;
            if (limit != nullptr && i < limit->size() && std::isfinite ((*limit)[i]))
                (*limit)[i] = std::max (lim, (*limit)[i]);
            if (! std::isfinite (db[i]) || ! (db[i] > lim))
                db[i] = kNaN;
        }
    }
}

namespace detail
{

void hammersteinKernels (const SpectrumBins& linear, const std::vector<HarmonicWindow>& windows, int separatedOrders,
                         double amplitude, double lowHz, double f1, double fs, bool judged, SweepResult& result)
{
    const int orders = std::min (separatedOrders, kMaxOrder);
    result.hammer_orders = orders;
    result.hammer_below_floor = false;
    const size_t points = result.freqs.size();
    const size_t rows = (size_t) std::max (0, orders + 1);
    result.hammer_db.assign (rows, std::vector<double> (points, kNaN));
    result.hammer_phase.assign (rows, std::vector<double> (points, kNaN));
    result.hammer_limit_db.assign (rows, std::vector<double> (points, kNaN));
    if (orders < 1)
        return;
    if ((int) windows.size() < orders - 1)
        return; // the windows do not match the orders: nothing can be computed

    // c(n, m) for 1 <= n <= m <= orders.
    std::array<std::array<Complex, kMaxOrder + 1>, kMaxOrder + 1> c {};
    for (int n = 1; n <= orders; ++n)
        for (int m = n; m <= orders; m += 2)
            c[(size_t) n][(size_t) m] = coupling (n, m);

    // Each kernel at every grid point where it is computed, before it is judged as a whole.
    std::vector<std::array<Complex, kMaxOrder + 1>> kernels (points);
    std::vector<std::array<bool, kMaxOrder + 1>> computed (points);
    for (size_t j = 0; j < points; ++j)
    {
        computed[j].fill (false);
        const double f = result.freqs[j];
        if (! (f <= f1 && f / orders >= 2.0 * lowHz))
            continue;

        // The harmonic responses at f, each net of the sweep's own leakage and relative to
        // what an ideal k-th power would give.
        std::array<Complex, kMaxOrder + 1> h {};
        h[1] = spectrumAt (linear, f, fs);
        bool usable = true;
        for (int k = 2; k <= orders && usable; ++k)
        {
            const auto& w = windows[(size_t) k - 2];
            const Complex ideal = spectrumAt (*w.ideal, f, fs);
            if (std::abs (ideal) < 1e-9)
                usable = false;
            else
                h[(size_t) k] = (spectrumAt (*w.measured, f, fs) - h[1] * spectrumAt (*w.leakage, f, fs)) / ideal;
        }
        if (! usable || std::abs (h[1]) == 0.0)
            continue;

        auto& g = kernels[j];
        for (int n = orders; n >= 1; --n)
        {
            Complex u = h[(size_t) n];
            for (int m = n + 2; m <= orders; m += 2)
                u -= c[(size_t) n][(size_t) m] * g[(size_t) m];
            g[(size_t) n] = u / c[(size_t) n][(size_t) n];
        }
        computed[j][1] = f <= 0.225 * fs;
        for (int n = 2; n <= orders; ++n)
            computed[j][(size_t) n] = f <= 0.45 * fs * n / (n + 1.0);
    }

    // A kernel is the branch's output relative to the drive (before the division by
    // amplitude^(n-1)): one whose mean energy over the points it was computed at lies below the
    // detection floor of a unit gain carries rounding, not a branch, and has no reading.
    std::array<bool, kMaxOrder + 1> silent {};
    int heard = 0, weighed = 0;
    for (int n = 1; n <= orders; ++n)
    {
        double energy = 0.0, count = 0.0;
        for (size_t j = 0; j < points; ++j)
            if (computed[j][(size_t) n])
            {
                energy += std::norm (kernels[j][(size_t) n]);
                count += 1.0;
            }
        if (count == 0.0)
            continue;
        ++weighed;
        silent[(size_t) n] = judged && belowFloor (energy / count, 1.0);
        heard += silent[(size_t) n] ? 0 : 1;
    }
    result.hammer_below_floor = weighed > 0 && heard == 0;

    for (size_t j = 0; j < points; ++j)
    {
        const auto& g = kernels[j];
        // The linear kernel is also read point by point, as the linear response is: where it
        // lies below the floor it is rounding.
        if (computed[j][1] && ! silent[1] && ! gainBelowFloor (std::abs (g[1])))
        {
            result.hammer_db[1][j] = amplitudeDb (std::abs (g[1]));
            result.hammer_phase[1][j] = degreesOf (g[1]);
        }
        for (int n = 2; n <= orders; ++n)
        {
            if (! computed[j][(size_t) n] || silent[(size_t) n])
                continue;
            const Complex perUnit = g[(size_t) n] / std::pow (amplitude, n - 1.0);
            result.hammer_limit_db[(size_t) n][j] = kNoLimitDb;
            result.hammer_db[(size_t) n][j] = amplitudeDb (std::abs (perUnit));
            result.hammer_phase[(size_t) n][j] = degreesOf (perUnit);
        }
    }

    if (separatedOrders < 2)
        return;

    // Show each frequency's higher orders over a fixed range below the strongest of them.
    for (size_t j = 0; j < points; ++j)
    {
        double strongest = -1e9;
        for (int n = 2; n <= orders; ++n)
            if (std::isfinite (result.hammer_db[(size_t) n][j]))
                strongest = std::max (strongest, result.hammer_db[(size_t) n][j]);
        const double range = strongest - kHammerRangeDb;

        for (int n = 2; n <= orders; ++n)
        {
            auto& limit = result.hammer_limit_db[(size_t) n][j];
            auto& db = result.hammer_db[(size_t) n][j];
            if (std::isfinite (limit))
                limit = std::max (range, kNoLimitDb);
            if (std::isfinite (db) && db < range)
            {
                db = kNaN;
                result.hammer_phase[(size_t) n][j] = kNaN;
            }
        }
    }
}

} // namespace detail
} // namespace kelvo
