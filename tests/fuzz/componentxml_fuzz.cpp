// The XML form of stored objects, read into a project: any bytes either load
// or raise vx::Error, without a crash; what was read exports, and the export
// imports to an object that exports the same text.
#include "FuzzSupport.h"

#include "core/ztClasses.h"
#include "platform/Errors.h"

#include <QFile>

namespace {

QByteArray exportOf(const TZTProject &p)
{
    const QString file = vx::fuzz::tempFile({}, QStringLiteral("export.xml"));
    try {
        p.ExportToXML(file);
    } catch (const vx::Error &e) {
        vx::fuzz::fail("a project that was read exports", e.message());
    }
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TZTProject project;
    try {
        project.ImportFromXML(vx::fuzz::tempFile(vx::fuzz::bytes(data, size)));
    } catch (const vx::Error &) {
        // Refused, with what was set before the fault kept: that must export too.
    }
    const QByteArray first = exportOf(project);
    TZTProject again;
    try {
        again.ImportFromXML(vx::fuzz::tempFile(first));
    } catch (const vx::Error &e) {
        vx::fuzz::fail("an export imports", e.message() + "\n" + QString::fromUtf8(first));
    }
    const QByteArray second = exportOf(again);
    FUZZ_CHECK(second == first, vx::fuzz::difference(first, second));
    return 0;
}
