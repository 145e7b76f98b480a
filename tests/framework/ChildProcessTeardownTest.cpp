// The framework's child process as this tree compiles it (kelvo_juce, cmake/KelvoJuce.cmake):
// when it goes, the pipe it read the child's output from is closed once, and nothing else.
//
// A second close of the pipe's number does harm only when that number has been given to
// another file in between, which happens on another thread and rarely. This executable makes
// it happen every time: its own fclose, which the framework's teardown calls, puts a file of
// the test's under the number the stream has just given up, exactly as another thread's open
// would get it. A teardown that then closes the number again closes the test's file.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    /** While not -1, the descriptor that the next fclose puts under the number it closes. */
    std::atomic<int> standIn { -1 };
    /** The number the stand-in went under, -1 when none. */
    std::atomic<int> standInNumber { -1 };
}

extern "C" int fclose (FILE* stream)
{
    using Fclose = int (*) (FILE*);
    static const auto closeStream = reinterpret_cast<Fclose> (::dlsym (RTLD_NEXT, "fclose"));
    const int number = stream != nullptr ? ::fileno (stream) : -1;
    const int result = closeStream (stream);

    const int file = standIn.exchange (-1);
    if (file >= 0 && number >= 0 && ::dup2 (file, number) == number)
        standInNumber = number;
    return result;
}

namespace
{
    /** The descriptors this process has open. */
    std::set<int> openDescriptors()
    {
        std::set<int> open;
        if (DIR* dir = ::opendir ("/proc/self/fd"))
        {
            const int own = ::dirfd (dir);
            while (const dirent* entry = ::readdir (dir))
                if (entry->d_name[0] != '.' && std::atoi (entry->d_name) != own)
                    open.insert (std::atoi (entry->d_name));
            ::closedir (dir);
        }
        return open;
    }

    bool isOpen (int number)
    {
        return ::fcntl (number, F_GETFD) != -1;
    }

    /** True when `number` is open on the same file as `file`. */
    bool sameFile (int number, int file)
    {
        struct stat a {}, b {};
        return ::fstat (number, &a) == 0 && ::fstat (file, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }
}

TEST (ChildProcessTeardown, ClosesTheOutputPipeOnceWhetherOrNotItsOutputWasRead)
{
    struct Case
    {
        const char* name;
        bool readOutput;  // read through a stream, which owns the pipe's descriptor from then on
    };
    const Case cases[] = {
        { "output read to its end", true },
        { "output never read", false },
    };

    const juce::File standInFile = juce::File::createTempFile ("kelvo-stand-in");
    ASSERT_TRUE (standInFile.replaceWithText ("another thread's file"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const std::set<int> before = openDescriptors();

        auto child = std::make_unique<juce::ChildProcess>();
        ASSERT_TRUE (child->start (juce::StringArray { "/bin/echo", "kelvo" }, juce::ChildProcess::wantStdOut));

        // The one descriptor the parent keeps: the pipe's reading end.
        std::set<int> opened;
        for (int number : openDescriptors())
            if (before.count (number) == 0)
                opened.insert (number);
        ASSERT_EQ (opened.size(), 1u);
        const int pipeNumber = *opened.begin();

        if (c.readOutput)
            EXPECT_EQ (child->readAllProcessOutput(), "kelvo\n");
        else
            ASSERT_TRUE (child->waitForProcessToFinish (10000));

        const int file = ::open (standInFile.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE (file, 0);
        standInNumber = -1;
        standIn = file;
        child.reset();
        standIn = -1;

        if (c.readOutput)
        {
            // The stream closed the pipe, the test's file took its number: it must still be open.
            ASSERT_EQ (standInNumber.load(), pipeNumber) << "the teardown closed the pipe without its stream";
            EXPECT_TRUE (isOpen (pipeNumber) && sameFile (pipeNumber, file))
                << "the teardown closed descriptor " << pipeNumber << " again after its stream had closed it: "
                << "the file another thread had opened under that number since is closed";
            ::close (pipeNumber);
        }
        else
        {
            EXPECT_EQ (standInNumber.load(), -1) << "no stream was made, none was closed";
            EXPECT_FALSE (isOpen (pipeNumber)) << "the pipe was left open";
        }
        ::close (file);
        EXPECT_EQ (openDescriptors(), before) << "descriptors opened or closed by the teardown";
    }
    standInFile.deleteFile();
}
