/*
 * Supplies the planner's surroundings: the main program beside it, the titles derived from that,
 * the data folder and task file, the stored settings and the autostart entry. The product title is
 * the link between them, as it selects both the settings and the data folder. The functions take
 * folder and title as arguments; the settings live in globals that LoadPlannerSettings fills and
 * SavePlannerSettings partly writes back.
 */
#include "taskplanner/ztTaskPlannerSettings.h"

#include "core/ztGlobals.h"
#include "platform/DesktopEntry.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStandardPaths>

namespace taskplanner {

bool g_UseCloseAsMinimize = true;

namespace {

const QString MainProgram = QStringLiteral("vantrix11");
const QString SecondMainProgram = QStringLiteral("zentrop11");

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

bool isProgram(const QString &path)
{
    const QFileInfo info(path);
    // Folders usually carry the execute permission as well, so isFile is needed to rule them out.
    return info.isFile() && info.isExecutable();
}

} // namespace

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString MainProgramPath(const QString &folder)
{
    const QString main = withSlash(folder) + MainProgram;
    if (isProgram(main))
        return main;
    const QString second = withSlash(folder) + SecondMainProgram;
    // When neither program is there, the first path is returned all the same, so the result is not
    // proof that the file exists.
    return isProgram(second) ? second : main;
}

QString ProductTitle(const QString &folder)
{
    // Only the first program is tested; a folder without it gets the second title, whether or not
    // the second program is present.
    return isProgram(withSlash(folder) + MainProgram) ? QStringLiteral("Vantrix 11")
                                                      : QStringLiteral("Zentrop! 11");
}

QString ApplicationTitle(const QString &folder)
{
    return ProductTitle(folder) + QStringLiteral(" Task Planner");
}

QString GetDataFolder(const QString &productTitle)
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The title is one level of the path, so a different title leads to a different folder and
    // another task file.
    const QString folder = withSlash(base) + QStringLiteral("Orvanta/") + productTitle + QLatin1Char('/');
    QDir().mkpath(folder);
    return folder;
}

QString TaskFileName(const QString &productTitle)
{
    return GetDataFolder(productTitle) + QStringLiteral("Tasks.xml");
}

void LoadPlannerSettings(const QString &productTitle)
{
    auto settings = vx::openSettings(productTitle);
    settings->beginGroup(QStringLiteral("Settings"));
    // A missing key leaves the global at its present value. The same holds below for an empty
    // theme and for a language that is not a number.
    const QVariant close = settings->value(QStringLiteral("g_UseCloseAsMinimize"));
    if (close.isValid())
        g_UseCloseAsMinimize = close.toBool();
    const QVariant theme = settings->value(QStringLiteral("g_Theme"));
    if (theme.isValid() && !theme.toString().isEmpty())
        g_Theme = theme.toString();
    bool ok = false;
    const int language = settings->value(QStringLiteral("g_Language")).toInt(&ok);
    if (ok)
        g_Language = language;
    settings->endGroup();
}

void SavePlannerSettings(const QString &productTitle)
{
    auto settings = vx::openSettings(productTitle);
    // Theme and language are read by LoadPlannerSettings but not written here.
    settings->setValue(QStringLiteral("Settings/g_UseCloseAsMinimize"), g_UseCloseAsMinimize);
    // QSettings holds changes back, so a write error shows in status only after sync.
    settings->sync();
    if (settings->status() != QSettings::NoError)
        throw vx::Error(QStringLiteral("The settings could not be written to \"%1\".")
                            .arg(QDir::toNativeSeparators(settings->fileName())));
}

QString AutostartFile(const QString &applicationTitle)
{
    // A desktop file's name is a D-Bus style name: letters, digits and '_'.
    QString name;
    // Each character outside ASCII letters and digits becomes one '_': "My App! 2" gives
    // "My_App__2". Titles that differ only in such characters share a file, and a changed title no
    // longer finds its old entry.
    for (const QChar c : applicationTitle)
        name += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QLatin1Char('_');
    return vx::autostartFolder() + QStringLiteral("/com.orvanta.") + name + QStringLiteral(".desktop");
}

bool IsAutostartEnabled(const QString &applicationTitle)
{
    return QFileInfo::exists(AutostartFile(applicationTitle));
}

void SetAutostart(bool enabled, const QString &program, const QString &applicationTitle)
{
    const QString file = AutostartFile(applicationTitle);
    if (!enabled) {
        // The existence test makes switching off twice harmless; only a file that is there and
        // cannot be removed is an error.
        if (QFileInfo::exists(file) && !QFile::remove(file))
            throw vx::Error(QStringLiteral("Cannot remove \"%1\".").arg(QDir::toNativeSeparators(file)));
        return;
    }
    // A program whose path an entry cannot hold ("=", a control character) is refused.
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n"
                                         "Terminal=false\nX-GNOME-Autostart-enabled=true\n")
                              .arg(vx::desktopEntryString(applicationTitle),
                                   vx::desktopExecValue(program, {QStringLiteral("/bg")}));
    // The autostart folder may not exist yet for this user. The entry text is built before this
    // step, so a refused program path leaves the disk untouched.
    if (!QDir().mkpath(QFileInfo(file).path()))
        throw vx::Error(QStringLiteral("Cannot create the folder \"%1\".")
                            .arg(QDir::toNativeSeparators(QFileInfo(file).path())));
    const QByteArray data = entry.toUtf8();
    vx::saveFileSafely(file, [&data](QIODevice &device) {
        if (device.write(data) != data.size())
            throw vx::Error(device.errorString());
    });
}

} // namespace taskplanner
