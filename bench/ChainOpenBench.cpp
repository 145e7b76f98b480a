// How long a chain of well-behaved hosted plug-ins takes to open in the processor: from the
// edit that adds a slot (as a double-click in the library makes it) until the slot's instance
// plays, the message loop served meanwhile. Each round makes a new processor and adds each
// module once; the first round of the process is the first time the process meets the
// modules, the later ones meet them again. Usage:
//   chain_open_bench [rounds]   (default 10)
// Modules: the KelvoRef fixture, and ZamEQ2 and ZamCompX2 when Debian's zam-plugins are
// installed.

#include "KelvoFx.h"
#include "RunProcess.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

bool hasInstance (kelvo::ui::KelvoFx& fx, int slot)
{
    return fx.audio.withInstances ([slot] (const kelvo::ui::InstanceSet* set)
    {
        return set != nullptr && slot < (int) set->inst[0].size() && set->inst[0][(size_t) slot] != nullptr;
    });
}

/** Milliseconds from the edit until the slot's instance exists (the message loop served), or
    a negative number when it did not open within 30 s. */
double openMs (kelvo::ui::KelvoFx& fx, const juce::String& bundle, int slot)
{
    kelvo::ui::Slot s;
    s.path = bundle;
    s.label = juce::File (bundle).getFileNameWithoutExtension();
    const auto start = Clock::now();
    fx.session.insertSlot (0, slot, s);
    while (! hasInstance (fx, slot))
    {
        if (Clock::now() - start > std::chrono::seconds (30))
            return -1.0;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

double median (std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort (v.begin(), v.end());
    return v[v.size() / 2];
}
}

int main (int argc, char** argv)
{
    const int rounds = std::max (2, argc > 1 ? std::atoi (argv[1]) : 10);
    juce::ScopedJuceInitialiser_GUI framework;

    juce::StringArray modules { KELVO_REF_VST3 };
    for (const char* zam : { "/usr/lib/vst3/ZamEQ2.vst3", "/usr/lib/vst3/ZamCompX2.vst3" })
        if (juce::File (zam).isDirectory())
            modules.add (zam);

    const juce::File work = juce::File::createTempFile ("kelvo-chain-open-bench");
    work.createDirectory();

    kelvo::ui::ToolSettings tool;
    tool.program = juce::File (kelvo::test::cliPath());

    std::vector<std::vector<double>> times ((size_t) modules.size());
    std::vector<double> chains;
    for (int round = 0; round < rounds; ++round)
    {
        kelvo::ui::KelvoFx fx (tool, work);
        double chain = 0.0;
        for (int i = 0; i < modules.size(); ++i)
        {
            const double ms = openMs (fx, modules[i], i);
            if (ms < 0)
            {
                std::fprintf (stderr, "%s did not open\n", modules[i].toRawUTF8());
                return 1;
            }
            times[(size_t) i].push_back (ms);
            chain += ms;
        }
        chains.push_back (chain);
    }

    std::printf ("%-40s %12s %16s\n", "module", "first (ms)", "again, median");
    for (int i = 0; i < modules.size(); ++i)
    {
        const auto& t = times[(size_t) i];
        std::printf ("%-40s %12.1f %16.1f\n", juce::File (modules[i]).getFileName().toRawUTF8(), t.front(),
                     median (std::vector<double> (t.begin() + 1, t.end())));
    }
    std::printf ("%-40s %12.1f %16.1f\n", "the whole chain", chains.front(),
                 median (std::vector<double> (chains.begin() + 1, chains.end())));
    work.deleteRecursively();
    return 0;
}
