// The view's pointer, wheel and keyboard handlers, all on the message thread. They edit the
// State in place under the Session's lock and call the Session's edits and the Host after
// releasing it; they never draw: a change shows with the next frame.
#include "KelvoView.h"
#include "WindowLinks.h"
#include "LevelControl.h"

#include "HitParams.h"
#include "Library.h"
#include "WheelScroll.h"

#include <algorithm>
#include <optional>

namespace kelvo::ui
{

// Finds the region under the pointer in the hit list of the last drawn frame and drops it if it is
// stale. It then notes whether the search box was pressed and arms a drag for a library row or a
// slot label. Keyboard focus and the press itself follow once the lock is released; press takes
// the lock per branch.
void KelvoView::mouseDown (const juce::MouseEvent& event)
{
    const auto pos = event.position;
    std::optional<Hit> hit;
    bool focus = false;
    {
        const juce::ScopedLock sl (*sessionLock);
        hit = ui::findHit (hits, pos);
        // The hit list is a frame old: a region whose param no longer names anything (a slot
        // removed since, a library row beyond the list) is not pressed.
        if (hit && ! hitParamValid (*hit, *state, libSlotCount()))
            hit.reset();

        searchFocused = hit && hit->act == Act::Search;
        // Every press clears the previous drag first. A press on anything else therefore leaves
        // origin at kNone, and the drag and release that follow do nothing.
        drag = Drag {};
        if (hit && hit->act == Act::LibraryRow)
        {
            // A library drag has no source chain, hence the -1 and -1. Both positions start at the
            // press point, and started stays false until mouseDrag passes the threshold.
            drag = { Drag::kLibraryRow, (*libSlots)[(size_t) hit->param], -1, -1, pos, pos, false };
        }
        else if (hit && hit->act == Act::SlotLabel)
        {
            // The slot label's param packs a chain and an index. Unpacking them records the source
            // slot for a later move or slot menu.
            const auto at = splitChainParam (hit->param);
            drag = { Drag::kChainSlot, state->chains[(size_t) at.chain][(size_t) at.index],
                     at.chain, at.index, pos, pos, false };
        }
        focus = searchFocused;
    }

    if (focus)
        grabKeyboardFocus();
    if (hit)
        press (*hit);
}

// Turns a pressed region into its action. Plain State fields go through edit, which locks, changes
// and repaints. Actions that reach the Session or the Host read what they need under the lock and
// make their calls after it.
void KelvoView::press (const Hit& hit)
{
    const int p = hit.param;
    const auto at = splitChainParam (p);
    const auto edit = [this] (auto&& change)
    {
        const juce::ScopedLock sl (*sessionLock);
        change (*state);
        repaintNow();
    };

    switch (hit.act)
    {
        case Act::Tab:        edit ([p] (State& st) { st.mode = p; }); break;
        // A param of 0 selects Russian; any other value selects English.
        case Act::Lang:       edit ([p] (State& st) { st.lang = p != 0 ? kEnglish : kRussian; }); break;
        case Act::Measure:    session.startMeasure(); break;
        case Act::LegendA:
            edit ([] (State& st)
            {
                // In compare mode a press leaves compare and shows A. Otherwise A toggles unless
                // it is the only trace shown: with showA true and showB false, neither branch
                // changes anything.
                if (st.compare) { st.compare = false; st.showA = true; }
                else if (st.showB || ! st.showA) st.showA = ! st.showA; // never both hidden
            });
            break;
        case Act::LegendB:
            // LegendB mirrors LegendA, with A and B swapped.
            edit ([] (State& st)
            {
                if (st.compare) { st.compare = false; st.showB = true; }
                else if (st.showA || ! st.showB) st.showB = ! st.showB;
            });
            break;
        case Act::Magnitude:  edit ([] (State& st) { st.phase = false; }); break;
        case Act::Phase:      edit ([] (State& st) { st.phase = true; }); break;
        case Act::Level:
        case Act::Channel:    changeTestSetting (hit); break;
        case Act::Tone:       edit ([p] (State& st) { st.aliasTone = p; }); break;
        case Act::Chain:      edit ([p] (State& st) { st.viewChain = p; }); break;
        case Act::ImdView:    edit ([p] (State& st) { st.imdView = p; }); break;
        case Act::DynView:    edit ([p] (State& st) { st.dynView = p; }); break;
        case Act::Wave:       edit ([p] (State& st) { st.wave = p; }); break;
        case Act::ScopeFreq:  edit ([p] (State& st) { st.scopeFreq = p; }); break;
        case Act::ScopeView:  edit ([p] (State& st) { st.scopeView = p; }); break;
        case Act::IrView:     edit ([p] (State& st) { st.irView = p; }); break;
        case Act::HarmView:   edit ([p] (State& st) { st.harmView = p; }); break;
        case Act::SweepRange: edit ([p] (State& st) { st.sweep2dRange = p; }); break;

        case Act::LegendDiff:
        {
            bool start = false;
            // start is captured by reference, so the decision made under the lock can start the
            // measurement after it. A measurement starts only when live is off, no difference
            // result exists yet and both chains are active.
            edit ([&start] (State& st)
            {
                st.compare = true;
                start = ! st.live && st.results[kTargetDiff] == nullptr
                     && isActiveChain (st.chains[0]) && isActiveChain (st.chains[1]);
            });
            if (start)
                session.startMeasure();
            break;
        }

        case Act::Playing:
        {
            // The Host pointer is read under the lock and used after it; setPlaying is skipped
            // while no Host is attached.
            Host* host = nullptr;
            {
                const juce::ScopedLock sl (*sessionLock);
                state->playing = p;
                host = session.host;
            }
            if (host != nullptr)
                host->setPlaying (p);
            break;
        }

        case Act::Live:
        {
            const juce::ScopedLock sl (*sessionLock);
            state->live = ! state->live;
            break;
        }

        case Act::ChainHeader:
        {
            const juce::ScopedLock sl (*sessionLock);
            state->target = p;
            break;
        }

        case Act::ChainRow:
        {
            {
                const juce::ScopedLock sl (*sessionLock);
                // The pressed row's chain becomes the target before its menu opens.
                state->target = at.chain;
            }
            chainMenu (at.chain);
            break;
        }

        case Act::Bypass:
        {
            bool bypassed = false;
            {
                const juce::ScopedLock sl (*sessionLock);
                // The hit may be a frame old, so it is checked again here before the slot's
                // current bypass flag is read. The Session then receives the opposite flag.
                if (! hitParamValid (hit, *state, libSlotCount()))
                    return;
                bypassed = state->chains[(size_t) at.chain][(size_t) at.index].bypass;
            }
            session.setBypass (at.chain, at.index, ! bypassed);
            break;
        }

        case Act::Remove:     session.removeSlot (at.chain, at.index); break;

        case Act::Editor:     showSlotEditor (at.chain, at.index); break;

        case Act::SlotLabel:  // the press armed a drag; a release without moving opens the slot menu
        case Act::LibraryRow: // the press armed a drag
        case Act::Search:     // the press focused the search box
            break;

        case Act::PromoLink:  links.open (promoLink (promo.item()));           break;
        case Act::LogoLink:   links.open (logoLink());                         break;
        case Act::UpdateLink: links.open (updateLink (updates.notice().url));  break;
    }
}

// The Level and Channel params index kLevels and kChannelNames. When a chain is active and live is
// off, every stored result is cleared, and a new measurement starts once the lock is released, so
// no result from the previous setting stays shown.
void KelvoView::changeTestSetting (const Hit& hit)
{
    bool start = false;
    {
        const juce::ScopedLock sl (*sessionLock);
        if (hit.act == Act::Level)
            state->level = kLevels[(size_t) hit.param];
        else
            state->channel = kChannelNames[(size_t) hit.param];

        if (hasActiveChain (*state) && ! state->live)
        {
            for (auto& result : state->results)
                result = nullptr;
            start = true;
        }
        repaintNow();
    }
    if (start)
        session.startMeasure();
}

// Only an armed drag tracks the pointer. started latches once the pointer moves more than
// kDragThreshold from the press point, and it stays set even if the pointer comes back.
void KelvoView::mouseDrag (const juce::MouseEvent& event)
{
    const juce::ScopedLock sl (*sessionLock);
    if (drag.origin == Drag::kNone)
        return;
    drag.pos = event.position;
    if (! drag.started && drag.pos.getDistanceFrom (drag.downPos) > kDragThreshold)
        drag.started = true;
}

// The drag is taken and cleared under the lock, and the drop row is looked up there; the Session
// calls and the slot menu follow after the lock. A started drag with no valid chain row under the
// pointer does nothing. An unstarted drag on a slot label counts as a click and opens the slot
// menu, while an unstarted library drag does nothing.
void KelvoView::mouseUp (const juce::MouseEvent& event)
{
    Drag released;
    std::optional<Hit> row;
    {
        const juce::ScopedLock sl (*sessionLock);
        released = drag;
        drag = Drag {};
        if (released.origin != Drag::kNone && released.started)
        {
            // Only a chain row takes a drop; the last one under the pointer wins.
            for (auto h = hits.rbegin(); h != hits.rend(); ++h)
                if (h->act == Act::ChainRow && hitContains (*h, event.position))
                {
                    // The first chain row found decides the drop. If its param is stale, the
                    // search still stops, and the drop has no target.
                    if (hitParamValid (*h, *state, libSlotCount()))
                        row = *h;
                    break;
                }
        }
    }

    if (released.origin == Drag::kNone)
        return;

    if (released.started)
    {
        if (! row)
            return;
        const auto to = splitChainParam (row->param);
        // From the library, the slot is inserted at the row's index. From a chain, the slot moves
        // from its source position to the row's.
        if (released.origin == Drag::kLibraryRow)
            session.insertSlot (to.chain, to.index, released.slot);
        else
            session.moveSlot (released.fromChain, released.fromSlot, to.chain, to.index);
    }
    else if (released.origin == Drag::kChainSlot)
    {
        slotMenu (released.fromChain, released.fromSlot);
    }
}

// A double-click on a valid library row appends that slot to the target chain and clears any drag
// still armed.
void KelvoView::mouseDoubleClick (const juce::MouseEvent& event)
{
    std::optional<Slot> slot;
    int chain = 0;
    {
        const juce::ScopedLock sl (*sessionLock);
        const auto hit = ui::findHit (hits, event.position);
        if (! hit || hit->act != Act::LibraryRow || ! hitParamValid (*hit, *state, libSlotCount()))
            return;
        slot = (*libSlots)[(size_t) hit->param];
        chain = state->target;
        drag = Drag {};
    }
    // Appends to the focused chain: the Session clamps the index and refuses a full chain.
    session.insertSlot (chain, kMaxSlots, *slot);
}

void KelvoView::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    const juce::ScopedLock sl (*sessionLock);
    if (! libRect.contains (event.position))
        return;
    // scrollAfterWheel works out the new offset from the current one, libScrollMax and the wheel
    // details. The wheel has an effect only while the pointer is over the library's rectangle.
    libScroll = scrollAfterWheel (libScroll, libScrollMax, wheel);
}

