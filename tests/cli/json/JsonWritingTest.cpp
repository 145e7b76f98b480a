#include "JsonWriting.h"
#include "TempFolder.h"
#include "RunProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace kelvo::cli;

using kelvo::test::TempFolder;

namespace
{
    juce::String ru (const char* utf8) { return juce::String::fromUTF8 (utf8); }

    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();

    // Python's json module, run strictly: NaN and Infinity (which it would otherwise accept)
    // and a byte-order mark are refused. It prints the document back in compact form.
    const char* const kReadBack =
        "import json, sys\n"
        "def refuse(name): raise ValueError('not JSON: ' + name)\n"
        "text = open(sys.argv[1], 'rb').read().decode('utf-8')\n"
        "doc = json.loads(text, parse_constant=refuse)\n"
        "print(json.dumps(doc, ensure_ascii=False, separators=(',', ':')))\n";

    // Prints the repr of every element of the top-level array, one per line: the shortest
    // text that reads back as the same double.
    const char* const kNumbersBack =
        "import json, sys\n"
        "def refuse(name): raise ValueError('not JSON: ' + name)\n"
        "for x in json.load(open(sys.argv[1], encoding='utf-8'), parse_constant=refuse):\n"
        "    print(type(x).__name__, repr(x))\n";

    kelvo::test::ProcessResult python (const char* script, const juce::File& file)
    {
        return kelvo::test::runProcess ({ "/usr/bin/python3", "-c", script, file.getFullPathName().toStdString() });
    }

    std::string bytesOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return std::string ((const char*) data.getData(), data.getSize());
    }

    class JsonWriting : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (temp.made());
        }

        /** Names of everything in the folder, hidden files included, sorted. */
        juce::StringArray listing() const
        {
            juce::StringArray names;
            for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
                names.add (f.getFileName());
            names.sort (false);
            return names;
        }

        TempFolder temp { "kelvo-json-test" };
        const juce::File& folder = temp.folder;
    };
}

TEST_F (JsonWriting, IndependentParserReadsKeysInOrderAndNonFiniteValuesByTheirRule)
{
    juce::Array<juce::var> objects;
    objects.add (JsonObject().set ("n", 2).set ("f", 2000.0).set ("alias", false));
    objects.add (JsonObject().set ("n", 3).set ("f", 3000.5).set ("alias", true));

    const juce::var document = JsonObject()
        .set ("plugin", ru ("ЭКВ 1k − тест"))
        .set ("slots", 3)
        .set ("diff", true)
        .set ("fs", 48000.0)
        .set ("latency_measured", kNaN)          // single values: null
        .set ("rt60", -kInf)
        .set ("mag_db", arr ({ 1.5, kNaN, kInf, -kInf, -999.0, -12.25 }))  // arrays: -999
        .set ("thd_valid", bools ({ true, false, true }))
        .set ("spec_f", arr ({}))
        .set ("scope", JsonObject().set ("zeta", 1).set ("alpha", 2).set ("mid", JsonObject()))
        .set ("products", juce::var (objects))
        .set ("text", ru ("quote \" backslash \\ tab \t line \n return \r bell \a ctl \x01 end"));

    const juce::File file = folder.getChildFile ("doc.json");
    const juce::Result written = writeJsonFile (document, file.getFullPathName());
    ASSERT_TRUE (written.wasOk()) << written.getErrorMessage();

    const auto r = python (kReadBack, file);
    ASSERT_EQ (r.status, 0) << r.err;
    // Keys come back in the order set (not sorted); ints stay ints; NaN and infinities are
    // null as single values and -999 inside arrays; every control character survives.
    EXPECT_EQ (r.out,
               "{\"plugin\":\"ЭКВ 1k − тест\",\"slots\":3,\"diff\":true,\"fs\":48000.0,"
               "\"latency_measured\":null,\"rt60\":null,"
               "\"mag_db\":[1.5,-999.0,-999.0,-999.0,-999.0,-12.25],"
               "\"thd_valid\":[true,false,true],\"spec_f\":[],"
               "\"scope\":{\"zeta\":1,\"alpha\":2,\"mid\":{}},"
               "\"products\":[{\"n\":2,\"f\":2000.0,\"alias\":false},{\"n\":3,\"f\":3000.5,\"alias\":true}],"
               "\"text\":\"quote \\\" backslash \\\\ tab \\t line \\n return \\r bell \\u0007 ctl \\u0001 end\"}\n");
}

