// A plug-in that ends KelvoCli's process from inside, or crashes it, while it is opened: every
// command that opens it fails, never with status 0, and says so in one Russian line; a crash
// keeps its signal as the status. The fixture modules misbehave in their factory, the first
// call into a module's code (BrokenModule.c), or when they are unloaded after the work is done
// (KelvoRefQuitsAtUnload), and a module copied only half way crashes the loader. And the probe
// the plug-in runs before it loads a module: one answer line for a module that opens, nothing
// for one that does not survive.

#include "BundleCopy.h"
#include "DeliberateCrashes.h"
#include "RunProcess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <juce_core/juce_core.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using kelvo::test::runCli;

namespace
{
    struct Module
    {
        const char* name;
        std::string bundle;
        int status;           // KelvoCli's exit status, or 128 + the signal that ended it
        std::string line;     // the last line on standard error; empty: nothing of ours
    };

    const std::vector<Module> kModules {
        { "exit (0)", KELVO_MODULE_EXITS_VST3, 2, "KelvoCli завершён изнутри вызовом exit(0) до конца работы" },
        { "_exit (0)", KELVO_MODULE_QUITS_VST3, 2, "KelvoCli завершён изнутри вызовом _exit(0) до конца работы" },
        { "abort ()", KELVO_MODULE_ABORTS_VST3, 128 + SIGABRT, "KelvoCli прерван изнутри вызовом abort() до конца работы" },
        { "a crash", KELVO_MODULE_CRASHES_VST3, 128 + SIGSEGV, "KelvoCli упал: сигнал SIGSEGV (обращение к недоступной памяти)" },
    };

    std::string lastLine (const std::string& text)
    {
        std::string trimmed = text;
        while (! trimmed.empty() && trimmed.back() == '\n')
            trimmed.pop_back();
        const auto at = trimmed.rfind ('\n');
        return at == std::string::npos ? trimmed : trimmed.substr (at + 1);
    }
}

TEST (ProcessEnd, APlugInThatEndsTheProcessWhileOpenedIsAFailureOfEveryCommand)
{
    const kelvo::test::DeliberateCrashes deliberate;
    kelvo::test::TempFolder temp ("kelvo-process-end");
    ASSERT_TRUE (temp.made());
    const std::string out = temp.folder.getChildFile ("doc.json").getFullPathName().toStdString();

    for (const auto& module : kModules)
    {
        const std::vector<std::pair<std::string, std::vector<std::string>>> runs {
            { "measure", { "measure", module.bundle, "--only=tones", "--out=" + out } },
            { "measure, second slot", { "measure", "ref#0", "--slot=" + module.bundle, "--only=tones", "--out=" + out } },
            { "check", { "check", module.bundle, "--out=" + out } },
            { "selftest", { "selftest", module.bundle } },
            { "probe", { "probe", module.bundle } },
        };
        for (const auto& [what, args] : runs)
        {
            SCOPED_TRACE (std::string (module.name) + " in " + what);
            const auto r = runCli (args, {}, 120.0);
            EXPECT_EQ (r.status, module.status) << r.err;
            EXPECT_NE (r.status, 0);
            EXPECT_EQ (lastLine (r.err), module.line) << r.err;
            EXPECT_FALSE (temp.folder.getChildFile ("doc.json").exists());
            EXPECT_EQ (r.out.find ("kelvo-probe"), std::string::npos) << r.out;
        }

        // Served: the request ends the server the same way; the plug-in's worker sees the
        // connection end and reports the tool crashed.
        SCOPED_TRACE (std::string (module.name) + " served");
        const auto served = runCli ({ "serve" }, "measure\t" + module.bundle + "\t--only=tones\t--out=" + out + "\n", 120.0);
        EXPECT_EQ (served.status, module.status) << served.err;
        EXPECT_EQ (lastLine (served.err), module.line) << served.err;
        EXPECT_EQ (served.out, "");
    }
}

