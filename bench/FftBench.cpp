// Times the engine's FFT against FFTW's double-precision complex transform of the same size
// (estimate-mode plan, in place, one thread), side by side in one run, and first checks that
// both give the same numbers: the engine's transform against FFTW and against the plain
// textbook form of the same radix-2 algorithm (twiddles recomputed per stage, std::complex
// arithmetic), whose results it must keep.
//
// Goal: within 3x of FFTW at every size, results unchanged beyond 1e-12 relative.

#include "Fft.h"
#include "RandomSpectrum.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{
using kelvo::test::Spectrum;
using kelvo::test::randomSignal;
using kelvo::test::relativeError;
using kelvo::test::textbookFft;

constexpr int kLog2Sizes[] = { 16, 19, 21 };
constexpr double kGoalRatio = 3.0;
constexpr double kGoalError = 1e-12;

void fftwForward (Spectrum& x)
{
    auto* p = reinterpret_cast<fftw_complex*> (x.data());
    fftw_plan plan = fftw_plan_dft_1d ((int) x.size(), p, p, FFTW_FORWARD, FFTW_ESTIMATE);
    fftw_execute (plan);
    fftw_destroy_plan (plan);
}

bool checkResults()
{
    bool ok = true;
    std::printf ("%-8s %-22s %-22s %-22s\n", "size", "fwd vs textbook", "inv vs textbook", "fwd vs FFTW");
    for (int lg : kLog2Sizes)
    {
        const size_t n = (size_t) 1 << lg;
        const Spectrum input = randomSignal (n, 1u + (unsigned) lg);

        Spectrum ours = input, plain = input, theirs = input;
        kelvo::fft (ours, false);
        textbookFft (plain, false);
        fftwForward (theirs);
        const double eFwd = relativeError (ours, plain);
        const double eFftw = relativeError (ours, theirs);

        Spectrum oursInv = input, plainInv = input;
        kelvo::fft (oursInv, true);
        textbookFft (plainInv, true);
        const double eInv = relativeError (oursInv, plainInv);

        std::printf ("2^%-6d %-22.3e %-22.3e %-22.3e\n", lg, eFwd, eInv, eFftw);
        ok = ok && eFwd <= kGoalError && eInv <= kGoalError && eFftw <= kGoalError;
    }
    std::printf ("results %s (limit %.0e relative)\n\n", ok ? "agree" : "DIFFER", kGoalError);
    return ok;
}

// Each iteration transforms a fresh copy of the same input; the copy is not timed.
void BM_KelvoFft (benchmark::State& state)
{
    const size_t n = (size_t) state.range (0);
    const Spectrum input = randomSignal (n, 7);
    Spectrum work = input;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::memcpy (work.data(), input.data(), n * sizeof (input[0]));
        state.ResumeTiming();
        kelvo::fft (work, false);
        benchmark::DoNotOptimize (work.data());
    }
}

void BM_Fftw (benchmark::State& state)
{
    const size_t n = (size_t) state.range (0);
    const Spectrum input = randomSignal (n, 7);
    Spectrum work = input;
    auto* p = reinterpret_cast<fftw_complex*> (work.data());
    fftw_plan plan = fftw_plan_dft_1d ((int) n, p, p, FFTW_FORWARD, FFTW_ESTIMATE);
    for (auto _ : state)
    {
        state.PauseTiming();
        std::memcpy (work.data(), input.data(), n * sizeof (input[0]));
        state.ResumeTiming();
        fftw_execute (plan);
        benchmark::DoNotOptimize (work.data());
    }
    fftw_destroy_plan (plan);
}

void registerBenchmarks()
{
    for (int lg : kLog2Sizes)
    {
        benchmark::RegisterBenchmark ("kelvo_fft", BM_KelvoFft)->Arg (1 << lg)->Unit (benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark ("fftw_estimate", BM_Fftw)->Arg (1 << lg)->Unit (benchmark::kMillisecond)->UseRealTime();
    }
}

// Prints the usual table, then the ratio of the engine's time to FFTW's for each size.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration && ! r.error_occurred)
                times[r.run_name.function_name][std::stoll (r.run_name.args)] = r.GetAdjustedRealTime();
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf ("\n%-10s %-14s %-14s %-8s\n", "size", "kelvo (ms)", "fftw (ms)", "ratio");
        bool ok = true;
        for (const auto& [size, ours] : times["kelvo_fft"])
        {
            const double theirs = times["fftw_estimate"][size];
            const double ratio = ours / theirs;
            ok = ok && ratio <= kGoalRatio;
            std::printf ("%-10lld %-14.3f %-14.3f %-8.2f\n", size, ours, theirs, ratio);
        }
        std::printf ("speed %s (goal: within %.0fx of FFTW)\n", ok ? "within goal" : "OUTSIDE GOAL", kGoalRatio);
    }

private:
    std::map<std::string, std::map<long long, double>> times; // [benchmark][size] -> ms
};
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    const bool agree = checkResults();
    registerBenchmarks();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();
    return agree ? 0 : 1;
}
