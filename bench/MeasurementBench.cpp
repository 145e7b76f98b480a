// Times each measurement on the peaking-EQ reference model with the arguments the measure
// command passes, and beside it the floor no analysis can beat: the same samples processed
// through the same devices (the model, and the identity reference where the measurement uses
// one), two channels in blocks of 512, with nothing else done. The table at the end gives
// both times and their ratio.
//
// With --hammerstein-memory it instead runs the Hammerstein measurement of the measure command
// (the device and the identity reference with the same sweep) and prints the process's peak
// resident memory (goal: under 128 MiB, what a whole measure command may reach at 48 kHz).

#include "BlockRunner.h"
#include "ImdMeasurement.h"
#include "RefModels.h"
#include "SweepMeasurement.h"
#include "ThdCurve.h"
#include "ToneMeasurement.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr double kMemoryGoalMiB = 128.0;

/** Passes audio through another device and counts the samples it is given. */
class Counted : public kelvo::Device
{
public:
    explicit Counted (kelvo::Device& wrapped) : inner (wrapped) {}
    void prepare (double rate, int block) override { inner.prepare (rate, block); }
    void process (float* const* channels, int numChannels, int numSamples) override
    {
        samples += numSamples;
        inner.process (channels, numChannels, numSamples);
    }
    int reportedLatency() const override { return inner.reportedLatency(); }
    std::string name() const override { return inner.name(); }

    kelvo::Device& inner;
    long long samples = 0;
};

/** One measurement: it drives `device`, and `reference` where the measure command gives one. */
struct Measurement
{
    const char* name;
    std::function<void (kelvo::Device& device, kelvo::Device& reference)> run;
};

const std::vector<Measurement>& measurements()
{
    static const std::vector<Measurement> list {
        { "full_sweep", [] (kelvo::Device& d, kelvo::Device&)
          { benchmark::DoNotOptimize (kelvo::measureSweep (d, kRate, -12.0, 20.0, 20000.0, 4.0, 1.0, 9, kBlock, 0.0)); } },
        { "tone_1k", [] (kelvo::Device& d, kelvo::Device&)
          { benchmark::DoNotOptimize (kelvo::measureTone (d, kRate, 1000.0, -12.0, 65536, 1.0, kBlock)); } },
        { "imd_smpte", [] (kelvo::Device& d, kelvo::Device&)
          { benchmark::DoNotOptimize (kelvo::measureImdSmpte (d, kRate, -12.0, 65536, 1.0)); } },
        { "imd_curve", [] (kelvo::Device& d, kelvo::Device& r)
          {
              std::vector<double> levels;
              for (double level = -40.0; level <= 6.001; level += 2.0)
                  levels.push_back (level);
              benchmark::DoNotOptimize (kelvo::measureImdCurve (d, kRate, levels, &r));
          } },
        { "thd_curve", [] (kelvo::Device& d, kelvo::Device& r)
          { benchmark::DoNotOptimize (kelvo::measureThdCurve (d, kRate, -12.0, 20.0, 20000.0, 3.0, 16384, kBlock, &r)); } },
        { "hammerstein_sweeps", [] (kelvo::Device& d, kelvo::Device& r)
          {
              benchmark::DoNotOptimize (kelvo::measureSweepAndReference (d, r, kRate, -12.0, 20.0, 20000.0, 21.0, 1.0, 9,
                                                                          kBlock, 2.0));
          } },
    };
    return list;
}

/** Processes `samples` samples through `device` in blocks of 512 on two channels, refilling
    the blocks from a tone each time, as the block runner hands them over. */
void processOnly (kelvo::Device& device, long long samples)
{
    std::vector<float> source (kBlock), left (kBlock), right (kBlock);
    for (int i = 0; i < kBlock; ++i)
        source[(size_t) i] = (float) (0.25 * std::sin (2.0 * M_PI * 997.0 * i / kRate));
    float* channels[] = { left.data(), right.data() };
    device.prepare (kRate, kBlock);
    for (long long done = 0; done < samples; done += kBlock)
    {
        const int n = (int) std::min<long long> (kBlock, samples - done);
        std::memcpy (left.data(), source.data(), (size_t) n * sizeof (float));
        std::memcpy (right.data(), source.data(), (size_t) n * sizeof (float));
        device.process (channels, 2, n);
        benchmark::DoNotOptimize (left.data());
    }
}

