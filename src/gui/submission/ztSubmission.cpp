/*
 * Submits the current project's site to search engines, either in a run over the ticked automatic
 * engines or by hand in an embedded browser whose forms are filled from a contact template, and
 * makes, lists, prints and exports the submission report. InitProject fills both engine models
 * from the project; ticks and template then feed SubmitAutomatic, while focusing a manual engine
 * loads its field names and opens its page, and the end of that load calls FillForm. FSubmitting
 * blocks a second run, FSubmitAborted carries a cancel into the run, and m_loading quiets handlers
 * while code sets widgets. FCurrentFileName tells which project the models hold.
 */
#include "submission/ztSubmission.h"

#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztDataModuleReports.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztMainFormIntf.h"
#include "core/ztProjectLock.h"
#include "core/ztScheduledJobs.h"
#include "core/ztTemplateProperties.h"
#include "core/ztTemplates.h"
#include "core/ztUserPrompts.h"
#include "core/ztUtils.h"
#include "core/ztUtilsExport.h"
#include "core/ztUtilsExt.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "core/ztReportHistory.h"
#include "core/ztReportShared.h"
#include "submission/ztSubmissionBrowser.h"
#include "submission/ztSubmissionModels.h"
#include "submission/ztSubmissionReport.h"
#include "submission/ztSubmissionRun.h"
#include "submission/ztSubmissionTexts.h"
#include "submission/ztSubmitProgress.h"
#include "web/ThisAndThat.h"
#include "web/WebBrowser2.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineScript>

TfrmSubmission *frmSubmission = nullptr;
// The editor is a replaceable function, and templateAction relies on its result: true keeps and
// saves the item that was already added to the list, false makes templateAction delete it again.
// An empty function disables the New Template action in updateActions.
std::function<bool(TBaseTemplateItem *, QWidget *)> TfrmSubmission::NewTemplateEditor =
    [](TBaseTemplateItem *AItem, QWidget *AParent) { return NewTemplate(AItem, AParent); };
// Works on the existing item itself, and true makes templateAction save the list. With an empty
// function the Edit Template action stays disabled.
std::function<bool(TBaseTemplateItem *, QWidget *)> TfrmSubmission::EditTemplateEditor =
    [](TBaseTemplateItem *AItem, QWidget *AParent) { return EditTemplate(AItem, AParent); };

namespace {

// LoadSettings and SaveSettings both open this group, so the two have to keep using the same name
// or stored sizes and widths are no longer found.
const QString kSubmissionSection = QStringLiteral("Submission");

// The PageRank column: a white bar with a green frame, filled to PageRank/10.
class TPageRankDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws the cell in two layers: first the style's normal item without its text, which gives
    // the background and selection, then the bar and the number on top of it.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // A row whose model gives no PageRank, as opposed to a PageRank of 0, is painted like an
        // ordinary cell without a bar.
        const QVariant value = index.data(TSubmissionEngineModel::PageRankRole);
        if (!value.isValid()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        // Without this the style would draw the cell's text underneath the bar and the number
        // would show twice.
        opt.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter);
        // Keeps the fill inside the frame whatever the model returns. In a cell 90 pixels wide the
        // bar is 84 wide, and rank 7 fills (84 - 2) * 7 / 10 = 57 pixels; a value of 12 counts as
        // 10 and fills all 82.
        const int rank = qBound(0, value.toInt(), 10);
        const QRect bar = option.rect.adjusted(3, 3, -3, -3);
        painter->save();
        painter->setPen(QColor(108, 214, 84));
        painter->setBrush(Qt::white);
        // A rectangle drawn with a one-pixel pen comes out one pixel larger than its size, so it
        // is reduced here to stay within the bar. The fill then starts one pixel inside the frame.
        painter->drawRect(bar.adjusted(0, 0, -1, -1));
        painter->fillRect(QRect(bar.left() + 1, bar.top() + 1, (bar.width() - 2) * rank / 10, bar.height() - 2),
                          QColor(108, 214, 84));
        painter->setPen(QColor(0, 102, 0));
        painter->drawText(bar, Qt::AlignCenter, QString::number(rank));
        painter->restore();
    }
};

// Messages and questions go through the program's prompts when it set them.
void warn(QWidget *AOwner, const QString &AText)
{
    ShowViewWarning(AOwner, AText);
}

// Asks in a fixed order: the program's own prompt when one is set, then a silent No in scheduled
// mode, then a message box. Callers may take false as "do nothing".
bool confirm(QWidget *AOwner, const QString &AText)
{
    if (vx::DMUserPrompts::Confirm)
        return vx::DMUserPrompts::Confirm(AText);
    // Nobody is there to answer in scheduled mode, and a modal box would hold up the job without
    // end, so the question counts as refused.
    if (ScheduledMode)
        return false;
    QWidget *parent = frmMain ? frmMain->Window() : AOwner;
    return QMessageBox::question(parent, QApplication::applicationDisplayName(), AText) == QMessageBox::Yes;
}

// Both literals are read as Latin-1, so a character outside that range in a key or fallback would
// come out garbled.
QString tr_(const char *key, const char *fallback)
{
    return SubmissionText(QString::fromLatin1(key), QString::fromLatin1(fallback));
}

// Runs a script in the page's own isolated world and waits for its answer.
QVariant runScript(QWebEnginePage *APage, const QString &AScript)
{
    // The answer is shared between this function and the callback. If the wait below gives up
    // first, the late callback still writes into live memory and not into a stack frame that is
    // gone.
    auto answer = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    APage->runJavaScript(AScript, QWebEngineScript::ApplicationWorld, [answer](const QVariant &v) {
        answer->second = v;
        answer->first = true;
    });
    // The page answers asynchronously. When the limit runs out the function returns an invalid
    // QVariant, which looks the same as a script without a result, so callers must test for it.
    vx::waitUntil([answer] { return answer->first; }, 5000);
    return answer->second;
}

QString jsonLiteral(const QJsonValue &AValue)
{
    // A JSON array holds any value; its text is a script literal, never code.
    const QByteArray text = QJsonDocument(QJsonArray{AValue}).toJson(QJsonDocument::Compact);
    // Strips the array's brackets from the compact text: the value a"b gives ["a\"b"] and this
    // returns "a\"b", quotes included. Scripts must therefore insert the result without adding
    // quotes of their own.
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

} // namespace

// The order of the calls matters. The models exist before the trees that attach to them, the
// actions before the toolbars that take them, and updateActions comes last because it reads the
// trees, the combo box and the manual browser.
TfrmSubmission::TfrmSubmission(QWidget *parent)
    : TZTCustomForm(parent),
      m_autoModel(new TSubmissionEngineModel(true, this)),
      m_manualModel(new TSubmissionEngineModel(false, this)),
      m_fieldModel(new TSubmissionFieldModel(this)),
      m_historyModel(new QStandardItemModel(this)),
      m_browser(new TSubmissionBrowser(this))
{
    setObjectName(QStringLiteral("frmSubmission"));
    setWindowTitle(tr_("Caption", "Website Submission"));
    frmSubmission = this;
    createActions();
    buildWidgets();
    m_lang = std::make_unique<TFormLang>(this, QStringLiteral("frmSubmission"));
    m_lang->Apply();
    // Ticks in the automatic list also decide whether Submit is enabled, hence the call to
    // updateActions. Ticks in the manual list change just the count in the status line, so that
    // model is connected to ShowSelectedCount alone.
    connect(m_autoModel, &TSubmissionEngineModel::checksChanged, this, [this] {
        ShowSelectedCount();
        updateActions();
    });
    connect(m_manualModel, &TSubmissionEngineModel::checksChanged, this, &TfrmSubmission::ShowSelectedCount);
    registerUnattendedJob();
    updateActions();
}

TfrmSubmission::~TfrmSubmission()
{
    // Clears the global pointer only if it still names this view; a view created later has put
    // itself there and must stay reachable.
    if (frmSubmission == this)
        frmSubmission = nullptr;
}

