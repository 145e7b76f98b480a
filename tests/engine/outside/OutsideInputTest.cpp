// What comes from outside, taken in: files read under guard whatever sits at their names,
// JSON and XML text bounded before a parser sees it, the characters of slot texts, and
// numbers written as text.

#include "NumberText.h"
#include "OutsideFile.h"
#include "SlotCharacters.h"
#include "TempFolder.h"
#include "TextBounds.h"
#include "WrapperState.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvo;

namespace
{
    // Full path as a std::string, so the POSIX calls below (symlink, mkfifo) can take it as a C
    // string.
    std::string path (const juce::File& f) { return f.getFullPathName().toStdString(); }

    // Checks text against JSON bounds of at most 1000 bytes, `nesting` levels and `elements`
    // counted items; the fourth field is left at 0.
    bool json (const std::string& text, size_t elements, int nesting = 8)
    {
        return withinJsonBounds (text.data(), text.size(), { 1000, nesting, elements, 0 });
    }

    // Checks text against XML bounds of 1000 bytes, 4 levels and `elements` elements, with the
    // prolog form given.
    bool xml (const std::string& text, XmlProlog prolog, size_t elements = 100)
    {
        return withinXmlBounds (text.data(), text.size(), { 1000, 4, elements, 100 }, prolog);
    }
}

TEST (OutsideFile, OnlyARegularFileWithinItsLimitIsRead)
{
    // Each test gets its own temporary folder, and nothing below runs if it could not be made.
    test::TempFolder temp ("kelvo-outside");
    ASSERT_TRUE (temp.made());
    const juce::File plain = temp.folder.getChildFile ("plain");
    ASSERT_TRUE (plain.replaceWithText ("0123456789"));
    const juce::File link = temp.folder.getChildFile ("link");
    // Besides the 10-byte file there are a link to it, a link to a device whose reads never end,
    // and a FIFO: none of the last three may be read as a file.
    ASSERT_EQ (::symlink (path (plain).c_str(), path (link).c_str()), 0);
    const juce::File zero = temp.folder.getChildFile ("zero");
    ASSERT_EQ (::symlink ("/dev/zero", path (zero).c_str()), 0);
    const juce::File fifo = temp.folder.getChildFile ("fifo");
    ASSERT_EQ (::mkfifo (path (fifo).c_str(), 0600), 0);

    // links says whether a symbolic link at the name is followed; outcome and bytes are what the
    // read must give, and bytes stays empty whenever the file is not read.
    struct Case { const char* what; juce::File file; size_t limit; Links links; OutsideFile::Outcome outcome; std::string bytes; };
    const Case cases[] {
        { "a file within the limit", plain, 10, Links::refuse, OutsideFile::read, "0123456789" },
        { "a file one byte over", plain, 9, Links::refuse, OutsideFile::tooLarge, "" },
        { "a link where links are followed", link, 10, Links::follow, OutsideFile::read, "0123456789" },
        { "a link where they are not", link, 10, Links::refuse, OutsideFile::notRegular, "" },
        { "a link to /dev/zero", zero, 10, Links::follow, OutsideFile::notRegular, "" },
        { "a FIFO", fifo, 10, Links::follow, OutsideFile::notRegular, "" },
        { "a folder", temp.folder, 10, Links::follow, OutsideFile::notRegular, "" },
        { "nothing", temp.folder.getChildFile ("none"), 10, Links::follow, OutsideFile::missing, "" },
        { "below a file", plain.getChildFile ("x"), 10, Links::follow, OutsideFile::unreadable, "" },
    };
    for (const auto& c : cases)
    {
        const OutsideFile read = readOutsideFile (c.file, c.limit, c.links);
        EXPECT_EQ (read.outcome, c.outcome) << c.what;
        EXPECT_EQ (read.bytes, c.bytes) << c.what;
    }
    // With the limit one byte short the read is refused, yet size still reports the 10 bytes the
    // file holds.
    EXPECT_EQ (readOutsideFile (plain, 9, Links::refuse).size, 10);

    // A file the system calls empty but that has content is read up to the limit, no further.
    const OutsideFile status = readOutsideFile (juce::File ("/proc/self/status"), 1 << 20, Links::refuse);
    ASSERT_TRUE (status.ok());
    EXPECT_NE (status.bytes.find ("VmRSS"), std::string::npos);
    // A 16-byte limit is shorter than the status text, so the read ends as tooLarge rather than
    // returning the first 16 bytes.
    EXPECT_EQ (readOutsideFile (juce::File ("/proc/self/status"), 16, Links::refuse).outcome, OutsideFile::tooLarge);
}

