#pragma once

/*  How KelvoCli's process ends, whatever a hosted plug-in does.

    A plug-in runs inside this process, and one that calls exit (0) from its code would end it
    "successfully", with no document and no word: whoever ran the tool (a person, a script, the
    plug-in's worker) would take a failure for a result. So, from guardProcessEnd() until
    endNormally(), every way of ending the process from inside is a failure with one Russian
    line on standard error:

    - exit() with any status, and quick_exit(): the line, then status 2 (kExitNoChain: what
      was to be measured could not be run), without the rest of the exit handlers, which
      would run destructors under a plug-in in an unknown state;
    - _exit() and _Exit() called by a plug-in (KelvoCli defines them, so a loaded module binds
      to these before the C library's): the same;
    - abort(): the line, then the abort goes on (status: killed by SIGABRT).

    A crash keeps its signal: the system reports it, and it is never status 0. Only a direct
    exit_group system call goes unseen. A child process a plug-in forks is left alone.

    Part of the KelvoCli executable only, never of a library that tests or the plug-in link.
*/
namespace kelvo::cli
{

/** Arms the guard: first thing in main(). */
void guardProcessEnd();

/** Disarms it: main() is about to return its status, everything it hosted already unloaded. */
void endNormally();

} // namespace kelvo::cli
