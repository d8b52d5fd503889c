/*
 * Loads a page in the main browser under a chosen robot's user agent, then requests the same
 * address again itself and builds the details from that answer. The end of a load runs mainLoaded,
 * which puts the address on top of the URL box and calls FetchAsRobot. The bytes go to the robot's
 * copy and the source editor; parsed into m_page, they feed three report pages, generated when
 * needed. Both browsers share one profile, so the agent is set there before a load and reset when
 * the view is hidden. LoadSettings has to run before the first show for the stored pane width to
 * count.
 */
#include "pagetools/ztWebRobotView.h"
#include "pagetools/ztPageToolsCommon.h"

#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztDataModuleReports.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztMainFormIntf.h"
#include "core/ztReportBrowser.h"
#include "core/ztToolRegistry.h"
#include "platform/Cp1252.h"
#include "platform/Errors.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "web/SilentWebPage.h"
#include "web/ThisAndThat.h"
#include "web/ThisAndThatHttp.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QHideEvent>
#include <QLineEdit>
#include <QSplitter>
#include <QStringDecoder>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QtConcurrent/QtConcurrentRun>

#include <Qsci/qsciscintilla.h>
#include <Qsci/qscilexerhtml.h>

TfrmWebRobotView *frmWebRobotView = nullptr;

namespace {

const QString kWebRobotSection = QStringLiteral("Tools/Web Robot");
using vx::pagetools::kBlank;

// The agent the profile had before the view changed it.
QString &defaultAgent()
{
    static QString agent;
    return agent;
}

// The view's browser pages: no scripts, no new windows, no plug-ins. With
// AOwnLoadsOnly (the robot's copy) the page goes only where the view sends
// it, so its links lead nowhere.
class RobotPage : public vx::web::SilentWebPage
{
public:
    RobotPage(QWebEngineProfile *profile, QObject *parent, bool AOwnLoadsOnly, bool AImages)
        : SilentWebPage(profile, parent), m_ownLoadsOnly(AOwnLoadsOnly)
    {
        QWebEngineSettings *s = settings();
        s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        s->setAttribute(QWebEngineSettings::AutoLoadImages, AImages);
        s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    }

    // The next main-frame load is the view's own.
    void AllowNext() { m_allowNext = true; }

protected:
    // With own loads only, a main-frame request passes once per AllowNext() and uses the pass up.
    // A clicked link is refused even while a pass is open, and leaves the pass for the load it was
    // meant for. Subframes never get one.
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        // The blank page needs no pass, so CloseProject can empty the robot's copy without calling
        // AllowNext().
        if (url.toString() == kBlank)
            return true;
        if (!m_ownLoadsOnly)
            return true;
        if (isMainFrame && m_allowNext && type != NavigationTypeLinkClicked) {
            m_allowNext = false;
            return true;
        }
        return false;
    }
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }

private:
    bool m_ownLoadsOnly;
    bool m_allowNext = false;
};

RobotPage *robotPageOf(QWebEngineView *view)
{
    return static_cast<RobotPage *>(view->page());
}

QWebEngineView *makeBrowser(QWidget *parent, const QString &name, bool ownLoadsOnly, bool images)
{
    auto *view = new QWebEngineView(parent);
    view->setObjectName(name);
    view->setPage(new RobotPage(TfrmWebRobotView::RobotProfile(), view, ownLoadsOnly, images));
    view->setContextMenuPolicy(Qt::NoContextMenu);
    return view;
}

// The page's bytes as text: UTF-8 when they are valid UTF-8, else the
// system code page.
QString decodePage(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Decoding happens in the conversion to QString, so hasError() means something only after this
    // line. An é stored as the single byte E9 and followed by a space is not valid UTF-8, so such
    // a page is read again as a whole in the system code page.
    const QString text = utf8(bytes);
    return utf8.hasError() ? vx::fromSystemCodePage(bytes) : text;
}

