/*
 * Runs the current test program a second time, limited to one test, so that a lock is held by a
 * truly separate process. The parent passes kind and path through the environment and start()
 * waits for a line beginning with "@@". In the child, orders() reads those values and
 * reportAndWait() sends that line, then blocks until release() or kill() ends the wait.
 */
#include "LockHolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcessEnvironment>

#include <cstdio>
#include <iostream>
#include <string>

namespace vx::test {

LockHolder::LockHolder(const QString &testName, const QString &kind, const QString &path)
    : m_testName(testName), m_kind(kind), m_path(path)
{
}

LockHolder::~LockHolder()
{
    if (m_process.state() != QProcess::NotRunning)
        release();
}

bool LockHolder::start()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VX_LOCK_HOLDER_KIND"), m_kind);
    env.insert(QStringLiteral("VX_LOCK_HOLDER_PATH"), m_path);
    m_process.setProcessEnvironment(env);
    // Keeps the child's stderr out of the lines parsed below.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=") + m_testName});
    if (!m_process.waitForStarted(10000)) {
        m_report = QStringLiteral("@@failed cannot start: ") + m_process.errorString();
        return false;
    }
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            // Other output, such as the test framework's own lines, is skipped. Any marked line
            // but "@@locked" counts as failure and stays in m_report.
            if (line.startsWith(QLatin1String("@@"))) {
                m_report = line;
                return line == QLatin1String("@@locked");
            }
        }
        if (m_process.state() == QProcess::NotRunning) {
            m_report = QStringLiteral("@@failed the holder ended without a report");
            return false;
        }
        // Short waits let the loop recheck the child's state and the 30-second deadline.
        m_process.waitForReadyRead(200);
    }
    m_report = QStringLiteral("@@failed no report in time");
    return false;
}

void LockHolder::release()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.write("go\n");
    // The child's getline returns on the line or on end of input.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(30000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void LockHolder::kill()
{
    m_process.kill();
    m_process.waitForFinished(10000);
}

// Empty in an ordinary run, which is how a test knows it is not the child.
std::optional<LockHolder::Orders> LockHolder::orders()
{
    if (!qEnvironmentVariableIsSet("VX_LOCK_HOLDER_KIND"))
        return std::nullopt;
    return Orders{qEnvironmentVariable("VX_LOCK_HOLDER_KIND"),
                  qEnvironmentVariable("VX_LOCK_HOLDER_PATH")};
}

void LockHolder::reportAndWait(bool locked, const QString &reason)
{
    // std::endl flushes; text left in the pipe's buffer would keep start() waiting.
    std::cout << (locked ? std::string("@@locked") : "@@failed " + reason.toStdString())
              << std::endl;
    std::string line;
    std::getline(std::cin, line);
}

} // namespace vx::test
