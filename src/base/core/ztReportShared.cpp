/*
 * Supplies the pieces a report is put together from: captions looked up by key, escaped text,
 * links, picture addresses and date texts. The functions keep no state of their own;
 * LoadTop10Items alone changes something, namely the pages held by the project. ReportLink gets
 * its href from ReportLinkTarget, so a single test decides which addresses become clickable.
 */
#include "core/ztReportShared.h"

#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztLocalization.h"
#include "core/ztProjectLock.h"
#include "web/ThisAndThat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

QString GroupIndexToCategory(int AIndex)
{
    if (AIndex < 1 || AIndex > 5)
        return {};
    // Groups 1 to 5 use the keys IDS_392 to IDS_396; group 3, for example, gives 391 + 3 = 394.
    return FormKeyText(QStringLiteral("frmAnalysis"), QStringLiteral("IDS_%1").arg(391 + AIndex));
}

void LoadTop10Items(TZTProject *project)
{
    if (!project)
        return;
    TTop10Items *pages = project->Top10Items();
    if (pages->Count() < 2)
        return;
    const QDir analysis(GetProjectFolder(project) + QStringLiteral("Analysis"));
    // Item 0 is skipped, and the index is also the file number: a count of 4 looks for top_1.html
    // to top_3.html.
    for (int i = 1; i < pages->Count(); ++i) {
        TTop10Item *page = pages->Items(i);
        if (page->Loaded())
            continue;
        const QString file = analysis.filePath(QStringLiteral("top_%1.html").arg(i));
        if (QFileInfo::exists(file))
            page->LoadFromFile(file); // a page it cannot read stays not loaded
    }
}

QString ImportanceName(int AImportance)
{
    switch (AImportance) {
    case 0: return vx::DMText(QStringLiteral("strsLessImportant"));
    case 1: return vx::DMText(QStringLiteral("strsImportant"));
    case 2: return vx::DMText(QStringLiteral("strsVeryImportant"));
    default: return {};
    }
}

// ---- Texts ---------------------------------------------------------------------

QString ReportText(const QString &key)
{
    return FormKeyText(QStringLiteral("frmReports"), key);
}

QString ReportEscape(const QString &text)
{
    return EscapeHTML(text);
}

QString NeutraliseReportTags(const QString &html)
{
    if (!html.contains(QLatin1String("<#")))
        return html;
    QString out = html;
    out.replace(QLatin1String("<#"), QLatin1String("&lt;#"));
    return out;
}

QString ReportLinkTarget(const QString &url)
{
    const QString trimmed = url.trimmed();
    const QUrl parsed(trimmed, QUrl::TolerantMode);
    const QString scheme = parsed.scheme().toLower();
    // An address typed without its scheme parses as a bare path with no host, so it is refused
    // just like mailto or javascript.
    if (parsed.isValid() && !parsed.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        return EscapeHTML(trimmed);
    return {};
}

QString ReportLink(const QString &url, const QString &caption)
{
    const QString target = ReportLinkTarget(url);
    if (target.isEmpty())
        return EscapeHTML(caption);
    // Both values go into one arg call: with chained calls a "%20" inside the address would be
    // taken for a place marker.
    return QStringLiteral("<a href=\"%1\" target=\"_blank\">%2</a>").arg(target, EscapeHTML(caption));
}

QString ReportPictureSource(const QString &fileName)
{
    // URL encoding turns a blank into %20 but leaves an ampersand alone, which is why the HTML
    // escaping follows it.
    return EscapeHTML(QUrl::fromLocalFile(fileName).toString(QUrl::FullyEncoded));
}

QString ReportDateTimeText(TDateTime when)
{
    const QLocale locale;
    const QDateTime at = vx::toQDateTime(when);
    // The long time form without its zone: a report states when, not where.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // In a Qt time format "t" stands for the zone; "HH:mm:ss t" becomes "HH:mm:ss " and loses its
    // last blank in the trimming below.
    timeFormat.remove(QLatin1Char('t'));
    timeFormat = timeFormat.trimmed();
    return locale.toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + locale.toString(at.time(), timeFormat);
}
