#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>
#include <sys/types.h>

/*  The POSIX side of starting and ending the tool's child processes.

    Every call here retries when a signal interrupts it: a host may deliver signals to any of
    its threads, and an interrupted wait must never pass for a dead child or a lost connection.
*/
namespace kelvo::ui::posix
{

/** Where a child's three standard streams go, and a channel of its own beside them. */
struct ChildStreams
{
    int input = -1;    // descriptor to become standard input; -1: /dev/null
    int output = -1;   // descriptor to become standard output; -1: /dev/null
    int error = -1;    // descriptor to become standard error; -1: shared with this process
    int channel = -1;  // descriptor to become kChannelDescriptor; -1: none
};

/** The child's descriptor that ChildStreams::channel becomes (the first after the standard
    three). */
inline constexpr int kChannelDescriptor = 3;

/** Starts `program` with `args` as its arguments after the program's path (no shell, no
    search path), the environment inherited but for KELVO_DEV_ARGS, the streams (and the
    channel) placed as `streams` says and every other descriptor closed; its signal mask is cleared and SIGPIPE is back at its default,
    whatever the calling thread and the host do with them. The child leads a process group of
    its own, so that whatever it starts ends with it (killAndReap). The child's id, or -1 when
    it could not be started (a missing or non-executable program included). */
pid_t spawnChild (const juce::File& program, const juce::StringArray& args, const ChildStreams& streams);

/** True when the child has ended; never waits. The child is left unreaped, so that its id
    cannot pass to another process before killAndReap ends what it started. */
bool hasEnded (pid_t pid);

/** Sends SIGKILL to the child's whole process group (the child and whatever it started that
    stayed in the group) and waits until the child is reaped, so that no zombie is left. The
    child's wait status (as waitpid gives it: how it ended, by itself or by the kill), or -1
    when there was nothing to reap. */
int killAndReap (pid_t pid);

/** poll() for `events` on one descriptor for at most `ms`: its revents, or 0 when nothing
    happened in time (an interruption counts as nothing). */
short pollOne (int fd, short events, int ms);

/** Makes a descriptor non-blocking; false on failure. */
bool setNonBlocking (int fd);

/** Closes `fd` when it is 0 or more and sets it to -1. */
void closeDescriptor (int& fd);

/** Writes to `fd` what it takes without waiting, in pieces no larger than a pipe takes whole:
    a descriptor nobody reads (a host's standard error on a full pipe, say) loses the rest
    instead of holding the caller. */
void writeWithoutWaiting (int fd, const char* bytes, size_t size);

/** Takes everything waiting now on the non-blocking descriptor `fd`, in pieces of up to
    4096 bytes handed to `take` in order; never waits. At the end of the stream (or an error
    that ends it) closes `fd`, which is then -1. */
void readWaiting (int& fd, const std::function<void (const char* bytes, size_t size)>& take);

} // namespace kelvo::ui::posix