// Creates the actions and connects their handlers before any widget exists. That works because the
// handlers read the widget members when they run, not when they are connected, so nothing in here
// may trigger an action whose handler needs a widget.
void TfrmSubmission::createActions()
{
    // The name serves both as the key of the caption and as the object name. Adding the action to
    // the form itself lets its shortcut work even when no toolbar button for it is visible.
    auto make = [this](QAction *&AAction, const char *name, const char *caption, bool checkable = false) {
        AAction = new QAction(tr_(name, caption), this);
        AAction->setObjectName(QLatin1String(name));
        AAction->setCheckable(checkable);
        addAction(AAction);
    };
    make(acSubmit, "acSubmit", "Submit");
    acSubmit->setToolTip(tr_("acSubmit.Hint", "Submits selected site(s) URL(s) to specified search engine(s)."));
    make(acCheckAll, "acCheckAll", "Check all");
    make(acUncheckAll, "acUncheckAll", "Uncheck all");
    make(acCheckRecommended, "acCheckRecommended", "Recommended only");
    make(acShowSelection, "acShowSelection", "Show selection", true);
    acShowSelection->setToolTip(tr_("acShowSelection.Hint", "Shows only selection"));
    make(acViewReplyPage, "acViewReplyPage", "Reply Page", true);
    make(acNavigate, "acNavigate", "Navigate");
    make(acBack, "acBack", "Back");
    acBack->setShortcut(QKeySequence::Back);
    make(acForward, "acForward", "Forward");
    acForward->setShortcut(QKeySequence::Forward);
    make(acStop, "acStop", "Stop");
    make(acRefresh, "acRefresh", "Refresh");
    acRefresh->setShortcut(QKeySequence::Refresh);
    make(acFillForm, "acFillForm", "Fill Form");
    make(acClearForm, "acClearForm", "Clear Form");
    make(acMarkSubmitted, "acMarkSubmitted", "Mark as submitted");
    make(acMarkUnsubmitted, "acMarkUnsubmitted", "Mark as not submitted");
    make(acNewTemplate, "acNewTemplate", "New Template");
    make(acEditTemplate, "acEditTemplate", "Edit Template");
    make(acNewReport, "acNewReport", "Generate");
    make(acTemplate, "acTemplate", "Template");
    {
        // The project's report template; choosing one regenerates the report.
        auto *menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("pmReportTemplates"));
        acTemplate->setMenu(menu);
        // The menu is refilled each time it opens, so it follows changes to the templates and to
        // the project since the last time.
        connect(menu, &QMenu::aboutToShow, this, [menu] {
            if (frmMain)
                frmMain->LoadReportTempates(menu);
        });
        // The zero timer postpones the report until control is back in the event loop. Other
        // handlers of the chosen entry have run by then, and the report is not built inside the
        // menu's own signal.
        connect(menu, &QMenu::triggered, this, [this] { QTimer::singleShot(0, this, &TfrmSubmission::showReport); });
        connect(acTemplate, &QAction::triggered, menu, [menu] { menu->popup(QCursor::pos()); });
    }
    make(acPrintPreview, "acPrintPreview", "Print Preview");
    make(acPrint, "acPrint", "Print");
    acPrint->setShortcut(QKeySequence::Print);
    // Limits the shortcut to the time when the focus is in this view or one of its children, so it
    // does not compete with a Print shortcut elsewhere in the main window.
    acPrint->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(acPrintPreview, &QAction::triggered, this, [this] { printReport(true); });
    connect(acPrint, &QAction::triggered, this, [this] { printReport(false); });
    make(acOpenHistory, "acOpenHistory", "Display");
    make(acDeleteHistory, "acDeleteHistory", "Delete");
    acDeleteHistory->setShortcut(QKeySequence::Delete);
    // With the default window-wide context, Delete pressed in another part of the main window
    // could reach the question about deleting a report.
    acDeleteHistory->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    make(acViewHistory, "acViewHistory", "History", true);
    // Set before the toggled signal is connected further down. The handler uses the history list,
    // which buildWidgets creates only later.
    acViewHistory->setChecked(true);
    make(acExportHTML, "acExportHTML", "to HTML File");
    make(acExportPDF, "acExportPDF", "to PDF File");
    make(acExportCSV, "acExportCSV", "to CSV File");
    make(acExportExcel, "acExportExcel", "to MS Excel Spreadsheet");
    make(acExportWord, "acExportWord", "to MS Word Document");

    // SubmitAutomatic also returns false with an empty text, for a cancelled run or when it could
    // not start, and those cases end without a warning.
    connect(acSubmit, &QAction::triggered, this, [this] {
        QString error;
        if (!SubmitAutomatic(&error) && !error.isEmpty())
            warn(this, error);
    });
    // On the Report page there is no active model, so the check for null is needed here and in the
    // two handlers that follow.
    connect(acCheckAll, &QAction::triggered, this, [this] {
        if (!FSubmitting && activeModel())
            activeModel()->SetAllChecked(true);
    });
    connect(acUncheckAll, &QAction::triggered, this, [this] {
        if (!FSubmitting && activeModel())
            activeModel()->SetAllChecked(false);
    });
    connect(acCheckRecommended, &QAction::triggered, this, [this] {
        if (FSubmitting || !CurrentProject || !activeModel())
            return;
        CurrentProject->UpdateSubmissionRec();
        activeModel()->CheckSelected();
    });
    // The selection filter is an argument of the models' Fill, so a change means filling both
    // again. SelectRecommended and SelectEngineForSubmission set m_loading around their change
    // because they call InitProject themselves; otherwise the lists would be filled twice.
    connect(acShowSelection, &QAction::toggled, this, [this] {
        if (!FSubmitting && !m_loading)
            InitProject(CurrentProject);
    });
    connect(acViewReplyPage, &QAction::toggled, this, [this](bool on) {
        wbReply->setVisible(on);
        if (on)
            showReplyPage();
    });
    connect(acNavigate, &QAction::triggered, this, [this] {
        const QString url = cbAddress->currentText().trimmed();
        if (!url.isEmpty())
            wbManual->Navigate(url);
    });
    connect(acBack, &QAction::triggered, this, [this] { wbManual->back(); });
    connect(acForward, &QAction::triggered, this, [this] { wbManual->forward(); });
    connect(acStop, &QAction::triggered, this, [this] { wbManual->stop(); });
    connect(acRefresh, &QAction::triggered, this, [this] { wbManual->reload(); });
    connect(acFillForm, &QAction::triggered, this, &TfrmSubmission::FillForm);
    // A form reset restores the values the page came with, so a field with a preset text returns
    // to that text and does not become empty. The script's result is not awaited.
    connect(acClearForm, &QAction::triggered, this, [this] {
        wbManual->page()->runJavaScript(
            QStringLiteral("for (var f = 0; f < document.forms.length; f++) document.forms[f].reset();"),
            QWebEngineScript::ApplicationWorld);
    });
    connect(acMarkSubmitted, &QAction::triggered, this, [this] { markManual(true); });
    connect(acMarkUnsubmitted, &QAction::triggered, this, [this] { markManual(false); });
    connect(acNewTemplate, &QAction::triggered, this, [this] { templateAction(true); });
    connect(acEditTemplate, &QAction::triggered, this, [this] { templateAction(false); });
    connect(acNewReport, &QAction::triggered, this, &TfrmSubmission::showReport);
    // The item's user role holds the report's file name, put there by loadHistory; the visible
    // text is just a caption.
    connect(acOpenHistory, &QAction::triggered, this, [this] {
        const QModelIndex i = lvHistory->currentIndex();
        if (i.isValid())
            wbReport->load(QUrl::fromLocalFile(i.data(Qt::UserRole).toString()));
    });
    connect(acDeleteHistory, &QAction::triggered, this, [this] {
        const QModelIndex i = lvHistory->currentIndex();
        if (!i.isValid())
            return;
        if (!confirm(this, tr_("IDS_1", "Are you sure you want to delete the selected report(s)?")))
            return;
        // The row goes only when the file is really deleted. If the removal fails, the report
        // stays in the list and can be tried again.
        if (QFile::remove(i.data(Qt::UserRole).toString()))
            m_historyModel->removeRow(i.row());
    });
    connect(acViewHistory, &QAction::toggled, this, [this](bool on) { lvHistory->setVisible(on); });
    // The five exports share one handler, and exportReport tells them apart by comparing the
    // action pointer it gets.
    for (QAction *a : {acExportHTML, acExportPDF, acExportCSV, acExportExcel, acExportWord})
        connect(a, &QAction::triggered, this, [this, a] { exportReport(a); });
}

