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
    when the device had not settled. */
std::string toneLine (const ToneResult& tone);

/** "IMD SMPTE ... дБ". */
std::string imdLine (const ImdResult& imd);

/** The static summary and the attack and release times on one line: where compression starts
    and the top slope, that the slope or a time is undetermined, that the curve has no output
    at all, and a time at the resolution of the timing as "≤" that resolution. */
std::string dynamicsLine (const StaticSummary& summary, const TimingResult& timing);

/** Measured and declared latency; "  << РАСХОЖДЕНИЕ" when the measured one, rounded to whole
    samples, is not the declared one. A response without output has no measured latency, and
    the line says so. */
std::string latencyLine (const SweepResult& sweep);

/** "-> " and the path of the document just written. */
std::string writtenLine (const juce::String& path);

/** The broadband RT60 and the decay range it was fitted over, or that it is undetermined. */
std::string rt60Line (const IrResult& ir);

} // namespace kelvo::cli