TEST_F (JsonWriting, ControlCharactersFromOutsideAreEscapesInTheFile)
{
    // A path that would retitle and clear a terminal is carried whole, as JSON escapes: no
    // raw control byte (nor a C1 control) reaches the file, and the parser reads the path back.
    const char* const hostile = "\x1b]0;PWNED\a\x1b[2J x\xc2\x9b.vst3";
    const juce::File file = folder.getChildFile ("doc.json");
    ASSERT_TRUE (writeJsonFile (JsonObject().set ("file", juce::String::fromUTF8 (hostile)), file.getFullPathName()).wasOk());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const std::string text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    for (const char c : text)
        EXPECT_FALSE (((unsigned char) c < 0x20 && c != '\r' && c != '\n') || c == 0x7f) << text;
    EXPECT_EQ (text.find ("\xc2\x9b"), std::string::npos) << text;

    const auto r = python (kReadBack, file);
    ASSERT_EQ (r.status, 0) << r.err;
    EXPECT_EQ (r.out, "{\"file\":\"\\u001b]0;PWNED\\u0007\\u001b[2J x\xc2\x9b.vst3\"}\n");
}

TEST_F (JsonWriting, EveryDoubleReadsBackToSixteenSignificantDigits)
{
    // The writer keeps 16 significant digits (the framework's exponent form has 15 decimals
    // in the mantissa), so the parser reads back each value to within 1e-15 of itself; whole
    // values and the sign of zero come back exactly.
    struct Case { double value; bool exact; };
    const Case cases[] {
        { 0.0, true }, { -0.0, true }, { 48000.0, true }, { -12.0, true }, { -999.0, true },
        { 999999.0, true }, { 1e6, true }, { 2147483648.0, true },
        { 1e-5, false }, { 1.5e-5, false }, { 0.1, false }, { 1.0 / 3.0, false }, { -2.0 / 3.0, false },
        { 0.123456789012345678, false }, { 999999.5, false }, { 123456789.123, false },
        { 1e-300, false }, { 1e15 + 0.5, false }, { 6.020599913279624, false }, { 2.2250738585072014e-308, false },
    };

    std::vector<double> values;
    for (const auto& c : cases)
        values.push_back (c.value);

    const juce::File file = folder.getChildFile ("numbers.json");
    ASSERT_TRUE (writeJsonFile (arr (values), file.getFullPathName()).wasOk());

    const auto r = python (kNumbersBack, file);
    ASSERT_EQ (r.status, 0) << r.err;

    std::istringstream lines (r.out);
    for (const auto& c : cases)
    {
        std::string type, text;
        ASSERT_TRUE (lines >> type >> text) << "missing value " << c.value;
        EXPECT_EQ (type, "float") << text;
        const double read = std::strtod (text.c_str(), nullptr);
        if (c.exact)
            EXPECT_EQ (std::memcmp (&read, &c.value, sizeof read), 0) << "wrote " << c.value << ", read " << text;
        else
            EXPECT_LE (std::abs (read - c.value), 1e-15 * std::abs (c.value)) << "wrote " << c.value << ", read " << text;
    }
}

