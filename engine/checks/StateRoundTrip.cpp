#include "StateRoundTrip.h"

#include "BlockRunner.h"
#include "CheckNames.h"
#include "NotMeasured.h"
#include "PluginDevice.h"
#include "Signals.h"

namespace kelvo
{

CheckResult checkStateRoundTrip (Device& chain, const std::vector<std::unique_ptr<Device>>& devices,
                                 double fs, double determinismValue)
{
    CheckResult r;
    r.id = checks::kState.id;
    r.name = checks::kState.ru;

    const auto material = detail::material (fs, 2.0, 13, 0.5);
    if (material.empty())
        return detail::nothingProcessed (r);

    std::vector<PluginDevice*> plugins;
    for (const auto& d : devices)
        if (auto* p = dynamic_cast<PluginDevice*> (d.get()); p != nullptr && p->inst != nullptr)
            plugins.push_back (p);

    std::vector<juce::MemoryBlock> saved (plugins.size());
    for (size_t k = 0; k < plugins.size(); ++k)
        plugins[k]->inst->getStateInformation (saved[k]);

    const auto before = run (chain, material, fs, 512, 2);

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

    const double d = detail::outputDifference (before, after);

    if (d == 0.0)
    {
        r.verdict = CheckResult::pass;
        r.value = kExactNullDb;
        r.detail_ru = "после восстановления звук бит-в-бит";
        r.detail_en = "after restore: bit-exact";
        return r;
    }

    const double v = detail::relativeLevel (d, detail::outputPeak (before));
    r.value = v;
    r.verdict = v >= -100.0 ? CheckResult::fail : CheckResult::warn;
    r.detail_ru = "после восстановления звук отличается на " + detail::db (v) + " к пику";
    r.detail_en = "after restore the sound differs by " + detail::dbEn (v) + " re peak";

    detail::excuseRunToRunVariation (r, determinismValue);
    return r;
}

} // namespace kelvo