// Keys go to the search text only while the search box is focused; returning false otherwise lets
// the key pass on. Escape empties the text and unfocuses, Return unfocuses and keeps the text, and
// Backspace drops one character. Every key taken resets the library scroll to the top.
bool KelvoView::keyPressed (const juce::KeyPress& key)
{
    const juce::ScopedLock sl (*sessionLock);
    if (! searchFocused)
        return false;

    if (key == juce::KeyPress::escapeKey)
    {
        search.clear();
        searchFocused = false;
    }
    else if (key == juce::KeyPress::backspaceKey)
    {
        search = search.dropLastCharacters (1);
    }
    else if (key == juce::KeyPress::returnKey)
    {
        searchFocused = false;
    }
    else
    {
        const juce::juce_wchar c = key.getTextCharacter();
        // Control characters (codes below 32) and command shortcuts are declined, leaving both the
        // text and the scroll unchanged.
        if (c < 32 || key.getModifiers().isCommandDown())
            return false;
        search += juce::String::charToString (c);
    }
    libScroll = 0;
    return true;
}

//==============================================================================
void KelvoView::chainMenu (int chain)
{
    // The whole State is copied under the lock, so building and showing the menu need no lock.
    // lang is captured so a later file chooser uses the menu's language. The callback goes through
    // a SafePointer, so a view deleted while the menu is open ignores the result, and a result of
    // 0 does nothing.
    State st;
    {
        const juce::ScopedLock sl (*sessionLock);
        st = *state;
    }
    auto menu = buildChainMenu (st, chain);
    menu.setLookAndFeel (&lookAndFeel.get());
    const Lang lang = st.lang;
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        [view = juce::Component::SafePointer<KelvoView> (this), chain, lang] (int result)
                        {
                            if (view != nullptr && result > 0)
                                view->carryOut (chainMenuEdit (chain, result), lang);
                        });
}