TEST (ProcessEnd, TheProbeAnswersForAModuleThatSurvivesBeingOpened)
{
    kelvo::test::TempFolder temp ("kelvo-probe");
    ASSERT_TRUE (temp.made());

    // A bundle whose library is a FIFO is never opened (the loader would wait on it).
    const juce::File fifoBundle = temp.folder.getChildFile ("Fifo.vst3");
    const juce::File machine = fifoBundle.getChildFile ("Contents").getChildFile ("x86_64-linux");
    ASSERT_TRUE (machine.createDirectory());
    ASSERT_EQ (::mkfifo (machine.getChildFile ("Fifo.so").getFullPathName().toRawUTF8(), 0600), 0);

    // A library that is no library at all.
    const juce::File junkBundle = temp.folder.getChildFile ("Junk.vst3");
    const juce::File junkMachine = junkBundle.getChildFile ("Contents").getChildFile ("x86_64-linux");
    ASSERT_TRUE (junkMachine.createDirectory());
    ASSERT_TRUE (junkMachine.getChildFile ("Junk.so").replaceWithText ("not a library"));

    const struct
    {
        std::string bundle;
        std::string answer;
    } cases[] {
        { KELVO_REF_VST3, "kelvo-probe ok\n" },
        { KELVO_REF_MONO_VST3, "kelvo-probe ok\n" },  // made dual mono, as the plug-in hosts it
        { "/nonexistent/Gone.vst3", "kelvo-probe none\n" },
        { fifoBundle.getFullPathName().toStdString(), "kelvo-probe none\n" },
        { junkBundle.getFullPathName().toStdString(), "kelvo-probe none\n" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bundle);
        const auto r = runCli ({ "probe", c.bundle }, {}, 120.0);
        EXPECT_EQ (r.status, 0) << r.err;
        EXPECT_EQ (r.out, c.answer);
    }
}

