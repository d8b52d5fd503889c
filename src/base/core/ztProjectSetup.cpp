/*
 * Turns addresses, typed lists and list files into project names, file paths and cleaned lines.
 * Naming runs as a chain: an address yields a local folder or a host, SafeFileName makes that
 * usable as a file name, and FreeProjectFile searches for a form of it not yet taken. The list
 * functions split at separators, trim the parts and drop the empty ones. No results are kept
 * between calls, so they can be called in any order.
 */
#include "core/ztProjectSetup.h"

#include "core/ztProjectFiles.h"
#include "core/ztProjectLock.h"
#include "core/ztUtilsText.h"
#include "web/ThisAndThat.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace vx {

// Replacing comes before trimming, and "_" is not trimmed: " a/b. " gives "a_b" and "/" gives "_",
// while "..." leaves nothing and yields the fallback. The fallback is returned as passed, without
// this cleaning.
QString SafeFileName(const QString &text, const QString &fallback)
{
    static const QString special = QStringLiteral("/\\:*?\"<>|");
    QString name;
    name.reserve(text.size());
    for (const QChar c : text)
        name += c.unicode() < 0x20 || c.unicode() == 0x7f || special.contains(c) ? QLatin1Char('_') : c;
    qsizetype a = 0, b = name.size();
    const auto trimmable = [](QChar c) { return c.isSpace() || c == QLatin1Char('.'); };
    while (a < b && trimmable(name.at(a)))
        ++a;
    while (b > a && trimmable(name.at(b - 1)))
        --b;
    name = name.mid(a, b - a);
    return name.isEmpty() ? fallback : name;
}

QString LocalFileOfURL(const QString &url)
{
    const QString t = url.trimmed();
    if (!t.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QString();
    const QUrl u(t);
    return u.isLocalFile() ? u.toLocalFile() : QString();
}

QString LocalFolderOfURL(const QString &url)
{
    const QString file = LocalFileOfURL(url);
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

QString ProjectBaseName(const QString &url)
{
    const QString folder = LocalFolderOfURL(url);
    if (!folder.isEmpty())
        return SafeFileName(QFileInfo(folder).fileName());
    return SafeFileName(ExtractHostName(url));
}

QString FreeProjectFile(const QString &folder, const QString &base)
{
    return firstFreeName(folder, [&base](int n) {
        return (n == 1 ? base : formatMessage(QStringLiteral("%s (%d)"), {base, QString::number(n)}))
               + QStringLiteral(".sit");
    });
}

QString ProposeProjectName(const QString &folder, const QString &base)
{
    // Host names contain dots, so only the last suffix may go: "example.com.sit" gives
    // "example.com", where baseName() would cut it to "example".
    return QFileInfo(FreeProjectFile(folder, base)).completeBaseName();
}

void AddToInputHistory(QStringList &history, const QString &text)
{
    AddToMRU(history, text, kInputHistoryMax);
}

QStringList KeywordFileLines(const QString &text)
{
    QString t = text;
    // Only one kind of separator is used: "a,b;c" gives "a" and "b;c". It is turned into a line
    // break, so the text's own line breaks split as well.
    if (t.contains(QLatin1Char(',')))
        t.replace(QLatin1Char(','), QLatin1Char('\n'));
    else if (t.contains(QLatin1Char(';')))
        t.replace(QLatin1Char(';'), QLatin1Char('\n'));
    QStringList lines;
    for (const QString &line : t.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString k = line.trimmed();
        if (!k.isEmpty())
            lines << k;
    }
    return lines;
}

QStringList DelimitedListLines(const QString &value)
{
    QStringList lines;
    for (const QString &part : value.split(QLatin1Char(';'))) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            lines << t;
    }
    return lines;
}

QString JoinDelimitedList(const QStringList &lines)
{
    QStringList parts;
    for (const QString &line : lines)
        parts << DelimitedListLines(line);
    // A line that itself holds ";" is split first, so "a; b" followed by a blank line gives "a;b".
    return parts.join(QLatin1Char(';'));
}

bool ContainsText(const QStringList &list, const QString &text)
{
    return list.contains(text, Qt::CaseInsensitive);
}

QString LanguageEngineName(int language)
{
    switch (language) {
    case 1:
        return QStringLiteral("Google");
    case 2:
        return QStringLiteral("Google (DE)");
    case 3:
        return QStringLiteral("Google (FR)");
    case 4:
        return QStringLiteral("Google (ES)");
    default:
        return QString();
    }
}

QString CleanBulkURLLine(const QString &line)
{
    QString t = line;
    // Removing before trimming also catches the blank in "a.com ;".
    t.remove(QLatin1Char(';'));
    t.remove(QLatin1Char(','));
    return t.trimmed();
}

QStringList BulkURLsFromFile(const QStringList &fileLines, const QStringList &editorLines)
{
    QStringList added, hosts;
    for (const QString &raw : fileLines) {
        const QString line = raw.trimmed();
        if (!IsValidURL(line))
            continue;
        const QString url = CanonicalizeURL(line, urlDecode | urlNoEncode);
        const QString host = ExtractHostName(url);
        // The host test covers this file only: of two pages on one host the first is taken, yet a
        // host already in the editor may gain another page. Editor lines are compared as they
        // stand, not canonicalised.
        if (editorLines.contains(url, Qt::CaseInsensitive) || added.contains(url, Qt::CaseInsensitive)
            || hosts.contains(host, Qt::CaseInsensitive))
            continue;
        added << url;
        hosts << host;
    }
    return added;
}

} // namespace vx
