#pragma once

namespace kelvo::test
{

/** Prepares Xlib the way a host program (or the framework's own stand-alone application)
    does before any window exists: thread support, since the OpenGL render thread talks to
    the display too, and an error handler that lets a refused request pass (without one,
    Xlib ends the process on the first error; the framework sets properties that only a
    window manager defines, and the tests' virtual display runs none). Call first thing in
    main(), before the framework is initialised. */
void prepareX11();

} // namespace kelvo::test
