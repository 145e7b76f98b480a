#include "Commands.h"
#include "Library.h"
#include "RunProcess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
    // A bundle's name that would retitle the terminal, clear it and forge a line, and how the
    // console shows it.
    const std::string kHostile = "\x1b]0;PWNED\a\x1b[2J\rok \xc2\x9b" "1m x";
    const std::string kShown = "\\x1b]0;PWNED\\x07\\x1b[2J\\x0dok \\u009b1m x";

    /** No byte of `text` moves a terminal but the line feeds that end its lines. */
    bool holdsNoControl (const std::string& text)
    {
        for (const char c : text)
            if (((unsigned char) c < 0x20 && c != '\n') || c == 0x7f)
                return false;
        return text.find ("\xc2\x9b") == std::string::npos;
    }

    class ConsoleEscapes : public ::testing::Test
    {
    protected:
        void SetUp() override { ASSERT_TRUE (temp.made()); }

        kelvo::test::TempFolder temp { "kelvo-console-escapes" };
        const juce::File& folder = temp.folder;
    };
}

TEST (ConsoleListing, LibraryShowsNamesEscapedAndPadsWhatItShows)
{
    // The columns count the bytes shown: "Ven\x1bdor" is 10 of the vendor's 22, and the name
    // shown is longer than its 34.
    std::vector<kelvo::ui::LibEntry> entries (2);
    entries[0].name = juce::String::fromUTF8 (kHostile.c_str());
    entries[0].vendor = juce::String::fromUTF8 ("Ven\x1b" "dor");
    entries[0].vst3 = "/x.vst3";
    entries[1].name = "Short\n";
    entries[1].vendor = "V";
    entries[1].au = "/y.component";
    EXPECT_EQ (kelvo::cli::libraryListing (entries),
               "Ven\\x1bdor" + std::string (12, ' ') + " | " + kShown + " | VST3\n"
               "V" + std::string (21, ' ') + " | Short\\x0a" + std::string (25, ' ') + " | AU\n");
}

TEST_F (ConsoleEscapes, EveryCommandShowsOutsideTextEscaped)
{
    // A plug-in path, a state file and a document path from outside, each shown on the console;
    // the path itself is taken as it is.
    const std::string dir = folder.getFullPathName().toStdString() + "/";
    const juce::File vst3 = folder.getChildFile ("home/.vst3").getChildFile (juce::String::fromUTF8 ((kHostile + ".vst3").c_str()));
    ASSERT_TRUE (vst3.createDirectory());

    struct Case { const char* what; std::vector<std::string> args; std::string shown; bool onError; };
    const Case cases[] {
        { "a plug-in that does not open", { "measure", dir + kHostile + ".vst3", "--only=perf" },
          "не открылся " + dir + kShown + ".vst3: нет класса 0\n", true },
        { "a state file that is not there", { "measure", "ref#0", "--slot=" + dir + kHostile + ".vst3::state=" + dir + kHostile },
          "не открылся " + dir + kShown + ".vst3: нет класса 0\n", true },
        { "the document written", { "measure", "ref#0", "--only=perf", "--fs=8000", "--out=" + dir + kHostile + ".json" },
          "-> " + dir + kShown + ".json\n", false },
        { "a reference plug-in that does not open", { "selftest", dir + kHostile + ".vst3" },
          "не открылся: ", true },
        // The plug-in's own name, from its module, heads the check's report.
        { "a plug-in's own name", { "check", KELVO_REF_TITLED_VST3, "--out=" + dir + "titled.json" },
          "Kelvo\\x1b]0;pwned\\x07\\x1b[2JTitled\n", false },
    };
    for (const auto& c : cases)
    {
        const auto r = kelvo::test::runCli (c.args);
        const std::string& console = c.onError ? r.err : r.out;
        EXPECT_NE (console.find (c.shown), std::string::npos) << c.what << ": " << console;
        EXPECT_TRUE (holdsNoControl (r.out) && holdsNoControl (r.err)) << c.what << ": " << r.out << r.err;
    }
    EXPECT_TRUE (folder.getChildFile (juce::String::fromUTF8 ((kHostile + ".json").c_str())).existsAsFile());

    // The check's document carries the name whole.
    EXPECT_EQ (juce::JSON::parse (folder.getChildFile ("titled.json"))["plugin"].toString(),
               juce::String::fromUTF8 ("Kelvo\x1b]0;pwned\a\x1b[2JTitled"));

    // The library lists the bundle by its name, escaped.
    const auto r = kelvo::test::runProcess ({ "/usr/bin/env", "HOME=" + dir + "home", kelvo::test::cliPath(), "library" });
    EXPECT_EQ (r.status, 0) << r.err;
    EXPECT_NE (r.out.find ("| " + kShown + " "), std::string::npos) << r.out;
    EXPECT_TRUE (holdsNoControl (r.out)) << r.out;

    // Served, the reply carries the text unchanged for the plug-in to show; the console line
    // beside it is escaped.
    const auto served = kelvo::test::runCli ({ "serve" }, "measure\t" + dir + "\x1b[2J.vst3\n");
    EXPECT_EQ (served.out, "err не открылся " + dir + "\x1b[2J.vst3: нет класса 0\n");
    EXPECT_NE (served.err.find ("не открылся " + dir + "\\x1b[2J.vst3: нет класса 0\n"), std::string::npos) << served.err;
}