TEST_F (JsonWriting, FileIsReplacedWholeAsUtf8WithCrLfAndNoByteOrderMark)
{
    const juce::File file = folder.getChildFile ("result.json");

    // A longer earlier document: nothing of it may remain.
    std::vector<double> many (2000, 0.25);
    ASSERT_TRUE (writeJsonFile (JsonObject().set ("old", arr (many)), file.getFullPathName()).wasOk());

    const juce::var document = JsonObject().set ("plugin", ru ("Компрессор")).set ("fs", 44100.0)
                                           .set ("freqs", arr ({ 20.0, 1000.0 }));
    ASSERT_TRUE (writeJsonFile (document, file.getFullPathName()).wasOk());

    const std::string bytes = bytesOf (file);
    EXPECT_EQ (bytes, jsonText (document).toStdString());
    ASSERT_FALSE (bytes.empty());
    EXPECT_EQ (bytes.front(), '{');   // no byte-order mark
    EXPECT_EQ (bytes.back(), '}');

    size_t lineFeeds = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] == '\n')
        {
            ++lineFeeds;
            EXPECT_TRUE (i > 0 && bytes[i - 1] == '\r') << "bare line feed at " << i;
        }
        if (bytes[i] == '\r')
        {
            EXPECT_TRUE (i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare carriage return at " << i;
        }
        EXPECT_LT ((unsigned char) bytes[i], 0x80u) << "non-ASCII text is written as escapes";
    }
    EXPECT_GT (lineFeeds, 3u);   // the multi-line layout

    const auto r = python (kReadBack, file);
    ASSERT_EQ (r.status, 0) << r.err;
    EXPECT_EQ (r.out, "{\"plugin\":\"Компрессор\",\"fs\":44100.0,\"freqs\":[20.0,1000.0]}\n");

    // No temporary file is left beside it.
    EXPECT_EQ (listing(), juce::StringArray ("result.json"));
}

TEST_F (JsonWriting, RelativePathIsTakenFromTheWorkingFolder)
{
    const juce::File before = juce::File::getCurrentWorkingDirectory();
    ASSERT_TRUE (folder.setAsCurrentWorkingDirectory());
    const juce::Result written = writeJsonFile (JsonObject().set ("fs", 48000.0), "relative.json");
    before.setAsCurrentWorkingDirectory();

    EXPECT_TRUE (written.wasOk()) << written.getErrorMessage();
    EXPECT_TRUE (folder.getChildFile ("relative.json").existsAsFile());
}

TEST_F (JsonWriting, UnwritablePathIsReportedAndLeavesWhatWasThere)
{
    const juce::File plainFile = folder.getChildFile ("plain.txt");
    ASSERT_TRUE (plainFile.replaceWithText ("keep"));
    const juce::File busyFolder = folder.getChildFile ("busy.json");
    ASSERT_TRUE (busyFolder.getChildFile ("inside").create().wasOk());
    const juce::File emptyFolder = folder.getChildFile ("empty.json");
    ASSERT_TRUE (emptyFolder.createDirectory().wasOk());

    struct Case { const char* what; juce::String path; juce::String message; };
    const auto named = [] (const juce::File& f) { return ru ("не записан файл ") + f.getFullPathName() + ": "; };
    const Case cases[] {
        { "empty path", {}, ru ("не задан путь файла") },
        { "missing folder", folder.getChildFile ("missing/result.json").getFullPathName(),
          named (folder.getChildFile ("missing/result.json")) + "No such file or directory" },
        { "a file where a folder should be", plainFile.getChildFile ("result.json").getFullPathName(),
          named (plainFile.getChildFile ("result.json")) + "Not a directory" },
        { "a folder in the file's place", busyFolder.getFullPathName(), named (busyFolder) + ru ("это папка") },
        { "an empty folder in the file's place", emptyFolder.getFullPathName(), named (emptyFolder) + ru ("это папка") },
    };

    const juce::StringArray before = listing();
    for (const auto& c : cases)
    {
        const juce::Result written = writeJsonFile (JsonObject().set ("fs", 48000.0), c.path);
        EXPECT_TRUE (written.failed()) << c.what;
        EXPECT_EQ (written.getErrorMessage(), c.message) << c.what;
    }

    EXPECT_EQ (listing(), before);
    EXPECT_TRUE (busyFolder.getChildFile ("inside").existsAsFile());
    EXPECT_TRUE (emptyFolder.isDirectory());
    EXPECT_EQ (plainFile.loadFileAsString(), "keep");
}

