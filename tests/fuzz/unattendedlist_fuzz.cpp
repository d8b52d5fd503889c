// The list file of an unattended run, which the task planner writes and the
// main program reads: any bytes read as a list of paths, none blank and none
// holding a line break; the list written again reads back the same; a run
// over the file opens exactly those projects and logs each of them, and its
// log ends in "0". Paths named by the input (parts cut at zero bytes) are
// either refused by the writer or come back unchanged.
#include "FuzzSupport.h"

#include "core/ztUnattendedLog.h"
#include "platform/Errors.h"

#include <QFile>

namespace {

void checkWritten(const QStringList &projects)
{
    QByteArray bytes;
    try {
        bytes = vx::projectListBytes(projects);
    } catch (const vx::Error &) {
        for (const QString &p : projects)
            if (p.trimmed().isEmpty() || p.contains(QLatin1Char('\n')) || p.contains(QLatin1Char('\r')))
                return;
        vx::fuzz::fail("a list of sound paths is written", projects.join(QLatin1Char('|')));
    }
    const QStringList back = vx::parseProjectList(bytes);
    FUZZ_CHECK(back == projects, projects.join(QLatin1Char('|')) + QStringLiteral("\n----\n") + back.join(QLatin1Char('|')));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = vx::fuzz::bytes(data, size);
    const QStringList projects = vx::parseProjectList(input);
    for (const QString &p : projects)
        FUZZ_CHECK(!p.trimmed().isEmpty() && !p.contains(QLatin1Char('\n')) && !p.contains(QLatin1Char('\r')), p);
    checkWritten(projects);

    QStringList named;
    for (const QByteArray &part : input.split('\0'))
        named << QString::fromUtf8(part);
    checkWritten(named);

    // The run itself, with every job succeeding.
    const QString list = vx::fuzz::tempFile(input, QStringLiteral("projects.lst"));
    QStringList opened;
    vx::UnattendedHost host;
    host.openProject = [&](const QString &file) { opened << file; };
    host.runJob = [](QString &) { return true; };
    FUZZ_CHECK(vx::runUnattended(list, QStringLiteral("7"), host), list);
    FUZZ_CHECK(opened == projects, opened.join(QLatin1Char('|')));
    QFile log(vx::unattendedLogFileName(list, QStringLiteral("7")));
    FUZZ_CHECK(log.open(QIODevice::ReadOnly), log.fileName());
    QByteArray expected;
    for (const QString &p : projects)
        expected += p.toUtf8() + "\r\n" + vx::noErrorText().toUtf8() + "\r\n";
    expected += "\r\n0";
    const QByteArray written = log.readAll();
    FUZZ_CHECK(written == expected, vx::fuzz::difference(expected, written));
    return 0;
}
