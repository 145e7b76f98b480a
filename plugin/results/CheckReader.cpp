#include "CheckReader.h"

#include "DocumentGuard.h"
#include "JsonValues.h"

namespace kelvo::ui
{

using detail::integer;
using detail::number;
using detail::text;

bool parseChecks (const juce::String& json, ChainResult& into)
{
    const auto doc = parseDocumentObject (json);
    if (doc.getDynamicObject() == nullptr)
        return false;

    into.checks.clear();
    into.perfRows.clear();

    if (auto* checks = doc["checks"].getArray())
        for (const auto& c : *checks)
            into.checks.push_back ({ text (c, "id"), text (c, "verdict"), text (c, "detail_ru"),
                                     text (c, "detail_en"), number (c, "value") });

    if (auto* perf = doc["perf"].getArray())
        for (const auto& p : *perf)
            into.perfRows.push_back ({ integer (p, "block"), number (p, "median_us"), number (p, "p99_us"),
                                       number (p, "max_us"), number (p, "headroom") });

    // Merged into a measured record, the measurement's own name and time stay.
    if (into.plugin.isEmpty())
        into.plugin = text (doc, "plugin");
    if (into.measured_at.isEmpty())
        into.measured_at = text (doc, "measured_at");

    into.hasChecks = ! into.checks.empty();
    return into.hasChecks;
}

} // namespace kelvo::ui