void KelvoView::slotMenu (int chain, int slot)
{
    State st;
    {
        const juce::ScopedLock sl (*sessionLock);
        st = *state;
    }
    auto menu = buildSlotMenu (st, chain, slot);
    // No menu appears when the slot no longer exists in the copied State.
    if (! menu)
        return;
    menu->setLookAndFeel (&lookAndFeel.get());
    const Lang lang = st.lang;
    // The bypass flag at opening is captured, so the chosen toggle sets the opposite of what the
    // menu showed.
    const bool wasBypassed = st.chains[(size_t) chain][(size_t) slot].bypass;
    menu->showMenuAsync (juce::PopupMenu::Options(),
                         [view = juce::Component::SafePointer<KelvoView> (this), chain, slot, lang, wasBypassed] (int result)
                         {
                             if (view != nullptr && result > 0)
                                 view->carryOut (slotMenuEdit (chain, slot, wasBypassed, result), lang);
                         });
}

// Each MenuEdit kind maps to one Session call or one view action; kPutRef builds a reference slot
// from the chosen model.
void KelvoView::carryOut (const MenuEdit& edit, Lang lang)
{
    switch (edit.kind)
    {
        case MenuEdit::kNothing:    break;
        case MenuEdit::kClearChain: session.clearChain (edit.chain); break;
        case MenuEdit::kChooseFile: chooseFile (edit.chain, edit.slot, lang); break;
        case MenuEdit::kPutRef:     session.putSlot (edit.chain, edit.slot, Session::refSlot (edit.model)); break;
        case MenuEdit::kRemoveSlot: session.removeSlot (edit.chain, edit.slot); break;
        case MenuEdit::kSetBypass:  session.setBypass (edit.chain, edit.slot, edit.bypass); break;
        case MenuEdit::kShowEditor: showSlotEditor (edit.chain, edit.slot); break;
    }
}

