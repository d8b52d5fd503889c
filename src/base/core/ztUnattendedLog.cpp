/*
 * Runs one job over a list of projects with nobody at the screen and records each outcome in a log
 * that ends in "-1" or "0". runUnattended opens the log, turns its argument into project paths,
 * then opens and runs each one through the host's callbacks; what a project throws becomes its log
 * text and the loop goes on. A job with a time limit is watched twice: a timer on the calling
 * thread asks it to stop, and a HardStop thread ends the process if that does not help. Both
 * threads can write to the log, so RunLog locks around its writes.
 */
#include "core/ztUnattendedLog.h"

#include "platform/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace vx {

namespace {

const QRegularExpression &lineBreaks()
{
    // The CR LF pair has to be tried first: with a lone CR ahead of it, a single CR LF would count
    // as two breaks and leave an empty part between two lines.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return breaks;
}

// The log, written line by line and flushed at once, so that what a run
// wrote is there however it ends.
class RunLog
{
public:
    explicit RunLog(const QString &fileName) : m_file(fileName) {}

    bool open() { return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate); }
    QString errorString() const { return m_file.errorString(); }

    void line(const QString &text)
    {
        std::lock_guard lock(m_mutex);
        writeLine(text);
    }
    // A message may hold line breaks: one log line for each of its lines.
    void message(const QString &text)
    {
        std::lock_guard lock(m_mutex);
        writeMessage(text);
    }
    // The empty line, then "-1" or "0" without a line break; nothing after it.
    void finish(bool failed, const QString &lastMessage = {})
    {
        std::lock_guard lock(m_mutex);
        if (m_finished)
            return;
        // The message must go out before m_finished is set below, since writeLine drops everything
        // after that.
        if (!lastMessage.isEmpty())
            writeMessage(lastMessage);
        writeLine(QString());
        m_file.write(failed ? "-1" : "0");
        m_file.flush();
        m_file.close();
        m_finished = true;
    }

private:
    // The caller holds m_mutex already; it is not recursive, so locking it here again would
    // deadlock.
    void writeLine(const QString &text)
    {
        if (m_finished)
            return;
        m_file.write(text.toUtf8() + "\r\n");
        m_file.flush();
    }
    void writeMessage(const QString &text)
    {
        for (const QString &part : text.split(lineBreaks()))
            writeLine(part);
    }

    QFile m_file;
    std::mutex m_mutex;
    bool m_finished = false;
};

// Ends the process when a job outlives its time limit and the grace after
// the stop request: a hung run would keep the task planner waiting forever.
class HardStop
{
public:
    HardStop(RunLog &log, std::chrono::seconds after, QString message)
        : m_thread([this, &log, after, message = std::move(message)] {
              std::unique_lock lock(m_mutex);
              // The predicate covers spurious wake-ups and a job that ended before this thread
              // began to wait, so only a full timeout gets past the return.
              if (m_cv.wait_for(lock, after, [this] { return m_done; }))
                  return;
              log.finish(true, message);
              // Skips destructors and exit handlers, which could wait on the hung job; finish has
              // already flushed and closed the log.
              std::_Exit(1);
          })
    {
    }
    ~HardStop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    // Declared last because members are initialised in this order: the thread starts in the
    // constructor and uses the mutex, the condition variable and m_done at once.
    std::thread m_thread;
};

QString messageOf(std::exception_ptr error)
{
    // Rethrowing lets the handlers pick the text by the exception's type, so error must hold an
    // exception.
    try {
        std::rethrow_exception(error);
    } catch (const Error &e) {
        return e.message();
    } catch (const SilentAbort &) {
        return QStringLiteral("The job was stopped.");
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
}

QString timeLimitText(int seconds)
{
    // 120 gives "2 minutes"; 90 is not a whole number of minutes and gives "90 seconds".
    if (seconds % 60 == 0)
        return QStringLiteral("The job did not finish within %1 minutes and was stopped.").arg(seconds / 60);
    return QStringLiteral("The job did not finish within %1 seconds and was stopped.").arg(seconds);
}

QStringList readProjectList(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll returns what it got even when reading breaks off, so without this check a shortened
    // list would run as if it were complete.
    if (file.error() != QFile::NoError)
        throw Error(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, file.errorString()));
    return parseProjectList(bytes);
}

} // namespace

UnattendedJob unattendedJobOf(const QString &firstArgument)
{
    if (firstArgument.compare(QLatin1String("-analysis"), Qt::CaseInsensitive) == 0)
        return UnattendedJob::Analysis;
    if (firstArgument.compare(QLatin1String("-ranking"), Qt::CaseInsensitive) == 0)
        return UnattendedJob::Ranking;
    if (firstArgument.compare(QLatin1String("-submit"), Qt::CaseInsensitive) == 0)
        return UnattendedJob::Submit;
    return UnattendedJob::None;
}

