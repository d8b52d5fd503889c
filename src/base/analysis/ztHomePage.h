#pragma once
// Loading the project's home page for the analysis through the hidden
// browser: the page becomes the project's own competitor record (parsed for
// the home-page checks) and is saved, with its relative style sheets, into the
// project's "Analysis" folder.
#include "analysis/ztPageFetcher.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TZTProject;

struct THomePageLoad
{
    TPageFetcher *Fetcher = nullptr;
    TWaitStep WaitStep;
    int TimeoutSec = 30;
    // Status lines 1 and 2 of the progress window.
    std::function<void(const QString &, const QString &)> Status;
};

// True when the browser holds an HTML document. False with AError set on
// any failure (the page could not be loaded nor downloaded, or it is not an
// HTML document). What the wait step raises passes through.
bool LoadHomePage(TZTProject *AProject, const QString &ADataFolder, const THomePageLoad &ALoad,
                  QString &AError);

// Where a page or style sheet of the site is saved below the data folder:
// the URL path (or a relative href) without query or fragment, the default
// page (else "index.html") for a folder. Nothing (nullopt) for a path that
// is absolute on the disk, holds "..", or would leave the folder otherwise.
std::optional<QString> SiteFilePath(const QString &ADataFolder, const QString &APath,
                                    const QString &ADefaultPage = QString());

// The hrefs of the document's <link rel="stylesheet"> elements, in order.
QStringList StyleSheetLinks(const QString &AHTML);
