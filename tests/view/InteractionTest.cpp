// Pointer, wheel and keyboard on a rendered view: synthesised events at the regions of its
// last frame, each checked against the session's State afterwards; drags between the library
// and the chains; the menus' results as the view carries them out.
#include "EditorTarget.h"
#include "EditorTestSupport.h"
#include "JobRunner.h"
#include "LevelControl.h"
#include "RenderHarness.h"
#include "SlotMenus.h"
#include "WheelScroll.h"

#include <gtest/gtest.h>

#include <functional>

namespace kelvo::test
{
namespace
{

/** Takes the session's measurement batches and counts them, each finished at once (the
    session is idle again), so every request is seen. */
class CountingRunner : public ui::JobRunner
{
public:
    bool isRunning() override { return false; }
    void start (std::vector<ui::Job>) override
    {
        ++batches;
        if (session != nullptr)
            session->batchIdle();
    }
    ui::Session* session = nullptr;
    int batches = 0;
};

juce::MouseEvent pointerEvent (ui::KelvoView& view, juce::Point<float> at, juce::Point<float> down, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &view, &view, now, down, now, 1, dragged);
}

/** Press at `from`, move to `to` in steps, release there. */
void dragTo (ui::KelvoView& view, juce::Point<float> from, juce::Point<float> to)
{
    view.mouseDown (pointerEvent (view, from, from, false));
    for (int i = 1; i <= 4; ++i)
        view.mouseDrag (pointerEvent (view, from + (to - from) * (float) i / 4.0f, from, true));
    view.mouseUp (pointerEvent (view, to, from, true));
}

/** A view on a session the test owns, rendered in a real window, with helpers that wait for
    a fresh frame and find a region's centre in it. */
struct Rendered
{
    explicit Rendered (ui::Session& s, int width = 1280, int height = 800)
    {
        auto t = std::make_unique<ViewTarget> (s);
        view = &t->view();
        harness = std::make_unique<RenderHarness> (std::move (t), width, height);
    }

    /** The hits of a frame drawn after this call. */
    std::vector<ui::Hit> freshHits()
    {
        EXPECT_TRUE (harness->waitForFrames (2));
        return view->lastFrame().hits;
    }

    std::optional<juce::Point<float>> centre (ui::Act act, int param)
    {
        const auto hit = hitOf (freshHits(), act, param);
        if (! hit)
            return std::nullopt;
        return hit->area.getCentre();
    }

    /** Waits (up to a few seconds) until the library list shows a row. */
    std::optional<juce::Point<float>> libraryRow (int param)
    {
        for (int i = 0; i < 100; ++i)
            if (const auto c = centre (ui::Act::LibraryRow, param))
                return c;
        return std::nullopt;
    }

    ui::KelvoView* view = nullptr;
    std::unique_ptr<RenderHarness> harness;
};

struct Fixture
{
    Fixture (std::initializer_list<juce::String> args)
    {
        session.host = &host;
        session.inPlugin = true;
        runner.session = &session;
        session.setRunner (&runner);
        juce::StringArray a (args);
        a.add ("--live=0");
        session.applyArgs (a);
    }
    ~Fixture() { session.setRunner (nullptr); }

