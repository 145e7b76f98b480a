#include "LogBands.h"

#include "BinPower.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <utility>

namespace kelvo::detail
{

namespace
{
    constexpr double kLn20 = 2.995732273553991; // ln 20: the lowest band edge, Hz

    /** The band of each bin k = 1 ... N/2 - 1 of an N-point spectrum at rate fs on an axis of
        `points` bands (entry k; -1 below 20 Hz, and for bin 0). It depends on nothing but
        those three, and a run analyses many frames of a few sizes: each combination is worked
        out once (a logarithm per bin) and kept, the last few of them. */
    std::shared_ptr<const std::vector<int>> bandsOfBins (int N, double fs, int points)
    {
        struct Key
        {
            int N;
            double fs;
            int points;
            bool operator== (const Key& o) const { return N == o.N && fs == o.fs && points == o.points; }
        };
        constexpr size_t kKept = 8;
        static std::mutex lock;
        static std::vector<std::pair<Key, std::shared_ptr<const std::vector<int>>>> kept;

        const Key key { N, fs, points };
        {
            const std::lock_guard<std::mutex> guard (lock);
            for (const auto& [k, bands] : kept)
                if (k == key)
                    return bands;
        }

        auto bands = std::make_shared<std::vector<int>> ((size_t) std::max (0, N / 2), -1);
        const double span = std::log (0.5 * fs) - kLn20; // log-frequency width of the whole axis
        const auto last = (size_t) std::max (0, points - 1);
        for (size_t k = 1; k < bands->size(); ++k)
        {
            const double f = fs / (double) N * (double) k;
            if (! (f >= 20.0))
                continue;
            const double position = (std::log (f) - kLn20) / span * (double) points;
            (*bands)[k] = (int) std::min (last, (size_t) position);
        }

        const std::lock_guard<std::mutex> guard (lock);
        if (kept.size() == kKept)
            kept.erase (kept.begin());
        kept.emplace_back (key, bands);
        return bands;
    }
}

void logSpectrum (const std::vector<std::complex<double>>& spectrum, int N, double fs, double refPower,
                  std::vector<double>& freqsOut, std::vector<double>& dbOut, int points)
{
    constexpr double kEmpty = kSilentPowerDb;
    constexpr double kFilled = kUnreachedPowerDb; // a band above this holds a real level

    const size_t count = (size_t) std::max (0, points);
    freqsOut.assign (count, 0.0);
    dbOut.assign (count, kEmpty);
    if (count == 0)
        return;

    const double span = std::log (0.5 * fs) - kLn20; // log-frequency width of the whole axis
    for (size_t i = 0; i < count; ++i)
        freqsOut[i] = std::exp (((double) i + 0.5) * span / (double) points + kLn20);

    const double ref = floorAt (refPower, kSilentReference);
    const double nn = (double) N * (double) N;
    if (N > 3)
    {
        // The level rises with the power, so each band's peak level is the level of its
        // largest power: one logarithm per band rather than one per bin.
        const auto bands = bandsOfBins (N, fs, points);
        const size_t lastBin = std::min ((size_t) (N / 2), spectrum.size()); // bins 1 ... N/2 - 1
        size_t band = count;   // the band being gathered; none yet
        double largest = 0.0;  // its largest power so far, relative to the reference
        bool any = false;      // it has a power that is a number
        auto settle = [&]
        {
            if (band < count && any)
                dbOut[band] = std::max (dbOut[band], powerDb (largest));
        };
        for (size_t k = 1; k < lastBin; ++k)
        {
            if ((*bands)[k] < 0)
                continue;
            if ((size_t) (*bands)[k] != band)
            {
                settle();
                band = (size_t) (*bands)[k];
                any = false;
            }
            const double power = magnitudeSquared (spectrum[k]) / nn * 2.0 / ref;
            if (! any || largest < power)
            {
                largest = power;
                any = ! std::isnan (power);
            }
        }
        settle();
    }

    // Fill the empty bands between filled ones by straight lines. A band is only filled from
    // a real left neighbour: the empty bands below the lowest bin stay empty rather than
    // rising from silence towards the first level.
    bool filledBelow = false;
    for (size_t i = 0; i < count; ++i)
    {
        if (dbOut[i] > kFilled)
        {
            filledBelow = true;
            continue;
        }
        if (! filledBelow)
            continue;

        size_t next = i + 1;
        while (next < count && ! (dbOut[next] > kFilled))
            ++next;
        if (next == count)
            break; // nothing filled above: the rest stays empty

        const double prev = dbOut[i - 1];
        const double m = (double) (next - i);
        dbOut[i] = prev + (dbOut[next] - prev) / (m + 1.0);
    }
}

} // namespace kelvo::detail
