#include "CheckDocument.h"

namespace kelvo::cli
{

namespace
{
    const char* verdictText (int verdict)
    {
        switch (verdict)
        {
            case CheckResult::pass: return "pass";
            case CheckResult::warn: return "warn";
            case CheckResult::fail: return "fail";
            default:                return "unknown";
        }
    }
}

juce::var checkObject (const CheckResult& r)
{
    return JsonObject()
        .set ("id", juce::String (r.id))
        .set ("verdict", verdictText (r.verdict))
        .set ("value", r.value)
        .set ("detail_ru", juce::String::fromUTF8 (r.detail_ru.c_str()))
        .set ("detail_en", juce::String::fromUTF8 (r.detail_en.c_str()));
}

juce::var perfObject (const TimedBlock& t)
{
    // A block size that timed nothing has no times: null, not a figure.
    const PerfStats& s = t.stats;
    const auto time = [&s] (double value) { return timed (s) ? juce::var (value) : juce::var(); };
    return JsonObject()
        .set ("block", t.block)
        .set ("median_us", time (s.median_us))
        .set ("p99_us", time (s.p99_us))
        .set ("max_us", time (s.max_us))
        .set ("budget_us", s.budget_us)
        .set ("headroom", time (s.headroom));
}

JsonObject checkDocument (const CheckHead& head, const std::vector<CheckResult>& results,
                          const std::vector<TimedBlock>& timings)
{
    juce::Array<juce::var> checks, perfRows;
    for (const auto& r : results)
        checks.add (checkObject (r));
    for (const auto& t : timings)
        perfRows.add (perfObject (t));

    auto document = JsonObject()
                        .set ("plugin", juce::String::fromUTF8 (head.plugin.c_str()))
                        .set ("file", head.file)
                        .set ("fs", head.fs)
                        .set ("measured_at", head.measuredAt)
                        .set ("checks", checks)
                        .set ("perf", perfRows);

    // Said only when a slot plays part of the pair; the plug-in's reader does not use it.
    if (! head.passedThrough.isEmpty())
        document.set ("passed_through", head.passedThrough);

    return document;
}

} // namespace kelvo::cli