// Builds a sorted tree over one engine model and hands the new proxy back through AProxy. The
// tree's indexes belong to that proxy, so every caller has to pass them through mapToSource before
// asking the model for an engine.
QTreeView *TfrmSubmission::makeEngineTree(const QString &AName, TSubmissionEngineModel *AModel,
                                          QSortFilterProxyModel *&AProxy)
{
    auto *tree = new QTreeView(this);
    tree->setObjectName(AName);
    AProxy = new QSortFilterProxyModel(this);
    AProxy->setSourceModel(AModel);
    AProxy->setSortRole(TSubmissionEngineModel::SortRole);
    AProxy->setSortLocaleAware(true);
    tree->setModel(AProxy);
    tree->setSortingEnabled(true);
    tree->sortByColumn(0, Qt::AscendingOrder);
    tree->setUniformRowHeights(true);
    tree->setAlternatingRowColors(true);
    // Columns are addressed by their place in the model's own list because the automatic and
    // manual models need not have the same columns in the same places.
    tree->setItemDelegateForColumn(int(AModel->Columns().indexOf(TSubmissionEngineModel::colPageRank)),
                                   new TPageRankDelegate(tree));
    tree->header()->setSectionsMovable(true);
    // The engines are already grouped under country rows, so the column would repeat the group.
    // SaveSettings skips hidden columns.
    tree->setColumnHidden(int(AModel->Columns().indexOf(TSubmissionEngineModel::colCountry)), true);
    const QList<QPair<TSubmissionEngineModel::Column, int>> widths = {
        {TSubmissionEngineModel::colName, 240},     {TSubmissionEngineModel::colLanguage, 110},
        {TSubmissionEngineModel::colRating, 110},   {TSubmissionEngineModel::colPageRank, 90},
        {TSubmissionEngineModel::colComments, 260}, {TSubmissionEngineModel::colRestrictions, 220},
        {TSubmissionEngineModel::colLastSubmitted, 130}, {TSubmissionEngineModel::colStatus, 90}};
    // A column that this model does not have gives -1 and is passed over, which lets one table of
    // widths serve both trees.
    for (const auto &[column, width] : widths)
        if (const qsizetype i = AModel->Columns().indexOf(column); i >= 0)
            tree->setColumnWidth(int(i), width);
    return tree;
}

// Builds the Submission tab, with the automatic and manual pages stacked under one template bar,
// and the Report tab. The positions are used as numbers elsewhere: tab 0 is submission and 1 the
// report, stack page 0 is automatic and 1 manual, so inserting a page means changing those checks
// too.
void TfrmSubmission::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pcSubmission = new QTabWidget(this);
    pcSubmission->setObjectName(QStringLiteral("pcSubmission"));
    layout->addWidget(pcSubmission);

    // ---- submission pages
    auto *tsSubmission = new QWidget;
    tsSubmission->setObjectName(QStringLiteral("tsSubmission"));
    auto *subLayout = new QVBoxLayout(tsSubmission);
    subLayout->setContentsMargins(2, 2, 2, 2);
    auto *templateBar = new QToolBar(tsSubmission);
    templateBar->setObjectName(QStringLiteral("tbTemplate"));
    auto *lblTemplate = new QLabel(tr_("lblTemplate", "Template:"), templateBar);
    lblTemplate->setObjectName(QStringLiteral("lblTemplate"));
    templateBar->addWidget(lblTemplate);
    cbTemplate = new QComboBox(templateBar);
    cbTemplate->setObjectName(QStringLiteral("cbTemplate"));
    cbTemplate->setMinimumContentsLength(20);
    lblTemplate->setBuddy(cbTemplate);
    templateBar->addWidget(cbTemplate);
    templateBar->addAction(acNewTemplate);
    templateBar->addAction(acEditTemplate);
    subLayout->addWidget(templateBar);
    // A new template changes the field list and, with a manual engine open, the values for its
    // form. manualEngineFocused loads the engine's fields again and reopens its page, and the end
    // of that load fills the form from the new template. m_loading keeps all this from running
    // while the box is being refilled.
    connect(cbTemplate, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading) {
            LoadFields();
            if (!FManualURL.isEmpty() && vstManual->currentIndex().isValid())
                manualEngineFocused();
            updateActions();
        }
    });

    pcInner = new QStackedWidget(tsSubmission);
    pcInner->setObjectName(QStringLiteral("pcInner"));
    subLayout->addWidget(pcInner);

    // automatic page
    auto *tsAutomatic = new QWidget;
    tsAutomatic->setObjectName(QStringLiteral("tsAutomatic"));
    auto *autoLayout = new QVBoxLayout(tsAutomatic);
    autoLayout->setContentsMargins(0, 0, 0, 0);
    tbAutomatic = new QToolBar(tsAutomatic);
    tbAutomatic->setObjectName(QStringLiteral("tbAutomatic"));
    tbAutomatic->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tbAutomatic->addActions({acSubmit, acShowSelection, acCheckAll, acUncheckAll, acCheckRecommended});
    tbAutomatic->addSeparator();
    tbAutomatic->addActions({acExportCSV, acExportExcel});
    tbAutomatic->addSeparator();
    tbAutomatic->addAction(acViewReplyPage);
    tbAutomatic->addSeparator();
    lblSubmitHint = new QLabel(tbAutomatic);
    lblSubmitHint->setObjectName(QStringLiteral("lblSubmitHint"));
    tbAutomatic->addWidget(lblSubmitHint);
    autoLayout->addWidget(tbAutomatic);
    m_replySplitter = new QSplitter(Qt::Vertical, tsAutomatic);
    m_replySplitter->setObjectName(QStringLiteral("tbxReplyPage"));
    vstAutomatic = makeEngineTree(QStringLiteral("vstAutomatic"), m_autoModel, m_autoProxy);
    m_replySplitter->addWidget(vstAutomatic);
    wbReply = new TWebBrowser2(m_replySplitter);
    wbReply->setObjectName(QStringLiteral("wbReply"));
    wbReply->hide();
    m_replySplitter->addWidget(wbReply);
    autoLayout->addWidget(m_replySplitter);
    // The reply browser follows the current row, but loads nothing as long as it is switched off.
    connect(vstAutomatic->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (acViewReplyPage->isChecked())
            showReplyPage();
    });
    pcInner->addWidget(tsAutomatic);

    // manual page
    auto *tsManual = new QWidget;
    tsManual->setObjectName(QStringLiteral("tsManual"));
    auto *manLayout = new QVBoxLayout(tsManual);
    manLayout->setContentsMargins(0, 0, 0, 0);
    tbManual = new QToolBar(tsManual);
    tbManual->setObjectName(QStringLiteral("tbManual"));
    tbManual->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tbManual->addActions({acShowSelection, acCheckAll, acUncheckAll, acCheckRecommended});
    tbManual->addSeparator();
    tbManual->addActions({acFillForm, acClearForm, acMarkSubmitted, acMarkUnsubmitted});
    manLayout->addWidget(tbManual);
    auto *manSplitter = new QSplitter(Qt::Horizontal, tsManual);
    manSplitter->setObjectName(QStringLiteral("splManual"));
    auto *left = new QSplitter(Qt::Vertical, manSplitter);
    vstFields = new QTreeView(left);
    vstFields->setObjectName(QStringLiteral("vstFields"));
    vstFields->setModel(m_fieldModel);
    vstFields->setRootIsDecorated(false);
    vstFields->setDragEnabled(true);
    vstFields->setDragDropMode(QAbstractItemView::DragOnly);
    // A doubled ampersand stands for a single one in captions, where one alone marks a shortcut
    // letter. Tooltips show the text as it is, so the pair is reduced to "&".
    vstFields->setToolTip(tr_("hintFields", "Drag && drop on the submission form").replace(QLatin1String("&&"), QLatin1String("&")));
    vstFields->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    left->addWidget(vstFields);
    auto *enginesBox = new QWidget(left);
    auto *enginesLayout = new QVBoxLayout(enginesBox);
    enginesLayout->setContentsMargins(0, 0, 0, 0);
    auto *lblEngines = new QLabel(tr_("SearchEngines", "Search Engines"), enginesBox);
    lblEngines->setObjectName(QStringLiteral("SearchEngines"));
    enginesLayout->addWidget(lblEngines);
    vstManual = makeEngineTree(QStringLiteral("vstManual"), m_manualModel, m_manualProxy);
    for (TSubmissionEngineModel::Column c : {TSubmissionEngineModel::colLanguage, TSubmissionEngineModel::colStatus})
        vstManual->setColumnHidden(int(m_manualModel->Columns().indexOf(c)), true);
    enginesLayout->addWidget(vstManual);
    left->addWidget(enginesBox);
    manSplitter->addWidget(left);
    auto *browserBox = new QWidget(manSplitter);
    auto *browserLayout = new QVBoxLayout(browserBox);
    browserLayout->setContentsMargins(0, 0, 0, 0);
    auto *addressBar = new QToolBar(browserBox);
    addressBar->setObjectName(QStringLiteral("tbAddress"));
    addressBar->addActions({acBack, acForward, acStop, acRefresh});
    auto *lblAddress = new QLabel(tr_("lblAddress", "Address: "), addressBar);
    addressBar->addWidget(lblAddress);
    cbAddress = new QComboBox(addressBar);
    cbAddress->setObjectName(QStringLiteral("cbAddress"));
    cbAddress->setEditable(true);
    // Typing an address and pressing Enter must not add it to the list; the loadFinished handler
    // adds the address the browser really ended at.
    cbAddress->setInsertPolicy(QComboBox::NoInsert);
    cbAddress->lineEdit()->setPlaceholderText(QStringLiteral("URL"));
    cbAddress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    lblAddress->setBuddy(cbAddress);
    addressBar->addWidget(cbAddress);
    addressBar->addAction(acNavigate);
    connect(cbAddress->lineEdit(), &QLineEdit::returnPressed, acNavigate, &QAction::trigger);
    browserLayout->addWidget(addressBar);
    wbManual = new TWebBrowser2(browserBox);
    wbManual->setObjectName(QStringLiteral("wbManual"));
    // The engines' forms need their scripts; new windows stay refused.
    wbManual->SetDownloadOptions(TDownloadControlOptions(DownloadImages | DownloadInSilentMode));
    wbManual->setAcceptDrops(true);
    // The filter on the view alone is not enough, since mouse and drop events go to the inner
    // widget that renders the page. The loadFinished handler puts the same filter on that one.
    wbManual->installEventFilter(this);
    browserLayout->addWidget(wbManual);
    manSplitter->addWidget(browserBox);
    manSplitter->setStretchFactor(1, 3);
    manSplitter->setSizes({420, 880});
    manLayout->addWidget(manSplitter);
    connect(vstManual->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TfrmSubmission::manualEngineFocused);
    // Resets the progress display, and updateActions then enables Stop and disables Refresh for
    // the time of the load.
    connect(wbManual, &QWebEngineView::loadStarted, this, [this] {
        if (frmMain)
            frmMain->SetProgress(0);
        updateActions();
    });
    connect(wbManual, &QWebEngineView::loadProgress, this, [](int p) {
        if (frmMain) {
            frmMain->SetProgressMax(100);
            frmMain->SetProgress(p);
        }
    });
    // The signal also comes with an empty address when the pointer leaves the link, and that
    // clears the status text again.
    connect(wbManual->page(), &QWebEnginePage::linkHovered, this, [](const QString &url) {
        if (frmMain)
            frmMain->SetStatusText(0, url);
    });
    // Runs after failed loads too: the address and the buttons are brought up to date in either
    // case, while filling the form needs a successful load and a template.
    connect(wbManual, &QWebEngineView::loadFinished, this, [this](bool ok) {
        const QString url = wbManual->url().toString();
        // An address already in the list is not added again, and a new one goes on top. Redirects
        // show up here as the final address.
        if (cbAddress->findText(url) < 0)
            cbAddress->insertItem(0, url);
        cbAddress->setCurrentText(url);
        // The rendering widget can be replaced when another page loads, so the filter is installed
        // after each load. Installing it twice on the same widget does not deliver events twice.
        if (QWidget *proxy = wbManual->focusProxy())
            proxy->installEventFilter(this);
        updateActions();
        // This also happens on pages the user reached by a link. FillForm itself compares the
        // address with the engine's and leaves other hosts alone.
        if (ok && chosenTemplate())
            FillForm();
    });
    pcInner->addWidget(tsManual);
    pcSubmission->addTab(tsSubmission, tr_("IDS_Submission", "Submission"));

    // ---- report page
    auto *tsReport = new QWidget;
    tsReport->setObjectName(QStringLiteral("tsReport"));
    auto *repLayout = new QVBoxLayout(tsReport);
    repLayout->setContentsMargins(0, 0, 0, 0);
    tbReport = new QToolBar(tsReport);
    tbReport->setObjectName(QStringLiteral("tbReport"));
    tbReport->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tbReport->addActions({acNewReport, acTemplate, acPrintPreview, acPrint, acOpenHistory, acDeleteHistory, acViewHistory});
    tbReport->addSeparator();
    tbReport->addActions({acExportHTML, acExportPDF, acExportCSV, acExportExcel, acExportWord});
    repLayout->addWidget(tbReport);
    m_reportSplitter = new QSplitter(Qt::Horizontal, tsReport);
    m_reportSplitter->setObjectName(QStringLiteral("pnlHistory"));
    lvHistory = new QListView(m_reportSplitter);
    lvHistory->setObjectName(QStringLiteral("lvHistory"));
    lvHistory->setModel(m_historyModel);
    lvHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(lvHistory, &QListView::doubleClicked, acOpenHistory, &QAction::trigger);
    connect(lvHistory, &QListView::activated, acOpenHistory, &QAction::trigger);
    wbReport = new TWebBrowser2(m_reportSplitter);
    wbReport->setObjectName(QStringLiteral("wbReport"));
    m_reportSplitter->addWidget(lvHistory);
    m_reportSplitter->addWidget(wbReport);
    m_reportSplitter->setStretchFactor(1, 4);
    repLayout->addWidget(m_reportSplitter);
    pcSubmission->addTab(tsReport, tr_("IDS_Report", "Report"));
    // Opening the Report tab makes a new report. While the view is hidden nothing is made;
    // showEvent catches up when the view appears with this tab in front.
    connect(pcSubmission, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1 && isVisible() && !m_loading)
            showReport();
        updateActions();
    });
}

