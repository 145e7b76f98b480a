#pragma once

#include "ScopeMeasurement.h"

/** The signals each step of a measure run is measured with (MeasurePlan.cpp): one place
    for what a step runs and for what it will cost, so that the two cannot drift apart. */
namespace kelvo::cli::signals
{

// Tones and SMPTE IMD: a 65536-point frame after a second of settling.
inline constexpr double kToneFreqs[] = { 100.0, 1000.0, 5000.0, 10000.0 };
inline constexpr int kToneFrame = 65536;
inline constexpr double kSettleSeconds = 1.0;

// The IMD curve: -40 dBFS up to +6 in steps of 2.
inline constexpr double kImdCurveFrom = -40.0, kImdCurveTo = 6.0, kImdCurveStep = 2.0;

// The static curve: a 1 kHz tone from -60 to +6 dBFS in steps of 2 dB, 1 s settling each.
inline constexpr double kStaticFreq = 1000.0, kStaticFrom = -60.0, kStaticTo = 6.0, kStaticStep = 2.0;
inline constexpr double kStaticSeconds = 1.0;

// The timing step: 24 dB below the level up to it for a second, down again a second later,
// 1.5 s of tail, a sine of 48 samples.
inline constexpr double kTimingDropDb = 24.0, kTimingUp = 1.0, kTimingDown = 2.0, kTimingTail = 1.5;
inline constexpr int kTimingPeriod = 48;

/** One exponential sweep: its time from f0 to f1, the silence after it, the harmonic orders
    separated and the low extension (0: none). */
struct SweepSignal
{
    double seconds, tail;
    int harmonics;
    double lowExtendHz;
};

inline constexpr double kSweepF0 = 20.0, kSweepF1 = 20000.0;
inline constexpr SweepSignal kFullSweep { 4.0, 1.0, 9, 0.0 };
inline constexpr SweepSignal kFastSweep { 0.5, 0.5, 2, 0.0 };
inline constexpr SweepSignal kHammerSweep { 21.0, 1.0, 9, 2.0 };
inline constexpr SweepSignal kLatencySweep { 2.0, 0.5, 2, 0.0 };
inline constexpr double kLatencySweepLevel = -12.0; // the latency of a chain does not depend on the test level

// The THD curve: three tones per octave, frames of at least 16384 points.
inline constexpr double kThdPointsPerOctave = 3.0;
inline constexpr int kThdFrame = 16384;

inline constexpr double kScopeFreqs[] = { 100.0, 1000.0 };
inline constexpr Wave kScopeWaves[] = { Wave::sine, Wave::square, Wave::saw, Wave::triangle };

// The 2-D sweep: 6 s into 360 columns and 240 rows.
inline constexpr double kSweep2DSeconds = 6.0;
inline constexpr int kSweep2DCols = 360, kSweep2DRows = 240;

inline constexpr double kPerfSeconds = 2.0;

} // namespace kelvo::cli::signals
