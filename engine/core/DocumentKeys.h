#pragma once

#include <array>

/** The one description of the two JSON documents KelvoCli writes and the plug-in reads: the
    measure document (one run of measurement groups) and the check document (the processing
    checks and two block timings). KelvoCli's writers set every key by these names and the
    plug-in's readers read by them, so a key cannot be spelt two ways; each object's kKeys
    lists its keys in the order they are written (keys written only in some runs included).
    The engine writes no JSON: these are names only.

    Every document opens with its format number (kFormat). A document without one was written
    before the documents were numbered and is format kUnnumberedFormat; a reader keeps the
    rules it had for those behind the number, so an older result file still reads as it did. */
namespace kelvo::doc
{

/** The key of the format number, the first key of both documents. */
inline constexpr const char* kFormat = "format";

/** The format KelvoCli writes, for both documents. Raised whenever a document changes in a
    way a reader must know of. */
inline constexpr int kCurrentFormat = 2;

/** The format of a document without kFormat: one written before the documents were
    numbered. */
inline constexpr int kUnnumberedFormat = 1;

/** From this format on, a measure document says itself, with kBelowFloor, which readings lay
    below the engine's detection floor (DetectionFloor.h); the reader of an earlier one infers
    it from the values as it always did. */
inline constexpr int kFormatSaysBelowFloor = 2;

/** Whether a reading lay below the detection floor: the output (for A-B, the difference) was
    no signal, so the document's figures for it are undetermined. A bool in an object that is
    one reading (a tone, the IMD measurement, the Hammerstein kernels, the impulse response,
    the 2-D sweep); in an object of point lists, one bool per point, like "detected". */
inline constexpr const char* kBelowFloor = "below_floor";

/** The keys both documents open with after the format number. */
namespace head
{
    inline constexpr const char* kPlugin = "plugin";            // the measured chain's name
    inline constexpr const char* kFile = "file";                // the positional argument as given
    inline constexpr const char* kFs = "fs";
    inline constexpr const char* kMeasuredAt = "measured_at";
    inline constexpr const char* kPassedThrough = "passed_through"; // only when a slot plays part of the pair
} // namespace head

/** One element of "passed_through": a slot whose plug-in leaves some channels of the pair as
    they came (its buses fit neither stereo nor dual mono). */
namespace passedThrough
{
    inline constexpr const char* kChain = "chain";       // the chain's tag, "A" or "B"
    inline constexpr const char* kSlot = "slot";         // the slot's place in its chain, from 1
    inline constexpr const char* kPlugin = "plugin";     // the plug-in's name
    inline constexpr const char* kChannels = "channels"; // the channels left unprocessed, "L" and "R"

    inline constexpr std::array kKeys { kChain, kSlot, kPlugin, kChannels };
} // namespace passedThrough

/** The top level of the measure document: its head, then each group's keys in run order. A
    measurement group (MeasureGroups.h) writes these keys: "tones" kTones; "imd" kImdSmpteDb,
    kImd and kImdCurve; "dyn" kStatic and kTiming; "thd" kThdCurve (and the sweep under
    kSweep); "sweep" kSweep; "hammer" kHammer; "scope" kScope; "ir" kIr; "sweep2d" kSweep2D;
    "perf" kPerfCurve. */
namespace measure
{
    inline constexpr const char* kSlots = "slots";
    inline constexpr const char* kChannel = "channel";
    inline constexpr const char* kDiff = "diff";     // only in a difference measurement, as are
    inline constexpr const char* kLatA = "lat_a";    // the latencies the two chains were
    inline constexpr const char* kLatB = "lat_b";    // aligned by
    inline constexpr const char* kBlock = "block";
    inline constexpr const char* kLevel = "level";

    inline constexpr const char* kTones = "tones";
    inline constexpr const char* kImdSmpteDb = "imd_smpte_db";
    inline constexpr const char* kImd = "imd";
    inline constexpr const char* kImdCurve = "imd_curve";
    inline constexpr const char* kStatic = "static";
    inline constexpr const char* kTiming = "timing";
    inline constexpr const char* kFast = "fast";     // only when the quick sweep ran
    inline constexpr const char* kThdCurve = "thd_curve";
    inline constexpr const char* kSweep = "sweep";
    inline constexpr const char* kHammer = "hammer";
    inline constexpr const char* kScope = "scope";
    inline constexpr const char* kIr = "ir";
    inline constexpr const char* kSweep2D = "sweep2d";
    inline constexpr const char* kPerfCurve = "perf_curve";

