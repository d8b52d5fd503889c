/*
 * Keeps one process-wide table of runners by job; registering a job again replaces its runner, and
 * looking up an unknown job gives an empty function.
 */
#include "core/ztScheduledJobs.h"

#include <QHash>

namespace {
QHash<int, TScheduledJobRunner> &runners()
{
    static QHash<int, TScheduledJobRunner> map;
    return map;
}
} // namespace

void RegisterScheduledJob(TScheduledJob job, TScheduledJobRunner runner)
{
    runners().insert(int(job), std::move(runner));
}

TScheduledJobRunner ScheduledJobRunner(TScheduledJob job)
{
    return runners().value(int(job));
}
