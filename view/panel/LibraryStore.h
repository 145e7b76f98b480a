#pragma once

#include "Library.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kelvo::ui
{

/** One finished scan of the installed plug-ins, as frames read it: the entries (never
    changed once published) and the number of the scan that made them. */
struct LibrarySnapshot
{
    std::shared_ptr<const std::vector<LibEntry>> entries; // null before the first scan finishes
    uint64_t generation = 0;                              // 0 before the first scan, then 1, 2, ...

    bool scanned() const { return generation > 0; }
    int size() const { return entries != nullptr ? (int) entries->size() : 0; }
};

/** Holds the list of installed plug-ins for the window and scans it away from the frames.

    A scan walks folders and reads files, which can take long on a slow or network disk, so
    it never runs on the render thread or inside a frame: `requestScan` hands it to a thread
    of this store ("KelvoLibScan": a thread's name holds 15 characters) and returns at once,
    and each finished scan is published whole, with the next generation number. Frames call
    `latest`, which only copies a shared pointer under a short lock and never waits for a
    scan; until the first scan is published they see an empty list (the panel then shows the
    reference models alone).

    One store serves the whole process (`libraryStore`), so several open windows share one
    scan. Tests make their own over folders of their choosing. */
class LibraryStore
{
public:
    /** A store that scans the platform's plug-in folders. */
    LibraryStore();

    /** A store that scans the given folders. */
    explicit LibraryStore (Library::Folders folders);

    /** Stops a scan in progress and waits for it: within the time one bundle takes to read,
        which the scan's limits keep short whatever the folders hold, so a host that unloads
        the plug-in is not held by a folder of many bundles. */
    ~LibraryStore();

    LibraryStore (const LibraryStore&) = delete;
    LibraryStore& operator= (const LibraryStore&) = delete;

    /** Starts a scan on the store's thread and returns at once. Asked while a scan runs, one
        more scan follows it (the running one may have missed what changed). Any thread. */
    void requestScan();

    /** Starts a scan when none has been asked for yet, for the first window of the process;
        later windows reuse its list. Any thread. */
    void scanOnce();

    /** The last published scan. Any thread; never waits for a scan. */
    LibrarySnapshot latest() const;

    /** Waits until a scan newer than `generation` is published; false on time-out. For tests
        and tools, never for frames. */
    bool waitForScanAfter (uint64_t generation, int timeoutMs) const;

private:
    void run();

    const Library::Folders folders;

    mutable std::mutex lock;               // guards everything below
    mutable std::condition_variable changed;
    LibrarySnapshot published;
    bool asked = false;                    // a scan has been asked for at least once
    bool pending = false;                  // a scan is due on the thread
    bool stopping = false;
    std::atomic<bool> stopScan { false };  // set with `stopping`, read by the scan without the lock
    std::thread worker;                    // started by the first request
};

/** The one store of this process, created on first use; it scans the platform's folders. */
LibraryStore& libraryStore();

} // namespace kelvo::ui