void BM_Measurement (benchmark::State& state, const Measurement* m)
{
    auto device = kelvo::ref::makeModel (3);
    kelvo::ref::Gain identity (1.0);
    for (auto _ : state)
        m->run (*device, identity);
}

void BM_ProcessOnly (benchmark::State& state, const Measurement* m)
{
    // Count what the measurement feeds each device once, untimed.
    auto device = kelvo::ref::makeModel (3);
    kelvo::ref::Gain identity (1.0);
    Counted countedDevice (*device), countedReference (identity);
    m->run (countedDevice, countedReference);
    state.counters["samples"] = (double) countedDevice.samples;
    state.counters["reference_samples"] = (double) countedReference.samples;

    for (auto _ : state)
    {
        processOnly (*device, countedDevice.samples);
        if (countedReference.samples > 0)
            processOnly (identity, countedReference.samples);
    }
}

void registerBenchmarks()
{
    for (const auto& m : measurements())
    {
        benchmark::RegisterBenchmark ((std::string ("measure/") + m.name).c_str(), BM_Measurement, &m)
            ->Unit (benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark ((std::string ("process_only/") + m.name).c_str(), BM_ProcessOnly, &m)
            ->Unit (benchmark::kMillisecond)->UseRealTime();
    }
}

/** Prints the usual table, then each measurement's time beside its processing floor. */
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& r : runs)
        {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            const std::string full = r.run_name.function_name;
            const auto slash = full.find ('/');
            times[full.substr (slash + 1)][full.substr (0, slash)] = r.GetAdjustedRealTime();
            const auto samples = r.counters.find ("samples");
            if (samples != r.counters.end())
            {
                const auto ref = r.counters.find ("reference_samples");
                counts[full.substr (slash + 1)] = { samples->second.value, ref == r.counters.end() ? 0.0 : ref->second.value };
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf ("\n%-20s %12s %12s %14s %12s %8s\n", "measurement", "samples", "ref samples", "measure (ms)",
                     "process (ms)", "ratio");
        for (const auto& m : measurements())
        {
            auto& t = times[m.name];
            if (t.count ("measure") == 0 || t.count ("process_only") == 0)
                continue; // filtered out
            const auto& c = counts[m.name];
            std::printf ("%-20s %12.0f %12.0f %14.2f %12.2f %8.1f\n", m.name, c.first, c.second, t["measure"],
                         t["process_only"], t["measure"] / t["process_only"]);
        }
    }

private:
    std::map<std::string, std::map<std::string, double>> times; // [measurement][kind] -> ms
    std::map<std::string, std::pair<double, double>> counts;     // [measurement] -> samples, reference samples
};

double residentMiB (long kibibytes) { return (double) kibibytes / 1024.0; }

int hammersteinMemory()
{
    rusage before {};
    getrusage (RUSAGE_SELF, &before);
    auto device = kelvo::ref::makeModel (3);
    kelvo::ref::Gain identity (1.0);
    const auto [r, reference] = kelvo::measureSweepAndReference (*device, identity, kRate, -12.0, 20.0, 20000.0, 21.0,
                                                                 1.0, 9, kBlock, 2.0);
    rusage after {};
    getrusage (RUSAGE_SELF, &after);
    const double peak = residentMiB (after.ru_maxrss);
    std::printf ("Hammerstein sweeps of the device and the identity: nfft %zu, %d orders\n",
                 kelvo::sweepResponseLength (kRate, 20.0, 20000.0, 21.0, 1.0, 9, 2.0), r.hammer_orders);
    std::printf ("peak resident memory: %.1f MiB (%.1f MiB before the measurement), goal under %.0f MiB: %s\n", peak,
                 residentMiB (before.ru_maxrss), kMemoryGoalMiB, peak < kMemoryGoalMiB ? "met" : "MISSED");
    return peak < kMemoryGoalMiB ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp (argv[i], "--hammerstein-memory") == 0)
            return hammersteinMemory();

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    registerBenchmarks();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return 0;
}
