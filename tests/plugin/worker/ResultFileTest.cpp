// A job's result file as the worker reads it: only a regular file within the readers' limit,
// and nothing a misbehaving tool leaves at that name (a FIFO, a link, a huge or unreadable
// file) can hold the worker, fill the host's memory or reach the status line as text.

#include "DocumentGuard.h"
#include "PeakMemory.h"
#include "ResultFile.h"
#include "ThreadsKilled.h"
#include "Worker.h"
#include "WorkerTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <linux/capability.h>
#include <memory>
#include <sys/syscall.h>
#include <unistd.h>

using kelvo::test::Notices;
using kelvo::test::peakMemory;
using kelvo::test::resetPeakMemory;
using kelvo::test::TempFolder;
using kelvo::ui::kMaxDocumentBytes;
using kelvo::ui::readResultFile;
using kelvo::ui::Worker;

namespace
{
    /** While it lives, file modes hold for the calling thread and the threads it starts, even
        as root: the two capabilities that override them are out of its effective set. */
    class FileModesHold
    {
    public:
        FileModesHold()
        {
            if (::geteuid() != 0)
            {
                holding = true;
                return;
            }
            header.version = _LINUX_CAPABILITY_VERSION_3;
            if (::syscall (SYS_capget, &header, saved) != 0)
                return;
            __user_cap_data_struct reduced[2] = { saved[0], saved[1] };
            reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
            changed = holding = ::syscall (SYS_capset, &header, reduced) == 0;
        }

        ~FileModesHold()
        {
            if (changed)
                ::syscall (SYS_capset, &header, saved);
        }

        FileModesHold (const FileModesHold&) = delete;
        FileModesHold& operator= (const FileModesHold&) = delete;

        bool holding = false;

    private:
        __user_cap_header_struct header {};
        __user_cap_data_struct saved[2] {};
        bool changed = false;
    };
}

TEST (ResultFile, OnlyARegularFileWithinTheReadersLimitIsRead)
{
    TempFolder temp;
    const juce::File file = temp.file ("A-measure.json");

    EXPECT_FALSE (readResultFile (file).has_value()) << "nothing there";

    ASSERT_TRUE (file.replaceWithText ("{\"plugin\":\"P\"}"));
    auto outcome = readResultFile (file);
    ASSERT_TRUE (outcome.has_value());
    EXPECT_TRUE (outcome->ok);
    EXPECT_EQ (outcome->text, "{\"plugin\":\"P\"}");

    // Exactly at the limit is read whole; a byte more is not read at all.
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        out.setPosition (0);
        out.truncate();
        out.writeRepeatedByte (' ', kMaxDocumentBytes - 2);
        out << "{}";
    }
    outcome = readResultFile (file);
    ASSERT_TRUE (outcome.has_value());
    EXPECT_TRUE (outcome->ok);
    EXPECT_EQ ((size_t) outcome->text.getNumBytesAsUTF8(), kMaxDocumentBytes);

    {
        juce::FileOutputStream out (file);
        out << " ";
    }
    outcome = readResultFile (file);
    ASSERT_TRUE (outcome.has_value());
    EXPECT_FALSE (outcome->ok);
    EXPECT_EQ (outcome->text, "result file too large (" + juce::String ((juce::int64) kMaxDocumentBytes + 1) + " bytes)");

    // Bytes that are not UTF-8 arrive as U+FFFD, never as a text cut inside a character.
    const char cut[] = "{\"plugin\":\"\xd0\"}\xe2";
    file.replaceWithData (cut, sizeof (cut) - 1);
    outcome = readResultFile (file);
    ASSERT_TRUE (outcome.has_value());
    const auto replaced = juce::String::charToString ((juce::juce_wchar) 0xFFFD);
    EXPECT_EQ (outcome->text, "{\"plugin\":\"" + replaced + "\"}" + replaced);
}

TEST (ResultFile, WhateverAToolLeavesFailsTheJobShortlyWithBoundedMemoryAndPromptRemoval)
{
    TempFolder temp;
    const juce::File linked = temp.file ("linked.json");
    linked.replaceWithText ("{\"plugin\":\"linked\"}");

    struct Case
    {
        const char* what;
        juce::String make;  // shell lines that leave something at "$out"
        juce::String text;  // the failure of both jobs
    };
    const juce::String tooLarge = "result file too large (" + juce::String ((juce::int64) kMaxDocumentBytes + 1) + " bytes)";
    const Case cases[] {
        { "FIFO", "mkfifo \"$out\"", "result file not a regular file" },
        { "link to /dev/zero", "ln -s /dev/zero \"$out\"", "result file not a regular file" },
        { "link to a document", "ln -s '" + linked.getFullPathName() + "' \"$out\"", "result file not a regular file" },
        { "folder", "mkdir \"$out\"", "result file not a regular file" },
        { "oversize", "head -c " + juce::String ((juce::int64) kMaxDocumentBytes + 1) + " /dev/zero > \"$out\"", tooLarge },
        { "sparse 2 GB", "truncate -s 2G \"$out\"", "result file too large (2147483648 bytes)" },
        { "unreadable", "printf '{}' > \"$out\"\nchmod 000 \"$out\"", "result file unreadable" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Answers "ok" to every request and exits successfully from a check, each time after
        // leaving the row's hostile result.
        const juce::File stub = kelvo::test::writeStub (temp, "hostile",
            "make() {\n" + c.make + "\n}\n"
            "if [ \"$1\" = serve ]; then\n"
            "  while IFS= read -r line; do " + kelvo::test::kReadOutPath + "; make; echo ok; done\n"
            "else\n"
            "  " + kelvo::test::kReadOutArgument + "\n"
            "  make\n"
            "fi\n"
            "exit 0");
        auto tool = kelvo::test::toolAt (stub);
        tool.replyLimitMs = tool.checkLimitMs = 60000;

        const FileModesHold modes;
        if (juce::String (c.what) == "unreadable" && ! modes.holding)
        {
            ADD_FAILURE() << "cannot make file modes hold for this test";
            continue;
        }

        auto worker = std::make_unique<Worker> (tool, temp.folder);
        Notices notices;
        notices.listenTo (*worker);
        const std::vector<kelvo::ui::Job> jobs { kelvo::test::measureJob (0, "ref#0"), kelvo::test::checkJob (0, "ref#0") };

        resetPeakMemory();
        const juce::int64 before = peakMemory();
        ASSERT_TRUE (kelvo::test::runBatch (*worker, notices, jobs));
        EXPECT_LT (peakMemory() - before, juce::int64 (16) << 20) << "nothing of the file was held in memory";

        ASSERT_EQ (notices.done.size(), 2u);
        for (const auto& d : notices.done)
        {
            EXPECT_FALSE (d.ok) << d.job.kind;
            EXPECT_EQ (d.text, c.text) << d.job.kind;
        }

        // Removing the plug-in while a job meets the same: the thread ends by itself, inside
        // the stop limit, and leaves no child behind.
        ASSERT_TRUE (worker->waitForThreadToExit (60000));
        const int serveChild = worker->server.processId();
        worker->jobs = jobs;
        worker->startThread();
        ASSERT_TRUE (kelvo::test::pumpMessagesUntil ([&] { return notices.done.size() > 2; }));
        const kelvo::test::ThreadsKilled killed;
        worker.reset();
        EXPECT_EQ (killed.count(), 0) << "the thread ended by itself, inside the stop limit";
        EXPECT_TRUE (kelvo::test::waitUntilEnded (serveChild));
    }
}
