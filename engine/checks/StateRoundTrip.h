#pragma once

#include "CheckResult.h"
#include "Device.h"

#include <memory>
#include <vector>

namespace kelvo
{

/** The state round trip: whether the hosted plug-ins' saved state reproduces their sound.
    Saves every hosted plug-in's state, runs program material through `chain`, sets every
    automatable parameter to a seeded random value, restores the saved states and runs the
    material again; the two outputs must agree (kStateRestoreVerdicts, RunDifference.h, and
    within the plug-in's own run-to-run variation, `determinismValue`, the determinism
    check's value, + 6 dB). Reference-model slots are skipped. */
CheckResult checkStateRoundTrip (Device& chain, const std::vector<std::unique_ptr<Device>>& devices,
                                 double fs, double determinismValue);

} // namespace kelvo
