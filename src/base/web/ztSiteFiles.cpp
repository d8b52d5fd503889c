#include "web/ztSiteFiles.h"

#include "platform/Paths.h"
#include "web/ThisAndThat.h"

#include <QFileInfo>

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
        const bool plain = c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-')
                           || c == QLatin1Char('_');
        name += plain ? c : QLatin1Char('_');
    }
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("temp.htm");
    const auto path = vx::confinedPath(AFolder, name);
    return path ? *path : AFolder + QStringLiteral("/temp.htm");
}
