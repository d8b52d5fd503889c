#pragma once
// A project job run "at logon": an entry of the desktop session's autostart
// folder ($XDG_CONFIG_HOME/autostart), named after the job ("ZT11....desktop"),
// that starts
//   <program> -ranking|-submit <project file>
// quoted by the Exec key's own rules (platform/DesktopEntry.h).
// A key of its own names the job's kind and project, so the job is found
// again by its project; files of other programs are never touched.
#include "core/ztCronJobs.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace vx::cron {

// The text of job's autostart entry. vx::Error for a program path or file
// name the entry cannot hold (platform/DesktopEntry.h).
QString AutostartEntry(const Job &job);
// The job an entry holds (its name from fileName, one AtLogon trigger);
// nullopt when it is not one of ours or says it is to be ignored (Hidden).
std::optional<Job> ParseAutostartEntry(const QString &fileName, const QString &text);

// Our entries in the autostart folder.
QList<Job> AutostartJobs();
// Writes the entry of job (named after it) when job has an AtLogon trigger;
// removes every other entry of its project and kind. vx::Error when an
// entry cannot be written or removed, or the name cannot be a file name.
void SetAutostartJob(const Job &job);
// Entries on oldPath, or on a file below it, run on the same file under
// newPath from now on. Returns how many changed; vx::Error as SetAutostartJob.
int RetargetAutostartJobs(const QString &oldPath, const QString &newPath);

} // namespace vx::cron
