/*
 * Fetches web pages through an off-screen browser inside a small modal window and draws a picture,
 * page data or site metrics from them; the same window class also serves as the shared progress
 * window. The fetch functions go through withFetchWindow, which creates the window, runs a body
 * that calls the window's procedures, and deletes it again. Inside a procedure, errors and Cancel
 * travel as exceptions up to a point where they become a false result and a text in FLastError.
 * Cancel itself only sets FAborted; the next CheckCancel turns that into a silent abort.
 * ShowProgress, UpdateProgress and HideProgress work in that order on the window held in
 * frmFetchURL.
 */
#include "web/ztFetchURL.h"

#include "core/AppInfo.h"
#include "core/ztBaseForm.h"
#include "core/ztClasses.h"
#include "core/ztDataModuleReports.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztMainFormIntf.h"
#include "core/ztProgressSupport.h"
#include "core/ztUtilsText.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "ui_ztFetchURL.h"
#include "web/ztBrowserChromium.h"
#include "web/ztFetchURLData.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QWebEngineView>

#include <cerrno>

TfrmFetchURL *frmFetchURL = nullptr;

int TfrmFetchURL::SettlePauseMs = 3000;

namespace {

constexpr int kPictureWidth = 1600;
constexpr int kPictureHeight = 1200;

// What the system says for an operation ended on request.
QString operationAbortedText()
{
    return qt_error_string(ECANCELED);
}

QWebEngineView *pageView(TfrmBrowserChromium *frame)
{
    // The view is found by its object name, so this depends on the frame naming it exactly so.
    // Callers cope with null: Cancel stops nothing, the picture is taken of the whole frame, and
    // the page data uses the address that was asked for.
    return frame ? frame->findChild<QWebEngineView *>(QStringLiteral("BrowserWindow")) : nullptr;
}

} // namespace

TfrmFetchURL::TfrmFetchURL(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmFetchURL>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QString::fromLatin1(vx::kProductTitle));
    FLang = new TFormLang(this, QStringLiteral("TfrmFetchURL"));
    FLang->Apply();
    connect(ui->btnCancel, &QPushButton::clicked, this, &TfrmFetchURL::btnCancelClick);
    setFixedSize(size().expandedTo(sizeHint()));
}

TfrmFetchURL::~TfrmFetchURL()
{
    // The global may point to another window of this class, which must stay registered.
    if (frmFetchURL == this)
        frmFetchURL = nullptr;
}

TfrmBrowserChromium *TfrmFetchURL::Browser()
{
    if (!FBrowser) {
        // Outside the visible area, at the size of the picture it may draw.
        FBrowser = new TfrmBrowserChromium(this);
        FBrowser->setObjectName(QStringLiteral("frmBrowserChromium"));
        // At x = -2000 and 1600 wide, the frame ends at -400, left of the dialog's own area, yet
        // Qt treats it as shown.
        FBrowser->setGeometry(-2000, 0, kPictureWidth, kPictureHeight);
        FBrowser->show();
    }
    return FBrowser;
}

void TfrmFetchURL::NavigateAndWait(const QString &AURL)
{
    // The browser calls this check while it waits; the abort it raises passes through the wait and
    // ends the running procedure.
    Browser()->NavigateAndWait(AURL, [this] { CheckCancel(); });
}

void TfrmFetchURL::CheckCancel()
{
    // Handling events can delete this window. The guard must be tested before any member is
    // touched again, which is why it also comes before FAborted in the last condition.
    QPointer<TfrmFetchURL> self(this);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!self)
        throw vx::SilentAbort();
    repaint();
    QCoreApplication::processEvents();
    if (!self || FAborted || QCoreApplication::closingDown())
        throw vx::SilentAbort();
}

void TfrmFetchURL::SetStatus(const QString &AText)
{
    ui->lblStatus->SetFullText(AText);
}

void TfrmFetchURL::btnCancelClick()
{
    // Set before the view is stopped, so that whoever wakes up from the stopped load already sees
    // the cancel.
    FAborted = true;
    if (QWebEngineView *view = pageView(FBrowser))
        view->stop();
    PostWindowMessage(FParent, WM_CANCELTASK, 0);
}

