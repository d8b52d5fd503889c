#include "web/ztRobotsFile.h"

#include <QStringDecoder>
#include <QUrl>

namespace {

// A field name of an HTTP-style line: one or more token characters.
bool isToken(const QString &AName)
{
    if (AName.isEmpty())
        return false;
    static const QString extra = QStringLiteral("!#$%&'*+-.^_`|~");
    for (const QChar c : AName) {
        const char16_t u = c.unicode();
        const bool alnum = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        if (!alnum && !extra.contains(c))
            return false;
    }
    return true;
}

bool isSitemapAddress(const QString &AValue)
{
    const QUrl url(AValue, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("file"))
        return url.isValid();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && url.isValid()
           && !url.host().isEmpty();
}

} // namespace

void TZTRobotsFile::Parse(const QStringList &ALines)
{
    m_items.clear();
    m_errorCount = 0;
    qsizetype group = -1; // the exclusion element lines go to, -1: none open
    for (const QString &raw : ALines) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) {
            group = -1;
            continue;
        }
        if (line.startsWith(QLatin1Char('#'))) {
            TZTRobotsElement comment;
            comment.ElementType = reComment;
            comment.Value = line;
            m_items << comment;
            continue;
        }
        if (line.startsWith(QLatin1String("SITEMAP:"), Qt::CaseInsensitive)) {
            TZTRobotsElement sitemap;
            sitemap.ElementType = reSitemap;
            QString value = line.mid(line.indexOf(QLatin1Char(':')) + 1);
            const qsizetype hash = value.indexOf(QLatin1Char('#'));
            if (hash >= 0) {
                sitemap.Comment = value.mid(hash + 1).trimmed();
                value.truncate(hash);
            }
            sitemap.Value = value.trimmed();
            if (!isSitemapAddress(sitemap.Value))
                ++m_errorCount;
            m_items << sitemap;
            continue;
        }
        if (line.startsWith(QLatin1String("USER-AGENT:"), Qt::CaseInsensitive)
            || line.startsWith(QLatin1String("DISALLOW:"), Qt::CaseInsensitive)) {
            if (group < 0) {
                TZTRobotsElement exclusion;
                exclusion.ElementType = reExclusion;
                m_items << exclusion;
                group = m_items.size() - 1;
            }
            m_items[group].Records << line;
            continue;
        }
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        const QString name = colon < 0 ? QString() : line.left(colon).trimmed();
        if (!isToken(name)) {
            ++m_errorCount;
            continue;
        }
        TZTRobotsElement custom;
        custom.ElementType = reCustom;
        custom.Name = name;
        custom.Value = line.mid(colon + 1).trimmed();
        m_items << custom;
    }
}

QString DecodeRobotsText(const QByteArray &ABytes)
{
    QByteArray bytes = ABytes;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}