// ---- settings -----------------------------------------------------------------------------

void TfrmSubmission::LoadSettings()
{
    // Reads the stored layout. Values that do not exist or are not positive numbers leave the
    // layout that buildWidgets gave.
    auto settings = vx::openSettings();
    settings->beginGroup(kSubmissionSection);
    bool ok = false;
    const int reply = settings->value(QStringLiteral("tbxReplyPage")).toInt(&ok);
    // The stored number is the height of the lower pane and the upper one gets the rest: a view
    // 700 high with 200 stored gives 500 and 200. The minimum of 100 covers a view that has no
    // real size yet, where the difference would be negative.
    if (ok && reply > 0)
        m_replySplitter->setSizes({qMax(100, height() - reply), reply});
    acViewReplyPage->setChecked(settings->value(QStringLiteral("acViewReplyPage"), false).toBool());
    const int history = settings->value(QStringLiteral("pnlHistory")).toInt(&ok);
    if (ok && history > 0)
        m_reportSplitter->setSizes({history, qMax(200, width() - history)});
    acViewHistory->setChecked(settings->value(QStringLiteral("acViewHistory"), true).toBool());
    auto widths = [&](QTreeView *tree, const char *key) {
        for (int i = 0; i < tree->model()->columnCount(); ++i) {
            const QVariant stored = settings->value(QString::fromLatin1(key).arg(i));
            if (!stored.isValid())
                continue;
            int w = stored.toInt(&ok);
            // A stored width that is no number or lies outside 20 to 1000 becomes 200, so 5 and
            // 1500 both give 200 and a column can neither vanish nor fill the screen. A column
            // with no stored value keeps its default width.
            if (!ok || w < 20 || w > 1000)
                w = 200;
            tree->setColumnWidth(i, w);
        }
    };
    widths(vstAutomatic, "ColAu_%1");
    widths(vstManual, "ColMa_%1");
}

void TfrmSubmission::SaveSettings()
{
    auto settings = vx::openSettings();
    settings->beginGroup(kSubmissionSection);
    const QList<int> reply = m_replySplitter->sizes();
    // A hidden pane reports size 0. Skipping it preserves the last visible height for the next
    // time the reply page is switched on.
    if (reply.size() == 2 && reply[1] > 0)
        settings->setValue(QStringLiteral("tbxReplyPage"), reply[1]);
    settings->setValue(QStringLiteral("acViewReplyPage"), acViewReplyPage->isChecked());
    const QList<int> history = m_reportSplitter->sizes();
    if (history.size() == 2 && history[0] > 0)
        settings->setValue(QStringLiteral("pnlHistory"), history[0]);
    settings->setValue(QStringLiteral("acViewHistory"), acViewHistory->isChecked());
    // Hidden columns report width 0, which LoadSettings would turn into 200, so they are not
    // written. The keys use the model's column numbers; reordering the model's columns would give
    // stored widths to the wrong columns.
    for (int i = 0; i < vstAutomatic->model()->columnCount(); ++i)
        if (!vstAutomatic->isColumnHidden(i))
            settings->setValue(QStringLiteral("ColAu_%1").arg(i), vstAutomatic->columnWidth(i));
    for (int i = 0; i < vstManual->model()->columnCount(); ++i)
        if (!vstManual->isColumnHidden(i))
            settings->setValue(QStringLiteral("ColMa_%1").arg(i), vstManual->columnWidth(i));
}

// ---- view base -------------------------------------------------------------------------------

