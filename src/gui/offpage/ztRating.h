#pragma once
// The site rating view: rates one website by address (page 0), compares two
// or three (page 1) and shows the top-rated sites' list page (page 2). Each
// rated site's document lives in the data folder's "SVI" folder; the reports
// are filled from the "HTML_SVI" template and shown with scripts and remote
// loads off.
#include "core/ztBaseForm.h"
#include "offpage/ztSVIDocument.h"

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QTextBrowser;
class QToolBar;
class QUrl;
class TFormLang;
class TWebBrowser2;

class TfrmRating : public TZTCustomForm
{
    Q_OBJECT
public:
    static constexpr int kMaxRecent = 10;

    explicit TfrmRating(QWidget *parent = nullptr);
    ~TfrmRating() override;

    bool Attach(int AView) override;
    bool Deattach() override { return true; }
    void CloseProject() override;
    void LoadSettings() override;
    void SaveSettings() override;

    // Clears ADoc's items, sets its address to the placeholder and builds the
    // standard tree with this view's texts.
    void InitProject2(TsviProject *ADoc);

    void acEstimateExecute();
    void acCompareExecute();
    void UpdateView(int AView);
    void ShowLastAnalyzed();

    // The rating run and the comparison run; tests put stand-ins here.
    static std::function<bool(TsviProject *ADoc, QString &ALastError)> RateSiteProc;
    static std::function<bool(const TsviProjectsArray &ADocs, QString &ALastError)> RateSitesProc;
    // Where the save dialogs go (tests answer them); empty cancels.
    static std::function<QString(QWidget *AParent, const QString &ACaption, const QString &AName,
                                 const QString &AFilter)>
        AskSaveFileName;
    // The address check of the boxes (CheckURL); tests may replace it.
    static std::function<bool(QString &AURL, QString &AStatusText)> CheckAddress;

    QString SVIFolder() const { return FSVIFolder; }
    QString RatingReportFile() const;
    QString CompareReportFile() const;
    TsviProject *SiteValueProject() const { return FSiteValueProject.get(); }
    // The comparison after its last run, in report order.
    const TsviProjectsArray &CompareArray() const { return FCompareArray; }
    // The report file each report page shows (empty: none).
    QString ShownReport(int APage) const;

    // Controls and actions, named as the key table names them.
    QStackedWidget *PageControl1 = nullptr;
    // The three pages' tabs: the navigation opens the first page, the user
    // switches to the others here.
    QTabBar *tcPages = nullptr;
    QToolBar *tbRating = nullptr;
    QToolBar *tbCompare = nullptr;
    QToolBar *tbTop = nullptr;
    QComboBox *edtSiteURL = nullptr;
    QComboBox *cbURL1 = nullptr;
    QComboBox *cbURL2 = nullptr;
    QComboBox *cbURL3 = nullptr;
    QTextBrowser *wbRating = nullptr;
    QTextBrowser *wbCompare = nullptr;
    TWebBrowser2 *wbTop = nullptr;
    QAction *acEstimate, *acCompare, *acPrintPreview, *acPrint, *acExportHTML, *acExportPDF;
    QAction *acBack, *acForward, *acRefresh, *acStop;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString text(const char *key, const char *english) const;
    void warn(const QString &AText);
    void inform(const QString &AText);
    void createActions();
    void showPage(int APage);
    // Names the site value services without an address and asks whether to
    // rate anyway; true when every address is set or the user said Yes.
    bool confirmMissingAddresses();
    void createWidgets();
    QToolBar *newBand(const char *name);
    void applyTexts();
    std::unique_ptr<TsviProject> newDocument();
    void showReport(QTextBrowser *ABrowser, const QString &AFileName);
    void generateRating();
    void linkClicked(const QUrl &AUrl);
    void exportHTML();
    void exportPDF();
    void printReport(bool APreview);
    QTextBrowser *activeReportBrowser() const;
    void ensureTopBrowser();
    QString topListAddress(const QString &APath) const;
    QComboBox *newAddressBox(const char *name);
    void addRecent(QComboBox *ABox, const QString &AURL);

    TFormLang *m_lang = nullptr;
    QString FSVIFolder;
    std::unique_ptr<TsviProject> FSiteValueProject;
    std::unique_ptr<TsviProject> FCompareDocs[3];
    TsviProjectsArray FCompareArray;
    QString m_shown[2];
    QMenu *pmExport = nullptr;
    QLabel *lblWebsite = nullptr;
    QLabel *lblURL1 = nullptr, *lblURL2 = nullptr, *lblURL3 = nullptr;
};

// The view, from its creation to its end; null before and after.
extern TfrmRating *frmRating;
