/*
 * Prepares the process for a fuzz target and supplies the helpers that turn input bytes into parts
 * and files, save objects and report failures. The libFuzzer entry point calls init before the
 * first input, and a repeated call does nothing. savedStream and tempFile end in fail when a step
 * that must work does not, so their callers need no error path.
 */
#include "FuzzSupport.h"

#include "support/TestEnv.h"
#include "core/ztGlobals.h"
#include "generalutils/muClasses.h"
#include "platform/Errors.h"
#include "platform/TempFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace vx::fuzz {

void init()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Both live until the process ends (libFuzzer never returns to main);
    // the private home goes with it.
    static int argc = 1;
    // QCoreApplication keeps a reference to argc and uses argv for its whole life, so these must
    // be static and not locals of init.
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    // Files are saved with a sync to disk; in memory that costs nothing.
    if (qEnvironmentVariableIsEmpty("TMPDIR") && QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        qputenv("TMPDIR", "/dev/shm");
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    static vx::test::TestEnv *env = new vx::test::TestEnv;
    // The lambda needs no capture because env is static. It runs on exit(), also when main never
    // returns.
    std::atexit([] { delete env; });
    (void)app;
    InitializeGlobals();
}

void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "\n*** invariant broken: %s\n%s\n", what, qPrintable(detail));
    // abort need not flush open streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

QString difference(const QByteArray &a, const QByteArray &b)
{
    // Ends at the first differing byte: "abcd" and "abXd" give 2. When one array is the start of
    // the other, it ends at the shorter size.
    qsizetype at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    const qsizetype from = qMax<qsizetype>(0, at - 48);
    const auto around = [&](const QByteArray &s) {
        // Runs from up to 48 bytes before the difference to 48 after it: at 100 gives bytes 52 to
        // 147, at 10 gives 0 to 57. mid cuts the part short at the end of the data.
        QByteArray part = s.mid(from, at - from + 48);
        for (char &c : part)
            if (uchar(c) < 0x20 || uchar(c) > 0x7e)
                c = '.';
        return QString::fromLatin1(part);
    };
    const auto bytesAt = [&](const QByteArray &s) {
        return QString::fromLatin1(s.mid(qMax<qsizetype>(0, at - 8), 24).toHex(' '));
    };
    return QStringLiteral("sizes %1 and %2, first difference at %3:\n  %4\n  %5\n  %6\n  %7")
        .arg(a.size()).arg(b.size()).arg(at)
        .arg(around(a), around(b), bytesAt(a), bytesAt(b));
}

QByteArray savedStream(const TBaseComponentStorage &object)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    try {
        object.SaveToStream(out);
    } catch (const vx::Error &e) {
        fail("an object that was read saves again", e.message());
    }
    return out.data();
}

QList<QByteArray> split(const QByteArray &input, int n)
{
    // With n = 5, "a", a zero byte and "b" give two parts and three empty ones, so callers may
    // index 0 to n - 1. More zero bytes give more than n parts; nothing is joined or dropped.
    QList<QByteArray> parts = input.split('\0');
    while (parts.size() < n)
        parts.append(QByteArray());
    return parts;
}

QString tempFile(const QByteArray &data, const QString &slot)
{
    const QString path = vx::privateTempFolder() + QStringLiteral("fuzz-") + slot;
    QFile f(path);
    // Truncating removes the tail of a longer earlier input in the same slot. A short write counts
    // as a failure too, so the target never runs on half an input.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        fail("the input file can be written", path);
    return path;
}

} // namespace vx::fuzz

// Every target starts the same way.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    vx::fuzz::init();
    return 0;
}

