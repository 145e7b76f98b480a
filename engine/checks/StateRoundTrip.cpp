/*
 * Checks that restoring the hosted plug-ins' saved state brings their sound back. It saves every
 * plug-in's state, runs the material through the whole chain (blocks of 512, two channels), sets
 * random parameter values, restores the saved states and runs the same material again.
 * judgeRunDifference then compares the two runs, excusing any difference within the determinism
 * check's value + 6 dB.
 */
#include "StateRoundTrip.h"

#include "BlockRunner.h"
#include "CheckNames.h"
#include "PluginChecks.h"
#include "PluginDevice.h"
#include "RunDifference.h"
#include "Signals.h"

namespace kelvo
{

CheckResult checkStateRoundTrip (Device& chain, const std::vector<std::unique_ptr<Device>>& devices,
                                 double fs, double determinismValue)
{
    auto r = startResult (checks::kState);

    const auto material = detail::material (fs, 2.0, 13, 0.5);
    // With no material to run (a very low sample rate), the check reports that it processed
    // nothing.
    if (material.empty())
        return detail::nothingProcessed (r);

    // Devices that are not plug-ins, or that have no instance, are skipped; saved[k] belongs to
    // plugins[k].
    std::vector<PluginDevice*> plugins;
    for (const auto& d : devices)
        if (auto* p = dynamic_cast<PluginDevice*> (d.get()); p != nullptr && p->inst != nullptr)
            plugins.push_back (p);

    std::vector<juce::MemoryBlock> saved (plugins.size());
    for (size_t k = 0; k < plugins.size(); ++k)
        plugins[k]->inst->getStateInformation (saved[k]);

    const auto before = run (chain, material, fs, 512, 2);

    // The fixed seed makes the edits the same on every run of the check, so a result can be
    // reproduced.
    juce::Random random (99);
    // The edits reach a dual-mono plug-in's twin as any edit does; the saved state goes to
    // both instances.
    for (auto* p : plugins)
        for (auto* parameter : p->inst->getParameters())
            if (parameter->isAutomatable())
                parameter->setValueNotifyingHost (random.nextFloat());

    for (size_t k = 0; k < plugins.size(); ++k)
        plugins[k]->setState (saved[k].getData(), (int) saved[k].getSize());

    const auto after = run (chain, material, fs, 512, 2);

    static constexpr RunDifferenceTexts texts { "после восстановления звук бит-в-бит", "after restore: bit-exact",
                                                "после восстановления звук отличается на ",
                                                "after restore the sound differs by ", " к пику", " re peak" };
    return judgeRunDifference (r, before, after, kStateRestoreVerdicts, texts, determinismValue);
}

} // namespace kelvo
