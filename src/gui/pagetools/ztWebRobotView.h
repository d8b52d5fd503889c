#pragma once
// The web robot view: a page requested with a chosen robot's user agent, shown
// in a browser, and in the details pane as the robot's copy without images,
// as source, as the text a robot reads, as a keyword cloud and as a table of
// its links. The details are read from the bytes the robot received, never
// from the browser's document. The view's browsers use a profile of their
// own, so the chosen agent reaches no other view; scripts never run in them.
#include "core/ztBaseForm.h"
#include "pagetools/ztWebRobotPage.h"

#include <QByteArray>
#include <QString>

class QAction;
class QComboBox;
class QLineEdit;
class QSplitter;
class QTabWidget;
class QWebEngineProfile;
class QWebEngineView;
class QsciScintilla;
class TReportBrowser;
class TFormLang;

class TfrmWebRobotView : public TZTCustomForm
{
    Q_OBJECT
public:
    explicit TfrmWebRobotView(QWidget *parent = nullptr);
    ~TfrmWebRobotView() override;

    void LoadSettings() override;
    void SaveSettings() override;
    void CloseProject() override;

    // Requests the URL box's address with the "User Agent:" text and shows
    // the answer in the robot's copy and the source; false (source empty,
    // the other pages as they were) when the request failed.
    bool FetchAsRobot();
    void ShowContentPage();
    void ShowKeywordsPage();
    void ShowLinksPage();
    void ShowLocationStatus();
    // Completes and checks the URL box's text, then shows that page.
    void NavigateToURL();

    // What the last robot request gave.
    const QByteArray &Body() const { return m_body; }
    int StatusCode() const { return m_statusCode; }
    QString StatusText() const { return m_statusText; }
    const TRobotPage &RobotPage() const { return m_page; }
    // The file a details page was last generated into (empty: none).
    QString PageFile(int ATag) const;

    // The profile of the view's browsers.
    static QWebEngineProfile *RobotProfile();

    QAction *acBack, *acForward, *acNavigate, *acRefresh, *acStop, *acDetails;
    QComboBox *cbURL, *cbRobotName;
    QLineEdit *edUserAgent;
    QWebEngineView *wbMain, *wbRobot;
    TReportBrowser *wbContent, *wbKeywords, *wbLinks;
    QsciScintilla *edSource;
    QTabWidget *pcDetails;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QString text(const char *key, const char *english) const;
    void applyTexts();
    void fillRobots();
    void robotChosen(int AIndex);
    void applyUserAgent();
    void mainLoaded(bool AOk);
    void detailsPageChanged();
    void showDetailsPage(int ATag);
    TReportBrowser *detailsBrowser(int ATag) const;
    void navigateMain(const QString &AURL);

    TFormLang *m_lang = nullptr;
    QSplitter *m_splitter = nullptr;
    QByteArray m_body;
    int m_statusCode = 0;
    QString m_statusText;
    TRobotPage m_page;
    bool m_fetching = false;
    int m_detailsWidth = 0;
    bool m_sized = false;
};

extern TfrmWebRobotView *frmWebRobotView;
