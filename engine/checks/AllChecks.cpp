#include "AllChecks.h"

#include "CheckNames.h"
#include "NotMeasured.h"
#include "PluginChecks.h"
#include "StateRoundTrip.h"

#include <string_view>

namespace kelvo
{

namespace
{
    /** What the checks of one run read: the chain, its slots, the rate and block size, and what
        an earlier check found that a later one needs. */
    struct CheckRun
    {
        Device& chain;
        const std::vector<std::unique_ptr<Device>>& devices;
        double fs;
        int blockSize;

        // The plug-in's own run-to-run difference, once the determinism check has measured
        // it; an exact null, which excuses nothing, until then and when it could not run.
        double runToRunDb = kExactNullDb;
    };

    /** One check of the list and how it is run. */
    struct Runner
    {
        const checks::CheckName* check;
        CheckResult (*run) (CheckRun&);
    };

    CheckResult runDeterminism (CheckRun& checked)
    {
        auto r = checkDeterminism (checked.chain, checked.fs);
        checked.runToRunDb = r.verdict == CheckResult::unknown ? kExactNullDb : r.value;
        return r;
    }

    /** The checks in the order they run. A check that reads what another one found comes after it. */
    constexpr Runner kRunOrder[] = {
        { &checks::kDeterminism, runDeterminism },
        { &checks::kFinite, [] (CheckRun& checked) { return checkFinite (checked.chain, checked.fs); } },
        { &checks::kBlocks, [] (CheckRun& checked) { return checkBlockInvariance (checked.chain, checked.fs, checked.runToRunDb); } },
        { &checks::kCrosstalk, [] (CheckRun& checked) { return checkCrosstalk (checked.chain, checked.fs); } },
        { &checks::kDenormals, [] (CheckRun& checked) { return checkDenormals (checked.chain, checked.fs, checked.blockSize); } },
        { &checks::kAlloc, [] (CheckRun& checked) { return checkAllocations (checked.chain, checked.fs, checked.blockSize); } },
        { &checks::kState, [] (CheckRun& checked)
          { return checkStateRoundTrip (checked.chain, checked.devices, checked.fs, checked.runToRunDb); } },
    };

    constexpr size_t runPlaceOf (const checks::CheckName& check)
    {
        size_t place = 0;
        for (const auto& runner : kRunOrder)
        {
            if (std::string_view (runner.check->id) == check.id)
                return place;
            ++place;
        }
        return place;
    }

    constexpr bool runsEveryCheckOnce()
    {
        if (std::size (kRunOrder) != checks::kAll.size())
            return false;
        for (const auto& runner : kRunOrder)
            if (checks::placeOf (*runner.check) == checks::kAll.size())
                return false;
        for (const auto& check : checks::kAll)
            if (runPlaceOf (check) == std::size (kRunOrder))
                return false;
        return true;
    }

    static_assert (runsEveryCheckOnce(), "every check of the list needs one runner");
    static_assert (runPlaceOf (checks::kDeterminism) < runPlaceOf (checks::kBlocks)
                       && runPlaceOf (checks::kDeterminism) < runPlaceOf (checks::kState),
                   "the block and state checks read the determinism check's value");
}

std::vector<CheckResult> runAllChecks (Device& chain, const std::vector<std::unique_ptr<Device>>& devices,
                                       double fs, int blockSize)
{
    CheckRun checked { chain, devices, fs, blockSize };
    std::vector<CheckResult> results (checks::kAll.size());
    for (const auto& runner : kRunOrder)
        results[checks::placeOf (*runner.check)] = runner.run (checked);
    return results;
}

} // namespace kelvo