    inline constexpr std::array kKeys {
        kFormat, head::kPlugin, kSlots, kChannel, kDiff, kLatA, kLatB, head::kFile, head::kFs, kBlock, kLevel,
        head::kMeasuredAt, head::kPassedThrough, kTones, kImdSmpteDb, kImd, kImdCurve, kStatic, kTiming, kFast,
        kThdCurve, kSweep, kHammer, kScope, kIr, kSweep2D, kPerfCurve
    };
} // namespace measure

/** One element of "tones". */
namespace tone
{
    inline constexpr const char* kFreq = "freq";
    inline constexpr const char* kGainDb = "gain_db";
    inline constexpr const char* kThdFDb = "thd_f_db";
    inline constexpr const char* kThdRDb = "thd_r_db";
    inline constexpr const char* kThdnDb = "thdn_db";
    inline constexpr const char* kAliasingDb = "aliasing_db";
    inline constexpr const char* kNoiseDb = "noise_db";
    inline constexpr const char* kHarmonicsInBand = "harmonics_in_band";
    inline constexpr const char* kSteady = "steady";
    inline constexpr const char* kDriftDb = "drift_db";
    inline constexpr const char* kHarmonicsDb = "harmonics_db";
    inline constexpr const char* kSpecF = "spec_f";
    inline constexpr const char* kSpecDb = "spec_db";
    inline constexpr const char* kProducts = "products";
    inline constexpr const char* kMethodFloorDb = "method_floor_db";
    inline constexpr const char* kThdDetected = "thd_detected";
    inline constexpr const char* kThdLimitDb = "thd_limit_db";
    inline constexpr const char* kAliasingDetected = "aliasing_detected";
    inline constexpr const char* kAliasingLimitDb = "aliasing_limit_db";
    inline constexpr const char* kBelowFloor = doc::kBelowFloor; // the fundamental

    inline constexpr std::array kKeys {
        kFreq, kGainDb, kThdFDb, kThdRDb, kThdnDb, kAliasingDb, kNoiseDb, kHarmonicsInBand, kSteady, kDriftDb,
        kHarmonicsDb, kSpecF, kSpecDb, kProducts, kMethodFloorDb, kThdDetected, kThdLimitDb, kAliasingDetected,
        kAliasingLimitDb, kBelowFloor
    };
} // namespace tone

/** One element of a tone's "products". */
namespace product
{
    inline constexpr const char* kN = "n";
    inline constexpr const char* kF = "f";
    inline constexpr const char* kDb = "db";
    inline constexpr const char* kAlias = "alias";

    inline constexpr std::array kKeys { kN, kF, kDb, kAlias };
} // namespace product

/** "imd": the SMPTE measurement at the test level. */
namespace imd
{
    inline constexpr const char* kF1 = "f1";
    inline constexpr const char* kF2 = "f2";
    inline constexpr const char* kLevel = "level";
    inline constexpr const char* kDb = "db";
    inline constexpr const char* kLimitDb = "limit_db";
    inline constexpr const char* kDetected = "detected";
    inline constexpr const char* kSides = "sides";
    inline constexpr const char* kSpecF = "spec_f";
    inline constexpr const char* kSpecDb = "spec_db";
    inline constexpr const char* kZoomF = "zoom_f";
    inline constexpr const char* kZoomDb = "zoom_db";
    inline constexpr const char* kBelowFloor = doc::kBelowFloor; // the carrier

    inline constexpr std::array kKeys {
        kF1, kF2, kLevel, kDb, kLimitDb, kDetected, kSides, kSpecF, kSpecDb, kZoomF, kZoomDb, kBelowFloor
    };
} // namespace imd

/** One element of "imd"'s "sides". */
namespace side
{
    inline constexpr const char* kN = "n";
    inline constexpr const char* kF = "f";
    inline constexpr const char* kDb = "db";

    inline constexpr std::array kKeys { kN, kF, kDb };
} // namespace side

/** "imd_curve": the SMPTE measurement over test levels, one point per level. */
namespace imdCurve
{
    inline constexpr const char* kLevels = "levels";
    inline constexpr const char* kDb = "db";
    inline constexpr const char* kLimitDb = "limit_db";
    inline constexpr const char* kDetected = "detected";
    inline constexpr const char* kBelowFloor = doc::kBelowFloor; // per level: the carrier

    inline constexpr std::array kKeys { kLevels, kDb, kLimitDb, kDetected, kBelowFloor };
} // namespace imdCurve

/** "static": the static curve of dynamics and its summary. */
namespace staticCurve
{
    inline constexpr const char* kIn = "in";
    inline constexpr const char* kOut = "out";
    inline constexpr const char* kSteady = "steady";
    inline constexpr const char* kCompresses = "compresses";
    inline constexpr const char* kKneeDb = "knee_db";
    inline constexpr const char* kRatio = "ratio";
    inline constexpr const char* kMakeupDb = "makeup_db";
    inline constexpr const char* kBelowFloor = doc::kBelowFloor; // per point: the output

