/*
 * Builds the HTML and pictures of the site rating reports. BuildRatingReport describes one project
 * and BuildCompareReport sets several side by side; both return only body lines, which
 * GenerateSVIReport puts into a page template. The pages name their pictures without a folder, so
 * WriteSVIReportImages has to write into the folder of the page. Captions come through the text
 * callback, with an English default beside each key.
 */
#include "offpage/ztRatingReport.h"

#include "core/rprtr.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "platform/Rounding.h"
#include "web/ThisAndThat.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace {

const char *const kImagePrefix = ":/svi/";

QString esc(const QString &s)
{
    return EscapeHTML(s);
}

// Replaces only the first %s or %d, so nested calls fill a pattern from left to right: "%d/%d"
// with 3 and then 120 gives "3/120". A pattern without a placeholder comes back unchanged.
QString fill(QString pattern, const QString &value)
{
    const qsizetype at = pattern.indexOf(QRegularExpression(QStringLiteral("%[sd]")));
    if (at >= 0)
        pattern.replace(at, 2, value);
    return pattern;
}

// A failed project shows a red "Unavailable" instead of its position. That value carries its own
// markup, so only the word inside is escaped.
QString rankLine(const TsviProject *ADoc, const TRatingTextProc &T)
{
    if (ADoc->Failed)
        return fill(T("IDS_16", "Site Rank Position: %s"),
                    QStringLiteral("<font color=\"red\">") + esc(T("IDS_17", "Unavailable")) + QStringLiteral("</font>"));
    return fill(fill(T("IDS_18", "Site Rank Position: %d/%d"), QString::number(ADoc->Rank)),
                QString::number(ADoc->Total));
}

QString overallLine(const TsviProject *ADoc, const TRatingTextProc &T)
{
    // The pattern is escaped before filling; escaping leaves %s in place.
    return fill(esc(T("IDS_14", "Overall Site Rating: %s/100")), FormatSVIPercent(ADoc->ValueIndex()));
}


} // namespace

// Two decimals with a point whatever the user's locale: 45.678 gives "45.68".
QString FormatSVIPercent(double AValue)
{
    return QString::number(AValue, 'f', 2);
}

// Dates up to 2.0, 1 January 1900, count as not set and show "N/A". Later ones use the short
// format of the default locale.
QString FormatSVILastUpdated(TDateTime AValue, const TRatingTextProc &ATexts)
{
    // 31 December 1899 is day 1.
    if (AValue <= 2.0)
        return ATexts("IDS_NA", "N/A");
    return QLocale().toString(vx::toQDateTime(AValue), QLocale::ShortFormat);
}

// The heading block comes first, then one block per value group with its picture, a table of its
// components and a closing rating row. The order of the groups is that of ADoc->Values().
QStringList BuildRatingReport(const TsviProject *ADoc, const QString &ATopListLink, const TRatingTextProc &T)
{
    QStringList r;
    r << QStringLiteral("<h1>") + fill(esc(T("IDS_6", "Quick Rating Index for %s")), esc(ADoc->URL))
             + QStringLiteral("</h1>");
    r << QStringLiteral("<div class=\"cleartable\">") << QStringLiteral("<table width=\"100%\">")
      << QStringLiteral("<tr><td width=\"99%\"><p class=\"sm\">");
    r << overallLine(ADoc, T);
    r << QStringLiteral("</p><p class=\"sm\">");
    r << rankLine(ADoc, T);
    r << QStringLiteral("</p><p>");
    r << fill(esc(T("IDS_19", "Last Updated: %s")), esc(FormatSVILastUpdated(ADoc->LastUpdated, T)));
    // Without a link the word stands as plain text.
    const QString link = ATopListLink.isEmpty()
                             ? esc(T("IDS_9b", "sites"))
                             : QStringLiteral("<a href=\"%1\">%2</a>").arg(esc(ATopListLink), esc(T("IDS_9b", "sites")));
    // The link is markup, so it goes in after the sentence has been escaped; put in earlier, its
    // tags would show as text.
    r << esc(T("IDS_9", "- TOP 1000 list of %s")).replace(QLatin1String("%s"), link) + QStringLiteral("</p>");
    r << QStringLiteral("</td><td width=\"1%\">")
      << QStringLiteral("<img src=\"svi_index.jpg\" width=\"100\" height=\"91\" />")
      << QStringLiteral("</td></tr></table></div>");
    const QStringList images = SVIGroupImages();
    for (int i = 0; i < ADoc->Values()->Count(); ++i) {
        const TsviValueItemX *group = ADoc->Values()->Items(i);
        r << QStringLiteral("<div class=\"cleartable\">");
        r << QStringLiteral("<h2>%1: %2</h2>").arg(esc(group->Title), esc(group->Description));
        // Pictures belong to groups by position. A group beyond the end of the picture list gets
        // none.
        if (i < images.size())
            r << QStringLiteral("<p><img src=\"%1\" width=\"125\" height=\"125\" class=\"floatleft\" /></p>")
                     .arg(images.at(i));
        r << QStringLiteral("<div class=\"tbl\">") << QStringLiteral("<table width=\"100%\"><thead><tr>");
        r << QStringLiteral("<td class=title-cell>%1</td>").arg(esc(T("IDS_30", "Component")));
        r << QStringLiteral("<td class=title-cell>%1</td>").arg(esc(T("IDS_32", "Description")));
        r << QStringLiteral("<td class=title-cell>%1</td>").arg(esc(T("IDS_34", "Results")));
        r << QStringLiteral("<td class=title-cell align=\"right\">%1</td>").arg(esc(T("IDS_36", "Value")));
        r << QStringLiteral("</tr></thead>");
        for (int j = 0; j < group->SubItems()->Count(); ++j) {
            const TsviValueItemX *sub = group->SubItems()->Items(j);
            // The first figure is what the project's ValueIndex makes of the component's value,
            // the one in brackets the component's own ValueIndex as a percentage. A failed query
            // shows neither. The result holds markup and must not be escaped again below.
            const QString value = sub->Failed
                                      ? QStringLiteral("<font color=\"red\">%1</font>").arg(esc(T("IDS_38", "Query failed")))
                                      : FormatSVIPercent(ADoc->ValueIndex(sub->Value())) + QStringLiteral("&nbsp;(")
                                            + FormatSVIPercent(sub->ValueIndex()) + QStringLiteral("&nbsp;%)");
            // All four texts go in with a single arg call. With chained calls, a "%2" inside a
            // title or the data would be taken for a placeholder.
            r << QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td align=\"right\">%4</td></tr>")
                     .arg(esc(sub->Title), esc(sub->Description), esc(sub->Data), value);
        }
        r << QStringLiteral("<tr><td colspan=\"3\"><strong>%1</strong></td><td align=\"right\"><strong>%2</strong></td></tr>")
                 .arg(esc(T("IDS_43", "Component Rating:")), FormatSVIPercent(ADoc->ValueIndex(group->Value())));
        // Closes both the "tbl" and the "cleartable" division of this group.
        r << QStringLiteral("</table></div></div>");
    }
    return r;
}

