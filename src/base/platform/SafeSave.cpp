#include "platform/SafeSave.h"

#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

QString systemText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Writes into a file descriptor through a buffer of its own and remembers
// the first failure, so that no short write goes unnoticed (the callers'
// write functions need not check what each write returns).
class CheckedFile : public QIODevice
{
public:
    explicit CheckedFile(int fd) : m_fd(fd) { QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    // 0 when every byte so far reached the file.
    int error() const { return m_error; }
    bool flushBuffer()
    {
        if (!m_error && !m_buffer.isEmpty() && writeOut(m_buffer.constData(), m_buffer.size()))
            m_buffer.clear();
        return m_error == 0;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        if (m_error)
            return -1;
        if (m_buffer.size() + len > kBufferSize && !flushBuffer())
            return -1;
        if (len >= kBufferSize)
            return writeOut(data, len) ? len : -1;
        m_buffer.append(data, len);
        return len;
    }

private:
    static constexpr qint64 kBufferSize = 64 * 1024;

    bool writeOut(const char *data, qint64 len)
    {
        while (len > 0) {
            const ssize_t n = ::write(m_fd, data, size_t(len));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_error = n < 0 ? errno : ENOSPC;
                setErrorString(systemText(m_error));
                return false;
            }
            data += n;
            len -= n;
        }
        return true;
    }

    int m_fd;
    int m_error = 0;
    QByteArray m_buffer;
};

// The target's name in the temporary name, short enough that the whole
// stays within the system's limit for one name.
QByteArray tempStem(const QString &fileName)
{
    constexpr qsizetype kMaxStem = 200;
    QString stem = fileName;
    while (QFile::encodeName(stem).size() > kMaxStem)
        stem.chop(1);
    return QFile::encodeName(stem);
}

// Creates the temporary file (O_EXCL, like mkstemp) with the given mode.
int createTemp(const QString &folder, const QString &fileName, mode_t mode, QString &tempName)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const QByteArray base = QFile::encodeName(folder) + '/' + tempStem(fileName) + '.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray path = base;
        for (int i = 0; i < 6; ++i)
            path += kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters) - 1)];
        path += ".temp";
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            tempName = QFile::decodeName(path);
            return fd;
        }
        if (errno != EEXIST)
            break;
    }
    return -1;
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void saveFileSafely(const QString &target, const std::function<void(QIODevice &)> &write)
{
    const QByteArray targetPath = QFile::encodeName(target);
    struct stat st{};
    const bool targetExists = ::stat(targetPath.constData(), &st) == 0;
    // A file marked read-only is not replaced, even where the folder would allow it.
    if (targetExists && S_ISREG(st.st_mode) && !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        throw Error(QStringLiteral("Cannot write file \"%1\": the file is read-only.").arg(native(target)));
    // The new file keeps the old one's permissions (a private file stays
    // private) from its first byte on; a new one gets the usual ones.
    const mode_t mode = targetExists && S_ISREG(st.st_mode) ? (st.st_mode & 07777) : 0666;

    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    QString tempName;
    const int fd = createTemp(folder, info.fileName(), mode & 0666, tempName);
    if (fd < 0)
        throw Error(QStringLiteral("Cannot create a file in \"%1\" to save \"%2\": %3")
                        .arg(native(folder), native(target), systemText(errno)));
    const QByteArray tempPath = QFile::encodeName(tempName);
    const auto fail = [&](int err) {
        ::close(fd);
        ::unlink(tempPath.constData());
        return Error(QStringLiteral("Cannot write file \"%1\": %2").arg(native(target), systemText(err)));
    };
    // The umask may have taken bits the target has.
    if (targetExists && ::fchmod(fd, mode) != 0)
        throw fail(errno);

    CheckedFile out(fd);
    try {
        write(out);
    } catch (...) {
        ::close(fd);
        ::unlink(tempPath.constData());
        throw;
    }
    if (!out.flushBuffer())
        throw fail(out.error());
    if (::fsync(fd) != 0)
        throw fail(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tempPath.constData());
        throw Error(QStringLiteral("Cannot write file \"%1\": %2").arg(native(target), systemText(err)));
    }
    // rename(2) replaces the target atomically: there is no moment without it.
    if (std::rename(tempPath.constData(), targetPath.constData()) != 0) {
        const int err = errno;
        throw Error(QStringLiteral("Cannot replace \"%1\": %2. The new content is in \"%3\".")
                        .arg(native(target), systemText(err), native(tempName)));
    }
    syncFolder(folder);
}

} // namespace vx