bool TfrmSubmission::Attach(int AView)
{
    // Without a project the view cannot be opened on either page, and the user is told why.
    if (!CurrentProject) {
        warn(this, vx::DMText(QStringLiteral("IDS_NoProject")));
        return false;
    }
    // The check of the project's address may end the switch by throwing SilentAbort, which is
    // passed on as false without another message. Scheduled jobs skip the check.
    try {
        if (!ScheduledMode)
            CheckLocalURL(CurrentProject->URL);
    } catch (const vx::SilentAbort &) {
        return false;
    }
    SetActiveView(AView);
    pcInner->setCurrentIndex(AView == kManualView ? 1 : 0);
    pcSubmission->setCurrentIndex(0);
    const QString page = AView == kManualView ? tr_("IDS_Manual", "Manual Submission (semi-automatic)")
                                              : tr_("IDS_Auto", "Automatic Submission");
    setWindowTitle(tr_("IDS_Tools", "Tools:") + QLatin1Char(' ') + page);
    // The models are filled again only for another project, so switching between the automatic and
    // manual pages keeps the ticks as they are.
    if (CurrentProject && CurrentProjectFileName != FCurrentFileName)
        InitProject(CurrentProject);
    ShowSelectedCount();
    updateActions();
    return true;
}

bool TfrmSubmission::Deattach()
{
    // SubmitAutomatic handles events while it runs, so a request to leave can arrive in the middle
    // of it. The answer is then no, since the run still uses this view and its models.
    return !FSubmitting;
}

void TfrmSubmission::CloseProject()
{
    // With the name cleared, the next Attach or showEvent fills the models again even if the same
    // project file is reopened. The models give out pointers to the project's engines, so they are
    // emptied at this point as well.
    FCurrentFileName.clear();
    m_autoModel->Clear();
    m_manualModel->Clear();
    m_historyModel->clear();
    EngineFields.clear();
    FManualURL.clear();
    LoadFields();
    updateActions();
}

// Fills the whole view from AProject; null leaves it empty. It is also the way to apply a changed
// selection filter, because the models take the filter only while being filled.
void TfrmSubmission::InitProject(TZTProject *AProject)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_loading = true;
    m_autoModel->Clear();
    m_manualModel->Clear();
    FCurrentFileName = CurrentProjectFileName;
    if (AProject) {
        // The engines are read from the database the first time a project needs them. The Loaded
        // flag makes later calls reuse the items, together with their ticks and submission states.
        if (!AProject->EngineSubmissionItems()->Loaded && DM)
            DM->LoadEnginesToSubmission(AProject, AProject->EngineSubmissionItems());
        m_autoModel->Fill(AProject, acShowSelection->isChecked());
        m_manualModel->Fill(AProject, acShowSelection->isChecked());
        for (QTreeView *tree : {vstAutomatic, vstManual}) {
            // Filling the models anew leaves the country rows collapsed, which would hide the
            // engines.
            tree->expandAll();
            tree->header()->setSortIndicator(tree->header()->sortIndicatorSection(), tree->header()->sortIndicatorOrder());
        }
        fillTemplateBox();
        try {
            GetSubmissionFolder(*AProject);
        } catch (const vx::Error &) {
            // The first submission names the folder it cannot make.
        }
    }
    m_loading = false;
    LoadFields();
    QApplication::restoreOverrideCursor();
    ShowSelectedCount();
    updateActions();
}

void TfrmSubmission::showEvent(QShowEvent *event)
{
    // Another project may have been opened while the view was hidden, which needs a full refill.
    // Otherwise just the template box is refreshed, since templates can change elsewhere in the
    // meantime.
    TZTCustomForm::showEvent(event);
    if (CurrentProject && CurrentProjectFileName != FCurrentFileName)
        InitProject(CurrentProject);
    else
        fillTemplateBox();
    if (pcSubmission->currentIndex() == 1)
        showReport();
}

void TfrmSubmission::fillTemplateBox()
{
    // The old value is restored at the end instead of false, because InitProject calls this with
    // the flag already set and still needs it afterwards.
    const bool loading = m_loading;
    m_loading = true;
    cbTemplate->clear();
    if (SubmissionTemplates) {
        for (int i = 0; i < SubmissionTemplates->Templates()->Count(); ++i)
            cbTemplate->addItem(SubmissionTemplates->Templates()->Items(i)->Name);
    }
    // The comparison ignores case, so a project that stores "contact" finds "Contact". When the
    // name is not in the list the first template is taken, and with no templates the index stays
    // -1.
    int chosen = CurrentProject ? cbTemplate->findText(CurrentProject->SubmissionTemplate, Qt::MatchFixedString) : -1;
    if (chosen < 0 && cbTemplate->count() > 0)
        chosen = 0;
    cbTemplate->setCurrentIndex(chosen);
    m_loading = loading;
    // The box's own handler was silenced above, so the fields have to be loaded here. If the first
    // template was taken as a fallback, this call also writes its name into the project.
    LoadFields();
}

TSubmissionTemplateItem *TfrmSubmission::chosenTemplate() const
{
    // Templates are found by the text in the box. Null is a normal answer, with no template list
    // or nothing chosen, and callers must expect it.
    if (!SubmissionTemplates || cbTemplate->currentIndex() < 0)
        return nullptr;
    return SubmissionTemplates->Templates()->FindByName(cbTemplate->currentText());
}

void TfrmSubmission::LoadFields()
{
    TSubmissionTemplateItem *tpl = chosenTemplate();
    m_fieldModel->SetRows(SubmissionFieldRows(CurrentProject, tpl));
    // The comparison keeps a mere refresh from marking the project as changed. It is exact, so a
    // name that matched apart from its case is rewritten and does count as a change.
    if (tpl && CurrentProject && CurrentProject->SubmissionTemplate != tpl->Name) {
        CurrentProject->SubmissionTemplate = tpl->Name;
        CurrentProject->Modified = true;
    }
}

void TfrmSubmission::LoadEngineFields(int AEngineID)
{
    if (!CurrentProject)
        return;
    // The leading colons select the free function; without them the name would mean this method.
    // The list is replaced as a whole and belongs to the engine focused last.
    EngineFields = ::LoadEngineFields(AEngineID, *CurrentProject, chosenTemplate());
}

QTreeView *TfrmSubmission::GetActiveEngineTree() const
{
    // Null stands for the Report page, where neither tree is in front. activeModel passes that on
    // as a null model.
    if (pcSubmission->currentIndex() != 0)
        return nullptr;
    return pcInner->currentIndex() == 0 ? vstAutomatic : vstManual;
}

TSubmissionEngineModel *TfrmSubmission::activeModel() const
{
    QTreeView *tree = GetActiveEngineTree();
    return tree == vstAutomatic ? m_autoModel : tree == vstManual ? m_manualModel : nullptr;
}

void TfrmSubmission::ShowSelectedCount()
{
    if (!frmMain || ScheduledMode)
        return;
    // Goes by the stacked page and not by activeModel, so there is a model to count even while the
    // Report tab is in front.
    const TSubmissionEngineModel *model = pcInner->currentIndex() == 1 ? m_manualModel : m_autoModel;
    // The placeholder is replaced as text, so 12 ticked engines give "Selected engines: 12" and a
    // translation may put the number anywhere.
    frmMain->SetStatusText(1, tr_("IDS_92", "Selected engines: %d").replace(QLatin1String("%d"),
                                                                             QString::number(model->CheckedCount())));
}

// Works out every enabled state afresh from the present state, so it can be called at any time
// after buildWidgets. Code that changes the project, template, ticks, current engine or
// FSubmitting has to call it afterwards.
void TfrmSubmission::updateActions()
{
    const bool project = CurrentProject != nullptr;
    const bool tpl = chosenTemplate() != nullptr;
    // Holds the first reason why Submit is not possible, the template before the engines, and is
    // shown beside the button. During a run it stays empty, as the button is then off for another
    // reason.
    QString blocked;
    if (!FSubmitting && !tpl)
        blocked = tr_("IDS_NeedTemplate", "To submit, create a contact template first (New Template).");
    else if (!FSubmitting && m_autoModel->CheckedCount() == 0)
        blocked = tr_("IDS_NeedEngines", "Tick the engines to submit to.");
    acSubmit->setEnabled(!FSubmitting && blocked.isEmpty());
    if (lblSubmitHint)
        lblSubmitHint->setText(blocked);
    for (QAction *a : {acCheckAll, acUncheckAll, acCheckRecommended, acShowSelection})
        a->setEnabled(!FSubmitting && project);
    acFillForm->setEnabled(tpl);
    const bool manualEngine = m_manualModel->Engine(m_manualProxy->mapToSource(vstManual->currentIndex())) != nullptr;
    acMarkSubmitted->setEnabled(manualEngine);
    acMarkUnsubmitted->setEnabled(manualEngine);
    acNewTemplate->setEnabled(SubmissionTemplates && NewTemplateEditor);
    acEditTemplate->setEnabled(SubmissionTemplates && EditTemplateEditor && tpl);
    // Stop and Refresh exclude each other: one needs a running load, the other a finished one with
    // a real address.
    const bool loading = wbManual->page()->isLoading();
    acStop->setEnabled(loading);
    acRefresh->setEnabled(!loading && !wbManual->url().isEmpty() && wbManual->url().toString() != QLatin1String("about:blank"));
    acBack->setEnabled(wbManual->history()->canGoBack());
    acForward->setEnabled(wbManual->history()->canGoForward());
    const bool exports = project && CurrentProject->EngineSubmissionItems()->Count() > 1;
    for (QAction *a : {acExportPDF, acExportCSV, acExportExcel, acExportWord})
        a->setEnabled(exports);
    // The HTML export saves the page in the report browser, so it needs the Report tab in front.
    // The other formats are produced from the project's data and work from both tabs.
    acExportHTML->setEnabled(exports && pcSubmission->currentIndex() == 1);
    acNewReport->setEnabled(project);
}

