#pragma once
// What the page analyzer knows of one page: the crawler fills it, the page
// factors read it, the reports print it. Kept free of the crawl machinery so
// the factors and reports can be computed and tested without a crawl.
#include "core/ztTypes.h"
#include "platform/DateTime.h"

#include <QString>
#include <QStringList>

struct TSeoPageData
{
    QString Loc;            // after a followed permanent redirect, the final URL
    TDateTime Lastmod = 0;
    TChangeFrequency Changefreq = cfAlways;
    double Priority = 0.5;
    QString Title;           // first TITLE element
    QString DuplicatedTitle; // every TITLE, one per line, only when more than one
    QString Description;
    QString Encoding;
    QString Robots;
    QString Keywords;
    QString Refresh;
    qint64 DocSize = 0;
    qint64 FullSize = 0;
    TThreadStatus Status = tsPending;
    int Level = 0;
    int StatusCode = 0;
    QString StatusDesc;
    QString ContentType;
    int ErrorCode = 0;
    QString ErrorDesc;
    QString CompressedFileName;
    QStringList H1s;            // H1 texts longer than one character
    QStringList HNs;            // "[H%d] - %s" for H2..H6
    QStringList Alts;           // "[src] - alt"
    QStringList Links;          // "[href] - text"
    QStringList Bolds;          // B and STRONG texts
    QStringList Comments;
    QStringList DuplicatedMeta; // inner HTML of metas whose name repeats
    double PageRank = 1.0;
    int FramesCount = 0;
    int H1 = 0;
    int H2 = 0;
    int H3 = 0;
    int ScriptsCount = 0;
    int EmbeddedScripts = 0;
    int EmbeddedCSSs = 0;
    int ExternalScripts = 0;
    int ExternalCSS = 0;
    int SessionIDCount = 0;
    QString AncorText;      // each rendered same-host link followed by the character 1
    QString Body;           // text of the first BODY
    qint64 ImagesArea = 0;  // sum of WIDTH x HEIGHT over the images
    int Rating = 0;         // 0..100
    QStringList OptimKeywords;  // the page's alternative keywords, no duplicates
    QString OptimKeywordsUsed;  // keywords of the last analysis, joined by ", "
    QString PrimaryKeyword;
    int NoFollowCount = 0;
    bool NoFrames = false;

    // Not stored.
    QString CachedFile;     // the fetched body; empty when none was kept
    QString OriginalURL;    // the URL before a permanent redirect
    bool WasRedirected = false;

    // The page's body is at hand: the factors that read the page itself need it.
    bool HasPage() const { return !CachedFile.isEmpty(); }
};
