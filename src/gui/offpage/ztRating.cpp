/*
 * Rates a site, compares up to three sites, and shows a list of top sites in an embedded browser,
 * one page for each. A rating turns the typed address into a checked root address, loads what is
 * stored for it under FSVIFolder, runs the rating through a replaceable function, writes an HTML
 * report and loads that file into a text browser. Comparing follows the same path for two or three
 * documents. m_shown records which report file each page displays, and printing and exporting do
 * nothing while it is empty. showPage keeps the tab bar, the toolbars and the page stack on the
 * same index, and UpdateView fills the page once the form is visible.
 */
#include "offpage/ztRating.h"

#include "core/Html2Pdf.h"
#include "core/ztClasses.h"
#include "core/ztDataModuleReports.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztMainFormIntf.h"
#include "core/ztProjectLock.h"
#include "core/ztServiceAddresses.h"
#include "core/ztUtilsExt.h"
#include "core/ztViewMessages.h"
#include "offpage/ztRatingReport.h"
#include "offpage/ztSVIAnalyzer.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "platform/Settings.h"
#include "platform/TempFiles.h"
#include "web/ThisAndThat.h"
#include "web/ThisAndThatHttp.h"
#include "web/WebBrowser2.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineHistory>

// Points to the form constructed last. The destructor resets it only if it still points to the
// form being destroyed.
TfrmRating *frmRating = nullptr;

// The rating, the comparison, the save dialog and the address check are called through these
// variables, so they can be replaced without touching the form. A false result means failure, with
// the reason in the second argument.
std::function<bool(TsviProject *, QString &)> TfrmRating::RateSiteProc = [](TsviProject *d, QString &e) {
    return RateSite(d, e);
};
std::function<bool(const TsviProjectsArray &, QString &)> TfrmRating::RateSitesProc =
    [](const TsviProjectsArray &d, QString &e) { return RateSites(d, e); };
// An empty result means that the user cancelled; both export methods then stop without a message.
std::function<QString(QWidget *, const QString &, const QString &, const QString &)> TfrmRating::AskSaveFileName =
    [](QWidget *AParent, const QString &ACaption, const QString &AName, const QString &AFilter) {
        return QFileDialog::getSaveFileName(AParent, ACaption, AName, AFilter);
    };
// The address is passed by reference, so a check may change it. The callers go on with whatever it
// holds afterwards. The numeric status is dropped here and only the text is handed back.
std::function<bool(QString &, QString &)> TfrmRating::CheckAddress = [](QString &AURL, QString &AStatusText) {
    int status = 0;
    return CheckURL(AURL, status, AStatusText);
};

