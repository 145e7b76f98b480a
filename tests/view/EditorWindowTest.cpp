// The editor's size and the hosted plug-ins' own windows: the limits a host's resize meets,
// the size the next editor opens at, the windows' titles in both languages as the playing
// chain changes, which windows a rebuild closes, posted closes, and the edit counters that a
// parameter change in a real plug-in from /usr/lib/vst3 raises.
#include "BuiltTool.h"
#include "EditorTarget.h"
#include "KelvoFx.h"
#include "KelvoFxEditor.h"
#include "MessageLoop.h"
#include "ModulesTried.h"
#include "SlotWindow.h"
#include "TempFolder.h"
#include "TextTable.h"
#include "ThirdPartyPlugins.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace kelvo::test
{
namespace
{

using ui::KelvoFx;

/** A processor working in a private folder. */
struct Processor
{
    TempFolder folder { "kelvo-editor" };
    std::unique_ptr<KelvoFx> fx = std::make_unique<KelvoFx> (kelvo::test::builtToolSettings(), folder.folder);

    /** The hosted instance at (chain, slot), null when there is none. */
    juce::AudioPluginInstance* instance (int chain, int slot) const
    {
        return fx->audio.withInstances ([=] (const ui::InstanceSet* set) -> juce::AudioPluginInstance*
        {
            if (set == nullptr || slot >= (int) set->inst[(size_t) chain].size())
                return nullptr;
            return set->inst[(size_t) chain][(size_t) slot].get();
        });
    }

    KelvoFx::SlotWindow* window (int chain, int slot) const
    {
        const auto found = fx->windows.find ({ chain, slot });
        return found != fx->windows.end() ? found->second.get() : nullptr;
    }

    /** The chain heard changes as the view changes it: the State first, then the processor. */
    void play (int chain)
    {
        {
            const juce::ScopedLock guard (fx->session.lock);
            fx->session.playing = chain;
        }
        fx->setPlaying (chain);
    }

    void setLanguage (ui::Lang lang)
    {
        const juce::ScopedLock guard (fx->session.lock);
        fx->session.lang = lang;
    }
};

// A host's resize meets the editor's limits; whatever size the editor ends up at is what the
// processor keeps, and the next editor opens at it.
TEST (EditorSize, LimitsAndTheSizeTheNextEditorOpensAt)
{
    Processor p;
    EXPECT_EQ (p.fx->editorW.load(), 1180);
    EXPECT_EQ (p.fx->editorH.load(), 740);

    struct Case { int width, height, keptWidth, keptHeight; };
    const Case cases[] = {
        { 2000, 2000, 1860, 1160 },  // too large both ways
        { 1500, 900, 1500, 900 },    // within the limits
        { 800, 500, 1000, 625 },     // too small both ways
        { 1900, 600, 1860, 625 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.width) + "x" + std::to_string (c.height));
        {
            EditorTarget editor (*p.fx);
            auto& e = editor.getEditor();
            EXPECT_EQ (e.getBounds().getWidth(), p.fx->editorW.load()); // opens at the kept size
            e.setBoundsConstrained ({ 0, 0, c.width, c.height });
            EXPECT_EQ (e.getWidth(), c.keptWidth);
            EXPECT_EQ (e.getHeight(), c.keptHeight);
            EXPECT_EQ (editor.view().getBounds(), e.getLocalBounds()); // the view fills the editor
        }
        EXPECT_EQ (p.fx->editorW.load(), c.keptWidth);
        EXPECT_EQ (p.fx->editorH.load(), c.keptHeight);

        EditorTarget next (*p.fx);
        EXPECT_EQ (next.getEditor().getWidth(), c.keptWidth);
        EXPECT_EQ (next.getEditor().getHeight(), c.keptHeight);
    }
}

/** "Name  (B)" or "Name  (B · not playing)" in the given language. */
juce::String titleOf (const juce::String& name, int chain, bool playing, ui::Lang lang)
{
    const juce::String tag = chain == 0 ? "A" : "B";
    return name + "  (" + (playing ? tag : tag + juce::String::fromUTF8 (" \xc2\xb7 ") + ui::tr (lang, "slot.mute")) + ")";
}

// A window of chain B's first slot is titled with its plug-in's name, "B" and, while chain A
// is heard, "not playing" in the window's language; switching the playing chain retitles it.
TEST (SlotWindows, TitlesFollowThePlayingChainInBothLanguages)
{
    KELVO_REQUIRE_PLUGIN (plugins::kZamEq2);
    Processor p;
    p.fx->session.applyArgs ({ "--a=ref#3", "--b=" + juce::String (plugins::kZamEq2) });
    ASSERT_TRUE (pumpUntilModulesTried (*p.fx));
    auto* instance = p.instance (1, 0);
    ASSERT_NE (instance, nullptr);
    const auto name = instance->getName();
    EXPECT_TRUE (name.isNotEmpty());

    p.fx->showSlotEditor (1, 0);
    auto* window = p.window (1, 0);
    ASSERT_NE (window, nullptr) << "ZamEQ2 shows no editor";
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getName(), titleOf (name, 1, false, ui::kRussian));

    struct Step { int playing; ui::Lang lang; };
    for (const auto& step : { Step { 1, ui::kRussian }, Step { 0, ui::kEnglish }, Step { 1, ui::kEnglish }, Step { 0, ui::kRussian } })
    {
        SCOPED_TRACE ("playing " + std::to_string (step.playing) + ", language " + std::to_string (step.lang));
        p.setLanguage (step.lang);
        p.play (step.playing);
        EXPECT_EQ (p.window (1, 0)->getName(), titleOf (name, 1, step.playing == 1, step.lang));
    }

    // Asked again while open: the same window comes to the front, nothing new is made.
    p.fx->showSlotEditor (1, 0);
    EXPECT_EQ (p.window (1, 0), window);
    EXPECT_EQ (p.fx->windows.size(), 1u);

    // Requests that name nothing open nothing: a reference model has no editor, the rest are
    // slots or chains that do not exist.
    for (const auto& [chain, slot] : { std::pair { 0, 0 }, std::pair { 1, 1 }, std::pair { 0, -1 }, std::pair { 2, 0 }, std::pair { -1, 0 } })
        p.fx->showSlotEditor (chain, slot);
    EXPECT_EQ (p.fx->windows.size(), 1u);
}

