#include "platform/Settings.h"

#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "platform/TempFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QScopeGuard>
#include <QStandardPaths>

namespace vx {

QString userConfigFolder()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                           + QStringLiteral("/Orvanta"))
           + QLatin1Char('/');
}

QString settingsFilePath(const QString &productTitle)
{
    return userConfigFolder() + productTitle + QStringLiteral(".ini");
}

std::unique_ptr<QSettings> openSettings(const QString &productTitle)
{
    QDir().mkpath(userConfigFolder());
    return std::make_unique<QSettings>(settingsFilePath(productTitle), QSettings::IniFormat);
}

namespace {

// Values as a reader of the file gets them back (numbers come back as text).
bool sameStoredValue(const QVariant &written, const QVariant &read)
{
    return written == read || written.toString() == read.toString();
}

// Whether the INI file holds every key and value of settings: QSettings
// takes a short write for a complete one, so the file is read back afresh
// (through a second name: QSettings would answer from its cache).
bool holdsAll(const QSettings &settings, const QString &file)
{
    const QString alias = file + QStringLiteral(".check");
    QFile::remove(alias);
    if (!QFile::link(file, alias))
        return false;
    bool same = false;
    {
        QSettings read(alias, QSettings::IniFormat);
        const QStringList keys = settings.allKeys();
        same = read.status() == QSettings::NoError && read.allKeys().size() == keys.size();
        for (qsizetype i = 0; same && i < keys.size(); ++i)
            same = sameStoredValue(settings.value(keys[i]), read.value(keys[i]));
    }
    QFile::remove(alias);
    return same;
}

QByteArray readWhole(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read the settings file \"%1\": %2").arg(file, f.errorString()));
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read the settings file \"%1\": %2").arg(file, f.errorString()));
    return bytes;
}

void writeWhole(const QString &file, const QByteArray &bytes)
{
    saveFileSafely(file, [&bytes](QIODevice &out) { out.write(bytes); });
}

} // namespace

void updateSettings(const std::function<void(QSettings &)> &change, const QString &productTitle)
{
    const QString target = settingsFilePath(productTitle);
    QDir().mkpath(userConfigFolder());
    // The lock QSettings itself takes while it writes this file: the other
    // programs' writes wait for ours and ours for theirs.
    QLockFile lock(target + QStringLiteral(".lock"));
    if (!lock.tryLock(10000))
        throw Error(QStringLiteral("The settings file \"%1\" is in use by another program.")
                        .arg(QDir::toNativeSeparators(target)));

    // QSettings writes the new content into a private copy, which is checked
    // and then saved over the real file: the old file stays whole whatever fails.
    const QString work = createTempFile(QStringLiteral("settings"), QStringLiteral(".ini"));
    const auto cleanUp = qScopeGuard([&work] { QFile::remove(work); });
    // A settings file that is a link (kept with the user's other dotfiles)
    // stays one: its target is replaced.
    const QFileInfo info(target);
    const QString file = info.isSymLink() && !info.canonicalFilePath().isEmpty()
                             ? info.canonicalFilePath()
                             : target;
    if (QFileInfo::exists(file))
        writeWhole(work, readWhole(file));
    {
        QSettings settings(work, QSettings::IniFormat);
        change(settings);
        settings.sync();
        if (settings.status() != QSettings::NoError || !holdsAll(settings, work))
            throw Error(QStringLiteral("The settings could not be written completely (is the disk full?); "
                                       "\"%1\" was left as it was.")
                            .arg(QDir::toNativeSeparators(target)));
    }
    writeWhole(file, readWhole(work));
}

} // namespace vx
