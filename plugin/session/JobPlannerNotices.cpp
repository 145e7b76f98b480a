#include "JobPlanner.h"

#include "CheckReader.h"
#include "MeasureReader.h"
#include "ToolProtocol.h"

#include <cstdio>
#include <cstdlib>

namespace kelvo::ui
{

namespace
{
    /** A failure's text as the status line can show it: its first line, tabs as spaces, no
        other control character (a child's or a plug-in's message may hold terminal escapes,
        bells or the tool's own separators), at most `limit` characters, the rest cut with
        an ellipsis. */
    juce::String statusLine (const juce::String& text, int limit)
    {
        const juce::String trimmed = text.trim();
        juce::String line;
        int kept = 0;
        for (auto p = trimmed.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const juce::juce_wchar c = *p;
            if (c == '\n' || c == '\r')
                break;
            const bool control = c < 0x20 || (c >= 0x7f && c <= 0x9f);
            if (control && c != '\t')
                continue;
            if (kept == limit)
                return line.trimEnd() + juce::String::fromUTF8 ("…");
            line += control ? juce::juce_wchar (' ') : c;
            ++kept;
        }
        return line.trimEnd();
    }

    /** What the status line says of a failed job. A result that did not parse is named by its
        size only: its text may be anything at all (a wrong file, megabytes of it). */
    juce::String failureText (bool ok, const juce::String& text)
    {
        if (ok)
            return "unreadable result (" + juce::String ((juce::int64) text.getNumBytesAsUTF8()) + " bytes)";
        const juce::String line = statusLine (text, JobPlanner::kMaxStatusChars);
        return line.isNotEmpty() ? line : juce::String ("error");
    }
}

void JobPlanner::jobStarted (const Job& job)
{
    const juce::ScopedLock guard (lock);
    state.status = targetTag (job.target) + ": " + tr (state.lang, job.kind == tool::command::kMeasure ? "job.measure" : "job.check");
}

void JobPlanner::jobDone (const Job& job, bool ok, const juce::String& text)
{
    if (std::getenv ("KELVO_LOG") != nullptr)
        std::fprintf (stderr, "%.3f %s %s %s %s\n", clock() / 1000.0, targetTag (job.target).toRawUTF8(), job.kind.toRawUTF8(),
                      job.only.toRawUTF8(), job.fast ? "fast" : "full");

    auto& record = records[(size_t) job.target];
    auto& result = state.results[(size_t) job.target];

    // A result of the same configuration grows by what this job measured; any other starts
    // afresh. The document is read outside the lock, into a record nobody else can see yet:
    // a copy of the current result, or a fresh one. It is published only when the target's
    // result is still the one it was read onto; when a chain edit or a loaded session has
    // dropped or replaced it meanwhile, the document is read again onto what is there now
    // (after a few such rounds, onto the last one read: edits that fast are a person's, and
    // the next measurement follows them). A failed job leaves the stored result alone.
    constexpr int kReadRounds = 4;
    bool readable = ok;
    for (int round = 1; readable; ++round)
    {
        std::shared_ptr<const ChainResult> current;
        {
            const juce::ScopedLock guard (lock);
            if (result != nullptr && record.doneSig == job.sig)
                current = result;
        }

        auto made = current != nullptr ? std::make_shared<ChainResult> (*current) : std::make_shared<ChainResult>();
        readable = job.kind == tool::command::kMeasure ? parseMeasure (text, *made) : parseChecks (text, *made);
        if (! readable)
            break;

        std::shared_ptr<const ChainResult> replaced;  // freed after the lock is let go
        {
            const juce::ScopedLock guard (lock);
            const bool grows = result != nullptr && record.doneSig == job.sig;
            const bool sameBase = grows ? result == current : current == nullptr;
            if (! sameBase && round < kReadRounds)
                continue;

            replaced = std::move (result);
            result = std::move (made);
            record.doneSig = job.sig;
            record.fastResult = job.fast;

            if (! grows)
                record.doneGroups.clear();
            if (job.only.isEmpty())
                record.doneGroups.addArray (allGroups());
            else
                record.doneGroups.addTokens (job.only, ",", "");
            record.doneGroups.removeDuplicates (false);

            state.lastResultMs = clock();
        }
        return;
    }

    // The batch's first failure stays until the next batch starts: a later job, failed or not,
    // must not hide it (a failed measure would otherwise vanish behind the check after it).
    // The target keeps its first failure of the configuration too, where its tab shows it
    // while live measuring rests there (a check that runs after a refused measurement must
    // not take it away, failed or not).
    const juce::ScopedLock guard (lock);
    const juce::String failure = targetTag (job.target) + ": " + failureText (ok, text);
    if (state.lastError.isEmpty())
        state.lastError = failure;
    auto& shown = state.failures[(size_t) job.target];
    if (shown.isEmpty() || record.failedSig != job.sig)
        shown = failure;
    record.failedSig = job.sig;
}

void JobPlanner::batchIdle()
{
    const juce::ScopedLock guard (lock);
    state.status = {};
    busy = false;
}

} // namespace kelvo::ui