void TfrmFetchURL::reject()
{
    // The base method is not called: the dialog stays up until the running procedure has noticed
    // the cancel and the owner of the window removes it.
    btnCancelClick();
}

void TfrmFetchURL::closeEvent(QCloseEvent *event)
{
    btnCancelClick();
    event->ignore();
}

void TfrmFetchURL::LoadAndPause(const QString &AURL)
{
    NavigateAndWait(AURL);
    // Scripts and late images get a moment before the page is read.
    QElapsedTimer since;
    // The clock starts only when the load has ended, so the pause comes on top of the load time.
    // Waiting through CheckCancel keeps Cancel working and lets the page's scripts run.
    since.start();
    while (since.elapsed() < SettlePauseMs)
        CheckCancel();
}

void TfrmFetchURL::SavePicture(const QString &AJPEGFileName)
{
    QWebEngineView *view = pageView(Browser());
    QImage picture = (view ? view->grab() : Browser()->grab()).toImage();
    // On a screen with a pixel ratio of 2, the grab of a 1600 x 1200 widget has 3200 x 2400
    // pixels; scaling brings it back to the promised size.
    if (picture.size() != QSize(kPictureWidth, kPictureHeight))
        picture = picture.scaled(kPictureWidth, kPictureHeight, Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
    // JPEG stores no transparency, so the alpha channel is dropped first.
    picture = picture.convertToFormat(QImage::Format_RGB888);
    vx::saveFileSafely(AJPEGFileName, [&picture](QIODevice &device) {
        QImageWriter writer(&device, "jpeg");
        // The writer reports a failure only by its return value; raising it keeps the procedure
        // from counting as completed.
        if (!writer.write(picture))
            throw vx::Error(writer.errorString());
    });
}

// Turns whatever ABody raises into false and a text for LastError, so that callers need no
// handlers. A silent abort carries no text of its own to show and gets the system's wording for a
// cancelled operation; unknown exceptions get the same. A successful run leaves the text empty.
bool TfrmFetchURL::RunProcedure(const std::function<void()> &ABody)
{
    FLastError.clear();
    try {
        ABody();
        return true;
    } catch (const vx::SilentAbort &) {
        FLastError = operationAbortedText();
    } catch (const vx::Error &e) {
        FLastError = e.message();
    } catch (const std::exception &e) {
        FLastError = QString::fromLocal8Bit(e.what());
    } catch (...) {
        FLastError = operationAbortedText();
    }
    return false;
}

bool TfrmFetchURL::PictureProcedure(const QString &AURL, const QString &AJPEGFileName)
{
    return RunProcedure([&] {
        LoadAndPause(AURL);
        SavePicture(AJPEGFileName);
    });
}

bool TfrmFetchURL::PageDataProcedure(TZTProject *AProject, const QString &AURL,
                                     const QString &AJPEGFileName)
{
    return RunProcedure([&] {
        LoadAndPause(AURL);
        // An empty file name means that no picture is wanted.
        if (!AJPEGFileName.isEmpty())
            SavePicture(AJPEGFileName);
        QWebEngineView *view = pageView(Browser());
        // The view's address is the one after redirects, so address and HTML belong to the same
        // page.
        const QString pageUrl = view ? view->url().toString() : AURL;
        const QString html = Browser()->GetDocumentSource();
        ApplyPageData(*AProject, pageUrl, html, TPageDataLookups::FromDataModule(), g_Language);
    });
}

bool TfrmFetchURL::SiteMetricsProcedure(TZTProject *AProject, const QString &AURL)
{
    QPointer<TfrmFetchURL> self(this);
    QString error;
    // The fetcher loads its pages through the first callback, which reads the HTML without the
    // settle pause used for page data, and polls for Cancel through the second.
    const bool ok = FetchSiteMetrics(
        *AProject->Summary(), AURL,
        [this](const QString &url) {
            NavigateAndWait(url);
            return Browser()->GetDocumentSource();
        },
        [this] { CheckCancel(); }, &error);
    if (!self)
        return false;
    // A cancel wins over any other outcome: with FAborted set, even a found result gives false and
    // the cancelled text. Without a cancel, the fetcher's own text is used unless it is empty.
    if (!ok || FAborted)
        FLastError = FAborted || error.isEmpty() ? operationAbortedText() : error;
    return ok && !FAborted;
}

namespace {

QString openingText(TfrmFetchURL *window, const QString &url)
{
    return window->Lang()->Tr(QStringLiteral("IDS_5"), QStringLiteral("Opening %s...")).replace(
        QLatin1String("%s"), url);
}

// Runs body with a fresh window over AForm (disabled meanwhile) and frees the
// window again, also after an error. AURL names the page in the status line.
bool withFetchWindow(QWidget *AForm, const QString &AURL, QString *AErrorText,
                     const std::function<bool(TfrmFetchURL &)> &body)
{
    if (AErrorText)
        AErrorText->clear();
    // The body runs the event loop, during which either widget may be destroyed; both pointers
    // then become null and the steps below skip them.
    QPointer<QWidget> form(AForm);
    QPointer<TfrmFetchURL> window(new TfrmFetchURL());
    // A progress window already up keeps its place in the global; this window then works
    // unregistered.
    if (!frmFetchURL)
        frmFetchURL = window;
    // Callers are often modal dialogs: a modal window of its own stays usable.
    window->setWindowModality(Qt::ApplicationModal);
    if (!AURL.isEmpty())
        window->SetStatus(openingText(window, AURL));
    // A fetch cannot tell how far it is: the bar shows that it works.
    window->Form()->ProgressBar1->setRange(0, 0);
    vx::gui::showOverMainWindow(window, form);
    if (form)
        form->setEnabled(false);
    bool ok = false;
    // Nothing may leave before the form is enabled again and the window is freed.
    try {
        ok = body(*window);
    } catch (...) {
        ok = false;
    }
    if (window && AErrorText && !ok)
        *AErrorText = window->LastError();
    // Enabled before the window is deleted, because a disabled form cannot take the activation
    // back.
    if (form)
        form->setEnabled(true);
    if (frmFetchURL == window)
        frmFetchURL = nullptr;
    delete window.data();
    return ok;
}

} // namespace

bool TakeURLScreenshot(QWidget *AOwner, const QString &AURL, const QString &AJPEGFileName,
                       QString &AErrorText)
{
    return withFetchWindow(AOwner, AURL, &AErrorText, [&](TfrmFetchURL &w) {
        return w.PictureProcedure(AURL, AJPEGFileName);
    });
}

bool ImportNewProjectData(QWidget *AWizard, TZTProject *AProject, const QString &AURL,
                          const QString &AJPEGFileName, QString &AErrorText)
{
    // Returns before a window is made, so AErrorText keeps what the caller had in it.
    if (!AProject)
        return false;
    return withFetchWindow(AWizard, AURL, &AErrorText, [&](TfrmFetchURL &w) {
        // The site's metrics are extras: their failure leaves the page's result.
        if (!w.PageDataProcedure(AProject, AURL, AJPEGFileName))
            return false;
        // A cancel that arrives after the page data completed only skips the metrics; the result
        // stays true.
        if (!w.Aborted())
            w.SiteMetricsProcedure(AProject, AURL);
        return true;
    });
}

bool ImportSiteMetrics(QWidget *ADialog, TZTProject *AProject, const QString &AURL,
                       QString &AErrorText)
{
    if (!AProject)
        return false;
    return withFetchWindow(ADialog, AURL, &AErrorText, [&](TfrmFetchURL &w) {
        return w.SiteMetricsProcedure(AProject, AURL);
    });
}

bool ImportPageData(QWidget *ADialog, TZTProject *AProject, const QString &AURL,
                    QString &AErrorText)
{
    if (!AProject)
        return false;
    return withFetchWindow(ADialog, AURL, &AErrorText, [&](TfrmFetchURL &w) {
        return w.PageDataProcedure(AProject, AURL, QString());
    });
}

bool ImportProjectsData(QWidget *AWizard, const QList<TZTProject *> &AProjects, QStringList &ALog)
{
    bool completed = true;
    withFetchWindow(AWizard, QString(), nullptr, [&](TfrmFetchURL &w) {
        QPointer<TfrmFetchURL> self(&w);
        for (TZTProject *project : AProjects) {
            // Lets a Cancel clicked between two projects take effect before the next one starts.
            QCoreApplication::processEvents();
            if (!self || w.Aborted()) {
                completed = false;
                return false;
            }
            // A null entry is passed over without a log line.
            if (!project)
                continue;
            QString url = project->URL;
            const QString picture = TempFolder + URLToJPGFileName(url);
            w.SetStatus(openingText(&w, url));
            QString error;
            if (!CheckURLReachable(nullptr, url)) {
                error = w.Lang()->Tr(QStringLiteral("IDS_WrongUrl"),
                                     QStringLiteral("The application cannot validate this URL."));
            } else {
                // A page that could not be read is a failure of that project.
                if (!w.PageDataProcedure(project, url, picture))
                    error = w.LastError();
                // The metrics are tried even when the page failed. The page's error was copied
                // beforehand, since this call may replace LastError; its own failure is not
                // logged.
                if (self && !w.Aborted())
                    w.SiteMetricsProcedure(project, url);
                if (project->Keywords()->Count() > 0)
                    project->SetPrimaryKeyword(project->Keywords()->Strings(0));
            }
            // Both values go in with a single arg call, so percent escapes in an address, such as
            // %1F, are not mistaken for place markers.
            ALog << (error.isEmpty() ? QStringLiteral("%1 - OK").arg(project->URL)
                                     : QStringLiteral("%1 - Error: %2").arg(project->URL, error));
        }
        return true;
    });
    return completed;
}

// ---- Application-wide progress -------------------------------------------------

namespace {
bool g_progressBusy = false; // ShowProgress runs the event loop: no second one meanwhile
}

bool ShowProgress(TZTCustomForm *AOwner, const QString &ACaption, const QString &AStatus)
{
    if (ScheduledMode || g_progressBusy)
        return false;
    g_progressBusy = true;
    bool ok = false;
    try {
        if (!frmFetchURL)
            frmFetchURL = new TfrmFetchURL();
        QPointer<TfrmFetchURL> w(frmFetchURL);
        w->Form()->btnCancel->setEnabled(true);
        // An existing window is used again and may still hold an earlier Cancel, which would end
        // the new task at its first check.
        w->ResetAborted();
        w->FParent = AOwner;
        w->setWindowTitle(ACaption);
        w->SetStatus(AStatus);
        w->Form()->ProgressBar1->setValue(0);
        vx::gui::showOverMainWindow(w);
        // The owner and the main window stay disabled until HideProgress enables them.
        if (AOwner)
            AOwner->setEnabled(false);
        vx::gui::enableMainWindow(false);
        if (frmMain)
            frmMain->SetTaskbarProgress(0, 100);
        QCoreApplication::processEvents();
        ok = !w.isNull();
    } catch (...) {
        ok = false;
    }
    g_progressBusy = false;
    return ok;
}

void UpdateProgress(const QString &AStatus, int APosition, int ACount)
{
    if (ScheduledMode || !frmFetchURL)
        return;
    try {
        TfrmFetchURL *w = frmFetchURL;
        w->SetStatus(AStatus);
        // Without a percentage the bar keeps its position.
        if (const auto p = vx::gui::progressPercent(APosition, ACount))
            vx::gui::advanceBar(w->Form()->ProgressBar1, *p);
        // Read back from the bar, so the taskbar agrees with it even when it was not moved.
        if (frmMain)
            frmMain->SetTaskbarProgress(w->Form()->ProgressBar1->value(), 100);
        w->raise(); // on top, not activated, not moved
        // Paints at once without running the event loop; a Cancel click is handled only when the
        // caller processes events.
        w->repaint();
    } catch (...) {
    }
}

bool HideProgress()
{
    if (ScheduledMode)
        return false;
    try {
        if (TfrmFetchURL *w = frmFetchURL) {
            // Cleared first, so that a following ShowProgress creates a new window and does not
            // take up the one about to be deleted.
            frmFetchURL = nullptr;
            if (frmMain)
                frmMain->SetTaskbarProgress(0, 0);
            vx::gui::enableMainWindow(true);
            if (w->FParent)
                w->FParent->setEnabled(true);
            w->hide();
            // Deletion waits for the event loop, as this may be called from within one of the
            // window's own handlers.
            w->deleteLater();
        }
    } catch (...) {
    }
    return true;
}