TEST (TextBounds, JsonNestingAndValuesCountOutsideStrings)
{
    EXPECT_TRUE (json ("[1,2,3]", 3));                       // one array, two commas
    EXPECT_FALSE (json ("[1,2,3]", 2));
    // Counted here are the object, the array and the inner object, plus the comma in [1,2] and the
    // one between members, which makes 5.
    EXPECT_TRUE (json ("{\"a\":[1,2],\"b\":{}}", 5));
    EXPECT_FALSE (json ("{\"a\":[1,2],\"b\":{}}", 4));
    EXPECT_TRUE (json ("[\",,,[[[\", '],]]', \"\\\"[,\"]", 3));  // brackets and commas in strings
    // With a nesting bound of 8, eight openers in a row fit and a ninth does not.
    EXPECT_TRUE (json (std::string (8, '['), 100));
    EXPECT_FALSE (json (std::string (9, '['), 100));
    EXPECT_TRUE (json ("]]]][[[[[[[[", 100));                 // the parser stops at the first closer
    // The first bound field is a byte limit: the 2-byte text exceeds a limit of 1.
    EXPECT_FALSE (withinJsonBounds ("[]", 2, { 1, 8, 10, 0 })); // longer than its bytes allow
}

TEST (TextBounds, XmlDocumentTypesOnlyWhereAllowedAndNeverDeclaringAnything)
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::string plist = "<plist version=\"1.0\"><dict><key>a</key><string>b</string></dict></plist>";
    // outside is an external document type naming a public DTD; inside declares an internal subset
    // holding a self-referring entity.
    const std::string outside = "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    const std::string inside = "<!DOCTYPE plist [<!ENTITY a \"&a;\">]>\n";

    EXPECT_TRUE (xml (declaration + plist, XmlProlog::plain));
    // The plain prolog refuses any document type at all.
    EXPECT_FALSE (xml (declaration + outside + plist, XmlProlog::plain));
    EXPECT_TRUE (xml (declaration + outside + plist, XmlProlog::externalDocumentType));
    EXPECT_TRUE (xml (outside + plist, XmlProlog::externalDocumentType));
    // An internal subset is refused even where an external document type is allowed. So is
    // anything placed between the document type and the root, and so is a second document type.
    EXPECT_FALSE (xml (declaration + inside + plist, XmlProlog::externalDocumentType));
    EXPECT_FALSE (xml (declaration + outside + "<!-- a comment -->" + plist, XmlProlog::externalDocumentType));
    EXPECT_FALSE (xml (declaration + outside + outside + plist, XmlProlog::externalDocumentType));
    // plist, dict, key and string are four elements, one over a limit of 3.
    EXPECT_FALSE (xml (declaration + plist, XmlProlog::externalDocumentType, 3)); // four elements
    // Five nested elements exceed the nesting bound of 4; the next line also holds five elements,
    // but on only two levels.
    EXPECT_FALSE (xml ("<a><b><c><d><e/></d></c></b></a>", XmlProlog::plain));        // five deep
    EXPECT_TRUE (xml ("<a><b/><b/><b/><b/></a>", XmlProlog::plain));
}

