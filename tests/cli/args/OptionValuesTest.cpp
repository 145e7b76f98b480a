// Option values through every door KelvoCli has: a one-shot measure, a one-shot check and a
// served request. A value that means nothing (no number as a whole, no channel, no model, no
// option at all) is refused with one line, before anything is measured or written; a value in
// any accepted form is taken and reaches the document.

#include "RunProcess.h"
#include "ServeSession.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using kelvo::test::runCli;

namespace
{
    std::string requestLine (const std::vector<std::string>& fields)
    {
        std::string line;
        for (const auto& f : fields)
            line += (line.empty() ? "" : "\t") + f;
        return line + "\n";
    }

    std::vector<std::string> joined (std::vector<std::string> head, const std::vector<std::string>& tail)
    {
        head.insert (head.end(), tail.begin(), tail.end());
        return head;
    }

    const std::optional<std::string> kTaken;

    struct Case
    {
        std::vector<std::string> given;      // after the command word, the chain's first slot first
        std::optional<std::string> measure;  // the refusal of measure (and of the served request), or kTaken
        std::optional<std::string> check;    // the refusal of check, or kTaken
        int status = 1;                      // of a refusal: 1 the command line, 2 the chain
        const char* key = nullptr;           // a key of the measure document an accepted value shows in ...
        juce::var value {};                  // ... and its value there
    };
}

