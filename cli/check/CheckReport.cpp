/*
 * Formats the console lines of a check run: the chain name with control characters escaped, one
 * line per check with a five-character verdict mark, and one line per timed block size.
 */
#include "CheckReport.h"

#include "ConsoleSafe.h"
#include "ConsoleText.h"

namespace kelvo::cli
{

namespace
{
    const char* mark (int verdict)
    {
        switch (verdict)
        {
            case CheckResult::pass: return "  ok ";
            case CheckResult::warn: return "warn ";
            case CheckResult::fail: return "FAIL ";
            // An unknown verdict gets "  ?  ", the same width as the other marks, so the columns
            // stay aligned.
            default:                return "  ?  ";
        }
    }
}

std::string chainLine (const std::string& chainName)
{
    // The plug-ins' own names: shown, never acted upon by the terminal.
    return consoleSafe (chainName.data(), chainName.size()) + "\n";
}

std::string checkLine (const CheckResult& r)
{
    // The name is padded to 40 columns so the Russian details line up; a longer name pushes its
    // detail right.
    return format ("  %s %-40s %s\n", mark (r.verdict), r.name.c_str(), r.detail_ru.c_str());
}

std::string perfLine (const TimedBlock& t)
{
    const PerfStats& s = t.stats;
    if (timed (s))
        return format ("  perf  блок %4d: медиана %.1f мкс, p99 %.1f, макс %.1f (бюджет %.0f мкс, запас x%.0f)\n",
                       t.block, s.median_us, s.p99_us, s.max_us, s.budget_us, s.headroom);
    // With nothing timed only the budget is known, so no figures are printed.
    return format ("  perf  блок %4d: ни одного блока, материал короче блока (бюджет %.0f мкс)\n",
                   t.block, s.budget_us);
}

} // namespace kelvo::cli
