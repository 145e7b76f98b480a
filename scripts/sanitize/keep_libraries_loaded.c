/* Linked into every executable of the sanitizer build (scripts/sanitize.sh): no library is
   ever unloaded, so every leak keeps the name of the library that made it.

   The leak sanitizer looks for leaks at the very end of a process, after the framework has
   closed its X display (which unloads Mesa's OpenGL driver) and released the VST3 modules it
   hosted. What such a library still held when it was unloaded would then look leaked, under no
   library's name that a suppression could match, and what it leaked would lose its name. A
   process of the suite ends soon after it would have unloaded them anyway. */

#include <dlfcn.h>

int dlclose (void* handle)
{
    (void) handle;
    return 0;
}
