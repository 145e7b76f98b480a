// The scan of the machine's processes that tests wait on (a probe gone with its host, a child
// killed with its owner) meets processes of the whole machine ending at any moment: each is an
// answer, never an exception that fails a test which has nothing to do with it.
#include "BackgroundProcess.h"
#include "RunningProcesses.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
    /** A child that waits until killed, its command line naming `mark`, a file of `temp`
        made for it (it follows the file's end) that no other process names. */
    std::vector<std::string> waiterNaming (const kelvo::test::TempFolder& temp, const std::string& name)
    {
        const juce::File mark = temp.folder.getChildFile (name);
        mark.create();
        return { "/usr/bin/tail", "-f", mark.getFullPathName().toStdString() };
    }
}

TEST (RunningProcesses, AProcessReapedBetweenOpeningAndReadingItsCommandLineReadsAsNone)
{
    kelvo::test::TempFolder temp ("kelvo-running");
    ASSERT_TRUE (temp.made());
    kelvo::test::BackgroundProcess child (waiterNaming (temp, "reaped-mark"), temp.folder);
    ASSERT_TRUE (child.started());

    const std::string path = "/proc/" + std::to_string (child.pid()) + "/cmdline";
    const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE (fd, 0);
    ASSERT_EQ (child.kill (SIGKILL), 128 + SIGKILL);  // killed and reaped: the read now fails

    std::optional<std::string> read;
    EXPECT_NO_THROW (read = kelvo::test::readCommandLine (fd));
    EXPECT_FALSE (read.has_value());
    ::close (fd);
}

TEST (RunningProcesses, ARunningChildIsFoundByItsCommandLineAndAReapedOneIsNot)
{
    kelvo::test::TempFolder temp ("kelvo-running");
    ASSERT_TRUE (temp.made());
    const std::string mark = temp.path ("found-mark");
    kelvo::test::BackgroundProcess child (waiterNaming (temp, "found-mark"), temp.folder);
    ASSERT_TRUE (child.started());

    // Found once it runs the program (before, the child is a copy of this process).
    ASSERT_TRUE (kelvo::test::waitForProcessNaming (mark));
    EXPECT_EQ (kelvo::test::processesNaming (mark), std::vector<int> { (int) child.pid() });
    EXPECT_EQ (kelvo::test::commandLineOf ((int) child.pid()), "/usr/bin/tail -f " + mark + " ");

    ASSERT_EQ (child.kill (SIGKILL), 128 + SIGKILL);
    EXPECT_EQ (kelvo::test::processesNaming (mark), std::vector<int> {});
}

TEST (RunningProcesses, ScansGoOnWhileProcessesStartAndEndAllAround)
{
    kelvo::test::TempFolder temp ("kelvo-running");
    ASSERT_TRUE (temp.made());
    const std::string mark = temp.path ("steady-mark");
    kelvo::test::BackgroundProcess steady (waiterNaming (temp, "steady-mark"), temp.folder);
    ASSERT_TRUE (steady.started());
    ASSERT_TRUE (kelvo::test::waitForProcessNaming (mark));

    // Short processes started and reaped without pause for as long as the scans run.
    std::atomic<bool> done { false };
    std::atomic<int> churned { 0 };
    std::thread churn ([&]
    {
        while (! done)
        {
            const pid_t pid = ::fork();
            if (pid == 0)
                ::_exit (0);
            if (pid > 0)
            {
                int status = 0;
                while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
                {
                }
                ++churned;
            }
        }
    });

    int found = 0;
    for (int scan = 0; scan < 200; ++scan)
    {
        EXPECT_NO_THROW (found += kelvo::test::anyProcessNaming (mark) ? 1 : 0);
    }
    done = true;
    churn.join();
    EXPECT_EQ (found, 200) << "the steady process went unseen while others came and went";
    EXPECT_GT (churned.load(), 0);
}
