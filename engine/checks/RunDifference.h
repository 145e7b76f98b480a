#pragma once

#include "CheckResult.h"

#include <optional>
#include <vector>

/** Two runs of the same material that should agree, compared and judged one way for every
    check that makes them: the determinism check (two runs alike), the block check (blocks of
    512 against random sizes) and the state round trip (before saving and after restoring).
    The checks differ only in the limits their verdict follows and in the words they use. */
namespace kelvo
{

/** What one run gives: one output sequence per channel (kelvo::run, kelvo::detail::runBlocks). */
using RunOutput = std::vector<std::vector<double>>;

/** How a difference between two runs, in dB re the first run's peak, is judged: below
    `passBelowDb` it passes, from `failFromDb` on it fails, in between it is a warning. A limit
    that is left out is never reached. */
struct RunDifferenceVerdicts
{
    std::optional<double> passBelowDb;
    std::optional<double> failFromDb;
};

/** Two runs with the same blocks: any difference is worth a note, none a failure by itself
    (output that breaks is the finite check's to judge). */
inline constexpr RunDifferenceVerdicts kRunToRunVerdicts { std::nullopt, std::nullopt };

/** Blocks of 512 against random sizes: below -100 dB re peak is rounding, from -60 dB on the
    block size changes the sound. */
inline constexpr RunDifferenceVerdicts kBlockSizeVerdicts { -100.0, -60.0 };

/** Before saving and after restoring the state: any difference is at least a note, and from
    -100 dB re peak on the state lost part of the sound. */
inline constexpr RunDifferenceVerdicts kStateRestoreVerdicts { std::nullopt, -100.0 };

/** The details a comparison writes (UTF-8): the whole detail when the runs agree bit for bit,
    and otherwise the words before and after the difference's level ("−86 дБ", "−86 dB"). */
struct RunDifferenceTexts
{
    const char* exactRu;
    const char* exactEn;
    const char* beforeLevelRu;
    const char* beforeLevelEn;
    const char* afterLevelRu;
    const char* afterLevelEn;
};

/** `result` (its id and name set) judged by the difference of `second` from `first`:
    - the runs agree bit for bit: pass, value kExactNullDb, the exact details;
    - otherwise value = the largest difference in dB re the peak of `first`, +infinity when
      one run holds a NaN the other does not; its verdict by `verdicts`; the details the
      level between the words of `texts`. When `runToRunDb` (the plug-in's own run-to-run
      difference, the determinism check's value) is given and finite, a difference at most
      6 dB above it is not the plug-in's fault: the result passes and its details say why.
      An exact null (kExactNullDb) lies so far below any level that it excuses nothing. */
CheckResult judgeRunDifference (CheckResult result, const RunOutput& first, const RunOutput& second,
                                const RunDifferenceVerdicts& verdicts, const RunDifferenceTexts& texts,
                                std::optional<double> runToRunDb = std::nullopt);

} // namespace kelvo
