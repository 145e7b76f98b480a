/*
 * Turns the scanned plug-in entries and the built-in reference models into the list the library
 * panel draws. libRows runs every candidate through RowAdder, which drops rows that miss the query
 * and inserts group headers. makeLibraryList then lays the rows out from the top, recording each
 * row's top, slot index and key and gathering the entry slots into one shared vector.
 * firstRowReaching searches those tops so a frame visits only visible rows, and LibraryRowCache
 * rebuilds only when query, language or scan changes.
 */
#include "LibraryRows.h"

#include "CaseFold.h"
#include "RefSlots.h"

#include <algorithm>

namespace kelvo::ui
{
namespace
{

// The library's group of entries whose vendor could not be found: "Другие", as bytes so
// the source's encoding does not matter.
const juce::String kOtherVendors = juce::CharPointer_UTF8 ("\xd0\x94\xd1\x80\xd1\x83\xd0\xb3\xd0\xb8\xd0\xb5");

juce::String queryOf (const juce::String& search)
{
    return lowerCase (search.trim());
}

/** Adds rows in order, with a header before the first row of each group, leaving out the
    entries that do not match the query. */
struct RowAdder
{
    const juce::String& query;
    std::vector<LibRow>& rows;
    juce::String lastGroup;
    bool anyGroup = false;

    // The text searched joins title, group and extra with spaces, so a query such as a vendor
    // followed by part of a name can match across them; a group whose rows all fail gets no
    // header.
    void add (LibRow row, const juce::String& group, const juce::String& extra)
    {
        if (query.isNotEmpty() && ! lowerCase (row.title + " " + group + " " + extra).contains (query))
            return;
        // anyGroup forces the first header even when the first group's name is empty and so equals
        // the initial lastGroup.
        if (! anyGroup || group != lastGroup)
        {
            LibRow header;
            header.header = true;
            header.title = group;
            rows.push_back (std::move (header));
            lastGroup = group;
            anyGroup = true;
        }
        rows.push_back (std::move (row));
    }
};

juce::String formatTag (const LibEntry& e)
{
    if (e.vst3.isNotEmpty() && e.au.isNotEmpty())
        return "VST3, AU";
    return e.vst3.isNotEmpty() ? "VST3" : "AU";
}

} // namespace

std::vector<LibRow> libRows (const juce::String& query, Lang lang, const std::vector<LibEntry>& entries, int& count)
{
    std::vector<LibRow> rows;
    RowAdder adder { query, rows, {} };

    const juce::String refGroup = tr (lang, "lib.refs");
    const juce::String refExtra = tr (lang, "ref.slot", { juce::String() }) + "Quorvex";
    for (int j = 0; j < numRefModels(); ++j)
    {
        LibRow row;
        row.title = refLabel (j);
        row.tag = tr (lang, "lib.builtin");
        row.slot = { kBuiltin, j, refLabel (j), false };
        adder.add (std::move (row), refGroup, refExtra);
    }

    const juce::String otherGroup = tr (lang, "lib.other");
    for (const auto& e : entries)
    {
        const bool other = e.vendor == kOtherVendors;
        const juce::String group = other ? otherGroup : e.vendor;
        // Entries in the other group, or whose name already starts with the vendor, keep the bare
        // name as slot label; otherwise vendor "Vx" and name "Comp" give "Vx Comp".
        const juce::String display = other || e.name.startsWithIgnoreCase (e.vendor) ? e.name : e.vendor + " " + e.name;

        LibRow row;
        row.title = e.name;
        row.tag = formatTag (e);
        row.slot = { e.vst3.isNotEmpty() ? e.vst3 : e.au, -1, display, false };
        adder.add (std::move (row), group, {});
    }
    count = (int) entries.size();
    return rows;
}

// Binary search over the rising tops: with a header at 0 (height 26) and entries at 26 and 47,
// offset 50 gives 2, since 26 + 21 = 47 < 50 but 47 + 21 = 68 >= 50.
size_t LibraryList::firstRowReaching (float offset) const
{
    // tops rise with the index, so the rows ending above `offset` form a prefix.
    size_t lo = 0, hi = rows.size();
    while (lo < hi)
    {
        const size_t mid = (lo + hi) / 2;
        const float h = rows[mid].header ? kLibHeaderHeight : kLibEntryHeight;
        if (tops[mid] + h >= offset)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

LibraryList makeLibraryList (const juce::String& search, Lang lang, const std::vector<LibEntry>& entries)
{
    LibraryList list;
    list.rows = libRows (queryOf (search), lang, entries, list.count);

    auto slots = std::make_shared<std::vector<Slot>>();
    const size_t n = list.rows.size();
    list.tops.reserve (n);
    list.slotIndex.reserve (n);
    list.keys.reserve (n);
    float y = 0;
    for (const auto& row : list.rows)
    {
        list.tops.push_back (y);
        y += row.header ? kLibHeaderHeight : kLibEntryHeight;
        if (row.header)
        {
            // Headers still get -1 and an empty key so tops, slotIndex and keys stay aligned with
            // rows by index.
            list.slotIndex.push_back (-1);
            list.keys.emplace_back();
            continue;
        }
        list.slotIndex.push_back ((int) slots->size());
        list.keys.push_back (slotKey (row.slot));
        slots->push_back (row.slot);
    }
    list.contentHeight = y;
    list.slots = std::move (slots);
    return list;
}

std::shared_ptr<const LibraryList> LibraryRowCache::listFor (const juce::String& search, Lang newLang,
                                                             const LibrarySnapshot& newLibrary)
{
    const juce::String newQuery = queryOf (search);
    // Compares the entries pointer, not its contents, with the generation; each published scan
    // brings a new pointer and number.
    if (list != nullptr && newQuery == query && newLang == lang && newLibrary.generation == library.generation
        && newLibrary.entries == library.entries)
        return list;

    // Before the first scan entries is null, so this empty list is used and only the reference
    // models show.
    static const std::vector<LibEntry> none;
    list = std::make_shared<const LibraryList> (
        makeLibraryList (newQuery, newLang, newLibrary.entries != nullptr ? *newLibrary.entries : none));
    query = newQuery;
    lang = newLang;
    library = newLibrary;
    ++made;
    return list;
}

} // namespace kelvo::ui
