/*
 * Counts check rows by verdict in one pass, comparing each against the document's verdict words
 * and letting every unrecognised word fall through to a failure.
 */
#include "CheckVerdicts.h"

#include "DocumentKeys.h"

namespace kelvo::ui
{

VerdictCounts verdictCounts (const std::vector<CheckRow>& rows)
{
    VerdictCounts n;
    for (const auto& row : rows)
    {
        if (row.verdict == doc::verdict::kUnknown)
            continue;
        if (row.verdict == doc::verdict::kPass)
            ++n.pass;
        else if (row.verdict == doc::verdict::kWarn)
            ++n.warn;
        else
            ++n.fail;
    }
    return n;
}

} // namespace kelvo::ui
