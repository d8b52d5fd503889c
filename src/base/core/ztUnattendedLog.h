#pragma once
// The unattended run of the main program: the command line
//   vantrix11 -analysis|-ranking|-submit <project.sit | list file> [task number]
// the run over the listed projects and its log, which tells the task planner
// whether every project succeeded. The windows (opening a project, running
// the job) come in through callbacks, so the run itself needs none.
//
// The log: argument 2 directly followed by argument 3 and ".log", created
// anew, UTF-8 with CR LF line ends. Per project the path as listed, then the
// system's text for "no error" or the failure's message (one line per line
// of it); then an empty line and last "-1" when anything failed, else "0",
// without a line break.
#include <QString>
#include <QStringList>

#include <functional>

namespace vx {

enum class UnattendedJob { None, Analysis, Ranking, Submit };

// The job of a first argument, compared without regard to case; None for
// anything else (an interactive start).
UnattendedJob unattendedJobOf(const QString &firstArgument);

// argument 2 + argument 3 + ".log".
QString unattendedLogFileName(const QString &projectOrList, const QString &taskNumber);

// The system's own text for error code 0, written for a project that succeeded.
QString noErrorText();

// The list file: one project path a line, UTF-8. Reading skips blank lines
// and a leading byte order mark; every line break (CR LF, CR, LF) ends a path.
QStringList parseProjectList(const QByteArray &bytes);
// The bytes of a list that reads back as these paths; vx::Error naming a path
// that no list can hold (a line break in it, or nothing but blanks), which
// would otherwise run the job on other files.
QByteArray projectListBytes(const QStringList &projects);

struct UnattendedHost
{
    // Opens the file as the current project; raises (vx::Error) when it
    // cannot, with the text to log.
    std::function<void(const QString &fileName)> openProject;
    std::function<bool()> projectOpen;
    std::function<void()> closeProject;
    // Runs the job on the open project: true on success; false with the
    // reason in error. May raise as well.
    std::function<bool(QString &error)> runJob;
    // Lets the event loop run for about ms milliseconds.
    std::function<void(int ms)> pump;
    // The longest a project's job may take, in seconds (0: no limit). When
    // it has passed, stopJob is called so the job ends and fails; when the
    // job still has not ended graceSeconds later, the log is finished with
    // "-1" and the process ends at once (it would keep its caller waiting).
    int timeLimitSeconds = 0;
    int graceSeconds = 60;
    std::function<void()> stopJob;
};

// Runs the job over the projects of the command line and writes the log.
// True when every project (and reading the list) succeeded. When the log
// cannot be created nothing runs and the result is false.
bool runUnattended(const QString &projectOrList, const QString &taskNumber,
                   const UnattendedHost &host);

} // namespace vx
