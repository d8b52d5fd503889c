/*
 * Joins stored single reports into one general HTML report and can turn that into a PDF. Each
 * entry's kind and number give a file name; the "report_content" division of that file is cut out
 * and stacked below a summary table, and a TReporter callback puts the stack into the report
 * template. The HTML way ends there. The PDF way goes on to derive a second style sheet from the
 * blue one with the PDF font settings, and rewrites the report to use it. Both call
 * PrepareReportFiles before writing the report.
 */
#include "analysis/ztGeneralReportBuilder.h"

#include "core/rprtr.h"
#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "web/HTMLParser.h"
#include "web/ThisAndThat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// A row holds the start of a kind's file names and the key of its caption. The row's position is
// the kind's number, so kind 3 is the third row, "submission_"; inserting a row in the middle
// would give later numbers another meaning.
struct Kind
{
    const char *Prefix;
    const char *NameKey;
};

// Kind n is kKinds[n - 1].
constexpr Kind kKinds[kGeneralReportKinds] = {
    {"analysis_", "IDS_51"},    {"ranking_", "IDS_53"},       {"submission_", "IDS_55"},
    {"seo_", "IDS_54"},         {"linkchecker_", "IDS_56"},   {"htmlvalidator_", "IDS_57"},
    {"loadtime_", "IDS_58"},    {"shrinker_", "IDS_59"},      {"backlinks_", "IDS_60"},
    {"sitescanner_", "IDS_61"}, {"pagerank_", "IDS_62"},      {"duplicates_", "IDS_65"},
};

// Guards the index kind - 1: kinds count from 1, so 0 would reach in front of the table.
bool validKind(int kind)
{
    return kind >= 1 && kind <= kGeneralReportKinds;
}

// The PDF settings go into the second sheet, so reports that link the first keep their look.
const QString kBlueSheet = QStringLiteral("template_blue.css");
const QString kPdfSheet = QStringLiteral("template_blue_custom1.css");

} // namespace

QString GeneralReportPrefix(int kind)
{
    return validKind(kind) ? QLatin1String(kKinds[kind - 1].Prefix) : QString();
}

QString GeneralReportKindName(int kind)
{
    return validKind(kind) ? GeneralReportText(QLatin1String(kKinds[kind - 1].NameKey)) : QString();
}

QString GeneralReportText(const QString &key)
{
    return FormKeyText(QStringLiteral("frmGeneralReport"), key);
}

// Kind 2 with number 15 gives "ranking_15.html" in the folder. The result is empty for an unknown
// kind or a number below 1; whether the file exists is not tested here.
QString GeneralReportEntryFile(const QString &folder, const TGeneralReportEntry &entry)
{
    if (!validKind(entry.Kind) || entry.N <= 0)
        return {};
    return QDir(folder).filePath(GeneralReportPrefix(entry.Kind) + QString::number(entry.N) + QStringLiteral(".html"));
}

QString GeneralReportEntryCaption(const TGeneralReportEntry &entry)
{
    return GeneralReportKindName(entry.Kind) + QStringLiteral(" - ") + ReportNumberCaption(entry.N);
}

// ---- Combined body -------------------------------------------------------------

