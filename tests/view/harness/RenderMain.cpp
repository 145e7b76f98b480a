// view_render: draws the view shell in a window of a given size on the current X display and
// writes one frame as PNG and its hit list as JSON, for tests and for people to look at.
//
//   view_render [--size=1280x800] [--frames=3] [--png=FILE] [--hits=FILE] [--mouse=X,Y]
//
// --mouse moves the pointer to X, Y points inside the window first (the window stands at the
// display's top-left corner).
// Exit status 0 when the frame was written, 1 for bad arguments, 2 when no frame could be
// drawn (no display, no OpenGL 3.2) or a file could not be written.
#include "RenderHarness.h"
#include "X11Setup.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <optional>

namespace
{

int run (const juce::StringArray& args)
{
    int width = 1280, height = 800, frames = 3;
    juce::File png, hits;
    std::optional<juce::Point<int>> mouse;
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
            png = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        else if (a.startsWith ("--mouse="))
            mouse = juce::Point<int> (value.upToFirstOccurrenceOf (",", false, false).getIntValue(),
                                      value.fromFirstOccurrenceOf (",", false, false).getIntValue());
        else if (a.startsWith ("--hits="))
            hits = juce::File::getCurrentWorkingDirectory().getChildFile (value);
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

    kelvo::test::RenderHarness harness (width, height);
    if (mouse)
        juce::Desktop::setMousePosition (*mouse);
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
    if (png != juce::File() && ! kelvo::test::writePng (frame->image, png))
    {
        std::cerr << "view_render: cannot write " << png.getFullPathName() << "\n";
        return 2;
    }
    if (hits != juce::File() && ! hits.replaceWithText (kelvo::test::frameJson (*frame)))
    {
        std::cerr << "view_render: cannot write " << hits.getFullPathName() << "\n";
        return 2;
    }
    std::cout << width << "x" << height << " scale " << frame->frame.uiScale << ", "
              << frame->frame.hits.size() << " hits, OpenGL " << frame->glVersion
              << (frame->coreProfile ? " core" : "") << ", " << frame->samples << " samples\n";
    return 0;
}

} // namespace

int main (int argc, char** argv)
{
    kelvo::test::prepareX11();
    juce::ScopedJuceInitialiser_GUI framework;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    return run (args);
}
