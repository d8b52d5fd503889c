#pragma once
// The crontab as a text in memory (a write can be made to fail), a crontab
// text holding one job, and a stand-in "crontab" program for tests that run
// the real one's way (or start a program that does).
#include "core/ztCronJobs.h"
#include "platform/Errors.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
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

// Puts a stand-in "crontab" program first on PATH (for this process and
// the programs it starts, while env lives): "-l" prints the table file,
// "-" replaces it, failing with "disk full" while $VX_FAKE_CRONTAB_BROKEN is
// set. Returns the table file's path (missing: the user has no crontab).
inline QString installFakeCrontab(TestEnv &env)
{
    const QString bin = env.path(QStringLiteral("fakebin"));
    QDir().mkpath(bin);
    env.writeFile(QStringLiteral("fakebin/crontab"),
                  "#!/bin/sh\n"
                  "# The table of a test lives in $VX_FAKE_CRONTAB.\n"
                  "case \"$1\" in\n"
                  "  -l) if [ -f \"$VX_FAKE_CRONTAB\" ]; then cat \"$VX_FAKE_CRONTAB\";"
                  " else echo \"no crontab for tester\" >&2; exit 1; fi ;;\n"
                  "  -) [ -n \"$VX_FAKE_CRONTAB_BROKEN\" ] && { echo \"crontab: disk full\" >&2; exit 1; }\n"
                  "     cat > \"$VX_FAKE_CRONTAB\" ;;\n"
                  "  *) echo \"usage\" >&2; exit 2 ;;\n"
                  "esac\n");
    QFile::setPermissions(bin + QStringLiteral("/crontab"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.setEnv("PATH", (bin + QLatin1Char(':')).toUtf8() + qgetenv("PATH"));
    const QString table = env.path(QStringLiteral("crontab.txt"));
    env.setEnv("VX_FAKE_CRONTAB", table.toUtf8());
    return table;
}

} // namespace vx::test