namespace {

// LoadSettings and SaveSettings share this group and use each box's object name as the key, so
// renaming a box loses its saved addresses.
const QString kRatingSection = QStringLiteral("Reports/Rating");

QAction *newAction(QObject *parent, const char *name, const QString &text)
{
    auto *a = new QAction(text, parent);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// Replaces the first %s or %d only, and returns the pattern unchanged if it has neither. Patterns
// with two places are filled by nesting calls: the inner call takes the first place, the outer one
// the second.
QString fill(QString pattern, const QString &value)
{
    const qsizetype at = pattern.indexOf(QRegularExpression(QStringLiteral("%[sd]")));
    if (at >= 0)
        pattern.replace(at, 2, value);
    return pattern;
}

// Enter in an address box runs its command once: the key is taken here, so
// neither the box nor the view sees it again.
class TEnterFilter : public QObject
{
public:
    TEnterFilter(QObject *parent, std::function<void()> run) : QObject(parent), m_run(std::move(run)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_run();
                // Returning true ends the handling of the key. Passed on, it could reach the box
                // and its parents as well and set off something further.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_run;
};

void onEnter(QComboBox *box, std::function<void()> run)
{
    // The key goes to the line edit inside the box, so the filter sits there. The box must already
    // be editable, since lineEdit() is null otherwise. The filter is a child of the box and goes
    // with it.
    box->lineEdit()->installEventFilter(new TEnterFilter(box, std::move(run)));
}

// Collects the drop-down entries only; text typed into the edit field but not yet added is not
// among them.
QStringList boxItems(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

// The order matters. Texts need m_lang, toolbars and menus need the actions, and generateRating
// needs both the folder and a document. applyTexts is called directly because its signal is
// connected only after the first Apply.
TfrmRating::TfrmRating(QWidget *parent) : TZTCustomForm(parent)
{
    setObjectName(QStringLiteral("frmRating"));
    setWindowTitle(QStringLiteral("Site Rating"));
    m_lang = new TFormLang(this, QStringLiteral("frmRating"));
    frmRating = this;
    createActions();
    createWidgets();
    m_lang->Apply();
    applyTexts();
    connect(m_lang, &TFormLang::LanguageApplied, this, &TfrmRating::applyTexts);

    // Never a folder relative to wherever the program was started.
    FSVIFolder = QDir(DataFolder.isEmpty() ? vx::privateTempFolder() : DataFolder).filePath(QStringLiteral("SVI"));
    QDir().mkpath(FSVIFolder);
    FSiteValueProject = newDocument();
    try {
        // Writes a report for the empty document, so that the first page has a file to load when
        // it is shown. It replaces the report left by an earlier run. The form is not visible yet,
        // so no waiting-time message can appear.
        generateRating();
    } catch (const vx::Error &) {
        // An unwritable data folder shows up when a rating is asked for.
    }
    // Only selects the page: the form is still hidden, so its contents are filled later by
    // showEvent.
    showPage(0);
}

TfrmRating::~TfrmRating()
{
    if (frmRating == this)
        frmRating = nullptr;
}

// Looks up a translation by key and hands over the English text as the fallback. Many report
// builders get this method as a callback, which keeps them independent of the form.
QString TfrmRating::text(const char *key, const char *english) const
{
    return m_lang ? m_lang->Tr(QString::fromLatin1(key), QString::fromUtf8(english)) : QString::fromUtf8(english);
}

void TfrmRating::warn(const QString &AText)
{
    ShowViewMessage(AText, QMessageBox::Warning, this);
}

void TfrmRating::inform(const QString &AText)
{
    ShowViewMessage(AText, QMessageBox::Information, this);
}

void TfrmRating::createActions()
{
    acEstimate = newAction(this, "acEstimate", QStringLiteral("Rate Website"));
    acEstimate->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    acEstimate->setShortcut(QKeySequence(Qt::Key_F9));
    acCompare = newAction(this, "acCompare", QStringLiteral("Compare"));
    acCompare->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    acPrintPreview = newAction(this, "acPrintPreview", QStringLiteral("Print Preview"));
    acPrint = newAction(this, "acPrint", QStringLiteral("Print"));
    acPrint->setShortcut(QKeySequence::Print);
    acExportHTML = newAction(this, "acExportHTML", QStringLiteral("to HTML File"));
    acExportPDF = newAction(this, "acExportPDF", QStringLiteral("to PDF File"));
    acBack = newAction(this, "acBack", QStringLiteral("Back"));
    acBack->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    acBack->setShortcut(QKeySequence::Back);
    acForward = newAction(this, "acForward", QStringLiteral("Forward"));
    acForward->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    acForward->setShortcut(QKeySequence::Forward);
    acRefresh = newAction(this, "acRefresh", QStringLiteral("Refresh"));
    acRefresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    acRefresh->setShortcut(QKeySequence::Refresh);
    acStop = newAction(this, "acStop", QStringLiteral("Stop"));
    acStop->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    // These shortcuts act only while the focus is inside this form, so the same keys stay free for
    // other views. A shortcut also needs its action to be added to a widget, which the addActions
    // call below does.
    for (QAction *a : {acEstimate, acPrint, acBack, acForward, acRefresh})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addActions({acEstimate, acPrint, acBack, acForward, acRefresh});

    connect(acEstimate, &QAction::triggered, this, &TfrmRating::acEstimateExecute);
    connect(acCompare, &QAction::triggered, this, &TfrmRating::acCompareExecute);
    connect(acPrintPreview, &QAction::triggered, this, [this] { printReport(true); });
    connect(acPrint, &QAction::triggered, this, [this] { printReport(false); });
    connect(acExportHTML, &QAction::triggered, this, &TfrmRating::exportHTML);
    connect(acExportPDF, &QAction::triggered, this, &TfrmRating::exportPDF);
    // wbTop does not exist until the third page is first shown, while the shortcuts already work
    // before that; hence the test in these four handlers.
    connect(acBack, &QAction::triggered, this, [this] {
        if (wbTop)
            wbTop->back();
    });
    connect(acForward, &QAction::triggered, this, [this] {
        if (wbTop)
            wbTop->forward();
    });
    connect(acRefresh, &QAction::triggered, this, [this] {
        if (wbTop)
            wbTop->reload();
    });
    connect(acStop, &QAction::triggered, this, [this] {
        if (wbTop)
            wbTop->stop();
    });
}

QToolBar *TfrmRating::newBand(const char *name)
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return bar;
}

QComboBox *TfrmRating::newAddressBox(const char *name)
{
    auto *box = new QComboBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    // The box must not add entries on its own: addRecent decides what goes in, and only after an
    // address has been checked.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMinimumContentsLength(18);
    // The width follows the minimum length and not the longest entry, so a long address in the
    // list cannot stretch the toolbar.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return box;
}

void TfrmRating::createWidgets()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pmExport = new QMenu(this);
    pmExport->setObjectName(QStringLiteral("pmExport"));
    // One menu serves the export buttons of both report toolbars. The export methods find out from
    // the active page which report is meant.
    pmExport->addActions({acExportHTML, acExportPDF});
    auto exportButton = [this](QToolBar *bar) {
        auto *b = new QToolButton(bar);
        b->setObjectName(bar->objectName() + QStringLiteral("Export"));
        b->setText(QStringLiteral("Export"));
        b->setMenu(pmExport);
        b->setPopupMode(QToolButton::InstantPopup);
        b->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->addWidget(b);
    };

    // Page 0's band: the address box and its commands.
    tbRating = newBand("tbRating");
    lblWebsite = new QLabel(QStringLiteral("Website:"), tbRating);
    lblWebsite->setObjectName(QStringLiteral("lblWebsite"));
    edtSiteURL = newAddressBox("edtSiteURL");
    lblWebsite->setBuddy(edtSiteURL);
    tbRating->addWidget(lblWebsite);
    tbRating->addWidget(edtSiteURL);
    tbRating->addAction(acEstimate);
    tbRating->addSeparator();
    tbRating->addActions({acPrintPreview, acPrint});
    exportButton(tbRating);
    onEnter(edtSiteURL, [this] { acEstimateExecute(); });

    // Page 1's band: three boxes, each at least a quarter of the row.
    tbCompare = newBand("tbCompare");
    auto *boxes = new QWidget(tbCompare);
    boxes->setObjectName(QStringLiteral("pnlCompareBoxes"));
    auto *row = new QHBoxLayout(boxes);
    row->setContentsMargins(2, 0, 2, 0);
    // Pointers to the member variables let one loop create the three label and box pairs and store
    // each in its own field.
    QLabel **labels[] = {&lblURL1, &lblURL2, &lblURL3};
    QComboBox **combos[] = {&cbURL1, &cbURL2, &cbURL3};
    for (int i = 0; i < 3; ++i) {
        *labels[i] = new QLabel(QStringLiteral("Website %1:").arg(i + 1), boxes);
        (*labels[i])->setObjectName(QStringLiteral("lblURL%1").arg(i + 1));
        *combos[i] = newAddressBox(QStringLiteral("cbURL%1").arg(i + 1).toLatin1().constData());
        (*combos[i])->setParent(boxes);
        (*labels[i])->setBuddy(*combos[i]);
        row->addWidget(*labels[i]);
        (*combos[i])->setMinimumContentsLength(12);
        row->addWidget(*combos[i], 1);
    }
    boxes->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    tbCompare->addWidget(boxes);
    tbCompare->addAction(acCompare);
    tbCompare->addSeparator();
    tbCompare->addActions({acPrintPreview, acPrint});
    exportButton(tbCompare);
    onEnter(cbURL1, [this] { acCompareExecute(); });

    tbTop = newBand("tbTop");
    tbTop->addActions({acBack, acForward, acRefresh, acStop});

    tcPages = new QTabBar(this);
    tcPages->setObjectName(QStringLiteral("tcPages"));
    tcPages->setDrawBase(false);
    tcPages->setExpanding(false);
    for (const char *caption : {"Website Rating", "Compare Websites", "Top 1000 Websites"})
        tcPages->addTab(QString::fromLatin1(caption));
    // Connected only after the tabs have been added. The first addTab already changes the current
    // tab, and showPage would then use PageControl1 and the toolbars before they are all there.
    connect(tcPages, &QTabBar::currentChanged, this, [this](int APage) {
        if (APage >= 0 && APage != ActiveView())
            showPage(APage);
    });

    layout->addWidget(tcPages);
    layout->addWidget(tbRating);
    layout->addWidget(tbCompare);
    layout->addWidget(tbTop);

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto reportBrowser = [this](const char *name) {
        auto *b = new QTextBrowser(this);
        b->setObjectName(QString::fromLatin1(name));
        // Links are judged here: only web addresses open, in the user's browser.
        b->setOpenLinks(false);
        b->setOpenExternalLinks(false);
        connect(b, &QTextBrowser::anchorClicked, this, &TfrmRating::linkClicked);
        return b;
    };
    wbRating = reportBrowser("wbRating");
    wbCompare = reportBrowser("wbCompare");
    // The signal has two overloads in some Qt versions, so the one that carries a QUrl is picked
    // explicitly.
    connect(wbCompare, qOverload<const QUrl &>(&QTextBrowser::highlighted), this, [](const QUrl &url) {
        if (frmMain)
            frmMain->SetStatusText(0, url.toString());
    });
    // An empty page with a layout holds the third place in the stack until ensureTopBrowser puts
    // the web view into it.
    auto *topPage = new QWidget(this);
    topPage->setObjectName(QStringLiteral("tsTop"));
    topPage->setLayout(new QVBoxLayout);
    topPage->layout()->setContentsMargins(0, 0, 0, 0);
    // The order must match the tabs: showPage uses one number for the tab, the toolbar and the
    // page, and UpdateView tests for the same 0, 1 and 2.
    PageControl1->addWidget(wbRating);
    PageControl1->addWidget(wbCompare);
    PageControl1->addWidget(topPage);
    layout->addWidget(PageControl1, 1);
}

// Runs once from the constructor and again after each language change, so it may only set texts
// and must not create anything. Reports already written keep the language they were made in until
// they are generated again.
void TfrmRating::applyTexts()
{
    setWindowTitle(text("Caption", "Site Rating"));
    edtSiteURL->setToolTip(text("edtSiteURL.Hint", "URL"));
    cbURL1->setToolTip(text("cbURL1.Hint", "URL #1"));
    cbURL2->setToolTip(text("cbURL2.Hint", "URL #2"));
    cbURL3->setToolTip(text("cbURL3.Hint", "URL #3"));
    acEstimate->setToolTip(text("acEstimate.Hint", "Estimates website rating"));
    acCompare->setToolTip(text("acCompare.Hint", "Compares 3 web sites"));
    tcPages->setTabText(0, text("tsRating", "Website Rating"));
    tcPages->setTabText(1, text("tsCompare", "Compare Websites"));
    tcPages->setTabText(2, text("tsTop", "Top 1000 Websites"));
}

// Creates the web view on the first visit to the third page, so a user who only rates sites never
// starts a web engine view here. Later calls return at once.
void TfrmRating::ensureTopBrowser()
{
    if (wbTop)
        return;
    QWidget *page = PageControl1->widget(2);
    wbTop = new TWebBrowser2(page);
    wbTop->setObjectName(QStringLiteral("wbTop"));
    page->layout()->addWidget(wbTop);
    auto status = [this](const QString &s) {
        if (frmMain)
            frmMain->SetStatusText(0, s);
    };
    connect(wbTop, &QWebEngineView::loadStarted, this, [this] { acStop->setEnabled(true); });
    // Runs after failed loads too, since the result is not looked at; Stop is therefore switched
    // off in either case. Back and Forward are judged here, once the history includes the new
    // page.
    connect(wbTop, &QWebEngineView::loadFinished, this, [this] {
        acStop->setEnabled(false);
        acBack->setEnabled(wbTop->history()->canGoBack());
        acForward->setEnabled(wbTop->history()->canGoForward());
    });
    connect(wbTop, &QWebEngineView::titleChanged, this, status);
    acStop->setEnabled(false);
    acBack->setEnabled(false);
    acForward->setEnabled(false);
}

// Joins the configured base for the current language with a path that starts with a slash.
// Trailing slashes of the base are cut first, so "host/lists//" and "/top100.htm" give
// "host/lists/top100.htm". Without a base the result is empty, and UpdateView then shows a message
// instead of loading a page.
QString TfrmRating::topListAddress(const QString &APath) const
{
    const QString base = (g_Language == 2 ? g_SVITopListURLGerman : g_SVITopListURL).trimmed();
    if (base.isEmpty())
        return QString();
    QString b = base;
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return b + APath;
}

// Every document the form uses comes from here, so none is rated or reported before its tree of
// items has been built.
std::unique_ptr<TsviProject> TfrmRating::newDocument()
{
    auto doc = std::make_unique<TsviProject>();
    InitProject2(doc.get());
    return doc;
}

void TfrmRating::InitProject2(TsviProject *ADoc)
{
    BuildSVITree(ADoc, [this](const char *k, const char *e) { return text(k, e); });
}

// The name is fixed, so each rating replaces the report before it. The file lies in the folder
// that WriteSVIReportImages writes to, because the page refers to its pictures by name.
QString TfrmRating::RatingReportFile() const
{
    return QDir(FSVIFolder).filePath(QStringLiteral("site_rating.html"));
}

QString TfrmRating::CompareReportFile() const
{
    return QDir(FSVIFolder).filePath(QStringLiteral("compare_rating.html"));
}

// Empty for the third page, for numbers out of range and for a page without a loaded report.
// Printing and exporting take this as their signal to do nothing.
QString TfrmRating::ShownReport(int APage) const
{
    return APage >= 0 && APage < 2 ? m_shown[APage] : QString();
}

// ---- view operations -------------------------------------------------------------------

bool TfrmRating::Attach(int AView)
{
    // Any exception, of whatever type, becomes a false result, so none leaves this method.
    try {
        // A project opened from local files has no site to rate, so its address is not offered.
        // Otherwise the root address replaces what stands in the box, unlike in showEvent, which
        // fills only an empty one.
        if (CurrentProject && !CurrentProject->URL.contains(QLatin1String("file://"), Qt::CaseInsensitive)) {
            const QString root = ExtractRootURL(CurrentProject->URL);
            if (!root.isEmpty())
                edtSiteURL->setEditText(root);
        }
        // Numbers out of range are brought to the nearest page: -1 opens the first and 7 the
        // third.
        showPage(qBound(0, AView, 2));
        return true;
    } catch (...) {
        return false;
    }
}

void TfrmRating::showPage(int APage)
{
    SetActiveView(APage);
    PageControl1->setCurrentIndex(APage);
    {
        // Without the blocker, setting the tab would send currentChanged and could lead back into
        // showPage.
        const QSignalBlocker block(tcPages);
        tcPages->setCurrentIndex(APage);
    }
    tbRating->setVisible(APage == 0);
    tbCompare->setVisible(APage == 1);
    tbTop->setVisible(APage == 2);
    // While the form is hidden the work is put off; showEvent calls UpdateView for the active page
    // when the form appears.
    if (isVisible())
        UpdateView(APage);
}

void TfrmRating::showEvent(QShowEvent *event)
{
    TZTCustomForm::showEvent(event);
    // Only an empty box is filled, so an address typed earlier survives hiding and showing the
    // form.
    if (edtSiteURL->currentText().trimmed().isEmpty() && CurrentProject
        && !CurrentProject->URL.contains(QLatin1String("file://"), Qt::CaseInsensitive))
        edtSiteURL->setEditText(ExtractRootURL(CurrentProject->URL));
    UpdateView(ActiveView());
    ShowLastAnalyzed();
}

void TfrmRating::CloseProject()
{
    // Replaces the rated document with an empty one and writes its report over the old file, so
    // that results of the closed project do not come back when the page is next updated.
    FSiteValueProject = newDocument();
    try {
        generateRating();
        if (!m_shown[0].isEmpty())
            showReport(wbRating, RatingReportFile());
    } catch (const vx::Error &) {
    }
    if (!m_shown[1].isEmpty()) {
        wbCompare->clear();
        m_shown[1].clear();
    }
    // UpdateView loads this file whenever it exists. Clearing the browser alone would let the old
    // comparison return on the next visit to the page.
    if (QFile::exists(CompareReportFile()))
        QFile::remove(CompareReportFile());
}

void TfrmRating::LoadSettings()
{
    auto settings = vx::openSettings();
    settings->beginGroup(kRatingSection);
    for (QComboBox *box : {edtSiteURL, cbURL1, cbURL2, cbURL3}) {
        // Entries are stored in one string separated by commas, so an entry must not contain a
        // comma itself. "a,,b" gives two entries, as empty parts are dropped, and anything beyond
        // kMaxRecent is cut off.
        QStringList items = settings->value(box->objectName()).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        items = items.mid(0, kMaxRecent);
        box->clear();
        box->addItems(items);
        if (!items.isEmpty())
            box->setCurrentIndex(0);
    }
}

void TfrmRating::SaveSettings()
{
    vx::updateSettings([this](QSettings &s) {
        s.beginGroup(kRatingSection);
        for (QComboBox *box : {edtSiteURL, cbURL1, cbURL2, cbURL3})
            s.setValue(box->objectName(), boxItems(box).join(QLatin1Char(',')));
        s.endGroup();
    });
}

void TfrmRating::addRecent(QComboBox *ABox, const QString &AURL)
{
    // The list is taken out, reordered and put back as a whole. clear() also empties the edit
    // field, which is why the address is written into it again at the end.
    QStringList items = boxItems(ABox);
    AddToMRU(items, AURL, kMaxRecent);
    ABox->clear();
    ABox->addItems(items);
    ABox->setEditText(AURL);
}

// ---- rating ------------------------------------------------------------------------------

void TfrmRating::generateRating()
{
    // Everything written here goes to FSVIFolder, pictures first and then the page that names
    // them. A vx::Error is not caught here; the constructor, CloseProject and acEstimateExecute
    // each deal with it in their own way.
    WriteSVIReportImages(FSVIFolder, FSiteValueProject->ValueIndex());
    const QStringList body = BuildRatingReport(FSiteValueProject.get(), topListAddress(QStringLiteral("/top100.htm")),
                                               [this](const char *k, const char *e) { return text(k, e); });
    GenerateSVIReport(RatingReportFile(), text("IDS_6a", "Quick Rating Index"), body);
    // The age is counted in days. The message is left out while the form is hidden, for a document
    // that was never rated, and for a date that lies in the future because the clock was changed.
    const double age = vx::Now() - FSiteValueProject->LastUpdated;
    if (isVisible() && FSiteValueProject->LastUpdated > 0 && age >= 0 && age < 1.0) {
        // Turns the rest of the day into seconds. A rating 6 hours old has age 0.25, so (0.999 -
        // 0.25) * 86400 gives 64713 seconds, shown as 17 hours and 58 minutes; both numbers are
        // padded to two digits.
        const qint64 left = qint64((0.999 - age) * 86400);
        const QString wait = text("IDS_135", "%1 hours %2 minutes")
                                 .arg(left / 3600, 2, 10, QLatin1Char('0'))
                                 .arg((left % 3600) / 60, 2, 10, QLatin1Char('0'));
        inform(fill(fill(text("IDS_134", "Please note the site %s can be re-analyzed the next time in %s."),
                         FSiteValueProject->URL),
                    wait));
    }
}

// Returns true when no address is missing or when the user wants to go on regardless. Both rating
// commands ask this first, before they touch any document.
bool TfrmRating::confirmMissingAddresses()
{
    const QStringList missing = MissingServiceAddresses({&g_SiteValueURL, &g_SVIPageRankURL, &g_SVIDirectoryURL,
                                                         &g_SVIDomainAgeURL, &g_TrafficRankURL, &g_SVIBookmarksURL,
                                                         &g_SVILinkArenaURL});
    if (missing.isEmpty())
        return true;
    return ConfirmViewMessage(MissingAddressText(missing) + QStringLiteral("\n\n")
                                  + text("IDS_RateAnyway", "The rating items that need these services will fail. "
                                                           "Rate anyway?"),
                              this);
}

void TfrmRating::acEstimateExecute()
{
    if (!confirmMissingAddresses())
        return;
    FSiteValueProject = newDocument();
    QString url = edtSiteURL->currentText().trimmed();
    // The address is checked online once, below.
    if (url.isEmpty() || !ValidateURL(url, false))
        return;
    url = ExtractRootURL(url);
    QString status;
    // The check gets the address by reference, so the history, the file name and the document
    // below all use the address as the check left it.
    if (url.isEmpty() || !CheckAddress(url, status)) {
        warn(text("IDS_0", "Could not estimate website rating. Error: ") + status);
        return;
    }
    addRecent(edtSiteURL, url);
    // A borrowed pointer: FSiteValueProject stays the owner, and the pointer is good only until
    // the next newDocument is assigned to it.
    TsviProject *doc = FSiteValueProject.get();
    doc->URL = url;
    try {
        // The file name comes from the folder and the address, and comparing uses the same scheme.
        // A site rated on one page is thus picked up with its stored data on the other.
        doc->LoadFromFile(SVIFileName(FSVIFolder, url));
    } catch (const vx::Error &) {
        // An unreadable file: the rating starts afresh.
    }
    // Set again because loading may have replaced the address or stopped half way. The address
    // that was just checked is the one to be rated.
    doc->URL = url;
    QString lastError;
    // On failure the method ends before anything is written, so the report on screen and the
    // stored file stay as they were.
    if (!RateSiteProc(doc, lastError)) {
        warn(text("IDS_0", "Could not estimate website rating. Error: ") + lastError);
        return;
    }
    try {
        generateRating();
        // A failed rating is not stored, so the file keeps the last good result. The save also
        // depends on the report: if generateRating throws, this line is not reached.
        if (!doc->Failed)
            doc->SaveToFile(SVIFileName(FSVIFolder, url));
    } catch (const vx::Error &e) {
        warn(e.message());
    }
    showReport(wbRating, RatingReportFile());
    m_shown[0] = RatingReportFile();
    ShowLastAnalyzed();
}

void TfrmRating::acCompareExecute()
{
    if (!confirmMissingAddresses())
        return;
    QStringList messages;
    // The array holds plain pointers to documents owned by FCompareDocs. It has to be emptied
    // before the loop replaces those documents, or it would point to deleted ones.
    FCompareArray.clear();
    QComboBox *boxes[] = {cbURL1, cbURL2, cbURL3};
    for (int i = 0; i < 3; ++i) {
        FCompareDocs[i] = newDocument();
        QComboBox *box = boxes[i];
        const QString typed = box->currentText();
        QString url = typed.trimmed();
        // Text without "://" gets the http scheme put in front, so a bare host name is enough.
        // Whatever path was typed is then dropped by ExtractRootURL.
        url = url.contains(QLatin1String("://")) ? CanonicalizeURL(url, vx::urlNoEncode)
                                                  : CanonicalizeURL(QStringLiteral("http://") + url, vx::urlNoEncode);
        url = ExtractRootURL(url);
        box->setEditText(url);
        QString status;
        if (url.isEmpty() || !CheckAddress(url, status)) {
            // An empty box is passed over in silence; only text that was really typed leads to a
            // message, which quotes it as the user entered it.
            if (!typed.trimmed().isEmpty())
                messages << fill(text("IDS_2", "Could not open the entered URL \"%s\"."), typed.trimmed());
            continue;
        }
        addRecent(box, url);
        TsviProject *doc = FCompareDocs[i].get();
        doc->URL = url;
        try {
            doc->LoadFromFile(SVIFileName(FSVIFolder, url));
        } catch (const vx::Error &) {
        }
        // As in acEstimateExecute, the checked address is put back after loading, whatever the
        // file contained.
        doc->URL = url;
        FCompareArray << doc;
    }
    // Two sites are enough, in any of the boxes: with the second one empty, the array holds the
    // documents of boxes 1 and 3. With fewer, the array is emptied again and the collected
    // messages are shown together with the hint.
    if (FCompareArray.size() < 2) {
        messages << text("IDS_3", "Please enter at least 2 valid URLs for comparing.");
        warn(messages.join(QLatin1Char('\n')));
        FCompareArray.clear();
        return;
    }
    QString lastError;
    try {
        // A false result and a SilentAbort end the command in the same way: no message appears,
        // and the page keeps the report it had.
        if (!RateSitesProc(FCompareArray, lastError))
            return;
    } catch (const vx::SilentAbort &) {
        return;
    }
    try {
        WriteSVIReportImages(FSVIFolder, FSiteValueProject->ValueIndex());
        // Sorts the array in place, so from here on its order no longer follows the boxes. The
        // loop that saves the documents therefore takes each address from the document itself.
        SortSVIByPercent(FCompareArray);
        GenerateSVIReport(CompareReportFile(), text("IDS_6b", "Compare Websites"),
                          BuildCompareReport(FCompareArray, [this](const char *k, const char *e) { return text(k, e); }));
    } catch (const vx::Error &e) {
        warn(e.message());
        return;
    }
    showReport(wbCompare, CompareReportFile());
    m_shown[1] = CompareReportFile();
    QStringList failures;
    for (TsviProject *doc : FCompareArray) {
        if (doc->Failed)
            continue;
        // Each document is saved on its own, so one file that cannot be written does not keep the
        // others from being stored. All failures are told in one message at the end.
        try {
            doc->SaveToFile(SVIFileName(FSVIFolder, doc->URL));
        } catch (const vx::Error &e) {
            failures << e.message();
        }
    }
    if (!failures.isEmpty())
        warn(failures.join(QLatin1Char('\n')));
}

// ---- showing -------------------------------------------------------------------------------

void TfrmRating::showReport(QTextBrowser *ABrowser, const QString &AFileName)
{
    // A fresh document is loaded each time, as a child of the browser. setDocument deletes the one
    // before it, since that was a child of the browser too, so no pointer to a shown document may
    // be kept across this call.
    auto *doc = new vx::ReportTextDocument(ABrowser);
    try {
        doc->loadHtmlFile(AFileName);
    } catch (const vx::Error &e) {
        // The reason for a failed load is shown in place of the report, so the page does not stay
        // on outdated contents.
        doc->setPlainText(e.message());
    }
    ABrowser->setDocument(doc);
}

void TfrmRating::UpdateView(int AView)
{
    const QStringList captions = {text("tsRating", "Website Rating"), text("tsCompare", "Compare Websites"),
                                  text("tsTop", "Top 1000 Websites")};
    // The text writes its ampersand doubled, as menus and labels need it. A window title does not
    // use that form, so the pair is reduced: "Analysis & Errors Recognition: Compare Websites".
    setWindowTitle(text("IDS_175", "Analysis && Errors Recognition").replace(QLatin1String("&&"), QLatin1String("&"))
                   + QStringLiteral(": ") + captions.value(AView));
    if (frmMain)
        frmMain->UpdateStatus();
    if (AView == 0) {
        // The file on disk decides what is shown, and m_shown follows it. Both must change
        // together, because printing works on the browser's document while exporting reads the
        // file named in m_shown.
        if (QFile::exists(RatingReportFile())) {
            showReport(wbRating, RatingReportFile());
            m_shown[0] = RatingReportFile();
        } else {
            wbRating->clear();
            m_shown[0].clear();
        }
    } else if (AView == 1) {
        // A comparison file left in the folder is shown again even if none was made since the form
        // was created; CloseProject is the place that removes it.
        if (QFile::exists(CompareReportFile())) {
            showReport(wbCompare, CompareReportFile());
            m_shown[1] = CompareReportFile();
        } else {
            wbCompare->clear();
            m_shown[1].clear();
        }
    } else if (AView == 2) {
        ensureTopBrowser();
        const QString address = topListAddress(QStringLiteral("/top100/top_1000.php"));
        // With no address configured, the page explains which one is missing. The text is escaped
        // before the line breaks become tags; the other way round the tags themselves would be
        // escaped and appear as text.
        if (address.isEmpty())
            wbTop->setHtml(
                QStringLiteral("<p>%1</p>")
                    .arg(EscapeHTML(MissingAddressText(MissingServiceAddresses(
                                        {g_Language == 2 ? &g_SVITopListURLGerman : &g_SVITopListURL})))
                             .replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
        else
            wbTop->Navigate(address);
    }
    acExportPDF->setEnabled(AView != 2);
}

void TfrmRating::ShowLastAnalyzed()
{
    if (!frmMain)
        return;
    // Without a document the date is 0, and FormatSVILastUpdated chooses the words for that case.
    const TDateTime when = FSiteValueProject ? FSiteValueProject->LastUpdated : 0;
    frmMain->SetStatusText(1, fill(text("IDS_209", "Last analyzed on: %s"),
                                   FormatSVILastUpdated(when, [this](const char *k, const char *e) { return text(k, e); })));
}

void TfrmRating::linkClicked(const QUrl &AUrl)
{
    // Web addresses open in the user's browser; nothing else leaves the report.
    const QString scheme = AUrl.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        OpenInHTMLBrowser(AUrl.toString());
}

QTextBrowser *TfrmRating::activeReportBrowser() const
{
    // Every page but the second leads to the rating browser, the third included. Callers must
    // therefore ask ShownReport first, as printReport does.
    return FActiveView == 1 ? wbCompare : wbRating;
}

void TfrmRating::printReport(bool APreview)
{
    // The print shortcut also works on the top list page, where its toolbar is hidden; the empty
    // result ends the command there.
    if (ShownReport(ActiveView()).isEmpty())
        return;
    try {
        // Prints the document as loaded in the browser, not the file, so it needs no access to the
        // folder at this point.
        PrintTextDocument(activeReportBrowser()->document(), APreview, this);
    } catch (const std::exception &e) {
        warn(QString::fromLocal8Bit(e.what()));
    }
}

void TfrmRating::exportPDF()
{
    const QString shown = ShownReport(ActiveView());
    if (shown.isEmpty())
        return;
    const QString name = AskSaveFileName(frmMain ? frmMain->Window() : this, acExportPDF->text(),
                                         text("IDS_6a", "Quick Rating Index") + QStringLiteral(".pdf"),
                                         QStringLiteral("PDF Document (*.pdf);;All Files (*)"));
    // The PDF is made from the report file on disk and not from the browser's document. Problems
    // during the conversion come back through the callback as warnings.
    if (!name.isEmpty())
        HTML2PDF(shown, name, TPdfOptions{}, [this](const QString &AText) { warn(AText); });
}

void TfrmRating::exportHTML()
{
    const QString shown = ShownReport(ActiveView());
    if (shown.isEmpty())
        return;
    const QString name = AskSaveFileName(frmMain ? frmMain->Window() : this, acExportHTML->text(),
                                         text("IDS_6a", "Quick Rating Index") + QStringLiteral(".html"),
                                         QStringLiteral("HTML Files (*.html);;All Files (*)"));
    if (name.isEmpty())
        return;
    // The page with the pictures it names, beside it.
    const QDir target = QFileInfo(name).absoluteDir();
    QStringList files = SVIGroupImages();
    files << QStringLiteral("bg4.png") << QStringLiteral("svi_index.jpg");
    QList<QPair<QString, QString>> copies;
    // The pictures keep their names in the target folder, because the page refers to them by name.
    // Only the page itself gets the name the user chose.
    for (const QString &f : files)
        copies.append({QDir(FSVIFolder).filePath(f), target.filePath(f)});
    copies.append({shown, name});
    // Each through the safe save: a file it would replace stays whole when
    // its copy fails, and every failure is told.
    QStringList failures;
    for (const auto &[from, to] : copies) {
        // Exporting into the report folder itself would copy files onto themselves. Under a new
        // name there, all pictures are skipped and just the page is copied.
        if (QFileInfo(from).absoluteFilePath() == QFileInfo(to).absoluteFilePath())
            continue;
        try {
            vx::copyFileSafely(from, to);
        } catch (const vx::Error &e) {
            // A failed copy does not stop the rest, so a missing picture still leaves the user
            // with the page and the other pictures.
            failures << e.message();
        }
    }
    if (!failures.isEmpty())
        warn(failures.join(QLatin1Char('\n')));
}
