#pragma once

#include "ChainDevice.h"
#include "ChainRequest.h"
#include "PluginDevice.h"
#include "SlotSyntax.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** Turning slot specifications into devices. Every failure is reported through
    reportFailure() (gLastError and one Russian line on standard error) and returned as false. */
namespace kelvo::cli
{

/** The largest plug-in state file read. Effects save kilobytes, an embedded impulse response
    or amplifier model some megabytes (the plug-in keeps at most 8 MiB per slot in a project);
    a sampler's state with its samples may be larger. What is larger is no state a plug-in
    would take: the file is refused before it is read. */
inline constexpr size_t kMaxStateFileBytes = size_t (256) << 20;

/** Applies the parts of one plug-in slot to `device`: first every "state=" file in order,
    then every setting Name=value of the slot text, then every one of `settings` (the
    --set= values, for the first slot of chain A). `parts` is splitSpec() of the slot (the
    head is skipped).
    When `lastState` is given it holds the blob last applied to this slot: a state file with
    the same bytes is not sent again, and a new one is stored there. A setting's value that
    is no number as a whole (NumberText.h: "abc", "0.5x", "nan") or lies beyond single
    precision is refused; any other is held to 0 ... 1 before it is set. */
bool applySpec (PluginDevice& device, const juce::StringArray& parts, const juce::StringArray& settings,
                juce::MemoryBlock* lastState);

/** Refuses the settings handed to a reference-model slot (the --set= values, for the first
    slot of chain A): a model has no parameters, so the first setting fails as a plug-in's
    unknown parameter does ("нет параметра: ", or "неверное значение параметра: " for a value
    that is no number). True when there are none. */
bool applyModelSettings (const juce::StringArray& settings);

/** Opens the chain `request` names, appending each slot to `devices` (owned) and `chain` (in order) and, when `states` is
    given, one memory block per slot for applySpec(). Reference models are prepared at
    `sampleRate` and `blockSize`, plug-ins opened with them. A "ref#" head names a model by its
    decimal digits alone ("ref#3"); anything else after the "#" ("ref#3x", "ref#", "ref#x") or
    a number past the last model is refused ("нет эталона"), and so is a --set= value when the
    first slot is a model (applyModelSettings). Slots opened before a failure stay in the
    caller's lists. */
bool openChain (const ChainRequest& request, double sampleRate, int blockSize,
                std::vector<std::unique_ptr<Device>>& devices, ChainDevice& chain,
                std::vector<juce::MemoryBlock>* states = nullptr);

/** The slots of `devices` whose plug-in leaves some of a stereo chain's channels as they
    came (its buses fit neither stereo nor dual mono), for the documents: one object per such
    slot with the keys of doc::passedThrough (DocumentKeys.h): "chain" (`chain`, the chain's
    tag), "slot" (counted from 1), "plugin" (its name) and "channels" (the names of the
    channels that pass through unprocessed, "L" and "R"). Empty when every slot processes both
    channels. */
juce::Array<juce::var> passedThrough (const std::vector<std::unique_ptr<Device>>& devices, const juce::String& chain);

} // namespace kelvo::cli
