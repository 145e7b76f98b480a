// The first window of a process makes the framework's desktop, which asks gsettings for the
// display scale through the framework's child process; asking the desktop for its theme runs
// gsettings again. Meanwhile other threads of the host (or the plug-in's library scan) open
// and read files. The child's teardown must close nothing but its own pipe: a second close
// of the pipe's number closes whatever file another thread has been given that number in
// between, and that thread then reads nothing, or another file. This case reads files on a
// thread of its own all the while; under the thread sanitizer (scripts/sanitize.sh --thread)
// a descriptor closed under the reading thread is a finding as well.

#include "RenderHarness.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kelvo::test
{
namespace
{

/** Reads the same few files over and over on a thread of its own, and says what went wrong
    with the first read that did: a file that would not open, a read or close that failed,
    or contents that were not the file's. */
class FileReader
{
public:
    explicit FileReader (std::vector<std::pair<std::string, std::string>> pathsAndContents)
        : files (std::move (pathsAndContents)), thread ([this] { run(); }) {}

    ~FileReader() { stop(); }

    void stop()
    {
        done = true;
        if (thread.joinable())
            thread.join();
    }

    long rounds() const { return count.load(); }

    std::string firstFailure() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return failure;
    }

private:
    void run()
    {
        std::vector<char> buffer;
        while (! done)
        {
            for (const auto& [path, contents] : files)
            {
                const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
                if (fd < 0)
                {
                    fail (path + ": not opened");
                    continue;
                }
                buffer.assign (contents.size() + 16, 0);
                size_t got = 0;
                while (got < buffer.size())
                {
                    const ssize_t n = ::read (fd, buffer.data() + got, buffer.size() - got);
                    if (n <= 0)
                        break;
                    got += (size_t) n;
                }
                if (std::string (buffer.data(), got) != contents)
                    fail (path + ": read " + std::to_string (got) + " bytes that are not its contents (descriptor "
                          + std::to_string (fd) + " closed or taken meanwhile)");
                if (::close (fd) != 0)
                    fail (path + ": descriptor " + std::to_string (fd) + " was closed by someone else");
            }
            ++count;
        }
    }

    void fail (const std::string& what)
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (failure.empty())
            failure = what;
    }

    const std::vector<std::pair<std::string, std::string>> files;
    std::atomic<bool> done { false };
    std::atomic<long> count { 0 };
    mutable std::mutex lock;
    std::string failure;
    std::thread thread;
};

TEST (FirstWindow, ItsChildProcessesCloseNoFileAnotherThreadIsReading)
{
    if (! juce::File ("/usr/bin/gsettings").existsAsFile())
        GTEST_SKIP() << "/usr/bin/gsettings is missing (Debian's libglib2.0-bin provides it): the framework "
                        "runs no child process for the window then";

    TempFolder folder { "kelvo-first-window" };
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 4; ++i)
    {
        const std::string contents = "file " + std::to_string (i) + std::string ((size_t) (100 + 700 * i), (char) ('a' + i));
        const juce::File file = folder.folder.getChildFile ("file" + juce::String (i));
        ASSERT_TRUE (file.replaceWithText (contents));
        files.emplace_back (file.getFullPathName().toStdString(), contents);
    }

    // Two readers: twice the chances that one of them opens a file in the moment between the
    // two closes.
    FileReader reader (files), otherReader (files);
    {
        // The first window: the desktop, and with it the displays' scale, are made now.
        RenderHarness harness (1000, 625);
        ASSERT_TRUE (harness.waitForFrames (1)) << "no frame: OpenGL 3.2 or nanovg did not come up";

        // The theme is asked through the same child process class, once a call: more chances
        // for a stray close to meet the reading thread.
        for (int i = 0; i < 300; ++i)
            juce::Desktop::getInstance().isDarkModeActive();
    }
    for (auto* r : { &reader, &otherReader })
    {
        r->stop();
        EXPECT_GT (r->rounds(), 0);
        EXPECT_EQ (r->firstFailure(), "");
    }
}

} // namespace
} // namespace kelvo::test
