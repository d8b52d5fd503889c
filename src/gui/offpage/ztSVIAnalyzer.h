#pragma once
// The site rating analyzer: a small progress window that rates one site, or
// several in a row, while the main window is disabled. The run itself is
// TSVIAnalyzerRun (base); this window gives it the browsers it needs, pumps
// events at every wait and turns Cancel into a silent abort within a second.
#include "offpage/ztSVIAnalyzerRun.h"
#include "offpage/ztSVIDocument.h"

#include <QDialog>

#include <functional>
#include <memory>

class TFormLang;
class TfrmBrowserChromium;
class TWebBrowser2;
namespace Ui {
class TfrmSVIAnalyzer;
}

class TfrmSVIAnalyzer : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSVIAnalyzer(QWidget *parent = nullptr);
    ~TfrmSVIAnalyzer() override;

    // Where the run's pages come from; tests put stand-ins here. Null: the
    // window's own browsers.
    static std::function<std::unique_ptr<TSVIBrowsers>(TfrmSVIAnalyzer *)> BrowsersFactory;

    // Rates the window's document for ABaseURL.
    TSVIOutcome AnalyzeSite(const QString &ABaseURL);
    TsviProject *Document() const { return FDocument.get(); }
    QString LastError() const { return FLastError; }

    // Sets the aborted flag; the next wait ends the run.
    void btnCancelClick();
    bool Aborted() const { return FAborted; }
    // Processes events for up to 100 ms; raises vx::SilentAbort once
    // cancelled or while the application closes.
    void WaitStep();

    Ui::TfrmSVIAnalyzer *Form() const { return ui.get(); }
    TFormLang *Lang() const { return FLang; }
    QString Text(const char *AKey, const char *AEnglish) const;

    // The window's browsers, made on first use.
    TWebBrowser2 *PageBrowser();
    TfrmBrowserChromium *ScriptBrowser();

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<Ui::TfrmSVIAnalyzer> ui;
    TFormLang *FLang = nullptr;
    std::unique_ptr<TsviProject> FDocument;
    std::unique_ptr<TSVIBrowsers> FBrowsers;
    TWebBrowser2 *FPageBrowser = nullptr;
    TfrmBrowserChromium *FScriptBrowser = nullptr;
    QString FLastError;
    bool FAborted = false;
};

// Rates ADoc with the analyzer window; true when it was rated (with or
// without failures; ADoc then holds the result and, with failures, is
// marked Failed). ALastError gets the run's last error in every case.
bool RateSite(TsviProject *ADoc, QString &ALastError);
// Rates each document in turn with one window; a run that ends otherwise
// stops the rest and raises vx::SilentAbort (ALastError is set first).
bool RateSites(const TsviProjectsArray &ADocs, QString &ALastError);
