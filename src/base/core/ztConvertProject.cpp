#include "core/ztConvertProject.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <sys/stat.h>

namespace vx {

namespace {

QString &folderOverride()
{
    static QString folder;
    return folder;
}

using ConvertSIT = bool (*)(const char *, const char *);

} // namespace

QString converterFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QCoreApplication::applicationDirPath();
}

void setConverterFolder(const QString &folder)
{
    folderOverride() = folder;
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa {}, sb {};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0
        && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // One does not exist yet: the same file only when the names resolve alike.
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath())
           == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

ConvertResult convertOldProject(const QString &oldFile, const QString &newFile)
{
    if (sameFile(oldFile, newFile))
        return ConvertResult::SameFile;
    // A full path: the library search path (LD_LIBRARY_PATH, the system's
    // folders) is never consulted.
    const QString path = QDir(converterFolder()).absoluteFilePath(QString::fromLatin1(kConverterLibrary));
    if (!QFileInfo(path).isFile())
        return ConvertResult::LibraryMissing;
    QLibrary library(path);
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load())
        return ConvertResult::LibraryMissing;
    const auto convert = reinterpret_cast<ConvertSIT>(library.resolve("ConvertSIT"));
    ConvertResult result = ConvertResult::LibraryMissing;
    if (convert) {
        const QByteArray from = QFile::encodeName(QFileInfo(oldFile).absoluteFilePath());
        const QByteArray to = QFile::encodeName(QFileInfo(newFile).absoluteFilePath());
        result = convert(from.constData(), to.constData()) ? ConvertResult::Converted
                                                            : ConvertResult::Failed;
    }
    library.unload();
    return result;
}

} // namespace vx
