/*
 * Vets text before it is used in a path: one function joins it to a base folder and refuses a
 * result outside, the other accepts only the braced GUID form.
 */
#include "platform/Paths.h"

#include <QDir>
#include <QRegularExpression>

namespace vx {

std::optional<QString> confinedPath(const QString &base, const QString &relative)
{
    if (base.isEmpty() || base.contains(QChar(0)) || relative.contains(QChar(0)))
        return std::nullopt;
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (rel.startsWith(QLatin1Char('/')))
        return std::nullopt;
    if (rel.size() >= 2 && rel[1] == QLatin1Char(':') && rel[0].isLetter())
        return std::nullopt;

    const QString root = QDir::cleanPath(base);
    const QString joined = QDir::cleanPath(root + QLatin1Char('/') + rel);
    // An empty relative path, or one like "a/..", resolves to the base itself and counts as
    // inside.
    if (joined == root)
        return joined;
    // The closing slash keeps siblings out: with base "/a/b", "../bc" gives "/a/bc", which starts
    // with "/a/b" but not with "/a/b/".
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (!joined.startsWith(prefix))
        return std::nullopt;
    return joined;
}

bool IsGuid(const QString &text)
{
    // Whole text only: "$" would also match before a final line break.
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral(
        "\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}")));
    return text.size() == 38 && re.match(text).hasMatch();
}

} // namespace vx