void KelvoView::chooseFile (int chain, int slot, Lang lang)
{
    // The framework's own dialog: a VST3 bundle is a folder, which the desktop's choosers
    // cannot offer together with files.
    chooser.reset();
    chooser = std::make_unique<juce::FileChooser> (tr (lang, "menu.file"),
                                                   chooserStartFolder (Library::defaultFolders().vst3),
                                                   "*.vst3", false, false, nullptr);
    const int openFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles
                    | juce::FileBrowserComponent::canSelectDirectories;
    // The chooser is held in the member, so it lives until the callback runs. The SafePointer
    // skips the result if the view is gone by then.
    chooser->launchAsync (openFlags,
                          [view = juce::Component::SafePointer<KelvoView> (this), chain, slot] (const juce::FileChooser& fc)
                          {
                              if (view != nullptr)
                                  view->fileChosen (chain, slot, fc.getResult());
                          });
}

void KelvoView::fileChosen (int chain, int slot, const juce::File& file)
{
    // A cancelled chooser yields an empty File, which leaves the slot unchanged.
    if (file == juce::File())
        return;
    session.putSlot (chain, slot, slotForFile (file));
}

// The Host pointer is read under the lock and the editor is shown after it; without a Host,
// nothing happens.
void KelvoView::showSlotEditor (int chain, int slot)
{
    Host* host = nullptr;
    {
        const juce::ScopedLock sl (*sessionLock);
        host = session.host;
    }
    if (host != nullptr)
        host->showSlotEditor (chain, slot);
}

} // namespace kelvo::ui