    RecordingHost host;
    CountingRunner runner;
    ui::Session session;
};

// Each press on a region of the frame, in turn, and the State it leaves.
TEST (ViewInput, EachPressChangesTheStateItNames)
{
    Fixture f { "--a=ref#3", "--b=ref#5" };
    setResult (f.session, 0, toolResult (3));
    Rendered r (f.session);

    using Check = std::function<bool (const ui::State&)>;
    struct Case { const char* name; ui::Act act; int param; Check check; };
    const Case cases[] = {
        { "tab 3",               ui::Act::Tab, 3,         [] (auto& st) { return st.mode == 3; } },
        { "back to tab 0",       ui::Act::Tab, 0,         [] (auto& st) { return st.mode == 0; } },
        { "English",             ui::Act::Lang, 1,        [] (auto& st) { return st.lang == ui::kEnglish; } },
        { "Russian",             ui::Act::Lang, 0,        [] (auto& st) { return st.lang == ui::kRussian; } },
        { "live on",             ui::Act::Live, 0,        [] (auto& st) { return st.live; } },
        { "live off",            ui::Act::Live, 0,        [] (auto& st) { return ! st.live; } },
        { "focus chain B",       ui::Act::ChainHeader, 1, [] (auto& st) { return st.target == 1; } },
        { "focus chain A",       ui::Act::ChainHeader, 0, [] (auto& st) { return st.target == 0; } },
        { "play chain B",        ui::Act::Playing, 1,     [] (auto& st) { return st.playing == 1; } },
        { "phase",               ui::Act::Phase, 0,       [] (auto& st) { return st.phase; } },
        { "magnitude",           ui::Act::Magnitude, 0,   [] (auto& st) { return ! st.phase; } },
        { "bypass B's slot",     ui::Act::Bypass, 10,     [] (auto& st) { return st.chains[1][0].bypass; } },
        { "B's slot back",       ui::Act::Bypass, 10,     [] (auto& st) { return ! st.chains[1][0].bypass; } },
        { "remove B's slot",     ui::Act::Remove, 10,     [] (auto& st) { return st.chains[1].empty(); } },
    };
    for (const auto& c : cases)
    {
        const auto at = r.centre (c.act, c.param);
        ASSERT_TRUE (at.has_value()) << c.name << ": " << actName (c.act) << " " << c.param << " was not drawn";
        click (*r.view, *at);
        EXPECT_TRUE (c.check (f.session.snapshot())) << c.name;
    }
    EXPECT_EQ (f.host.playing.joinIntoString (" "), "1");

    // A test setting with live off and an active chain drops every result and measures at
    // once; with no active chain it changes the setting and nothing else.
    f.session.removeSlot (0, 0);
    f.session.insertSlot (0, 0, ui::Session::refSlot (3));
    setResult (f.session, 0, toolResult (3));
    const int before = f.runner.batches;
    click (*r.view, r.centre (ui::Act::Level, 1).value_or (juce::Point<float> (-9, -9)));
    auto st = f.session.snapshot();
    EXPECT_EQ (st.level, ui::kLevels[1]);
    EXPECT_EQ (st.results[0], nullptr);
    EXPECT_EQ (f.runner.batches, before + 1);

    f.session.setBypass (0, 0, true);
    setResult (f.session, 0, toolResult (3));
    const int bypassed = f.runner.batches;
    click (*r.view, r.centre (ui::Act::Channel, 2).value_or (juce::Point<float> (-9, -9)));
    st = f.session.snapshot();
    EXPECT_EQ (st.channel, "M");
    EXPECT_NE (st.results[0], nullptr);
    EXPECT_EQ (f.runner.batches, bypassed);
}

// Drags: a library row dropped on a chain row is inserted there; a slot carried to the other
// chain moves; a full chain refuses a seventh; a drop outside every chain row does nothing;
// a press and release that moves 4 px or less is a click, which opens the slot menu.
TEST (ViewInput, DragsMoveSlotsBetweenTheLibraryAndTheChains)
{
    Fixture f { "--a=ref#0", "--a=ref#1", "--a=ref#2", "--b=ref#6" };
    Rendered r (f.session);

    const auto row = r.libraryRow (0);
    ASSERT_TRUE (row.has_value()) << "the library list shows no row";
    // Library row 0 onto chain B's row 0: inserted before the reverb.
    auto dropB0 = r.centre (ui::Act::ChainRow, 10);
    ASSERT_TRUE (dropB0.has_value());
    dragTo (*r.view, *row, *dropB0);
    auto st = f.session.snapshot();
    ASSERT_EQ (st.chains[1].size(), 2u);
    EXPECT_EQ (st.chains[1][1].ref, 6);

    // Slot 2 of chain A (the hard clip) onto chain B's row 0.
    auto label = r.centre (ui::Act::SlotLabel, 2);
    dropB0 = r.centre (ui::Act::ChainRow, 10);
    ASSERT_TRUE (label && dropB0);
    dragTo (*r.view, *label, *dropB0);
    st = f.session.snapshot();
    ASSERT_EQ (st.chains[0].size(), 2u);
    ASSERT_EQ (st.chains[1].size(), 3u);
    EXPECT_EQ (st.chains[1][0].ref, 2);

    // Slot 0 of chain A dropped on the top bar: nothing moves.
    label = r.centre (ui::Act::SlotLabel, 0);
    const auto tab = r.centre (ui::Act::Tab, 1);
    ASSERT_TRUE (label && tab);
    dragTo (*r.view, *label, *tab);
    EXPECT_EQ (f.session.snapshot().chains, st.chains);

    // Chain B filled to six: a library row dropped on it is refused.
    for (int i = 0; i < 3; ++i)
        f.session.insertSlot (1, 6, ui::Session::refSlot (i));
    ASSERT_EQ (f.session.snapshot().chains[1].size(), 6u);
    const auto rowAgain = r.libraryRow (0);
    const auto dropB3 = r.centre (ui::Act::ChainRow, 13);
    ASSERT_TRUE (rowAgain && dropB3);
    dragTo (*r.view, *rowAgain, *dropB3);
    EXPECT_EQ (f.session.snapshot().chains[1].size(), 6u);

    // Moving 4 px is still a click: the slot menu opens and nothing moves.
    label = r.centre (ui::Act::SlotLabel, 0);
    ASSERT_TRUE (label.has_value());
    const auto chainsBefore = f.session.snapshot().chains;
    r.view->mouseDown (pointerEvent (*r.view, *label, *label, false));
    r.view->mouseDrag (pointerEvent (*r.view, *label + juce::Point<float> (4, 0), *label, true));
    r.view->mouseUp (pointerEvent (*r.view, *label + juce::Point<float> (4, 0), *label, true));
    EXPECT_EQ (f.session.snapshot().chains, chainsBefore);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());

