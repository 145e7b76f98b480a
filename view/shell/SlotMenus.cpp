/*
 * Builds the chain panel's popup menus from a State and turns a chosen item id back into a
 * MenuEdit, without showing anything. Chain menu ids pack the slot and the item, so chainMenuEdit
 * unpacks them by remainder and division. Slot menu ids map straight to one edit each. slotForFile
 * and chooserStartFolder supply the file-picking steps the view runs for kChooseFile.
 */
#include "SlotMenus.h"

#include "RefSlots.h"
#include "TextTable.h"

namespace kelvo::ui
{
namespace
{

/** The reference models, in model order, with ids first, first + 1, ... */
juce::PopupMenu modelMenu (int firstId)
{
    juce::PopupMenu menu;
    for (int j = 0; j < numRefModels(); ++j)
        menu.addItem (firstId + j, refName (j));
    return menu;
}

bool isModel (int j) { return j >= 0 && j < numRefModels(); }

} // namespace

juce::PopupMenu buildChainMenu (const State& st, int chain)
{
    using namespace chainMenuId;
    juce::PopupMenu menu;
    // Only chains 0 and 1 exist; any other index gets an empty menu.
    if (chain < 0 || chain > 1)
        return menu;
    const auto& slots = st.chains[(size_t) chain];
    const int n = (int) slots.size();

    for (int i = 0; i < n; ++i)
    {
        // Each slot gets its own block of 100 ids. Slot 2's remove item is 1000 + 200 + 2 = 1202,
        // and model 3 in slot 1 is 1000 + 100 + 10 + 3 = 1113.
        const int base = kSlotBase + 100 * i;
        juce::PopupMenu sub;
        // The editor entry appears only when st.inPlugin is set.
        if (st.inPlugin)
        {
            sub.addItem (base + kSlotEditor, tr (st.lang, "menu.editor"));
            sub.addSeparator();
        }
        sub.addItem (base + kSlotFile, tr (st.lang, "menu.file"));
        sub.addSubMenu (tr (st.lang, "menu.ref"), modelMenu (base + kSlotRef));
        sub.addItem (base + kSlotRemove, tr (st.lang, "menu.clear"));
        menu.addSubMenu (juce::String (i + 1) + ". " + slots[(size_t) i].label, sub);
    }
    if (n > 0)
        menu.addSeparator();

    // When the chain already holds kMaxSlots slots, both add entries are shown disabled.
    const bool room = n < kMaxSlots;
    menu.addItem (kAddFile, tr (st.lang, "menu.add"), room);
    menu.addSubMenu (tr (st.lang, "menu.addref"), modelMenu (kAddRef), room);
    if (n > 0)
    {
        menu.addSeparator();
        menu.addItem (kClear, tr (st.lang, "menu.clearall"));
    }
    return menu;
}

std::optional<juce::PopupMenu> buildSlotMenu (const State& st, int chain, int slot)
{
    using namespace slotMenuId;
    if (chain < 0 || chain > 1 || slot < 0 || slot >= (int) st.chains[(size_t) chain].size())
        return std::nullopt;
    const Slot& s = st.chains[(size_t) chain][(size_t) slot];

    juce::PopupMenu menu;
    // The editor entry needs st.inPlugin and a slot whose ref is negative.
    if (st.inPlugin && s.ref < 0)
    {
        menu.addItem (kEditor, tr (st.lang, "menu.editor"));
        menu.addSeparator();
    }
    // The bypass item is ticked while the slot is bypassed.
    menu.addItem (kBypass, tr (st.lang, "menu.bypass"), true, s.bypass);
    menu.addItem (kFile, tr (st.lang, "menu.file"));
    menu.addSubMenu (tr (st.lang, "menu.ref"), modelMenu (kRef));
    menu.addSeparator();
    menu.addItem (kRemove, tr (st.lang, "menu.clear"));
    return menu;
}

MenuEdit chainMenuEdit (int chain, int result)
{
    using namespace chainMenuId;
    if (result <= 0)
        return {};
    if (result == kClear)
        return { MenuEdit::kClearChain, chain };
    if (result == kAddFile)
        return { MenuEdit::kChooseFile, chain, -1 };
    // Ids from kAddRef up to kSlotBase append a reference model (slot -1). For example, 103 asks
    // for model 3, provided that model exists.
    if (result >= kAddRef && result < kSlotBase)
        return isModel (result - kAddRef) ? MenuEdit { MenuEdit::kPutRef, chain, -1, result - kAddRef } : MenuEdit {};
    if (result >= kSlotBase)
    {
        // Tracing 1113: (1113 - 1000) % 100 = 13 is the item and (1113 - 1000) / 100 = 1 is the
        // slot. Then 13 - kSlotRef = 3 picks model 3 for slot 1.
        const int item = (result - kSlotBase) % 100;
        const int slot = (result - kSlotBase) / 100;
        if (item == kSlotEditor) return { MenuEdit::kShowEditor, chain, slot };
        if (item == kSlotRemove) return { MenuEdit::kRemoveSlot, chain, slot };
        if (item == kSlotFile)   return { MenuEdit::kChooseFile, chain, slot };
        if (item >= kSlotRef && isModel (item - kSlotRef))
            return { MenuEdit::kPutRef, chain, slot, item - kSlotRef };
    }
    return {};
}

MenuEdit slotMenuEdit (int chain, int slot, bool wasBypassed, int result)
{
    using namespace slotMenuId;
    switch (result)
    {
        case kFile:   return { MenuEdit::kChooseFile, chain, slot };
        case kRemove: return { MenuEdit::kRemoveSlot, chain, slot };
        case kEditor: return { MenuEdit::kShowEditor, chain, slot };
        // Bypass sets the opposite of the flag the menu opened with and carries no model (-1).
        case kBypass: return { MenuEdit::kSetBypass, chain, slot, -1, ! wasBypassed };
        default: break;
    }
    // Any remaining id at or above kRef names a model if it is in range; all other ids ask for
    // nothing.
    if (result >= kRef && isModel (result - kRef))
        return { MenuEdit::kPutRef, chain, slot, result - kRef };
    return {};
}

Slot slotForFile (const juce::File& file)
{
    return Slot { file.getFullPathName(), -1, file.getFileNameWithoutExtension(), false };
}

juce::File chooserStartFolder (const juce::Array<juce::File>& roots)
{
    // The first root that is an existing directory wins; if there is none, the user's home folder
    // is used.
    for (const auto& root : roots)
        if (root.isDirectory())
            return root;
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

} // namespace kelvo::ui
