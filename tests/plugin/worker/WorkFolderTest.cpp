/*
 * Exercises WorkFolder, which makes a per-user private folder under a given base folder and,
 * inside it, one folder per instance named for its process and held with a lock while the instance
 * lives. prepare must succeed before folder() names anything; a failed prepare leaves folder()
 * empty and creates nothing. The tests check modes with lstat so links are never followed. They
 * cover roots that are refused, unsafe path characters, recreating a deleted instance folder, and
 * removal on destruction. They also check that merely constructing a WorkFolder clears folders
 * left by processes that have ended.
 */
#include "WorkFolder.h"
#include "WorkerTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using kelvo::test::TempFolder;
using kelvo::ui::WorkFolder;

namespace
{
    // Uses lstat so a symbolic link reports its own mode, not its target's. Masks with 07777 so
    // permission, setuid, setgid and sticky bits compare directly against 0700. A path that does
    // not exist yields 0, which never equals 0700.
    mode_t modeOf (const juce::File& f)
    {
        struct stat info {};
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : (mode_t) 0;
    }

    // Expected name of the per-user folder: the fixed prefix followed by the effective user id, so
    // euid 1000 gives the prefix plus "1000".
    juce::String privateName() { return "QuorvexKelvo-" + juce::String ((int) ::geteuid()); }
}

// Two instances on the same base folder share the per-user root but each gets its own 0700 folder
// directly inside it.
TEST (WorkFolder, PrivatePerUserFolderWithAFolderPerInstance)
{
    TempFolder temp;
    WorkFolder first (temp.folder), second (temp.folder);

    juce::String error;
    ASSERT_TRUE (first.prepare (error)) << error;
    ASSERT_TRUE (second.prepare (error)) << error;

    // privateFolder() must name the per-user root once prepare has succeeded.
    const juce::File root = temp.file (privateName());
    EXPECT_EQ (first.privateFolder(), root);
    EXPECT_TRUE (root.isDirectory());
    EXPECT_EQ (modeOf (root), 0700u);

    for (const WorkFolder* w : { &first, &second })
    {
        EXPECT_TRUE (w->folder().isDirectory());
        // Each instance folder is a direct child of the root, so removing one never touches the
        // other or the root.
        EXPECT_EQ (w->folder().getParentDirectory(), root);
        EXPECT_EQ (modeOf (w->folder()), 0700u);
    }
    EXPECT_NE (first.folder(), second.folder()) << "two instances never share their files";

    // Preparing again keeps the same folder.
    const juce::File before = first.folder();
    // A second prepare on a folder that still exists must not make a new one, so callers may
    // prepare before every batch.
    ASSERT_TRUE (first.prepare (error)) << error;
    EXPECT_EQ (first.folder(), before);
}

// resultFile turns the target into a letter (0, 1 and 2 give A, B and D in these cases) and
// appends the job kind and ".json". stateFile takes the target and a second number: (1, 5) gives
// "state-B-5.bin".
TEST (WorkFolder, FileNamesOfJobsAndStates)
{
    TempFolder temp;
    WorkFolder work (temp.folder);
    juce::String error;
    ASSERT_TRUE (work.prepare (error)) << error;

    struct Case { int target; const char* kind; const char* name; };
    for (const Case& c : { Case { 0, "measure", "A-measure.json" }, Case { 0, "check", "A-check.json" },
                           Case { 1, "measure", "B-measure.json" }, Case { 1, "check", "B-check.json" },
                           Case { 2, "measure", "D-measure.json" } })
    {
        kelvo::ui::Job job;
        job.target = c.target;
        job.kind = c.kind;
        EXPECT_EQ (work.resultFile (job), work.folder().getChildFile (c.name));
    }

    EXPECT_EQ (work.stateFile (0, 0), work.folder().getChildFile ("state-A-0.bin"));
    EXPECT_EQ (work.stateFile (1, 5), work.folder().getChildFile ("state-B-5.bin"));
}

