/*
 * Turns the session's settings and chains into argument lists for an external measurement tool.
 * startMeasure plans a full batch for each active chain, plus a difference job when compare is on
 * and both chains are active. addJobs builds at most one "measure" job and one "check" job per
 * target, and slotsArgs and slotArg render each slot that is not bypassed. sigOf hashes a target's
 * configuration, and the job carries that hash so a result can be matched to what it measured. The
 * helpers take the Session's lock again while already holding it, which juce::CriticalSection
 * allows.
 */
#include "Session.h"

namespace kelvo::ui
{

const juce::StringArray& allGroups()
{
    static const juce::StringArray groups { "sweep", "thd", "tones", "imd", "dyn", "scope",
                                            "ir", "sweep2d", "perf", "hammer", "checks" };
    return groups;
}

void Session::startMeasure()
{
    // No new batch is planned while one is pending or running.
    if (busy || runner->isRunning())
        return;

    std::vector<Job> jobs;
    {
        const juce::ScopedLock guard (lock);

        for (int which : { kTargetA, kTargetB })
        {
            if (! isActiveChain (chains[(size_t) which]))
                continue;
            const juce::int64 sig = sigOf (which);
            // Resetting doneSig makes the batch's results replace the stored result instead of
            // being merged into it.
            targetRecords[(size_t) which].doneSig = 0;
            addJobs (jobs, which, {}, sig, false);
        }

        if (compare && isActiveChain (chains[0]) && isActiveChain (chains[1]))
        {
            const juce::int64 sig = sigOf (kTargetDiff);
            targetRecords[kTargetDiff].doneSig = 0;
            // "all-measure" asks for every group but leaves out the check job, which only chains A
            // and B get.
            addJobs (jobs, kTargetDiff, "all-measure", sig, false);
        }
    }

    // The batch is started outside the lock.
    startBatch (std::move (jobs));
}

void Session::addJobs (std::vector<Job>& jobs, int forTarget, const juce::String& only, juce::int64 sig, bool fast)
{
    const juce::ScopedLock guard (lock);

    juce::StringArray groups;
    groups.addTokens (only, ",", "");
    const bool all = only.isEmpty() || only == "all-measure";

    // Example: only "thd,checks" gives a measure job with --only=thd and a check job. Only
    // "checks" empties the groups, so just the check job is made.
    const bool wantsCheck = (forTarget == kTargetA || forTarget == kTargetB) && (only.isEmpty() || groups.contains ("checks"));
    groups.removeString ("checks");

    const bool hasRate = host != nullptr && host->sampleRate() > 0.0;
    // The sample rate is passed only when the host reports a positive one, written without
    // decimals, e.g. "--fs=48000".
    const juce::String rateArg = hasRate ? "--fs=" + juce::String (host->sampleRate(), 0) : juce::String();

    if (all || ! groups.isEmpty())
    {
        Job job;
        job.target = forTarget;
        job.kind = "measure";
        job.args.add ("measure");
        job.args.add ("--level=" + juce::String (level, 1));
        job.args.add ("--channel=" + channel);
        if (hasRate)
            job.args.add (rateArg);
        if (! all)
            job.args.add ("--only=" + groups.joinIntoString (","));
        if (fast)
            job.args.add ("--fast");
        job.fast = fast;

        if (forTarget == kTargetDiff)
        {
            job.args.add ("--diff");
            // The difference job carries both chains, chain B under "--slot-b="; job.error keeps
            // the first slot error.
            slotsArgs (0, "--slot=", job.args, job.error);
            slotsArgs (1, "--slot-b=", job.args, job.error);
        }
        else
            slotsArgs (forTarget, "--slot=", job.args, job.error);

        // Empty means every group; the job's result handling reads this to record which groups
        // were measured.
        job.only = all ? juce::String() : groups.joinIntoString (",");
        job.sig = sig;
        jobs.push_back (std::move (job));
    }

    if (wantsCheck)
    {
        Job job;
        job.target = forTarget;
        job.kind = "check";
        job.args.add ("check");
        if (hasRate)
            job.args.add (rateArg);
        slotsArgs (forTarget, "--slot=", job.args, job.error);
        job.only = "checks";
        job.sig = sig;
        jobs.push_back (std::move (job));
    }
}

void Session::slotsArgs (int chain, const juce::String& prefix, juce::StringArray& args, juce::String& error)
{
    const juce::ScopedLock guard (lock);

    const Chain& slots = chains[(size_t) chain];
    for (int i = 0; i < (int) slots.size(); ++i)
    {
        if (slots[(size_t) i].bypass)
            continue;

        juce::String slotError;
        const juce::String text = slotArg (prefix, chain, i, slots[(size_t) i], slotError);
        // A slot that gives an error is left out of the arguments; only the first error is kept in
        // `error`.
        if (slotError.isEmpty())
            args.add (text);
        else if (error.isEmpty())
            error = slotError;
    }
}

juce::String Session::slotArg (const juce::String& prefix, int chain, int index, const Slot& slot, juce::String& error)
{
    error.clear();

    // A reference model is named by its number and needs no state from the host.
    if (slot.ref >= 0)
        return prefix + "ref#" + juce::String (slot.ref);

    if (host == nullptr)
        return prefix + slot.path;

    // Under the Session's lock; the Host takes its spin lock second. A slot the Host cannot
    // hand over (its plug-in did not open there, its state file was not written) is not
    // given to the tool at all.
    const juce::String state = host->slotStateArg (chain, index, error);
    // The host's state argument is appended directly after the path.
    return error.isEmpty() ? prefix + slot.path + state : juce::String();
}

juce::int64 Session::sigOf (int forTarget)
{
    const juce::ScopedLock guard (lock);

    // The level is written with two decimals, so levels that round alike give the same signature.
    juce::String text = juce::String (level, 2) + "|" + channel;

    // The edit count belongs to the chain (every hosted window of the chain counts into it)
    // and the rate to the processor, so each enters once per chain, after its slots.
    const auto addChain = [&] (int chain)
    {
        text << "|" << chain;
        // Each slot adds ";path#ref", plus "b" when bypassed, so a bypass toggle also changes the
        // signature.
        for (const auto& slot : chains[(size_t) chain])
            text << ";" << slot.path << "#" << slot.ref << (slot.bypass ? "b" : "");
        if (host != nullptr)
            text << "@" << host->editCount (chain) << "@" << juce::String (host->sampleRate());
    };

    // The difference signature covers both chains in turn.
    if (forTarget == kTargetA || forTarget == kTargetDiff)
        addChain (0);
    if (forTarget == kTargetB || forTarget == kTargetDiff)
        addChain (1);

    return text.hashCode64();
}

} // namespace kelvo::ui
