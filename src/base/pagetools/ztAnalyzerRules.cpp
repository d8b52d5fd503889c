/*
 * Turns raw text into the forms the analyzer stores, compares or proposes. Two addresses match
 * when AnalyzerCanonicalURL gives the same text for both, so whatever it normalises decides what
 * counts as one page. The path of a local copy is built from the URL step by step, and a step that
 * fails gives an empty string. The functions share no state.
 */
#include "pagetools/ztAnalyzerRules.h"

#include "platform/Paths.h"
#include "web/ThisAndThat.h"

#include <QDir>

QString AnalyzerCanonicalURL(const QString &AURL)
{
    const QString trimmed = AURL.trimmed();
    const QString canonical = CanonicalizeURL(trimmed, ICU_DECODE | ICU_NO_ENCODE);
    vx::UrlParts parts;
    if (!vx::crackUrl(canonical, parts, false) || parts.isFile())
        return canonical;
    QString result = parts.scheme + QStringLiteral("://");
    if (!parts.userName.isEmpty())
        result += parts.userName + (parts.password.isEmpty() ? QString() : QLatin1Char(':') + parts.password)
                  + QLatin1Char('@');
    result += parts.host.toLower();
    if (parts.explicitPort && parts.port != parts.defaultPort())
        result += QLatin1Char(':') + QString::number(parts.port);
    QString path = parts.urlPath;
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    return result + path;
}

bool SameAnalyzerURL(const QString &A, const QString &B)
{
    return AnalyzerCanonicalURL(A) == AnalyzerCanonicalURL(B);
}

QStringList CleanKeywordLines(const QStringList &ALines)
{
    QStringList result;
    for (const QString &line : ALines) {
        const QString t = line.trimmed();
        if (!t.isEmpty() && !result.contains(t))
            result << t;
    }
    return result;
}

QString AnalyzerLocalCopy(const QString &AFolder, const QString &AURL, const QString &ADefaultPage)
{
    vx::UrlParts parts;
    if (AFolder.isEmpty() || !vx::crackUrl(AURL, parts, false))
        return {};
    // The query and fragment name no file; escapes are decoded only after
    // they are cut off, so that an encoded '?' stays part of the name.
    QString path = vx::percentDecode(parts.urlPath.left(parts.urlPath.size() - parts.extraInfo.size()));
    // Done before the tests below, so that a path ending in a backslash also counts as a folder
    // and gets the default page.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        path += ADefaultPage.isEmpty() ? QStringLiteral("index.html") : ADefaultPage;
    // With a leading slash the path would read as absolute instead of relative to AFolder.
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    // An escape such as "%0A" has become a real control character by now.
    for (const QChar c : std::as_const(path))
        if (c.unicode() < 0x20)
            return {};
    const std::optional<QString> confined = vx::confinedPath(AFolder, path);
    // A name that comes back to the folder itself names no file in it.
    if (!confined || *confined == QDir::cleanPath(AFolder))
        return {};
    return *confined;
}

QString ExportFileTitle(const QString &APageCaption, const QString &AReportCaption)
{
    // The test is for a substring: "Links" with the report caption "Link" stays "Links".
    if (AReportCaption.isEmpty() || APageCaption.contains(AReportCaption))
        return APageCaption;
    return APageCaption + QLatin1Char(' ') + AReportCaption;
}
