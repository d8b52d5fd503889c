#include "platform/LockFile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// The file at path is still the one open as fd (not removed or replaced).
bool sameFile(int fd, const QByteArray &path)
{
    struct stat open {}, named {};
    if (::fstat(fd, &open) != 0 || ::stat(path.constData(), &named) != 0)
        return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

} // namespace

LockFile::LockFile(const QString &path) : m_path(path) {}

LockFile::~LockFile()
{
    unlock();
}

bool LockFile::tryLock()
{
    if (m_fd >= 0)
        return true;
    m_error.clear();
    const QByteArray name = QFile::encodeName(m_path);
    // A holder removes its file while it still holds it; whoever opened the
    // old file just before gets its lock on a name that is gone and must try
    // again on the new one. A short-lived probe (isHeld) may also stand in
    // the way for a moment, hence a few tries.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
        if (fd < 0) {
            m_error = QStringLiteral("Cannot create file \"%1\". %2")
                          .arg(QDir::toNativeSeparators(m_path), systemError(errno));
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            if (err == EWOULDBLOCK || err == EINTR) {
                m_error = QStringLiteral("Cannot create file \"%1\". The file is in use by another "
                                         "process.")
                              .arg(QDir::toNativeSeparators(m_path));
                ::usleep(2000);
                continue;
            }
            m_error = QStringLiteral("Cannot lock file \"%1\". %2")
                          .arg(QDir::toNativeSeparators(m_path), systemError(err));
            return false;
        }
        if (!sameFile(fd, name)) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_error.clear();
        return true;
    }
    if (m_error.isEmpty())
        m_error = QStringLiteral("Cannot lock file \"%1\".").arg(QDir::toNativeSeparators(m_path));
    return false;
}

void LockFile::unlock()
{
    if (m_fd < 0)
        return;
    const QByteArray name = QFile::encodeName(m_path);
    // Only our own file goes: one put there by someone else after ours was
    // removed from outside belongs to them.
    if (sameFile(m_fd, name))
        ::unlink(name.constData());
    ::close(m_fd);
    m_fd = -1;
}

bool LockFile::writeContent(const QByteArray &data, bool sync)
{
    if (m_fd < 0) {
        m_error = QStringLiteral("The lock is not held.");
        return false;
    }
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::pwrite(m_fd, data.constData() + done, size_t(data.size() - done),
                                   off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_error = QStringLiteral("Cannot write file \"%1\". %2")
                          .arg(QDir::toNativeSeparators(m_path), systemError(errno));
            return false;
        }
        done += n;
    }
    if (::ftruncate(m_fd, off_t(data.size())) != 0 || (sync && ::fsync(m_fd) != 0)) {
        m_error = QStringLiteral("Cannot write file \"%1\". %2")
                      .arg(QDir::toNativeSeparators(m_path), systemError(errno));
        return false;
    }
    return true;
}

bool LockFile::isHeld(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool held = false;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        held = errno == EWOULDBLOCK;
    ::close(fd); // drops the probe's shared lock at once
    return held;
}

} // namespace vx
