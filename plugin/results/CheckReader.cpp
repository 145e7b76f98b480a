/*
 * Reads a check document into an existing record: the text goes through the bounded parser, the
 * check and performance rows are replaced by what the document lists, and the plug-in name and
 * time are filled only where the record has none, so a check merged into a measured result keeps
 * the measurement's head.
 */
#include "CheckReader.h"

#include "DocumentGuard.h"
#include "DocumentKeys.h"
#include "JsonValues.h"

namespace kelvo::ui
{

using detail::integer;
using detail::number;
using detail::text;

namespace keys = kelvo::doc;

bool parseChecks (const juce::String& json, ChainResult& into)
{
    const auto document = parseDocumentObject (json);
    // Text that is out of bounds, is not JSON or is not an object returns here with the record
    // untouched.
    if (document.getDynamicObject() == nullptr)
        return false;

    // Every format so far reads alike: the number tells no rule apart here.
    into.checks.clear();
    // Both lists are emptied before reading, so a missing key or one that is not an array leaves
    // them empty instead of keeping rows from an earlier document.
    into.perfRows.clear();

    namespace c = keys::checkRow;
    if (auto* checks = document[keys::check::kChecks].getArray())
        for (const auto& check : *checks)
            into.checks.push_back ({ text (check, c::kId), text (check, c::kVerdict), text (check, c::kDetailRu),
                                     text (check, c::kDetailEn), number (check, c::kValue) });

    namespace p = keys::perfRow;
    if (auto* perf = document[keys::check::kPerf].getArray())
        for (const auto& row : *perf)
            into.perfRows.push_back ({ integer (row, p::kBlock), number (row, p::kMedianUs), number (row, p::kP99Us),
                                       number (row, p::kMaxUs), number (row, p::kHeadroom) });

    // Merged into a measured record, the measurement's own name and time stay.
    if (into.plugin.isEmpty())
        into.plugin = text (document, keys::head::kPlugin);
    if (into.measured_at.isEmpty())
        into.measured_at = text (document, keys::head::kMeasuredAt);

    into.hasChecks = ! into.checks.empty();
    return into.hasChecks;
}

} // namespace kelvo::ui
