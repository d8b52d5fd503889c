/*
 * Installs a zip archive in three passes, ordered so that the risky work comes first. Entry names
 * are checked and contents written to a staging folder, the existing tree is then inspected for
 * obstacles, and the files are finally renamed into place. Both temporary folders lie inside the
 * database folder, so a move is normally a rename within one file system instead of a copy. Swap
 * is the journal of the last pass: it must record a step in time for undo() to reverse it.
 * Failures travel as vx::Error, and destructors close the archive and delete the temporary
 * folders.
 */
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

#include <vector>

namespace vx {

namespace {

// Reads errno at the moment of the call, so it has to run before another library call can
// overwrite the value.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Closes the archive on each way out of the install, exceptions included. zip_discard releases the
// handle without writing anything back.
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
    // The segments are tested before cleanPath runs, because cleanPath would fold "a/../b" into
    // "b" and hide the "..". Backslashes count as separators, so "a\..\b" is refused as well,
    // while a name such as "a..b" is one ordinary segment.
    const QStringList segments = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    if (segments.contains(QStringLiteral("..")) || !confinedPath(QStringLiteral("/x"), name)) {
        error = QStringLiteral("The archive entry \"%1\" points outside the database folder.").arg(name);
        return QString();
    }
    // Brings different spellings to one form: "./a//b/" becomes "a/b". An entry that means the
    // folder itself ends up empty without an error text, so the caller has to look at error before
    // it looks at the result.
    QString rel = QDir::cleanPath(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (rel == QLatin1String("."))
        rel.clear();
    return rel;
}

// Zip files made on Unix keep the file mode in the upper 16 bits of the external attributes. For a
// link with mode 0120777 the attributes are 0xA1FF0000; shifted and masked they give 0xA000, which
// is S_IFLNK.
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
    // O_EXCL makes a second entry with the same resulting path fail instead of overwriting the
    // first: "a/b" and "a//b" both lead to a/b. O_NOFOLLOW refuses a link as the last part of the
    // path.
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
        // write may accept fewer bytes than offered. If 65536 were read and 40000 written, the
        // next round sends the remaining 25536 from offset 40000.
        for (zip_int64_t done = 0; done < got;) {
            const ssize_t w = ::write(fd, buffer + done, size_t(got - done));
            if (w < 0) {
                // A signal interrupted the call before anything was written, so the same range is
                // tried again.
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
    // From here both handles are released whatever happened before, and the first error is the one
    // reported. A partly written file stays in the staging folder and is deleted with it.
    if (zip_fclose(zf) != 0 && error.isEmpty())
        error = QStringLiteral("The archive is damaged.");
    // The data is pushed to disk before the later rename, which would otherwise replace a good
    // file with one whose contents might not survive a crash.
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
    // lstat describes a link itself, so a link to a folder is refused here too; stat would follow
    // it and let files land outside the database folder. The base folder is not tested.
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

// std::rename replaces an existing target file, which QFile::rename would refuse. undo() depends
// on that to put an old file back over the new one.
bool renameFile(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// What the swap changed in the database folder, to be undone when it fails.
struct Swap
{
    struct Moved
    {
        QString target;
        QString old; // where the file it replaced waits; empty: there was none
    };
    std::vector<Moved> done;
    QStringList madeFolders; // in the order made

    // Creates base/rel and the folders above it that are missing.
    void makeFolder(const QString &base, const QString &rel)
    {
        // Goes down one level at a time instead of using mkpath, so that just the folders that
        // were missing are recorded. With "a/b" and an existing a, madeFolders gains only
        // base/a/b.
        QString path = base;
        for (const QString &segment : rel.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            path += QLatin1Char('/') + segment;
            if (QFileInfo(path).isDir())
                continue;
            if (!QDir().mkdir(path))
                throw Error(QStringLiteral("Cannot create the folder %1.").arg(path));
            madeFolders << path;
        }
    }

    // Each new file goes, each old one comes back, and the folders made for
    // them are removed again when empty. False when an old file could not
    // be put back.
    bool undo()
    {
        // Runs backwards through both lists, so inner folders go before the ones that hold them.
        // The rename stands before "&& restored" so that one failure does not keep the remaining
        // files from being put back. rmdir leaves a folder alone if it still has contents.
        bool restored = true;
        for (auto it = done.crbegin(); it != done.crend(); ++it) {
            if (it->old.isEmpty())
                QFile::remove(it->target);
            else
                restored = renameFile(it->old, it->target) && restored;
        }
        for (auto it = madeFolders.crbegin(); it != madeFolders.crend(); ++it)
            QDir().rmdir(*it);
        return restored;
    }
};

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
        // zip_open returns no archive on failure, just a code; a temporary error object turns that
        // code into text.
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
        // With this flag libzip guesses the stored encoding and returns UTF-8, which is why
        // fromUtf8 is right below.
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
        // The trailing separator that marks a folder is looked for in name, since rel has already
        // lost it.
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
        // QFileInfo gives "." as the path of a file at the top level, which becomes an empty chain
        // with nothing to check.
        checkFolderChain(base, QFileInfo(rel).path() == QLatin1String(".") ? QString() : QFileInfo(rel).path());
        if (QFileInfo(base + QLatin1Char('/') + rel).isDir())
            throw Error(QStringLiteral("\"%1\" in the database folder is a folder.").arg(rel));
    }
    for (const QString &rel : std::as_const(folders))
        checkFolderChain(base, rel);

    // 3. The swap: each file replaces its namesake in one rename. What it
    // replaces waits in a folder beside them until every file is in place,
    // so a swap that fails half-way puts the old database back.
    QTemporaryDir replaced(base + QStringLiteral("/.replaced-XXXXXX"));
    if (!replaced.isValid())
        throw Error(QStringLiteral("Cannot create a folder in %1. %2").arg(base, replaced.errorString()));
    const QString kept = replaced.path();
    Swap swap;
    try {
        for (const QString &rel : std::as_const(folders))
            swap.makeFolder(base, rel);
        for (const QString &rel : std::as_const(files)) {
            const QString target = base + QLatin1Char('/') + rel;
            const QString parent = QFileInfo(rel).path();
            swap.makeFolder(base, parent == QLatin1String(".") ? QString() : parent);
            if (DatabaseSwapHooks::BeforeFile)
                DatabaseSwapHooks::BeforeFile(rel);
            QString old;
            // exists() follows links and is false for a dangling one, so links are tested
            // separately. The rename then moves the link, not what it points to.
            if (QFileInfo(target).isSymLink() || QFileInfo::exists(target)) {
                old = kept + QLatin1Char('/') + rel;
                if (!QDir().mkpath(QFileInfo(old).path()) || !renameFile(target, old))
                    throw Error(QStringLiteral("Cannot replace \"%1\". %2").arg(target, systemError()));
            }
            // Recorded before the second rename: if that one fails, the old file has already left
            // its place and undo() must know where it waits.
            swap.done.push_back({target, old});
            if (!renameFile(staging.path() + QLatin1Char('/') + rel, target))
                throw Error(QStringLiteral("Cannot replace \"%1\". %2").arg(target, systemError()));
        }
    } catch (const Error &e) {
        if (swap.undo())
            throw;
        // Never lost: what could not be put back stays where it waited.
        replaced.setAutoRemove(false);
        throw Error(e.message() + QStringLiteral(" Not every replaced file could be put back; they are kept in %1.")
                                      .arg(QDir::toNativeSeparators(kept)));
    }
}

// Empty by default, which the swap reads as nothing to call.
std::function<void(const QString &)> DatabaseSwapHooks::BeforeFile;

} // namespace vx
