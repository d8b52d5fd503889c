#pragma once
// The jobs of an unattended run. The run driver opens each listed project as
// the current project and runs the job's runner on it; the feature that does
// the job registers its runner when its view is created.
#include <QString>
#include <functional>

enum class TScheduledJob { Analysis, Ranking, Submit };

// Runs the job on CurrentProject. True on success; False with `error` set
// when the job failed (a site that could not be reached, a query that got
// nothing). May also raise vx::Error; the driver logs both as a failure.
using TScheduledJobRunner = std::function<bool(QString &error)>;

void RegisterScheduledJob(TScheduledJob job, TScheduledJobRunner runner);
// Empty when no feature registered a runner for the job.
TScheduledJobRunner ScheduledJobRunner(TScheduledJob job);