// ---- automatic submission --------------------------------------------------------------------

QList<TEngineSubmissionItem *> TfrmSubmission::CheckedAutomaticEngines() const
{
    // Walks the proxy, with countries on top and engines below them, so the result has the order
    // seen on screen. Sorting the tree differently therefore changes the order of submission.
    QList<TEngineSubmissionItem *> out;
    for (int c = 0; c < m_autoProxy->rowCount(); ++c) {
        const QModelIndex country = m_autoProxy->index(c, 0);
        for (int r = 0; r < m_autoProxy->rowCount(country); ++r) {
            TEngineSubmissionItem *e = m_autoModel->Engine(m_autoProxy->mapToSource(m_autoProxy->index(r, 0, country)));
            if (e && m_autoModel->IsChecked(e))
                out << e;
        }
    }
    return out;
}

TfrmSubmitProgress *TfrmSubmission::ProgressWindow() const
{
    return m_progress.data();
}

void TfrmSubmission::CheckSubmitAbort()
{
    // Handles waiting events first, so that a click on Cancel or a cancel message gets the chance
    // to set the flag before it is read. The exception then unwinds the run from wherever it
    // called the CheckAbort hook.
    vx::pumpFor(0);
    if (FSubmitAborted || QCoreApplication::closingDown())
        throw vx::SilentAbort();
}

// Runs one submission from start to end and returns when it is over, handling events on the way.
// True means no error text and no failed engine. AError stays untouched when a run is already
// going, when there is no project and when the run was cancelled.
bool TfrmSubmission::SubmitAutomatic(QString *AError)
{
    if (FSubmitting || !CurrentProject)
        return false;
    const QList<TEngineSubmissionItem *> engines = CheckedAutomaticEngines();
    if (engines.isEmpty()) {
        if (AError)
            *AError = tr_("IDS_NothingToSubmit", "No search engine is checked for automatic submission.");
        return false;
    }
    // Set before anything that can handle events, so a second call arriving during the run is
    // turned away at the top.
    FSubmitting = true;
    FSubmitAborted = false;
    updateActions();
    QWidget *mainWindow = frmMain ? frmMain->Window() : nullptr;
    // The window gets no parent on purpose: disabling the main window also disables its children,
    // and Cancel would no longer react. Without a parent, this method has to delete it.
    m_progress = new TfrmSubmitProgress(nullptr);
    // Closing the window must not delete it, because the deletion further down belongs to this
    // method.
    m_progress->setAttribute(Qt::WA_DeleteOnClose, false);
    m_progress->OnCancel = [this] { FSubmitAborted = true; };
    m_progress->SetMax(int(engines.size()));
    m_progress->SetStatus(tr_("IDS_8", "Starting submission..."));
    // The main window is disabled so that the user cannot change the project or the ticks while
    // events are handled during the run. Scheduled runs show no window, although the progress
    // object still exists for them.
    if (!ScheduledMode) {
        m_progress->show();
        if (mainWindow)
            mainWindow->setEnabled(false);
    }
    TSubmissionRun::Hooks hooks;
    hooks.CheckAbort = [this] { CheckSubmitAbort(); };
    // The window is held in a guarded pointer, so a hook called after its deletion does nothing.
    hooks.Progress = [this](int, const QString &name) {
        if (m_progress) {
            m_progress->StepIt();
            if (!ScheduledMode)
                m_progress->SetStatus(tr_("IDS_10", "Submission to %s").replace(QLatin1String("%s"), name));
        }
    };
    // Updates an engine's row as soon as it is done, so the list shows the progress during the
    // run.
    hooks.EngineDone = [this](TEngineSubmissionItem *e) { m_autoModel->EngineChanged(e); };
    // A test can put its own sender in place of the built-in browser; the rest of the run stays
    // the same.
    TSubmissionSender &sender = m_testSender ? *m_testSender : static_cast<TSubmissionSender &>(*m_browser);
    TSubmissionRun run(sender, hooks);
    TSubmissionRun::Result result;
    QString error;
    // Errors are turned into text here so that the cleanup below still takes place. Otherwise the
    // main window would stay disabled and FSubmitting would block further runs.
    try {
        result = run.Run(*CurrentProject, CurrentProjectFileName, engines, chosenTemplate(), g_Timeout);
    } catch (const vx::Error &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    }
    // Reset before updateActions, which would otherwise leave Submit disabled. The main window is
    // enabled before the progress window goes, so that it can take the activation back.
    FSubmitting = false;
    if (mainWindow)
        mainWindow->setEnabled(true);
    // The guarded pointer becomes null with this, and ProgressWindow returns null until the next
    // run.
    delete m_progress;
    updateActions();
    if (result.Cancelled)
        return false;
    // Depends on the run having ended without an exception. Single engines may still have failed,
    // and they are added to the text below.
    if (error.isEmpty()) {
        PlayEventSound(4); // "Submission complete"
        showReplyPage();
    }
    // An error of the run itself comes first, then the heading, then one failed engine per line.
    // With no earlier error the text begins with the heading.
    if (!result.Errors.isEmpty())
        error = (error.isEmpty() ? QString() : error + QLatin1Char('\n'))
                + tr_("IDS_Failed", "The submission failed for:") + QLatin1Char('\n') + result.Errors.join(QLatin1Char('\n'));
    if (AError)
        *AError = error;
    return error.isEmpty() && result.Failed == 0;
}

void TfrmSubmission::showReplyPage()
{
    if (!acViewReplyPage->isChecked() || !CurrentProject)
        return;
    wbReply->stop();
    // A country row or no current row gives no engine, and then the blank page is loaded. The same
    // happens when the submission folder cannot be had or no reply was stored for the engine.
    const TEngineSubmissionItem *e = m_autoModel->Engine(m_autoProxy->mapToSource(vstAutomatic->currentIndex()));
    QString file;
    try {
        if (e)
            file = SubmissionReplyFileName(GetSubmissionFolder(*CurrentProject), e->ID);
    } catch (const vx::Error &) {
    }
    if (!file.isEmpty() && QFile::exists(file))
        wbReply->load(QUrl::fromLocalFile(file));
    else
        wbReply->load(QUrl(QStringLiteral("about:blank")));
}

// Narrows the selection to one engine and starts on it at once: the manual page opens the engine's
// address, the automatic page submits.
void TfrmSubmission::SelectEngineForSubmission(TsviValueItem *AItem)
{
    try {
        if (!AItem || !AItem->EngineData || !CurrentProject)
            return;
        const TEngineSubmissionItem *target = AItem->EngineData;
        const TEngineSubmissionItems *items = CurrentProject->EngineSubmissionItems();
        for (int i = 0; i < items->Count(); ++i) {
            TEngineSubmissionItem *e = items->Items(i);
            // Touches just the engines of the same kind. Choosing an automatic engine unticks the
            // other automatic ones and leaves the choice of manual engines as it was.
            if (e->IsAutomatic == target->IsAutomatic)
                e->Selected = e == target;
        }
        pcInner->setCurrentIndex(target->IsAutomatic ? 0 : 1);
        // Keeps the toggled handler from filling the lists; the InitProject below does it once,
        // with the filter already on.
        m_loading = true;
        acShowSelection->setChecked(true);
        m_loading = false;
        InitProject(CurrentProject);
        // The automatic case triggers the action instead of calling SubmitAutomatic, so a disabled
        // Submit still counts: without a template nothing is sent.
        if (!target->IsAutomatic)
            wbManual->Navigate(target->ManualURL);
        else
            acSubmit->trigger();
    } catch (...) {
        // The fix ends quietly.
    }
}