    inline constexpr std::array kKeys { kIn, kOut, kSteady, kCompresses, kKneeDb, kRatio, kMakeupDb, kBelowFloor };
} // namespace staticCurve

/** "timing": the gain-change track around a level step and the times read from it. */
namespace timing
{
    inline constexpr const char* kT = "t";
    inline constexpr const char* kGrDb = "gr_db";
    inline constexpr const char* kLow = "low";
    inline constexpr const char* kHigh = "high";
    inline constexpr const char* kTUp = "t_up";
    inline constexpr const char* kTDown = "t_down";
    inline constexpr const char* kAttackMs = "attack_ms";
    inline constexpr const char* kReleaseMs = "release_ms";
    inline constexpr const char* kAttack1090Ms = "attack1090_ms";
    inline constexpr const char* kRelease1090Ms = "release1090_ms";
    inline constexpr const char* kResolutionMs = "resolution_ms";
    inline constexpr const char* kBelowFloor = doc::kBelowFloor; // per point: the window's output
    /** True when the device did not react to the step (its gain changed by less than 0.5 dB
        at both): its times are null for that reason; false when they are null because they
        could not be read (a gate silent at the lower level, say). A document without it was
        written before it: a reader can tell the two apart only by what it always inferred. */
    inline constexpr const char* kNoResponse = "no_response";

    inline constexpr std::array kKeys {
        kT, kGrDb, kLow, kHigh, kTUp, kTDown, kAttackMs, kReleaseMs, kAttack1090Ms, kRelease1090Ms, kResolutionMs,
        kBelowFloor, kNoResponse
    };
} // namespace timing

/** "thd_curve": the stepped-tone THD and aliasing, one point per tone. */
namespace thdCurve
{
    inline constexpr const char* kFreqs = "freqs";
    inline constexpr const char* kThdDb = "thd_db";
    inline constexpr const char* kAliasingDb = "aliasing_db";
    inline constexpr const char* kThdLimitDb = "thd_limit_db";
    inline constexpr const char* kAliasingLimitDb = "aliasing_limit_db";
    inline constexpr const char* kThdDetected = "thd_detected";
    inline constexpr const char* kAliasingDetected = "aliasing_detected";
    inline constexpr const char* kBelowFloor = doc::kBelowFloor; // per point: the tone's fundamental

    inline constexpr std::array kKeys {
        kFreqs, kThdDb, kAliasingDb, kThdLimitDb, kAliasingLimitDb, kThdDetected, kAliasingDetected, kBelowFloor
    };
} // namespace thdCurve

/** "sweep": the linear response, one point per frequency. */
namespace sweep
{
    inline constexpr const char* kFreqs = "freqs";
    inline constexpr const char* kMagDb = "mag_db";
    inline constexpr const char* kPhaseDeg = "phase_deg";
    inline constexpr const char* kThdDb = "thd_db";
    inline constexpr const char* kThdValid = "thd_valid";
    inline constexpr const char* kLatencyMeasured = "latency_measured";
    inline constexpr const char* kLatencyReported = "latency_reported";
    inline constexpr const char* kBelowFloor = doc::kBelowFloor; // per point: the response there

    inline constexpr std::array kKeys {
        kFreqs, kMagDb, kPhaseDeg, kThdDb, kThdValid, kLatencyMeasured, kLatencyReported, kBelowFloor
    };
} // namespace sweep

/** "hammer": the Hammerstein kernels, one list per order from order 1. */
namespace hammer
{
    inline constexpr const char* kFreqs = "freqs";
    inline constexpr const char* kHammerDb = "hammer_db";
    inline constexpr const char* kHammerPhase = "hammer_phase";
    inline constexpr const char* kHammerLimitDb = "hammer_limit_db";
    inline constexpr const char* kHammerRangeDb = "hammer_range_db";
    inline constexpr const char* kBelowFloor = doc::kBelowFloor; // the whole response

    inline constexpr std::array kKeys { kFreqs, kHammerDb, kHammerPhase, kHammerLimitDb, kHammerRangeDb, kBelowFloor };
} // namespace hammer

/** "scope": one object per test frequency and the latency the output was aligned by. */
namespace scope
{
    inline constexpr const char* kFreqs = "freqs";
    inline constexpr const char* kLatency = "latency";

    inline constexpr std::array kKeys { kFreqs, kLatency };
} // namespace scope

/** One element of "scope"'s "freqs": the test frequency and a trace per waveform. */
namespace scopeFreq
{
    inline constexpr const char* kFreq = "freq";
    inline constexpr const char* kSine = "sine";
    inline constexpr const char* kSquare = "square";
    inline constexpr const char* kSaw = "saw";
    inline constexpr const char* kTriangle = "triangle";

