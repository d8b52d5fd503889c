/*
 * Shows local HTML reports in a web view that is closed in at two levels. ReportPage judges
 * navigations and hands web links to OpenExternal, while ReportRequestFilter, installed on the
 * profile the report pages use, checks the requests behind them, pictures and style sheets
 * included, against one folder list held for the whole process. A file therefore shows only if its
 * folder is on that list when it is requested. Loading and printing finish asynchronously in the
 * engine; NavigateBlank and PrintTo turn them into bounded waits by connecting to the finish
 * signal before they start the work.
 */
#include "core/ztReportBrowser.h"

#include "core/ztLocalization.h"
#include "platform/Errors.h"
#include "platform/Wait.h"
#include "web/SilentWebPage.h"

#include "core/ztGlobals.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QDesktopServices>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWebEngineSettings>

#include <functional>
#include <memory>

std::function<void(const QUrl &)> TReportBrowser::OpenExternal = [](const QUrl &url) {
    QDesktopServices::openUrl(url);
};

namespace {

constexpr int kPrintTimeoutMs = 60000;

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The desktop is called only for http and https, so a clicked file: or mailto: link ends here
// without effect. OpenExternal can be replaced, and calling an empty std::function would throw,
// hence the second test.
void openOutside(const QUrl &url)
{
    if (isWebAddress(url) && TReportBrowser::OpenExternal)
        TReportBrowser::OpenExternal(url);
}

// The page a link with a target opens: its first navigation goes to the
// desktop's browser (when it is a web page), and the page goes away.
class OutsideLinkPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        openOutside(url);
        // Deletion is deferred because the engine is still inside a call on this page; deleting it
        // here would destroy the object under its caller.
        deleteLater();
        return false;
    }
};

class ReportPage : public vx::web::SilentWebPage
{
public:
    ReportPage(QWebEngineProfile *profile, QObject *parent) : SilentWebPage(profile, parent)
    {
        QWebEngineSettings *s = settings();
        s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        // A report reads its own pictures and style sheet (the profile's
        // filter keeps it inside the program's folders); scripts never run.
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
        // Without this, a file dropped on the view would replace the report being shown.
        s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    }

protected:
    // Decides by how the navigation started. Loads by the program, reloads, redirects and history
    // steps pass; the type Other passes only in the main frame, and a form submission is refused.
    // For a clicked link the addresses are compared without their fragments, so "a.htm#part2"
    // clicked in "a.htm" scrolls within the page, while a link to "b.htm" reaches openOutside and
    // is dropped there.
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        // What the program itself shows (blank page, reports, the guide).
        if (type != NavigationTypeLinkClicked)
            return type == NavigationTypeTyped || type == NavigationTypeReload
                   || type == NavigationTypeRedirect || type == NavigationTypeBackForward
                   || (type == NavigationTypeOther && isMainFrame);
        // An anchor of the report shown stays in it.
        if (url.adjusted(QUrl::RemoveFragment) == this->url().adjusted(QUrl::RemoveFragment))
            return true;
        openOutside(url);
        return false;
    }

    QWebEnginePage *createWindow(WebWindowType) override
    {
        // The engine needs a page object before it tells the target address, so this one exists
        // just to receive it. It shares the profile, and with it the request filter, and as a
        // child of this page it is destroyed with it if no navigation ever comes.
        return new OutsideLinkPage(profile(), this);
    }
};

QMutex g_foldersLock;
QStringList g_allowedFolders;
// Tells a list given through SetAllowedFolders from the defaults. An empty list cannot serve as
// that sign, because a caller may set an empty list on purpose and it must stay empty.
bool g_foldersSet = false;

// Compares canonical paths, so symbolic links and ".." are resolved first; a file that does not
// exist has no canonical path and is refused. The canonical root has lost its trailing slash, and
// adding one back makes the match end at a folder name: with "/tmp/app/" allowed, "/tmp/app/x.htm"
// passes, but "/tmp/app2/x.htm" and "/tmp/app/../x.htm" do not.
bool insideAllowedFolder(const QString &path)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty())
        return false;
    const QMutexLocker lock(&g_foldersLock);
    for (const QString &folder : std::as_const(g_allowedFolders)) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        if (!root.isEmpty() && real.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}

// Every request of a report page: the blank page and inline data, and local
// files inside the allowed folders; nothing else.
class ReportRequestFilter : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    // Returning without a call to block lets the request go on. The data scheme has to pass
    // because setHtml, used by ShowText, delivers its text as a data address.
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("about") || scheme == QLatin1String("data"))
            return;
        if (url.isLocalFile() && insideAllowedFolder(url.toLocalFile()))
            return;
        info.block(true);
    }
};