// Writes two tables: a numbered list of the sites with their overall lines, then a grid with one
// column per site and one row per value group. Sites appear in the order of ADocs, so any sorting
// has to be done before the call.
QStringList BuildCompareReport(const TsviProjectsArray &ADocs, const TRatingTextProc &T)
{
    QStringList r;
    r << QStringLiteral("<h1>%1</h1>").arg(esc(T("IDS_Compare", "Compare Websites")));
    r << QStringLiteral("<div class=\"cleartable\">") << QStringLiteral("<table width=\"100%\">");
    for (int i = 0; i < ADocs.size(); ++i) {
        const TsviProject *doc = ADocs.at(i);
        r << QStringLiteral("<tr>");
        r << QStringLiteral("<td width=\"1%\"><p class=\"plz\">%1</p></td>").arg(i + 1);
        r << QStringLiteral("<td width=\"99%\"><p class=\"sm\">");
        r << QStringLiteral("<a href=\"%1\" target=\"_blank\">%1</a>").arg(esc(doc->URL));
        r << QStringLiteral("</p><p class=\"sm\">") << overallLine(doc, T) << QStringLiteral("</p><p class=\"sm\">")
          << rankLine(doc, T) << QStringLiteral("</p>") << QStringLiteral("</td></tr>");
    }
    r << QStringLiteral("</table></div>") << QStringLiteral("<div>")
      << QStringLiteral("<table class=\"top10compTable\"><thead><tr>");
    r << QStringLiteral("<td class=\"title-cell\">%1</td>").arg(esc(T("IDS_30", "Component")));
    for (const TsviProject *doc : ADocs)
        r << QStringLiteral("<td class=title-cell>%1</td>").arg(esc(doc->URL));
    r << QStringLiteral("</tr></thead>") << QStringLiteral("<tbody>");
    // The first project decides the rows and their titles. The check is needed because first()
    // must not be called on an empty list.
    if (!ADocs.isEmpty()) {
        const TsviValueItemXs *groups = ADocs.first()->Values();
        for (int g = 0; g < groups->Count(); ++g) {
            r << QStringLiteral("<tr>") << QStringLiteral("<td>%1</td>").arg(esc(groups->Items(g)->Title));
            for (const TsviProject *doc : ADocs) {
                // Groups are matched by position, not by title. A project with fewer groups than
                // the first shows 0.00, and groups beyond those of the first project do not
                // appear.
                const double v = g < doc->Values()->Count() ? doc->Values()->Items(g)->ValueIndex() : 0.0;
                r << QStringLiteral("<td>%1</td>").arg(FormatSVIPercent(v));
            }
            r << QStringLiteral("</tr>");
        }
    }
    r << QStringLiteral("<tr>") << QStringLiteral("<td><strong>%1</strong></td>").arg(esc(T("IDS_119", "Overall Rating:")));
    for (const TsviProject *doc : ADocs)
        r << QStringLiteral("<td><strong>%1</strong></td>").arg(FormatSVIPercent(doc->ValueIndex()));
    r << QStringLiteral("</tr>") << QStringLiteral("</tbody>") << QStringLiteral("</table>") << QStringLiteral("</div>");
    return r;
}

