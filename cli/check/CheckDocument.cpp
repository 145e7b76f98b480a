/*
 * Builds the JSON check document. verdictText maps each result's verdict to its document spelling,
 * checkObject and perfObject turn one check and one block timing into objects, and checkDocument
 * puts them in the order given after the head fields.
 */
#include "CheckDocument.h"

#include "DocumentKeys.h"

namespace kelvo::cli
{

namespace keys = kelvo::doc;

namespace
{
    const char* verdictText (int verdict)
    {
        switch (verdict)
        {
            case CheckResult::pass: return keys::verdict::kPass;
            case CheckResult::warn: return keys::verdict::kWarn;
            case CheckResult::fail: return keys::verdict::kFail;
            // A verdict other than the three known ones is written as "unknown" rather than
            // refused.
            default:                return keys::verdict::kUnknown;
        }
    }
}

juce::var checkObject (const CheckResult& r)
{
    namespace k = keys::checkRow;
    // The detail texts are UTF-8 std::string and are converted here so non-ASCII text keeps its
    // characters.
    return JsonObject()
        .set (k::kId, juce::String (r.id))
        .set (k::kVerdict, verdictText (r.verdict))
        .set (k::kValue, r.value)
        .set (k::kDetailRu, juce::String::fromUTF8 (r.detail_ru.c_str()))
        .set (k::kDetailEn, juce::String::fromUTF8 (r.detail_en.c_str()));
}

juce::var perfObject (const TimedBlock& t)
{
    // A block size that timed nothing has no times: null, not a figure.
    const PerfStats& s = t.stats;
    // When timed() is false each time becomes null, while the budget below is written either way.
    const auto time = [&s] (double value) { return timed (s) ? juce::var (value) : juce::var(); };
    namespace k = keys::perfRow;
    return JsonObject()
        .set (k::kBlock, t.block)
        .set (k::kMedianUs, time (s.median_us))
        .set (k::kP99Us, time (s.p99_us))
        .set (k::kMaxUs, time (s.max_us))
        .set (k::kBudgetUs, s.budget_us)
        .set (k::kHeadroom, time (s.headroom));
}

JsonObject checkDocument (const CheckHead& head, const std::vector<CheckResult>& results,
                          const std::vector<TimedBlock>& timings)
{
    juce::Array<juce::var> checks, perfRows;
    // Results and timings keep the order they were given in, so the document lists checks as they
    // ran.
    for (const auto& r : results)
        checks.add (checkObject (r));
    for (const auto& t : timings)
        perfRows.add (perfObject (t));

    // Set after the others, so "passed_through", when present, comes last in the object.
    auto document = JsonObject()
                        .set (keys::kFormat, keys::kCurrentFormat)
                        .set (keys::head::kPlugin, juce::String::fromUTF8 (head.plugin.c_str()))
                        .set (keys::head::kFile, head.file)
                        .set (keys::head::kFs, head.fs)
                        .set (keys::head::kMeasuredAt, head.measuredAt)
                        .set (keys::check::kChecks, checks)
                        .set (keys::check::kPerf, perfRows);

    // Said only when a slot plays part of the pair; the plug-in's reader does not use it.
    if (! head.passedThrough.isEmpty())
        document.set (keys::head::kPassedThrough, head.passedThrough);

    return document;
}

} // namespace kelvo::cli
