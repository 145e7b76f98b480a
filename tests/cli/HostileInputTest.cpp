// KelvoCli given what an attacker or a broken client would give it: refused values, folders
// where documents belong, missing standard descriptors, megabytes of slot text, sample rates
// so low that no block is processed. Each case runs the built program, one-shot and, where
// the request can be served, through `serve`.

#include "ChainFixture.h"
#include "PluginModule.h"
#include "RunProcess.h"
#include "ServeSession.h"
#include "UserPath.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using kelvo::test::runCli;

namespace
{
    std::string str (const juce::File& f) { return f.getFullPathName().toStdString(); }

    std::string repeat (const std::string& piece, size_t times)
    {
        std::string text;
        text.reserve (piece.size() * times);
        for (size_t i = 0; i < times; ++i)
            text += piece;
        return text;
    }

    std::string requestLine (const std::vector<std::string>& fields)
    {
        std::string line;
        for (const auto& f : fields)
            line += (line.empty() ? "" : "\t") + f;
        return line + "\n";
    }

    /** Every name in `folder`, recursively, folders marked with a trailing "/", joined by " ". */
    std::string listing (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories
                                                                                      | juce::File::ignoreHiddenFiles))
            names.add (entry.getFile().getRelativePathFrom (folder) + (entry.isDirectory() ? "/" : ""));
        names.sort (false);
        return names.joinIntoString (" ").toStdString();
    }

    /** How a standard descriptor of a child is set up: closed, or a file opened on it. */
    struct Descriptor
    {
        const char* path = nullptr; // nullptr: closed
        int flags = O_RDONLY;
    };

    struct Finished
    {
        int status = -1; // -1: still running after the limit (then killed)
        std::string err;
    };

    /** Runs KelvoCli with standard input and output as given and standard error into
        `errFile`; waits at most `seconds` for it to end. */
    Finished runWith (const std::vector<std::string>& args, Descriptor in, Descriptor out, const juce::File& errFile,
                      double seconds)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        const Descriptor wanted[] = { in, out };
        for (int fd = 0; fd < 2; ++fd)
        {
            if (wanted[fd].path == nullptr)
                posix_spawn_file_actions_addclose (&actions, fd);
            else
                posix_spawn_file_actions_addopen (&actions, fd, wanted[fd].path, wanted[fd].flags, 0644);
        }
        const std::string errPath = str (errFile);
        posix_spawn_file_actions_addopen (&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

        std::vector<std::string> argv { kelvo::test::cliPath() };
        argv.insert (argv.end(), args.begin(), args.end());
        std::vector<char*> pointers;
        for (auto& a : argv)
            pointers.push_back (a.data());
        pointers.push_back (nullptr);

        pid_t pid = -1;
        const int rc = posix_spawn (&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
        posix_spawn_file_actions_destroy (&actions);

        Finished finished;
        if (rc != 0)
            return finished;

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
        for (;;)
        {
            int status = 0;
            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                finished.status = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
                break;
            }
            if (std::chrono::steady_clock::now() > deadline)
            {
                kill (pid, SIGKILL);
                waitpid (pid, nullptr, 0);
                break;
            }
            usleep (10000);
        }
        finished.err = errFile.loadFileAsString().toStdString();
        return finished;
    }
}

class HostileInput : public kelvo::test::ChainFixture
{
protected:
    /** A server whose standard error goes to a file outside the folder under watch. */
    std::unique_ptr<kelvo::test::ServeSession> startServer()
    {
        serverErrors = juce::File::createTempFile (".log");
        return std::make_unique<kelvo::test::ServeSession> (kelvo::test::cliPath(), str (serverErrors));
    }

    void TearDown() override
    {
        serverErrors.deleteFile();
        ChainFixture::TearDown();
    }

    juce::File serverErrors;
};

