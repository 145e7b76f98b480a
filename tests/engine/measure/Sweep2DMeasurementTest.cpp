#include "RefModels.h"
#include "Sweep2DMeasurement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

using namespace kelvo;

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kCols = 360, kRows = 240; // the measure command's grid
    constexpr double kSeconds = 6.0;

    /** The measure command's 2-D sweep at -12 dBFS, once per model. */
    const Sweep2D& modelSweep2D (int model)
    {
        static std::map<int, Sweep2D> results;
        auto found = results.find (model);
        if (found == results.end())
        {
            auto device = ref::makeModel (model);
            found = results.emplace (model, measureSweep2D (*device, kRate, -12.0, kSeconds, kCols, kRows, 512)).first;
        }
        return found->second;
    }

    /** The row a frequency falls in: rows split 20 Hz ... fs/2 evenly in log frequency. */
    int rowOf (double f)
    {
        return (int) std::floor (std::log (f / 20.0) / std::log (0.5 * kRate / 20.0) * kRows);
    }

    /** A frequency folded back into 0 ... fs/2, as a sampled harmonic appears. */
    double folded (double f)
    {
        f = std::fmod (f, kRate);
        return f > 0.5 * kRate ? kRate - f : f;
    }

    float cell (const Sweep2D& s, int row, int col) { return s.db[(size_t) row * (size_t) s.cols + (size_t) col]; }
}

TEST (Sweep2DMeasurement, GridAndSweepFrequency)
{
    const auto& s = modelSweep2D (1);
    EXPECT_EQ (s.cols, kCols);
    EXPECT_EQ (s.rows, kRows);
    EXPECT_EQ (s.f0, 20.0);
    EXPECT_EQ (s.f1, 24000.0);
    ASSERT_EQ (s.db.size(), (size_t) (kCols * kRows));
    ASSERT_EQ (s.sweep_f.size(), (size_t) kCols);

    // A synchronised sweep from 20 Hz with 20 L a whole number: L = round(6 * 20 / ln 1000) / 20
    // = 0.85 s, played for L ln 1000 = 5.8716 s. Column c is centred (c + 1/2) / 360 of the
    // way through it, where an exponential sweep has reached 20 * 1000^((c + 1/2) / 360).
    EXPECT_NEAR (s.seconds, 0.85 * std::log (1000.0), 1e-9);
    for (int c = 0; c < kCols; ++c)
        EXPECT_NEAR (s.sweep_f[(size_t) c], 20.0 * std::pow (1000.0, (c + 0.5) / kCols), 1e-6 * s.sweep_f[(size_t) c]);

    // Levels are relative to the largest cell and never below -300 dB.
    EXPECT_EQ (*std::max_element (s.db.begin(), s.db.end()), 0.0f);
    EXPECT_GE (*std::min_element (s.db.begin(), s.db.end()), -300.0f);
}

TEST (Sweep2DMeasurement, HarmonicLinesOfThePolynomialFollowTheSweep)
{
    // x + 0.01 x^2 + 0.05 x^3 makes the 2nd and 3rd harmonics only (about -58 and -62 dB
    // under the fundamental at -12 dBFS): three lines at 1, 2 and 3 times the sweep's
    // frequency, folded back at 24 kHz. The identity (gain model set to 1) draws only the first.
    const auto& poly = modelSweep2D (1);
    ref::Gain identityModel (1.0);
    const auto identity = measureSweep2D (identityModel, kRate, -12.0, kSeconds, kCols, kRows, 512);

    int checked[4] = {}, foldedChecked[4] = {};
    for (int c = 0; c < kCols; ++c)
    {
        const double f = poly.sweep_f[(size_t) c];
        // Below 500 Hz the lines lie too few bins of 11.7 Hz apart to stand out of the
        // fundamental's window skirt.
        if (f < 500.0 || f > 19000.0)
            continue;
        double lines[4] = { 0.0, f, folded (2.0 * f), folded (3.0 * f) };
        for (int k = 1; k <= 3; ++k)
        {
            const double fk = lines[k];
            // A line well inside the grid and clear of the other two (rows are 3 % wide; a
            // frame of 85 ms sees the sweep move by 10 %). A folded line runs down by as many
            // hertz as its unfolded twin runs up: low down it smears over many rows, so it is
            // checked only while it lies above a quarter of the unfolded frequency.
            if (fk < 40.0 || fk > 21000.0 || fk < 0.25 * k * f)
                continue;
            const int row = rowOf (fk);
            bool clear = true;
            for (int j = 1; j <= 3; ++j)
                if (j != k && (std::abs (rowOf (lines[j]) - row) < 6 || std::abs (lines[j] - fk) < 500.0))
                    clear = false;
            if (! clear)
                continue;

            int best = row - 3;
            for (int r = row - 3; r <= row + 3; ++r)
                if (cell (poly, r, c) > cell (poly, best, c))
                    best = r;
            EXPECT_NEAR (best, row, 1) << "harmonic " << k << " at " << f << " Hz";
            // The identity draws no harmonic lines: against it a line stands out by 30 dB
            // or more (the 2nd and 3rd lie about 58 and 62 dB under the fundamental).
            if (k == 1)
            {
                // The sweep itself: high up one frame smears it over many bins, which
                // lowers its strongest bin by up to about 20 dB.
                EXPECT_GT (cell (poly, best, c), -30.0f) << f << " Hz";
            }
            else
            {
                EXPECT_GT (cell (poly, best, c), cell (identity, best, c) + 30.0f) << "harmonic " << k << " at " << f << " Hz";
            }
            ++checked[k];
            if (k * f > 0.5 * kRate)
                ++foldedChecked[k];
        }
    }
    // Enough of each line was clear of the others to be checked, folded ones included.
    EXPECT_GT (checked[1], 150);
    EXPECT_GT (checked[2], 140);
    EXPECT_GT (checked[3], 120);
    EXPECT_GE (foldedChecked[2], 5);
    EXPECT_GE (foldedChecked[3], 5);
}

