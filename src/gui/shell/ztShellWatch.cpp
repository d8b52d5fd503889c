/*
 * Turns bursts of file system events into single calls of FOnChange. Watcher signals reach
 * Changed, which restarts a timer; when the timer runs out, Rearm brings the watched paths up to
 * date and the callback runs. FWatcher exists only while watching is on, so it doubles as the
 * active state. Changing the root or a filter while active rebuilds it.
 */
#include "shell/ztShellWatch.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace {
// Saves come as several events (temporary file, rename): one report for all.
constexpr int kCoalesceMs = 100;
} // namespace

TZTShellChangeNotifier::TZTShellChangeNotifier(QObject *parent) : QObject(parent), FCoalesce(new QTimer(this))
{
    FCoalesce->setSingleShot(true);
    FCoalesce->setInterval(kCoalesceMs);
    connect(FCoalesce, &QTimer::timeout, this, [this] {
        // Rearming comes first, so files that have just appeared are already watched when the
        // callback reads the folder.
        Rearm();
        if (FOnChange)
            FOnChange();
    });
    Start();
}

TZTShellChangeNotifier::~TZTShellChangeNotifier()
{
    Stop();
}

void TZTShellChangeNotifier::SetRoot(const QString &ARoot)
{
    if (ARoot.compare(FRoot, Qt::CaseInsensitive) == 0)
        return;
    // While inactive the path is merely stored, and a later Start or SetOnChange uses it.
    FRoot = ARoot;
    if (Active())
        Start();
}

void TZTShellChangeNotifier::SetWatchSubTree(bool AValue)
{
    FWatchSubTree = AValue;
    if (Active())
        Start();
}

void TZTShellChangeNotifier::SetNotifyFilters(int AValue)
{
    FNotifyFilters = AValue;
    if (Active())
        Start();
}

void TZTShellChangeNotifier::SetOnChange(std::function<void()> AOnChange)
{
    FOnChange = std::move(AOnChange);
    if (!Active())
        Start();
}

void TZTShellChangeNotifier::Start()
{
    Stop();
    if (!FOnChange || !QFileInfo(FRoot).isDir())
        return;
    FWatcher = new QFileSystemWatcher(this);
    connect(FWatcher, &QFileSystemWatcher::directoryChanged, this, &TZTShellChangeNotifier::Changed);
    connect(FWatcher, &QFileSystemWatcher::fileChanged, this, &TZTShellChangeNotifier::Changed);
    Rearm();
    if (FWatcher->directories().isEmpty())
        Stop();
}

void TZTShellChangeNotifier::Stop()
{
    // Drops a report still waiting, so a restart on another folder does not deliver one for the
    // old folder.
    FCoalesce->stop();
    delete FWatcher;
    FWatcher = nullptr;
}

void TZTShellChangeNotifier::Rearm()
{
    if (!FWatcher)
        return;
    // Builds the list of paths to watch and applies only the difference to the watcher. Subfolders
    // count one level down. With /a and /a/x watched and /a and /a/y wanted, /a/x is removed and
    // /a/y added.
    QStringList wanted{FRoot};
    const QDir root(FRoot);
    if (FWatchSubTree)
        for (const QString &sub : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            wanted << root.filePath(sub);
    // Files replaced by a rename are new files: watch what is there now.
    if (FNotifyFilters & (nfWriteChange | nfSizeChange | nfAttributeChange))
        for (const QString &file : root.entryList(QDir::Files))
            wanted << root.filePath(file);
    const QStringList watched = FWatcher->files() + FWatcher->directories();
    QStringList gone, fresh;
    for (const QString &p : watched)
        if (!wanted.contains(p))
            gone << p;
    for (const QString &p : wanted)
        if (!watched.contains(p))
            fresh << p;
    if (!gone.isEmpty())
        FWatcher->removePaths(gone);
    if (!fresh.isEmpty())
        FWatcher->addPaths(fresh);
}

void TZTShellChangeNotifier::Changed()
{
    // Starting a running timer begins its wait anew: events at 0, 40 and 90 ms give one report at
    // about 190 ms.
    FCoalesce->start();
}