QWebEngineProfile *reportProfile()
{
    QWebEngineProfile *profile = vx::web::namedProfile(QStringLiteral("Reports"));
    // The mark on the profile keeps later browsers from installing another filter when they get
    // the same profile. The filter is a child of the profile and lives as long as it does.
    if (!profile->property("vxFiltered").toBool()) {
        profile->setUrlRequestInterceptor(new ReportRequestFilter(profile));
        profile->setProperty("vxFiltered", true);
    }
    return profile;
}

} // namespace

void TReportBrowser::SetAllowedFolders(const QStringList &folders)
{
    const QMutexLocker lock(&g_foldersLock);
    g_allowedFolders = folders;
    g_foldersSet = true;
}

QStringList TReportBrowser::AllowedFolders()
{
    const QMutexLocker lock(&g_foldersLock);
    return g_allowedFolders;
}

void TReportBrowser::AllowFolder(const QString &folder)
{
    // AllowedFolders and SetAllowedFolders each take the lock themselves, and QMutex is not
    // recursive, so this method must not hold it around them. The duplicate check compares plain
    // text.
    const QStringList allowed = AllowedFolders();
    if (!allowed.contains(folder))
        SetAllowedFolders(allowed + QStringList{folder});
}

TReportBrowser::TReportBrowser(QWidget *parent) : QWebEngineView(parent)
{
    {
        const QMutexLocker lock(&g_foldersLock);
        // Until a list is set explicitly, each new browser rebuilds the defaults from the current
        // folder globals. The list is shared, so the result also applies to browsers that already
        // exist.
        if (!g_foldersSet) {
            g_allowedFolders.clear();
            if (!AppDataFolder.isEmpty())
                g_allowedFolders << AppDataFolder + QStringLiteral("Projects/");
            if (!TempFolder.isEmpty())
                g_allowedFolders << TempFolder;
        }
    }
    auto *page = new ReportPage(reportProfile(), this);
    setPage(page);
    setContextMenuPolicy(Qt::NoContextMenu);
}

bool TReportBrowser::NavigateBlank(int timeoutMs)
{
    auto loaded = std::make_shared<bool>(false);
    const QMetaObject::Connection c =
        connect(page(), &QWebEnginePage::loadFinished, this, [loaded](bool) { *loaded = true; });
    load(QUrl(QStringLiteral("about:blank")));
    // Program shutdown ends the wait as well, so the result of the wait alone does not prove a
    // load; the flag is tested again on return.
    const bool ok = vx::waitUntil([loaded] { return *loaded || QCoreApplication::closingDown(); }, timeoutMs);
    disconnect(c);
    return ok && *loaded;
}

void TReportBrowser::ShowFile(const QString &fileName)
{
    load(QUrl::fromLocalFile(fileName));
}

void TReportBrowser::ShowText(const QString &html)
{
    setHtml(html, QUrl(QStringLiteral("about:blank")));
}

QString TReportBrowser::CurrentFile() const
{
    const QUrl u = url();
    return u.isLocalFile() ? u.toLocalFile() : QString();
}

bool TReportBrowser::HasReport() const
{
    return url().toString().contains(QLatin1String(".htm"));
}

// The outcome is shared with the signal handler, which keeps its own reference to it. Running out
// of time leaves done false and so counts as failure. The printer has to stay alive during the
// call, since the engine draws on it.
bool TReportBrowser::PrintTo(QPrinter *printer)
{
    struct Result
    {
        bool done = false;
        bool ok = false;
    };
    auto result = std::make_shared<Result>();
    const QMetaObject::Connection c = connect(this, &QWebEngineView::printFinished, this, [result](bool ok) {
        result->ok = ok;
        result->done = true;
    });
    print(printer);
    vx::waitUntil([result] { return result->done; }, kPrintTimeoutMs);
    disconnect(c);
    return result->done && result->ok;
}

void TReportBrowser::Print(QWidget *dialogParent)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, dialogParent);
    // Cancelling is not an error and returns quietly.
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!PrintTo(&printer))
        throw vx::Error(FormKeyText(QStringLiteral("frmReports"), QStringLiteral("PrintFailed")));
}

void TReportBrowser::PrintPreview(QWidget *dialogParent)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, dialogParent);
    bool failed = false;
    // The preview may ask for painting several times, for example after a change of paper. PrintTo
    // stands first in the condition so that the page is laid out even after an earlier failure;
    // the other order would skip it. A failure, once noted, stays noted and is thrown only after
    // the dialog has closed, because an exception must not pass through Qt's signal handling.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this, &failed](QPrinter *p) { failed = !PrintTo(p) || failed; });
    preview.exec();
    if (failed)
        throw vx::Error(FormKeyText(QStringLiteral("frmReports"), QStringLiteral("PrintFailed")));
}
