/*
 * Derives the projects folder from a chosen directory and moves a folder's contents to another
 * place. MoveFolderContents resolves both paths, refuses unsuitable targets and looks for clashes
 * before a FolderMover changes anything. The mover renames where it can, copies across file
 * systems and records its steps in lists. On an error or a stop by the progress callback, rollback
 * undoes the recorded steps; otherwise commit removes the originals of the copies. The lists and
 * counters are not reset, so a FolderMover is good for one run.
 */
#include "core/ztProjectsFolder.h"

#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace {

const QString kProductFolder = QStringLiteral("Vantrix 11");

QString withoutSlash(QString path)
{
    // The size test keeps the root "/" from becoming an empty path.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The absolute form of a path whose last parts may not exist yet, with the
// links of its existing part resolved.
QString resolvedPath(const QString &path)
{
    // Missing parts are set aside from the end until something exists, and are put back after the
    // links are resolved. If "/link" points to "/data", then "/link/a/b" gives "/data/a/b" even
    // before "a" exists.
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    while (!QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        // The root is its own parent, so the climb has to end here.
        if (info.path() == existing)
            break;
        missing.prepend(info.fileName());
        existing = info.path();
    }
    QString result = QFileInfo(existing).canonicalFilePath();
    if (result.isEmpty())
        result = existing;
    for (const QString &part : missing)
        result += QLatin1Char('/') + part;
    return QDir::cleanPath(result);
}

QFileInfoList entriesOf(const QString &dir)
{
    // Hidden and system entries count too, the latter including broken links; if they were passed
    // over, they would stay behind and keep the source folder from being removed.
    return QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                       | QDir::System,
                                   QDir::Name);
}

qint64 bytesOf(const QFileInfo &info)
{
    // Links are not followed, so a link to a parent folder cannot cause endless recursion and its
    // target's size is not counted.
    if (info.isSymLink())
        return 0;
    if (!info.isDir())
        return info.size();
    qint64 sum = 0;
    for (const QFileInfo &child : entriesOf(info.filePath()))
        sum += bytesOf(child);
    return sum;
}

// rename(2) that never replaces an existing entry; 0 or the error number.
int renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // These two codes mean that the flag is not supported. Other errors are final, including
    // EXDEV, which moveEntry needs to see in order to copy instead.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace form.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return EEXIST;
    return ::rename(f.constData(), t.constData()) == 0 ? 0 : errno;
}

class FolderMover
{
public:
    explicit FolderMover(const TMoveProgress &progress) : m_progress(progress) {}

    // Every clash of a file with something already at its place in the target.
    static void checkClashes(const QString &source, const QString &target)
    {
        for (const QFileInfo &entry : entriesOf(source)) {
            const QFileInfo there(target + QLatin1Char('/') + entry.fileName());
            // exists() follows links and is false for a dangling one, which still occupies the
            // name.
            if (!there.exists() && !there.isSymLink())
                continue;
            // Two real folders are merged, so only their contents can clash. A link to a folder is
            // treated like a file.
            if (entry.isDir() && !entry.isSymLink() && there.isDir() && !there.isSymLink()) {
                checkClashes(entry.filePath(), there.filePath());
                continue;
            }
            throw vx::Error(QStringLiteral("\"%1\" already exists.").arg(QDir::toNativeSeparators(there.filePath())));
        }
    }

    void run(const QString &source, const QString &target)
    {
        m_total = bytesOf(QFileInfo(source));
        // Gives the callback a chance to stop before the first change; it stands outside the try
        // because there is nothing to undo yet.
        report(0);
        try {
            if (!QFileInfo(target).isDir()) {
                createDirs(target);
            }
            mergeInto(source, target);
        } catch (...) {
            // The original exception is passed on after the undo, a stop by the callback included.
            rollback();
            throw;
        }
        commit(source);
    }

private:
    void report(qint64 bytes)
    {
        // Takes the bytes added since the last call, not the running total. A callback returning
        // false ends the move through the exception, which leads run to roll back.
        m_done += bytes;
        if (m_progress && !m_progress(m_done, m_total))
            throw vx::SilentAbort();
    }

    void createDirs(const QString &dir)
    {
        QStringList toMake;
        // Climbs to the nearest existing folder. Prepending puts parents first, as mkdir makes one
        // level at a time, and each folder is recorded at once so that a later failure still
        // removes it.
        for (QString d = dir; !QFileInfo::exists(d); d = QFileInfo(d).path()) {
            toMake.prepend(d);
            if (QFileInfo(d).path() == d)
                break;
        }
        for (const QString &d : toMake) {
            if (!QDir().mkdir(d))
                throw vx::Error(QStringLiteral("The folder \"%1\" cannot be created.").arg(QDir::toNativeSeparators(d)));
            m_createdDirs << d;
        }
    }

    void mergeInto(const QString &sourceDir, const QString &targetDir)
    {
        for (const QFileInfo &entry : entriesOf(sourceDir))
            moveEntry(entry, targetDir + QLatin1Char('/') + entry.fileName());
        m_emptiedDirs << sourceDir;
    }