// Each case plants something at the per-user folder's name before prepare. prepare must then fail
// with an error holding the given phrase, leave folder() empty, and create nothing through a link.
TEST (WorkFolder, ANameHeldByAnythingButOurPrivateFolderIsRefused)
{
    struct Case { const char* what; std::function<void (const juce::File& root, const juce::File& elsewhere)> make; const char* says; };
    const Case cases[] {
        { "a symbolic link to a folder of ours",
          [] (const juce::File& root, const juce::File& elsewhere)
          {
              // The link's target is our own 0700 directory, so only being a link makes this entry
              // unacceptable.
              elsewhere.createDirectory();
              ::chmod (elsewhere.getFullPathName().toRawUTF8(), 0700);
              ::symlink (elsewhere.getFullPathName().toRawUTF8(), root.getFullPathName().toRawUTF8());
          },
          "not a directory" },
        { "a file", [] (const juce::File& root, const juce::File&) { root.replaceWithText ("x"); }, "not a directory" },
        { "a folder others can read",
          [] (const juce::File& root, const juce::File&)
          {
              // 0755 lets group and others read and enter, which is enough to be refused.
              root.createDirectory();
              ::chmod (root.getFullPathName().toRawUTF8(), 0755);
          },
          "not private" },
        { "a folder others can write",
          [] (const juce::File& root, const juce::File&)
          {
              root.createDirectory();
              ::chmod (root.getFullPathName().toRawUTF8(), 0777);
          },
          "not private" },
    };

    for (const auto& c : cases)
    {
        TempFolder temp;
        const juce::File root = temp.file (privateName());
        c.make (root, temp.file ("elsewhere"));

        WorkFolder work (temp.folder);
        juce::String error;
        EXPECT_FALSE (work.prepare (error)) << c.what;
        EXPECT_TRUE (error.contains (c.says)) << c.what << ": " << error;
        EXPECT_EQ (work.folder(), juce::File()) << c.what;
        // Nothing may be created in the link's target by following the planted link.
        EXPECT_FALSE (temp.file ("elsewhere").getNumberOfChildFiles (juce::File::findFilesAndDirectories) > 0) << c.what;
    }
}

TEST (WorkFolder, ATemporaryFolderThatWouldSplitASlotTextOrRequestLineIsRefused)
{
    // The state files' paths go to the tool as "--slot=<plug-in>::state=<path>" on a line of
    // tab-separated fields: a "::" in the path would cut it there and hand the rest to the
    // tool as a setting, and so would U+0001, which the tool cuts at as at "::", a tab or a
    // line break. No control character passes (a zero byte cannot be in a folder's name).
    std::vector<std::string> names { "tmp::x", "a::" };
    // Covers every byte from 1 to 31; byte 0 is left out because it cannot appear in a name.
    for (char c = 1; c < 0x20; ++c)
        names.push_back (std::string ("c") + c + "x");

    for (const auto& name : names)
    {
        SCOPED_TRACE (testing::PrintToString (name));
        TempFolder temp;
        // fromUTF8 keeps each byte as given, so the control character reaches the folder name
        // unchanged.
        const juce::File odd = temp.file (juce::String::fromUTF8 (name.c_str()));
        ASSERT_TRUE (odd.createDirectory());

        WorkFolder work (odd);
        juce::String error;
        EXPECT_FALSE (work.prepare (error));
        // The check happens before anything is made, so the exact message and an empty base folder
        // are both required.
        EXPECT_EQ (error, "work folder path holds \"::\" or a control character");
        EXPECT_EQ (work.folder(), juce::File());
        EXPECT_EQ (odd.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << "nothing was made there";
    }

    // A single colon is an ordinary character.
    TempFolder temp;
    // Shows the check looks for two colons together, not one.
    const juce::File colon = temp.file ("a:b");
    ASSERT_TRUE (colon.createDirectory());
    WorkFolder work (colon);
    juce::String error;
    EXPECT_TRUE (work.prepare (error)) << error;
}

// A folder deleted from outside is made again at the same path with mode 0700 on the next prepare.
TEST (WorkFolder, InstanceFolderRemovedBehindOurBackIsMadeAgain)
{
    TempFolder temp;
    WorkFolder work (temp.folder);
    juce::String error;
    ASSERT_TRUE (work.prepare (error)) << error;

    const juce::File folder = work.folder();
    ASSERT_TRUE (folder.deleteRecursively());
    ASSERT_TRUE (work.prepare (error)) << error;
    EXPECT_EQ (work.folder(), folder);
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (modeOf (folder), 0700u);
}

// Destruction removes the instance folder and all its files. A link inside it is removed without
// following it, so the outside file survives, and the per-user root is kept.
TEST (WorkFolder, DestructionRemovesTheInstanceFolderButNothingALinkPointsTo)
{
    TempFolder temp;
    const juce::File outside = temp.file ("outside");
    ASSERT_TRUE (outside.createDirectory());
    ASSERT_TRUE (outside.getChildFile ("keep.txt").replaceWithText ("keep"));

    juce::File folder;
    {
        WorkFolder work (temp.folder);
        juce::String error;
        ASSERT_TRUE (work.prepare (error)) << error;
        folder = work.folder();
        ASSERT_TRUE (work.stateFile (0, 0).replaceWithText ("state"));
        // The link is planted after prepare, inside the instance folder, pointing at a folder that
        // must survive.
        ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), folder.getChildFile ("link").getFullPathName().toRawUTF8()), 0);
    }

    EXPECT_FALSE (folder.exists());
    EXPECT_TRUE (folder.getParentDirectory().isDirectory()) << "the per-user folder stays for other instances";
    EXPECT_TRUE (outside.getChildFile ("keep.txt").existsAsFile());
}

