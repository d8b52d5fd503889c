/*
 * Reads backlinks from text and CSV files into new items that stay apart from the project's list.
 * File lines come from LoadBacklinkFileLines; ImportText or ImportCSV turns them into items
 * through take, which rejects invalid, known and repeated addresses. Take finally hands the
 * collection to the caller. Webmaster console downloads go another way and yield plain addresses
 * instead of items.
 */
#include "offpage/ztBackLinksImport.h"

#include "core/ztIniFile.h"
#include "offpage/ztBackLinksAnalyzer.h"
#include "offpage/ztBackLinksList.h"
#include "platform/Errors.h"
#include "platform/StringLists.h"
#include "web/ThisAndThat.h"
#include "web/ztSiteMapTypes.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

QStringList LoadBacklinkFileLines(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw vx::Error(QStringLiteral("Cannot open \"%1\": %2").arg(AFileName, f.errorString()));
    QString text = vx::decodeTextBytes(f.readAll());
    // CR LF must be replaced before the single CR, or each such line end would become two and
    // leave an empty line between.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Drops the one empty piece after a final line end: "a", "b" and a line end give two lines,
    // not three. An empty file gives no lines, while further blank lines at the end are kept.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QChar BacklinkSplitChar(const QString &AField, QChar ADefault)
{
    // A field of nothing but blanks counts as empty and gives the default.
    const QString t = AField.trimmed();
    return t.isEmpty() ? ADefault : t.front();
}

QStringList SplitBacklinkFields(const QString &ALine, QChar ADelimiter, QChar AQualifier)
{
    // The same rules as the delimited text of string lists.
    return vx::fromDelimitedText(ALine, ADelimiter, AQualifier);
}

TBacklinkImport::TBacklinkImport(std::function<bool(const QString &)> AKnown) : m_known(std::move(AKnown)) {}

TBacklinkImport::~TBacklinkImport() = default;

TXMLUrlItem *TBacklinkImport::take(const QString &AURL)
{
    // An empty AKnown function is allowed; then only the items taken so far are checked for
    // duplicates.
    if (AURL.isEmpty() || !IsValidURL(AURL) || (m_known && m_known(AURL)))
        return nullptr;
    for (const auto &item : m_items)
        if (item->Loc.compare(AURL, Qt::CaseInsensitive) == 0)
            return nullptr;
    auto item = std::make_unique<TXMLUrlItem>();
    item->SetLoc(AURL);
    item->Source = bsManual;
    m_items.push_back(std::move(item));
    // The pointer outlives growth of the vector, since the vector moves the owning pointers and
    // not the items.
    return m_items.back().get();
}

int TBacklinkImport::ImportText(const QStringList &ALines)
{
    int taken = 0;
    for (const QString &line : ALines) {
        // Blanks and control characters at both ends.
        qsizetype a = 0, b = line.size();
        while (a < b && line[a].unicode() <= 32)
            ++a;
        while (b > a && line[b - 1].unicode() <= 32)
            --b;
        if (take(line.mid(a, b - a)))
            ++taken;
    }
    return taken;
}

int TBacklinkImport::ImportCSV(const QStringList &ALines, bool AFieldNames, QChar ADelimiter, QChar AQualifier,
                               const QList<int> &AMapping)
{
    int taken = 0;
    // Finds the field assigned to a list column. Null covers a mapping too short for the column,
    // an entry of -1 and a row with too few fields. With the mapping {2, -1}, column 0 reads the
    // third field and column 1 nothing. The pointer reaches into the row's fields and is valid for
    // that row only.
    const auto field = [&](const QStringList &fields, int column) -> const QString * {
        if (column >= AMapping.size())
            return nullptr;
        const int f = AMapping[column];
        return f >= 0 && f < fields.size() ? &fields[f] : nullptr;
    };
    for (qsizetype l = AFieldNames ? 1 : 0; l < ALines.size(); ++l) {
        const QStringList fields = SplitBacklinkFields(ALines[l], ADelimiter, AQualifier);
        if (fields.isEmpty())
            continue;
        const QString *url = field(fields, bcBacklink);
        // The address decides first: without an acceptable one, the rest of the row is ignored.
        TXMLUrlItem *item = url ? take(*url) : nullptr;
        if (!item)
            continue;
        ++taken;
        if (const QString *v = field(fields, bcStatus))
            item->StatusDesc = *v;
        if (const QString *v = field(fields, bcTargets))
            item->Target = *v;
        if (const QString *v = field(fields, bcAnchorTexts))
            item->AncorText = *v;
        if (const QString *v = field(fields, bcAttributes))
            item->Robots = *v;
        if (const QString *v = field(fields, bcIPAddress))
            item->IPAddress = *v;
        if (const QString *v = field(fields, bcPageRank)) {
            bool ok = false;
            // Read with the user's decimal sign, so "3,5" is 3.5 under a German locale. Text that
            // is no number gives 0.
            const double pr = QLocale().toDouble(v->trimmed(), &ok);
            item->PageRank = ok ? pr : 0;
        }
        if (const QString *v = field(fields, bcServerLocation))
            item->CountryCode = *v;
    }
    return taken;
}

std::vector<std::unique_ptr<TXMLUrlItem>> TBacklinkImport::Take()
{
    // The collection is left empty and usable. Later duplicates of the items handed over are
    // caught only if AKnown reports them.
    return std::exchange(m_items, {});
}

QStringList WebmasterConsoleURLs(const QStringList &ALines)
{
    QStringList urls;
    for (qsizetype l = 1; l < ALines.size(); ++l) {
        const QString &line = ALines[l];
        // Chosen line by line: a semicolon separates only where the line has no comma, so a line
        // holding both is split at commas.
        const QChar delimiter = line.contains(QLatin1Char(';')) && !line.contains(QLatin1Char(','))
                                    ? QLatin1Char(';')
                                    : QLatin1Char(',');
        const QStringList fields = SplitBacklinkFields(line, delimiter, QLatin1Char('"'));
        // Addresses are returned unchecked and with repeats; here only empty ones are dropped.
        if (!fields.isEmpty() && !fields.first().isEmpty())
            urls << fields.first();
    }
    return urls;
}