    // A double-click on a library row appends it to the focused chain.
    const auto sizeA = f.session.snapshot().chains[0].size();
    const auto focusA = r.centre (ui::Act::ChainHeader, 0);
    ASSERT_TRUE (focusA.has_value());
    click (*r.view, *focusA);
    const auto rowThird = r.libraryRow (0);
    ASSERT_TRUE (rowThird.has_value());
    r.view->mouseDoubleClick (pointerEvent (*r.view, *rowThird, *rowThird, false));
    EXPECT_EQ (f.session.snapshot().chains[0].size(), sizeA + 1);
}

// The wheel over the library list moves it a whole step per notch, as the framework reports
// a notch on this platform; elsewhere in the window it does nothing. Keys reach the search
// text only while the search box has focus.
TEST (ViewInput, TheWheelScrollsTheLibraryAndKeysEditTheSearch)
{
    Fixture f { "--a=ref#0" };
    Rendered r (f.session, 1000, 625);
    ASSERT_TRUE (r.libraryRow (0).has_value());

    const auto rowY = [&] (int param)
    {
        const auto hit = hitOf (r.freshHits(), ui::Act::LibraryRow, param);
        return hit ? hit->area.getY() : -1.0f;
    };
    const float s = r.view->lastFrame().uiScale;
    // The list's last row, to see it move.
    int last = 0;
    for (const auto& h : r.freshHits())
        if (h.act == ui::Act::LibraryRow)
            last = std::max (last, h.param);
    const float y0 = rowY (last);

    juce::MouseWheelDetails notch {};
    notch.deltaY = -ui::kWheelNotchDelta;
    const auto inList = *r.libraryRow (0);
    const auto tab = r.centre (ui::Act::Tab, 0).value_or (juce::Point<float> (300, 20));
    r.view->mouseWheelMove (pointerEvent (*r.view, tab, tab, false), notch);
    EXPECT_FLOAT_EQ (rowY (last), y0);
    r.view->mouseWheelMove (pointerEvent (*r.view, inList, inList, false), notch);
    const float y1 = rowY (last);
    // A whole step (the installed plug-ins and the reference models make the list longer
    // than the small window's viewport).
    EXPECT_NEAR (y1, y0 - ui::kWheelNotchStep * s, 0.5f);

    // Keys: not consumed until the search box has focus.
    EXPECT_FALSE (r.view->keyPressed (juce::KeyPress ('z', {}, 'z')));
    const auto search = r.centre (ui::Act::Search, 0);
    ASSERT_TRUE (search.has_value());
    click (*r.view, *search);
    EXPECT_TRUE (r.view->keyPressed (juce::KeyPress ('z', {}, 'z')));
    EXPECT_FALSE (r.view->keyPressed (juce::KeyPress ('c', juce::ModifierKeys::commandModifier, 'c')));
    EXPECT_TRUE (r.view->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_TRUE (r.view->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (r.view->keyPressed (juce::KeyPress ('z', {}, 'z')));
    click (*r.view, *search);
    EXPECT_TRUE (r.view->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (r.view->keyPressed (juce::KeyPress ('z', {}, 'z')));
}

// What the menus' items do to the session and the host, carried out by the view; the slot
// menu's bypass uses the flag of the moment the menu opened.
TEST (ViewMenus, ItemsEditTheSessionAndOpenWindows)
{
    Fixture f { "--a=" + juce::String (KELVO_REF_VST3), "--a=ref#0" };
    Rendered r (f.session);
    ASSERT_TRUE (r.harness->waitForFrames (2));
    auto& view = *r.view;
    const auto lang = ui::kEnglish;

    view.carryOut (ui::chainMenuEdit (1, 103), lang);             // add the peaking EQ to B
    view.carryOut (ui::chainMenuEdit (0, 1003), lang);            // A's slot 0 window
    view.carryOut (ui::chainMenuEdit (0, 1116), lang);            // A's slot 1 by the reverb
    auto st = f.session.snapshot();
    ASSERT_EQ (st.chains[1].size(), 1u);
    EXPECT_EQ (st.chains[1][0], ui::Session::refSlot (3));
    EXPECT_EQ (st.chains[0][1], ui::Session::refSlot (6));
    EXPECT_EQ (f.host.windows.joinIntoString (" "), "0:0");

    // Two slot menus opened on a playing slot both bypass it.
    const auto first = ui::slotMenuEdit (0, 1, false, ui::slotMenuId::kBypass);
    const auto second = ui::slotMenuEdit (0, 1, false, ui::slotMenuId::kBypass);
    view.carryOut (first, lang);
    view.carryOut (second, lang);
    EXPECT_TRUE (f.session.snapshot().chains[0][1].bypass);

    view.carryOut (ui::slotMenuEdit (0, 0, false, ui::slotMenuId::kRemove), lang);
    EXPECT_EQ (f.session.snapshot().chains[0].size(), 1u);

    // A chosen file is put in its slot (appended for -1); a cancelled chooser does nothing.
    view.fileChosen (1, -1, juce::File (KELVO_REF_VST3));
    view.fileChosen (1, 0, juce::File());
    st = f.session.snapshot();
    ASSERT_EQ (st.chains[1].size(), 2u);
    EXPECT_EQ (st.chains[1][1], ui::slotForFile (juce::File (KELVO_REF_VST3)));

    view.carryOut (ui::chainMenuEdit (1, 2), lang);
    EXPECT_TRUE (f.session.snapshot().chains[1].empty());

    // Without a host the window item does nothing.
    f.session.host = nullptr;
    f.host.forget();
    view.carryOut (ui::chainMenuEdit (0, 1003), lang);
    EXPECT_TRUE (f.host.windows.isEmpty());
    f.session.host = &f.host;
}

} // namespace
} // namespace kelvo::test