namespace {

QString tx(const char *key)
{
    return GeneralReportText(QLatin1String(key));
}

// The "report_content" division of a stored report with its tags; empty when
// it has none. vx::Error when the file cannot be read.
QString reportContent(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw vx::Error(QStringLiteral("Cannot read \"%1\": %2")
                            .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(file.readAll());
    THTMLParser parser;
    parser.Parse(text);
    TTagNodeList found;
    parser.Tree()->GetTagsByParam(QStringLiteral("div"), &found, QStringLiteral("report_content"),
                                  QStringLiteral("id"));
    // Only the first matching division is used, even if the report has several.
    return found.Count() > 0 ? found[0]->OuterHTML() : QString();
}

} // namespace

QString BuildGeneralReportBody(const TZTProject *project, const QString &folder,
                               const QList<TGeneralReportEntry> &entries)
{
    QStringList lines;
    lines << QStringLiteral("<h1>%1</h1>").arg(tx("IDS_16"));
    lines << QStringLiteral("<h4>%1</h4>").arg(tx("IDS_4"));
    lines << QStringLiteral("<TABLE class=summary>  <TBODY>");
    lines << QStringLiteral("  <TR><TD class=\"spalteName\">%1:</TD><TD>%2</TD></TR>")
                 .arg(tx("IDS_7"), ReportDateTimeText(vx::Now()));
    // Without a project the table holds just the date row.
    if (project) {
        // Both values go into one arg call, so a "%2" inside the first is not filled by the
        // second.
        lines << QStringLiteral("<TR><TD class=\"spalteName\">%1:</TD><TD>%2</TD></TR>")
                     .arg(tx("IDS_9"), ReportLink(project->URL, project->URL));
        lines << QStringLiteral("<TR><TD class=\"spalteName\">%1:</TD><TD>%2</TD></TR>")
                     .arg(tx("IDS_11"), ReportEscape(project->Title));
        lines << QStringLiteral("<TR><TD class=\"spalteName\">%1:</TD><TD>%2</TD></TR>")
                     .arg(tx("IDS_13"), ReportEscape(project->DescriptionShort));
        lines << QStringLiteral("<TR><TD class=\"spalteName\">%1:</TD><TD>%2</TD></TR>")
                     .arg(tx("IDS_15"), ReportEscape(project->PrimaryEngines));
    }
    lines << QStringLiteral("</table>");

    // Reports appear in the order of the list, and an entry listed twice appears twice.
    for (const TGeneralReportEntry &entry : entries) {
        const QString file = GeneralReportEntryFile(folder, entry);
        if (file.isEmpty())
            continue;
        // The catch sits inside the loop, so an unreadable report leaves its error text in its
        // place and the others still follow.
        try {
            const QString content = reportContent(file);
            if (content.isEmpty())
                continue;
            // Added only once the content is known, so a report without content or with a read
            // error leaves no lone heading. The caption is escaped; the content is already HTML
            // and goes in as it is.
            lines << QStringLiteral("<h2>%1</h2>").arg(ReportEscape(GeneralReportEntryCaption(entry)));
            lines << content;
        } catch (const vx::Error &e) {
            lines << QStringLiteral("<p>") + ReportEscape(e.message()) + QStringLiteral("</p>");
        }
    }
    QString out;
    for (const QString &line : lines) {
        out += line;
        out += QLatin1String("\r\n");
    }
    // Applied to the joined text, so project fields, captions and stored contents all pass through
    // it before writeGeneralReport hands them to the reporter as the answer to a tag.
    return NeutraliseReportTags(out);
}

// ---- Generation ----------------------------------------------------------------

namespace {

// Returns the path of the written file, which PrepareGeneralPDF reads back and edits.
QString writeGeneralReport(TZTProject *project, const QString &folder, const QList<TGeneralReportEntry> &entries)
{
    const QString file =
        QDir(folder).filePath(QStringLiteral("general_%1.html").arg(vx::reportMinuteNumber(vx::Now())));
    TReportTagAnswers shared(project);
    TReporter reporter;
    reporter.SetResName(QStringLiteral("ANALYSIS_REPORT"));
    reporter.SetResTypeName(QStringLiteral("HTML"));
    reporter.SetOutFileName(file);
    // Captures by reference, which holds because the reporter and everything captured live until
    // this function returns. A tag not named below leaves the text as it was passed in.
    reporter.SetOnTag([&](TReporter *, const QByteArray &tagString, QByteArray &text) {
        const QString tag = QString::fromUtf8(tagString);
        auto is = [&tag](const char *name) { return tag.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
        if (is("TITLE"))
            text = tx("IDS_16").toUtf8();
        else if (is("ANALYZECONTENT"))
            text = BuildGeneralReportBody(project, folder, entries).toUtf8();
        else if (is("TEMPLATECSS") || is("LOGO") || is("REPORTDESC") || is("FOOTER"))
            shared.Answer(tagString, text);
    });
    reporter.Generate();
    return file;
}

// Throws instead of returning empty data, so an unreadable style sheet is not mistaken for an
// empty one and written out as the PDF sheet.
QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw vx::Error(QStringLiteral("Cannot read \"%1\": %2")
                            .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    return file.readAll();
}

void writeAll(const QString &fileName, const QByteArray &data)
{
    vx::saveFileSafely(fileName, [&](QIODevice &out) {
        // A short write counts as a failure, just like the -1 of a failed one.
        if (out.write(data) != data.size())
            throw vx::Error(QStringLiteral("Cannot write \"%1\": %2")
                                .arg(QDir::toNativeSeparators(fileName), out.errorString()));
    });
}

// Tells whether a match is a whole selector. In front, a letter, digit, '-' or '_' rules it out,
// so "H1" is not found in "TH1"; a '.' or '#' is allowed, which lets the plain "topzahlen" match a
// class or id rule. Behind it, after any spaces, a '{' or ',' must follow, so "TABLE TR" fails on
// "TABLE TR TD {".
bool selectorBoundary(const QString &css, qsizetype at, qsizetype length)
{
    if (at > 0) {
        const QChar before = css.at(at - 1);
        if (before.isLetterOrNumber() || before == QLatin1Char('-') || before == QLatin1Char('_'))
            return false;
    }
    qsizetype i = at + length;
    while (i < css.size() && css.at(i).isSpace())
        ++i;
    return i < css.size() && (css.at(i) == QLatin1Char('{') || css.at(i) == QLatin1Char(','));
}

// Setting text that goes inside a quoted CSS value: nothing that could end
// the quotes, the declaration or the rule.
QString cssQuoted(const QString &text)
{
    // The name Arial"; x becomes "Arial x" in quotes: the inner quote and the semicolon are
    // dropped, the space stays. Control characters go too, and an empty name gives an empty pair
    // of quotes.
    QString clean;
    for (const QChar c : text)
        if (c != QLatin1Char('"') && c != QLatin1Char('\\') && c != QLatin1Char(';') && c != QLatin1Char('{')
            && c != QLatin1Char('}') && c != QLatin1Char('<') && c != QLatin1Char('>') && c >= QLatin1Char(' '))
            clean += c;
    return QLatin1Char('"') + clean.trimmed() + QLatin1Char('"');
}

} // namespace

QString GenerateGeneralReport(TZTProject *project, const QList<TGeneralReportEntry> &entries)
{
    // The body builder accepts a null project, but the report folder is derived from the project,
    // so it is refused here.
    if (!project)
        throw vx::Error(vx::DMText(QStringLiteral("IDS_NoProject")));
    const QString folder = ReportFolder(project);
    PrepareReportFiles(folder, CurrentReportTemplate());
    return writeGeneralReport(project, folder, entries);
}

// Changes one value in the first matching rule and returns the text unchanged when the rule, its
// block or the property is missing. With "H1", "FONT-SIZE:" and "16pt", the rule "H1 { FONT-SIZE:
// 12pt; COLOR: red }" becomes "H1 { FONT-SIZE: 16pt; COLOR: red }". Selector and property are
// matched with case.
QString EditCSSDeclaration(const QString &css, const QString &selector, const QString &property,
                           const QString &value)
{
    // The rule: the selector's first occurrence as a whole selector, so that
    // "TABLE TR" is not taken from "TABLE TR.odd" nor "H1" from "TH1".
    qsizetype at = css.indexOf(selector, 0, Qt::CaseSensitive);
    while (at >= 0 && !selectorBoundary(css, at, selector.size()))
        at = css.indexOf(selector, at + 1, Qt::CaseSensitive);
    if (at < 0)
        return css;
    // For a list such as "H1, H2 {" this is the shared block, so the edit applies to every
    // selector in the list.
    const qsizetype open = css.indexOf(QLatin1Char('{'), at);
    if (open < 0)
        return css;
    const qsizetype close = css.indexOf(QLatin1Char('}'), open);
    // A block that is never closed reaches to the end of the text.
    const qsizetype blockEnd = close < 0 ? css.size() : close;
    // Only inside that block: a property the rule lacks is not taken from the next one.
    const qsizetype prop = css.indexOf(property, open, Qt::CaseSensitive);
    if (prop < 0 || prop >= blockEnd)
        return css;
    const qsizetype colon = css.indexOf(QLatin1Char(':'), prop);
    if (colon < 0 || colon >= blockEnd)
        return css;
    qsizetype end = css.indexOf(QLatin1Char(';'), colon);
    // The last declaration may lack its semicolon; the one found then belongs to a later rule, and
    // the value ends at the closing brace instead.
    if (end < 0 || end > blockEnd)
        end = blockEnd;
    QString out = css;
    // Replaces only what lies between the colon and the end, so both delimiters stay.
    out.replace(colon + 1, end - colon - 1, QLatin1Char(' ') + value);
    return out;
}

QString ApplyPDFStyleEdits(const QString &css)
{
    // The colon is part of the searched name, so "FONT-SIZE-ADJUST:" is not taken for it.
    const QString fontSize = QStringLiteral("FONT-SIZE:");
    const QString fontFamily = QStringLiteral("FONT-FAMILY:");
    const auto pt = [](int size) { return QString::number(size) + QStringLiteral("pt"); };
    const QString font = cssQuoted(g_PDFCommonFontName);
    const QString common = pt(g_PDFCommonFontSize);
    QString out = css;
    // Each edit works on the result of the one before, and a rule the sheet lacks is passed over.
    out = EditCSSDeclaration(out, QStringLiteral("H1"), fontSize, pt(g_PDFH1FontSize));
    out = EditCSSDeclaration(out, QStringLiteral("H2"), fontSize, pt(g_PDFH2FontSize));
    out = EditCSSDeclaration(out, QStringLiteral("H3"), fontSize, pt(g_PDFH3FontSize));
    out = EditCSSDeclaration(out, QStringLiteral("H4"), fontSize, pt(g_PDFH4FontSize));
    for (const QString &selector : {QStringLiteral("TABLE TR"), QStringLiteral("A:link"), QStringLiteral("topzahlen")}) {
        out = EditCSSDeclaration(out, selector, fontFamily, font);
        out = EditCSSDeclaration(out, selector, fontSize, common);
    }
    return out;
}

QString PrepareGeneralPDF(TZTProject *project, const QList<TGeneralReportEntry> &entries)
{
    if (!project)
        throw vx::Error(vx::DMText(QStringLiteral("IDS_NoProject")));
    const QString folder = ReportFolder(project);
    PrepareReportFiles(folder, CurrentReportTemplate());
    const QString report = writeGeneralReport(project, folder, entries);

    const QDir dir(folder);
    // Starts from the blue sheet each time, not from the last PDF sheet, so a rule edited earlier
    // does not carry an old setting along.
    const QString sheet = QString::fromUtf8(readAll(dir.filePath(kBlueSheet)));
    writeAll(dir.filePath(kPdfSheet), ApplyPDFStyleEdits(sheet).toUtf8());

    QString html = QString::fromUtf8(readAll(report));
    // Replaces the name wherever it occurs in the report, in upper or lower case. The new name
    // does not contain the old one, so a second pass would change nothing.
    html.replace(kBlueSheet, kPdfSheet, Qt::CaseInsensitive);
    writeAll(report, html.toUtf8());
    return report;
}

// False comes only from the conversion itself; a missing project or a file that cannot be read or
// written arrives as vx::Error, so callers have to handle both.
bool GenerateGeneralPDF(TZTProject *project, const QList<TGeneralReportEntry> &entries, const QString &pdfFile)
{
    return ::HTML2PDF(PrepareGeneralPDF(project, entries), pdfFile);
}
