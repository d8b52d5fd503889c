#pragma once
// The crontab as a text in memory (a write can be made to fail), and a
// crontab text holding one job.
#include "core/ztCronJobs.h"
#include "platform/Errors.h"

#include <QString>

namespace vx::test {

class MemoryCrontab : public vx::cron::CrontabIO
{
public:
    explicit MemoryCrontab(QString *text, bool *failWrite) : m_text(text), m_failWrite(failWrite) {}
    bool Available(QString &) const override { return true; }
    QString Read() const override { return *m_text; }
    void Write(const QString &text) override
    {
        if (*m_failWrite)
            throw vx::Error(QStringLiteral("crontab: cannot write the table"));
        *m_text = text;
    }

private:
    QString *m_text;
    bool *m_failWrite;
};

// A crontab holding one job of the project, run daily at 02:00 on projectFile.
inline QString crontabWithJob(const QString &projectID, vx::cron::JobKind kind, const QString &projectFile)
{
    vx::cron::Job job;
    job.Name = vx::cron::BaseJobName(projectID, kind);
    job.Kind = kind;
    job.ProjectID = projectID;
    job.Program = QStringLiteral("/usr/bin/vantrix11");
    job.ProjectFile = projectFile;
    job.Triggers << vx::cron::Trigger::FromCronTimes(QStringLiteral("0 2 * * *"));
    vx::cron::Crontab tab;
    tab.SetJob(job);
    return tab.Text();
}

} // namespace vx::test
