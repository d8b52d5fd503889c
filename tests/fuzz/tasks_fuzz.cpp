// The task planner's "Tasks.xml", which the user may restore from anywhere:
// any bytes load (or fall back to nothing) without a crash; every task read
// has its own number above zero and not above the counter, and its next start
// computes without hanging; what was read saves, and that save reads back and
// saves to the same bytes.
#include "FuzzSupport.h"

#include "platform/Errors.h"
#include "taskplanner/ztTasks.h"

#include <QFile>
#include <QSet>

namespace {

QByteArray saved(TZTTaskStorage &store, const QString &slot)
{
    const QString file = vx::fuzz::tempFile({}, slot);
    QFile::remove(file);
    QFile::remove(TZTTaskStorage::BackupName(file));
    try {
        store.SaveTasks(file);
    } catch (const vx::Error &e) {
        vx::fuzz::fail("tasks that were read save", e.message());
    }
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString file = vx::fuzz::tempFile(vx::fuzz::bytes(data, size), QStringLiteral("Tasks.xml"));
    QFile::remove(TZTTaskStorage::BackupName(file));
    TZTTaskStorage store;
    store.LoadTasks(file);
    QSet<int> ids;
    for (int i = 0; i < store.TaskItems()->Count(); ++i) {
        TZTTaskItem *task = store.TaskItems()->Items(i);
        FUZZ_CHECK(task->ID > 0 && task->ID <= store.Counter && !ids.contains(task->ID), QString::number(task->ID));
        ids.insert(task->ID);
        task->CalculateNextTime();
        FormatTaskTime(task->StartTime);
    }
    const QByteArray first = saved(store, QStringLiteral("Tasks-first.xml"));
    TZTTaskStorage again;
    const TTaskFileLoad load = again.LoadTasks(vx::fuzz::tempFile(first, QStringLiteral("Tasks-again.xml")));
    FUZZ_CHECK(!load.damaged, load.error);
    FUZZ_CHECK(again.TaskItems()->Count() == store.TaskItems()->Count(), QString::fromUtf8(first));
    const QByteArray second = saved(again, QStringLiteral("Tasks-second.xml"));
    FUZZ_CHECK(second == first, vx::fuzz::difference(first, second));
    return 0;
}