TEST_F (JsonWriting, WhatIsNoRegularFileIsWrittenInPlaceOrRefusedButNeverReplaced)
{
    const auto document = JsonObject().set ("fs", 48000.0);
    const std::string expected = "{\r\n  \"fs\": 48000.0\r\n}";
    const auto named = [] (const juce::File& f) { return ru ("не записан файл ") + f.getFullPathName() + ": "; };
    const auto type = [] (const juce::File& f)
    {
        struct stat info {};
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & S_IFMT) : -1;
    };

    // A FIFO: the reader gets the document, and the FIFO stays.
    {
        const juce::File fifo = folder.getChildFile ("fifo.json");
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
        std::string read;
        std::thread reader ([&]
        {
            const int fd = ::open (fifo.getFullPathName().toRawUTF8(), O_RDONLY);
            char buffer[4096];
            for (ssize_t n; fd >= 0 && (n = ::read (fd, buffer, sizeof (buffer))) > 0;)
                read.append (buffer, (size_t) n);
            if (fd >= 0)
                ::close (fd);
        });
        const juce::Result written = writeJsonFile (document, fifo.getFullPathName());
        reader.join();
        EXPECT_TRUE (written.wasOk()) << written.getErrorMessage();
        EXPECT_EQ (read, expected);
        EXPECT_EQ (type (fifo), S_IFIFO);
    }

    // A link: kept, and the file it leads to replaced whole.
    {
        const juce::File target = folder.getChildFile ("target.json");
        ASSERT_TRUE (target.replaceWithText ("old"));
        const juce::File link = folder.getChildFile ("link.json");
        ASSERT_TRUE (target.createSymbolicLink (link, true));
        const juce::Result written = writeJsonFile (document, link.getFullPathName());
        EXPECT_TRUE (written.wasOk()) << written.getErrorMessage();
        EXPECT_EQ (type (link), S_IFLNK);
        EXPECT_EQ (bytesOf (target), expected);
    }

    // A link to nowhere, a socket: refused, and left as they are.
    {
        const juce::File dangling = folder.getChildFile ("dangling.json");
        ASSERT_TRUE (folder.getChildFile ("nowhere").createSymbolicLink (dangling, true));
        EXPECT_EQ (writeJsonFile (document, dangling.getFullPathName()).getErrorMessage(),
                   named (dangling) + ru ("ссылка никуда не ведёт"));
        EXPECT_EQ (type (dangling), S_IFLNK);

        const juce::File socketFile = folder.getChildFile ("socket.json");
        const int s = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy (address.sun_path, socketFile.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
        ASSERT_EQ (::bind (s, (sockaddr*) &address, sizeof (address)), 0);
        EXPECT_EQ (writeJsonFile (document, socketFile.getFullPathName()).getErrorMessage(),
                   named (socketFile) + ru ("не файл, не канал и не символьное устройство"));
        EXPECT_EQ (type (socketFile), S_IFSOCK);
        ::close (s);
    }

    // A character device of this test's own (/dev/null's numbers, made where only the test
    // looks, so that a fault could never replace the system's): written in place, still the
    // device. Making one needs the right to, which root has.
    const juce::File device = folder.getChildFile ("null.json");
    if (::mknod (device.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 3)) == 0)
    {
        const juce::Result written = writeJsonFile (document, device.getFullPathName());
        EXPECT_TRUE (written.wasOk()) << written.getErrorMessage();
        struct stat info {};
        ASSERT_EQ (::lstat (device.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_TRUE (S_ISCHR (info.st_mode));
        EXPECT_EQ (info.st_rdev, makedev (1, 3));
    }
}

TEST_F (JsonWriting, AReplacedFileKeepsItsModeAndOwnerAndANewOneTakesTheUmask)
{
    const auto document = JsonObject().set ("fs", 48000.0);
    const std::string expected = "{\r\n  \"fs\": 48000.0\r\n}";
    const auto info = [] (const juce::File& f)
    {
        struct stat s {};
        EXPECT_EQ (::stat (f.getFullPathName().toRawUTF8(), &s), 0) << f.getFullPathName();
        return s;
    };

    // Private, group-readable, odd: each replaced file keeps exactly its permissions.
    for (const mode_t mode : { 0600u, 0640u, 0604u, 0660u, 0666u, 0700u, 0200u })
    {
        const juce::File file = folder.getChildFile ("kept.json");
        ASSERT_TRUE (file.replaceWithText ("old"));
        ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), mode), 0);
        const juce::Result written = writeJsonFile (document, file.getFullPathName());
        EXPECT_TRUE (written.wasOk()) << std::oct << mode << ": " << written.getErrorMessage();
        EXPECT_EQ (info (file).st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ (bytesOf (file), expected) << std::oct << mode;
        ASSERT_TRUE (file.deleteFile());
    }

    // A new file is made as any new file is: 0666 less the umask.
    const mode_t umask = ::umask (027);
    const juce::File made = folder.getChildFile ("new.json");
    EXPECT_TRUE (writeJsonFile (document, made.getFullPathName()).wasOk());
    ::umask (umask);
    EXPECT_EQ (info (made).st_mode & 07777, 0640u);

    // Another user's file keeps its owner, where we may give it (root may; this test's user,
    // when it is not root, cannot make such a file to begin with).
    if (::geteuid() == 0)
    {
        const juce::File theirs = folder.getChildFile ("theirs.json");
        ASSERT_TRUE (theirs.replaceWithText ("old"));
        ASSERT_EQ (::chown (theirs.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        ASSERT_EQ (::chmod (theirs.getFullPathName().toRawUTF8(), 0640), 0);
        EXPECT_TRUE (writeJsonFile (document, theirs.getFullPathName()).wasOk());
        const struct stat s = info (theirs);
        EXPECT_EQ (s.st_uid, 65534u);
        EXPECT_EQ (s.st_gid, 65534u);
        EXPECT_EQ (s.st_mode & 07777, 0640u);
        EXPECT_EQ (bytesOf (theirs), expected);
    }

    // Nothing is left beside them.
    juce::StringArray names ("new.json");
    if (::geteuid() == 0)
        names.add ("theirs.json");
    EXPECT_EQ (listing(), names);
}

TEST_F (JsonWriting, AFileNobodyMayWriteIsNotReplacedEvenByRoot)
{
    // 0444 says "keep this". Root, whom the system lets write anything, is refused as well:
    // these tests run as root here, and the rule is the same for every user.
    const auto document = JsonObject().set ("fs", 48000.0);
    for (const mode_t mode : { 0444u, 0400u, 0000u, 0555u })
    {
        const juce::File file = folder.getChildFile ("kept.json");
        ASSERT_TRUE (file.replaceWithText ("old"));
        ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), mode), 0);
        const juce::Result written = writeJsonFile (document, file.getFullPathName());
        EXPECT_EQ (written.getErrorMessage(), ru ("не записан файл ") + file.getFullPathName() + ru (": файл только для чтения"))
            << std::oct << mode;
        EXPECT_EQ (bytesOf (file), "old");
        struct stat s {};
        ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &s), 0);
        EXPECT_EQ (s.st_mode & 07777, mode);
        EXPECT_EQ (listing(), juce::StringArray ("kept.json"));
        ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0600), 0);
        ASSERT_TRUE (file.deleteFile());
    }

    // Through a link, the file it leads to counts.
    const juce::File target = folder.getChildFile ("target.json");
    ASSERT_TRUE (target.replaceWithText ("old"));
    ASSERT_EQ (::chmod (target.getFullPathName().toRawUTF8(), 0444), 0);
    const juce::File link = folder.getChildFile ("link.json");
    ASSERT_TRUE (target.createSymbolicLink (link, true));
    EXPECT_TRUE (writeJsonFile (document, link.getFullPathName()).failed());
    EXPECT_EQ (bytesOf (target), "old");
}

