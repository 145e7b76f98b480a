#pragma once

#include "State.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** The chain menu and the slot menu of the chain panel: what they list and what a chosen
    item does. Building a menu and turning its result into an edit are plain functions, so
    that both can be checked without showing a modal menu; the view shows the menus and
    carries the edits out. */
namespace kelvo::ui
{

/** Item ids of the chain menu (0 is no choice). A slot's submenu uses
    kChainSlotBase + 100 * slot + the slot item. */
namespace chainMenuId
{
inline constexpr int kAddFile = 1;
inline constexpr int kClear = 2;
inline constexpr int kAddRef = 100;          // + model
inline constexpr int kSlotBase = 1000;       // + 100 * slot + one of the slot items below
inline constexpr int kSlotFile = 1;
inline constexpr int kSlotRemove = 2;
inline constexpr int kSlotEditor = 3;
inline constexpr int kSlotRef = 10;          // + model
} // namespace chainMenuId

/** Item ids of the slot menu (0 is no choice). */
namespace slotMenuId
{
inline constexpr int kFile = 1;
inline constexpr int kRemove = 2;
inline constexpr int kEditor = 3;
inline constexpr int kBypass = 4;
inline constexpr int kRef = 10;              // + model
} // namespace slotMenuId

/** The chain menu of chain `chain` (0 or 1) as the State shows it: a submenu per slot, the
    two add entries (disabled on a full chain) and, when the chain has slots, clearing it. */
juce::PopupMenu buildChainMenu (const State& st, int chain);

/** The slot menu of slot `slot` of chain `chain`; nothing when that slot does not exist. */
std::optional<juce::PopupMenu> buildSlotMenu (const State& st, int chain, int slot);

/** What a menu item asks for. `slot` is -1 to append; `newSlot` is the slot to put for
    kPutRef; `bypass` the flag to set for kSetBypass. */
struct MenuEdit
{
    enum Kind { kNothing, kClearChain, kChooseFile, kPutRef, kRemoveSlot, kShowEditor, kSetBypass };

    Kind kind = kNothing;
    int chain = -1;
    int slot = -1;
    int model = -1;
    bool bypass = false;

    bool operator== (const MenuEdit& o) const
    {
        return kind == o.kind && chain == o.chain && slot == o.slot && model == o.model && bypass == o.bypass;
    }
};

/** The edit a chain menu's result asks for; kNothing for 0, negative or unknown ids. */
MenuEdit chainMenuEdit (int chain, int result);

/** The edit a slot menu's result asks for. `wasBypassed` is the slot's flag when the menu
    opened, so two menus answered in turn set the same value. */
MenuEdit slotMenuEdit (int chain, int slot, bool wasBypassed, int result);

/** The slot a chosen plug-in file makes: its full path, labelled by its name without the
    extension. */
Slot slotForFile (const juce::File& file);

/** Where the plug-in file chooser starts: the first of `roots` that exists, else the home
    folder. */
juce::File chooserStartFolder (const juce::Array<juce::File>& roots);

} // namespace kelvo::ui