// Rebuilding a chain (here: bypassing a slot) closes every window of that chain, and only
// those.
TEST (SlotWindows, ARebuildClosesItsChainsWindowsOnly)
{
    KELVO_REQUIRE_PLUGIN (plugins::kZamEq2);
    KELVO_REQUIRE_PLUGIN (plugins::kZamCompX2);
    Processor p;
    p.fx->session.applyArgs ({ "--a=" + juce::String (plugins::kZamCompX2), "--a=ref#3",
                               "--b=" + juce::String (plugins::kZamEq2) });
    ASSERT_TRUE (pumpUntilModulesTried (*p.fx));
    p.fx->showSlotEditor (0, 0);
    p.fx->showSlotEditor (1, 0);
    ASSERT_NE (p.window (0, 0), nullptr);
    auto* windowOfB = p.window (1, 0);
    ASSERT_NE (windowOfB, nullptr);

    p.fx->session.setBypass (0, 1, true);
    EXPECT_EQ (p.window (0, 0), nullptr);
    EXPECT_EQ (p.window (1, 0), windowOfB);

    // The reused instance of A's first slot opens a new window on request.
    p.fx->showSlotEditor (0, 0);
    EXPECT_NE (p.window (0, 0), nullptr);
}

// The close button removes its window on the next turn of the message loop, not inside its
// own callback; a close still queued when the window, or the whole processor, is gone does
// nothing.
TEST (SlotWindows, CloseIsPostedAndHarmlessOnceTheProcessorIsGone)
{
    KELVO_REQUIRE_PLUGIN (plugins::kZamEq2);
    {
        Processor p;
        p.fx->session.applyArgs ({ "--b=" + juce::String (plugins::kZamEq2) });
        ASSERT_TRUE (pumpUntilModulesTried (*p.fx));
        p.fx->showSlotEditor (1, 0);
        ASSERT_NE (p.window (1, 0), nullptr);
        p.window (1, 0)->closeButtonPressed();
        EXPECT_NE (p.window (1, 0), nullptr);
        ASSERT_TRUE (pumpPosted());
        EXPECT_EQ (p.window (1, 0), nullptr);

        // Closed twice, and reopened before the posted closes run: the new window stays.
        p.fx->showSlotEditor (1, 0);
        p.window (1, 0)->closeButtonPressed();
        p.window (1, 0)->closeButtonPressed();
        p.fx->closeSlotWindows (1);
        p.fx->showSlotEditor (1, 0);
        auto* reopened = p.window (1, 0);
        ASSERT_NE (reopened, nullptr);
        ASSERT_TRUE (pumpPosted());
        EXPECT_EQ (p.window (1, 0), reopened);
    }
    {
        Processor p;
        p.fx->session.applyArgs ({ "--b=" + juce::String (plugins::kZamEq2) });
        ASSERT_TRUE (pumpUntilModulesTried (*p.fx));
        p.fx->showSlotEditor (1, 0);
        ASSERT_NE (p.window (1, 0), nullptr);
        p.window (1, 0)->closeButtonPressed();
        p.fx.reset();
        ASSERT_TRUE (pumpPosted()); // the queued close finds nothing
    }
}

