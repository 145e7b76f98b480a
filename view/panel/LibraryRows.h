#pragma once

#include "Library.h"
#include "LibraryStore.h"
#include "Slot.h"
#include "TextTable.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace kelvo::ui
{

/** One row of the library list: a group title, or an entry that adds a slot to a chain. */
struct LibRow
{
    bool header = false;
    juce::String title;  // the group name for a header; the plug-in's name or the model's label for an entry
    juce::String tag;    // "VST3, AU", "VST3", "AU" or the built-in word; empty for a header
    Slot slot;           // what the entry adds; empty for a header
};

inline constexpr float kLibHeaderHeight = 26;  // a group title row
inline constexpr float kLibEntryHeight = 21;   // an entry row

/** The rows of the list: the reference models under their own group, then the installed
    plug-ins in the library's order, grouped by vendor (the library's other-vendors group
    under its translated title), each group opened by a header row. With a query (trimmed
    and lower-cased by the caller), an entry stays when its title, a space, its group, a
    space and its extra search text, lower-cased, contain the query; the reference models'
    extra text is the reference word and the maker's name, so the maker's name finds them
    all. The query comes trimmed and lower-cased by lowerCase (CaseFold.h), which the texts
    are lower-cased with as well. `count` receives the number of installed plug-ins, whatever the query. */
std::vector<LibRow> libRows (const juce::String& query, Lang lang, const std::vector<LibEntry>& entries, int& count);

/** The rows of the list with what a frame needs to draw a part of it without walking all of
    it: where each row starts, which slot each entry row stands for. A value, never changed
    once made. */
struct LibraryList
{
    std::vector<LibRow> rows;
    std::vector<float> tops;                    // top of each row below the list's top
    std::vector<int> slotIndex;                 // each row's index into `slots`; -1 for a header
    std::vector<juce::String> keys;             // slotKey of each entry row's slot, empty for a header
    std::shared_ptr<const std::vector<Slot>> slots; // the entry rows' slots, in list order
    float contentHeight = 0;                    // all rows together
    int count = 0;                              // installed plug-ins, whatever the search

    /** The first row whose bottom is at or below `offset` from the list's top (rows.size()
        when none). */
    size_t firstRowReaching (float offset) const;
};

/** Builds the list for a search text as typed (it is trimmed and lower-cased here). */
LibraryList makeLibraryList (const juce::String& search, Lang lang, const std::vector<LibEntry>& entries);

/** The list of the last frame's search, language and library scan, kept until one of them
    changes: a frame that finds them unchanged reuses it instead of walking the library
    again. One per view; render thread only (no lock). */
class LibraryRowCache
{
public:
    /** The list for this frame; made again only when the trimmed, lower-cased search text,
        the language or the library's scan differs from the last call. */
    std::shared_ptr<const LibraryList> listFor (const juce::String& search, Lang lang, const LibrarySnapshot& library);

    /** How many lists this cache has made. */
    int computations() const { return made; }

private:
    juce::String query;
    Lang lang = kRussian;
    LibrarySnapshot library;
    std::shared_ptr<const LibraryList> list;
    int made = 0;
};

} // namespace kelvo::ui