void TfrmSubmission::SelectRecommended()
{
    // The flag spares a second filling of the lists, as the handler of this action would also call
    // InitProject.
    m_loading = true;
    acShowSelection->setChecked(true);
    m_loading = false;
    InitProject(CurrentProject);
}

void TfrmSubmission::WindowMessage(int Msg, qintptr, qintptr)
{
    // Just sets the flag, which CheckSubmitAbort reads at its next call. SubmitAutomatic clears it
    // at the start, so a message that arrives with no run going has no effect on the next one.
    if (Msg == WM_CANCELTASK)
        FSubmitAborted = true;
}

void TfrmSubmission::registerUnattendedJob()
{
    // The registered job can outlive the view. The guarded pointer turns null with the view's
    // deletion, and the job then reports an error instead of using a dead object.
    const QPointer<TfrmSubmission> view(this);
    RegisterScheduledJob(TScheduledJob::Submit, [view](QString &error) {
        if (!view) {
            error = QStringLiteral("The automatic submission is not available.");
            return false;
        }
        if (!CurrentProject) {
            error = vx::DMText(QStringLiteral("IDS_NoProject"));
            return false;
        }
        // The job can run without Attach or showEvent having been called, so it does their work:
        // it fills the models for the current project and then the template box.
        if (CurrentProjectFileName != view->FCurrentFileName)
            view->InitProject(CurrentProject);
        view->fillTemplateBox();
        return view->SubmitAutomatic(&error);
    });
}

// ---- manual page -----------------------------------------------------------------------------------

void TfrmSubmission::manualEngineFocused()
{
    const TEngineSubmissionItem *e = m_manualModel->Engine(m_manualProxy->mapToSource(vstManual->currentIndex()));
    // Called before the check for null, so that the two marking actions are also disabled when no
    // engine is current.
    updateActions();
    if (!e)
        return;
    // The address and the fields must be in place before Navigate, because the end of the load
    // calls FillForm, which reads both. The old address would make it refuse the new page.
    FManualURL = e->ManualURL;
    LoadEngineFields(e->ID);
    if (!e->ManualURL.isEmpty())
        wbManual->Navigate(e->ManualURL);
}

void TfrmSubmission::markManual(bool ASubmitted)
{
    TEngineSubmissionItem *e = m_manualModel->Engine(m_manualProxy->mapToSource(vstManual->currentIndex()));
    if (!e || !CurrentProject)
        return;
    // The user's word replaces the reply of a real submission, so the engine gets the values of a
    // successful one, with code 200 and the present time. Unmarking sets the time and code to 0
    // and the state to pending.
    if (ASubmitted) {
        e->LastSubmitted = vx::Now();
        e->Status = tsCompleted;
        e->StatusCode = 200;
    } else {
        e->LastSubmitted = 0;
        e->Status = tsPending;
        e->StatusCode = 0;
    }
    CurrentProject->Modified = true;
    m_manualModel->EngineChanged(e);
}

// Fills the forms of the shown page in two steps: one script lists the fields, FormFillValue picks
// a value for each, and a second script writes them. Nothing is sent; the user submits the form.
void TfrmSubmission::FillForm()
{
    // Holds the number of fields written, or -1 when filling did not take place. Setting it first
    // keeps the result of an earlier page from staying when the method returns early.
    m_lastFill = -1;
    TSubmissionTemplateItem *tpl = chosenTemplate();
    // Contact data may go only into the engine's own page, so the shown address has to fit the
    // focused engine's address.
    if (!tpl || !CurrentProject || !FormFillAllowed(wbManual->url().toString(), FManualURL))
        return;
    try {
        QWebEnginePage *page = wbManual->page();
        // Each field is described by its form and element number, for example
        // [{"f":0,"i":2,"tag":"INPUT","type":"text","name":"email"}]. The type is given for INPUT
        // elements and left empty for other tags. If the page does not answer, the text is empty
        // and the loop below has nothing to do.
        const QString list = runScript(page, QStringLiteral(
            "(function () { var out = [];"
            " for (var f = 0; f < document.forms.length; f++) {"
            "  var els = document.forms[f].elements;"
            "  for (var i = 0; i < els.length; i++) { var e = els[i];"
            "   out.push({f: f, i: i, tag: e.tagName || '', type: e.tagName === 'INPUT' ? (e.type || 'text') : '',"
            "             name: e.name || ''}); } }"
            " return JSON.stringify(out); })()")).toString();
        QJsonArray assignments;
        const QStringList engineFields = EngineFields;
        for (const QJsonValue &v : QJsonDocument::fromJson(list.toUtf8()).array()) {
            const QJsonObject o = v.toObject();
            QString value;
            // The form and element numbers go along unchanged, since the second script uses them
            // to find the same element again. Fields for which no value is found are left out and
            // keep their content.
            if (FormFillValue({o.value("tag").toString(), o.value("type").toString(), o.value("name").toString()},
                              engineFields, *CurrentProject, *tpl, value))
                assignments.append(QJsonObject{{"f", o.value("f")}, {"i", o.value("i")}, {"v", value}});
        }
        // The page may have moved on meanwhile: the host is checked again where the values go in.
        const QString host = QUrl(FManualURL).host().toLower();
        // Returns -1 on another host, otherwise the number of fields written; with five values and
        // one element gone from the page that is 4. Both arguments are put in by a single arg
        // call, so a value that contains "%2" is not taken for a placeholder.
        const QVariant written = runScript(page, QStringLiteral(
            "(function (host, a) { if (location.hostname.toLowerCase() !== host) return -1;"
            " var n = 0; for (var k = 0; k < a.length; k++) {"
            "  var form = document.forms[a[k].f]; var e = form ? form.elements[a[k].i] : null;"
            "  if (e) { e.value = a[k].v; n++; } } return n; })(%1, %2)")
                                                          .arg(jsonLiteral(host),
                                                               QString::fromUtf8(QJsonDocument(assignments).toJson(QJsonDocument::Compact))));
        m_lastFill = written.isValid() ? written.toInt() : -1;
    } catch (...) {
        // Filling stops quietly.
    }
}

bool TfrmSubmission::eventFilter(QObject *watched, QEvent *event)
{
    // Events can come from the view or from its inner rendering widget, and both count as the
    // browser. Events of other objects go to the base class.
    const bool browser = watched == wbManual || (wbManual && watched == wbManual->focusProxy());
    if (!browser)
        return TZTCustomForm::eventFilter(watched, event);
    const QByteArray format(TSubmissionFieldModel::MimeType);
    switch (event->type()) {
    // Both drag events derive from QDropEvent, so one cast serves them. Returning true keeps the
    // event from the page, whose own handling could otherwise accept the drag.
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        // Only the field list's rows are taken.
        if (drag->mimeData()->hasFormat(QString::fromLatin1(format)))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // A foreign drop is swallowed, because the browser would open a dropped file or link and
        // leave the engine's form.
        if (!drop->mimeData()->hasFormat(QString::fromLatin1(format)))
            return true;
        const QJsonObject o = QJsonDocument::fromJson(drop->mimeData()->data(QString::fromLatin1(format))).object();
        drop->acceptProposedAction();
        QPointF pos = drop->position();
        // The position is relative to the widget that got the event. The script needs it relative
        // to the rendering widget, so a drop on the outer view is converted.
        if (watched == wbManual && wbManual->focusProxy())
            pos = wbManual->focusProxy()->mapFrom(wbManual, pos.toPoint());
        dropOnBrowser(o.value("row").toInt(), o.value("value").toString(), pos);
        return true;
    }
    default:
        return TZTCustomForm::eventFilter(watched, event);
    }
}

