// view_render: draws a frame in a window of a given size on the current X display and writes
// it as PNG and its hit list as JSON, for tests and for people to look at. It shows the view
// shell, or with --editor (or any option below it) the plug-in's real editor of a processor
// whose session it sets up first.
//
//   view_render [--size=1280x800] [--frames=3] [--png=FILE] [--hits=FILE] [--mouse=X,Y]
//               [--editor] [developer arguments...] [--result=T:FILE] [--checks=T:FILE]
//               [--tabs=LIST]
//
// --mouse moves the pointer to X, Y points inside the window first (the window stands at the
// display's top-left corner).
// Developer arguments are the plug-in's own (KELVO_DEV_ARGS): --a=ref#3 and --b=PATH add
// slots, --mode=imd, --lang=en, --diff, --2d, --ham, --level=, --channel=, --live=0, ...;
// they are applied to the session before the editor opens (--measure is not taken).
// --result=T:FILE reads a measure document KelvoCli wrote into the result of target T (A, B
// or D for A-B); --checks=T:FILE adds a check document to the same target.
// --tabs=0,1,1:1,1:2,2 renders one frame per tab (N, or N:H for harmonics sub-view H) in one
// run; "{tab}" in the --png and --hits paths becomes N or N-H.
// Exit status 0 when every frame was written, 1 for bad arguments or unreadable documents,
// 2 when no frame could be drawn (no display, no OpenGL 3.2) or a file could not be written.
#include "BuiltTool.h"
#include "OfflineWindow.h"
#include "EditorTarget.h"
#include "RenderHarness.h"
#include "CheckReader.h"
#include "MeasureReader.h"
#include "ModulesTried.h"
#include "SessionSetup.h"
#include "X11Setup.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <optional>
#include <vector>

namespace
{

struct Tab
{
    int mode = 0;
    int harmView = 0;
    juce::String name; // "{tab}" in file names
};

const char* const kDeveloperPrefixes[] = { "--a=", "--b=", "--mode=", "--level=", "--channel=", "--wave=",
                                           "--lang=", "--live=", "--alias-b", "--view2", "--diff", "--2d", "--ham" };

bool isDeveloperArgument (const juce::String& a)
{
    for (const char* prefix : kDeveloperPrefixes)
        if (a.startsWith (prefix))
            return true;
    return false;
}

int targetOf (const juce::String& letter)
{
    return letter == "A" ? 0 : letter == "B" ? 1 : letter == "D" ? 2 : -1;
}

std::optional<std::vector<Tab>> parseTabs (const juce::String& list)
{
    std::vector<Tab> tabs;
    for (const auto& item : juce::StringArray::fromTokens (list, ",", ""))
    {
        if (! item.containsOnly ("0123456789:") || item.isEmpty())
            return std::nullopt;
        Tab t;
        t.mode = item.upToFirstOccurrenceOf (":", false, false).getIntValue();
        t.harmView = item.fromFirstOccurrenceOf (":", false, false).getIntValue();
        t.name = item.replaceCharacter (':', '-');
        tabs.push_back (t);
    }
    return tabs;
}

juce::File outputFile (const juce::String& pattern, const juce::String& tab)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (pattern.replace ("{tab}", tab));
}

/** Writes the frame's files; 0, or 2 when one cannot be written. */
int writeFrame (kelvo::test::RenderHarness& harness, int frames, const juce::String& png, const juce::String& hits,
                const juce::String& tab)
{
    if (! harness.waitForFrames (frames))
    {
        std::cerr << "view_render: no frame was drawn (display, OpenGL 3.2 or nanovg missing)\n";
        return 2;
    }
    const auto frame = harness.capture();
    if (! frame)
    {
        std::cerr << "view_render: the frame could not be read back\n";
        return 2;
    }
    if (png.isNotEmpty() && ! kelvo::test::writePng (frame->image, outputFile (png, tab)))
    {
        std::cerr << "view_render: cannot write " << outputFile (png, tab).getFullPathName() << "\n";
        return 2;
    }
    if (hits.isNotEmpty() && ! outputFile (hits, tab).replaceWithText (kelvo::test::frameJson (*frame)))
    {
        std::cerr << "view_render: cannot write " << outputFile (hits, tab).getFullPathName() << "\n";
        return 2;
    }
    std::cout << frame->frame.input.width << "x" << frame->frame.input.height << (tab.isEmpty() ? "" : " tab " + tab)
              << " scale " << frame->frame.uiScale << ", " << frame->frame.hits.size() << " hits, OpenGL "
              << frame->glVersion << (frame->coreProfile ? " core" : "") << ", " << frame->samples << " samples\n";
    return 0;
}

