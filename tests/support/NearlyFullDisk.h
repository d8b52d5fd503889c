#pragma once
// A folder in which writes run short, as on a nearly full disk. When the
// process may mount (root, as in CI) the folder becomes a small tmpfs that a
// filler file fills up to the room asked for: the real thing. Otherwise the
// size of files this process writes is limited instead (RLIMIT_FSIZE), which
// gives writes the same short, failing ends. Unmounted (or the limit lifted)
// when the object goes.
#include <QByteArray>
#include <QString>

#include <functional>
#include <sys/resource.h>

namespace vx::test {

class NearlyFullDisk
{
public:
    // folder: an empty folder, created when missing.
    explicit NearlyFullDisk(const QString &folder);
    ~NearlyFullDisk();
    NearlyFullDisk(const NearlyFullDisk &) = delete;
    NearlyFullDisk &operator=(const NearlyFullDisk &) = delete;

    bool isTmpfs() const { return m_mounted; }
    QString folder() const { return m_folder; }
    // From now on about `room` more bytes fit (tmpfs: in the whole folder;
    // otherwise: in any one file the process writes).
    void leaveRoom(qint64 room);
    // Room again for everything.
    void release();
    // The system's text for the failure a write then meets.
    QString errorText() const;
    // No new file can be made in the folder from now on (tmpfs: mounted
    // read-only; otherwise: no write right, which binds all but root).
    // False when that cannot be done here.
    bool makeReadOnly();
    QString readOnlyErrorText() const;

private:
    QString m_folder;
    bool m_mounted = false;
    bool m_limited = false;
    bool m_readOnly = false;
    rlimit m_savedLimit{};
    void (*m_savedSignal)(int) = nullptr;
};

// The message of the vx::Error that write raises; empty when it raises none
// (a write that failed and was taken for done).
QString errorOf(const std::function<void()> &write);

} // namespace vx::test
