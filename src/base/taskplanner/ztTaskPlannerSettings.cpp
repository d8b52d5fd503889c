#include "taskplanner/ztTaskPlannerSettings.h"

#include "core/ztGlobals.h"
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
    return info.isFile() && info.isExecutable();
}

// A string value of a desktop entry: backslash, line breaks and tabs escaped.
QString desktopString(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

// One word of an Exec value before the string escapes: always quoted, with
// the four characters that stay special inside quotes escaped; '%' doubled
// so that no field code is read.
QString execWord(const QString &word)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : word) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
        out += c;
    }
    return out + QLatin1Char('"');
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
    return isProgram(second) ? second : main;
}

QString ProductTitle(const QString &folder)
{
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
    settings->setValue(QStringLiteral("Settings/g_UseCloseAsMinimize"), g_UseCloseAsMinimize);
    settings->sync();
    if (settings->status() != QSettings::NoError)
        throw vx::Error(QStringLiteral("The settings could not be written to \"%1\".")
                            .arg(QDir::toNativeSeparators(settings->fileName())));
}

QString AutostartFile(const QString &applicationTitle)
{
    // A desktop file's name is a D-Bus style name: letters, digits and '_'.
    QString name;
    for (const QChar c : applicationTitle)
        name += (c.isLetterOrNumber() && c.unicode() < 128) ? c : QLatin1Char('_');
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
           + QStringLiteral("autostart/com.orvanta.") + name + QStringLiteral(".desktop");
}

bool IsAutostartEnabled(const QString &applicationTitle)
{
    return QFileInfo::exists(AutostartFile(applicationTitle));
}

QString DesktopExecValue(const QString &program, const QStringList &arguments)
{
    QStringList words{execWord(program)};
    for (const QString &a : arguments)
        words << execWord(a);
    return desktopString(words.join(QLatin1Char(' ')));
}

void SetAutostart(bool enabled, const QString &program, const QString &applicationTitle)
{
    const QString file = AutostartFile(applicationTitle);
    if (!enabled) {
        if (QFileInfo::exists(file) && !QFile::remove(file))
            throw vx::Error(QStringLiteral("Cannot remove \"%1\".").arg(QDir::toNativeSeparators(file)));
        return;
    }
    // The entry cannot name a program whose path holds '=' (nor a NUL).
    if (program.contains(QLatin1Char('=')) || program.contains(QChar(0)))
        throw vx::Error(QStringLiteral("The program \"%1\" cannot be started with the session: its path "
                                       "contains a character a desktop entry does not allow.")
                            .arg(QDir::toNativeSeparators(program)));
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n"
                                         "Terminal=false\nX-GNOME-Autostart-enabled=true\n")
                              .arg(desktopString(applicationTitle),
                                   DesktopExecValue(program, {QStringLiteral("/bg")}));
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
