#pragma once
// A second process that holds a lock: this test program started once more
// with a filter that runs only the holder test named, which takes the lock,
// reports, and keeps it until told to let go (or is killed, as in a crash).
//
// The holder test reads its orders from the environment:
//   VX_LOCK_HOLDER_KIND  what to lock (the holder test's own words)
//   VX_LOCK_HOLDER_PATH  the file concerned
// and writes one line "@@locked" or "@@failed <reason>" to stdout, then waits
// for a line on stdin before it lets go. Without the variables it skips.
#include <QProcess>
#include <QString>

#include <optional>

namespace vx::test {

class LockHolder
{
public:
    // testName: the holder test, "Suite.Name".
    LockHolder(const QString &testName, const QString &kind, const QString &path);
    ~LockHolder();

    // Starts the holder and waits for its report: true for "@@locked".
    // The report line is in report().
    bool start();
    const QString &report() const { return m_report; }
    // Lets go in the normal way and waits for the end.
    void release();
    // Ends it at once, without any clean-up (a crashed program).
    void kill();

    // For the holder test: the orders, or nullopt when not run as a holder.
    struct Orders
    {
        QString kind;
        QString path;
    };
    static std::optional<Orders> orders();
    // For the holder test: reports and blocks until the parent says go.
    static void reportAndWait(bool locked, const QString &reason = {});

private:
    QString m_testName, m_kind, m_path, m_report;
    QProcess m_process;
};

} // namespace vx::test
