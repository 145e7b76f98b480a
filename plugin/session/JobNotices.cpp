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
}

void Session::jobStarted (const Job& job)
{
    const juce::ScopedLock guard (lock);
    status = job.tag + ": " + tr (lang, job.kind == "measure" ? "job.measure" : "job.check");
    lastError = {};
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

    lastError = job.tag + ": " + (text.isNotEmpty() ? text : juce::String ("error"));
    failedSig[t] = job.sig;
}

void Session::batchIdle()
{
    const juce::ScopedLock guard (lock);
    status = {};
    busy = false;
}

} // namespace kelvo::ui
