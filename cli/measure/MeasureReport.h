#pragma once

#include "DynamicsMeasurement.h"
#include "ImdMeasurement.h"
#include "IrMeasurement.h"
#include "SweepMeasurement.h"
#include "ToneAnalysis.h"

#include <juce_core/juce_core.h>

#include <string>

/** The measure command's short Russian console report, one line per finding, each returned
    with its line feed (UTF-8) for the command to print in run order. */
namespace kelvo::cli
{

/** "тон ... Гц: усил. ... дБ  THD ...  алиасинг ...  шум ... дБ" for one tone, after its
    limits were set from the identity reference; "  (режим НЕ установился)" is appended
    when the device had not settled. A tone whose fundamental lies below the detection floor
    has no figure: the line says that the chain gave no output or, for the difference of two
    chains (`difference`), that the difference lies below the floor. */
std::string toneLine (const ToneResult& tone, bool difference = false);

/** "IMD SMPTE ... дБ", or the words of toneLine() for a carrier below the detection floor. */
std::string imdLine (const ImdResult& imd, bool difference = false);

/** The static summary and the attack and release times on one line: where compression starts
    and the top slope ("≥ 1:100" for a flat top, the rule's cap), that the slope or a time is
    undetermined, that the curve has no output at all (for a difference, that it lies below
    the detection floor), and a time at the resolution of the timing as "≤" that resolution. */
std::string dynamicsLine (const StaticSummary& summary, const TimingResult& timing, bool difference = false);

/** Measured and declared latency of a chain; "  << РАСХОЖДЕНИЕ" when the measured one, rounded
    to whole samples, is not the declared one. A response without output has no measured
    latency, and the line says so in the words of toneLine(). */
std::string latencyLine (const SweepResult& sweep);

/** The latency line of a difference of two chains. The difference reports no latency of its
    own and the peak of its response is none (two settings of one filter differ by a filter
    that peaks where their curves part): the line says what A-B was aligned by, each chain's
    own measured latency (its latency sweep, `chainA` and `chainB`) beside the latency that
    chain reports, and marks "  << РАСХОЖДЕНИЕ у A", "у B" or "у A и B" for the chains whose
    measured latency, rounded to whole samples, is not the reported one. A chain without
    output has no measured latency (it was aligned as 0) and no mismatch. */
std::string alignmentLine (const SweepResult& chainA, const SweepResult& chainB);

/** "-> " and the path of the document just written. */
std::string writtenLine (const juce::String& path);

/** The broadband RT60 and the decay range it was fitted over, that it is undetermined, or
    the words of toneLine() for a response below the detection floor. */
std::string rt60Line (const IrResult& ir, bool difference = false);

} // namespace kelvo::cli
