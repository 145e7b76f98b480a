#include "AllChecks.h"
#include "CheckDocument.h"
#include "CheckReport.h"
#include "Commands.h"
#include "ConsoleText.h"
#include "JsonWriting.h"
#include "OpenChain.h"
#include "Options.h"
#include "PerfMeasurement.h"

/*  KelvoCli check: every check of the list on one chain, then its block times. The checks'
    lines are printed in the list's order once all have run, each block time's as it is
    known; the document, when one is asked for, is written whole at the end.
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

    const auto results = runAllChecks (chain, devices, fs, kCheckBlock);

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
