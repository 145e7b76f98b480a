#pragma once

#include <juce_core/juce_core.h>

namespace kelvo::ui
{

/** What the Session and the view need of the processor that owns them. The processor
    implements it; tests give the Session a recording stand-in.

    Chains are numbered 0 (A) and 1 (B).
*/
class Host
{
public:
    virtual ~Host() = default;

    /** The chain's slots changed in the Session: rebuild its hosted instances. Called on the
        message thread with the Session's lock released. */
    virtual void chainChanged (int chain) = 0;

    /** Writes the current state of the instance hosted for (chain, slot) to that slot's state
        file and returns "::state=" and the file's full path, to follow the slot's path in a
        slot text. Empty when there is nothing to hand over (no instance, or an
        instance whose state is empty): the tool then opens the plug-in in its default state.
        When the file cannot be written, or the slot's plug-in could not be opened here (it
        would fail in the tool too, or, with a module that is no regular file, hold it),
        returns empty and sets `error` to a sentence saying which slot or file and why; the
        caller must not measure that slot in any other state.
        Called under the Session's lock; takes the processor's spin lock second. */
    virtual juce::String slotStateArg (int chain, int slot, juce::String& error) = 0;

    /** Shows the editor window of the plug-in hosted for (chain, slot), when it has one. */
    virtual void showSlotEditor (int chain, int slot) = 0;

    /** The chain heard in the host's signal path changed (the caller has written it to the
        State): any value above 0 selects B. */
    virtual void setPlaying (int chain) = 0;

    /** How many edits the user has made in the chain's hosted plug-in windows; only grows. */
    virtual juce::int64 editCount (int chain) = 0;

    /** The sample rate the host prepared the processor with (48000 until it has). */
    virtual double sampleRate() = 0;
};

} // namespace kelvo::ui
