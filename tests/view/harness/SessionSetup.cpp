/*
 * Puts a Session into a given state from outside. readResult builds a result with the plug-in's
 * own readers, and setResult and setTab write into the Session while holding its lock, so anyone
 * who reads under that lock sees each change complete.
 */
#include "SessionSetup.h"

#include "CheckReader.h"
#include "MeasureReader.h"

namespace kelvo::test
{

std::shared_ptr<const ui::ChainResult> readResult (const juce::File& measure, const juce::File& checks)
{
    auto result = std::make_shared<ui::ChainResult>();
    if (! ui::parseMeasure (measure.loadFileAsString(), *result))
        return nullptr;
    if (checks != juce::File() && ! ui::parseChecks (checks.loadFileAsString(), *result))
        return nullptr;
    return result;
}

void setResult (ui::Session& session, int target, std::shared_ptr<const ui::ChainResult> result)
{
    const juce::ScopedLock guard (session.lock);
    // The target is clamped into the range 0 to 2, so -1 stores A and 5 stores A-B.
    session.results[(size_t) juce::jlimit (0, 2, target)] = std::move (result);
    session.lastResultMs = session.clock();
}

void setTab (ui::Session& session, int mode, int harmView)
{
    const juce::ScopedLock guard (session.lock);
    session.mode = mode;
    session.harmView = harmView;
}

} // namespace kelvo::test
