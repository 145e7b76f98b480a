#include "CheckDocument.h"
#include "CheckReport.h"
#include "Commands.h"
#include "ConsoleText.h"
#include "JsonWriting.h"
#include "NotMeasured.h"
#include "OpenChain.h"
#include "Options.h"
#include "PerfMeasurement.h"
#include "PluginChecks.h"
#include "StateRoundTrip.h"

/*  KelvoCli check: the six processing checks and the state round trip on one chain, then its
    block times. Each finding prints its Russian line as it is known; the document, when one
    is asked for, is written whole at the end.
*/
namespace kelvo::cli
{

namespace
{
    constexpr int kCheckBlock = 512;
    constexpr int kPerfBlocks[] = { 64, 512 };
}

int check (const CheckRequest& request)
{
    const double fs = request.fs;

    std::vector<std::unique_ptr<Device>> devices;
    ChainDevice chain;
    if (! openChain (request.chain, fs, kCheckBlock, devices, chain))
        return kExitNoChain;

    print (chainLine (chain.name()));

    // Determinism runs first because the block and state checks take its value as the
    // plug-in's own run-to-run variation; it is listed second. When it could not run, that
    // variation is unknown and excuses nothing (as for a bit-exact plug-in).
    const auto determinism = checkDeterminism (chain, fs);
    const double tolerance = determinism.verdict == CheckResult::unknown ? kExactNullDb : determinism.value;
    const auto finite = checkFinite (chain, fs);
    const auto blocks = checkBlockInvariance (chain, fs, tolerance);
    const auto crosstalk = checkCrosstalk (chain, fs);
    const auto denormals = checkDenormals (chain, fs, kCheckBlock);
    const auto allocations = checkAllocations (chain, fs, kCheckBlock);
    const auto state = checkStateRoundTrip (chain, devices, fs, tolerance);

    const std::vector<CheckResult> results { finite, determinism, blocks, crosstalk, denormals, allocations, state };

    int failures = 0;
    for (const auto& r : results)
    {
        print (checkLine (r));
        failures += r.verdict == CheckResult::fail ? 1 : 0;
    }

    std::vector<TimedBlock> timings;
    for (int block : kPerfBlocks)
    {
        timings.push_back ({ block, measurePerf (chain, fs, block, 6.0) });
        print (perfLine (timings.back()));
    }

    if (request.out.isNotEmpty())
    {
        const CheckHead head { chain.name(), request.plugin, fs, juce::Time::getCurrentTime().toISO8601 (true),
                               passedThrough (devices, "A") };

        // A document that was asked for and not written is a failure, not a silent success.
        const auto written = writeJsonFile (checkDocument (head, results, timings), request.out);
        if (written.failed())
        {
            reportFailure (written.getErrorMessage());
            return kExitFailed;
        }
    }

    return failures > 0 ? kExitFailed : kExitOk;
}

} // namespace kelvo::cli