    /** The waveforms in the engine's order (kelvo::Wave: sine, square, saw, triangle). */
    inline constexpr std::array kWaves { kSine, kSquare, kSaw, kTriangle };

    inline constexpr std::array kKeys { kFreq, kSine, kSquare, kSaw, kTriangle };
} // namespace scopeFreq

/** One waveform's trace. */
namespace scopeTrace
{
    inline constexpr const char* kIn = "in";
    inline constexpr const char* kOut = "out";
    inline constexpr const char* kPeriod = "period";

    inline constexpr std::array kKeys { kIn, kOut, kPeriod };
} // namespace scopeTrace

/** "ir": the impulse response. */
namespace ir
{
    inline constexpr const char* kLength = "length";
    inline constexpr const char* kTrunc = "trunc";
    inline constexpr const char* kEnvT = "env_t";
    inline constexpr const char* kEnvDb = "env_db";
    inline constexpr const char* kBroad = "broad";
    inline constexpr const char* kBands = "bands";
    inline constexpr const char* kBelowFloor = doc::kBelowFloor; // the whole response

    inline constexpr std::array kKeys { kLength, kTrunc, kEnvT, kEnvDb, kBroad, kBands, kBelowFloor };
} // namespace ir

/** One decay curve: "ir"'s "broad" and each element of its "bands". */
namespace decay
{
    inline constexpr const char* kBand = "band";
    inline constexpr const char* kRt60 = "rt60";
    inline constexpr const char* kRtFrom = "rt_from";
    inline constexpr const char* kT = "t";
    inline constexpr const char* kEdcDb = "edc_db";

    inline constexpr std::array kKeys { kBand, kRt60, kRtFrom, kT, kEdcDb };
} // namespace decay

/** "sweep2d": the 2-D sweep's grid. */
namespace sweep2d
{
    inline constexpr const char* kCols = "cols";
    inline constexpr const char* kRows = "rows";
    inline constexpr const char* kF0 = "f0";
    inline constexpr const char* kF1 = "f1";
    inline constexpr const char* kSeconds = "seconds";
    inline constexpr const char* kSweepF = "sweep_f";
    inline constexpr const char* kDb = "db";
    inline constexpr const char* kBelowFloor = doc::kBelowFloor; // the whole output

    inline constexpr std::array kKeys { kCols, kRows, kF0, kF1, kSeconds, kSweepF, kDb, kBelowFloor };
} // namespace sweep2d

/** "perf_curve": processing cost over block sizes. */
namespace perfCurve
{
    inline constexpr const char* kBlocks = "blocks";
    inline constexpr const char* kP50Pct = "p50_pct";
    inline constexpr const char* kP99Pct = "p99_pct";
    inline constexpr const char* kMaxPct = "max_pct";

    inline constexpr std::array kKeys { kBlocks, kP50Pct, kP99Pct, kMaxPct };
} // namespace perfCurve

/** The top level of the check document. */
namespace check
{
    inline constexpr const char* kChecks = "checks";
    inline constexpr const char* kPerf = "perf";

    inline constexpr std::array kKeys { kFormat, head::kPlugin, head::kFile, head::kFs, head::kMeasuredAt, kChecks, kPerf,
                                        head::kPassedThrough };
} // namespace check

/** One element of "checks" (the ids: CheckNames.h). */
namespace checkRow
{
    inline constexpr const char* kId = "id";
    inline constexpr const char* kVerdict = "verdict";
    inline constexpr const char* kValue = "value";
    inline constexpr const char* kDetailRu = "detail_ru";
    inline constexpr const char* kDetailEn = "detail_en";

    inline constexpr std::array kKeys { kId, kVerdict, kValue, kDetailRu, kDetailEn };
} // namespace checkRow

/** The words of a check's "verdict". */
namespace verdict
{
    inline constexpr const char* kPass = "pass";
    inline constexpr const char* kWarn = "warn";
    inline constexpr const char* kFail = "fail";
    inline constexpr const char* kUnknown = "unknown";
} // namespace verdict

/** One element of the check document's "perf": a block size's timing. */
namespace perfRow
{
    inline constexpr const char* kBlock = "block";
    inline constexpr const char* kMedianUs = "median_us";
    inline constexpr const char* kP99Us = "p99_us";
    inline constexpr const char* kMaxUs = "max_us";
    inline constexpr const char* kBudgetUs = "budget_us";
    inline constexpr const char* kHeadroom = "headroom";

    inline constexpr std::array kKeys { kBlock, kMedianUs, kP99Us, kMaxUs, kBudgetUs, kHeadroom };
} // namespace perfRow

} // namespace kelvo::doc
