#include "Sweep2DMeasurement.h"
#include "MathConstants.h"

#include "BinPower.h"
#include "BlockRunner.h"
#include "Decibels.h"
#include "DetectionFloor.h"
#include "RealFft.h"
#include "Signals.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace kelvo
{

namespace
{
    constexpr int kFrame = 4096;
    constexpr double kLowestHz = 20.0;
    constexpr double kHighestHz = 20000.0; // where the sweep ends
    constexpr auto kEmptyCell = (float) kUnreachedPowerDb; // at or below: no bin has reached the cell

    double energyOf (const std::vector<double>& x)
    {
        double e = 0.0;
        for (double v : x)
            e += v * v;
        return e;
    }
}

Sweep2D measureSweep2D (Device& device, double fs, double levelDb, double seconds, int cols, int rows, int blockSize)
{
    Sweep2D r;
    r.cols = cols;
    r.rows = rows;
    r.f0 = kLowestHz;
    r.f1 = 0.5 * fs;
    if (cols < 1 || rows < 1)
        return r;

    const double amplitude = std::pow (10.0, levelDb / 20.0);
    const Sweep sweep = makeSweep (kLowestHz, kHighestHz, seconds, fs, amplitude, 0.0, 0.0);
    r.seconds = sweep.duration;
    const std::vector<double> out = std::move (run (device, sweep.signal, fs, blockSize, 2)[0]);

    const auto numCols = (size_t) cols;
    r.db.assign ((size_t) rows * numCols, (float) kSilentPowerDb);
    r.sweep_f.reserve (numCols);

    std::vector<double> window (kFrame);
    for (int j = 0; j < kFrame; ++j)
        window[(size_t) j] = 0.5 - 0.5 * std::cos (2.0 * kPi * j / (kFrame - 1.0));

    // The row of each bin, the same in every column; -1 below the lowest row's edge.
    const double span = std::log (r.f1) - std::log (kLowestHz);
    std::vector<int> rowOf (kFrame / 2, -1);
    for (int k = 1; k < kFrame / 2; ++k)
    {
        const double f = k * fs / kFrame;
        if (! (f < kLowestHz))
            rowOf[(size_t) k] = std::min (rows - 1, (int) ((std::log (f) - std::log (kLowestHz)) / span * rows));
    }

    const auto length = (long long) out.size();
    std::vector<std::complex<double>> frame (kFrame / 2 + 1);
    double maxDb = kSilentPowerDb;
    for (size_t c = 0; c < numCols; ++c)
    {
        const double tc = ((double) c + 0.5) / (double) cols * sweep.duration;
        r.sweep_f.push_back (sweep.f0 * std::exp (tc / sweep.rate));

        const long long first = (long long) (tc * fs) - kFrame / 2;
        detail::realTransform (frame.data(), kFrame, [&] (size_t j)
        {
            const long long i = first + (long long) j;
            return i >= 0 && i < length ? out[(size_t) i] * window[j] : 0.0;
        });

        for (int k = 1; k < kFrame / 2; ++k)
        {
            const int row = rowOf[(size_t) k];
            if (row < 0)
                continue;
            const double v = powerDb (detail::magnitudeSquared (frame[(size_t) k]));
            if (std::isnan (v))
                continue;
            float& cell = r.db[(size_t) row * numCols + c];
            cell = std::max (cell, (float) v);
            maxDb = std::max (maxDb, v);
        }
    }

    // An output below the detection floor of the sweep that drove it shows nothing: its
    // largest cell would only be rounding, scaled up to the loudest picture there is.
    r.below_floor = belowFloor (energyOf (out), energyOf (sweep.signal));
    if (r.below_floor)
    {
        std::fill (r.db.begin(), r.db.end(), (float) kSilentPowerDb);
        return r;
    }

    // Relative to the largest cell. A blown-up device makes the largest cell infinite; it
    // still reads 0 dB rather than the undefined infinity minus infinity.
    const auto top = (float) maxDb;
    for (float& cell : r.db)
        cell = cell == top ? 0.0f : std::max (cell - top, (float) kSilentPowerDb);

    // Rows narrower than the bin spacing repeat the row below them.
    for (size_t c = 0; c < numCols; ++c)
        for (size_t row = 1; row < (size_t) rows; ++row)
        {
            float& cell = r.db[row * numCols + c];
            if (cell <= kEmptyCell)
                cell = r.db[(row - 1) * numCols + c];
        }
    return r;
}

MemoryNeed sweep2dMemoryNeed (double fs, double seconds, int cols, int rows, int blockSize)
{
    if (cols < 1 || rows < 1)
        return { kSmallRecordsBytes, 0 };

    // The sweep and its fades, then both channels of the output at once (the second goes as
    // soon as the first is taken); the grid, the frame and its tables besides.
    const uint64_t n = detail::sweepShape (kLowestHz, kHighestHz, seconds, fs).samples;
    const uint64_t grid = bytesOf<float> ((uint64_t) rows * (uint64_t) cols) + bytesOf<double> ((uint64_t) cols);
    const uint64_t frame = bytesOf<double> (kFrame) + bytesOf<int> (kFrame / 2) + bytesOf<std::complex<double>> (kFrame / 2 + 1);
    const uint64_t tables = detail::transformTablesBytes (kFrame, 0);
    return { bytesOf<double> (2 * n) + runMemoryNeed (n, 2, blockSize) + grid + frame + tables + kSmallRecordsBytes, tables };
}

} // namespace kelvo
