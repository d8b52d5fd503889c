/*
 * Helpers for delayed calls, window placement, the program's folders, event sounds and column
 * widths. Delayed calls run on timers kept in one shared list, and a timer whose procedure is done
 * is used again for the next call. Window placements are read from and written to a settings
 * section, and a separate step fits them to the screens present. The data folder is worked out
 * once and cached behind a mutex, while the sound functions turn an index into a file name and
 * play it.
 */
#include "core/ztUtils.h"

#include "core/ztGlobals.h"
#include "platform/Settings.h"
#include "platform/UnhandledError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QStandardPaths>
#include <QTextStream>

#include <canberra.h>

// ---- Delayed calls -----------------------------------------------------------

namespace {
// The timers are children of the application object and go when it does; QPointer turns those
// entries to null, and the users of the list remove them before touching it.
QList<QPointer<TWorkTimer::TExecutionWork>> &workList()
{
    static QList<QPointer<TWorkTimer::TExecutionWork>> list;
    return list;
}
} // namespace

TWorkTimer::TExecutionWork::TExecutionWork(TExecuteWorkProcedure AExecuteWhat, int ADelay)
    : QTimer(QCoreApplication::instance()), ExecuteWhat(std::move(AExecuteWhat))
{
    setSingleShot(true);
    setTimerType(Qt::PreciseTimer); // never earlier than the delay
    setInterval(ADelay);
    QObject::connect(this, &QTimer::timeout, this, [this] { fire(); });
}

// ExecuteWhat marks whether this timer is taken. It stays set during the call, so AddWork cannot
// hand the timer to work queued by the procedure itself, and clearing it afterwards frees the
// timer for reuse. A procedure that leaves repeat alone runs once; one that sets it runs again
// after the same interval.
void TWorkTimer::TExecutionWork::fire()
{
    stop();
    bool repeat = false;
    // Kept alive for the call: the procedure may queue new work meanwhile.
    const TExecuteWorkProcedure what = ExecuteWhat;
    if (what)
        vx::runGuarded([&] { what(repeat); });
    if (repeat)
        start();
    else
        ExecuteWhat = nullptr;
}

TWorkTimer::TExecutionWork *TWorkTimer::TExecutionWorkList::AddWork(TExecuteWorkProcedure AExecuteWhat, int ADelay)
{
    auto &list = workList();
    // Must come before the loop, which dereferences each entry.
    list.removeIf([](const QPointer<TExecutionWork> &p) { return p.isNull(); });
    for (const auto &work : std::as_const(list)) {
        if (!work->ExecuteWhat) {
            work->ExecuteWhat = std::move(AExecuteWhat);
            work->setInterval(ADelay);
            work->start();
            return work;
        }
    }
    auto *work = new TExecutionWork(std::move(AExecuteWhat), ADelay);
    list.append(work);
    work->start();
    return work;
}

// Counts the timers that exist, idle ones included: after two calls queued one after the other,
// the second once the first was done, the result is 1.
int TWorkTimer::TExecutionWorkList::Count()
{
    auto &list = workList();
    list.removeIf([](const QPointer<TExecutionWork> &p) { return p.isNull(); });
    return int(list.size());
}

void RunDelayed(TWorkTimer::TExecuteWorkProcedure Proc, int Delay)
{
    TWorkTimer::TExecutionWorkList::AddWork(std::move(Proc), Delay);
}

void RunDelayed(TWorkTimer::TSimpleProcedure Proc, int Delay)
{
    // The explicit type selects the other overload; the wrapper ignores the repeat flag, so a
    // simple procedure runs once.
    RunDelayed(TWorkTimer::TExecuteWorkProcedure([p = std::move(Proc)](bool &) { p(); }), Delay);
}

// ---- Window placement ----------------------------------------------------------

