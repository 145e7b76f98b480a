#include "ResultReaders.h"
#include "Session.h"

#include <cstdio>
#include <cstdlib>

namespace kelvo::ui
{

namespace
{
    int targetOfTag (const juce::String& tag)
    {
        return tag == "A" ? kTargetA : tag == "B" ? kTargetB : kTargetDiff;
    }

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
    status = job.tag + ": " + tr (lang, job.kind == "measure" ? "job.measure" : "job.check");
}

void Session::jobDone (const Job& job, bool ok, const juce::String& text)
{
    const auto t = (size_t) targetOfTag (job.tag);
    const bool fast = job.args.contains ("--fast");

    if (std::getenv ("KELVO_LOG") != nullptr)
        std::fprintf (stderr, "%.3f %s %s %s %s\n", clock() / 1000.0, job.tag.toRawUTF8(), job.kind.toRawUTF8(),
                      job.only.toRawUTF8(), fast ? "fast" : "full");

    const juce::ScopedLock guard (lock);

    // A result of the same configuration grows by what this job measured; any other
    // starts afresh.
    std::shared_ptr<ChainResult> base;
    if (results[t] != nullptr && doneSig[t] == job.sig)
        base = std::make_shared<ChainResult> (*results[t]);
    else
    {
        base = std::make_shared<ChainResult>();
        doneGroups[t].clear();
    }

    if (ok && (job.kind == "measure" ? parseMeasure (text, *base) : parseChecks (text, *base)))
    {
        results[t] = std::move (base);
        doneSig[t] = job.sig;
        fastResult[t] = fast;

        juce::StringArray groups;
        if (job.only.isEmpty())
            groups = allGroups();
        else
            groups.addTokens (job.only, ",", "");
        doneGroups[t].addArray (groups);
        doneGroups[t].removeDuplicates (false);

        lastResultMs = clock();
        return;
    }

    // The batch's first failure stays until the next batch starts: a later job, failed or not,
    // must not hide it (a failed measure would otherwise vanish behind the check after it).
    if (lastError.isEmpty())
        lastError = job.tag + ": " + failureText (ok, text);
    failedSig[t] = job.sig;
}

void Session::batchIdle()
{
    const juce::ScopedLock guard (lock);
    status = {};
    busy = false;
}

} // namespace kelvo::ui
