// The detection floor judged by level, for an output spread out in time: the reverb model
// against itself scaled by 1 + eps is minus eps times the reverb, a difference that lies
// 20 log10(eps) below the reverb at every frequency while its largest sample, the reverb's
// energy spread over its 1.2 s decay, lies some 13 dB lower still. Every group reads it as
// the quiet signal it is, with the reverb's own figures moved by 20 log10(eps); exact and near
// nulls of the same pair read as no measurement in every group.
#include "ChainDevice.h"
#include "DiffDevice.h"
#include "Hammerstein.h"
#include "IrMeasurement.h"
#include "RefModels.h"
#include "Sweep2DMeasurement.h"
#include "SweepMeasurement.h"
#include "ToneMeasurement.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvo;

namespace
{
    constexpr double kRate = 48000.0;
    constexpr double kLevel = -12.0;
    constexpr int kBlock = 512;

    /** The reverb model minus the same model scaled by 1 + eps. */
    struct ReverbDifference
    {
        explicit ReverbDifference (double eps) : scale (1.0 + eps) {}

        ref::Reverb a, b;
        ref::Gain scale;
        ChainDevice scaled { { &b, &scale } };
        DiffDevice device { &a, &scaled, 0, 0 };
    };

    // The measure command's sweeps: the full one, and the Hammerstein one beside the identity.
    SweepResult fullSweep (Device& d) { return measureSweep (d, kRate, kLevel, 20.0, 20000.0, 4.0, 1.0, 9, kBlock, 0.0); }

    SweepResult kernelsOf (Device& d)
    {
        ref::Gain identity (1.0);
        auto [kernels, reference] = measureSweepAndReference (d, identity, kRate, kLevel, 20.0, 20000.0, 21.0, 1.0, 9,
                                                              kBlock, 2.0);
        maskHammersteinByReference (kernels, reference);
        return std::move (kernels);
    }

    /** The reverb alone, measured once: the answer its scaled difference must give. */
    struct Reverb
    {
        Reverb()
        {
            ref::Reverb reverb;
            for (double f : { 1000.0, 5000.0 })
                toneDb.push_back (measureTone (reverb, kRate, f, kLevel, 65536, 1.0, kBlock).gain_db);
            sweep = fullSweep (reverb);
            kernels = kernelsOf (reverb);
            rt60 = measureIr (reverb, kRate, kLevel, 4.0, kBlock).broad.rt60;
        }

        std::vector<double> toneDb;
        SweepResult sweep, kernels;
        double rt60 = 0.0;
    };

    const Reverb& reverbAlone()
    {
        static const Reverb r;
        return r;
    }

    int countFinite (const std::vector<double>& v)
    {
        int n = 0;
        for (double x : v)
            n += std::isfinite (x) ? 1 : 0;
        return n;
    }
}

TEST (SpreadOutputFloor, EveryGroupJudgesTheDifferenceByItsLevel)
{
    struct Case
    {
        const char* what;
        double eps;
        bool read; // above the floor in every group
    };
    const Case cases[] {
        { "108 dB down, its largest sample 121 dB down", 4e-6, true },
        { "an exact null", 0.0, false },
        // 1 + 1e-7 moves a float sample by at most one step: rounding some 140 dB down.
        { "a near null", 1e-7, false },
    };

    const Reverb& reverb = reverbAlone();
    ASSERT_GT (reverb.rt60, 1.0);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const double shiftDb = c.read ? 20.0 * std::log10 (c.eps) : 0.0;

        // Tones: the reverb's gain moved by 20 log10(eps), within 0.05 dB (the difference of
        // two float outputs carries their rounding, 30 dB below it).
        for (size_t i = 0; i < 2; ++i)
        {
            ReverbDifference d (c.eps);
            const auto t = measureTone (d.device, kRate, i == 0 ? 1000.0 : 5000.0, kLevel, 65536, 1.0, kBlock);
            EXPECT_EQ (t.below_floor, ! c.read) << t.freq;
            if (c.read)
            {
                EXPECT_NEAR (t.gain_db, reverb.toneDb[i] + shiftDb, 0.05) << t.freq;
            }
        }

        // The sweep: a latency, and the response read point by point wherever it lies above
        // the floor, the reverb's own within 0.1 dB where that is 5 dB clear of the floor.
        {
            ReverbDifference d (c.eps);
            const auto s = fullSweep (d.device);
            EXPECT_EQ (s.response_below_floor, ! c.read);
            EXPECT_EQ (std::isfinite (s.latency_measured), c.read);
            ASSERT_EQ (s.below_floor.size(), 480u);
            int read = 0;
            for (size_t i = 0; i < s.freqs.size(); ++i)
            {
                read += s.below_floor[i] ? 0 : 1;
                if (! c.read)
                {
                    EXPECT_TRUE (s.below_floor[i] && std::isnan (s.mag_db[i])) << s.freqs[i];
                    continue;
                }
                const double expected = reverb.sweep.mag_db[i] + shiftDb;
                if (expected > -115.0)
                {
                    EXPECT_FALSE (s.below_floor[i]) << s.freqs[i];
                    EXPECT_NEAR (s.mag_db[i], expected, 0.1) << s.freqs[i];
                }
                if (! s.below_floor[i])
                {
                    EXPECT_GE (s.mag_db[i], -120.0) << s.freqs[i];
                }
            }
            if (c.read)
            {
                EXPECT_GT (read, 400);
            }
        }

        // The impulse response: the reverb's decay time, within 2 %.
        {
            ReverbDifference d (c.eps);
            const auto ir = measureIr (d.device, kRate, kLevel, 4.0, kBlock);
            EXPECT_EQ (ir.below_floor, ! c.read);
            if (c.read)
            {
                EXPECT_NEAR (ir.broad.rt60, reverb.rt60, 0.02 * reverb.rt60);
            }
            else
            {
                EXPECT_EQ (ir.broad.rt60, -1.0);
            }
        }

        // The kernels: the linear one the reverb's moved by 20 log10(eps), within 0.2 dB where
        // that lies 10 dB clear of the floor (the rounding of the two float outputs, some
        // 140 dB down, moves a reading within 30 dB of it by a few tenths).
        {
            ReverbDifference d (c.eps);
            const auto k = kernelsOf (d.device);
            EXPECT_EQ (k.hammer_below_floor, ! c.read);
            ASSERT_EQ (k.hammer_db.size(), 6u);
            if (c.read)
            {
                EXPECT_GT (countFinite (k.hammer_db[1]), 350);
                for (size_t j = 0; j < k.freqs.size(); ++j)
                {
                    const double expected = reverb.kernels.hammer_db[1][j] + shiftDb;
                    if (std::isfinite (expected) && expected > -110.0)
                    {
                        EXPECT_NEAR (k.hammer_db[1][j], expected, 0.2) << k.freqs[j];
                    }
                }
            }
            else
            {
                for (const auto& order : k.hammer_db)
                    EXPECT_EQ (countFinite (order), 0);
            }
        }

        // The 2-D sweep: its output's energy against the sweep's.
        {
            ReverbDifference d (c.eps);
            EXPECT_EQ (measureSweep2D (d.device, kRate, kLevel, 6.0, 360, 240, kBlock).below_floor, ! c.read);
        }
    }
}
