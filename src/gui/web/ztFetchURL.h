#pragma once
// The page and site-data fetcher and the application-wide progress window.
//
// The fetch routines show a small window with a status line and Cancel while
// an off-screen browser loads the site, take what they need from the page and
// free the window again, also after an error. The progress routines give the
// feature views one shared progress window with Cancel, which posts
// WM_CANCELTASK to the view that showed it; they do nothing in an unattended run.
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class QWidget;
class TFormLang;
class TZTCustomForm;
class TZTProject;
class TfrmBrowserChromium;
namespace Ui {
class TfrmFetchURL;
}

// A picture of the page at URL, 1600 x 1200, saved as a JPEG file. True when
// it completed; otherwise AErrorText tells why.
bool TakeURLScreenshot(QWidget *AOwner, const QString &AURL, const QString &AJPEGFileName,
                       QString &AErrorText);
// Page data with the picture, then the site metrics, into AProject. True when
// the page data completed (the metrics do not count).
bool ImportNewProjectData(QWidget *AWizard, TZTProject *AProject, const QString &AURL,
                          const QString &AJPEGFileName, QString &AErrorText);
// The site metrics into the project's summary; True when the site age was found.
bool ImportSiteMetrics(QWidget *ADialog, TZTProject *AProject, const QString &AURL,
                       QString &AErrorText);
// Page data (title, country, language, meta data) into AProject.
bool ImportPageData(QWidget *ADialog, TZTProject *AProject, const QString &AURL,
                    QString &AErrorText);
// Picture, page data and metrics of each project in turn, one log line each
// ("<url> - OK" or "<url> - Error: <text>"). False when the user cancelled.
bool ImportProjectsData(QWidget *AWizard, const QList<TZTProject *> &AProjects, QStringList &ALog);

bool ShowProgress(TZTCustomForm *AOwner, const QString &ACaption, const QString &AStatus);
void UpdateProgress(const QString &AStatus, int APosition, int ACount);
bool HideProgress();

class TfrmFetchURL : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFetchURL(QWidget *parent = nullptr);
    ~TfrmFetchURL() override;

    Ui::TfrmFetchURL *Form() const { return ui.get(); }
    TFormLang *Lang() const { return FLang; }

    // The off-screen browser, created on first use (the browser engine starts
    // only then). The SEO page analyzer loads its pages through it while the
    // progress window is up.
    TfrmBrowserChromium *Browser();
    // Loads and waits, ended by Cancel.
    void NavigateAndWait(const QString &AURL);
    // Runs the event loop briefly; a silent abort after Cancel or while the
    // program is closing.
    void CheckCancel();

    void SetStatus(const QString &AText);
    void btnCancelClick();

    // The procedures give true (OK) or false (ended by an error or Cancel,
    // LastError then tells). Cancel ends every procedure that follows in the
    // same window too.
    bool PictureProcedure(const QString &AURL, const QString &AJPEGFileName);
    bool PageDataProcedure(TZTProject *AProject, const QString &AURL, const QString &AJPEGFileName);
    bool SiteMetricsProcedure(TZTProject *AProject, const QString &AURL);

    bool Aborted() const { return FAborted; }
    void ResetAborted() { FAborted = false; }
    // The pause between a load and reading the page (tests shorten it).
    static int SettlePauseMs;
    QString LastError() const { return FLastError; }

    QPointer<TZTCustomForm> FParent;

    // Escape and the title-bar close act as Cancel.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void LoadAndPause(const QString &AURL);
    void SavePicture(const QString &AJPEGFileName);
    bool RunProcedure(const std::function<void()> &ABody);

    std::unique_ptr<Ui::TfrmFetchURL> ui;
    TFormLang *FLang;
    TfrmBrowserChromium *FBrowser = nullptr;
    bool FAborted = false;
    QString FLastError;
};

// The fetch or progress window while one is up; null otherwise.
extern TfrmFetchURL *frmFetchURL;
