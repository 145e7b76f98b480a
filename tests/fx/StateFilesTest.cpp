#include "BuiltTool.h"
#include "KelvoFx.h"
#include "ModulesTried.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

using kelvo::ui::KelvoFx;
using kelvo::ui::Session;

namespace
{
    kelvo::ui::Slot fixtureSlot()
    {
        kelvo::ui::Slot slot;
        slot.path = KELVO_REF_VST3;
        slot.label = "KelvoRef";
        return slot;
    }

    juce::MemoryBlock stateOf (KelvoFx& fx, int chain, int slot)
    {
        return fx.audio.withInstances ([&] (const kelvo::ui::InstanceSet* set)
        {
            juce::MemoryBlock state;
            set->inst[(size_t) chain][(size_t) slot]->getStateInformation (state);
            return state;
        });
    }
}

TEST (StateFiles, AHostedPlugInsStateGoesToItsFileInThePrivateWorkFolder)
{
    kelvo::test::TempFolder temp ("kelvo-state-test");
    KelvoFx fx (kelvo::test::builtToolSettings(), temp.folder);
    fx.session.insertSlot (1, 0, Session::refSlot (2));
    fx.session.insertSlot (1, 1, fixtureSlot());
    ASSERT_TRUE (kelvo::test::pumpUntilModulesTried (fx));

    juce::String error;
    const juce::String arg = fx.slotStateArg (1, 1, error);
    EXPECT_EQ (error, "");
    ASSERT_TRUE (arg.startsWith ("::state=")) << arg;

    const juce::File file (arg.fromFirstOccurrenceOf ("::state=", false, false));
    EXPECT_EQ (file.getFileName(), "state-B-1.bin");
    EXPECT_EQ (file.getParentDirectory(), fx.session.workFolder().folder());
    EXPECT_EQ (file.getParentDirectory().getParentDirectory().getFileName(), "QuorvexKelvo-" + juce::String ((int) ::geteuid()));

    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_GT (written.getSize(), 0u);
    EXPECT_EQ (written, stateOf (fx, 1, 1));

    // Written again, the file holds the new state only.
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("x", 100000)));
    EXPECT_EQ (fx.slotStateArg (1, 1, error), arg);
    juce::MemoryBlock rewritten;
    ASSERT_TRUE (file.loadFileAsData (rewritten));
    EXPECT_EQ (rewritten, stateOf (fx, 1, 1));
}

TEST (StateFiles, NothingToHandOverGivesNoArgumentAndLeavesNoOldFile)
{
    kelvo::test::TempFolder temp ("kelvo-state-test");
    KelvoFx fx (kelvo::test::builtToolSettings(), temp.folder);
    fx.session.insertSlot (0, 0, Session::refSlot (5));

    // A file left from an earlier plug-in in the same slot must not be taken for this one.
    juce::String error;
    ASSERT_TRUE (fx.session.workFolder().prepare (error)) << error;
    const juce::File stale = fx.session.workFolder().stateFile (0, 0);
    ASSERT_TRUE (stale.replaceWithText ("an older plug-in's state"));

    // A reference model's state is empty: no argument, the old file gone, no error.
    EXPECT_EQ (fx.slotStateArg (0, 0, error), "");
    EXPECT_EQ (error, "");
    EXPECT_FALSE (stale.exists());

    // No such slot, no such chain, no instance: nothing.
    for (const auto& [chain, slot] : std::initializer_list<std::pair<int, int>> { { 0, 1 }, { 0, -1 }, { 1, 0 }, { 2, 0 }, { -1, 0 } })
    {
        EXPECT_EQ (fx.slotStateArg (chain, slot, error), "") << chain << " " << slot;
        EXPECT_EQ (error, "");
    }
}

TEST (StateFiles, AStateFileThatCannotBeWrittenIsAnErrorNotAPath)
{
    kelvo::test::TempFolder temp ("kelvo-state-test");
    KelvoFx fx (kelvo::test::builtToolSettings(), temp.folder);
    fx.session.insertSlot (0, 0, fixtureSlot());
    ASSERT_TRUE (kelvo::test::pumpUntilModulesTried (fx));

    // Something that is not a file holds the state file's name.
    juce::String error;
    ASSERT_TRUE (fx.session.workFolder().prepare (error)) << error;
    const juce::File blocked = fx.session.workFolder().stateFile (0, 0);
    ASSERT_TRUE (blocked.getChildFile ("inside").create().wasOk());

    EXPECT_EQ (fx.slotStateArg (0, 0, error), "");
    EXPECT_TRUE (error.contains ("cannot write the state file")) << error;
    EXPECT_TRUE (error.contains (blocked.getFullPathName())) << error;

    // The error of one call does not stick to the next.
    blocked.deleteRecursively();
    EXPECT_TRUE (fx.slotStateArg (0, 0, error).startsWith ("::state="));
    EXPECT_EQ (error, "");
}

TEST (StateFiles, AWorkFolderThatIsNotSafeIsAnError)
{
    kelvo::test::TempFolder temp ("kelvo-state-test");
    ASSERT_TRUE (temp.folder.getChildFile ("QuorvexKelvo-" + juce::String ((int) ::geteuid())).replaceWithText ("not a folder"));
    KelvoFx fx (kelvo::test::builtToolSettings(), temp.folder);
    fx.session.insertSlot (0, 0, fixtureSlot());
    ASSERT_TRUE (kelvo::test::pumpUntilModulesTried (fx));

    juce::String error;
    EXPECT_EQ (fx.slotStateArg (0, 0, error), "");
    EXPECT_TRUE (error.contains ("work folder is not a directory")) << error;
}

TEST (StateFiles, ATemporaryFolderHoldingAControlCharacterNeverReachesASlotText)
{
    // KelvoCli cuts a slot text at U+0001 as at "::", and a request line at a tab or a line
    // break: a temporary folder (TMPDIR) holding any control character would hand the tool
    // parts of its writer's choosing in every state file's path. The job fails instead, and
    // its message does not carry the path's control characters along.
    for (char c = 1; c < 0x20; ++c)
    {
        SCOPED_TRACE ((int) c);
        kelvo::test::TempFolder temp ("kelvo-state-test");
        const juce::File odd = temp.folder.getChildFile (juce::String ("tmp") + juce::String::charToString ((juce::juce_wchar) c) + "state=x");
        ASSERT_TRUE (odd.createDirectory());

        const char* const previous = std::getenv ("TMPDIR");
        const std::string saved = previous != nullptr ? previous : "";
        ::setenv ("TMPDIR", odd.getFullPathName().toRawUTF8(), 1);
        KelvoFx fx (kelvo::test::builtToolSettings());  // the system's temporary folder, as a host makes it
        if (previous != nullptr) ::setenv ("TMPDIR", saved.c_str(), 1);
        else ::unsetenv ("TMPDIR");

        fx.session.insertSlot (0, 0, fixtureSlot());

        ASSERT_TRUE (kelvo::test::pumpUntilModulesTried (fx));
        juce::String error;
        EXPECT_EQ (fx.slotStateArg (0, 0, error), "");
        EXPECT_EQ (error, "cannot write the state of slot 1: work folder path holds \"::\" or a control character");
        EXPECT_EQ (odd.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    }
}
