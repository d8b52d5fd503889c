#pragma once
// Starting the built programs as the task planner starts them: no display, no
// platform chosen, the test's environment otherwise.
#include "support/TestPaths.h"
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace vx::test {

// The main program of this build.
inline QString mainProgram()
{
    return (vxBinaryDir() + QStringLiteral("/bin/vantrix11"));
}

// Runs program with args and extra variables, without DISPLAY,
// WAYLAND_DISPLAY or QT_QPA_PLATFORM; returns its exit code, -1 when it
// crashed or did not end within timeoutMs (it is killed then).
inline int runHeadless(const QString &program, const QStringList &args, const QProcessEnvironment &extra = {},
                       int timeoutMs = 120000)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    for (const QString &key : extra.keys())
        environment.insert(key, extra.value(key));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, args);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Log lines as the unattended run writes them: CR LF between, none after the last.
inline QByteArray crlfLines(const QStringList &list)
{
    return list.join(QStringLiteral("\r\n")).toUtf8();
}

} // namespace vx::test