namespace vx {

namespace {
// The fallback is used for a missing key as well as for a value that is no integer.
int readInt(QSettings &s, const QString &key, int fallback)
{
    const QVariant v = s.value(key);
    bool ok = false;
    const int value = v.toInt(&ok);
    return v.isValid() && ok ? value : fallback;
}
} // namespace

FormPlacement ReadFormPlacement(const QString &section, const FormPlacement &current)
{
    auto s = openSettings();
    s->beginGroup(section);
    FormPlacement p;
    p.showCmd = readInt(*s, QStringLiteral("ShowCmd"), current.showCmd);
    // PosRight and PosBottom hold the width and the height, not the right and bottom edges.
    // WriteFormPlacement stores them the same way, so both must change together.
    p.normal = QRect(readInt(*s, QStringLiteral("PosLeft"), current.normal.left()),
                     readInt(*s, QStringLiteral("PosTop"), current.normal.top()),
                     readInt(*s, QStringLiteral("PosRight"), current.normal.width()),
                     readInt(*s, QStringLiteral("PosBottom"), current.normal.height()));
    return p;
}

bool HasFormPosition(const QString &section)
{
    auto s = openSettings();
    s->beginGroup(section);
    return s->contains(QStringLiteral("PosLeft")) && s->contains(QStringLiteral("PosTop"));
}

void WriteFormPlacement(const QString &section, const FormPlacement &placement)
{
    auto s = openSettings();
    s->beginGroup(section);
    s->setValue(QStringLiteral("ShowCmd"), placement.showCmd);
    // In any other state the stored position is left alone, so the bounds last saved with showCmd
    // 0 survive.
    if (placement.showCmd == 0) {
        s->setValue(QStringLiteral("PosLeft"), placement.normal.left());
        s->setValue(QStringLiteral("PosTop"), placement.normal.top());
        s->setValue(QStringLiteral("PosRight"), placement.normal.width());
        s->setValue(QStringLiteral("PosBottom"), placement.normal.height());
    }
}

FormPlacement ClampFormPlacement(const FormPlacement &stored, const QList<ScreenArea> &screens)
{
    FormPlacement p = stored;
    if (p.showCmd != 2)
        p.showCmd = 0;
    if (screens.isEmpty())
        return p;
    QRect desktop;
    // The union is the bounding rectangle of all screens, so it may cover areas that no screen
    // shows.
    for (const ScreenArea &s : screens)
        desktop |= s.geometry;
    int left = p.normal.left();
    int top = p.normal.top();
    // A corner just past the edge still passes: with a desktop from 0 and 1920 wide, left 1920 is
    // kept here. No screen contains it, so the holder search below moves it.
    if (left < desktop.left() || left > desktop.left() + desktop.width())
        left = desktop.left();
    if (top < desktop.top() || top > desktop.top() + desktop.height())
        top = desktop.top();

    // The monitor that holds the window: the one containing its corner,
    // else the first one (and the corner moves onto its work area).
    const ScreenArea *holder = nullptr;
    for (const ScreenArea &s : screens)
        if (s.geometry.contains(left, top)) {
            holder = &s;
            break;
        }
    // Reached when the corner lies in a gap of the bounding rectangle. With screens of 1920x1080
    // at (0, 0) and 1280x720 at (1920, 0), the corner (2000, 900) is inside the union but on
    // neither screen.
    if (!holder) {
        holder = &screens.first();
        left = holder->available.left();
        top = holder->available.top();
    }
    // Limits the size to the holder's work area; the corner is not moved again.
    const int width = qMin(p.normal.width(), holder->available.width());
    const int height = qMin(p.normal.height(), holder->available.height());
    p.normal = QRect(left, top, width, height);
    return p;
}

} // namespace vx

// ---- Folders --------------------------------------------------------------------

namespace {
QMutex g_folderMutex;
QString g_dataFolder;

QString withSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString programFolder()
{
    // applicationDirPath needs an application object, so the current directory stands in before
    // one exists.
    return withSlash(QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath());
}
} // namespace