TEST (TextBounds, XmlReferencesCostWhatTheParserCopiesForThem)
{
    // Each reference is charged one more than the bytes of its run before it: n references of
    // k bytes each, alone in a run, cost n + k n (n - 1) / 2.
    const auto refs = [] (int n) { std::string r; for (int i = 0; i < n; ++i) r += "&amp;"; return r; };
    const auto within = [] (const std::string& text)
    {
        // The byte bound of 2^30 and the nesting of 8 are far above these texts, so the reference
        // cost alone decides.
        return withinXmlBounds (text.data(), text.size(), { size_t (1) << 30, 8, 100, 100 }, XmlProlog::plain);
    };
    // With k = 5 for &amp;, 5000 references cost 5000 + 62,487,500 = 62,492,500, which must be
    // under the maximum. 5300 references cost 5300 + 70,211,750 = 70,217,050, which must be over
    // it.
    ASSERT_LT (5000 + 5 * 5000 * 4999 / 2, (int) kMaxXmlReferenceCost);
    ASSERT_GT (5300 + 5 * 5300 * 5299 / 2, (int) kMaxXmlReferenceCost);

    struct Case { const char* what; std::string text; bool within; };
    // Two values of 4000 references cost 39,994,000 apiece and 79,988,000 together, so the charge
    // adds up across the document. After 2^20 plain bytes in one run, 64 references cost 64 + 64 ×
    // 1,048,576 + 10,080 = 67,119,008. A new value starts a new run, so 1000 references after a
    // long value cost only 2,498,500.
    const Case cases[] = {
        { "a value just within", "<a b=\"" + refs (5000) + "\"/>", true },
        { "a value just past", "<a b=\"" + refs (5300) + "\"/>", false },
        { "text just within", "<a>" + refs (5000) + "</a>", true },
        { "text just past", "<a>" + refs (5300) + "</a>", false },
        { "an unclosed value, read to the end", "<a b='" + refs (5300), false },
        { "two values, each within, past together", "<a b=\"" + refs (4000) + "\" c=\"" + refs (4000) + "\"/>", false },
        { "a long text before few references", "<a>" + std::string (1 << 20, 'x') + refs (64) + "</a>", false },
        { "a long value, then references in the next", "<a b=\"" + std::string (1 << 20, 'x') + "\" c=\"" + refs (1000) + "\"/>", true },
        { "references in tags' names count nothing", "<a" + refs (8000) + "/>", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (within (c.text), c.within) << c.what;
}

TEST (WrapperState, APrivateSectionIsOneThatFitsInTheBlock)
{
    // The identifier that a private section must end with.
    const char* const id = "JUCEPrivateData";
    // The plug-in's bytes, 8 bytes, a section of `section` bytes, its size as written, the identifier.
    const auto block = [&] (size_t own, size_t section, juce::uint64 written)
    {
        juce::MemoryOutputStream out;
        out.writeRepeatedByte ('p', own);
        out.writeInt64 (0);
        out.writeRepeatedByte ('s', section);
        out.writeInt64 ((juce::int64) written);
        out << id;
        return out.getMemoryBlock();
    };

    struct Case { const char* what; juce::MemoryBlock bytes; bool section; };
    // A block holding nothing but a size field and the identifier, with a size far larger than the
    // block.
    juce::MemoryOutputStream forged;
    forged.writeInt64 (0x10000000);
    forged << id;
    // A written size must not reach past the section into the 8 bytes before it. With no plug-in
    // bytes, 28 covers those 8 plus the 20 of the section and is refused. With 100 plug-in bytes,
    // 129 is one more than the 128 bytes in front of the size field.
    const Case cases[] = {
        { "as written", block (100, 20, 20), true },
        { "no bytes of the plug-in's", block (0, 20, 20), true },
        { "an empty section", block (0, 0, 0), true },
        { "a size taking the 8 bytes before the section too", block (0, 20, 28), false },
        { "a size one past the block", block (100, 20, 20 + 100 + 8 + 1), false },
        { "the largest size", block (100, 20, ~juce::uint64 (0)), false },
        { "the size 0x10000000 and the identifier alone", forged.getMemoryBlock(), false },
        { "the identifier alone", juce::MemoryBlock (id, std::strlen (id)), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (endsWithPrivateSection (static_cast<const char*> (c.bytes.getData()), c.bytes.getSize(), id), c.section) << c.what;

    auto wrongId = block (100, 20, 20);
    // Changing the last byte of the identifier means the block no longer ends with it.
    wrongId[(int) wrongId.getSize() - 1] = 'x';
    EXPECT_FALSE (endsWithPrivateSection (static_cast<const char*> (wrongId.getData()), wrongId.getSize(), id));
    // A null block of size 0 holds no section.
    EXPECT_FALSE (endsWithPrivateSection (nullptr, 0, id));
}

TEST (WrapperState, ValueTreesAreReadOnlyWithinTheirBounds)
{
    // The bounds are at most 65,536 bytes, 16 levels and 1024 counted items.
    const TextBounds bounds { 1 << 16, 16, 1024, 0 };
    const auto bytesOf = [] (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return out.getMemoryBlock();
    };
    const auto within = [&] (const juce::MemoryBlock& b) { return withinValueTreeBounds (b.getData(), b.getSize(), bounds); };

    // What the wrapper writes, and a tree with a value of every kind.
    juce::ValueTree bypass ("JUCEPrivateData");
    // The tree the wrapper itself stores, with a single boolean property.
    bypass.setProperty ("Bypass", false, nullptr);
    EXPECT_TRUE (within (bytesOf (bypass)));
    juce::ValueTree all ("all");
    all.setProperty ("int", 1, nullptr);
    all.setProperty ("int64", (juce::int64) 1 << 40, nullptr);
    all.setProperty ("double", 0.5, nullptr);
    all.setProperty ("text", "text", nullptr);
    all.setProperty ("binary", juce::var (juce::MemoryBlock ("abc", 3)), nullptr);
    all.setProperty ("array", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3 } }, nullptr);
    all.appendChild (juce::ValueTree ("child"), nullptr);
    all.appendChild (bypass.createCopy(), nullptr);
    EXPECT_TRUE (within (bytesOf (all)));

    // Trees and arrays nested to the bound and one past it.
    const auto nestedTrees = [&] (int depth)
    {
        juce::ValueTree top ("t");
        auto at = top;
        for (int i = 1; i < depth; ++i)
        {
            juce::ValueTree child ("t");
            at.appendChild (child, nullptr);
            at = child;
        }
        return bytesOf (top);
    };
    // 16 levels fit the nesting bound and 17 do not.
    EXPECT_TRUE (within (nestedTrees (16)));
    EXPECT_FALSE (within (nestedTrees (17)));
    const auto nestedArrays = [&] (int depth)
    {
        juce::var value (1);
        for (int i = 0; i < depth; ++i)
            value = juce::Array<juce::var> { value };
        juce::ValueTree tree ("t");
        tree.setProperty ("a", value, nullptr);
        return bytesOf (tree);
    };
    EXPECT_TRUE (within (nestedArrays (14)));   // the tree, 14 arrays and the number inside: 16 levels
    EXPECT_FALSE (within (nestedArrays (15)));

    // Counts that the bytes do not hold: made room for, looped over or allocated by the reader.
    struct Forged { const char* what; std::vector<int> bytes; bool within; };
    // Puts the same two leading bytes, 'a' and 0, before each forged body, so only what follows
    // differs between cases.
    const auto name = [] (std::vector<int> b) { b.insert (b.begin(), { 'a', 0 }); return b; };
    // A declared count past the element bound of 1024 is refused on the count itself, though no
    // children or values follow: 1024 passes and 1025 does not.
    const Forged forged[] = {
        { "2^31 - 1 children", name ({ 0, 4, 0xff, 0xff, 0xff, 0x7f }), false },
        { "1024 children, none there", name ({ 0, 2, 0x00, 0x04 }), true },
        { "1025 children, none there", name ({ 0, 2, 0x01, 0x04 }), false },
        { "2^31 - 1 properties", name ({ 4, 0xff, 0xff, 0xff, 0x7f }), false },
        { "an array of 2^31 - 1 values", name ({ 1, 1, 'v', 0, 1, 6, 7, 4, 0xff, 0xff, 0xff, 0x7f }), false },
        { "binary of 2^31 - 2 bytes", name ({ 1, 1, 'v', 0, 4, 0xff, 0xff, 0xff, 0x7f, 8 }), false },
        { "a text claiming 2^31 - 2 bytes", name ({ 1, 1, 'v', 0, 4, 0xff, 0xff, 0xff, 0x7f, 5 }), true },
        { "a negative count of children", name ({ 0, 0x81, 5 }), true },
        { "nothing", {}, true },
    };
    for (const auto& f : forged)
    {
        std::string b;
        // Each int becomes one byte, so values above 0x7f become chars with the high bit set.
        for (int x : f.bytes)
            b += (char) x;
        EXPECT_EQ (withinValueTreeBounds (b.data(), b.size(), bounds), f.within) << f.what;
    }

    const auto large = bytesOf (all);
    // A byte bound one below the size of the written tree refuses it.
    EXPECT_FALSE (withinValueTreeBounds (large.getData(), large.getSize(), { large.getSize() - 1, 16, 1024, 0 }));
}

TEST (SlotCharacters, APathHoldsNoControlCharacterAndNoDoubleColon)
{
    EXPECT_TRUE (isSafeSlotPath ("/usr/lib/vst3/Zam EQ2.vst3"));
    // A single colon, the DEL in the path below and non-ASCII letters are allowed. Refused here
    // are an empty path, "::" and each C0 control from 1 to 31.
    EXPECT_TRUE (isSafeSlotPath ("/a:b/c"));
    EXPECT_TRUE (isSafeSlotPath (juce::String::fromUTF8 ("/p/\xd0\x9f\xd1\x80\xd0\xbe\xd0\xb1\xd0\xb0 \x7f.vst3")));
    EXPECT_FALSE (isSafeSlotPath (""));
    EXPECT_FALSE (isSafeSlotPath ("/a::b"));
    for (juce::juce_wchar c = 1; c < 0x20; ++c)
        EXPECT_FALSE (isSafeSlotPath ("/a" + juce::String::charToString (c) + "b")) << (int) c;

    // KelvoCli cuts at "::" (taken left to right) and at U+0001, nowhere else.
    const char text[] = "a:::b\x01" "c\x02";
    // The digits give, for each index, the length of the separator starting there. That is 2 at
    // index 1 and again at index 2, since characters 2 and 3 also form "::"; 0 at the third colon;
    // 1 at U+0001; and 0 at U+0002.
    std::string cuts;
    for (size_t i = 0; i < sizeof (text) - 1; ++i)
        cuts += std::to_string (slotSeparatorAt (text, sizeof (text) - 1, i));
    EXPECT_EQ (cuts, "02200100");
}

TEST (NumberText, AWholeTextIsANumberOrNone)
{
    // Expected values are the decimal numbers the texts write (exact in binary, or the
    // nearest double, which a literal of the same digits gives).
    const double inf = std::numeric_limits<double>::infinity();
    // number is what readNumberText must give and integer what readIntegerText must give; an empty
    // optional means the text is refused.
    struct Case { const char* text; std::optional<double> number; std::optional<juce::int64> integer; };
    // Integers come only from texts with no point and no exponent, and those beyond int64 saturate
    // to its largest or smallest value. An exponent too large gives infinity from readNumberText.
    // Only ASCII forms are read: the minus sign U+2212 and a fullwidth digit are refused, as are
    // hex, inf, nan, a decimal comma and digit separators.
    const Case cases[] {
        { "12", 12.0, 12 }, { "+3", 3.0, 3 }, { "-1", -1.0, -1 }, { "0007", 7.0, 7 }, { "-0", -0.0, 0 },
        { "12.", 12.0, {} }, { ".5", 0.5, {} }, { "-6.5", -6.5, {} }, { "4.41e4", 44100.0, {} }, { "1e+06", 1e6, {} },
        { "1E-3", 1e-3, {} }, { "-12.0", -12.0, {} }, { "1e999", inf, {} }, { "-1e999", -inf, {} },
        { "9223372036854775807", 9223372036854775807.0, std::numeric_limits<juce::int64>::max() },
        { "99999999999999999999999", 99999999999999999999999.0, std::numeric_limits<juce::int64>::max() },
        { "-99999999999999999999999", -99999999999999999999999.0, std::numeric_limits<juce::int64>::min() },
        // Nothing around the number, nothing after it, no other notation.
        { "", {}, {} }, { " 12", {}, {} }, { "12 ", {}, {} }, { "12abc", {}, {} }, { "loud", {}, {} }, { "-", {}, {} },
        { "+", {}, {} }, { ".", {}, {} }, { "-.", {}, {} }, { "e5", {}, {} }, { "1e", {}, {} }, { "1e+", {}, {} },
        { "1.2.3", {}, {} }, { "--6", {}, {} }, { "+-6", {}, {} }, { "0x10", {}, {} }, { "inf", {}, {} }, { "nan", {}, {} },
        { "-6,5", {}, {} }, { "1_000", {}, {} }, { "\xe2\x88\x92" "6", {}, {} }, { "\xef\xbc\x96", {}, {} },  // U+2212 6, fullwidth 6
    };
    for (const auto& c : cases)
    {
        // Texts are built from UTF-8, so the non-ASCII cases reach the readers as the characters
        // they write.
        const juce::String text = juce::String::fromUTF8 (c.text);
        EXPECT_EQ (readNumberText (text), c.number) << c.text;
        EXPECT_EQ (readIntegerText (text), c.integer) << c.text;
    }

    // A count or an index: digits alone, no sign at all.
    const std::pair<const char*, std::optional<juce::int64>> digits[] {
        { "512", 512 }, { "0", 0 }, { "0007", 7 }, { "99999999999999999999999", std::numeric_limits<juce::int64>::max() },
        { "+64", {} }, { "-1", {} }, { "-0", {} }, { "", {} }, { " 5", {} }, { "5 ", {} }, { "1.5", {} }, { "1e3", {} },
        { "0x10", {} }, { "\xef\xbc\x96", {} },
    };
    for (const auto& [text, value] : digits)
        EXPECT_EQ (readDigitsText (juce::String::fromUTF8 (text)), value) << text;
}
