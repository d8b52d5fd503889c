#include "platform/SafeSave.h"

#include "platform/Errors.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QImage>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kRandomLetters = 6;
constexpr char kTempSuffix[] = ".temp";

// Whether name is one of the temporary names createTemp makes for stem:
// "<stem>.", six of kLetters, ".temp".
bool isTempNameOf(const QByteArray &name, const QByteArray &stem)
{
    const qsizetype suffix = qsizetype(sizeof kTempSuffix) - 1;
    if (name.size() != stem.size() + 1 + kRandomLetters + suffix || !name.startsWith(stem)
        || name.at(stem.size()) != '.' || !name.endsWith(kTempSuffix))
        return false;
    for (int i = 0; i < kRandomLetters; ++i) {
        const char c = name.at(stem.size() + 1 + i);
        if (!std::strchr(kLetters, c) || c == '\0')
            return false;
    }
    return true;
}

// Removes the temporary files of stem that saves killed on the way left in
// the folder. A save under way holds a lock on its file: that one stays.
void removeLeftovers(const QString &folder, const QByteArray &stem)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    const int dfd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        if (!isTempNameOf(QByteArray(entry->d_name), stem))
            continue;
        // Regular files only: nothing else is opened, links are not followed.
        struct stat named{};
        if (::fstatat(dfd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
            continue;
        int fd = ::openat(dfd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            fd = ::openat(dfd, entry->d_name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened{};
        if (::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dfd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// Creates the temporary file (O_EXCL, like mkstemp) with the given mode and
// locks it for as long as the save runs.
int createTemp(const QString &folder, const QByteArray &stem, mode_t mode, QString &tempName)
{
    const QByteArray base = QFile::encodeName(folder) + '/' + stem + '.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray path = base;
        for (int i = 0; i < kRandomLetters; ++i)
            path += kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters) - 1)];
        path += kTempSuffix;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno != EEXIST)
                break;
            continue;
        }
        // Another save's clean-up may have taken the file before the lock:
        // then the name no longer leads to it, and another name is tried.
        struct stat opened{}, named{};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0
            && ::stat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev
            && opened.st_ino == named.st_ino) {
            tempName = QFile::decodeName(path);
            return fd;
        }
        ::close(fd);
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

void saveFileSafely(const QString &target, const std::function<void(QIODevice &)> &write, FileAccess access)
{
    const QByteArray targetPath = QFile::encodeName(target);
    struct stat st{};
    const bool targetExists = ::stat(targetPath.constData(), &st) == 0;
    // A file marked read-only is not replaced, even where the folder would allow it.
    if (targetExists && S_ISREG(st.st_mode) && !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        throw Error(QStringLiteral("Cannot write file \"%1\": the file is read-only.").arg(native(target)));
    // The new file keeps the old one's permissions (a private file stays
    // private) from its first byte on; a new one gets the usual ones.
    const bool ownerOnly = access == FileAccess::OwnerOnly;
    const mode_t mode = ownerOnly                               ? mode_t(0600)
                        : targetExists && S_ISREG(st.st_mode) ? (st.st_mode & 07777)
                                                              : mode_t(0666);

    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    const QByteArray stem = tempStem(info.fileName());
    removeLeftovers(folder, stem);
    QString tempName;
    const int fd = createTemp(folder, stem, mode & 0666, tempName);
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
    if ((targetExists || ownerOnly) && ::fchmod(fd, mode) != 0)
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
    // The lock lives as long as one descriptor of the file is open: this one
    // keeps it from the close to the rename.
    const int hold = ::dup(fd);
    const auto release = [hold] {
        if (hold >= 0)
            ::close(hold);
    };
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tempPath.constData());
        release();
        throw Error(QStringLiteral("Cannot write file \"%1\": %2").arg(native(target), systemText(err)));
    }
    // rename(2) replaces the target atomically: there is no moment without it.
    if (std::rename(tempPath.constData(), targetPath.constData()) != 0) {
        const int err = errno;
        release();
        throw Error(QStringLiteral("Cannot replace \"%1\": %2. The new content is in \"%3\".")
                        .arg(native(target), systemText(err), native(tempName)));
    }
    release();
    syncFolder(folder);
}

void copyFileSafely(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read file \"%1\": %2").arg(native(source), in.errorString()));
    saveFileSafely(target, [&in, &source](QIODevice &out) {
        QByteArray buffer(64 * 1024, Qt::Uninitialized);
        for (;;) {
            const qint64 n = in.read(buffer.data(), buffer.size());
            if (n < 0)
                throw Error(QStringLiteral("Cannot read file \"%1\": %2").arg(native(source), in.errorString()));
            // A failed write ends the copy; the save reports its cause.
            if (n == 0 || out.write(buffer.constData(), n) != n)
                return;
        }
    });
}

void saveImageSafely(const QImage &image, const QString &target, const char *format, int quality)
{
    // Encoded first, so that a picture that cannot be encoded is told apart
    // from a write that fails (which the save names with its cause).
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality))
        throw Error(QStringLiteral("The picture \"%1\" cannot be made.").arg(native(target)));
    saveFileSafely(target, [&bytes](QIODevice &out) { out.write(bytes); });
}

} // namespace vx
