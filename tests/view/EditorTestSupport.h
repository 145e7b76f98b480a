#pragma once

#include "ChainResult.h"
#include "Host.h"
#include "KelvoView.h"
#include "RunProcess.h"
#include "SessionSetup.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/** What the tests of the plug-in's editor share: results from documents the built KelvoCli
    writes during the run, presses on a view as the pointer would make them, and a Host that
    records what the view asks of it. */
namespace kelvo::test
{

/** The result of reference model `model` (0..6) as the worker would hand it over: a quick
    measure document (tones and the fast sweep, or with `everyGroup` every group with the fast
    sweep) and a check document, written once per test process by KelvoCli and read by the
    plug-in's readers. Null, with a test failure, when the tool did not write them. */
inline std::shared_ptr<const ui::ChainResult> toolResult (int model, bool everyGroup = false)
{
    static TempFolder folder ("kelvo-editor-docs");
    static std::map<std::pair<int, bool>, std::shared_ptr<const ui::ChainResult>> made;
    if (const auto found = made.find ({ model, everyGroup }); found != made.end())
        return found->second;

    const std::string ref = "ref#" + std::to_string (model);
    const std::string name = std::to_string (model) + (everyGroup ? "-all" : "");
    const auto measure = folder.path ("measure-" + name + ".json");
    const auto checks = folder.path ("checks-" + name + ".json");
    std::vector<std::string> measureArgs { "measure", ref, "--fast", "--out=" + measure };
    if (! everyGroup)
        measureArgs.push_back ("--only=tones,sweep");
    const auto m = runCli (measureArgs);
    const auto c = runCli ({ "check", ref, "--out=" + checks });
    if (m.status != 0 || c.status != 0)
    {
        ADD_FAILURE() << "KelvoCli did not measure " << ref << ": " << m.err << c.err;
        return nullptr;
    }
    auto result = readResult (juce::File (measure), juce::File (checks));
    if (result == nullptr)
        ADD_FAILURE() << "the documents of " << ref << " were not read";
    return made[{ model, everyGroup }] = result;
}

/** A press and release at `point` (component coordinates) without moving, as the pointer
    makes one. */
inline void click (ui::KelvoView& view, juce::Point<float> point)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), point, {}, 1.0f, 0.0f, 0.0f,
                                  0.0f, 0.0f, &view, &view, now, point, now, 1, false);
    view.mouseDown (event);
    view.mouseUp (event);
}

/** The region of `hits` with this act and param, if the frame pushed one. */
inline std::optional<ui::Hit> hitOf (const std::vector<ui::Hit>& hits, ui::Act act, int param)
{
    for (const auto& h : hits)
        if (h.act == act && h.param == param)
            return h;
    return std::nullopt;
}

/** A Host that records what it is asked: rebuilds as "0 1", opened windows as "1:0". */
class RecordingHost : public ui::Host
{
public:
    void chainChanged (int chain) override { rebuilds.add (juce::String (chain)); }
    juce::String slotStateArg (int, int, juce::String&) override { return {}; }
    void showSlotEditor (int chain, int slot) override { windows.add (juce::String (chain) + ":" + juce::String (slot)); }
    void setPlaying (int chain) override { playing.add (juce::String (chain)); }
    juce::int64 editCount (int) override { return 0; }
    double sampleRate() override { return 48000.0; }

    void forget() { rebuilds.clear(); windows.clear(); playing.clear(); }

    juce::StringArray rebuilds, windows, playing;
};

} // namespace kelvo::test