TEST (OptionValues, MeaninglessValuesAreRefusedByMeasureCheckAndServe)
{
    const kelvo::test::TempFolder folder ("kelvo-option-values");
    ASSERT_TRUE (folder.made());
    const std::string doc = folder.path ("doc.json");
    const juce::File docFile (doc);
    const std::string other = folder.path ("other.json");
    const std::string ref = KELVO_REF_VST3;
    const std::string minus = "\xe2\x88\x92";  // U+2212

    const Case cases[] {
        // Numbers: the whole value, decimal, with sign, fraction and exponent; integers digits alone.
        { { "ref#0", "--level=-6.5" }, kTaken, "аргумент не для check: --level=-6.5", 1, "level", -6.5 },
        { { "ref#0", "--level=+3e0" }, kTaken, "аргумент не для check: --level=+3e0", 1, "level", 3.0 },
        { { "ref#0", "--level=loud" }, "неверный уровень: --level=loud", "аргумент не для check: --level=loud" },
        { { "ref#0", "--level=" }, "неверный уровень: --level=", "аргумент не для check: --level=" },
        { { "ref#0", "--level=" + minus + "6" }, "неверный уровень: --level=\xe2\x88\x92" "6",
          "аргумент не для check: --level=\xe2\x88\x92" "6" },
        { { "ref#0", "--level=0x10" }, "неверный уровень: --level=0x10", "аргумент не для check: --level=0x10" },
        { { "ref#0", "--level=12abc" }, "неверный уровень: --level=12abc", "аргумент не для check: --level=12abc" },
        { { "ref#0", "--fs=4.41e4" }, kTaken, kTaken, 1, "fs", 44100.0 },
        { { "ref#0", "--fs=48000abc" }, "неверная частота дискретизации: --fs=48000abc",
          "неверная частота дискретизации: --fs=48000abc" },
        { { "ref#0", "--fs= 48000" }, "неверная частота дискретизации: --fs= 48000", "неверная частота дискретизации: --fs= 48000" },
        { { "ref#0", "--block=256" }, kTaken, "аргумент не для check: --block=256", 1, "block", 256 },
        { { "ref#0", "--block=+64" }, "неверный размер блока: --block=+64", "аргумент не для check: --block=+64" },
        { { "ref#0", "--block=1.5" }, "неверный размер блока: --block=1.5", "аргумент не для check: --block=1.5" },
        { { "ref#0", "--block=1e3" }, "неверный размер блока: --block=1e3", "аргумент не для check: --block=1e3" },
        { { "ref#0", "--ir-tail=0.5" }, kTaken, "аргумент не для check: --ir-tail=0.5" },
        { { "ref#0", "--ir-tail=4s" }, "неверная длина хвоста: --ir-tail=4s", "аргумент не для check: --ir-tail=4s" },
        { { "ref#0", "--index=0" }, kTaken, kTaken },
        { { "ref#0", "--index=0.0" }, "неверный номер класса: --index=0.0", "неверный номер класса: --index=0.0" },
        // An index out of range is named as given, not as the number it would be cut to.
        { { "ref#0", "--index=99999999999" }, "неверный номер класса: --index=99999999999",
          "неверный номер класса: --index=99999999999" },
        { { "ref#0", "--index=2147483648" }, "неверный номер класса: --index=2147483648",
          "неверный номер класса: --index=2147483648" },
        { { "ref#0", "--index=-1" }, "неверный номер класса: --index=-1", "неверный номер класса: --index=-1" },
        { { "ref#0", "--index=+0" }, "неверный номер класса: --index=+0", "неверный номер класса: --index=+0" },
        // The channel: one of four letters.
        { { "ref#0", "--channel=S" }, kTaken, "аргумент не для check: --channel=S", 1, "channel", "S" },
        { { "ref#0", "--channel=Q" }, "неверный канал: --channel=Q", "аргумент не для check: --channel=Q" },
        { { "ref#0", "--channel=l" }, "неверный канал: --channel=l", "аргумент не для check: --channel=l" },
        // Arguments no command takes.
        { { "ref#0", "--otu=x.json" }, "неизвестный аргумент: --otu=x.json", "неизвестный аргумент: --otu=x.json" },
        { { "ref#0", "--onyl=tones" }, "неизвестный аргумент: --onyl=tones", "неизвестный аргумент: --onyl=tones" },
        { { "ref#0", "--diff=1" }, "неизвестный аргумент: --diff=1", "неизвестный аргумент: --diff=1" },
        { { "ref#0", "--fs", "44100" }, "неизвестный аргумент: --fs", "неизвестный аргумент: --fs" },
        { { "ref#0", "ref#1" }, "неизвестный аргумент: ref#1", "неизвестный аргумент: ref#1" },
        { { "--otu=x", "--slot=ref#0" }, "неизвестный аргумент: --otu=x", "неизвестный аргумент: --otu=x" },
        { { "ref#0", "--only=tones,bogus" }, "неизвестная группа измерений: bogus", "аргумент не для check: --only=tones,bogus" },
        // Groups: an empty list names none, and the checks are the check command's.
        { { "ref#0", "--only=" }, "пустой список групп: --only=", "аргумент не для check: --only=" },
        { { "ref#0", "--only=checks" }, "неизвестная группа измерений: checks", "аргумент не для check: --only=checks" },
        // An option given twice: neither value is guessed, the later one is named. The lists
        // repeat by design.
        { { "ref#0", "--level=-6", "--level=banana" }, "аргумент задан дважды: --level=banana",
          "аргумент задан дважды: --level=banana" },
        { { "ref#0", "--fs=48000", "--fs=0" }, "аргумент задан дважды: --fs=0", "аргумент задан дважды: --fs=0" },
        { { "ref#0", "--fs=48000", "--fs=48000" }, "аргумент задан дважды: --fs=48000", "аргумент задан дважды: --fs=48000" },
        { { "ref#0", "--out=", "--out=" + doc }, "аргумент задан дважды: --out=" + doc, "аргумент задан дважды: --out=" + doc },
        { { "ref#0", "--out=" + doc, "--out=" + other }, "аргумент задан дважды: --out=" + other,
          "аргумент задан дважды: --out=" + other },
        { { "ref#0", "--only=tones", "--only=imd" }, "аргумент задан дважды: --only=imd", "аргумент задан дважды: --only=imd" },
        { { "ref#0", "--index=0", "--index=0" }, "аргумент задан дважды: --index=0", "аргумент задан дважды: --index=0" },
        { { "ref#0", "--fast", "--fast" }, "аргумент задан дважды: --fast", "аргумент задан дважды: --fast" },
        { { "--diff", "--slot=ref#0", "--slot-b=ref#1", "--diff" }, "аргумент задан дважды: --diff",
          "аргумент задан дважды: --diff" },
        { { "ref#0", "--slot=ref#1", "--slot=ref#2" }, kTaken, kTaken },
        // Slots: a model's digits alone; a parameter's value a number.
        { { "ref#0junk" }, "нет эталона ref#0junk", "нет эталона ref#0junk", 2 },
        { { "ref#0", "--slot=ref#" }, "нет эталона ref#", "нет эталона ref#", 2 },
        { { ref, "--set=Model=0.5" }, kTaken, kTaken },
        { { ref, "--set=Model=0.5", "--set=Model=0.25" }, kTaken, kTaken },
        { { ref, "--set=nosuch=0.5" }, "нет параметра: nosuch=0.5", "нет параметра: nosuch=0.5", 2 },
        // A reference model has no parameter at all: a setting for it is refused the same way
        // (served, the model's chain is already open and cached by then).
        { { "ref#0", "--set=nosuch=0.5" }, "нет параметра: nosuch=0.5", "нет параметра: nosuch=0.5", 2 },
        { { "ref#3", "--set=nosuch=7" }, "нет параметра: nosuch=7", "нет параметра: nosuch=7", 2 },
        { { "ref#0", "--set=nosuch=abc" }, "неверное значение параметра: nosuch=abc", "неверное значение параметра: nosuch=abc", 2 },
        { { "ref#0", "--slot=" + ref, "--set=Model=0.5" }, "нет параметра: Model=0.5", "нет параметра: Model=0.5", 2 },
        { { ref, "--set=Model=abc" }, "неверное значение параметра: Model=abc", "неверное значение параметра: Model=abc", 2 },
        { { ref + "::Model=.5e" }, "неверное значение параметра: Model=.5e", "неверное значение параметра: Model=.5e", 2 },
    };

    kelvo::test::ServeSession server (kelvo::test::cliPath(), folder.path ("serve-errors.txt"));
    ASSERT_TRUE (server.started());

    for (const auto& c : cases)
    {
        // Measured nothing ("--only=,") into the document, unless the case gives those itself.
        const auto gives = [&] (const std::string& prefix)
        {
            return std::any_of (c.given.begin(), c.given.end(), [&] (const std::string& a) { return a.rfind (prefix, 0) == 0; });
        };
        std::vector<std::string> tail;
        if (! gives ("--only="))
            tail.push_back ("--only=,");
        if (! gives ("--out="))
            tail.push_back ("--out=" + doc);

        const std::string what = requestLine (c.given);
        const std::vector<std::string> measure = joined (joined ({ "measure" }, c.given), tail);

        for (const bool served : { false, true })
        {
            SCOPED_TRACE ((served ? "served: " : "measure: ") + what);
            docFile.deleteFile();
            if (served)
            {
                const std::string reply = server.request (requestLine (measure));
                EXPECT_EQ (reply, c.measure == kTaken ? std::string ("ok\n") : "err " + *c.measure + "\n");
            }
            else
            {
                const auto r = runCli (measure);
                if (c.measure == kTaken)
                    EXPECT_EQ (r.status, 0) << r.err;
                else
                {
                    EXPECT_EQ (r.status, c.status);
                    EXPECT_EQ (r.err, *c.measure + "\n");
                    EXPECT_EQ (r.out, "");  // nothing measured, nothing reported
                }
            }

            EXPECT_EQ (docFile.existsAsFile(), c.measure == kTaken);
            if (c.measure == kTaken && c.key != nullptr)
            {
                EXPECT_EQ (juce::JSON::parse (docFile)[c.key], c.value);
            }
        }

        SCOPED_TRACE ("check: " + what);
        docFile.deleteFile();
        const auto r = runCli (joined (joined ({ "check" }, c.given), gives ("--out=") ? std::vector<std::string>() : std::vector<std::string> { "--out=" + doc }));
        if (c.check == kTaken)
            EXPECT_EQ (r.status, 0) << r.err;
        else
        {
            EXPECT_EQ (r.status, c.status);
            EXPECT_EQ (r.err, *c.check + "\n");
            EXPECT_EQ (r.out, "");
        }
        EXPECT_EQ (docFile.existsAsFile(), c.check == kTaken);
    }
}

TEST (OptionValues, CommandsThatTakeNoOptionsStillIgnoreFurtherWords)
{
    // library and serve take nothing after their word, and never did: extra words are passed
    // over as before, whatever they look like.
    const auto listed = runCli ({ "library", "--otu=x", "extra" });
    EXPECT_EQ (listed.status, 0) << listed.err;

    const auto served = runCli ({ "serve", "--otu=x", "extra" }, "measure\tref#0\t--only=,\n");
    EXPECT_EQ (served.status, 0);
    EXPECT_EQ (served.out, "ok\n");
}