int run (const juce::StringArray& args)
{
    int width = 1280, height = 800, frames = 3;
    juce::String png, hits;
    std::optional<juce::Point<int>> mouse;
    bool editor = false;
    juce::StringArray developer;
    struct Document { int target; juce::File file; bool checks; };
    std::vector<Document> documents;
    std::vector<Tab> tabs;

    for (const auto& a : args)
    {
        const auto value = a.fromFirstOccurrenceOf ("=", false, false);
        if (a.startsWith ("--size="))
        {
            width = value.upToFirstOccurrenceOf ("x", false, false).getIntValue();
            height = value.fromFirstOccurrenceOf ("x", false, false).getIntValue();
        }
        else if (a.startsWith ("--frames="))
            frames = value.getIntValue();
        else if (a.startsWith ("--png="))
            png = value;
        else if (a.startsWith ("--hits="))
            hits = value;
        else if (a.startsWith ("--mouse="))
            mouse = juce::Point<int> (value.upToFirstOccurrenceOf (",", false, false).getIntValue(),
                                      value.fromFirstOccurrenceOf (",", false, false).getIntValue());
        else if (a == "--editor")
            editor = true;
        else if (a.startsWith ("--result=") || a.startsWith ("--checks="))
        {
            const int target = targetOf (value.upToFirstOccurrenceOf (":", false, false));
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (value.fromFirstOccurrenceOf (":", false, false));
            if (target < 0 || ! file.existsAsFile())
            {
                std::cerr << "view_render: " << a << ": want A, B or D, a colon and an existing file\n";
                return 1;
            }
            documents.push_back ({ target, file, a.startsWith ("--checks=") });
            editor = true;
        }
        else if (a.startsWith ("--tabs="))
        {
            const auto parsed = parseTabs (value);
            if (! parsed)
            {
                std::cerr << "view_render: bad --tabs list " << value << "\n";
                return 1;
            }
            tabs = *parsed;
            editor = true;
        }
        else if (isDeveloperArgument (a))
        {
            developer.add (a);
            editor = true;
        }
        else
        {
            std::cerr << "view_render: unknown argument " << a << "\n";
            return 1;
        }
    }
    if (width < 1 || height < 1 || width > 8192 || height > 8192 || frames < 1)
    {
        std::cerr << "view_render: bad --size or --frames\n";
        return 1;
    }

    if (! editor)
    {
        kelvo::test::RenderHarness harness (width, height);
        if (mouse)
            juce::Desktop::setMousePosition (*mouse);
        return writeFrame (harness, frames, png, hits, {});
    }

    kelvo::ui::KelvoFx processor (kelvo::test::builtToolSettings());
    processor.session.applyArgs (developer);
    // Plug-ins named there are opened once KelvoCli has tried their modules: the picture
    // shows them opened, or refused.
    kelvo::test::pumpUntilModulesTried (processor);
    for (int target = 0; target < 3; ++target)
    {
        juce::File measure, checks;
        for (const auto& d : documents)
            if (d.target == target)
                (d.checks ? checks : measure) = d.file;
        if (measure == juce::File() && checks == juce::File())
            continue;
        auto result = std::make_shared<kelvo::ui::ChainResult>();
        if (measure != juce::File() && ! kelvo::ui::parseMeasure (measure.loadFileAsString(), *result))
        {
            std::cerr << "view_render: " << measure.getFullPathName() << " is not a measure document\n";
            return 1;
        }
        if (checks != juce::File() && ! kelvo::ui::parseChecks (checks.loadFileAsString(), *result))
        {
            std::cerr << "view_render: " << checks.getFullPathName() << " is not a check document\n";
            return 1;
        }
        kelvo::test::setResult (processor.session, target, std::move (result));
    }

    kelvo::test::RenderHarness harness (std::make_unique<kelvo::test::EditorTarget> (processor), width, height);
    if (mouse)
        juce::Desktop::setMousePosition (*mouse);
    if (tabs.empty())
        return writeFrame (harness, frames, png, hits, {});

    for (const auto& tab : tabs)
    {
        kelvo::test::setTab (processor.session, tab.mode, tab.harmView);
        if (const int status = writeFrame (harness, frames, png, hits, tab.name); status != 0)
            return status;
    }
    return 0;
}

} // namespace

int main (int argc, char** argv)
{
    kelvo::test::prepareX11();
    kelvo::test::keepWindowsOffline();
    juce::ScopedJuceInitialiser_GUI framework;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return run (args);
}
