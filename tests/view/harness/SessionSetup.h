#pragma once

#include "ChainResult.h"
#include "Session.h"

#include <juce_core/juce_core.h>

#include <memory>

/** Putting a Session into the state a picture needs, from outside, as the plug-in itself
    would get there: chains and settings through the developer arguments, results from
    documents KelvoCli wrote, read by the plug-in's own readers. */
namespace kelvo::test
{

/** A fresh result read from a measure document and, when given, a check document, the way
    the worker's done notices fill one. Null when either file does not hold its document. */
std::shared_ptr<const ui::ChainResult> readResult (const juce::File& measure, const juce::File& checks = {});

/** Stores `result` as the Session's result of `target` (0 A, 1 B, 2 A-B), under its lock,
    stored now on the Session's clock. */
void setResult (ui::Session& session, int target, std::shared_ptr<const ui::ChainResult> result);

/** Sets the tab (any value, also one outside the tab table) under the Session's lock. */
void setTab (ui::Session& session, int mode, int harmView = 0);

} // namespace kelvo::test