//==============================================================================
TEST_F (HostileInput, RefusedInputsLeaveNoDocumentAndNoFolderReplaced)
{
    const juce::File emptyFolder = folder.getChildFile ("empty");
    ASSERT_TRUE (emptyFolder.createDirectory().wasOk());
    const std::string doc = "--out=" + str (folder.getChildFile ("doc.json"));
    const std::string ref = KELVO_REF_VST3;
    const std::string notWritten = "не записан файл " + str (emptyFolder) + ": это папка";

    // A setting reaches a third-party plug-in only as a finite value; a level that is not
    // finite would fill the test signals with infinities.
    struct Case { const char* what; std::vector<std::string> args; int status; std::string message; };
    const Case cases[] {
        { "measure into an empty folder", { "measure", "ref#0", "--only=perf", "--fs=8000", "--out=" + str (emptyFolder) },
          1, notWritten },
        { "check into an empty folder", { "check", "ref#0", "--fs=8000", "--out=" + str (emptyFolder) }, 1, notWritten },
        { "an infinite setting", { "measure", ref + "::Model=inf", "--only=perf", doc }, 2, "неверное значение параметра: Model=inf" },
        { "a NaN setting by index", { "measure", ref + "::#0=nan", "--only=perf", doc }, 2, "неверное значение параметра: #0=nan" },
        { "a setting beyond single precision", { "measure", ref + "::Model=-1e39", "--only=perf", doc }, 2,
          "неверное значение параметра: Model=-1e39" },
        { "a NaN --set=", { "measure", ref, "--set=Model=nan", "--only=perf", doc }, 2, "неверное значение параметра: Model=nan" },
        { "a NaN setting in a check", { "check", ref + "::Model=nan", doc }, 2, "неверное значение параметра: Model=nan" },
        { "an infinite level", { "measure", "ref#0", "--level=inf", "--only=perf", doc }, 1, "неверный уровень: --level=inf" },
        { "a NaN level", { "measure", "ref#0", "--level=nan", "--only=perf", doc }, 1, "неверный уровень: --level=nan" },
        { "a level beyond double precision", { "measure", "ref#0", "--level=-1e999", "--only=perf", doc }, 1,
          "неверный уровень: --level=-1e999" },
        // Values that are numbers but mean nothing to a measurement: each would be reported
        // as success with a document of nothing but null or zero figures.
        { "a level whose test signal is not finite", { "measure", "ref#0", "--level=1e300", "--only=perf", doc }, 1,
          "неверный уровень: --level=1e300" },
        { "a level above +40 dBFS", { "measure", "ref#0", "--level=41", "--only=perf", doc }, 1, "неверный уровень: --level=41" },
        { "a level below -200 dBFS", { "measure", "ref#0", "--level=-250", "--only=perf", doc }, 1, "неверный уровень: --level=-250" },
        { "a sample rate of almost nothing", { "measure", "ref#0", "--fs=1e-300", "--only=perf", doc }, 1,
          "неверная частота дискретизации: --fs=1e-300" },
        { "a sample rate below 8 kHz", { "measure", "ref#0", "--fs=7999", "--only=perf", doc }, 1,
          "неверная частота дискретизации: --fs=7999" },
        { "a check below 8 kHz", { "check", "ref#0", "--fs=200", doc }, 1, "неверная частота дискретизации: --fs=200" },
        { "a block of a billion", { "measure", "ref#0", "--block=1e9", "--only=perf", doc }, 1, "неверный размер блока: --block=1e9" },
        { "a misspelt group", { "measure", "ref#0", "--only=bogus", doc }, 1, "неизвестная группа измерений: bogus" },
        { "a group in capitals beside a known one", { "measure", "ref#0", "--only=perf,Tones", doc }, 1,
          "неизвестная группа измерений: Tones" },
    };

    const auto server = startServer();
    ASSERT_TRUE (server->started());
    const std::string before = listing (folder);
    ASSERT_EQ (before, "empty/");

    for (const auto& c : cases)
    {
        const auto r = runCli (c.args);
        EXPECT_EQ (r.status, c.status) << c.what;
        EXPECT_NE (r.err.find (c.message + "\n"), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ (listing (folder), before) << c.what;

        // The same request served: the reply carries the same line.
        if (c.args[0] == "measure")
        {
            EXPECT_EQ (server->request (requestLine (c.args)), "err " + c.message + "\n") << c.what;
            EXPECT_EQ (listing (folder), before) << c.what;
        }
    }

    EXPECT_TRUE (emptyFolder.isDirectory());
}

//==============================================================================
TEST_F (HostileInput, LongTextsInServedRequestsAreAnswered)
{
    // Each text is close to the longest request line served (kMaxRequestBytes, a megabyte).
    // Work that grows with the square of the length, as splitting by repeated replacing does,
    // would not answer within the session's limit of 60 s per reply (a generous one: each of
    // these takes a fraction of a second); the test asserts the answer, not a speed.
    const std::string state = writeKelvoRefState (4).toStdString();
    const std::string ref = KELVO_REF_VST3;
    const std::string doc = str (folder.getChildFile ("doc.json"));
    const std::string dots = repeat ("./", 450000);

    struct Case { const char* what; std::vector<std::string> fields; std::string replyStart; bool document; };
    const Case cases[] {
        { "900 kB of \"::\" after a reference head", { "measure", "ref#0" + repeat ("::", 450000), "--only=perf", "--fs=8000", "--out=" + doc },
          "ok\n", true },
        { "a plug-in path behind 900 kB of \"./\"", { "measure", "/nonexistent/" + dots + "X.vst3", "--only=perf" },
          "err не открылся /nonexistent/././", false },
        { "a state file behind 900 kB of \"./\"", { "measure", ref + "::state=" + str (folder) + "/" + dots + "state.bin", "--only=perf", "--fs=8000", "--out=" + doc },
          "ok\n", true },
        { "a document path behind 900 kB of \"./\"", { "measure", "ref#1", "--only=perf", "--fs=8000", "--out=" + str (folder) + "/" + dots + "doc.json" },
          "ok\n", true },
        { "a document path behind 180 000 \"..\"", { "measure", "ref#1", "--only=perf", "--fs=8000", "--out=" + str (folder) + "/" + repeat ("x/../", 180000) + "doc.json" },
          "ok\n", true },
        { "900 kB of commas in --only=", { "measure", "ref#0", "--only=" + repeat (",", 900000), "--fs=8000", "--out=" + doc }, "ok\n", true },
        { "seventy thousand slots", [] { std::vector<std::string> f { "measure", "ref#0" };
                                         f.insert (f.end(), 70000, "--slot=ref#0");
                                         return f; }(),
          "err нужно от 1 до 6 плагинов\n", false },
        { "a setting name of 900 kB", { "measure", ref + "::" + repeat ("G", 900000) + "=0.5", "--only=perf", "--fs=8000" },
          "err нет параметра: GGGG", false },
        { "a line beyond the longest served", { "measure", "ref#0" + repeat ("::", 5000000), "--only=perf", "--fs=8000", "--out=" + doc },
          "err запрос длиннее 1048576 байт\n", false },
    };

    const auto server = startServer();
    ASSERT_TRUE (server->started());
    for (const auto& c : cases)
    {
        folder.getChildFile ("doc.json").deleteFile();
        const std::string reply = server->request (requestLine (c.fields));
        ASSERT_TRUE (! reply.empty() && reply.back() == '\n') << c.what << ": no answer within the limit";
        EXPECT_EQ (reply.rfind (c.replyStart, 0), 0u) << c.what << ": " << reply.substr (0, 80);
        EXPECT_EQ (folder.getChildFile ("doc.json").existsAsFile(), c.document) << c.what;
    }

    // Still serving.
    EXPECT_EQ (server->request ("measure\tref#7\n"), "err нет эталона ref#7\n");
}

//==============================================================================
TEST_F (HostileInput, MissingOrFullStandardDescriptors)
{
    const juce::File doc = folder.getChildFile ("doc.json");
    const juce::File errors = juce::File::createTempFile (".log");
    const juce::File requests = folder.getChildFile ("requests.txt");
    ASSERT_TRUE (requests.replaceWithText (requestLine ({ "measure", "ref#0", "--only=perf", "--fs=8000", "--out=" + str (doc) })));
    const std::string requestsPath = str (requests);

    const Descriptor closed {}, devNull { "/dev/null" }, full { "/dev/full", O_WRONLY }, requestFile { requestsPath.c_str() };
    const std::vector<std::string> measure { "measure", "ref#0", "--only=perf", "--fs=8000", "--out=" + str (doc) };

    // A descriptor the process was started without is /dev/null to it, not the first socket
    // it opens: the reply channel, the report or the request reader would otherwise be the
    // framework's own. A report that does not fit is a failure.
    const std::string notWritten = "не записан стандартный вывод: No space left on device\n";
    struct Case { const char* what; std::vector<std::string> args; Descriptor in, out; int status; std::string err; bool document; };
    const Case cases[] {
        { "measure with standard output closed", measure, devNull, closed, 0, "", true },
        { "measure with standard input and output closed", measure, closed, closed, 0, "", true },
        { "measure with standard output full", measure, devNull, full, 1, notWritten, true },
        { "check with standard output full", { "check", "ref#0", "--fs=8000" }, devNull, full, 1, notWritten, false },
        { "serve with standard input closed ends at once", { "serve" }, closed, devNull, 0, "", false },
        { "serve with standard output closed still serves", { "serve" }, requestFile, closed, 0, "", true },
    };

    for (const auto& c : cases)
    {
        doc.deleteFile();
        const auto r = runWith (c.args, c.in, c.out, errors, 60.0);
        EXPECT_EQ (r.status, c.status) << c.what << ": " << r.err;
        if (c.args[0] != "serve")
        {
            EXPECT_EQ (r.err, c.err) << c.what;
        }
        EXPECT_EQ (doc.existsAsFile(), c.document) << c.what;
    }
    errors.deleteFile();
}

//==============================================================================
TEST_F (HostileInput, ChecksAtTheLowestRateJudgeEveryCheckTheyCan)
{
    // At the lowest rate the tool takes every check still has a block to judge (what ran no
    // block at lower rates says "unknown", as the engine's own test shows), the console marks
    // what is unknown with "?", and a perf row that timed nothing would have no times. The
    // allocation check is unknown anyway where allocations are not counted.
    const std::string alloc = KELVO_COUNTS_ALLOCATIONS ? "pass" : "unknown";
    struct Case { const char* fs; std::string verdicts; bool timed64, timed512; };
    const Case cases[] {
        // finite determinism blocks crosstalk denormals alloc state
        { "8000", "pass pass pass pass pass " + alloc + " pass", true, true },
    };

    for (const auto& c : cases)
    {
        const juce::File doc = folder.getChildFile ("check.json");
        const auto r = runCli ({ "check", "ref#3", std::string ("--fs=") + c.fs, "--out=" + str (doc) });
        EXPECT_EQ (r.status, 0) << c.fs << ": " << r.err;

        const juce::var parsed = juce::JSON::parse (doc);
        ASSERT_TRUE (parsed.isObject()) << c.fs;

        juce::StringArray verdicts;
        for (const auto& check : *parsed["checks"].getArray())
            verdicts.add (check["verdict"].toString());
        EXPECT_EQ (verdicts.joinIntoString (" ").toStdString(), c.verdicts) << "--fs=" << c.fs;

        // The console marks every unknown check with "?".
        int marked = 0;
        for (const auto& line : juce::StringArray::fromLines (juce::String::fromUTF8 (r.out.c_str())))
            marked += line.startsWith ("    ?  ") ? 1 : 0;
        int unknown = 0;
        for (const auto& v : verdicts)
            unknown += v == "unknown" ? 1 : 0;
        EXPECT_EQ (marked, unknown) << "--fs=" << c.fs << "\n" << r.out;

        // A perf row that timed nothing has no times, and its console line says why.
        const bool timed[] = { c.timed64, c.timed512 };
        const char* blocks[] = { "  64", " 512" };
        for (int k = 0; k < 2; ++k)
        {
            const juce::var row = parsed["perf"][k];
            EXPECT_EQ (row["median_us"].isVoid(), ! timed[k]) << "--fs=" << c.fs << " row " << k;
            EXPECT_EQ (row["headroom"].isVoid(), ! timed[k]) << "--fs=" << c.fs << " row " << k;
            EXPECT_GT ((double) row["budget_us"], 0.0);
            const std::string none = std::string ("  perf  блок ") + blocks[k] + ": ни одного блока, материал короче блока";
            EXPECT_EQ (r.out.find (none) != std::string::npos, ! timed[k]) << "--fs=" << c.fs << "\n" << r.out;
        }
        doc.deleteFile();
    }
}

//==============================================================================
TEST_F (HostileInput, UserPathsResolveInOnePass)
{
    const juce::File before = juce::File::getCurrentWorkingDirectory();
    const char* homeBefore = std::getenv ("HOME");
    const std::string savedHome = homeBefore != nullptr ? homeBefore : "";

    const juce::File work = folder.getChildFile ("work");
    const juce::File home = folder.getChildFile ("home");
    ASSERT_TRUE (work.createDirectory().wasOk() && home.createDirectory().wasOk());
    ASSERT_TRUE (work.setAsCurrentWorkingDirectory());
    ::setenv ("HOME", str (home).c_str(), 1);

    const std::string w = str (work), h = str (home), parent = str (folder);
    struct Case { std::string path, resolved; };
    const Case cases[] {
        { "", w },
        { "a", w + "/a" },
        { "./a/./b/", w + "/a/b" },
        { "a//b", w + "/a/b" },
        { "a/../b", w + "/b" },
        { "../a", parent + "/a" },
        { "/..", "/" },                         // nothing above the root
        { "/../x", "/x" },
        { "/a/b/../../..", "/" },
        { "~", h },
        { "~/x/../y", h + "/y" },
        { "~/..", parent },
        { "~nosuchuser-kelvo/a", w + "/~nosuchuser-kelvo/a" }, // an unknown user's "~name" is a plain name
        { "/tmp/" + repeat ("./", 1000000) + repeat ("../", 1000000) + "x", "/x" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (kelvo::userFile (juce::String::fromUTF8 (c.path.c_str())).getFullPathName().toStdString(), c.resolved)
            << c.path.substr (0, 40);

    before.setAsCurrentWorkingDirectory();
    ::setenv ("HOME", savedHome.c_str(), 1);
}

//==============================================================================
TEST_F (HostileInput, OutAtAFifoADeviceOrStandardOutputWritesItInPlace)
{
    // --out= naming what is no regular file gets the document as it is, and stays what it
    // was: before, the tool renamed its file over a FIFO and, as root, over /dev/null and
    // /dev/stdout. The system's own devices are written to only after the same run against a
    // stand-in of the test's own has left the stand-in as it was, so that a fault can never
    // turn a real device into a file.
    const std::vector<std::string> run { "measure", "ref#0", "--only=perf", "--fs=8000" };
    const auto with = [&] (const std::string& out)
    {
        auto args = run;
        args.push_back ("--out=" + out);
        return args;
    };
    const auto typeOf = [] (const std::string& path)
    {
        struct stat info {};
        return ::lstat (path.c_str(), &info) == 0 ? (int) (info.st_mode & S_IFMT) : -1;
    };
    const auto isDocument = [] (const std::string& text)
    {
        const juce::var doc = juce::JSON::parse (juce::String::fromUTF8 (text.c_str()));
        return doc.isObject() && doc["plugin"].toString() == "ref.gain" && doc.hasProperty ("perf_curve");
    };

    // A FIFO: the reader gets the document whole.
    {
        const std::string fifo = str (folder.getChildFile ("doc.fifo"));
        ASSERT_EQ (::mkfifo (fifo.c_str(), 0600), 0);
        std::string read;
        std::thread reader ([&]
        {
            const int fd = ::open (fifo.c_str(), O_RDONLY);
            char buffer[4096];
            for (ssize_t n; fd >= 0 && (n = ::read (fd, buffer, sizeof (buffer))) > 0;)
                read.append (buffer, (size_t) n);
            if (fd >= 0)
                ::close (fd);
        });
        const auto r = runCli (with (fifo), {}, 120.0);
        reader.join();
        EXPECT_EQ (r.status, 0) << r.err;
        EXPECT_TRUE (isDocument (read)) << read.substr (0, 200);
        EXPECT_EQ (typeOf (fifo), S_IFIFO);
        EXPECT_EQ (listing (folder), "doc.fifo") << "nothing left beside it";
    }

    // Standard output, by /dev/stdout or by a link of the test's own to the same place: the
    // output carries the document alone (the report goes to standard error), whether it is a
    // pipe or a file.
    const std::string standardOutput = str (folder.getChildFile ("stdout-link"));
    ASSERT_EQ (::symlink ("/proc/self/fd/1", standardOutput.c_str()), 0);
    for (const std::string& target : { standardOutput, std::string ("/dev/stdout") })
    {
        SCOPED_TRACE (target);
        const auto piped = runCli (with (target), {}, 120.0);
        EXPECT_EQ (piped.status, 0) << piped.err;
        EXPECT_TRUE (isDocument (piped.out)) << piped.out.substr (0, 200);
        EXPECT_NE (piped.err.find ("-> " + target + "\n"), std::string::npos) << piped.err;
        ASSERT_EQ (typeOf (standardOutput), S_IFLNK) << "the stand-in was replaced: /dev/stdout would have been too";

        const juce::File file = folder.getChildFile ("redirected.json");
        const std::string filePath = str (file);
        const auto redirected = runWith (with (target), { "/dev/null" }, { filePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC },
                                         juce::File::createTempFile (".log"), 120.0);
        EXPECT_EQ (redirected.status, 0) << redirected.err;
        EXPECT_TRUE (isDocument (file.loadFileAsString().toStdString())) << file.loadFileAsString().substring (0, 200);
        ASSERT_EQ (typeOf (standardOutput), S_IFLNK);
        file.deleteFile();
    }
    EXPECT_EQ (typeOf ("/dev/stdout"), S_IFLNK);

    // Character devices: a stand-in with /dev/null's numbers first (making one needs root's
    // rights; without them the system's devices cannot be replaced either), then /dev/null
    // itself, and /dev/full, which takes nothing: no document written, so no success.
    const std::string standIn = str (folder.getChildFile ("null-device"));
    const bool madeStandIn = ::mknod (standIn.c_str(), S_IFCHR | 0666, makedev (1, 3)) == 0;
    if (madeStandIn)
    {
        const auto r = runCli (with (standIn), {}, 120.0);
        EXPECT_EQ (r.status, 0) << r.err;
        ASSERT_EQ (typeOf (standIn), S_IFCHR) << "the stand-in was replaced: /dev/null would have been too";
    }
    if (madeStandIn || ::geteuid() != 0)
    {
        struct Case { const char* device; int status; std::string err; };
        const Case cases[] {
            { "/dev/null", 0, "" },
            { "/dev/full", 1, "не записан файл /dev/full: No space left on device\n" },
        };
        for (const auto& c : cases)
        {
            const auto r = runCli (with (c.device), {}, 120.0);
            EXPECT_EQ (r.status, c.status) << c.device << ": " << r.err;
            EXPECT_EQ (r.err, c.err) << c.device;
            EXPECT_EQ (typeOf (c.device), S_IFCHR) << c.device;
        }
    }
}

//==============================================================================
TEST_F (HostileInput, AModuleOrStateThatIsNoRegularFileIsRefusedBeforeItIsOpened)
{
    // Opening a FIFO waits until someone writes to it: the tool would sit there until its
    // client's limit. A bundle whose module is no regular file, and a state file that is none,
    // are refused at once, one-shot and served alike. The limit is a hang guard.
    const juce::File bundle = folder.getChildFile ("Fifo.vst3");
    const juce::File module = kelvo::vst3ModuleOf (bundle);
    ASSERT_TRUE (module.getParentDirectory().createDirectory());
    ASSERT_EQ (::mkfifo (str (module).c_str(), 0600), 0);
    const juce::File zeroBundle = folder.getChildFile ("Zero.vst3");
    const juce::File zeroModule = kelvo::vst3ModuleOf (zeroBundle);
    ASSERT_TRUE (zeroModule.getParentDirectory().createDirectory());
    ASSERT_EQ (::symlink ("/dev/zero", str (zeroModule).c_str()), 0);
    const juce::File fifoState = folder.getChildFile ("state.fifo");
    ASSERT_EQ (::mkfifo (str (fifoState).c_str(), 0600), 0);

    const std::string notRegular = "модуль плагина не является обычным файлом: ";
    struct Case { const char* what; std::vector<std::string> args; std::string message; };
    const Case cases[] {
        { "measure, a FIFO module", { "measure", str (bundle), "--only=perf" },
          "не открылся " + str (bundle) + ": " + notRegular + str (module) },
        { "check, a FIFO module", { "check", "ref#0", "--slot=" + str (bundle) },
          "не открылся " + str (bundle) + ": " + notRegular + str (module) },
        { "measure, a module linked to /dev/zero", { "measure", str (zeroBundle), "--only=perf" },
          "не открылся " + str (zeroBundle) + ": " + notRegular + str (zeroModule) },
        { "measure, a FIFO state", { "measure", std::string (KELVO_REF_VST3) + "::state=" + str (fifoState), "--only=perf" },
          "нет файла состояния: state=" + str (fifoState) },
        { "measure, /dev/zero as the state", { "measure", std::string (KELVO_REF_VST3) + "::state=/dev/zero", "--only=perf" },
          "нет файла состояния: state=/dev/zero" },
    };

    const auto server = startServer();
    ASSERT_TRUE (server->started());
    for (const auto& c : cases)
    {
        const auto r = runCli (c.args, {}, 60.0);
        ASSERT_NE (r.status, kelvo::test::ProcessResult::kStillRunning) << c.what;
        EXPECT_EQ (r.status, 2) << c.what << ": " << r.err;
        EXPECT_EQ (r.err, c.message + "\n") << c.what;
        if (c.args[0] == "measure")
        {
            EXPECT_EQ (server->request (requestLine (c.args)), "err " + c.message + "\n") << c.what;
        }
    }
}
