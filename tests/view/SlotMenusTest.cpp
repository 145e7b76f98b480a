// The chain and slot menus: what they list for a State, and what each item's result asks
// the session, the host or the file chooser to do.
#include "Session.h"
#include "SlotMenus.h"
#include "TextTable.h"

#include <gtest/gtest.h>

namespace kelvo::test
{
namespace
{

/** A menu flattened to lines: "text #id" with " off" for a disabled and " on" for a ticked
    item, "--" for a separator, a submenu's items indented under its title. */
void flatten (const juce::PopupMenu& menu, juce::StringArray& out, const juce::String& indent = {})
{
    // Items are visited in menu order, and a submenu's lines follow its title directly. Each level
    // of nesting adds two spaces, so a model inside a slot's reference submenu reads "    Gain -6
    // dB #1010".
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
        {
            out.add (indent + "--");
            continue;
        }
        juce::String line = indent + item.text;
        // A submenu title gets no " #id" because it is not itself a result. That is why "Add
        // reference" and "Quorvex reference" appear bare.
        if (item.subMenu == nullptr)
            line << " #" << item.itemID;
        // The suffixes are appended in a fixed order, " off" before " on", so the expected strings
        // must use that order.
        if (! item.isEnabled)
            line << " off";
        if (item.isTicked)
            line << " on";
        out.add (line);
        if (item.subMenu != nullptr)
            flatten (*item.subMenu, out, indent + "  ");
    }
}

juce::StringArray lines (const juce::PopupMenu& menu)
{
    juce::StringArray out;
    flatten (menu, out);
    return out;
}

// The result has the same shape as slotForFile's: a path, -1, the name, and false as the last
// field.
ui::Slot pluginSlot (const juce::String& name)
{
    return { "/usr/lib/vst3/" + name + ".vst3", -1, name, false };
}

TEST (ChainMenu, AnEmptyChainHasOnlyTheTwoAddEntries)
{
    ui::State st;
    st.lang = ui::kEnglish;
    // An empty chain 1 gives 9 lines: the file entry, the reference title, and its seven models
    // with ids 100 to 106, that is 100 plus the model index.
    const auto menu = lines (ui::buildChainMenu (st, 1));
    ASSERT_EQ (menu.size(), 9) << menu.joinIntoString ("\n");
    EXPECT_EQ (menu[0], "Add plug-in… #1");
    EXPECT_EQ (menu[1], "Add reference");
    EXPECT_EQ (menu[2], "  Gain -6 dB #100");
    EXPECT_EQ (menu[8], "  Reverb RT60 1.2 s #106");
}

TEST (ChainMenu, ListsASubmenuPerSlotAndDisablesAddingToAFullChain)
{
    ui::State st;
    st.lang = ui::kEnglish;
    st.inPlugin = true;
    // Chain 0 holds a plug-in slot and a reference slot built from model 6.
    st.chains[0] = { pluginSlot ("ZamEQ2"), ui::Session::refSlot (6) };
    auto menu = lines (ui::buildChainMenu (st, 0));
    // Per slot: title, window, separator, file, reference title + 7 models, remove.
    const juce::StringArray firstSlot { "1. ZamEQ2", "  Open plug-in window #1003", "  --",
                                        "  " + ui::tr (ui::kEnglish, "menu.file") + " #1001",
                                        "  Quorvex reference" };
    for (int i = 0; i < firstSlot.size(); ++i)
        EXPECT_EQ (menu[i], firstSlot[i]);
    // Slot items are numbered 1000 + 100 × slot + item: file is 1, remove is 2, window is 3, and
    // model m is 10 + m. Slot 0's models therefore run from 1010 to 1016.
    EXPECT_EQ (menu[5], "    Gain -6 dB #1010");
    EXPECT_EQ (menu[11], "    Reverb RT60 1.2 s #1016");
    EXPECT_EQ (menu[12], "  Remove #1002");
    // A reference slot's submenu also has the window entry inside the plug-in.
    EXPECT_TRUE (menu[13].startsWith ("2. ")) << menu[13];
    EXPECT_EQ (menu[14], "  Open plug-in window #1103");
    EXPECT_EQ (menu[25], "  Remove #1102");
    // After the slots come a separator, the nine add lines (27–35), another separator at 36 and
    // the clear entry with id 2.
    EXPECT_EQ (menu[26], "--");
    EXPECT_EQ (menu[27], "Add plug-in… #1");
    EXPECT_EQ (menu[28], "Add reference");
    EXPECT_EQ (menu[36], "--");
    EXPECT_EQ (menu[37], "Clear chain #2");
    EXPECT_EQ (menu.size(), 38);

    // Outside the plug-in there is no window entry; a full chain cannot be added to.
    st.inPlugin = false;
    // Six slots make this chain full. The last slot's Reverb reads #1516 = 1000 + 100 × 5 + 16.
    st.chains[0].assign (6, ui::Session::refSlot (0));
    st.lang = ui::kRussian;
    menu = lines (ui::buildChainMenu (st, 0));
    EXPECT_FALSE (menu.joinIntoString ("\n").contains (ui::tr (ui::kRussian, "menu.editor")));
    // A disabled entry keeps its id. The reference title has no id, so only " off" follows it.
    EXPECT_TRUE (menu.contains (ui::tr (ui::kRussian, "menu.add") + " #1 off"));
    EXPECT_TRUE (menu.contains (ui::tr (ui::kRussian, "menu.addref") + " off"));
    EXPECT_TRUE (menu.contains ("    " + juce::String ("Reverb RT60 1.2 s") + " #1516"));
}

TEST (SlotMenu, ListsTheWindowOnlyForAPluginAndTicksBypass)
{
    ui::State st;
    st.lang = ui::kEnglish;
    st.inPlugin = true;
    st.chains[1] = { pluginSlot ("ZamComp"), ui::Session::refSlot (3) };
    st.chains[1][0].bypass = true;

    // Slot menus use small ids: file 1, remove 2, window 3, bypass 4, and model m is 10 + m. The
    // ticked bypass reflects the bypassed slot.
    auto menu = ui::buildSlotMenu (st, 1, 0);
    ASSERT_TRUE (menu.has_value());
    auto l = lines (*menu);
    EXPECT_EQ (l[0], "Open plug-in window #3");
    EXPECT_EQ (l[1], "--");
    EXPECT_EQ (l[2], "Bypass #4 on");
    EXPECT_EQ (l[3], "Choose plug-in… #1");
    EXPECT_EQ (l[4], "Quorvex reference");
    EXPECT_EQ (l[5], "  Gain -6 dB #10");
    EXPECT_EQ (l[12], "--");
    EXPECT_EQ (l[13], "Remove #2");

    // Slot 1 holds a reference, so even inside the plug-in it has no window entry and its menu
    // opens with bypass.
    menu = ui::buildSlotMenu (st, 1, 1);
    ASSERT_TRUE (menu.has_value());
    l = lines (*menu);
    EXPECT_EQ (l[0], "Bypass #4");
    EXPECT_FALSE (l.joinIntoString ("\n").contains ("window"));

    // A slot that does not exist (any more) shows no menu.
    EXPECT_FALSE (ui::buildSlotMenu (st, 1, 2).has_value());
    // Slot index 2 past the end, a negative slot, empty chain 0 and chain index 2 each give no
    // menu.
    EXPECT_FALSE (ui::buildSlotMenu (st, 0, 0).has_value());
    EXPECT_FALSE (ui::buildSlotMenu (st, 2, 0).has_value());
    EXPECT_FALSE (ui::buildSlotMenu (st, 1, -1).has_value());
}

TEST (MenuResults, BecomeTheEditsTheyName)
{
    using E = ui::MenuEdit;
    // A default-constructed MenuEdit stands for "do nothing". Braced fields run kind, chain, slot,
    // model and then the bypass value, in the order the failure message prints them.
    struct Case { const char* name; E got, expected; };
    const Case cases[] = {
        { "chain: nothing chosen",        ui::chainMenuEdit (1, 0),    {} },
        { "chain: dismissed",             ui::chainMenuEdit (1, -1),   {} },
        { "chain: add a file",            ui::chainMenuEdit (1, 1),    { E::kChooseFile, 1, -1 } },
        { "chain: clear",                 ui::chainMenuEdit (0, 2),    { E::kClearChain, 0 } },
        { "chain: add the reverb",        ui::chainMenuEdit (0, 106),  { E::kPutRef, 0, -1, 6 } },
        { "chain: add an unknown model",  ui::chainMenuEdit (0, 107),  {} },
        { "chain: slot 2's file",         ui::chainMenuEdit (1, 1201), { E::kChooseFile, 1, 2 } },
        { "chain: remove slot 5",         ui::chainMenuEdit (1, 1502), { E::kRemoveSlot, 1, 5 } },
        { "chain: slot 0's window",       ui::chainMenuEdit (0, 1003), { E::kShowEditor, 0, 0 } },
        { "chain: slot 3 by model 4",     ui::chainMenuEdit (0, 1314), { E::kPutRef, 0, 3, 4 } },
        { "chain: a slot's unknown item", ui::chainMenuEdit (0, 1305), {} },
        { "slot: file",                   ui::slotMenuEdit (0, 1, false, 1),  { E::kChooseFile, 0, 1 } },
        { "slot: remove",                 ui::slotMenuEdit (0, 1, false, 2),  { E::kRemoveSlot, 0, 1 } },
        { "slot: window",                 ui::slotMenuEdit (1, 0, false, 3),  { E::kShowEditor, 1, 0 } },
        { "slot: bypass a playing slot",  ui::slotMenuEdit (1, 0, false, 4),  { E::kSetBypass, 1, 0, -1, true } },
        { "slot: bypass a bypassed slot", ui::slotMenuEdit (1, 0, true, 4),   { E::kSetBypass, 1, 0, -1, false } },
        { "slot: 5 to 9 are nothing",     ui::slotMenuEdit (1, 0, false, 7),  {} },
        { "slot: by model 0",             ui::slotMenuEdit (1, 2, false, 10), { E::kPutRef, 1, 2, 0 } },
        { "slot: by model 6",             ui::slotMenuEdit (1, 2, false, 16), { E::kPutRef, 1, 2, 6 } },
        { "slot: nothing chosen",         ui::slotMenuEdit (1, 2, false, 0),  {} },
    };
    // The comparison runs through EXPECT_TRUE, and the streamed fields make a failing case
    // readable.
    for (const auto& c : cases)
        EXPECT_TRUE (c.got == c.expected) << c.name << ": kind " << c.got.kind << " chain " << c.got.chain
                                          << " slot " << c.got.slot << " model " << c.got.model;
}

TEST (MenuFiles, ASlotIsNamedByItsFileAndTheChooserStartsInTheFirstExistingRoot)
{
    // The slot's name is the file name without its extension, with the inner space kept.
    const auto slot = ui::slotForFile (juce::File ("/home/me/.vst3/Zam EQ2.vst3"));
    EXPECT_EQ (slot, (ui::Slot { "/home/me/.vst3/Zam EQ2.vst3", -1, "Zam EQ2", false }));

    // createTempFile gives a path that does not exist yet; createDirectory turns it into a folder
    // that serves as an existing root.
    const auto temp = juce::File::createTempFile ("kelvo-roots");
    ASSERT_TRUE (temp.createDirectory());
    const juce::File missing ("/nonexistent/kelvo/vst3");
    // The first root that exists is chosen over an earlier missing one. With none existing, the
    // chooser falls back to the home folder.
    EXPECT_EQ (ui::chooserStartFolder ({ missing, temp }), temp);
    EXPECT_EQ (ui::chooserStartFolder ({ missing }), juce::File::getSpecialLocation (juce::File::userHomeDirectory));
    // Removes the folder so repeated runs do not leave roots behind.
    temp.deleteRecursively();
}

} // namespace
} // namespace kelvo::test
