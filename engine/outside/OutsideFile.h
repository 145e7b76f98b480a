#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>

/** The one way a file that comes from outside is read: a job's result file, a plug-in state
    named in a slot text, a plug-in bundle's moduleinfo.json and Info.plist.

    Whatever sits at the name, reading it never waits and costs at most the limit given for
    that kind of file. Only a regular file is read: a FIFO would hold whoever opens it until
    someone writes, a device such as /dev/zero never ends, and opening a device can have
    effects of its own, so the name is looked at before it is opened. The open itself cannot
    wait either (non-blocking), what was opened is looked at again (a file swapped in between
    is refused too), its size is checked before a byte is read, and no more than the limit is
    read even when the file grows meanwhile. */
namespace kelvo
{

/** Whether a symbolic link at the file's own name is followed (links further up the path
    always are). Where only a program of ours writes the name (the plug-in's private work
    folder) a link there is someone else's doing and is refused; where a person names the
    file or an installer puts it, a link to a regular file is as good as the file. */
enum class Links
{
    follow,
    refuse
};

/** What reading a file from outside gave. */
struct OutsideFile
{
    enum Outcome
    {
        read,        // `bytes` holds the whole file
        missing,     // nothing at that name
        notRegular,  // a FIFO, a device, a socket, a folder, or a link where links are refused
        tooLarge,    // more than the limit; `size` says how much was found
        unreadable   // anything else that stopped the read (permissions, a damaged disk)
    };

    Outcome outcome = missing;
    std::string bytes;
    juce::int64 size = 0;

    bool ok() const { return outcome == read; }
};

/** Reads `file` whole when it is a regular file of at most `limit` bytes. */
OutsideFile readOutsideFile (const juce::File& file, size_t limit, Links links);

} // namespace kelvo
