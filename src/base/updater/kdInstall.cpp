#include "updater/kdInstall.h"

#include "platform/Errors.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

struct ZipArchive
{
    zip_t *za = nullptr;
    ~ZipArchive()
    {
        if (za)
            zip_discard(za);
    }
};

// The entry's path relative to the folder, or an error text.
QString checkedEntryName(const QString &name, QString &error)
{
    const QStringList segments = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    if (segments.contains(QStringLiteral("..")) || !confinedPath(QStringLiteral("/x"), name)) {
        error = QStringLiteral("The archive entry \"%1\" points outside the database folder.").arg(name);
        return QString();
    }
    QString rel = QDir::cleanPath(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (rel == QLatin1String("."))
        rel.clear();
    return rel;
}

bool isLinkEntry(zip_t *za, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &system, &attributes) != 0)
        return false;
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

void extractEntry(zip_t *za, zip_uint64_t index, const QString &name, const QString &target)
{
    if (!QDir().mkpath(QFileInfo(target).path()))
        throw Error(QStringLiteral("Cannot create the folder for \"%1\".").arg(name));
    const int fd = ::open(QFile::encodeName(target).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        throw Error(QStringLiteral("Cannot unpack \"%1\". %2").arg(name, systemError()));
    zip_file_t *zf = zip_fopen_index(za, index, 0);
    if (!zf) {
        ::close(fd);
        throw Error(QStringLiteral("Cannot unpack \"%1\". %2").arg(name, QString::fromLocal8Bit(zip_strerror(za))));
    }
    char buffer[65536];
    QString error;
    for (;;) {
        const zip_int64_t got = zip_fread(zf, buffer, sizeof buffer);
        if (got < 0) {
            error = QString::fromLocal8Bit(zip_file_strerror(zf));
            break;
        }
        if (got == 0)
            break;
        for (zip_int64_t done = 0; done < got;) {
            const ssize_t w = ::write(fd, buffer + done, size_t(got - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                error = systemError();
                break;
            }
            done += w;
        }
        if (!error.isEmpty())
            break;
    }
    if (zip_fclose(zf) != 0 && error.isEmpty())
        error = QStringLiteral("The archive is damaged.");
    if (::fsync(fd) != 0 && error.isEmpty())
        error = systemError();
    if (::close(fd) != 0 && error.isEmpty())
        error = systemError();
    if (!error.isEmpty())
        throw Error(QStringLiteral("Cannot unpack \"%1\". %2").arg(name, error));
}

// Every existing part of rel below base must be a real folder, not a link.
void checkFolderChain(const QString &base, const QString &relFolder)
{
    QString path = base;
    for (const QString &segment : relFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + segment;
        struct stat st{};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return; // created below
        if (!S_ISDIR(st.st_mode))
            throw Error(QStringLiteral("\"%1\" in the database folder is not a folder.").arg(path));
    }
}

} // namespace

void InstallDatabaseArchive(const QString &ArchiveFile, const QString &DatabaseFolder)
{
    const QString base = QDir::cleanPath(DatabaseFolder);
    if (!QDir().mkpath(base))
        throw Error(QStringLiteral("Cannot create the folder %1.").arg(base));

    ZipArchive archive;
    int zipError = 0;
    archive.za = zip_open(QFile::encodeName(ArchiveFile).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &zipError);
    if (!archive.za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, zipError);
        const QString text = QString::fromLocal8Bit(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        throw Error(QStringLiteral("The archive \"%1\" cannot be read. %2").arg(QFileInfo(ArchiveFile).fileName(), text));
    }

    // 1. Everything goes to a staging folder beside the files it replaces.
    QTemporaryDir staging(base + QStringLiteral("/.update-XXXXXX"));
    if (!staging.isValid())
        throw Error(QStringLiteral("Cannot create a folder in %1. %2").arg(base, staging.errorString()));
    QStringList files, folders;
    const zip_int64_t count = zip_get_num_entries(archive.za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(archive.za, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            throw Error(QStringLiteral("The archive is damaged. %1").arg(QString::fromLocal8Bit(zip_strerror(archive.za))));
        const QString name = QString::fromUtf8(raw);
        if (isLinkEntry(archive.za, zip_uint64_t(i)))
            throw Error(QStringLiteral("The archive entry \"%1\" is a link.").arg(name));
        QString error;
        const QString rel = checkedEntryName(name, error);
        if (!error.isEmpty())
            throw Error(error);
        if (rel.isEmpty())
            continue;
        if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'))) {
            if (!QDir().mkpath(staging.path() + QLatin1Char('/') + rel))
                throw Error(QStringLiteral("Cannot create the folder for \"%1\".").arg(name));
            folders << rel;
            continue;
        }
        extractEntry(archive.za, zip_uint64_t(i), name, staging.path() + QLatin1Char('/') + rel);
        files << rel;
    }

    // 2. Nothing in the way: folders are real folders, files are not folders.
    for (const QString &rel : std::as_const(files)) {
        checkFolderChain(base, QFileInfo(rel).path() == QLatin1String(".") ? QString() : QFileInfo(rel).path());
        if (QFileInfo(base + QLatin1Char('/') + rel).isDir())
            throw Error(QStringLiteral("\"%1\" in the database folder is a folder.").arg(rel));
    }
    for (const QString &rel : std::as_const(folders))
        checkFolderChain(base, rel);

    // 3. The swap: each file replaces its namesake in one rename.
    for (const QString &rel : std::as_const(folders))
        if (!QDir().mkpath(base + QLatin1Char('/') + rel))
            throw Error(QStringLiteral("Cannot create the folder %1.").arg(base + QLatin1Char('/') + rel));
    for (const QString &rel : std::as_const(files)) {
        const QString target = base + QLatin1Char('/') + rel;
        if (!QDir().mkpath(QFileInfo(target).path())
            || std::rename(QFile::encodeName(staging.path() + QLatin1Char('/') + rel).constData(),
                           QFile::encodeName(target).constData())
                   != 0)
            throw Error(QStringLiteral("Cannot replace \"%1\". %2").arg(target, systemError()));
    }
}

} // namespace vx
