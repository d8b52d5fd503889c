#pragma once
// This process's memory as the kernel counts it, for tests that bound what a
// piece of work may take.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace vx::test {

// A figure of /proc/self/status in bytes ("VmRSS", "VmHWM", ...); 0 when
// unknown.
inline qint64 ownStatusBytes(const char *name)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// The peak of the resident memory since the object was made, less what was
// resident then: what the work in between took at most.
class PeakMemory
{
public:
    PeakMemory()
    {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5"); // the peak starts again from now
        m_start = ownStatusBytes("VmRSS");
    }
    qint64 taken() const { return ownStatusBytes("VmHWM") - m_start; }

private:
    qint64 m_start = 0;
};

} // namespace vx::test
