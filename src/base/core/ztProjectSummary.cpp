/*
 * Builds a project's summary as HTML, fills it into a page template and turns the address of a
 * clicked section link back into a number. The HTML grows from the inside out: small helpers make
 * links and rows, section wraps rows into a table with an update link, and buildSummary arranges
 * the tables. Values are escaped where they enter the HTML, and the row helpers take finished
 * HTML, so escaping again further out would show entities as text. The section numbers written
 * here and the range SummarySectionOf accepts have to change together.
 */
#include "core/ztProjectSummary.h"

#include "core/rprtr.h"
#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "core/ztProjectFiles.h"
#include "core/ztUtilsText.h"
#include "platform/Errors.h"
#include "web/ThisAndThat.h"

#include <QFileInfo>
#include <QUrl>

namespace vx {

namespace {

bool isWebAddress(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// A link opening in a new window for a web address; the text alone otherwise.
QString webLink(const QString &address, const QString &textHtml)
{
    if (!isWebAddress(address))
        return textHtml;
    // Both values go in with one arg call. With chained calls, the "%2" inside an escape such as
    // "%2F" in the address would be taken for the second marker.
    return QStringLiteral("<a href=\"%1\" target=\"_blank\">%2</a>")
        .arg(EscapeHTML(address.trimmed()), textHtml);
}

QString integer(qint64 value)
{
    return QString::number(value);
}

QString fraction(double value)
{
    return formatFloat(QStringLiteral("0.00"), value);
}

// Labels are texts of the program's own tables (some hold "&nbsp;") and go in
// as written; values come from the project and are escaped by the caller.
QString detailRow(const QString &label, const QString &valueHtml)
{
    return QStringLiteral("<tr><td>%1:</td><td>%2</td></tr>\n").arg(label, valueHtml);
}

QString figureRow(const QString &label, const QString &valueHtml)
{
    return QStringLiteral("<tr><td>%1:</td><td align=\"right\">%2</td></tr>\n").arg(label, valueHtml);
}

// The link's whole address is the bare section number, for example "3", which SummarySectionOf
// reads back.
QString section(int number, const QString &title, const QString &rowsHtml, const QString &updateText)
{
    return QStringLiteral("<table class=\"summarydetails\">\n"
                          "<tr><th colspan=\"2\">%1</th></tr>\n%2"
                          "<tr><td colspan=\"2\" align=\"right\"><a href=\"%3\">%4</a></td></tr>\n"
                          "</table>\n")
        .arg(title, rowsHtml, QString::number(number), updateText);
}

QString buildSummary(const TZTProject &project, const QString &fileName, const QString &screenshot,
                     const TextOf &text)
{
    const TSummary &s = *project.Summary();
    QString html;

    // Project data
    html += QStringLiteral("<table class=\"summarydetails\">\n<tr><th colspan=\"3\">%1</th></tr>\n")
                .arg(text(QStringLiteral("IDS_31"), QStringLiteral("Project Data")));
    QString picture;
    // Existence is tested on the path as given, but the page refers to the bare file name, so the
    // picture has to lie in the folder of the page. Percent-encoding keeps a "#" or "?" in the
    // name from ending the path.
    if (!screenshot.isEmpty() && QFileInfo::exists(screenshot))
        // A thumbnail: the screenshot at its own size would crowd out the data.
        picture = QStringLiteral("<a href=\"%1\" target=\"_blank\"><img src=\"%1\" width=\"160\" alt=\"\" /></a>")
                      .arg(EscapeHTML(QUrl::toPercentEncoding(QFileInfo(screenshot).fileName())));
    // The picture cell spans five rows: this one, title, URL, file size and modification time.
    // Adding a row to this table means raising the rowspan.
    html += QStringLiteral("<tr><td>%1:</td><td>%2</td><td width=\"160\" rowspan=\"5\">%3</td></tr>\n")
                .arg(text(QStringLiteral("IDS_34"), QStringLiteral("File Name")),
                     EscapeHTML(fileName), picture);
    html += detailRow(text(QStringLiteral("IDS_36"), QStringLiteral("Title")), EscapeHTML(project.Title));
    html += detailRow(QStringLiteral("URL"), webLink(project.URL, EscapeHTML(project.URL)));
    const QFileInfo file(fileName);
    // An unsaved project or a missing file simply lacks the two file rows.
    if (!fileName.isEmpty() && file.exists()) {
        html += detailRow(text(QStringLiteral("IDS_42"), QStringLiteral("Project file size")),
                          EscapeHTML(FormatFileSize(QString(), file.size())));
        html += detailRow(text(QStringLiteral("IDS_47"), QStringLiteral("Modified")),
                          EscapeHTML(file.lastModified().toString(DateTimeFormat)));
    }
    html += QStringLiteral("</table>\n<p></p>\n");

    const QString update = text(QStringLiteral("IDS_12"), QStringLiteral("Update"));
    // An empty key marks a label that is not translated, and the English text is used directly.
    // Values are passed as plain text and escaped here, unlike those given to detailRow.
    const auto row = [&](const QString &key, const QString &english, const QString &value) {
        return figureRow(key.isEmpty() ? english : text(key, english), EscapeHTML(value));
    };

    const QString ratings =
        row({}, QStringLiteral("Google PageRank"), integer(s.PageRank))
        + row({}, QStringLiteral("Domain mozRank"), fraction(s.DomainMozRank))
        + row({}, QStringLiteral("Domain Authority"), fraction(s.DomainAuthority))
        + row({}, QStringLiteral("Alexa Rank"), integer(s.AlexaRank))
        + row(QStringLiteral("IDS_27"), QStringLiteral("Site Age"),
              SiteAgeToStr(s.SiteAge, Now(), text(QStringLiteral("IDS_77"), QStringLiteral("Unknown")),
                           text(QStringLiteral("IDS_78"), QStringLiteral("%d months")),
                           text(QStringLiteral("IDS_79"), QStringLiteral("> %d years"))));
    const QString check =
        row(QStringLiteral("IDS_30"), QStringLiteral("Warnings/Hints"), integer(s.HTMLErrors))
        + row(QStringLiteral("IDS_32"), QStringLiteral("Broken Links"), integer(s.BrokenLinks))
        + row({}, QStringLiteral("Sitemap"), s.Sitemap)
        + row({}, QStringLiteral("robots.txt"), s.Robots)
        + row(QStringLiteral("IDS_38"), QStringLiteral("SEO&nbsp;Errors/Warnings"), integer(s.SEOErrors));
    const QString backlinks =
        row(QStringLiteral("IDS_41"), QStringLiteral("Total Backlinks"), integer(s.Backlinks))
        + row(QStringLiteral("IDS_43"), QStringLiteral("Unique IPs"), integer(s.UniqueIPs))
        + row(QStringLiteral("IDS_45"), QStringLiteral("Unique Domains"), integer(s.UniqueDomains))
        + row(QStringLiteral("IDS_83"), QStringLiteral("NoFollow Links"), integer(s.NoFollowLinks))
        + row(QStringLiteral("IDS_49"), QStringLiteral("Average&nbsp;Domain&nbsp;Authority"),
              fraction(s.AverageDomainAuthority));
    QString top10;
    for (int i = 0; i < s.Top10()->Count(); ++i) {
        const QString entry = s.Top10()->Strings(i);
        // Ranks count from 1 while the list counts from 0. Chaining arg works here because the
        // number goes in first and cannot hold a marker; the address, which may contain "%", comes
        // last. An entry that is no web address stays as numbered text.
        top10 += webLink(entry, QStringLiteral("#%1&nbsp;%2").arg(i + 1).arg(EscapeHTML(ExtractRootURL(entry))))
                 + QStringLiteral("<br />\n");
    }
    QString topRanks;
    for (int i = 0; i < s.TopRanks()->Count(); ++i)
        topRanks += EscapeHTML(s.TopRanks()->Strings(i)) + QStringLiteral("<br />\n");
    const QString links =
        row(QStringLiteral("IDS_60"), QStringLiteral("Total Links"), integer(s.TotalLinks))
        + row(QStringLiteral("IDS_62"), QStringLiteral("External Links"), integer(s.ExternalLinks))
        + row(QStringLiteral("IDS_64"), QStringLiteral("External Domains"), integer(s.ExternalDomains));

    // Lists have no label column, so their whole content becomes one row across both columns,
    // which section accepts like the figure rows.
    const auto cell = [](const QString &content) {
        return QStringLiteral("<tr><td colspan=\"2\">%1</td></tr>\n").arg(content);
    };
    // Two rows of three sections, numbered 1 to 6 from left to right. Each finished section goes
    // into a pattern with a single marker, so percent signs in its content are not read as
    // markers.
    html += QStringLiteral("<table class=\"summarytable\">\n<tr>\n");
    html += QStringLiteral("<td>%1</td>\n").arg(section(1, text(QStringLiteral("IDS_17"), QStringLiteral("Site Ratings")), ratings, update));
    html += QStringLiteral("<td>%1</td>\n").arg(section(2, text(QStringLiteral("IDS_28"), QStringLiteral("Site Check")), check, update));
    html += QStringLiteral("<td>%1</td>\n").arg(section(3, QStringLiteral("Backlinks"), backlinks, update));
    html += QStringLiteral("</tr>\n<tr>\n");
    html += QStringLiteral("<td>%1</td>\n").arg(section(4, text(QStringLiteral("IDS_52"), QStringLiteral("Top 10 Competitors")), cell(top10), update));
    html += QStringLiteral("<td>%1</td>\n").arg(section(5, text(QStringLiteral("IDS_55"), QStringLiteral("Top 10 Rankings")), cell(topRanks), update));
    html += QStringLiteral("<td>%1</td>\n").arg(section(6, text(QStringLiteral("IDS_58"), QStringLiteral("Outgoing Links")), links, update));
    html += QStringLiteral("</tr>\n</table>\n");
    return html;
}

} // namespace

// A failure does not reach the caller as an exception for the two types caught: the escaped
// message takes the place of the body, so the result can be put into the page either way.
QString BuildProjectSummary(const TZTProject &project, const QString &fileName,
                            const QString &screenshot, const TextOf &text)
{
    try {
        return buildSummary(project, fileName, screenshot, text);
    } catch (const Error &e) {
        return EscapeHTML(e.message());
    } catch (const std::exception &e) {
        // The text of what() is bytes in the local encoding, hence the conversion that the QString
        // message of Error does not need.
        return EscapeHTML(QString::fromLocal8Bit(e.what()));
    }
}

void WriteProjectSummaryPage(const QString &outFile, const QString &title, const QString &cssFile,
                             const QString &body)
{
    TReporter reporter;
    reporter.SetResName(QStringLiteral("PROJECT_SUMMARY"));
    reporter.SetResTypeName(QStringLiteral("HTML"));
    reporter.SetOutFileName(outFile);
    // The handler captures the parameters by reference, which holds because Generate runs before
    // this function returns. Tags match regardless of case and surrounding blanks, and for an
    // unknown tag the answer is left untouched. Title and style sheet name are plain text and get
    // escaped; the body is already HTML and goes in unchanged.
    reporter.SetOnTag([&](TReporter *, const QByteArray &tag, QByteArray &answer) {
        const QByteArray name = tag.trimmed().toUpper();
        if (name == "TITLE")
            answer = EscapeHTML(title).toUtf8();
        else if (name == "TEMPLATECSS")
            answer = EscapeHTML(cssFile).toUtf8();
        else if (name == "REPORTCONTENT")
            answer = body.toUtf8();
    });
    reporter.Generate();
}

int SummarySectionOf(const QString &address)
{
    const QUrl url(address);
    QString last = url.path().section(QLatin1Char('/'), -1);
    // Without a last path part, the text after the last slash of the raw address is tried instead.
    if (last.isEmpty())
        last = address.section(QLatin1Char('/'), -1);
    bool ok = false;
    const int n = last.toInt(&ok);
    // Comparing with the number's own text rejects other spellings that toInt accepts, such as
    // "03" or "+3".
    return ok && n >= 1 && n <= 6 && last == QString::number(n) ? n : 0;
}

} // namespace vx
