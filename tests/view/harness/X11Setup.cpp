/*
 * Sets Xlib up for threaded use and installs an error handler that ignores every error.
 */
#include "X11Setup.h"

#include <X11/Xlib.h>

namespace kelvo::test
{
namespace
{

int ignoreError (Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

void prepareX11()
{
    XInitThreads();
    XSetErrorHandler (ignoreError);
}

} // namespace kelvo::test