namespace
{
    /** An id no process can have: the system hands out ids below its pid_max. */
    juce::String goneProcess()
    {
        // No process can have an id equal to pid_max itself. If the file cannot be read, pidMax
        // stays 0 and a fixed large id is used instead.
        std::ifstream limit ("/proc/sys/kernel/pid_max");
        long pidMax = 0;
        limit >> pidMax;
        return juce::String ((juce::int64) (pidMax > 0 ? pidMax : 4194304));
    }

    juce::String thisProcess() { return juce::String ((int) ::getpid()); }
}

// The instance folder name starts with "instance-", the process id and a dash. The instance holds
// an exclusive flock on it, so a separate descriptor cannot take LOCK_EX without blocking, even
// from this same process.
TEST (WorkFolder, AnInstanceFolderIsNamedForItsProcessAndHeldWhileItLives)
{
    TempFolder temp;
    juce::File folder;
    {
        WorkFolder work (temp.folder);
        juce::String error;
        ASSERT_TRUE (work.prepare (error)) << error;
        folder = work.folder();
        EXPECT_TRUE (folder.getFileName().startsWith ("instance-" + thisProcess() + "-")) << folder.getFileName();

        const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE (fd, 0);
        EXPECT_NE (::flock (fd, LOCK_EX | LOCK_NB), 0) << "the live instance holds its folder";

        // Made again behind its back: held again.
        ASSERT_TRUE (folder.deleteRecursively());
        // After a delete and a fresh prepare, the new folder is locked again, so the lock follows
        // the folder rather than the removed one.
        ASSERT_TRUE (work.prepare (error)) << error;
        const int again = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE (again, 0);
        EXPECT_NE (::flock (again, LOCK_EX | LOCK_NB), 0);
        ::close (again);
        ::close (fd);
    }
    EXPECT_FALSE (folder.exists());
}

