#pragma once
// Lock files: a file whose exclusive flock is the lock. The lock is held as
// long as the handle is open, so a file left behind by a crashed run is stale
// and blocks nobody; the next holder takes it over and rewrites it. A second
// handle fails to take it, in this process as in any other. The handle is
// never inherited by programs started from this one.
#include <QByteArray>
#include <QString>

namespace vx {

class LockFile
{
public:
    explicit LockFile(const QString &path);
    ~LockFile(); // unlocks, removing the file
    LockFile(const LockFile &) = delete;
    LockFile &operator=(const LockFile &) = delete;

    const QString &path() const { return m_path; }

    // Creates the file when missing and takes the lock without waiting.
    // False when someone else holds it or the file cannot be made; the
    // reason is in errorString(). Nothing of the other holder is touched.
    bool tryLock();
    bool isLocked() const { return m_fd >= 0; }
    // Removes the file (while still holding it, so no one else can lose a
    // fresh lock to the removal) and closes the handle. Removal errors are
    // ignored. Does nothing when not locked.
    void unlock();

    // Replaces the file's content while locked; flushed to disk when sync.
    bool writeContent(const QByteArray &data, bool sync = true);
    QString errorString() const { return m_error; }

    // Whether some handle, in any process, holds the lock on path now. A
    // missing file and a stale one are not held.
    static bool isHeld(const QString &path);

private:
    QString m_path;
    int m_fd = -1;
    QString m_error;
};

} // namespace vx
