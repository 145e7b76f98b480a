#include "CheckReader.h"
#include "MeasureReader.h"
#include "Session.h"

#include <cstdio>
#include <cstdlib>

namespace kelvo::ui
{

namespace
{
    /** What the status line says of a failed job. A result that did not parse is named by its
        size only: its text may be anything at all (a wrong file, megabytes of it). */
    juce::String failureText (bool ok, const juce::String& text)
    {
        if (ok)
            return "unreadable result (" + juce::String ((juce::int64) text.getNumBytesAsUTF8()) + " bytes)";
        return text.isNotEmpty() ? text : juce::String ("error");
    }
}

void Session::jobStarted (const Job& job)
{
    const juce::ScopedLock guard (lock);
    status = targetTag (job.target) + ": " + tr (lang, job.kind == "measure" ? "job.measure" : "job.check");
}

void Session::jobDone (const Job& job, bool ok, const juce::String& text)
{
    if (std::getenv ("KELVO_LOG") != nullptr)
        std::fprintf (stderr, "%.3f %s %s %s %s\n", clock() / 1000.0, targetTag (job.target).toRawUTF8(), job.kind.toRawUTF8(),
                      job.only.toRawUTF8(), job.fast ? "fast" : "full");

    const juce::ScopedLock guard (lock);
    auto& record = targetRecords[(size_t) job.target];
    auto& result = results[(size_t) job.target];

    // A result of the same configuration grows by what this job measured; any other
    // starts afresh. The stored result and its groups stay as they are until the job's
    // document has been read: a failed job leaves them alone.
    const bool grows = result != nullptr && record.doneSig == job.sig;
    auto base = grows ? std::make_shared<ChainResult> (*result) : std::make_shared<ChainResult>();

    if (ok && (job.kind == "measure" ? parseMeasure (text, *base) : parseChecks (text, *base)))
    {
        result = std::move (base);
        record.doneSig = job.sig;
        record.fastResult = job.fast;

        if (! grows)
            record.doneGroups.clear();
        if (job.only.isEmpty())
            record.doneGroups.addArray (allGroups());
        else
            record.doneGroups.addTokens (job.only, ",", "");
        record.doneGroups.removeDuplicates (false);

        lastResultMs = clock();
        return;
    }

    // The batch's first failure stays until the next batch starts: a later job, failed or not,
    // must not hide it (a failed measure would otherwise vanish behind the check after it).
    if (lastError.isEmpty())
        lastError = targetTag (job.target) + ": " + failureText (ok, text);
    record.failedSig = job.sig;
}

void Session::batchIdle()
{
    const juce::ScopedLock guard (lock);
    status = {};
    busy = false;
}

} // namespace kelvo::ui
