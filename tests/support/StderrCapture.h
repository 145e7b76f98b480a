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
        std::fflush (stderr);
        saved = ::dup (2);
        file = std::tmpfile();
        if (file != nullptr)
            ::dup2 (::fileno (file), 2);
    }

    ~StderrCapture() { text(); }

    StderrCapture (const StderrCapture&) = delete;
    StderrCapture& operator= (const StderrCapture&) = delete;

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
