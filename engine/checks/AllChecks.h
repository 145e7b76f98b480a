#pragma once

#include "CheckResult.h"
#include "Device.h"

#include <memory>
#include <vector>

namespace kelvo
{

/** Every check of the list (CheckNames.h) on one chain, offline on the calling thread: the
    processing checks on `chain` and the state round trip on the hosted plug-ins among
    `devices`, the chain's slots. They run in the order their runners keep (AllChecks.cpp:
    determinism first, as the block and state checks take its value as the plug-in's own
    run-to-run variation; when it could not run, that variation is unknown and excuses
    nothing). The denormal and allocation checks process blocks of `blockSize`; the others
    their own. Returns one result per check, in the list's order. */
std::vector<CheckResult> runAllChecks (Device& chain, const std::vector<std::unique_ptr<Device>>& devices,
                                       double fs, int blockSize);

} // namespace kelvo
