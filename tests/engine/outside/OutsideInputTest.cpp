// What comes from outside, taken in: files read under guard whatever sits at their names,
// JSON and XML text bounded before a parser sees it, the characters of slot texts, and
// numbers written as text.

#include "NumberText.h"
#include "OutsideFile.h"
#include "SlotCharacters.h"
#include "TempFolder.h"
#include "TextBounds.h"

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
    std::string path (const juce::File& f) { return f.getFullPathName().toStdString(); }

    bool json (const std::string& text, size_t elements, int nesting = 8)
    {
        return withinJsonBounds (text.data(), text.size(), { 1000, nesting, elements, 0 });
    }

    bool xml (const std::string& text, XmlProlog prolog, size_t elements = 100)
    {
        return withinXmlBounds (text.data(), text.size(), { 1000, 4, elements, 100 }, prolog);
    }
}

TEST (OutsideFile, OnlyARegularFileWithinItsLimitIsRead)
{
    test::TempFolder temp ("kelvo-outside");
    ASSERT_TRUE (temp.made());
    const juce::File plain = temp.folder.getChildFile ("plain");
    ASSERT_TRUE (plain.replaceWithText ("0123456789"));
    const juce::File link = temp.folder.getChildFile ("link");
    ASSERT_EQ (::symlink (path (plain).c_str(), path (link).c_str()), 0);
    const juce::File zero = temp.folder.getChildFile ("zero");
    ASSERT_EQ (::symlink ("/dev/zero", path (zero).c_str()), 0);
    const juce::File fifo = temp.folder.getChildFile ("fifo");
    ASSERT_EQ (::mkfifo (path (fifo).c_str(), 0600), 0);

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
    EXPECT_EQ (readOutsideFile (plain, 9, Links::refuse).size, 10);

    // A file the system calls empty but that has content is read up to the limit, no further.
    const OutsideFile status = readOutsideFile (juce::File ("/proc/self/status"), 1 << 20, Links::refuse);
    ASSERT_TRUE (status.ok());
    EXPECT_NE (status.bytes.find ("VmRSS"), std::string::npos);
    EXPECT_EQ (readOutsideFile (juce::File ("/proc/self/status"), 16, Links::refuse).outcome, OutsideFile::tooLarge);
}

TEST (TextBounds, JsonNestingAndValuesCountOutsideStrings)
{
    EXPECT_TRUE (json ("[1,2,3]", 3));                       // one array, two commas
    EXPECT_FALSE (json ("[1,2,3]", 2));
    EXPECT_TRUE (json ("{\"a\":[1,2],\"b\":{}}", 5));
    EXPECT_FALSE (json ("{\"a\":[1,2],\"b\":{}}", 4));
    EXPECT_TRUE (json ("[\",,,[[[\", '],]]', \"\\\"[,\"]", 3));  // brackets and commas in strings
    EXPECT_TRUE (json (std::string (8, '['), 100));
    EXPECT_FALSE (json (std::string (9, '['), 100));
    EXPECT_TRUE (json ("]]]][[[[[[[[", 100));                 // the parser stops at the first closer
    EXPECT_FALSE (withinJsonBounds ("[]", 2, { 1, 8, 10, 0 })); // longer than its bytes allow
}

TEST (TextBounds, XmlDocumentTypesOnlyWhereAllowedAndNeverDeclaringAnything)
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::string plist = "<plist version=\"1.0\"><dict><key>a</key><string>b</string></dict></plist>";
    const std::string outside = "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    const std::string inside = "<!DOCTYPE plist [<!ENTITY a \"&a;\">]>\n";

    EXPECT_TRUE (xml (declaration + plist, XmlProlog::plain));
    EXPECT_FALSE (xml (declaration + outside + plist, XmlProlog::plain));
    EXPECT_TRUE (xml (declaration + outside + plist, XmlProlog::externalDocumentType));
    EXPECT_TRUE (xml (outside + plist, XmlProlog::externalDocumentType));
    EXPECT_FALSE (xml (declaration + inside + plist, XmlProlog::externalDocumentType));
    EXPECT_FALSE (xml (declaration + outside + "<!-- a comment -->" + plist, XmlProlog::externalDocumentType));
    EXPECT_FALSE (xml (declaration + outside + outside + plist, XmlProlog::externalDocumentType));
    EXPECT_FALSE (xml (declaration + plist, XmlProlog::externalDocumentType, 3)); // four elements
    EXPECT_FALSE (xml ("<a><b><c><d><e/></d></c></b></a>", XmlProlog::plain));        // five deep
    EXPECT_TRUE (xml ("<a><b/><b/><b/><b/></a>", XmlProlog::plain));
}

TEST (SlotCharacters, APathHoldsNoControlCharacterAndNoDoubleColon)
{
    EXPECT_TRUE (isSafeSlotPath ("/usr/lib/vst3/Zam EQ2.vst3"));
    EXPECT_TRUE (isSafeSlotPath ("/a:b/c"));
    EXPECT_TRUE (isSafeSlotPath (juce::String::fromUTF8 ("/p/\xd0\x9f\xd1\x80\xd0\xbe\xd0\xb1\xd0\xb0 \x7f.vst3")));
    EXPECT_FALSE (isSafeSlotPath (""));
    EXPECT_FALSE (isSafeSlotPath ("/a::b"));
    for (juce::juce_wchar c = 1; c < 0x20; ++c)
        EXPECT_FALSE (isSafeSlotPath ("/a" + juce::String::charToString (c) + "b")) << (int) c;

    // KelvoCli cuts at "::" (taken left to right) and at U+0001, nowhere else.
    const char text[] = "a:::b\x01" "c\x02";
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
    struct Case { const char* text; std::optional<double> number; std::optional<juce::int64> integer; };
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
        const juce::String text = juce::String::fromUTF8 (c.text);
        EXPECT_EQ (readNumberText (text), c.number) << c.text;
        EXPECT_EQ (readIntegerText (text), c.integer) << c.text;
    }
}
