/*
 * Makes writes into a folder fail in one of two ways, chosen in the constructor: as root a small
 * tmpfs is mounted on the folder and leaveRoom fills it; without root, or when the mount fails,
 * leaveRoom lowers the process's file size limit. m_mounted records the choice, and the other
 * methods branch on it. release undoes leaveRoom and runs first in leaveRoom and in the
 * destructor, so each call starts from the full room.
 */
#include "NearlyFullDisk.h"

#include "platform/Errors.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace vx::test {

namespace {
const char *kFiller = "/.filler";
constexpr qint64 kTmpfsBytes = 512 * 1024;
} // namespace

NearlyFullDisk::NearlyFullDisk(const QString &folder) : m_folder(QDir::cleanPath(folder))
{
    QDir().mkpath(m_folder);
    if (::geteuid() == 0) {
        const QByteArray options = "size=" + QByteArray::number(kTmpfsBytes) + ",mode=0700";
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", 0,
                            options.constData())
                    == 0;
    }
}

NearlyFullDisk::~NearlyFullDisk()
{
    release();
    if (m_readOnly && !m_mounted)
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // MNT_DETACH takes the folder out of the tree even while a file in it is still open; a plain
    // unmount would then fail as busy.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

void NearlyFullDisk::leaveRoom(qint64 room)
{
    release();
    if (m_mounted) {
        const QByteArray filler = QFile::encodeName(m_folder + QLatin1String(kFiller));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        static const QByteArray block(4096, 'f');
        qint64 size = 0;
        for (;;) {
            // A write that only partly fits returns a short count, which still goes into size; the
            // next one fails and ends the loop.
            const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
            if (n <= 0)
                break;
            size += n;
        }
        // Give back whole pages: tmpfs counts in pages.
        const qint64 page = ::sysconf(_SC_PAGESIZE);
        // Rounds up: with pages of 4096 bytes, room 5000 gives back 8192 and room 0 gives back
        // nothing.
        const qint64 back = (room + page - 1) / page * page;
        if (::ftruncate(fd, off_t(std::max<qint64>(0, size - back))) != 0)
            ::perror("ftruncate");
        ::close(fd);
        return;
    }
    ::getrlimit(RLIMIT_FSIZE, &m_savedLimit);
    m_savedSignal = std::signal(SIGXFSZ, SIG_IGN); // a failing write, not a killed process
    rlimit limit = m_savedLimit;
    // Only the soft limit drops. The hard limit stays, so release may raise the soft one again
    // without privileges.
    limit.rlim_cur = rlim_t(room);
    m_limited = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

void NearlyFullDisk::release()
{
    if (m_mounted)
        QFile::remove(m_folder + QLatin1String(kFiller));
    // Without this check, a call before any leaveRoom would apply the zeroed m_savedLimit.
    if (m_limited) {
        ::setrlimit(RLIMIT_FSIZE, &m_savedLimit);
        std::signal(SIGXFSZ, m_savedSignal);
        m_limited = false;
    }
}

QString NearlyFullDisk::errorText() const
{
    // A full tmpfs fails with ENOSPC, a write past the size limit with EFBIG.
    return QString::fromLocal8Bit(std::strerror(m_mounted ? ENOSPC : EFBIG));
}

bool NearlyFullDisk::makeReadOnly()
{
    if (m_mounted)
        m_readOnly = ::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs",
                             MS_REMOUNT | MS_RDONLY, nullptr)
                     == 0;
    else if (::geteuid() != 0)
        m_readOnly = QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner);
    return m_readOnly;
}

QString NearlyFullDisk::readOnlyErrorText() const
{
    return QString::fromLocal8Bit(std::strerror(m_mounted ? EROFS : EACCES));
}

QString errorOf(const std::function<void()> &write)
{
    try {
        write();
    } catch (const vx::Error &e) {
        return e.message();
    }
    return {};
}

} // namespace vx::test