struct TFetchResult
{
    bool Ok = false;
    THttpDownload Reply;
};

// Runs on a pool thread, so it works on its two strings alone and must not touch widgets or the
// browser profile. Local files are read straight from disk, where the agent plays no part.
TFetchResult fetch(const QString &url, const QString &agent)
{
    TFetchResult r;
    const QUrl u(url);
    if (u.isLocalFile()) {
        QFile f(u.toLocalFile());
        r.Ok = f.open(QIODevice::ReadOnly);
        r.Reply.Data = r.Ok ? f.readAll() : QByteArray();
        r.Reply.StatusText = r.Ok ? QString() : f.errorString();
        return r;
    }
    r.Ok = DownloadURLAgent(url, agent, r.Reply);
    return r;
}

} // namespace

QWebEngineProfile *TfrmWebRobotView::RobotProfile()
{
    // Getting the profile also saves its first agent. The code here reaches the profile only
    // through this method; an agent set before the first call would be taken for the default one.
    QWebEngineProfile *profile = vx::web::namedProfile(QStringLiteral("WebRobot"));
    if (defaultAgent().isEmpty())
        defaultAgent() = profile->httpUserAgent();
    return profile;
}

TfrmWebRobotView::TfrmWebRobotView(QWidget *parent) : TZTCustomForm(parent)
{
    setObjectName(QStringLiteral("frmWebRobotView"));
    setWindowTitle(QStringLiteral("Web Robot View"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    // bar is captured by value, so the lambda keeps adding to the first toolbar even after bar is
    // pointed at the second. The action is added to the view too, because a
    // WidgetWithChildrenShortcut works through the widgets that hold the action, and only while
    // the focus is inside one of them.
    auto action = [this, bar](const char *name, const char *caption, QKeySequence key = {}) {
        auto *a = new QAction(QString::fromLatin1(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        bar->addAction(a);
        return a;
    };
    acBack = action("acBack", "Back", QKeySequence::Back);
    acForward = action("acForward", "Forward", QKeySequence::Forward);
    cbURL = new QComboBox(bar);
    cbURL->setObjectName(QStringLiteral("cbURL"));
    cbURL->setEditable(true);
    cbURL->setInsertPolicy(QComboBox::NoInsert);
    cbURL->setMinimumContentsLength(40);
    cbURL->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    bar->addWidget(cbURL);
    acNavigate = action("acNavigate", "Navigate");
    acRefresh = action("acRefresh", "Refresh", QKeySequence::Refresh);
    acStop = action("acStop", "Stop", QKeySequence(Qt::Key_Escape));
    acDetails = action("acDetails", "Details");
    acDetails->setCheckable(true);
    acDetails->setChecked(true);
    layout->addWidget(bar);
    // The robot bands: a second row, so the agent field has room.
    bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar2"));
    auto *lbRobot = new QLabel(QStringLiteral("Robot Name:"), bar);
    lbRobot->setObjectName(QStringLiteral("lbRobotName"));
    bar->addWidget(lbRobot);
    cbRobotName = new QComboBox(bar);
    cbRobotName->setObjectName(QStringLiteral("cbRobotName"));
    bar->addWidget(cbRobotName);
    lbRobot->setBuddy(cbRobotName);
    auto *lbAgent = new QLabel(QStringLiteral("User Agent:"), bar);
    lbAgent->setObjectName(QStringLiteral("lbUserAgent"));
    bar->addWidget(lbAgent);
    edUserAgent = new QLineEdit(bar);
    edUserAgent->setObjectName(QStringLiteral("edUserAgent"));
    edUserAgent->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bar->addWidget(edUserAgent);
    lbAgent->setBuddy(edUserAgent);
    layout->addWidget(bar);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("dpDetails"));
    layout->addWidget(m_splitter, 1);
    wbMain = makeBrowser(m_splitter, QStringLiteral("wbMain"), false, true);
    pcDetails = new QTabWidget(m_splitter);
    pcDetails->setObjectName(QStringLiteral("pcDetails"));
    wbRobot = makeBrowser(pcDetails, QStringLiteral("tsRobotView"), true, false);
    edSource = new QsciScintilla(pcDetails);
    edSource->setObjectName(QStringLiteral("tsHTMLSource"));
    edSource->setLexer(new QsciLexerHTML(edSource));
    edSource->setReadOnly(true);
    edSource->setUtf8(true);
    edSource->setContextMenuPolicy(Qt::CustomContextMenu);
    // The generated pages are reports: nothing in them runs or reaches out.
    wbContent = new TReportBrowser(pcDetails);
    wbContent->setObjectName(QStringLiteral("tsContent"));
    wbKeywords = new TReportBrowser(pcDetails);
    wbKeywords->setObjectName(QStringLiteral("tsKeywords"));
    wbLinks = new TReportBrowser(pcDetails);
    wbLinks->setObjectName(QStringLiteral("tsLinks"));
    // detailsPageChanged goes by these tab positions: 0 and 1 are filled by FetchAsRobot, 2 to 4
    // are generated on demand. Moving a tab means changing its switch as well.
    pcDetails->addTab(wbRobot, QStringLiteral("Robot View"));
    pcDetails->addTab(edSource, QStringLiteral("HTML Source"));
    pcDetails->addTab(wbContent, QStringLiteral("Content"));
    pcDetails->addTab(wbKeywords, QStringLiteral("Keywords"));
    pcDetails->addTab(wbLinks, QStringLiteral("Links"));
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 2);

    m_lang = new TFormLang(this, QStringLiteral("frmWebRobotView"));
    connect(m_lang, &TFormLang::LanguageApplied, this, &TfrmWebRobotView::applyTexts);
    m_lang->Apply();
    applyTexts();

    connect(acBack, &QAction::triggered, wbMain, &QWebEngineView::back);
    connect(acForward, &QAction::triggered, wbMain, &QWebEngineView::forward);
    connect(acNavigate, &QAction::triggered, this, &TfrmWebRobotView::NavigateToURL);
    connect(cbURL->lineEdit(), &QLineEdit::returnPressed, this, &TfrmWebRobotView::NavigateToURL);
    connect(acRefresh, &QAction::triggered, this, [this] {
        applyUserAgent();
        wbMain->reload();
    });
    connect(acStop, &QAction::triggered, wbMain, &QWebEngineView::stop);
    connect(acDetails, &QAction::toggled, pcDetails, &QWidget::setVisible);
    connect(cbRobotName, &QComboBox::currentIndexChanged, this, &TfrmWebRobotView::robotChosen);
    connect(edUserAgent, &QLineEdit::textChanged, this, &TfrmWebRobotView::applyUserAgent);
    connect(wbMain, &QWebEngineView::loadFinished, this, &TfrmWebRobotView::mainLoaded);
    connect(wbMain, &QWebEngineView::urlChanged, this, &TfrmWebRobotView::ShowLocationStatus);
    connect(wbMain->page(), &QWebEnginePage::linkHovered, this, [](const QString &url) {
        if (frmMain)
            frmMain->SetStatusText(0, url);
    });
    auto updateCommands = [this] {
        acBack->setEnabled(wbMain->history()->canGoBack());
        acForward->setEnabled(wbMain->history()->canGoForward());
        acRefresh->setEnabled(!wbMain->url().isEmpty() && wbMain->url().toString() != kBlank);
    };
    connect(wbMain, &QWebEngineView::loadStarted, this, [this, updateCommands] {
        acStop->setEnabled(true);
        updateCommands();
    });
    connect(wbMain, &QWebEngineView::loadFinished, this, [this, updateCommands] {
        acStop->setEnabled(false);
        updateCommands();
    });
    acStop->setEnabled(false);
    updateCommands();
    connect(pcDetails, &QTabWidget::currentChanged, this, &TfrmWebRobotView::detailsPageChanged);
    connect(edSource, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (frmMain && frmMain->EditPopupMenu())
            frmMain->EditPopupMenu()->popup(edSource->mapToGlobal(pos));
    });
    fillRobots();
}

TfrmWebRobotView::~TfrmWebRobotView()
{
    if (frmWebRobotView == this)
        frmWebRobotView = nullptr;
}

QString TfrmWebRobotView::text(const char *key, const char *english) const
{
    return m_lang->Tr(QString::fromLatin1(key), QString::fromUtf8(english));
}

void TfrmWebRobotView::applyTexts()
{
    // The band captions stand apart from their boxes.
    for (QLabel *label : findChildren<QLabel *>()) {
        // The endsWith check allows repeated calls: a caption gets its three spaces once, and a
        // second run leaves it alone.
        if (label->objectName() == QLatin1String("lbRobotName") || label->objectName() == QLatin1String("lbUserAgent"))
            if (!label->text().endsWith(QLatin1String("   ")))
                label->setText(label->text() + QStringLiteral("   "));
    }
}

void TfrmWebRobotView::fillRobots()
{
    // Adding the first item makes it the current one; without the blocker that would run
    // robotChosen in the middle of filling.
    const QSignalBlocker block(cbRobotName);
    cbRobotName->clear();
    for (int i = 0; i < RobotUserAgents().size(); ++i)
        cbRobotName->addItem(RobotName(i), i);
}

void TfrmWebRobotView::robotChosen(int AIndex)
{
    // setText sends textChanged and so runs applyUserAgent, which puts the new agent in the
    // profile before the reload below. Index -1, no robot chosen, empties the field and means the
    // default agent.
    edUserAgent->setText(AIndex >= 0 ? RobotUserAgent(cbRobotName->itemData(AIndex).toInt()) : QString());
    if (!wbMain->url().isEmpty() && wbMain->url().toString() != kBlank)
        wbMain->reload();
}

void TfrmWebRobotView::applyUserAgent()
{
    const QString agent = edUserAgent->text();
    RobotProfile()->setHttpUserAgent(agent.isEmpty() ? defaultAgent() : agent);
}

void TfrmWebRobotView::navigateMain(const QString &AURL)
{
    // Needed even when the field has not changed: hideEvent puts the default agent back in the
    // profile, and setting the same text again sends no signal.
    applyUserAgent();
    wbMain->load(QUrl::fromUserInput(AURL));
}

void TfrmWebRobotView::NavigateToURL()
{
    QString url = cbURL->currentText().trimmed();
    if (url.isEmpty() || !ValidateURL(url, false))
        return;
    cbURL->setCurrentText(url);
    navigateMain(url);
}

void TfrmWebRobotView::showEvent(QShowEvent *event)
{
    TZTCustomForm::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored; the page and the chosen robot are then kept.
    if (event->spontaneous())
        return;
    if (!m_sized) {
        // The details pane keeps its width; the designed one is two fifths.
        const int total = std::max(m_splitter->width(), 500);
        // Without a stored width, a splitter of 1000 gives 1000 * 2 / 5 = 400 to the details and
        // 600 to the page. A stored 950 is cut to 900, so the page keeps at least 100; as total is
        // at least 500, neither share can reach zero.
        const int details = m_detailsWidth > 0 ? std::min(m_detailsWidth, total - 100) : total * 2 / 5;
        m_splitter->setSizes({total - details, details});
        m_sized = true;
    }
    pcDetails->setCurrentIndex(0);
    cbRobotName->setCurrentIndex(1);
    // Called directly because setCurrentIndex(1) sends no signal when that robot is already the
    // current one.
    robotChosen(1);
    if (CurrentProject) {
        const QString projectURL = CurrentProject->URL;
        if (cbURL->findText(projectURL) < 0) {
            const QStringList crawled = ToolProviders().AnalyzerCrawledURLs
                                            ? ToolProviders().AnalyzerCrawledURLs()
                                            : QStringList();
            if (!crawled.isEmpty()) {
                cbURL->clear();
                cbURL->addItems(crawled);
            }
            cbURL->setCurrentText(projectURL);
            if (IsValidURL(projectURL))
                navigateMain(projectURL);
        }
    } else {
        wbMain->load(QUrl(kBlank));
    }
    setEnabled(true);
}

void TfrmWebRobotView::hideEvent(QHideEvent *event)
{
    TZTCustomForm::hideEvent(event);
    // Only a real hide gives the default agent back; minimising the window is spontaneous and
    // keeps the robot's.
    if (!event->spontaneous())
        RobotProfile()->setHttpUserAgent(defaultAgent());
}

// Runs whether the load succeeded or not, since FetchAsRobot makes a request of its own. Returning
// while m_fetching is set keeps a load that ends during the wait from starting a second request
// inside the first.
void TfrmWebRobotView::mainLoaded(bool AOk)
{
    Q_UNUSED(AOk);
    const QUrl url = wbMain->url();
    if (url.isEmpty() || url.toString() == kBlank || m_fetching) {
        ShowLocationStatus();
        return;
    }
    QString location = url.isLocalFile() ? QUrl::fromLocalFile(url.toLocalFile()).toString() : url.toString();
    // Moves the address to the top without a duplicate: with A, B, C in the list, loading C gives
    // C, A, B. Index 0 has to be current before FetchAsRobot, which takes its address from the
    // box.
    const int at = cbURL->findText(location);
    if (at >= 0)
        cbURL->removeItem(at);
    cbURL->insertItem(0, location);
    cbURL->setCurrentIndex(0);
    QCoreApplication::processEvents();
    FetchAsRobot();
    QCoreApplication::processEvents();
    // The tab has not changed, so no signal comes; a report page that is open would otherwise
    // still show the previous address.
    detailsPageChanged();
    ShowLocationStatus();
}

bool TfrmWebRobotView::FetchAsRobot()
{
    // Clearing comes first, so an empty box or a failed request leaves no bytes, source or parsed
    // page of the previous address behind.
    m_body.clear();
    m_page = TRobotPage();
    m_statusCode = 0;
    m_statusText.clear();
    edSource->clear();
    const QString url = cbURL->currentText().trimmed();
    if (url.isEmpty())
        return false;
    m_fetching = true;
    // The request runs beside the window, which keeps answering meanwhile.
    RobotProfile();
    // The agent is read here, on the window's thread, and handed to fetch as a copy; the field may
    // change during the wait without effect on this request.
    const QString agent = edUserAgent->text().isEmpty() ? defaultAgent() : edUserAgent->text();
    QFuture<TFetchResult> future = QtConcurrent::run(fetch, url, agent);
    vx::waitUntil([&future] { return future.isFinished(); }, -1);
    const TFetchResult r = future.result();
    m_fetching = false;
    m_statusCode = r.Reply.StatusCode;
    m_statusText = r.Reply.StatusText;
    if (!r.Ok)
        return false;
    m_body = r.Reply.Data;
    // The robot's copy refuses main-frame loads without a pass, and setContent counts as one. The
    // address given with the bytes is the base for the page's relative links.
    robotPageOf(wbRobot)->AllowNext();
    wbRobot->setContent(m_body, QStringLiteral("text/html"), QUrl(url));
    const QString source = decodePage(m_body);
    edSource->setText(source);
    m_page = ReadRobotPage(source, url);
    return true;
}

// Tags run from 1 to 3, and showDetailsPage uses the result as it comes, so it must not be called
// with another number.
TReportBrowser *TfrmWebRobotView::detailsBrowser(int ATag) const
{
    switch (ATag) {
    case 1: return wbContent;
    case 2: return wbKeywords;
    case 3: return wbLinks;
    default: return nullptr;
    }
}

// Tag 2 takes names[1], zt_keywords.html. The names are fixed, so a new report replaces the last
// one, and a path comes back whether or not the file exists yet.
QString TfrmWebRobotView::PageFile(int ATag) const
{
    static const char *names[] = {"zt_content.html", "zt_keywords.html", "zt_links.html"};
    if (ATag < 1 || ATag > 3)
        return QString();
    return GetTempFolder() + QString::fromLatin1(names[ATag - 1]);
}

// The browser is blanked and the old file removed before generating, so a failure shows an empty
// page and not the report of an earlier address.
void TfrmWebRobotView::showDetailsPage(int ATag)
{
    TReportBrowser *browser = detailsBrowser(ATag);
    browser->NavigateBlank();
    try {
        PrepareReportFiles(GetTempFolder(), CurrentReportTemplate());
        const QString file = PageFile(ATag);
        QFile::remove(file);
        const TTextLookup lookup = [this](const QString &key) { return m_lang->Tr(key, key); };
        GenerateFramedReport(QStringLiteral("ANALYSIS_REPORT"), file, QString(), "ANALYZECONTENT", [&] {
            QStringList lines;
            if (ATag == 1)
                lines = BuildContentPage(m_page, lookup);
            else if (ATag == 2)
                lines = BuildKeywordCloud(m_page, DM ? DM->StopWords : nullptr, lookup);
            else
                lines = BuildLinksTable(m_page, lookup);
            return lines.join(QLatin1Char('\n'));
        });
        browser->ShowFile(file);
    } catch (const vx::Error &) {
        // The page stays blank.
    }
}

void TfrmWebRobotView::ShowContentPage() { showDetailsPage(1); }
void TfrmWebRobotView::ShowKeywordsPage() { showDetailsPage(2); }
void TfrmWebRobotView::ShowLinksPage() { showDetailsPage(3); }

void TfrmWebRobotView::detailsPageChanged()
{
    switch (pcDetails->currentIndex()) {
    case 2: ShowContentPage(); break;
    case 3: ShowKeywordsPage(); break;
    case 4: ShowLinksPage(); break;
    default: break;
    }
}

void TfrmWebRobotView::ShowLocationStatus()
{
    if (frmMain)
        frmMain->SetStatusText(1, wbMain->url().toString());
}

void TfrmWebRobotView::CloseProject()
{
    for (QWebEngineView *view : {wbMain, wbRobot, static_cast<QWebEngineView *>(wbContent),
                                 static_cast<QWebEngineView *>(wbKeywords), static_cast<QWebEngineView *>(wbLinks)})
        view->load(QUrl(kBlank));
    edSource->clear();
    // With the list empty, the next showEvent does not find the project's address and loads it
    // afresh.
    cbURL->clear();
    m_body.clear();
    m_page = TRobotPage();
    pcDetails->setCurrentIndex(0);
}

void TfrmWebRobotView::LoadSettings()
{
    auto settings = vx::openSettings();
    settings->beginGroup(kWebRobotSection);
    m_detailsWidth = settings->value(QStringLiteral("dpDetails"), 0).toInt();
    acDetails->setChecked(settings->value(QStringLiteral("acDetails"), true).toBool());
    // setChecked sends toggled only on a change, and the action starts checked, so the pane is set
    // explicitly.
    pcDetails->setVisible(acDetails->isChecked());
}

void TfrmWebRobotView::SaveSettings()
{
    try {
        vx::updateSettings([this](QSettings &settings) {
            settings.beginGroup(kWebRobotSection);
            // A hidden pane has no width worth keeping, so the stored one stays and a later start
            // can still open the pane at its old size.
            if (pcDetails->width() > 0 && pcDetails->isVisible())
                settings.setValue(QStringLiteral("dpDetails"), pcDetails->width());
            settings.setValue(QStringLiteral("acDetails"), acDetails->isChecked());
            settings.endGroup();
        });
    } catch (const vx::Error &) {
        // Settings that cannot be written keep their old values.
    }
}