// Highest rating first. The sort is stable, so projects with equal ratings keep their order: A 40,
// B 70, C 70 becomes B, C, A. The comparison has to stay strict, as std::stable_sort requires.
void SortSVIByPercent(TsviProjectsArray &ADocs)
{
    std::stable_sort(ADocs.begin(), ADocs.end(),
                     [](const TsviProject *a, const TsviProject *b) { return a->ValueIndex() > b->ValueIndex(); });
}

// The order matters, since BuildRatingReport pairs these names with the groups by index.
// WriteSVIReportImages also uses them, in upper case as resource names and as they stand for the
// files.
QStringList SVIGroupImages()
{
    return {QStringLiteral("siterank.png"), QStringLiteral("sitepop.png"), QStringLiteral("tecanalysis.png"),
            QStringLiteral("bookmarks.png")};
}

// Draws the rounded rating on the background picture. Drawing text needs a running
// QGuiApplication.
QImage SVIIndexImage(double APercent)
{
    QImage img(QString::fromLatin1(kImagePrefix) + QStringLiteral("SVI_INDEX.BMP"));
    // Without the background a white area takes its place, in the 100 by 91 size the report gives
    // the picture.
    if (img.isNull()) {
        img = QImage(100, 91, QImage::Format_RGB32);
        img.fill(Qt::white);
    }
    // QPainter cannot draw on an image with a colour palette, which a bitmap may have.
    img = img.convertToFormat(QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("Liberation Sans Narrow"));
    font.setPointSize(28);
    font.setBold(true);
    font.setStretch(QFont::Condensed);
    p.setFont(font);
    // Halves go to the even neighbour: 72.5 shows 72 and 73.5 shows 74.
    const QString text = QString::number(vx::roundHalfEven(APercent));
    p.setPen(QColor(0x8F, 0xBA, 0xFF));
    const QFontMetrics fm(font);
    // drawText takes the baseline, so the ascent is added to make 49 the top of the text. This
    // light copy lies one pixel right of and below the dark one drawn over it, and so forms its
    // shadow.
    p.drawText(QPoint(25, 49 + fm.ascent()), text);
    p.setPen(QColor(0x18, 0x3A, 0x8C));
    p.drawText(QPoint(24, 48 + fm.ascent()), text);
    // Ends the painting before the image is handed out.
    p.end();
    return img;
}

void WriteSVIReportImages(const QString &AFolder, double APercent)
{
    // mkpath makes missing parent folders too and succeeds when the folder is already there.
    if (!QDir().mkpath(AFolder))
        throw vx::Error(QStringLiteral("Cannot create the folder \"%1\".").arg(QDir::toNativeSeparators(AFolder)));
    const QDir dir(AFolder);
    QStringList names = SVIGroupImages();
    // Added only here, because in SVIGroupImages it would shift the pictures of the groups.
    names.prepend(QStringLiteral("bg4.png"));
    // Each through the safe save: the pictures of the last rating stay whole
    // when a write fails.
    for (const QString &name : names)
        vx::copyFileSafely(QString::fromLatin1(kImagePrefix) + name.toUpper(), dir.filePath(name));
    // The name has to match the one in the img tag of BuildRatingReport.
    vx::saveImageSafely(SVIIndexImage(APercent), dir.filePath(QStringLiteral("svi_index.jpg")), "JPG", 90);
}

// The title is plain text and gets escaped here. ABody is inserted as it stands, so its builder
// must already have escaped the texts in it.
void GenerateSVIReport(const QString &AFileName, const QString &ATitle, const QStringList &ABody)
{
    TReporter reporter;
    reporter.SetResName(QStringLiteral("HTML_SVI"));
    reporter.SetResTypeName(QStringLiteral("HTML"));
    reporter.SetOutFileName(AFileName);
    const QByteArray title = EscapeHTML(ATitle).toUtf8();
    const QByteArray body = ABody.join(QLatin1Char('\n')).toUtf8();
    // The callback holds title and body by reference, which works because Generate runs before
    // they go out of scope.
    reporter.SetOnTag([&](TReporter *, const QByteArray &tag, QByteArray &replace) {
        // Tag names match regardless of case and outer spaces; for other tags the replacement is
        // left untouched.
        const QByteArray name = tag.trimmed().toUpper();
        if (name == "TITLE")
            replace = title;
        else if (name == "SVICONTENT")
            replace = body;
    });
    reporter.Generate();
}
