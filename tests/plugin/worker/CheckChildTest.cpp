/*
 * Tests runCheckChild, which starts the KelvoCli tool (or a shell stub in its place) with the
 * given arguments plus "--out=<result file>" and returns ok with the file's text when the child
 * leaves that file. Otherwise it returns the last line of the child's standard error, "KelvoCli
 * not found" when the program cannot start, "KelvoCli left no result file" when there is neither,
 * or "timeout" when the time limit or the stop callback ends the child. Further tests check that
 * arguments reach the tool unchanged, that megabytes of error output do not stall the child, that
 * what the child started is ended, and which environment variables reach the tool.
 */
#include "CheckChild.h"
#include "CheckNames.h"
#include "WorkerTestSupport.h"

#include <gtest/gtest.h>

#include <utility>

using kelvo::test::TempFolder;
using kelvo::ui::runCheckChild;

namespace
{
    // The stop callback that runCheckChild polls; this one never asks for a stop.
    const auto kNever = [] { return false; };
}

TEST (CheckChild, RealToolChecksAReferenceModelIntoACheckDocument)
{
    TempFolder temp;
    const juce::File out = temp.file ("A-check.json");
    const auto job = kelvo::test::checkJob (0, "ref#0");

    // ref#0 is an existing reference model, so the real tool writes a check document whose text is
    // returned as is.
    const auto outcome = runCheckChild (kelvo::test::toolAt (kelvo::test::builtTool()), job.args, out, kNever);
    ASSERT_TRUE (outcome.ok) << outcome.text;
    EXPECT_EQ (outcome.text, out.loadFileAsString());

    const auto doc = kelvo::test::parsed (outcome.text);
    ASSERT_TRUE (doc.isObject());
    ASSERT_TRUE (doc["checks"].isArray());
    // The document has one entry per known check, in the order of kAll, from "finite" to "state".
    ASSERT_EQ ((size_t) doc["checks"].size(), kelvo::checks::kAll.size());
    EXPECT_EQ (doc["checks"][0]["id"].toString(), "finite");
    const int last = doc["checks"].size() - 1;
    EXPECT_EQ (doc["checks"][last]["id"].toString(), "state");
    EXPECT_EQ (doc["checks"][last]["verdict"].toString(), "pass");
}

TEST (CheckChild, RealToolFailureGivesTheLastLineOfItsStandardError)
{
    TempFolder temp;
    // ref#9 has no reference model, so the tool fails and its last error line comes back as the
    // text.
    const auto job = kelvo::test::checkJob (0, "ref#9");

    const auto outcome = runCheckChild (kelvo::test::toolAt (kelvo::test::builtTool()), job.args, temp.file ("A-check.json"), kNever);
    EXPECT_FALSE (outcome.ok);
    EXPECT_EQ (outcome.text, juce::String (juce::CharPointer_UTF8 ("нет эталона ref#9")));
}

TEST (CheckChild, MissingOrUnusableToolIsNotFound)
{
    TempFolder temp;
    const juce::File notExecutable = temp.file ("plain");
    notExecutable.replaceWithText ("#!/bin/sh\nexit 0\n");

    // A missing file, a script without its execute bit, a folder and an empty File all give the
    // same not-found text.
    for (const juce::File& program : { temp.file ("KelvoCli"), notExecutable, temp.folder, juce::File() })
    {
        const auto outcome = runCheckChild (kelvo::test::toolAt (program), { "check" }, temp.file ("A-check.json"), kNever);
        EXPECT_FALSE (outcome.ok) << program.getFullPathName();
        EXPECT_EQ (outcome.text, "KelvoCli not found") << program.getFullPathName();
    }
}