// A parameter change that a real plug-in reports once its window has been asked for raises
// its chain's count, and only its chain's. The plug-in's own window reports a knob the same
// way the framework's hosting passes an edit on: the parameter's value is set and the host
// notified. Changes before the window was asked for, and a change of latency alone, do not
// count.
TEST (EditCounters, AParameterChangeInAHostedPlugInCountsForItsChain)
{
    KELVO_REQUIRE_PLUGIN (plugins::kZamEq2);
    Processor p;
    p.fx->session.applyArgs ({ "--a=ref#3", "--b=" + juce::String (plugins::kZamEq2) });
    ASSERT_TRUE (pumpUntilModulesTried (*p.fx));
    auto* instance = p.instance (1, 0);
    ASSERT_NE (instance, nullptr);
    const auto& params = instance->getParameters();
    ASSERT_FALSE (params.isEmpty());
    auto* knob = params[0];

    const auto turn = [knob] (float value)
    {
        knob->beginChangeGesture();
        knob->setValueNotifyingHost (value);
        knob->endChangeGesture();
    };

    turn (0.3f);
    EXPECT_EQ (p.fx->editCount (1), 0); // no window asked for yet

    p.fx->showSlotEditor (1, 0);
    turn (0.6f);
    const auto afterOne = p.fx->editCount (1);
    EXPECT_GE (afterOne, 1);
    turn (0.7f);
    EXPECT_GT (p.fx->editCount (1), afterOne);
    EXPECT_EQ (p.fx->editCount (0), 0);

    // Asking for the window again registers the counter once, not twice.
    p.fx->showSlotEditor (1, 0);
    const auto before = p.fx->editCount (1);
    turn (0.2f);
    EXPECT_EQ (p.fx->editCount (1) - before, afterOne);

    const auto beforeLatency = p.fx->editCount (1);
    instance->updateHostDisplay (juce::AudioProcessorListener::ChangeDetails {}.withLatencyChanged (true));
    EXPECT_EQ (p.fx->editCount (1), beforeLatency);
    instance->updateHostDisplay (juce::AudioProcessorListener::ChangeDetails {}.withNonParameterStateChanged (true));
    EXPECT_EQ (p.fx->editCount (1), beforeLatency + 1);
}

// A reference model has no window, but asking for one registers its chain's counter all the
// same: a state change it reports counts.
TEST (EditCounters, AReferenceModelsChangesCountOnceAskedFor)
{
    Processor p;
    p.fx->session.applyArgs ({ "--a=ref#0" });
    auto* instance = p.instance (0, 0);
    ASSERT_NE (instance, nullptr);
    const auto changed = juce::AudioProcessorListener::ChangeDetails {}.withProgramChanged (true);
    instance->updateHostDisplay (changed);
    EXPECT_EQ (p.fx->editCount (0), 0);
    p.fx->showSlotEditor (0, 0);
    EXPECT_TRUE (p.fx->windows.empty());
    instance->updateHostDisplay (changed);
    EXPECT_EQ (p.fx->editCount (0), 1);
}

} // namespace
} // namespace kelvo::test