TEST_F (JsonWriting, NamesUpToTheSystemsLimitAreWritten)
{
    // The temporary beside the document has a short name of its own, so a document whose
    // name takes the whole limit (255 bytes here, NAME_MAX) is written, new and replaced; one
    // byte more is refused by the system, and nothing is left behind.
    const long limit = ::pathconf (folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
    ASSERT_GT (limit, 20);
    const auto document = JsonObject().set ("fs", 48000.0);

    for (const long length : { limit - 5, limit - 1, limit })
    {
        const juce::String name = juce::String::repeatedString ("n", (int) length - 5) + ".json";
        const juce::File file = folder.getChildFile (name);
        for (int round = 0; round < 2; ++round)  // made, then replaced
        {
            const juce::Result written = writeJsonFile (document, file.getFullPathName());
            EXPECT_TRUE (written.wasOk()) << length << ": " << written.getErrorMessage();
        }
        EXPECT_EQ (bytesOf (file), "{\r\n  \"fs\": 48000.0\r\n}") << length;
        EXPECT_EQ (listing(), juce::StringArray (name)) << length;
        ASSERT_TRUE (file.deleteFile());
    }

    // Two bytes of one character count as two.
    const juce::String cyrillic = juce::String::repeatedString (ru ("ж"), (int) limit / 2);
    EXPECT_TRUE (writeJsonFile (document, folder.getChildFile (cyrillic).getFullPathName()).wasOk());
    ASSERT_TRUE (folder.getChildFile (cyrillic).deleteFile());

    const juce::File tooLong = folder.getChildFile (juce::String::repeatedString ("n", (int) limit + 1));
    EXPECT_EQ (writeJsonFile (document, tooLong.getFullPathName()).getErrorMessage(),
               ru ("не записан файл ") + tooLong.getFullPathName() + ": File name too long");
    EXPECT_EQ (listing(), juce::StringArray());
}

TEST_F (JsonWriting, AnotherUsersFileIsReplacedOnlyWhereTheSystemLetsThatUserWrite)
{
    // KelvoCli run as an ordinary user (nobody, through setpriv) in a folder everyone may
    // write: root's 0644 document is not its to replace, root's 0666 one is (its mode kept,
    // its owner not, which only root could give). Needs root to switch users; skipped else.
    if (::geteuid() != 0 || ! juce::File ("/usr/bin/setpriv").existsAsFile())
        GTEST_SKIP() << "needs root and setpriv to run KelvoCli as another user";

    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0777), 0);
    const auto asNobody = [&] (const juce::File& out)
    {
        return kelvo::test::runProcess ({ "/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "/usr/bin/env",
                                          "HOME=/nonexistent", kelvo::test::cliPath(), "measure",
                                          "ref#0", "--only=,", "--out=" + out.getFullPathName().toStdString() });
    };

    const juce::File readOnly = folder.getChildFile ("roots.json");
    ASSERT_TRUE (readOnly.replaceWithText ("old"));
    ASSERT_EQ (::chmod (readOnly.getFullPathName().toRawUTF8(), 0644), 0);
    const auto refused = asNobody (readOnly);
    EXPECT_EQ (refused.status, 1);
    EXPECT_EQ (refused.err, "не записан файл " + readOnly.getFullPathName().toStdString() + ": Permission denied\n");
    EXPECT_EQ (bytesOf (readOnly), "old");

    const juce::File shared = folder.getChildFile ("shared.json");
    ASSERT_TRUE (shared.replaceWithText ("old"));
    ASSERT_EQ (::chmod (shared.getFullPathName().toRawUTF8(), 0666), 0);
    const auto replaced = asNobody (shared);
    EXPECT_EQ (replaced.status, 0) << replaced.err;
    struct stat s {};
    ASSERT_EQ (::stat (shared.getFullPathName().toRawUTF8(), &s), 0);
    EXPECT_EQ (s.st_mode & 07777, 0666u);
    EXPECT_EQ (s.st_uid, 65534u);
    EXPECT_NE (bytesOf (shared), "old");

    EXPECT_EQ (listing(), juce::StringArray ({ "roots.json", "shared.json" }));
}