void GetDocumentsFolder(QString &Path)
{
    QString path = programFolder();
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The program folder stays in place when the system names no documents folder or it cannot be
    // created.
    if (!docs.isEmpty() && QDir().mkpath(docs))
        path = docs;
    Path = withSlash(path);
}

void GetDataFolder(QString &Path)
{
    QMutexLocker lock(&g_folderMutex);
    if (!g_dataFolder.isEmpty()) {
        Path = g_dataFolder;
        return;
    }
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) {
        base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (base.isEmpty())
            base = programFolder();
    }
    const QString folder = withSlash(base) + QStringLiteral("Orvanta/Vantrix 11/");
    // Cached only once the folder exists, so after a failure the next call tries again; the caller
    // gets the path either way.
    if (QDir().mkpath(folder))
        g_dataFolder = folder;
    Path = folder;
}

void ResetFolderCache()
{
    QMutexLocker lock(&g_folderMutex);
    g_dataFolder.clear();
}

void CreateAppDataFolder()
{
    // g_DocumentsPath must be set before this call, as both the folder and the ".hidden" file are
    // placed under it.
    const QString parent = withSlash(g_DocumentsPath);
    AppDataFolder = parent + QStringLiteral("AppData/");
    if (!QDir().mkpath(AppDataFolder))
        return;
    // File managers hide the names listed in a folder's ".hidden" file.
    QFile hidden(parent + QStringLiteral(".hidden"));
    QStringList names;
    if (hidden.open(QIODevice::ReadOnly | QIODevice::Text)) {
        names = QString::fromUtf8(hidden.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        hidden.close();
    }
    // Keeps repeated calls from adding the name again.
    if (names.contains(QStringLiteral("AppData")))
        return;
    if (hidden.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        // The last line may lack its line break, and "AppData" would then join it: "foo" becomes
        // "foo", "AppData" on two lines. If the break was there, this leaves an empty line, which
        // the reading above skips.
        if (hidden.size() > 0 && !names.isEmpty())
            hidden.write("\n");
        hidden.write("AppData\n");
    }
}

// ---- Event sounds -------------------------------------------------------------

QString EventSoundFile(int Index)
{
    if (g_SoundsDisabled || ScheduledMode || Index < 0 || Index >= g_Sounds.size())
        return QString();
    const QString entry = g_Sounds.at(Index).trimmed();
    if (entry.isEmpty())
        return QString();
    // A bare name such as "ding.wav" is looked up in MediaFolder, which must end with a separator
    // because none is added here.
    if (!entry.contains(QLatin1Char('/')) && !entry.contains(QLatin1Char('\\')))
        return MediaFolder + entry;
    return entry;
}

void PlaySoundFile(const QString &FileName)
{
    if (FileName.isEmpty())
        return;
    // Created on the first call and kept; if that fails, the null is kept too and later calls
    // return without a sound.
    static ca_context *context = [] {
        ca_context *c = nullptr;
        if (ca_context_create(&c) != CA_SUCCESS)
            return static_cast<ca_context *>(nullptr);
        ca_context_change_props(c, CA_PROP_APPLICATION_NAME, "Vantrix 11", nullptr);
        return c;
    }();
    if (!context)
        return;
    // Asynchronous; a file that cannot be played is simply not heard.
    ca_context_play(context, 0, CA_PROP_MEDIA_FILENAME, QFile::encodeName(FileName).constData(),
                    CA_PROP_CANBERRA_CACHE_CONTROL, "never", nullptr);
}

void PlayEventSound(quint8 Index)
{
    PlaySoundFile(EventSoundFile(Index));
}

int CheckedColumnWidth(int AStored)
{
    // Both limits are accepted: 20 and 1000 stay as they are, while 19 and 1001 give 200.
    return AStored < 20 || AStored > 1000 ? 200 : AStored;
}
