#pragma once

#include "Job.h"

#include <vector>

namespace kelvo::ui
{

/** What the Session needs of whatever runs its batches of jobs: the worker thread in the
    plug-in, a recording stand-in in tests (so that planning is tested without KelvoCli).

    The runner reports each job's start and end and the batch's end through the Session's
    notices (jobStarted, jobDone, batchIdle), on the message thread.
*/
class JobRunner
{
public:
    virtual ~JobRunner() = default;

    /** True while a batch handed over earlier is still running. */
    virtual bool isRunning() = 0;

    /** Takes the batch and starts running it. Called only while isRunning() is false. */
    virtual void start (std::vector<Job> batch) = 0;
};

} // namespace kelvo::ui