TEST (CheckChild, EndedChildIsJudgedByItsResultFileThenByItsLastErrorLine)
{
    struct Case { const char* what; const char* body; bool ok; const char* text; };
    // The result file decides before the exit status does, and the megabyte cases pass only if
    // standard error is drained while the child runs.
    const Case cases[] {
        { "a result file counts whatever the exit status",
          "printf 'chatter\\n' >&2; printf '{\"checks\":[]}' > \"$out\"; exit 1", true, "{\"checks\":[]}" },
        { "no file: the last line of standard error, trimmed",
          "printf 'one\\nпоследняя строка  \\n\\n' >&2; exit 2", false, "последняя строка" },
        { "no line break at all", "printf 'alone' >&2; exit 2", false, "alone" },
        { "megabytes on standard error never stall the child",
          "head -c 3000000 /dev/zero | tr '\\0' 'x' >&2; printf '\\nthe end\\n' >&2; exit 1", false, "the end" },
        { "a long last line after megabytes",
          "head -c 3000000 /dev/zero | tr '\\0' 'y' >&2; printf '\\n' >&2; head -c 20000 /dev/zero | tr '\\0' 'z' >&2; exit 1",
          false, nullptr },
        { "success without a file and without a word", "exit 0", false, "KelvoCli left no result file" },
        { "killed by a signal without a word", "kill -9 $$", false, "KelvoCli left no result file" },
    };

    TempFolder temp;
    const juce::File out = temp.file ("A-check.json");
    auto tool = kelvo::test::toolAt (juce::File());
    // A child blocked on a full error pipe would run into this limit and come back as "timeout",
    // failing the megabyte cases.
    tool.checkLimitMs = 30000; // a child stalled on a full pipe would end as "timeout" here
    for (const auto& c : cases)
    {
        // The file left by the previous case would otherwise count as this one's result.
        out.deleteFile();
        // The stub takes the result path from its last argument, as KelvoCli does.
        tool.program = kelvo::test::writeStub (temp, "stub", juce::String ("for a; do out=${a#--out=}; done\n")
                                                                                 + juce::String (juce::CharPointer_UTF8 (c.body)));

        const auto outcome = runCheckChild (tool, { "check", "--slot=ref#0" }, out, kNever);
        EXPECT_EQ (outcome.ok, c.ok) << c.what;
        // A null text stands for a last line too long to write out: 20000 'z's, expected whole
        // after 3 MB of 'y'.
        if (c.text != nullptr)
            EXPECT_EQ (outcome.text, juce::String (juce::CharPointer_UTF8 (c.text))) << c.what;
        else
            EXPECT_EQ (outcome.text, juce::String::repeatedString ("z", 20000)) << c.what;
    }
}

TEST (CheckChild, ArgumentsReachTheToolExactlyWithoutAShell)
{
    TempFolder temp;
    const juce::File out = temp.file ("A-check.json");
    const juce::File stub = kelvo::test::writeStub (temp, "echoing",
        "for a; do out=${a#--out=}; done\nfor a; do printf '%s\\n' \"$a\"; done > \"$out\"");

    // Spaces, $HOME, ';' and a backtick would change meaning in a shell, so getting them back
    // verbatim shows no shell came in between.
    const juce::StringArray args { "check", "--fs=48000", "--slot=/path with spaces/$HOME;`x`.vst3::state=/t/state-A-0.bin" };
    const auto outcome = runCheckChild (kelvo::test::toolAt (stub), args, out, kNever);
    ASSERT_TRUE (outcome.ok) << outcome.text;

    // The tool receives the given arguments in order, with "--out=" and the result path appended
    // last.
    juce::StringArray expected (args);
    expected.add ("--out=" + out.getFullPathName());
    EXPECT_EQ (outcome.text, expected.joinIntoString ("\n") + "\n");
}