QString unattendedLogFileName(const QString &projectOrList, const QString &taskNumber)
{
    // "a.sit" with task number "3" gives "a.sit3.log"; with an empty number it is "a.sit.log".
    return projectOrList + taskNumber + QStringLiteral(".log");
}

QString noErrorText()
{
    return QString::fromLocal8Bit(std::strerror(0));
}

QStringList parseProjectList(const QByteArray &bytes)
{
    QStringList list;
    // The decoder drops one byte order mark at the start.
    for (const QString &line : QString::fromUtf8(bytes).split(lineBreaks()))
        if (!line.trimmed().isEmpty()) // a blank line names no project
            list << line;
    return list;
}

QByteArray projectListBytes(const QStringList &projects)
{
    QByteArray data;
    // Reading drops a byte order mark at the start: a first path that begins
    // with that character keeps it behind one.
    if (!projects.isEmpty() && projects.first().startsWith(QChar(0xfeff)))
        data = "\xef\xbb\xbf";
    for (const QString &project : projects) {
        if (project.trimmed().isEmpty() || project.contains(lineBreaks()))
            throw Error(QStringLiteral("The project path \"%1\" cannot be handed to an unattended run: "
                                       "it holds a line break or nothing but blanks.")
                            .arg(project.simplified()));
        data += project.toUtf8() + '\n';
    }
    return data;
}

bool runUnattended(const QString &projectOrList, const QString &taskNumber,
                   const UnattendedHost &host)
{
    RunLog log(unattendedLogFileName(projectOrList, taskNumber));
    if (!log.open())
        return false;

    bool failed = false;
    QStringList projects;
    try {
        // The suffix is what follows the last dot, in any case: "shop.SIT" is a single project,
        // "shop.txt" a list of them.
        if (QFileInfo(projectOrList).suffix().compare(QLatin1String("sit"), Qt::CaseInsensitive) == 0)
            projects << projectOrList;
        else
            projects = readProjectList(projectOrList);
    } catch (...) {
        log.finish(true, messageOf(std::current_exception()));
        return false;
    }

    for (const QString &path : projects) {
        log.line(path);
        try {
            // Closes what the previous round left open, whether that project succeeded or failed.
            if (host.projectOpen && host.projectOpen() && host.closeProject)
                host.closeProject();
            host.openProject(path);
            if (host.pump)
                host.pump(1000);
            if (host.projectOpen && !host.projectOpen())
                throw Error(QStringLiteral("The project could not be opened."));

            bool timedOut = false;
            // timedOut is declared before the timer whose handler refers to it. If the job throws,
            // unwinding destroys hardStop and then stopTimer, so neither outlives its project.
            QTimer stopTimer;
            std::unique_ptr<HardStop> hardStop;
            if (host.timeLimitSeconds > 0) {
                stopTimer.setSingleShot(true);
                // Fires only while the job lets this thread's event loop run; a job that blocks
                // the loop is left to HardStop, which waits on a thread of its own.
                QObject::connect(&stopTimer, &QTimer::timeout, [&] {
                    timedOut = true;
                    if (host.stopJob)
                        host.stopJob();
                });
                stopTimer.start(std::chrono::seconds(host.timeLimitSeconds));
                // Both clocks start together, so the limit is part of this wait: 600 seconds with
                // a grace of 60 ends the process after 660. A negative grace counts as 0, which
                // keeps the hard stop from coming before the stop request.
                hardStop = std::make_unique<HardStop>(
                    log, std::chrono::seconds(host.timeLimitSeconds + qMax(0, host.graceSeconds)),
                    timeLimitText(host.timeLimitSeconds));
            }
            QString error;
            bool ok = false;
            try {
                ok = host.runJob(error);
            } catch (...) {
                // After a timeout an exception is taken as the result of the stop request, and the
                // time limit text below is logged in its place.
                if (!timedOut)
                    throw;
            }
            stopTimer.stop();
            // Joins the watching thread, so it cannot end the process while later projects run.
            hardStop.reset();
            // Checked before ok: a job that reports success after its limit has passed still
            // counts as failed.
            if (timedOut)
                throw Error(timeLimitText(host.timeLimitSeconds));
            if (!ok)
                throw Error(error.isEmpty() ? QStringLiteral("The job failed.") : error);
            log.line(noErrorText());
        } catch (...) {
            failed = true;
            log.message(messageOf(std::current_exception()));
        }
    }
    // A list without any project gets here with failed still false, so the log ends in "0" and the
    // result is true.
    log.finish(failed);
    return !failed;
}

} // namespace vx
