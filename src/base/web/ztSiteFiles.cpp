/*
 * Derives local file names from page addresses and makes temporary files for site content.
 * LocalCopyFileName takes the name from OpenWithFileName, replaces unusual characters and lets
 * vx::confinedPath place it in the folder; NewLocalCopyFile and UniqueFileName work independently
 * of it.
 */
#include "web/ztSiteFiles.h"

#include "core/ztGlobals.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "web/ThisAndThat.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

QString OpenWithFileName(const QString &AURL, const QString &ADefaultPage)
{
    QString name = StripURLParams(ExtractURLFileName(AURL, ADefaultPage));
    name = name.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".htm");
    return name;
}

QString LocalCopyFileName(const QString &AFolder, const QString &AURL, const QString &ADefaultPage)
{
    QString name;
    for (const QChar c : OpenWithFileName(AURL, ADefaultPage)) {
        // Letters and digits of any script stay, other characters become "_": "my page.htm" gives
        // "my_page.htm".
        const bool plain = c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-')
                           || c == QLatin1Char('_');
        name += plain ? c : QLatin1Char('_');
    }
    // Without its leading dots a name cannot be ".." or a hidden file; ".htaccess" becomes
    // "htaccess".
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("temp.htm");
    const auto path = vx::confinedPath(AFolder, name);
    return path ? *path : AFolder + QStringLiteral("/temp.htm");
}

QString NewLocalCopyFile(const QString &ASuffix)
{
    static const QRegularExpression plain(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9]{1,8}")));
    const QString suffix = plain.match(ASuffix).hasMatch() ? ASuffix : QStringLiteral("html");
    QTemporaryFile file(QDir(TempFolder).filePath(QStringLiteral("sitefile_XXXXXX.") + suffix));
    // The file must outlive this object, so removing it is left to whoever receives the name.
    file.setAutoRemove(false);
    if (!file.open())
        throw vx::Error(QStringLiteral("Cannot create a file in \"%1\": %2").arg(TempFolder, file.errorString()));
    return file.fileName();
}

QString UniqueFileName(const QString &AFolder, const QString &AName, QStringList &AUsed)
{
    const QFileInfo info(AName);
    const QString base = info.completeBaseName(), suffix = info.suffix();
    QString name = AName;
    // Only AUsed is consulted, not the disk. A second "a.b.html" becomes "a.b_2.html", because the
    // base name reaches to the last dot.
    for (int n = 2; AUsed.contains(name, Qt::CaseInsensitive); ++n)
        name = base + QStringLiteral("_%1").arg(n) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    AUsed << name;
    return QDir(AFolder).filePath(name);
}
