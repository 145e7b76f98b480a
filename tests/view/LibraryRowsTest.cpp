// The library list's rows, the cache that makes them once per search, language and scan,
// and the store that scans off the frames' thread.
#include "GeneratedBundles.h"
#include "LibraryRows.h"
#include "LibraryStore.h"
#include "RefSlots.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <thread>

namespace kelvo::ui
{
namespace
{

const juce::String kOthers = juce::CharPointer_UTF8 ("\xd0\x94\xd1\x80\xd1\x83\xd0\xb3\xd0\xb8\xd0\xb5"); // "Другие"

/** Four plug-ins as the scanner reports them, in its order (vendor, then name). */
std::vector<LibEntry> someEntries()
{
    return {
        { "Acme Bar", "Acme", "/p/Acme Bar.vst3", "/p/Acme Bar.component" }, // name starts with its vendor
        { "Foo", "Acme", "/p/AcmeFoo.vst3", "" },
        { "Qux", "Zed", "", "/p/Qux.component" },                            // Audio Unit only
        { "Baz", kOthers, "/p/Baz.vst3", "" },                               // vendor unknown
    };
}

/** True while a descriptor of this process is open on `folder` or on something in it: a
    scan walking it. */
bool walking (const juce::File& folder)
{
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/fd"), false, "*", juce::File::findFiles))
    {
        const juce::File target = entry.getFile().getLinkedTarget();
        if (target == folder || target.isAChildOf (folder))
            return true;
    }
    return false;
}

/** The rows as "# group" for headers and "title | tag | slot label | slot path | ref". */
juce::StringArray describe (const std::vector<LibRow>& rows)
{
    juce::StringArray out;
    for (const auto& r : rows)
        out.add (r.header ? "# " + r.title
                          : r.title + " | " + r.tag + " | " + r.slot.label + " | " + r.slot.path + " | " + juce::String (r.slot.ref));
    return out;
}

TEST (LibraryRows, ReferenceModelsThenPluginsGroupedByVendor)
{
    int count = -1;
    const auto rows = libRows ({}, kEnglish, someEntries(), count);
    EXPECT_EQ (count, 4);

    juce::StringArray expected { "# Quorvex references" };
    for (int j = 0; j < numRefModels(); ++j)
        expected.add (refLabel (j) + " | built-in | " + refLabel (j) + " | builtin | " + juce::String (j));
    expected.addArray (juce::StringArray {
        "# Acme",
        "Acme Bar | VST3, AU | Acme Bar | /p/Acme Bar.vst3 | -1",  // keeps its name as the label
        "Foo | VST3 | Acme Foo | /p/AcmeFoo.vst3 | -1",           // the label gains the vendor
        "# Zed",
        "Qux | AU | Zed Qux | /p/Qux.component | -1",
        "# Other",                                                // the unknown vendors' group, translated
        "Baz | VST3 | Baz | /p/Baz.vst3 | -1" });
    EXPECT_EQ (describe (rows), expected);
    EXPECT_EQ (numRefModels(), 7);
}

// What a query finds: a name, a vendor, the other-vendors title in the shown language, the
// maker's name (every reference model) in any case; never the format tag or the path.
TEST (LibraryRows, SearchMatchesNameVendorAndGroupNotTag)
{
    struct Case { const char* query; Lang lang; juce::StringArray titles; };
    juce::StringArray refs;
    for (int j = 0; j < numRefModels(); ++j)
        refs.add (refLabel (j));

    const Case cases[] = {
        { "foo", kEnglish, { "Foo" } },
        { "acme", kEnglish, { "Acme Bar", "Foo" } },
        { "zed", kEnglish, { "Qux" } },
        { "other", kEnglish, { "Baz" } },
        { "\xd0\xb4\xd1\x80\xd1\x83\xd0\xb3\xd0\xb8\xd0\xb5", kRussian, { "Baz" } },    // "другие"
        { "quorvex", kRussian, refs },
        { "quorvex", kEnglish, refs },
        { "\xd1\x8d\xd1\x82\xd0\xb0\xd0\xbb\xd0\xbe\xd0\xbd", kRussian, refs },          // "эталон"
        { "reference", kEnglish, refs },
        { "peakeq", kEnglish, { refLabel (3) } },
        { "vst3", kEnglish, {} },
        { "component", kEnglish, {} },
        { "nothing like it", kEnglish, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.query);
        int count = 0;
        juce::StringArray titles;
        int headers = 0;
        for (const auto& r : libRows (juce::CharPointer_UTF8 (c.query), c.lang, someEntries(), count))
        {
            if (r.header)
                ++headers;
            else
                titles.add (r.title);
        }
        EXPECT_EQ (titles, c.titles);
        EXPECT_EQ (count, 4); // every installed plug-in, whatever the query
        // Each case finds rows of one group at most, under one header.
        EXPECT_EQ (headers, c.titles.isEmpty() ? 0 : 1);
    }
}

TEST (LibraryRows, NoInstalledPluginsLeavesTheReferenceModels)
{
    int count = -1;
    const auto rows = libRows ({}, kRussian, {}, count);
    EXPECT_EQ (count, 0);
    ASSERT_EQ (rows.size(), (size_t) numRefModels() + 1);
    EXPECT_TRUE (rows[0].header);
    EXPECT_EQ (rows[0].title, tr (kRussian, "lib.refs"));
}

TEST (LibraryList, PositionsSlotsAndKeys)
{
    const auto list = makeLibraryList ("  ACME ", kEnglish, someEntries()); // trimmed and lower-cased
    ASSERT_EQ (list.rows.size(), 3u);
    EXPECT_EQ (list.tops, (std::vector<float> { 0, 26, 47 }));
    EXPECT_FLOAT_EQ (list.contentHeight, 26 + 21 + 21);
    EXPECT_EQ (list.slotIndex, (std::vector<int> { -1, 0, 1 }));
    ASSERT_EQ (list.slots->size(), 2u);
    EXPECT_EQ ((*list.slots)[1].label, "Acme Foo");
    EXPECT_EQ (list.keys[2], "/p/AcmeFoo.vst3#-1");

    // The first row whose bottom reaches an offset: the header ends at 26, the entries at 47, 68.
    struct Case { float offset; size_t row; };
    for (const auto c : { Case { 0, 0 }, Case { 26, 0 }, Case { 26.5f, 1 }, Case { 47, 1 }, Case { 60, 2 }, Case { 68.5f, 3 } })
        EXPECT_EQ (list.firstRowReaching (c.offset), c.row) << c.offset;
}

LibrarySnapshot snapshotOf (std::vector<LibEntry> entries, uint64_t generation)
{
    return { std::make_shared<const std::vector<LibEntry>> (std::move (entries)), generation };
}

// The list is made again only when the search (as trimmed and lower-cased), the language or
// the scan changes; a frame that finds them unchanged gets the same list.
TEST (LibraryRowCache, MakesTheListOncePerSearchLanguageAndScan)
{
    LibraryRowCache cache;
    const auto first = snapshotOf (someEntries(), 1);

    const auto a = cache.listFor ("acme", kEnglish, first);
    for (int frame = 0; frame < 100; ++frame)
        EXPECT_EQ (cache.listFor ("acme", kEnglish, first), a);
    EXPECT_EQ (cache.listFor (" ACME  ", kEnglish, first), a);
    EXPECT_EQ (cache.computations(), 1);

    struct Step { const char* search; Lang lang; int generation; int computations; };
    const auto second = snapshotOf ({ someEntries()[0] }, 2);
    for (const auto& s : { Step { "acm", kEnglish, 1, 2 },      // typing
                           Step { "acm", kRussian, 1, 3 },      // language
                           Step { "acm", kRussian, 1, 3 },
                           Step { "acm", kRussian, 2, 4 },      // a new scan
                           Step { "acm", kRussian, 2, 4 },
                           Step { "", kRussian, 2, 5 } })
    {
        cache.listFor (s.search, s.lang, s.generation == 1 ? first : second);
        EXPECT_EQ (cache.computations(), s.computations) << s.search << " " << s.lang << " " << s.generation;
    }
    EXPECT_EQ (cache.listFor ("", kRussian, second)->count, 1);

    // Before the first scan the list holds the reference models.
    LibraryRowCache fresh;
    const auto none = fresh.listFor ({}, kEnglish, {});
    EXPECT_EQ (none->count, 0);
    EXPECT_EQ ((int) none->slots->size(), numRefModels());
}

// The store scans on its own thread and publishes each finished scan with the next number;
// frames read the last one without waiting.
TEST (LibraryStore, PublishesEachScanWithTheNextGeneration)
{
    test::TempFolder folder ("kelvo-libstore");
    ASSERT_TRUE (folder.made());
    ASSERT_TRUE (test::writeEffectBundles (folder.folder, 5));
    Library::Folders folders;
    folders.vst3.add (folder.folder);

    LibraryStore store (folders);
    EXPECT_FALSE (store.latest().scanned());
    EXPECT_EQ (store.latest().entries, nullptr);

    store.scanOnce();
    ASSERT_TRUE (store.waitForScanAfter (0, 10000));
    const auto first = store.latest();
    EXPECT_EQ (first.generation, 1u);
    ASSERT_EQ (first.size(), 5);
    EXPECT_EQ ((*first.entries)[0].vendor, "Maker 1");

    // A second window asks again: the first scan serves it.
    store.scanOnce();
    EXPECT_FALSE (store.waitForScanAfter (1, 300));

    ASSERT_TRUE (test::writeEffectBundle (folder.folder, "Late Effect", "Maker 2"));
    store.requestScan();
    ASSERT_TRUE (store.waitForScanAfter (1, 10000));
    EXPECT_EQ (store.latest().generation, 2u);
    EXPECT_EQ (store.latest().size(), 6);
    EXPECT_EQ (first.size(), 5); // a published list never changes
}

// A store going away while a scan is asked for or running waits for it and ends cleanly; a
// folder that does not exist scans as empty.
TEST (LibraryStore, DestroyedWhileScanningAndMissingFolders)
{
    test::TempFolder folder ("kelvo-libstore");
    ASSERT_TRUE (folder.made());
    ASSERT_TRUE (test::writeEffectBundles (folder.folder, 200));
    Library::Folders folders;
    folders.vst3.add (folder.folder);
    // Every other store goes once its scan is walking the folder (or, on a quick machine,
    // has already finished); the others at once, the scan perhaps not begun.
    for (int round = 0; round < 5; ++round)
    {
        LibraryStore store (folders);
        store.requestScan();
        store.requestScan();
        if (round % 2 == 1)
        {
            const auto end = juce::Time::getMillisecondCounter() + 60000;
            while (! walking (folder.folder) && ! store.latest().scanned())
            {
                ASSERT_LT (juce::Time::getMillisecondCounter(), end) << "the scan never began";
                std::this_thread::yield();
            }
        }
    }

    Library::Folders missing;
    missing.vst3.add (folder.folder.getChildFile ("not-there"));
    LibraryStore empty (missing);
    empty.requestScan();
    ASSERT_TRUE (empty.waitForScanAfter (0, 10000));
    EXPECT_TRUE (empty.latest().scanned());
    EXPECT_EQ (empty.latest().size(), 0);
}

} // namespace
} // namespace kelvo::ui
