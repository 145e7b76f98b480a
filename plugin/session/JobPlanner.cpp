#include "JobPlanner.h"

#include "MeasureGroups.h"
#include "ToolProtocol.h"

namespace kelvo::ui
{

const juce::StringArray& allGroups()
{
    static const juce::StringArray names = []
    {
        juce::StringArray all;
        for (const char* group : groups::kMeasureGroups)
            all.add (group);
        all.add (groups::kChecks);
        return all;
    }();
    return names;
}

JobPlanner::JobPlanner (State& s, juce::CriticalSection& l, Host* const& h, const std::function<double()>& c)
    : state (s), lock (l), host (h), clock (c)
{
}

void JobPlanner::setRunner (JobRunner& r)
{
    runner = &r;
}

bool JobPlanner::mayStart() const
{
    return ! busy && ! runner->isRunning();
}

void JobPlanner::measureAll()
{
    if (! mayStart())
        return;

    std::vector<Job> jobs;
    {
        const juce::ScopedLock guard (lock);

        for (int which : { kTargetA, kTargetB })
        {
            if (! isActiveChain (state.chains[(size_t) which]))
                continue;
            const juce::int64 sig = sigOf (which);
            records[(size_t) which].doneSig = 0;
            addJobs (jobs, which, {}, sig, false);
        }

        if (comparesChains (state))
        {
            const juce::int64 sig = sigOf (kTargetDiff);
            records[kTargetDiff].doneSig = 0;
            addJobs (jobs, kTargetDiff, kAllMeasureGroups, sig, false);
        }
    }

    startBatch (std::move (jobs));
}

void JobPlanner::startBatch (std::vector<Job> jobs)
{
    if (jobs.empty())
        return;

    {
        // A failure stays in view until the next batch starts, which is now; a target's own
        // stays until a job of it runs again, which is now for those of this batch.
        const juce::ScopedLock guard (lock);
        state.lastError = {};
        for (const auto& job : jobs)
            state.failures[(size_t) job.target] = {};
    }

    busy = true;
    runner->start (std::move (jobs));
}

void JobPlanner::addJobs (std::vector<Job>& jobs, int forTarget, const juce::String& only, juce::int64 sig, bool fast) const
{
    const juce::ScopedLock guard (lock);

    juce::StringArray named;
    named.addTokens (only, ",", "");
    const bool all = only.isEmpty() || only == kAllMeasureGroups;

    const bool wantsCheck = (forTarget == kTargetA || forTarget == kTargetB) && (only.isEmpty() || named.contains (groups::kChecks));
    named.removeString (groups::kChecks);

    namespace option = tool::option;
    const bool hasRate = host != nullptr && host->sampleRate() > 0.0;
    const juce::String rateArg = hasRate ? option::kFs + juce::String (host->sampleRate(), 0) : juce::String();

    if (all || ! named.isEmpty())
    {
        Job job;
        job.target = forTarget;
        job.kind = tool::command::kMeasure;
        job.args.add (tool::command::kMeasure);
        job.args.add (option::kLevel + juce::String (state.level, 1));
        job.args.add (option::kChannel + state.channel);
        if (hasRate)
            job.args.add (rateArg);
        if (! all)
            job.args.add (option::kOnly + named.joinIntoString (","));
        if (fast)
            job.args.add (option::kFast);
        job.fast = fast;

        if (forTarget == kTargetDiff)
        {
            job.args.add (option::kDiff);
            slotsArgs (0, option::kSlot, job.args, job.error);
            slotsArgs (1, option::kSlotB, job.args, job.error);
        }
        else
            slotsArgs (forTarget, option::kSlot, job.args, job.error);

        job.only = all ? juce::String() : named.joinIntoString (",");
        job.sig = sig;
        jobs.push_back (std::move (job));
    }

    if (wantsCheck)
    {
        Job job;
        job.target = forTarget;
        job.kind = tool::command::kCheck;
        job.args.add (tool::command::kCheck);
        if (hasRate)
            job.args.add (rateArg);
        slotsArgs (forTarget, option::kSlot, job.args, job.error);
        job.only = groups::kChecks;
        job.sig = sig;
        jobs.push_back (std::move (job));
    }
}

void JobPlanner::slotsArgs (int chain, const juce::String& prefix, juce::StringArray& args, juce::String& error) const
{
    const juce::ScopedLock guard (lock);

    const Chain& slots = state.chains[(size_t) chain];
    for (int i = 0; i < (int) slots.size(); ++i)
    {
        if (slots[(size_t) i].bypass)
            continue;

        juce::String slotError;
        const juce::String text = slotArg (prefix, chain, i, slots[(size_t) i], slotError);
        if (slotError.isEmpty())
            args.add (text);
        else if (error.isEmpty())
            error = slotError;
    }
}

juce::String JobPlanner::slotArg (const juce::String& prefix, int chain, int index, const Slot& slot, juce::String& error) const
{
    error.clear();

    if (slot.ref >= 0)
        return prefix + tool::slot::kRefHead + juce::String (slot.ref);

    if (host == nullptr)
        return prefix + slot.path;

    // Under the Session's lock; the Host takes its spin lock second. A slot the Host cannot
    // hand over (its plug-in did not open there, its state file was not written) is not
    // given to the tool at all.
    const juce::String stateArg = host->slotStateArg (chain, index, error);
    return error.isEmpty() ? prefix + slot.path + stateArg : juce::String();
}

juce::int64 JobPlanner::sigOf (int forTarget) const
{
    const juce::ScopedLock guard (lock);

    juce::String text = juce::String (state.level, 2) + "|" + state.channel;

    // The edit count belongs to the chain (every hosted window of the chain counts into it)
    // and the rate to the processor, so each enters once per chain, after its slots.
    const auto addChain = [&] (int chain)
    {
        text << "|" << chain;
        for (const auto& slot : state.chains[(size_t) chain])
        {
            text << ";" << slot.path << "#" << slot.ref << (slot.bypass ? "b" : "");
            // A module still being tried, or refused, is another configuration than the one
            // it opens as: when its verdict comes, the chain is measured again.
            if (const ModuleNote* note = slot.ref < 0 ? moduleNoteFor (state.moduleNotes.get(), slot.path) : nullptr)
                text << "!" << (int) *note;
        }
        if (host != nullptr)
            text << "@" << host->editCount (chain) << "@" << juce::String (host->sampleRate());
    };

    if (forTarget == kTargetA || forTarget == kTargetDiff)
        addChain (0);
    if (forTarget == kTargetB || forTarget == kTargetDiff)
        addChain (1);

    return text.hashCode64();
}

void JobPlanner::forgetChangedFailures()
{
    const juce::ScopedLock guard (lock);
    for (int which = 0; which < (int) records.size(); ++which)
    {
        auto& failure = state.failures[(size_t) which];
        if (failure.isNotEmpty() && sigOf (which) != records[(size_t) which].failedSig)
            failure = {};
    }
}

} // namespace kelvo::ui
