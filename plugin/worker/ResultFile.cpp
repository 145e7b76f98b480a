/*
 * Maps one read of a job's result file to its outcome: success with the file's text, no outcome
 * when nothing is there, or a fixed failure text that never quotes the file.
 */
#include "ResultFile.h"

#include "DocumentGuard.h"
#include "OutsideFile.h"
#include "Utf8Text.h"

namespace kelvo::ui
{

std::optional<JobOutcome> readResultFile (const juce::File& file)
{
    // Only KelvoCli writes into the private work folder: a link there is someone else's.
    const OutsideFile read = readOutsideFile (file, kMaxDocumentBytes, Links::refuse);
    switch (read.outcome)
    {
        case OutsideFile::read:       return JobOutcome { true, utf8WithReplacements (read.bytes.data(), read.bytes.size()) };
        case OutsideFile::missing:    return std::nullopt;
        case OutsideFile::notRegular: return JobOutcome { false, "result file not a regular file" };
        case OutsideFile::tooLarge:   return JobOutcome { false, "result file too large (" + juce::String (read.size) + " bytes)" };
        // Breaks out so that this case and any outcome the switch does not name end in the same
        // failure text below.
        case OutsideFile::unreadable: break;
    }
    return JobOutcome { false, "result file unreadable" };
}

} // namespace kelvo::ui
