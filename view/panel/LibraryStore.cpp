/*
 * Runs plug-in scans on one lazily started worker thread and publishes each result under a mutex
 * for frames to copy. requestScan sets pending and wakes run, which clears the flag before
 * walking, so any number of requests during a scan cause one more pass. The destructor sets
 * stopping and stopScan, wakes the thread and joins it.
 */
#include "LibraryStore.h"

#include <chrono>

namespace kelvo::ui
{

LibraryStore::LibraryStore() : LibraryStore (Library::defaultFolders()) {}

LibraryStore::LibraryStore (Library::Folders foldersToScan) : folders (std::move (foldersToScan)) {}

LibraryStore::~LibraryStore()
{
    {
        const std::lock_guard<std::mutex> hold (lock);
        stopping = true;
    }
    stopScan = true;
    changed.notify_all();
    if (worker.joinable())
        worker.join();
}

void LibraryStore::requestScan()
{
    {
        const std::lock_guard<std::mutex> hold (lock);
        // Once stopping is set no worker is started, so the destructor's join cannot miss one.
        if (stopping)
            return;
        asked = true;
        pending = true;
        if (! worker.joinable())
            worker = std::thread ([this] { run(); });
    }
    changed.notify_all();
}

void LibraryStore::scanOnce()
{
    {
        const std::lock_guard<std::mutex> hold (lock);
        if (asked)
            return;
    }
    requestScan();
}

LibrarySnapshot LibraryStore::latest() const
{
    const std::lock_guard<std::mutex> hold (lock);
    return published;
}

bool LibraryStore::waitForScanAfter (uint64_t generation, int timeoutMs) const
{
    std::unique_lock<std::mutex> hold (lock);
    // The predicate ignores spurious wakes and the notifications sent by requests rather than by
    // publications.
    return changed.wait_for (hold, std::chrono::milliseconds (timeoutMs),
                             [&] { return published.generation > generation; });
}

void LibraryStore::run()
{
    juce::Thread::setCurrentThreadName ("KelvoLibScan");
    for (;;)
    {
        {
            std::unique_lock<std::mutex> hold (lock);
            changed.wait (hold, [this] { return pending || stopping; });
            if (stopping)
                return;
            pending = false;
        }

        // The walk runs without the lock, so frames keep reading the previous list meanwhile.
        Library scan;
        // A false return from scan ends the thread without publishing.
        if (! scan.scan (folders, stopScan))
            return;
        auto entries = std::make_shared<const std::vector<LibEntry>> (std::move (scan.entries));

        {
            const std::lock_guard<std::mutex> hold (lock);
            published.entries = std::move (entries);
            ++published.generation;
        }
        changed.notify_all();
    }
}

LibraryStore& libraryStore()
{
    static LibraryStore store;
    return store;
}

} // namespace kelvo::ui
