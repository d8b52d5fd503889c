/*
 * Picks a per-user folder, makes sure its mode admits only this user and creates temporary files
 * there, throwing when the chosen folder fails the checks instead of trying another.
 */
#include "platform/TempFiles.h"

#include "platform/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {
// lstat does not follow a link, so a link to a directory fails here; mode 0700 passes, while 0750
// leaves 050 under the mask and is refused.
bool usableRuntimeDir(const QByteArray &dir)
{
    struct stat st {};
    if (dir.isEmpty() || dir[0] != '/' || ::lstat(dir.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}
} // namespace

void ensurePrivateFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        throw Error(QStringLiteral("Cannot create the folder \"%1\".").arg(folder));
    const QByteArray path = QFile::encodeName(folder);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        throw Error(QStringLiteral("The folder \"%1\" is not a private folder of this user.").arg(folder));
    // Only the mode is repaired, and only after the ownership check: an own folder with 0755
    // becomes 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        throw Error(QStringLiteral("Cannot restrict the access to \"%1\".").arg(folder));
}

QString privateTempFolder()
{
    QString folder;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (usableRuntimeDir(runtime)) {
        folder = QFile::decodeName(runtime) + QStringLiteral("/vantrix11");
    } else {
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                 + QStringLiteral("/Orvanta/Vantrix 11/tmp");
    }
    // A runtime dir ending in '/' gives a double slash, which cleanPath folds.
    folder = QDir::cleanPath(folder);
    ensurePrivateFolder(folder);
    return folder + QLatin1Char('/');
}

QString createTempFile(const QString &prefix, const QString &suffix)
{
    QTemporaryFile file(privateTempFolder() + prefix + QStringLiteral("XXXXXX") + suffix);
    // The object dies at the return; without this it would delete the file whose name is handed
    // out.
    file.setAutoRemove(false);
    if (!file.open())
        throw Error(QStringLiteral("Cannot create a temporary file: %1").arg(file.errorString()));
    return file.fileName();
}

} // namespace vx
