// What reading one result document costs the plug-in: the time to scan it against the
// readers' bounds, to parse it into a result record, and the memory that takes at its peak,
// for documents KelvoCli writes and for hostile ones that fit the byte limit.
//
// Documents (each read five times, medians of time, the largest peak):
//  - ref6-48k, ref6-192k: every group of the reverb model, the largest documents a live
//    session gets (KelvoCli writes them first, which takes a few seconds);
//  - "many {}": 11 million empty tone objects in 32 MiB, which the element bound refuses;
//  - "{} at the bound": as many empty tone objects as the bound allows;
//  - "numbers at the bound": one sweep whose lists hold as many numbers as the bound allows;
//  - "tones with a product": as many tones of one empty product each as the bound allows.
//
// Peak memory is the process's resident high-water mark above what it held before the read
// (reset before each read through /proc/self/clear_refs). The plug-in reads on its worker
// thread; the message thread only swaps the finished record in, which takes microseconds, and
// may free a record it drops (a chain edit): "free ms".
// Goals: no document within the bounds costs more than a few hundred MB, and a refused one
// costs a scan of its bytes.

#include "DocumentGuard.h"
#include "MeasureReader.h"
#include "RunProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double msSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

/** A field of /proc/self/status in kB ("VmHWM", "VmRSS"). */
long statusKb (const char* field)
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind (field, 0) == 0)
            return std::stol (line.substr (line.find (':') + 1));
    return 0;
}

/** Starts a new high-water mark at the current resident size. */
void resetPeak()
{
    std::ofstream ("/proc/self/clear_refs") << "5";
}

struct Figures
{
    double scanMs = 0, readMs = 0, freeMs = 0;
    long peakMb = 0;
    bool read = false;
};

Figures measure (const juce::String& json)
{
    std::vector<double> scans, reads, frees;
    Figures f;
    for (int round = 0; round < 5; ++round)
    {
        auto start = Clock::now();
        const bool within = kelvo::ui::withinDocumentBounds (json);
        scans.push_back (msSince (start));
        (void) within;

        ::malloc_trim (0);  // what earlier rounds freed goes back, so that it is counted again
        resetPeak();
        const long before = statusKb ("VmRSS");
        start = Clock::now();
        {
            auto record = std::make_unique<kelvo::ui::ChainResult>();
            f.read = kelvo::ui::parseMeasure (json, *record);
            reads.push_back (msSince (start));

            start = Clock::now();
            record.reset();
            frees.push_back (msSince (start));
        }
        f.peakMb = std::max (f.peakMb, (statusKb ("VmHWM") - before) / 1024);
    }
    f.scanMs = median (scans);
    f.readMs = median (reads);
    f.freeMs = median (frees);
    return f;
}

juce::String repeated (const char* head, const char* element, size_t count, const char* tail)
{
    std::string text (head);
    text.reserve (text.size() + count * (std::strlen (element) + 1) + 16);
    for (size_t i = 0; i < count; ++i)
    {
        text += element;
        if (i + 1 < count)
            text += ',';
    }
    text += tail;
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

juce::String toolDocument (const char* rate)
{
    const juce::File out = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getChildFile ("kelvo-result-bench-" + juce::String (rate) + ".json");
    const auto run = kelvo::test::runCli ({ "measure", "--slot=ref#6", std::string ("--fs=") + rate,
                                            "--out=" + out.getFullPathName().toStdString() });
    const juce::String text = out.loadFileAsString();
    out.deleteFile();
    if (run.status != 0)
        std::fprintf (stderr, "KelvoCli failed at %s Hz: %s\n", rate, run.err.c_str());
    return text;
}
}

int main()
{
    // The bound counts arrays and objects opened and the commas between values: an array of
    // n empty objects counts 2n.
    const size_t atBound = kelvo::ui::kMaxDocumentElements / 2 - 2;

    struct Case { const char* name; juce::String json; };
    const Case cases[] = {
        { "ref6-48k", toolDocument ("48000") },
        { "ref6-192k", toolDocument ("192000") },
        { "many {} (11 M, 32 MiB)", repeated ("{\"tones\":[", "{}", 11'000'000, "]}") },
        { "{} at the bound", repeated ("{\"tones\":[", "{}", atBound, "]}") },
        { "numbers at the bound", repeated ("{\"sweep\":{\"freqs\":[", "1", atBound, "],\"mag_db\":[1]}}") },
        { "tones with a product", repeated ("{\"tones\":[", "{\"products\":[{}]}", kelvo::ui::kMaxDocumentElements / 4 - 1, "]}") },
    };

    std::printf ("%-26s %8s %9s %9s %9s %9s %8s\n", "document", "MB", "scan ms", "read ms", "free ms", "peak MB", "read");
    for (const auto& c : cases)
    {
        const Figures f = measure (c.json);
        std::printf ("%-26s %8.1f %9.1f %9.1f %9.1f %9ld %8s\n", c.name, c.json.getNumBytesAsUTF8() / 1048576.0,
                     f.scanMs, f.readMs, f.freeMs, f.peakMb, f.read ? "yes" : "refused");
    }
    return 0;
}
