/*
 * Reads the pixels shown in a screen area back from the X server's root window into an RGB JUCE
 * image. It also makes a GL context's finished drawing reach the display. screenPixels opens and
 * closes its own display connection on each call, so it needs no GL context and can run on any
 * thread.
 */
#include "ScreenPixels.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kelvo::test
{

juce::Image screenPixels (juce::Rectangle<int> area)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};
    juce::Image image;
    // XGetImage returns null when the area cannot be read, for example when it reaches past the
    // root window; the image then stays invalid.
    if (XImage* x = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                               (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap))
    {
        image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int px = 0; px < area.getWidth(); ++px)
            {
                const auto p = XGetPixel (x, px, y);
                // Red, green and blue come from bits 16–23, 8–15 and 0–7 of each pixel value.
                image.setPixelAt (px, y, juce::Colour ((juce::uint8) ((p >> 16) & 0xFF), (juce::uint8) ((p >> 8) & 0xFF),
                                                       (juce::uint8) (p & 0xFF)));
            }
        XDestroyImage (x);
    }
    XCloseDisplay (display);
    return image;
}

void finishOnDisplay()
{
    glFinish();
    // glFinish only ends the drawing. XSync then waits until the server has handled every request
    // queued on this display, the buffer swaps among them.
    if (Display* display = glXGetCurrentDisplay())
        XSync (display, False);
}

} // namespace kelvo::test