// Only directories directly inside the per-user folder that are named "instance-<pid>-…" for a
// process that is gone and that no one holds locked are removed. This test checks entries of every
// other kind stay.
TEST (WorkFolder, FoldersLeftByInstancesOfProcessesGoneAreClearedAtTheNextStartAndNothingElse)
{
    TempFolder temp;
    const juce::File root = temp.file (privateName());
    const juce::String gone = goneProcess();
    const juce::File outside = temp.file ("outside");
    ASSERT_TRUE (outside.createDirectory());
    ASSERT_TRUE (outside.getChildFile ("keep.txt").replaceWithText ("keep"));

    // A live instance of this process, in the same private folder.
    WorkFolder live (temp.folder);
    juce::String error;
    ASSERT_TRUE (live.prepare (error)) << error;
    ASSERT_TRUE (live.stateFile (0, 0).replaceWithText ("state"));

    // Fills a folder with a result, a state file and a nested subfolder, so removal must be
    // recursive.
    const auto folderWithFiles = [] (const juce::File& f)
    {
        return f.createDirectory().wasOk() && f.getChildFile ("A-measure.json").replaceWithText ("{}")
            && f.getChildFile ("state-A-0.bin").replaceWithText ("state") && f.getChildFile ("sub").createDirectory().wasOk()
            && f.getChildFile ("sub").getChildFile ("deeper.txt").replaceWithText ("x");
    };
    int heldFd = -1;
    const struct
    {
        const char* what;
        juce::File entry;
        std::function<bool (const juce::File&)> make;
        bool stays;
    } cases[] {
        { "a folder of a process gone", root.getChildFile ("instance-" + gone + "-aaaaaa"), folderWithFiles, false },
        { "a folder of a process gone, holding a link out",
          root.getChildFile ("instance-" + gone + "-bbbbbb"),
          [&outside] (const juce::File& f)
          {
              return f.createDirectory().wasOk()
                  && ::symlink (outside.getFullPathName().toRawUTF8(), f.getChildFile ("link").getFullPathName().toRawUTF8()) == 0;
          },
          false },
        { "a folder of this process", root.getChildFile ("instance-" + thisProcess() + "-cccccc"), folderWithFiles, true },
        { "a folder of a process that runs (init)", root.getChildFile ("instance-1-dddddd"), folderWithFiles, true },
        { "a folder of a process gone that someone holds",
          root.getChildFile ("instance-" + gone + "-eeeeee"),
          [&folderWithFiles, &heldFd] (const juce::File& f)
          {
              // This descriptor holds an exclusive lock on the folder, so the folder must stay
              // even though its process is gone.
              heldFd = folderWithFiles (f) ? ::open (f.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY) : -1;
              return heldFd >= 0 && ::flock (heldFd, LOCK_EX | LOCK_NB) == 0;
          },
          true },
        { "a file named as a folder of a process gone", root.getChildFile ("instance-" + gone + "-ffffff"),
          [] (const juce::File& f) { return f.replaceWithText ("x"); }, true },
        { "a link named as a folder of a process gone", root.getChildFile ("instance-" + gone + "-gggggg"),
          [&outside] (const juce::File& f) { return ::symlink (outside.getFullPathName().toRawUTF8(), f.getFullPathName().toRawUTF8()) == 0; },
          true },
        { "a folder named without its process", root.getChildFile ("instance-hhhhhh"), folderWithFiles, true },
        { "a folder of another name", root.getChildFile ("other-" + gone + "-iiiiii"), folderWithFiles, true },
        { "a folder of a process gone outside the private folder", temp.file ("instance-" + gone + "-jjjjjj"), folderWithFiles, true },
    };
    // Every entry exists before the next instance is constructed.
    for (const auto& c : cases)
        ASSERT_TRUE (c.make (c.entry)) << c.what;

    // The next instance made clears what processes gone left, and nothing else.
    WorkFolder next (temp.folder);
    for (const auto& c : cases)
    {
        struct stat info {};
        // lstat counts a planted link as present by itself, whatever it points to.
        EXPECT_EQ (::lstat (c.entry.getFullPathName().toRawUTF8(), &info) == 0, c.stays) << c.what;
    }
    EXPECT_TRUE (outside.getChildFile ("keep.txt").existsAsFile()) << "nothing a link points to goes";
    EXPECT_TRUE (live.stateFile (0, 0).existsAsFile()) << "a live instance keeps its files";
    EXPECT_TRUE (root.isDirectory());
    ::close (heldFd);
}

// If the per-user folder is open to others in any way, even 0711 which only adds execute for
// others, constructing a WorkFolder removes nothing inside it.
TEST (WorkFolder, NothingIsClearedInAPrivateFolderThatIsNotPrivate)
{
    TempFolder temp;
    const juce::File root = temp.file (privateName());
    const juce::File left = root.getChildFile ("instance-" + goneProcess() + "-aaaaaa");
    ASSERT_TRUE (left.createDirectory());
    ASSERT_TRUE (left.getChildFile ("A-measure.json").replaceWithText ("{}"));

    for (const mode_t mode : { 0755u, 0777u, 0711u })
    {
        ::chmod (root.getFullPathName().toRawUTF8(), mode);
        WorkFolder work (temp.folder);
        EXPECT_TRUE (left.getChildFile ("A-measure.json").existsAsFile()) << std::oct << mode;
    }
    ::chmod (root.getFullPathName().toRawUTF8(), 0700);
}

// The tool is expected in the executable's own directory, and ToolSettings uses that path as its
// default program.
TEST (WorkFolder, ToolIsLookedForBesideTheExecutable)
{
    const juce::File executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    EXPECT_EQ (kelvo::ui::toolBesideExecutable(), executable.getParentDirectory().getChildFile ("KelvoCli"));
    EXPECT_EQ (kelvo::ui::ToolSettings().program, kelvo::ui::toolBesideExecutable());
}
