#include "RequestLines.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using kelvo::cli::RequestLines;

namespace
{
    /** Every line `input` gives a reader with `limit`: the text of each request, "<too long>"
        for each line refused. */
    std::vector<std::string> linesOf (const std::string& input, size_t limit)
    {
        kelvo::test::TempFolder temp { "kelvo-request-lines" };
        const juce::File file = temp.folder.getChildFile ("input");
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        EXPECT_GE (fd, 0);
        EXPECT_EQ (::write (fd, input.data(), input.size()), (ssize_t) input.size());
        ::lseek (fd, 0, SEEK_SET);

        RequestLines reader (fd, limit);
        std::vector<std::string> lines;
        std::string line;
        for (RequestLines::Line got; (got = reader.next (line)) != RequestLines::Line::end;)
            lines.push_back (got == RequestLines::Line::tooLong ? "<too long>" : line);
        ::close (fd);
        return lines;
    }

    using Lines = std::vector<std::string>;
}

TEST (RequestLines, LinesUpToTheLimitAndTheRestSkippedInStep)
{
    // The limit counts the bytes before the line feed, a carriage return among them.
    struct Case { const char* what; std::string input; Lines lines; };
    const Case cases[] {
        { "nothing", "", {} },
        { "an empty line", "\n", { "" } },
        { "just under the limit", "1234567\n", { "1234567" } },
        { "at the limit", "12345678\n", { "12345678" } },
        { "one byte over", "123456789\nnext\n", { "<too long>", "next" } },
        { "at the limit with its carriage return", "1234567\r\n", { "1234567" } },
        { "over the limit by its carriage return", "12345678\r\nnext\n", { "<too long>", "next" } },
        { "a last line without a line feed", "a\nbc", { "a", "bc" } },
        { "an over-long last line without a line feed", "a\n123456789", { "a", "<too long>" } },
        { "over-long lines one after another", "123456789\n123456789\n\nx\n", { "<too long>", "<too long>", "", "x" } },
        { "a zero byte is part of the line", std::string ("a\0b\n", 4), { std::string ("a\0b", 3) } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (linesOf (c.input, 8), c.lines) << c.what;
}

TEST (RequestLines, LinesLongerThanOneReadAcrossTheirPieces)
{
    // The reader takes its input in pieces of 64 kB: a line may start in one and end several
    // pieces later, and an over-long one may end anywhere.
    const size_t limit = 300000;
    const std::string atLimit (limit, 'a'), overLimit (limit + 1, 'b'), far (5'000'000, 'c');
    EXPECT_EQ (linesOf (atLimit + "\n" + overLimit + "\nx\n" + far + "\ny", limit), (Lines { atLimit, "<too long>", "x", "<too long>", "y" }));
}
