#pragma once
// The crontab as a text in memory; a write can be made to fail.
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

} // namespace vx::test
