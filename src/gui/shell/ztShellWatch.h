#pragma once
// A watcher of one folder that calls OnChange (on the GUI thread) when the
// folder changes: files added, removed or renamed, and, with the write
// filter, files written in place. Saves that replace a file through a
// temporary file and a rename show up as name changes of the folder. A
// burst of changes is reported once.
#include <QObject>
#include <QString>

#include <functional>

class QFileSystemWatcher;
class QTimer;

class TZTShellChangeNotifier : public QObject
{
    Q_OBJECT
public:
    enum TNotifyFilter {
        nfFileNameChange = 1,
        nfDirNameChange = 2,
        nfAttributeChange = 4,
        nfSizeChange = 8,
        nfWriteChange = 16,
        nfSecurityChange = 256,
    };

    explicit TZTShellChangeNotifier(QObject *parent = nullptr);
    ~TZTShellChangeNotifier() override;

    QString Root() const { return FRoot; }
    // Watches the new folder from now on (no change when only the letter case differs).
    void SetRoot(const QString &ARoot);
    bool WatchSubTree() const { return FWatchSubTree; }
    void SetWatchSubTree(bool AValue);
    int NotifyFilters() const { return FNotifyFilters; }
    void SetNotifyFilters(int AValue);
    // Setting it starts the watching.
    void SetOnChange(std::function<void()> AOnChange);

    // Nothing while OnChange is unset; a folder that cannot be watched
    // leaves it inactive.
    void Start();
    void Stop();
    bool Active() const { return FWatcher != nullptr; }

private:
    void Rearm();
    void Changed();

    QString FRoot = QStringLiteral("/");
    bool FWatchSubTree = true;
    int FNotifyFilters = nfFileNameChange | nfDirNameChange;
    std::function<void()> FOnChange;
    QFileSystemWatcher *FWatcher = nullptr;
    QTimer *FCoalesce;
};
