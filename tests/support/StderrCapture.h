/*
 * Points file descriptor 2 at a temporary file at construction. peek reads that file so far
 * without ending the capture; text puts the saved descriptor back, reads the whole file once and
 * keeps it, so later calls and the destructor return the same string.
 */
#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>

namespace kelvo::test
{

/** Everything written to standard error (file descriptor 2) between construction and
    text(), which puts the real standard error back. */
class StderrCapture
{
public:
    StderrCapture()
    {
        // Flushed first, so output buffered before the capture goes to the real standard error.
        std::fflush (stderr);
        saved = ::dup (2);
        // When no temporary file can be made, descriptor 2 is left as it was and text returns an
        // empty string.
        file = std::tmpfile();
        if (file != nullptr)
            ::dup2 (::fileno (file), 2);
    }

    ~StderrCapture() { text(); }

    StderrCapture (const StderrCapture&) = delete;
    StderrCapture& operator= (const StderrCapture&) = delete;

    /** What has been written so far, the capture going on. */
    std::string peek()
    {
        std::string sofar;
        // Once text has run, peek returns the kept text.
        if (saved < 0 || file == nullptr)
            return captured;
        std::fflush (stderr);
        const int fd = ::fileno (file);
        char chunk[4096];
        for (off_t at = 0;;)
        {
            // pread at its own offset leaves the shared file position, where new writes land, at
            // the end.
            const ssize_t n = ::pread (fd, chunk, sizeof chunk, at);
            if (n <= 0)
                break;
            sofar.append (chunk, (size_t) n);
            at += n;
        }
        return sofar;
    }

    std::string text()
    {
        if (saved >= 0)
        {
            std::fflush (stderr);
            ::dup2 (saved, 2);
            ::close (saved);
            saved = -1;

            if (file != nullptr)
            {
                // Rewound because the shared position sits at the end of what was written.
                std::rewind (file);
                char chunk[4096];
                for (size_t n; (n = std::fread (chunk, 1, sizeof chunk, file)) > 0;)
                    captured.append (chunk, n);
                std::fclose (file);
                file = nullptr;
            }
        }
        return captured;
    }

private:
    int saved = -1;
    std::FILE* file = nullptr;
    std::string captured;
};

} // namespace kelvo::test