void TfrmSubmission::dropOnBrowser(int ARow, const QString &AValue, const QPointF &APos)
{
    if (AValue.isEmpty())
        return;
    try {
        QWebEnginePage *page = wbManual->page();
        // The page counts in its own units and the widget in pixels: at a zoom of 1.5 a drop at x
        // = 300 hits the element at x = 200.
        const qreal zoom = page->zoomFactor() > 0 ? page->zoomFactor() : 1.0;
        // Finds the element under the pointer and returns its present text, or null if it is not a
        // text field that can be edited. The element is remembered in the isolated script world,
        // where the page's own scripts do not see it.
        const QVariant current = runScript(page, QStringLiteral(
            "(function (x, y) { var e = document.elementFromPoint(x, y); window.vxDropTarget = null;"
            " if (!e) return null;"
            " var text = e.tagName === 'TEXTAREA' || (e.tagName === 'INPUT' &&"
            "   ['text', 'search', 'email', 'url', 'tel', 'password'].indexOf(e.type) >= 0);"
            " if (!text || e.disabled || e.readOnly) return null;"
            " window.vxDropTarget = e; return e.value; })(%1, %2)")
                                                       .arg(APos.x() / zoom)
                                                       .arg(APos.y() / zoom));
        // Null means no usable field, and an invalid value means the page did not answer in time.
        // An empty text field is neither and goes on.
        if (!current.isValid() || current.isNull())
            return;
        const QString value = DroppedValue(ARow, AValue, current.toString());
        // Writes to the remembered element instead of looking up the position again, so scrolling
        // between the two scripts cannot change the target.
        runScript(page, QStringLiteral("(function (v) { var e = window.vxDropTarget; if (e) { e.value = v; e.focus(); } })(%1)")
                            .arg(jsonLiteral(value)));
    } catch (...) {
        // A failed drop changes nothing.
    }
}

void TfrmSubmission::templateAction(bool ANew)
{
    if (!SubmissionTemplates)
        return;
    QWidget *parent = frmMain ? frmMain->Window() : this;
    try {
        // The lock is held while the editor is open and released after the catch below. If it
        // cannot be had, the method returns before anything is changed.
        SubmissionTemplates->Lock();
    } catch (const vx::Error &e) {
        warn(this, e.message());
        return;
    }
    QString chosen;
    try {
        if (ANew) {
            // The new item is put into the list before the editor opens, so a cancelled editor has
            // to be followed by its removal.
            TSubmissionTemplateItem *item = SubmissionTemplates->Templates()->Add();
            if (NewTemplateEditor && NewTemplateEditor(item, parent)) {
                // The name is taken before the save. If the save fails, the user gets the message
                // and the new template is still chosen in the box.
                chosen = item->Name;
                SubmissionTemplates->SaveToFile();
            } else {
                SubmissionTemplates->Templates()->Delete(item->Index());
            }
        } else if (TSubmissionTemplateItem *item = chosenTemplate()) {
            if (EditTemplateEditor && EditTemplateEditor(item, parent)) {
                chosen = item->Name;
                SubmissionTemplates->SaveToFile();
            }
        }
    } catch (const vx::Error &e) {
        warn(this, e.message());
    }
    SubmissionTemplates->UnLock();
    // An empty name means the editor was cancelled, and the box stays as it is. Otherwise the
    // project gets the name first, because fillTemplateBox chooses the entry by the project's
    // template.
    if (!chosen.isEmpty()) {
        if (CurrentProject)
            CurrentProject->SubmissionTemplate = chosen;
        fillTemplateBox();
        updateActions();
    }
}

// ---- report page ------------------------------------------------------------------------------------

QString TfrmSubmission::reportsFolder() const
{
    // The folder name is joined directly, so it relies on GetProjectFolder ending with a
    // separator.
    return CurrentProject ? GetProjectFolder(CurrentProject) + QStringLiteral("Reports/") : QString();
}

void TfrmSubmission::showReport()
{
    if (!CurrentProject)
        return;
    try {
        // Blanks the browser first, so that a failure to make the new report does not leave the
        // old one standing as if it were current.
        wbReport->load(QUrl(QStringLiteral("about:blank")));
        const QString file = GenerateSubmissionReport(*CurrentProject, reportsFolder(), vx::Now());
        wbReport->load(QUrl::fromLocalFile(file));
    } catch (const vx::Error &e) {
        warn(this, e.message());
    }
    // Read after the report is made, so the new file is in the list. It is also read after a
    // failure, when the older reports can still be opened.
    loadHistory();
}

void TfrmSubmission::printReport(bool APreview)
{
    // The blank page is no local file, so there is nothing to print until a report has been
    // loaded.
    if (!wbReport->url().isLocalFile())
        return;
    QPrinter printer(QPrinter::HighResolution);
    QWidget *parent = frmMain ? frmMain->Window() : this;
    // The browser prints in the background; the dialogs wait for it.
    auto printTo = [this](QPrinter *APrinter) {
        // The flag lives on the stack and the handler refers to it, so the connection must be cut
        // before the function returns. Otherwise a print that ends after the time limit would
        // write to a variable that no longer exists.
        bool done = false;
        const QMetaObject::Connection c = connect(wbReport, &QWebEngineView::printFinished, this, [&done] { done = true; });
        wbReport->print(APrinter);
        vx::waitUntil([&done] { return done; }, 60000);
        disconnect(c);
    };
    if (APreview) {
        QPrintPreviewDialog preview(&printer, parent);
        // The preview asks for the pages again whenever its page settings change, so the report
        // can be printed several times while the dialog is open.
        connect(&preview, &QPrintPreviewDialog::paintRequested, this, printTo);
        preview.exec();
    } else {
        QPrintDialog dialog(&printer, parent);
        if (dialog.exec() == QDialog::Accepted)
            printTo(&printer);
    }
}

void TfrmSubmission::loadHistory()
{
    // The list is rebuilt from the files in the reports folder, so it also reflects files added or
    // deleted outside the program. Without a project it stays empty.
    m_historyModel->clear();
    if (!CurrentProject)
        return;
    for (const TReportHistoryEntry &entry : LoadReportHistory(reportsFolder(), SubmissionReportPrefix)) {
        auto *item = new QStandardItem(entry.Caption);
        item->setData(entry.FileName, Qt::UserRole);
        m_historyModel->appendRow(item);
    }
}

void TfrmSubmission::exportReport(QAction *AAction)
{
    if (!CurrentProject)
        return;
    const QString title = tr_("IDS_77", "Submission Report");
    // The action decides the file filter and the suffix of the suggested name. The last branch is
    // the Word export, which writes rich text and so suggests .rtf.
    QString filter, suffix;
    if (AAction == acExportHTML)
        filter = QStringLiteral("HTML Files (*.html)"), suffix = QStringLiteral(".html");
    else if (AAction == acExportPDF)
        filter = QStringLiteral("PDF Document (*.pdf)"), suffix = QStringLiteral(".pdf");
    else if (AAction == acExportCSV)
        filter = QStringLiteral("Comma Separated Files (*.csv)"), suffix = QStringLiteral(".csv");
    else if (AAction == acExportExcel)
        filter = QStringLiteral("Excel Workbook (*.xlsx)"), suffix = QStringLiteral(".xlsx");
    else
        filter = QStringLiteral("Rich Text Document (*.rtf)"), suffix = QStringLiteral(".rtf");
    const QString file = QFileDialog::getSaveFileName(frmMain ? frmMain->Window() : this, title,
                                                      QDir::home().filePath(title + suffix),
                                                      filter + QStringLiteral(";;All Files (*)"));
    // An empty name means the dialog was cancelled.
    if (file.isEmpty())
        return;
    try {
        if (AAction == acExportHTML) {
            // The shown report with the files it names, each through the
            // safe save; a failure is told.
            QString error;
            if (!SaveBrowserPage(wbReport->url().toString(QUrl::FullyEncoded), file, &error))
                warn(this, error);
        } else if (AAction == acExportPDF) {
            // The PDF is made from a newly generated report, so it holds the present data even if
            // an older report from the history is in the browser.
            const QString report = GenerateSubmissionReport(*CurrentProject, reportsFolder(), vx::Now());
            HTML2PDF(report, file, {}, [this](const QString &AText) { warn(this, AText); });
        } else if (AAction == acExportCSV) {
            ExportSubmissionCSV(*CurrentProject, file);
        } else {
            // The Excel and Word exports need the logo as a file. The template's files are first
            // placed in the temporary folder, and the logo's path below points there, so this has
            // to happen before the decoration is built.
            const QString folder = GetTempFolder();
            PrepareReportFiles(folder, CurrentReportTemplate());
            // Without the data module the header and footer stay empty and the export still goes
            // ahead.
            TExportDecoration decoration{folder + GetLogoFileName(CurrentReportTemplate()),
                                         DM ? DM->GetHeaderString() : QString(), DM ? DM->GetFooterString() : QString()};
            const auto model = SubmissionTableModel(*CurrentProject);
            if (AAction == acExportExcel)
                ExportTreeToExcel(*model, file, title, -1, decoration);
            else
                ExportTreeToWord(*model, file, title, -1, decoration);
            // Documents for Excel and Word are opened after the export, through the program's own
            // function when one is set and otherwise with the system's default program.
            if (vx::DMUserPrompts::OpenDocument)
                vx::DMUserPrompts::OpenDocument(file);
            else
                QDesktopServices::openUrl(QUrl::fromLocalFile(file));
        }
    } catch (const vx::Error &e) {
        warn(this, e.message());
    }
}
