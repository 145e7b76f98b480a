#pragma once

/*  How KelvoCli's process ends, whatever a hosted plug-in does.

    A plug-in runs inside this process, and one that calls exit (0) from its code would end it
    "successfully", with no document and no word: whoever ran the tool (a person, a script, the
    plug-in's worker) would take a failure for a result. So, from guardProcessEnd() until
    workDone(), every way of ending the process from inside is a failure with one Russian
    line on standard error:

    - exit() with any status, and quick_exit(): the line, then status 2 (kExitNoChain: what
      was to be measured could not be run), without the rest of the exit handlers, which
      would run destructors under a plug-in in an unknown state;
    - _exit() and _Exit() called by a plug-in (KelvoCli defines them, so a loaded module binds
      to these before the C library's): the same;
    - abort(): the line, then the abort goes on (status: killed by SIGABRT).

    Once the command's work is done (workDone(): its document written whole, its report
    flushed) an exit from inside is no failure any more: a module whose exit handler calls
    _exit (0) as it is unloaded ends the process with the command's own status, silently,
    neither 2 nor a success the command did not have.

    A crash keeps its signal, so it is never status 0; it says which in one line first
    ("KelvoCli упал: сигнал SIGSEGV (обращение к недоступной памяти)"), written async-signal-safely before the
    default action is restored and the signal raised again. A signal whose handler someone
    else installed first (a sanitizer's) is left to that handler. Only a direct exit_group
    system call goes unseen. A child process a plug-in forks is left alone.

    Part of the KelvoCli executable only, never of a library that tests or the plug-in link.
*/
namespace kelvo::cli
{

/** Arms the guard and the crash line: first thing in main(). */
void guardProcessEnd();

/** The command's work is done and `status` is what the process ends with: from now on an
    exit from inside ends it with `status` at once. Called once the report is flushed. */
void workDone (int status);

/** main() is about to return `status`, everything it hosted already unloaded: the exit that
    follows is its own (an exit handler of a module still loaded that calls _exit still ends
    with `status`). */
void endNormally (int status);

} // namespace kelvo::cli
