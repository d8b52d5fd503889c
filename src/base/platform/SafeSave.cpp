#include "platform/SafeSave.h"

#include "platform/Errors.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace vx {

QString tempSaveName(const QString &target)
{
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = target.lastIndexOf(QLatin1Char('.'));
    QString temp = dot > slash + 1 ? target.left(dot) + QStringLiteral(".temp")
                                   : target + QStringLiteral(".temp");
    if (temp == target)
        temp = target + QStringLiteral(".temp");
    return temp;
}

void saveFileSafely(const QString &target, const std::function<void(QIODevice &)> &write,
                    const QString &tempName)
{
    const QFileDevice::Permissions writeBits =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    const bool targetExists = QFile::exists(target);
    const QFileDevice::Permissions targetPermissions =
        targetExists ? QFile::permissions(target) : QFileDevice::Permissions();
    // A file marked read-only is not replaced, even where the folder would allow it.
    if (targetExists && !(targetPermissions & writeBits))
        throw Error(QStringLiteral("Cannot write file \"%1\": the file is read-only.")
                        .arg(QDir::toNativeSeparators(target)));

    QFile temp(tempName);
    if (!temp.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(QStringLiteral("Cannot create file \"%1\". %2")
                        .arg(QDir::toNativeSeparators(tempName), temp.errorString()));
    try {
        write(temp);
        if (!temp.flush() || ::fsync(temp.handle()) != 0)
            throw Error(QStringLiteral("Cannot write file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(tempName), temp.errorString()));
    } catch (...) {
        temp.close();
        QFile::remove(tempName);
        throw;
    }
    // The new file keeps the old one's permissions (a private file stays private).
    if (targetExists)
        temp.setPermissions(targetPermissions);
    temp.close();
    if (temp.error() != QFileDevice::NoError) {
        QFile::remove(tempName);
        throw Error(QStringLiteral("Cannot write file \"%1\". %2")
                        .arg(QDir::toNativeSeparators(tempName), temp.errorString()));
    }
    // rename(2) replaces the target atomically: there is no moment without it.
    if (std::rename(QFile::encodeName(tempName).constData(),
                    QFile::encodeName(target).constData()) != 0) {
        const int err = errno;
        throw Error(QStringLiteral("Cannot replace \"%1\": %2. The new content is in \"%3\".")
                        .arg(QDir::toNativeSeparators(target),
                             QString::fromLocal8Bit(std::strerror(err)),
                             QDir::toNativeSeparators(tempName)));
    }
}

} // namespace vx
