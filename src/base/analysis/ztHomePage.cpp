/*
 * Loads the home page through the hidden browser, with a direct download as the second attempt,
 * and keeps it both in the project's first Top 10 record and as a file in the data folder.
 * SiteFilePath turns an address into a file name that stays inside that folder, for the page as
 * well as for the style sheets StyleSheetLinks finds in it. The record is filled and parsed before
 * anything is written, so a failed write still leaves it filled. A page that cannot be loaded or
 * saved ends in AError, while a failing style sheet is only skipped.
 */
#include "analysis/ztHomePage.h"

#include "analysis/ztAnalysisCatalogue.h"
#include "core/ztClasses.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"
#include "web/HTMLParser.h"
#include "web/ThisAndThat.h"
#include "web/ThisAndThatHttp.h"
#include "web/ztRankThread.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The folder is created first because a page's path may name subfolders. A short write is raised
// as vx::Error inside the callback, so callers meet it like the other file errors.
void writeFile(const QString &AFileName, const QByteArray &AData)
{
    QDir().mkpath(QFileInfo(AFileName).absolutePath());
    vx::saveFileSafely(AFileName, [&](QIODevice &out) {
        if (out.write(AData) != AData.size())
            throw vx::Error(QStringLiteral("Cannot write \"%1\": %2").arg(AFileName, out.errorString()));
    });
}

void saveStyleSheets(const QString &ASource, const QString &ALocation, const QString &ADataFolder)
{
    for (const QString &href : StyleSheetLinks(ASource)) {
        if (IsValidURL(href))
            continue; // only the site's own, relative style sheets
        // The file name comes from the href alone, while the download needs it resolved against
        // the page's address.
        const std::optional<QString> target = SiteFilePath(ADataFolder, href);
        if (!target)
            continue;
        THttpDownload reply;
        if (!DownloadURL(ResolveURL(ALocation, href), reply))
            continue;
        try {
            writeFile(*target, reply.Data);
        } catch (const vx::Error &) {
            // one style sheet that cannot be kept does not stop the analysis
        }
    }
}

} // namespace

std::optional<QString> SiteFilePath(const QString &ADataFolder, const QString &APath,
                                    const QString &ADefaultPage)
{
    // Decoding and turning backslashes round come before the checks, so "%2e%2e" is seen as ".."
    // and "a%5Cb" as two segments.
    QString path = vx::percentDecode(StripURLParams(APath));
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.contains(QChar(0)))
        return std::nullopt;
    // A site path names a place below the site's root, never one on the disk.
    if (path.startsWith(QLatin1Char('/')) && !path.startsWith(QLatin1String("//")))
        path.remove(0, 1);
    else if (path.startsWith(QLatin1String("//")))
        return std::nullopt;
    // Tested after the leading slash is gone, so "/C:/x" is refused as well as "C:/x".
    if (path.size() >= 2 && path[1] == QLatin1Char(':'))
        return std::nullopt;
    const QStringList segments = path.split(QLatin1Char('/'));
    if (segments.contains(QStringLiteral("..")))
        return std::nullopt;
    // With no default page given, "/shop/" becomes "shop/index.html" and an empty path
    // "index.html".
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        path += ADefaultPage.isEmpty() ? QStringLiteral("index.html") : ADefaultPage;
    return vx::confinedPath(ADataFolder, path);
}

QStringList StyleSheetLinks(const QString &AHTML)
{
    THTMLParser parser;
    parser.Parse(AHTML);
    TTagNodeList links;
    parser.Tree()->GetTags(QStringLiteral("link"), &links);
    QStringList hrefs;
    for (TTagNode *link : links) {
        // rel is a list of words in any case, so "Alternate StyleSheet" counts too.
        const QStringList rel = link->ParamValue(u"rel").toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString href = link->ParamValue(u"href").trimmed();
        if (rel.contains(QStringLiteral("stylesheet")) && !href.isEmpty())
            hrefs << href;
    }
    return hrefs;
}

bool LoadHomePage(TZTProject *AProject, const QString &ADataFolder, const THomePageLoad &ALoad, QString &AError)
{
    const QString url = AProject->URL;
    try {
        // The blank page drops the former document, which GetBrowserSource could otherwise return
        // after a failed load. An error here goes straight to the outer handler, without a
        // download attempt.
        ALoad.Fetcher->LoadPage(QStringLiteral("about:blank"), ALoad.TimeoutSec, ALoad.WaitStep);
        if (ALoad.Status)
            ALoad.Status(AnalysisText(QStringLiteral("IDS_138")), url);

        QByteArray downloaded;
        try {
            ALoad.Fetcher->LoadPage(url, ALoad.TimeoutSec, ALoad.WaitStep);
        } catch (const vx::Error &) {
            if (ALoad.Fetcher->Busy())
                ALoad.Fetcher->Stop();
            // The user typed this address, so a local file may be read.
            vx::HttpOptions options = vx::httpDefaults();
            options.allowFile = true;
            THttpDownload reply;
            // With both ways failed, the download's status text becomes AError through the outer
            // handler.
            if (!DownloadURL(url, reply, options))
                throw vx::Error(reply.StatusText);
            downloaded = reply.Data;
        }

        QString source = ALoad.Fetcher->GetBrowserSource(ALoad.WaitStep).trimmed();
        // A browser that gave up while the server answered: judge the page
        // by what the server sent rather than by an empty document.
        const bool fromDownload = source.isEmpty() && !downloaded.isEmpty();
        if (fromDownload)
            source = vx::decodeUtf8OrSystem(downloaded).trimmed();
        AProject->InitTop10();
        TTop10Item *home = AProject->Top10Items()->Items(0);
        home->DocSource = source;
        // The browser is asked only when the source came from it.
        if (!fromDownload && !ALoad.Fetcher->IsHTMLDocument()) {
            AError = QStringLiteral("The home page \"%1\" is not an HTML document.").arg(url);
            return false;
        }
        home->ParseHTMLSource(source);
        const std::optional<QString> page = SiteFilePath(ADataFolder, ExtractURLPath(url, AProject->DefaultPage),
                                                         AProject->DefaultPage);
        if (!page)
            throw vx::Error(QStringLiteral("The address \"%1\" gives no file name to keep the page under.").arg(url));
        writeFile(*page, source.toUtf8());
        // After a redirect the browser's address differs from url, and relative hrefs belong to
        // the final one.
        const QString location = ALoad.Fetcher->LocationURL().isEmpty() ? url : ALoad.Fetcher->LocationURL();
        saveStyleSheets(source, location, ADataFolder);
        return true;
    } catch (const vx::Error &e) {
        AError = e.message();
        return false;
    }
}