    void moveEntry(const QFileInfo &entry, const QString &target)
    {
        const QString from = entry.filePath();
        const bool isDir = entry.isDir() && !entry.isSymLink();
        if (isDir && QFileInfo(target).isDir()) {
            mergeInto(from, target);
            return;
        }
        // Within one file system a rename moves the whole entry at once.
        const int error = renameNoReplace(from, target);
        if (error == 0) {
            // Recorded before the report, since report may throw and rollback must know of this
            // rename. The size is read at the target because the source path is gone by then.
            m_renamed << qMakePair(from, target);
            report(bytesOf(QFileInfo(target)));
            return;
        }
        // Only a move between file systems continues below, by copying. A folder is then created
        // and merged, and its files come back here one by one.
        if (error != EXDEV)
            throw vx::Error(QStringLiteral("\"%1\" cannot be moved: %2")
                                .arg(QDir::toNativeSeparators(from), qt_error_string(error)));
        if (isDir) {
            createDirs(target);
            mergeInto(from, target);
            return;
        }
        if (entry.isSymLink()) {
            if (!QFile::link(entry.symLinkTarget(), target))
                throw vx::Error(QStringLiteral("\"%1\" cannot be moved.").arg(QDir::toNativeSeparators(from)));
            m_createdFiles << target;
            m_copiedFiles << from;
            return;
        }
        copyFile(from, target);
        // The original is only noted here and stays in place until commit, so a rollback loses
        // nothing.
        m_copiedFiles << from;
    }

    // In pieces, so that a large file reports its progress and can be stopped.
    void copyFile(const QString &from, const QString &target)
    {
        QFile in(from);
        QFile out(target);
        auto fail = [&](const QFile &f) {
            throw vx::Error(QStringLiteral("\"%1\" cannot be moved: %2")
                                .arg(QDir::toNativeSeparators(from), f.errorString()));
        };
        if (!in.open(QIODevice::ReadOnly))
            fail(in);
        if (QFileInfo::exists(target) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            fail(out);
        // Noted only once the file has been newly created: rollback deletes what is listed, and a
        // file that was there before must not be among it.
        m_createdFiles << target;
        // One mebibyte, so a file of 2.5 MiB is reported in three pieces.
        constexpr qint64 kPiece = 1 << 20;
        while (!in.atEnd()) {
            const QByteArray piece = in.read(kPiece);
            if (piece.isEmpty() && in.error() != QFileDevice::NoError)
                fail(in);
            if (out.write(piece) != piece.size())
                fail(out);
            report(piece.size());
        }
        // Writes are buffered, so an error may show up only now; it has to surface before the
        // original is listed for removal.
        if (!out.flush())
            fail(out);
        out.close();
        out.setPermissions(in.permissions());
    }

    void rollback()
    {
        // Copies go first, then renamed entries return, and only then the created folders are
        // empty enough for rmdir. The reverse order takes inner folders before outer ones.
        for (auto it = m_createdFiles.crbegin(); it != m_createdFiles.crend(); ++it)
            QFile::remove(*it);
        for (auto it = m_renamed.crbegin(); it != m_renamed.crend(); ++it)
            renameNoReplace(it->second, it->first);
        for (auto it = m_createdDirs.crbegin(); it != m_createdDirs.crend(); ++it)
            QDir().rmdir(*it);
    }

    // Everything is in the target: the originals of copies and the emptied
    // folders go. What cannot be removed stays as a second copy.
    void commit(const QString &source)
    {
        for (const QString &file : m_copiedFiles)
            QFile::remove(file);
        // Listed as they were emptied: each folder after the folders inside it.
        for (const QString &dir : m_emptiedDirs)
            QDir().rmdir(dir);
        QDir().rmdir(source);
    }

    TMoveProgress m_progress;
    qint64 m_total = 0;
    qint64 m_done = 0;
    // Pairs of old and new path. Together with the two created lists they serve rollback, while
    // the copied and emptied lists name source paths for commit.
    QList<QPair<QString, QString>> m_renamed;
    QStringList m_createdDirs;
    QStringList m_createdFiles;
    QStringList m_copiedFiles;
    QStringList m_emptiedDirs;
};

} // namespace

QString ProjectsFolderForChoice(const QString &AChosen)
{
    const QString folder = withoutSlash(QDir::cleanPath(AChosen));
    // Choosing the product folder itself must not nest a second one inside it.
    if (QFileInfo(folder).fileName().compare(kProductFolder, Qt::CaseInsensitive) == 0)
        return folder;
    return (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + kProductFolder;
}

bool ProjectsFolderChanged(const QString &AField, const QString &ASetting)
{
    // An exact comparison: a different letter case or a trailing slash already counts as a change.
    return AField != ASetting;
}

void MoveFolderContents(const QString &ASource, const QString &ATarget, const TMoveProgress &AProgress)
{
    const QString source = resolvedPath(ASource);
    const QString target = resolvedPath(ATarget);
    if (!QFileInfo(source).isDir())
        throw vx::Error(QStringLiteral("The folder \"%1\" does not exist.").arg(QDir::toNativeSeparators(ASource)));
    // The added slash keeps a sibling apart: "/a/work2" does not lie inside "/a/work". Comparing
    // resolved paths also catches a target that leads into the source through a link.
    if (target == source || target.startsWith(source + QLatin1Char('/')))
        throw vx::Error(QStringLiteral("The folder \"%1\" cannot be moved into itself.")
                            .arg(QDir::toNativeSeparators(withoutSlash(ASource))));
    if (QFileInfo::exists(target) && !QFileInfo(target).isDir())
        throw vx::Error(QStringLiteral("\"%1\" is not a folder.").arg(QDir::toNativeSeparators(target)));
    // Runs over the whole tree first, so a clash is reported before anything has moved.
    if (QFileInfo(target).isDir())
        FolderMover::checkClashes(source, target);
    FolderMover(AProgress).run(source, target);
}