TEST (Sweep2DMeasurement, RowsNoBinReaches)
{
    // At 48 kHz the bins are 11.72 Hz apart: bin 1 lies under 20 Hz, bin 2 (23.4 Hz) falls in
    // row 5 and bin 3 (35.2 Hz) in row 19. Rows 0 ... 4 stay at -300 dB, rows 6 ... 18
    // repeat row 5.
    const double bin = kRate / 4096.0;
    ASSERT_EQ (rowOf (2.0 * bin), 5);
    ASSERT_EQ (rowOf (3.0 * bin), 19);
    const auto& s = modelSweep2D (1);
    bool row19Differs = false;
    for (int c = 0; c < kCols; ++c)
    {
        for (int r = 0; r < 5; ++r)
            EXPECT_EQ (cell (s, r, c), -300.0f) << r << ", " << c;
        for (int r = 6; r < 19; ++r)
            EXPECT_EQ (cell (s, r, c), cell (s, 5, c)) << r << ", " << c;
        row19Differs = row19Differs || cell (s, 19, c) != cell (s, 5, c);
    }
    EXPECT_TRUE (row19Differs);

    // One row: every bin of at least 20 Hz goes to it, so it holds each column's strongest bin.
    ref::Gain identity (1.0);
    const auto one = measureSweep2D (identity, kRate, -12.0, 1.0, 8, 1, 512);
    ASSERT_EQ (one.db.size(), 8u);
    EXPECT_EQ (*std::max_element (one.db.begin(), one.db.end()), 0.0f);
    for (float v : one.db)
        EXPECT_GT (v, -100.0f); // the sweep itself in every frame
}

TEST (Sweep2DMeasurement, OutputBelowTheFloorShowsNothing)
{
    // Nothing anywhere, or rounding 140 dB down: every cell is silence, -300 dB, instead of
    // rounding scaled up to the loudest grid there is. 100 dB down the sweep is still there,
    // its line at 0 dB.
    for (double gain : { 0.0, 1e-7 })
    {
        SCOPED_TRACE (gain);
        ref::Gain quiet (gain);
        const auto s = measureSweep2D (quiet, kRate, -12.0, kSeconds, kCols, kRows, 512);
        ASSERT_EQ (s.db.size(), (size_t) (kCols * kRows));
        for (float v : s.db)
            ASSERT_EQ (v, -300.0f);
        EXPECT_TRUE (s.below_floor); // said, not left to be read off the cells
        ASSERT_EQ (s.sweep_f.size(), (size_t) kCols);
        for (double f : s.sweep_f)
            ASSERT_TRUE (std::isfinite (f));
        EXPECT_TRUE (std::isfinite (s.seconds));
    }
    ref::Gain faint (1e-5);
    const auto heard = measureSweep2D (faint, kRate, -12.0, kSeconds, kCols, kRows, 512);
    EXPECT_EQ (*std::max_element (heard.db.begin(), heard.db.end()), 0.0f);
    EXPECT_FALSE (heard.below_floor);

    ref::Gain silent (0.0);

    // No grid to fill: nothing is run.
    const auto empty = measureSweep2D (silent, kRate, -12.0, kSeconds, 0, kRows, 512);
    EXPECT_TRUE (empty.db.empty());
    EXPECT_TRUE (empty.sweep_f.empty());
}