TEST (CheckChild, HangingChildIsKilledAndReapedAtTheLimitOrAStopRequest)
{
    TempFolder temp;
    const juce::File pidFile = temp.file ("pid");
    // The stub writes its own pid, then exec keeps that pid for sleep, so the pid file names the
    // process that must be killed.
    const juce::File stub = kelvo::test::writeStub (temp, "hanging",
        "echo $$ > '" + pidFile.getFullPathName() + "'\nexec sleep 60");

    struct Case { const char* what; juce::uint32 limitMs; bool stop; };
    // The first case has no stop and a 300 ms limit; the second has a 600 s limit, so only the
    // stop can end it.
    for (const Case& c : { Case { "time limit", 300, false }, Case { "stop request", 600000, true } })
    {
        pidFile.deleteFile();
        auto tool = kelvo::test::toolAt (stub);
        tool.checkLimitMs = c.limitMs;

        // The stop request comes once the child has really started; without one, the client's
        // first look waits for that start (however slow the machine), and the limit then ends
        // the child.
        const auto started = [&] { return pidFile.existsAsFile() && pidFile.getSize() > 0; };
        bool looked = false;
        const auto stop = [&]
        {
            if (c.stop)
                return started();
            // std::exchange makes only the first poll wait for the start; later polls return false
            // at once.
            if (! std::exchange (looked, true))
            {
                EXPECT_TRUE (kelvo::test::waitFor (started)) << "the child never started";
            }
            return false;
        };
        const auto outcome = runCheckChild (tool, { "check" }, temp.file ("A-check.json"), stop);
        EXPECT_FALSE (outcome.ok) << c.what;
        // A stop and an expired limit both come back as "timeout".
        EXPECT_EQ (outcome.text, "timeout") << c.what;
        // processGone on the recorded pid checks that the child was both killed and reaped.
        EXPECT_TRUE (kelvo::test::processGone (pidFile.loadFileAsString().trim().getIntValue())) << c.what;
    }
}

TEST (CheckChild, WhatTheChildStartedEndsWithIt)
{
    // The process the stub starts holds its standard error open after the stub has ended.
    TempFolder temp;
    const juce::File pidFile = temp.file ("started");
    // The background sleep keeps standard error open for 60 s after the stub exits 1, so waiting
    // for that stream to close would hang.
    const juce::File stub = kelvo::test::writeStub (temp, "leaving",
        "sleep 60 &\necho $! > '" + pidFile.getFullPathName() + "'\necho 'no document' >&2\nexit 1");

    auto tool = kelvo::test::toolAt (stub);
    tool.checkLimitMs = 60000;
    const auto outcome = runCheckChild (tool, { "check" }, temp.file ("A-check.json"), kNever);
    EXPECT_FALSE (outcome.ok);
    EXPECT_EQ (outcome.text, "no document");
    // The process the stub started must end too, not just the stub.
    EXPECT_TRUE (kelvo::test::waitUntilEnded (pidFile.loadFileAsString().trim().getIntValue()));
}

TEST (CheckChild, LastLineOfErrorText)
{
    struct Case { const char* text; const char* last; };
    // Trailing spaces, CR before LF and blank trailing lines are all skipped, so "a\n\n\n" gives
    // "a" and "" gives "".
    const Case cases[] {
        { "", "" },
        { "  one  ", "one" },
        { "a\nb\n", "b" },
        { "a\r\nb  \r\n", "b" },
        { "a\n\n\n", "a" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (kelvo::ui::lastLine (c.text), juce::String (c.last)) << c.text;
}

TEST (CheckChild, TheToolGetsTheEnvironmentButNotThePlugInsDeveloperArguments)
{
    // The developer arguments are the outermost plug-in's: a plug-in the tool hosts would
    // apply them again. Everything else (the language, a log switch) reaches the tool.
    TempFolder temp;
    // ${VAR-none} prints "none" only when VAR is unset, so the output tells an unset variable from
    // one that is set.
    const juce::File tool = kelvo::test::writeStub (temp, "KelvoCli",
        juce::String (kelvo::test::kReadOutArgument) + "\nprintf '%s|%s' \"${KELVO_DEV_ARGS-none}\" \"${KELVO_LOG-none}\" > \"$out\"");

    ::setenv ("KELVO_DEV_ARGS", "--a=ref#0|--measure", 1);
    ::setenv ("KELVO_LOG", "1", 1);
    const auto outcome = runCheckChild (kelvo::test::toolAt (tool), { "check" }, temp.file ("A-check.json"), kNever);
    ::unsetenv ("KELVO_DEV_ARGS");
    ::unsetenv ("KELVO_LOG");

    ASSERT_TRUE (outcome.ok) << outcome.text;
    // "none|1" means KELVO_DEV_ARGS was removed from the tool's environment while KELVO_LOG passed
    // through.
    EXPECT_EQ (outcome.text, "none|1");
}