namespace
{
    /** How far into the file `library` (a 64-bit ELF shared object) the loader maps: the end
        of its last loadable segment's bytes in the file; 0 when it is no such file. */
    juce::int64 loadedExtent (const juce::File& library)
    {
        juce::FileInputStream in (library);
        Elf64_Ehdr header {};
        if (! in.openedOk() || in.read (&header, (int) sizeof (header)) != (int) sizeof (header)
            || std::memcmp (header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
            || header.e_phentsize != sizeof (Elf64_Phdr))
            return 0;
        juce::int64 end = 0;
        for (int i = 0; i < header.e_phnum; ++i)
        {
            Elf64_Phdr segment {};
            if (! in.setPosition ((juce::int64) header.e_phoff + i * (juce::int64) sizeof (Elf64_Phdr))
                || in.read (&segment, (int) sizeof (segment)) != (int) sizeof (segment))
                return 0;
            if (segment.p_type == PT_LOAD)
                end = std::max (end, (juce::int64) (segment.p_offset + segment.p_filesz));
        }
        return end;
    }
}

TEST (ProcessEnd, AHalfCopiedModuleEndsEveryCommandWithItsSignalAndALineNamingIt)
{
    // An installer or a copy cut short: the loader maps the module's code and data past the
    // end of its file, and the first touch of them ends the process with SIGBUS.
    const kelvo::test::DeliberateCrashes deliberate;
    kelvo::test::TempFolder temp ("kelvo-half-copied");
    ASSERT_TRUE (temp.made());
    const juce::File bundle = kelvo::test::bundleCopy (juce::File (KELVO_REF_VST3), temp.folder, "HalfCopied");
    ASSERT_TRUE (bundle.isDirectory());
    const juce::File library = kelvo::test::bundleLibrary (bundle);
    // Cut within what the loader maps: with debug information (the sanitizer builds) half the
    // file can still hold every loaded byte.
    const juce::int64 loaded = loadedExtent (library);
    ASSERT_GT (loaded, 0) << "not a 64-bit ELF library";
    ASSERT_EQ (::truncate (library.getFullPathName().toRawUTF8(), (off_t) loaded / 2), 0);

    const std::string path = bundle.getFullPathName().toStdString();
    const std::string doc = temp.path ("doc.json");
    const std::string line = "KelvoCli упал: сигнал SIGBUS (ошибка шины: вероятно, файл в памяти, например модуль плагина, усечён)";
    const std::vector<std::pair<std::string, std::vector<std::string>>> runs {
        { "measure", { "measure", path, "--only=tones", "--out=" + doc } },
        { "check", { "check", path, "--out=" + doc } },
        { "probe", { "probe", path } },
    };
    for (const auto& [what, args] : runs)
    {
        SCOPED_TRACE (what);
        const auto r = runCli (args, {}, 120.0);
        EXPECT_EQ (r.status, 128 + SIGBUS) << r.err;
        EXPECT_EQ (lastLine (r.err), line) << r.err;
        EXPECT_EQ (r.out.find ("kelvo-probe"), std::string::npos) << r.out;
        EXPECT_FALSE (juce::File (doc).exists());
    }

    const auto served = runCli ({ "serve" }, "measure\t" + path + "\t--only=tones\t--out=" + doc + "\n", 120.0);
    EXPECT_EQ (served.status, 128 + SIGBUS) << served.err;
    EXPECT_EQ (lastLine (served.err), line) << served.err;
    EXPECT_EQ (served.out, "");
}

TEST (ProcessEnd, AModuleThatEndsTheProcessAsItIsUnloadedLeavesTheCommandsOwnStatus)
{
    // Its exit handler calls _exit (0) as the framework unloads it, after the document is
    // written whole: the run's own status stands, a success as a success and a failure as a
    // failure, without a word about an early end.
    kelvo::test::TempFolder temp ("kelvo-quits-at-unload");
    ASSERT_TRUE (temp.made());
    const std::string module = KELVO_REF_QUITS_AT_UNLOAD_VST3;
    const std::string doc = temp.path ("doc.json");
    const std::string unwritable = temp.path ("no-such-folder/doc.json");

    struct Run
    {
        const char* what;
        std::vector<std::string> args;
        int status;
        bool written;
    };
    const Run runs[] {
        { "measure", { "measure", module, "--only=tones", "--out=" + doc }, 0, true },
        { "check", { "check", module, "--out=" + doc }, 0, true },
        { "measure whose document cannot be written", { "measure", module, "--only=tones", "--out=" + unwritable }, 1, false },
        { "measure refused before the module is opened", { "measure", module, "--level=loud" }, 1, false },
    };
    for (const auto& run : runs)
    {
        SCOPED_TRACE (run.what);
        juce::File (doc).deleteFile();
        const auto r = runCli (run.args, {}, 120.0);
        EXPECT_EQ (r.status, run.status) << r.err;
        EXPECT_EQ (r.err.find ("до конца работы"), std::string::npos) << r.err;
        EXPECT_EQ (juce::File (doc).existsAsFile(), run.written);
        if (run.written)
        {
            EXPECT_TRUE (juce::JSON::parse (juce::File (doc)).isObject());
        }
    }

    // Served: the request is answered, and the server ends as serving ends.
    juce::File (doc).deleteFile();
    const auto served = runCli ({ "serve" }, "measure\t" + module + "\t--only=tones\t--out=" + doc + "\n", 120.0);
    EXPECT_EQ (served.status, 0) << served.err;
    EXPECT_EQ (served.out, "ok\n");
    EXPECT_TRUE (juce::File (doc).existsAsFile());
}

namespace
{
    /** Whether a library that this process lets go is unloaded. Not so in the address
        sanitizer's build, whose executables (KelvoCli as the tests) keep every library loaded
        so that leaks keep its name (scripts/sanitize/keep_libraries_loaded.c). Tried with a
        fixture module that runs nothing as it is loaded. */
    bool librariesAreUnloaded()
    {
        const juce::String library = kelvo::test::bundleLibrary (juce::File (KELVO_MODULE_HANGS_VST3)).getFullPathName();
        void* handle = ::dlopen (library.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return true;
        ::dlclose (handle);
        void* still = ::dlopen (library.toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);
        if (still == nullptr)
            return true;
        ::dlclose (still);
        return false;
    }
}

TEST (ProcessEnd, TheProbeGivesNoAnswerForAModuleThatEndsTheProcessAsItIsUnloaded)
{
    // The probe asks whether a module lets its host go on, unloading included: this one would
    // end the host as the plug-in lets it go, so it gives no answer.
    if (! librariesAreUnloaded())
        GTEST_SKIP() << "no library is ever unloaded in this build, so no module's unloading can be tried";
    const auto probed = runCli ({ "probe", KELVO_REF_QUITS_AT_UNLOAD_VST3 }, {}, 120.0);
    EXPECT_EQ (probed.status, 2) << probed.err;
    EXPECT_EQ (lastLine (probed.err), "KelvoCli завершён изнутри вызовом _exit(0) до конца работы");
    EXPECT_EQ (probed.out, "");
}
