/*
 * Edits one HTML file in a modal dialog, with a source tab, a form for the meta tags and a panel
 * of tool lists beneath. Execute stores the request, loads the file and runs the dialog; the first
 * showEvent then picks the tool or tab for the requested fix. FToolMode decides which list is
 * filled and which source lines are marked. FSource carries the text between the source tab and
 * the meta fields, and FLoading keeps program-made changes from counting as edits. Saving writes
 * the local file first and then, where a project site is involved, copies or uploads it.
 */
#include "pagetools/ztHTMLEditor.h"

#include "core/FormPlacement.h"
#include "core/ShellPrompts.h"
#include "core/ztClasses.h"
#include "core/ztDataModuleReports.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztMainFormIntf.h"
#include "core/ztUtilsExt.h"
#include "pagetools/ztPageToolsCommon.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "platform/Settings.h"
#include "platform/TempFiles.h"
#include "platform/Wait.h"
#include "web/ThisAndThat.h"
#include "web/WebBrowser2.h"
#include "web/ztInternetProgress.h"

#include "ui_ztFindReplace.h"

#include <Qsci/qscilexercss.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciprinter.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include <atomic>
#include <thread>

namespace {

// Both the word-wrap setting and the window placement are kept under this group.
const QString kHTMLEditorSection = QStringLiteral("Tools/HTML Editor");
const QString kFilter = QStringLiteral("HTML Files (*.htm *.html);;All Files (*)");
// Every list row carries its source position under these two roles, on the item in column 0, so
// code that needs the position must go to that column first.
constexpr int kLineRole = Qt::UserRole + 1;
constexpr int kColRole = Qt::UserRole + 2;
constexpr int kMarkTool = 1;  // lines of the heading, link and image rows
constexpr int kMarkError = 2; // lines of findings and broken links

// LoadMetaFields selects an entry by comparing the whole text without regard to case, and
// ApplyMetaFields hands the chosen entry on exactly as written here.
const char *const kRobots[] = {"INDEX,FOLLOW", "NOINDEX,FOLLOW", "INDEX,NOFOLLOW",
                               "NOINDEX,NOFOLLOW", "ALL", "NONE"};

} // namespace

// ------------------------------------------------------------ construction

TfrmHTMLEditor::TfrmHTMLEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmHTMLEditor"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // Set while the widgets are built and filled, so that their change signals do not mark the
    // document as modified.
    FLoading = true;
    // The actions must exist first, because buildWidgets looks them up by name for menus, toolbars
    // and connections. The language is applied once both are there.
    buildActions();
    buildWidgets();
    FLang = std::make_unique<TFormLang>(this, QStringLiteral("TfrmHTMLEditor"));
    FLang->Apply();
    FCaption = Tr("Caption", "Advanced HTML Editor");
    setWindowTitle(FCaption);
    bool wrap = true;
    if (auto s = vx::openSettings()) {
        s->beginGroup(kHTMLEditorSection);
        wrap = s->value(QStringLiteral("WordWrap"), true).toBool();
    }
    Action(QStringLiteral("acWordWrap"))->setChecked(wrap);
    UpdateTool();
    FLoading = false;
    resize(900, 650);
}

TfrmHTMLEditor::~TfrmHTMLEditor()
{
    try {
        const bool wrap = Action(QStringLiteral("acWordWrap"))->isChecked();
        vx::updateSettings([wrap](QSettings &s) { s.setValue(kHTMLEditorSection + QStringLiteral("/WordWrap"), wrap); });
        // Runs in the destructor, so an exception must not leave this block; the handler below
        // swallows it.
        SaveFormPlacement(this, kHTMLEditorSection);
    } catch (const std::exception &) {
        // Settings that cannot be written only cost the placement.
    }
}

QString TfrmHTMLEditor::Tr(const char *AKey, const char *AFallback) const
{
    return vx::pagetools::Text(FLang.get(), AKey, AFallback);
}

// Finds an action by its object name. Callers use the result without a null check, so a name
// passed here must match an entry in the table of buildActions.
QAction *TfrmHTMLEditor::Action(const QString &AName) const
{
    return vx::pagetools::FindAction(this, AName);
}

void TfrmHTMLEditor::buildActions()
{
    struct TDef
    {
        const char *Name, *Caption;
        QKeySequence Key;
        bool Checkable;
    };
    // The names are keys: menus, toolbars, connections, UpdateTool and UpdateActions refer to
    // actions by these strings, so a rename has to be made in each of them.
    const TDef defs[] = {
        {"acOpen", "Open File", QKeySequence::Open, false},
        {"acSave", "Save", QKeySequence::Save, false},
        {"acSaveAs", "Save As...", QKeySequence::SaveAs, false},
        {"acPreview", "Preview", QKeySequence(), false},
        {"acPrintPreview", "Print Preview", QKeySequence(), false},
        {"acPrint", "Print", QKeySequence::Print, false},
        {"acPageSetup", "Page Setup", QKeySequence(), false},
        {"acFind", "Find...", QKeySequence::Find, false},
        {"acFindNext", "Find Next", QKeySequence::FindNext, false},
        {"acReplace", "Replace...", QKeySequence(Qt::CTRL | Qt::Key_R), false},
        {"acCut", "Cut", QKeySequence::Cut, false},
        {"acCopy", "Copy", QKeySequence::Copy, false},
        {"acPaste", "Paste", QKeySequence::Paste, false},
        {"acDelete", "Delete", QKeySequence(), false},
        {"acSelectAll", "Select All", QKeySequence::SelectAll, false},
        {"acUndo", "Undo", QKeySequence::Undo, false},
        {"acRedo", "Redo", QKeySequence(Qt::CTRL | Qt::Key_Y), false},
        {"acLocate", "Locate Problem", QKeySequence(), false},
        {"acRefresh", "Refresh", QKeySequence::Refresh, false},
        {"acHeadings", "Headings", QKeySequence(), true},
        {"acLinks", "Links", QKeySequence(), true},
        {"acImages", "Images", QKeySequence(), true},
        {"acErrors", "Errors", QKeySequence(), true},
        {"acBrowser", "Browser", QKeySequence(), true},
        {"acExternalEditor", "External Editor", QKeySequence(), false},
        {"acClose", "Close", QKeySequence(), false},
        {"acStatusBar", "Status bar", QKeySequence(), true},
        {"acWordWrap", "Word-wrap", QKeySequence(), true},
        {"acLineNumbers", "Line numbers", QKeySequence(), true},
    };
    for (const TDef &d : defs) {
        auto *a = new QAction(QString::fromLatin1(d.Caption), this);
        a->setObjectName(QString::fromLatin1(d.Name));
        a->setShortcut(d.Key);
        a->setCheckable(d.Checkable);
        // Adding the action to the dialog itself lets its shortcut work whether or not a visible
        // menu or toolbar shows it.
        addAction(a);
    }
    // These are checked before buildWidgets connects their toggled signals, so no handler runs
    // here. The status bar and the number margin are therefore created in the matching state,
    // visible.
    for (const char *name : {"acStatusBar", "acLineNumbers"})
        Action(QString::fromLatin1(name))->setChecked(true);
}

// Creates one tool list and hands its model back through AModel. The model belongs to the dialog;
// the view has no parent until it is added to the tab widget.
QTreeView *TfrmHTMLEditor::makeList(QStandardItemModel *&AModel, const QStringList &AHeaders)
{
    AModel = new QStandardItemModel(0, AHeaders.size(), this);
    AModel->setHorizontalHeaderLabels(AHeaders);
    auto *view = new QTreeView;
    view->setModel(AModel);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSortingEnabled(true);
    // Column -1 means no sort column, so rows keep the order in which they were added until the
    // user clicks a header.
    view->sortByColumn(-1, Qt::AscendingOrder);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    view->addAction(Action(QStringLiteral("acLocate")));
    // The message (or text) takes the room; the numbers keep to their width.
    view->header()->setStretchLastSection(false);
    view->header()->resizeSection(0, 220);
    view->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int c = 2; c < AHeaders.size(); ++c)
        view->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    connect(view, &QTreeView::doubleClicked, this, [this] { LocateProblem(); });
    // Connected only after setModel, since setting a model gives the view a new selection model.
    // The handler keeps "Locate Problem" in step with the selection.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateActions(); });
    return view;
}

void TfrmHTMLEditor::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *menus = new QMenuBar(this);
    // An empty name in the list stands for a separator; the toolbar loop below uses the same
    // convention.
    const auto addMenu = [&](const QString &title, const QStringList &names) {
        QMenu *m = menus->addMenu(title);
        for (const QString &n : names) {
            if (n.isEmpty())
                m->addSeparator();
            else
                m->addAction(Action(n));
        }
    };
    addMenu(QStringLiteral("&File"), {"acOpen", "acSave", "acSaveAs", "", "acPreview", "acPrintPreview",
                                      "acPrint", "acPageSetup", "", "acExternalEditor", "", "acClose"});
    addMenu(QStringLiteral("&Edit"), {"acUndo", "acRedo", "", "acCut", "acCopy", "acPaste", "acDelete", "",
                                      "acSelectAll", "", "acFind", "acFindNext", "acReplace"});
    addMenu(QStringLiteral("&View"), {"acStatusBar", "acWordWrap", "acLineNumbers"});
    addMenu(QStringLiteral("&Tools"), {"acHeadings", "acLinks", "acImages", "acErrors", "acBrowser", "",
                                       "acLocate", "acRefresh"});
    layout->setMenuBar(menus);

    tbFull = new QToolBar(this);
    tbFull->setObjectName(QStringLiteral("tbFull"));
    for (const char *n : {"acOpen", "acSave", "acSaveAs", "", "acPreview", "acPrint", "", "acCut", "acCopy",
                          "acPaste", "", "acUndo", "acRedo", "", "acFind", "acReplace", "", "acHeadings",
                          "acLinks", "acImages", "acErrors", "acBrowser", "", "acRefresh", "acExternalEditor"}) {
        if (*n)
            tbFull->addAction(Action(QString::fromLatin1(n)));
        else
            tbFull->addSeparator();
    }
    tbShort = new QToolBar(this);
    tbShort->setObjectName(QStringLiteral("tbShort"));
    for (const char *n : {"acOpen", "acSave", "acSaveAs", "acPreview", "acPrintPreview", "acPrint", "acCut",
                          "acCopy", "acPaste", "acSelectAll"})
        tbShort->addAction(Action(QString::fromLatin1(n)));
    tbShort->hide();
    layout->addWidget(tbFull);
    layout->addWidget(tbShort);

    spMain = new QSplitter(Qt::Horizontal, this);
    spSide = new QSplitter(Qt::Vertical);
    spSide->setObjectName(QStringLiteral("spSide"));

    pcMain = new QTabWidget;
    pcMain->setObjectName(QStringLiteral("pcMain"));
    SynEdit1 = new QsciScintilla;
    SynEdit1->setObjectName(QStringLiteral("SynEdit1"));
    SynEdit1->setUtf8(true);
    SynEdit1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    SynEdit1->setMarginType(0, QsciScintilla::NumberMargin);
    // The sample text sets the width: room for five digits.
    SynEdit1->setMarginWidth(0, QStringLiteral("00000"));
    SynEdit1->setIndentationsUseTabs(true);
    SynEdit1->setWrapMode(QsciScintilla::WrapWord);
    SynEdit1->markerDefine(QsciScintilla::Background, kMarkTool);
    SynEdit1->setMarkerBackgroundColor(palette().color(QPalette::Inactive, QPalette::Highlight).lighter(150),
                                       kMarkTool);
    SynEdit1->markerDefine(QsciScintilla::Background, kMarkError);
    SynEdit1->setMarkerBackgroundColor(QColor(255, 96, 96), kMarkError);
    SynEdit1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The context menu is the main window's edit menu. Without a main window, or when it returns
    // no menu, the right click does nothing.
    connect(SynEdit1, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        QMenu *menu = frmMain ? frmMain->EditPopupMenu() : nullptr;
        if (menu)
            menu->popup(SynEdit1->mapToGlobal(p));
    });
    // Loading also changes the text, so the modified flag is set only outside FLoading. The
    // actions are refreshed in both cases, because they depend on the text and the undo state.
    connect(SynEdit1, &QsciScintilla::textChanged, this, [this] {
        if (!FLoading)
            setModified(true);
        UpdateActions();
    });
    connect(SynEdit1, &QsciScintilla::cursorPositionChanged, this, [this] { updateStatus(); });
    connect(SynEdit1, &QsciScintilla::selectionChanged, this, [this] { UpdateActions(); });
    pcMain->addTab(SynEdit1, QStringLiteral("HTML"));

    auto *meta = new QWidget;
    meta->setObjectName(QStringLiteral("tsMetatags"));
    auto *form = new QFormLayout(meta);
    edTitle = new QLineEdit;
    edTitle->setObjectName(QStringLiteral("edTitle"));
    edKeywords = new QLineEdit;
    edKeywords->setObjectName(QStringLiteral("edKeywords"));
    edDescription = new QPlainTextEdit;
    edDescription->setObjectName(QStringLiteral("edDescription"));
    edDescription->setTabChangesFocus(true);
    edDescription->setMaximumHeight(120);
    cbRobots = new QComboBox;
    cbRobots->setObjectName(QStringLiteral("cbRobots"));
    for (const char *r : kRobots)
        cbRobots->addItem(QString::fromLatin1(r));
    // No selection stands for "no robots tag value"; ApplyMetaFields turns it into an empty
    // string.
    cbRobots->setCurrentIndex(-1);
    auto *refresh = new QGroupBox(QStringLiteral(" Refresh: "));
    refresh->setObjectName(QStringLiteral("gbRefresh"));
    auto *refreshForm = new QFormLayout(refresh);
    seDelay = new QSpinBox;
    seDelay->setObjectName(QStringLiteral("seDelay"));
    seDelay->setRange(0, std::numeric_limits<int>::max());
    edURL = new QLineEdit;
    edURL->setObjectName(QStringLiteral("edURL"));
    // The address has a meaning only together with a delay. The field starts disabled because the
    // delay starts at 0, and the valueChanged handler below enables it.
    edURL->setEnabled(false);
    refreshForm->addRow(QStringLiteral("Delay:"), seDelay);
    refreshForm->addRow(QStringLiteral("URL:"), edURL);
    form->addRow(QStringLiteral("Title:"), edTitle);
    form->addRow(QStringLiteral("Keywords:"), edKeywords);
    form->addRow(QStringLiteral("Description:"), edDescription);
    form->addRow(QStringLiteral("Robots:"), cbRobots);
    form->addRow(refresh);
    pcMain->addTab(meta, QStringLiteral("Metatags"));
    const auto fieldChanged = [this] {
        if (!FLoading)
            setModified(true);
    };
    connect(edTitle, &QLineEdit::textChanged, this, fieldChanged);
    connect(edKeywords, &QLineEdit::textChanged, this, fieldChanged);
    connect(edDescription, &QPlainTextEdit::textChanged, this, fieldChanged);
    connect(cbRobots, &QComboBox::currentIndexChanged, this, fieldChanged);
    connect(edURL, &QLineEdit::textChanged, this, fieldChanged);
    connect(seDelay, &QSpinBox::valueChanged, this, [this, fieldChanged](int v) {
        // The read-only test matters because filling the form also changes the delay: without it,
        // loading a page with a refresh delay would enable the address field in a read-only
        // editor.
        edURL->setEnabled(v > 0 && !SynEdit1->isReadOnly());
        fieldChanged();
    });
    // The signal reports only the new tab, so FSourceIndex remembers the one being left.
    // SwitchPage needs both to know in which direction the text has to move.
    connect(pcMain, &QTabWidget::currentChanged, this, [this](int to) {
        const int from = FSourceIndex;
        FSourceIndex = to;
        SwitchPage(from, to);
    });

    pcTools = new QTabWidget;
    pcTools->setObjectName(QStringLiteral("pcTools"));
    // The five headers of each list match the five texts that fillList puts in a row. The tabs are
    // added below in the order that UpdateTool addresses by number, 0 for headings to 4 for the
    // browser.
    lvHeadings = makeList(FHeadings, {"Type", "Text", "ID", "Line", "Col"});
    lvLinks = makeList(FLinks, {"URL", "Text", "ID", "Line", "Col"});
    lvImages = makeList(FImages, {"Image", "Text", "ID", "Line", "Col"});
    lvValidator = makeList(FValidator, {"Type", "Message", "ID", "Line", "Col"});
    lvHeadings->setObjectName(QStringLiteral("lvHeadings"));
    lvLinks->setObjectName(QStringLiteral("lvLinks"));
    lvImages->setObjectName(QStringLiteral("lvImages"));
    lvValidator->setObjectName(QStringLiteral("lvValidator"));
    wbPreview = new TWebBrowser2;
    wbPreview->setObjectName(QStringLiteral("wbPreview"));
    // The preview shows the page only: no scripts, no local files, no windows.
    QWebEngineSettings *ws = wbPreview->page()->settings();
    ws->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    ws->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    ws->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    pcTools->addTab(lvHeadings, QStringLiteral("Headings"));
    pcTools->addTab(lvLinks, QStringLiteral("Links"));
    pcTools->addTab(lvImages, QStringLiteral("Images"));
    pcTools->addTab(lvValidator, QStringLiteral("Validator"));
    pcTools->addTab(wbPreview, QStringLiteral("Browser"));
    spSide->addWidget(pcMain);
    spSide->addWidget(pcTools);
    spSide->setStretchFactor(0, 3);
    spSide->setStretchFactor(1, 1);

    pnlDetails = new QWidget;
    pnlDetails->setObjectName(QStringLiteral("pnlDetails"));
    auto *details = new QVBoxLayout(pnlDetails);
    auto *caption = new QLabel(QStringLiteral("<b>Optimization Details</b>"));
    caption->setObjectName(QStringLiteral("lblDetailsCaption"));
    lblTitle = new QLabel;
    lblDescription = new QLabel;
    lblDetails = new QLabel;
    // Plain text format makes tags inside a title or description appear as characters instead of
    // being rendered.
    for (QLabel *l : {lblTitle, lblDescription, lblDetails}) {
        l->setWordWrap(true);
        l->setTextFormat(Qt::PlainText);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDetails->setObjectName(QStringLiteral("lblDetails"));
    lblCopyErrors = new QLabel(QStringLiteral("<a href=\"#\">Copy Errors to Clipboard</a>"));
    lblCopyErrors->setObjectName(QStringLiteral("lblCopyErrors"));
    connect(lblCopyErrors, &QLabel::linkActivated, this,
            [this] { QGuiApplication::clipboard()->setText(FExtraData); });
    details->addWidget(caption);
    details->addWidget(lblTitle);
    details->addWidget(lblDescription);
    details->addWidget(new QLabel(QStringLiteral("Additional Details:")));
    details->addWidget(lblDetails);
    details->addSpacing(16);
    details->addWidget(lblCopyErrors);
    details->addStretch();
    // Stays hidden unless SetMode finds a report item to describe.
    pnlDetails->hide();
    spMain->addWidget(spSide);
    spMain->addWidget(pnlDetails);
    spMain->setStretchFactor(0, 4);
    spMain->setStretchFactor(1, 1);
    layout->addWidget(spMain, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    FCaretPanel = new QLabel;
    FCaretPanel->setObjectName(QStringLiteral("lblCaret"));
    StatusBar1->addPermanentWidget(FCaretPanel);
    layout->addWidget(StatusBar1);

    // Commands.
    connect(Action(QStringLiteral("acOpen")), &QAction::triggered, this, [this] { openFile(); });
    connect(Action(QStringLiteral("acSave")), &QAction::triggered, this, [this] { SaveFile(); });
    connect(Action(QStringLiteral("acSaveAs")), &QAction::triggered, this, [this] { SaveFileAs(); });
    connect(Action(QStringLiteral("acPreview")), &QAction::triggered, this, [this] { previewExternally(); });
    connect(Action(QStringLiteral("acPrintPreview")), &QAction::triggered, this, [this] { print(true); });
    connect(Action(QStringLiteral("acPrint")), &QAction::triggered, this, [this] { print(false); });
    connect(Action(QStringLiteral("acPageSetup")), &QAction::triggered, this, [this] {
        QPageSetupDialog dialog(printer(), this);
        dialog.exec();
    });
    connect(Action(QStringLiteral("acFind")), &QAction::triggered, this, [this] { findDialog(false); });
    connect(Action(QStringLiteral("acReplace")), &QAction::triggered, this, [this] { findDialog(true); });
    // Repeats the search that FindText stored last, with its options and direction. It does
    // nothing on the "Metatags" tab or before a first search.
    connect(Action(QStringLiteral("acFindNext")), &QAction::triggered, this, [this] {
        if (pcMain->currentIndex() == 0 && !FFindText.isEmpty())
            FindText(FFindText, FFindCase, FFindWord, FFindForward);
    });
    // The edit commands act on the source, or on the focused field of "Metatags".
    using TOnSource = std::function<void(QsciScintilla *)>;
    using TOnLine = std::function<void(QLineEdit *)>;
    using TOnMemo = std::function<void(QPlainTextEdit *)>;
    const auto edit = [this](const char *name, TOnSource onSource, TOnLine onLine, TOnMemo onMemo) {
        // The handlers are copied into the connection, because the parameters of this helper are
        // gone by the time the action fires. When the focus is on neither a line edit nor a memo,
        // for example on the robots box, the command does nothing.
        connect(Action(QString::fromLatin1(name)), &QAction::triggered, this, [=, this] {
            if (pcMain->currentIndex() == 0) {
                onSource(SynEdit1);
            } else if (auto *line = qobject_cast<QLineEdit *>(focusWidget())) {
                onLine(line);
            } else if (auto *memo = qobject_cast<QPlainTextEdit *>(focusWidget())) {
                if (onMemo)
                    onMemo(memo);
            }
        });
    };
    edit("acCut", [](QsciScintilla *e) { e->cut(); }, [](QLineEdit *l) { l->cut(); },
         [](QPlainTextEdit *m) { m->cut(); });
    edit("acCopy", [](QsciScintilla *e) { e->copy(); }, [](QLineEdit *l) { l->copy(); },
         [](QPlainTextEdit *m) { m->copy(); });
    edit("acPaste", [](QsciScintilla *e) { e->paste(); }, [](QLineEdit *l) { l->paste(); },
         [](QPlainTextEdit *m) { m->paste(); });
    edit("acDelete", [](QsciScintilla *e) { e->removeSelectedText(); }, [](QLineEdit *l) { l->del(); },
         [](QPlainTextEdit *m) { m->textCursor().removeSelectedText(); });
    edit("acUndo", [](QsciScintilla *e) { e->undo(); }, [](QLineEdit *l) { l->undo(); },
         [](QPlainTextEdit *m) { m->undo(); });
    edit("acRedo", [](QsciScintilla *e) { e->redo(); }, [](QLineEdit *l) { l->redo(); },
         [](QPlainTextEdit *m) { m->redo(); });
    connect(Action(QStringLiteral("acSelectAll")), &QAction::triggered, this, [this] {
        if (pcMain->currentIndex() == 0)
            SynEdit1->selectAll();
        else if (auto *line = qobject_cast<QLineEdit *>(focusWidget()))
            line->selectAll();
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(focusWidget()))
            memo->selectAll();
    });
    connect(Action(QStringLiteral("acLocate")), &QAction::triggered, this, [this] { LocateProblem(); });
    connect(Action(QStringLiteral("acRefresh")), &QAction::triggered, this, [this] { RefreshTool(); });
    const struct
    {
        const char *Name;
        TEditorTool Tool;
    } tools[] = {{"acHeadings", etHeadings}, {"acLinks", etLinks}, {"acImages", etImages},
                 {"acErrors", etValidator}, {"acBrowser", etBrowser}};
    for (const auto &t : tools) {
        QAction *a = Action(QString::fromLatin1(t.Name));
        const TEditorTool tool = t.Tool;
        // Uses triggered, which comes from the user, and not toggled: UpdateTool sets the checked
        // states from code, and reacting to that would start another tool switch from within the
        // first.
        connect(a, &QAction::triggered, this, [this, a, tool] { toolSwitched(a, tool); });
    }
    connect(Action(QStringLiteral("acExternalEditor")), &QAction::triggered, this, [this] { externalEditor(); });
    connect(Action(QStringLiteral("acClose")), &QAction::triggered, this, &QWidget::close);
    connect(Action(QStringLiteral("acStatusBar")), &QAction::toggled, StatusBar1, &QWidget::setVisible);
    // Uses toggled, so that a change made by setChecked in the constructor takes effect as well as
    // a click.
    connect(Action(QStringLiteral("acWordWrap")), &QAction::toggled, this, [this](bool on) {
        SynEdit1->setWrapMode(on ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    });
    connect(Action(QStringLiteral("acLineNumbers")), &QAction::toggled, this, [this](bool on) {
        SynEdit1->setMarginWidth(0, on ? QStringLiteral("00000") : QString());
    });
}

// ------------------------------------------------------------- the entry

bool TfrmHTMLEditor::Execute(const THTMLEditorRequest &ARequest)
{
    QWidget *parent = frmMain ? frmMain->Window() : QApplication::activeWindow();
    auto editor = std::make_unique<TfrmHTMLEditor>(parent);
    try {
        editor->SetRequest(ARequest);
        editor->InitializeFile(ARequest.LocalFile);
        editor->setModified(false);
        editor->exec();
    } catch (const vx::SilentAbort &) {
    } catch (const std::exception &e) {
        editor->warn(QString::fromLocal8Bit(e.what()));
    }
    return editor->Updated();
}

// Only stores the values. FLine and FCol are used up by the first PlaceCaret that finds both set,
// while FFixAction is read again at each refresh of the browser tool.
void TfrmHTMLEditor::SetRequest(const THTMLEditorRequest &ARequest)
{
    FRemoteFile = ARequest.RemoteFile;
    FItem = ARequest.Item;
    FIsRemote = ARequest.IsRemote;
    FFixAction = ARequest.FixAction;
    FCol = ARequest.Column;
    FLine = ARequest.Line;
    FExtraData = ARequest.ExtraData;
    FBaseURL = ARequest.BaseURL;
}

void TfrmHTMLEditor::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Later show events, such as after a minimised window returns, must not reset the layout or
    // restart the tool.
    if (FShown)
        return;
    FShown = true;
    LoadFormPlacement(this, kHTMLEditorSection);
    // Needs the real height, so it follows the restored placement. A splitter 600 high gives 400
    // to the source and 200 to the tools.
    spSide->setSizes({spSide->height() * 2 / 3, spSide->height() / 3});
    // A fix action of 0 means no particular problem was handed over: the editor simply opens on
    // the source tab.
    if (FFixAction != 0) {
        SetMode(FFixAction);
    } else {
        pcMain->setCurrentIndex(0);
        RefreshTool();
    }
    UpdateActions();
}

// ------------------------------------------------------------- loading

void TfrmHTMLEditor::InitializeFile(const QString &AFileName)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FLoading = true;
    for (QStandardItemModel *m : {FHeadings, FLinks, FImages, FValidator})
        m->removeRows(0, m->rowCount());
    edTitle->clear();
    edKeywords->clear();
    edDescription->clear();
    cbRobots->setCurrentIndex(-1);
    seDelay->setValue(0);
    edURL->clear();
    FIsUTF8 = false;
    try {
        QString text;
        if (!AFileName.isEmpty()) {
            QFile f(AFileName);
            FLocalFile = AFileName;
            if (!f.open(QIODevice::ReadOnly))
                throw vx::Error(QStringLiteral("Cannot open the file \"%1\": %2").arg(AFileName, f.errorString()));
            // readAll does not report a failure itself and may return only part of the file, so
            // the error state is checked right after it.
            const TEditorText decoded = DecodeEditorBytes(f.readAll());
            if (f.error() != QFileDevice::NoError)
                throw vx::Error(f.errorString());
            text = decoded.Text;
            // Remembered so that BufferToDisk can encode the text again in the same way.
            FIsUTF8 = decoded.IsUTF8;
        }
        SynEdit1->setText(text);
        FSource = text;
        SelectHighlighter(AFileName);
        // If the "Metatags" tab was open, this calls SwitchPage. FLoading makes it return before
        // ApplyMetaFields, which would otherwise write the just emptied fields into the new
        // source.
        pcMain->setCurrentIndex(0);
        FSourceIndex = 0;
    } catch (const std::exception &e) {
        SynEdit1->clear();
        FSource.clear();
        // The wait cursor is taken off and FLoading is reset before the message opens, so that the
        // user does not face a message box under a wait cursor.
        QApplication::restoreOverrideCursor();
        FLoading = false;
        warn(QString::fromLocal8Bit(e.what()));
        setModified(false);
        return;
    }
    setModified(false);
    QApplication::restoreOverrideCursor();
    FLoading = false;
    updateStatus();
}

// Chooses the lexer by the last suffix, in lower case: "INDEX.HTM" gets the HTML lexer,
// "index.html.bak" counts as "bak" and gets none. Without a lexer the text is shown uncoloured.
void TfrmHTMLEditor::SelectHighlighter(const QString &AFileName)
{
    const QString ext = QFileInfo(AFileName).suffix().toLower();
    QsciLexer *lexer = nullptr;
    static const QStringList html{"html", "htm", "shtml", "php", "php2", "php3", "php4"};
    if (html.contains(ext)) // the HTML lexer also colours embedded PHP
        lexer = new QsciLexerHTML(SynEdit1);
    else if (ext == QLatin1String("css"))
        lexer = new QsciLexerCSS(SynEdit1);
    else if (ext == QLatin1String("xml"))
        lexer = new QsciLexerXML(SynEdit1);
    // The old lexer is fetched before it is replaced and deleted only after the editor has stopped
    // using it. Without the delete, one lexer per opened file would stay behind as a child of the
    // editor.
    QsciLexer *old = SynEdit1->lexer();
    SynEdit1->setLexer(lexer);
    if (lexer)
        lexer->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    delete old;
    SynEdit1->setMarginType(0, QsciScintilla::NumberMargin);
}

// ------------------------------------------------------------- modes and tools

void TfrmHTMLEditor::SetMode(int AFixAction)
{
    if (FItem) {
        pnlDetails->show();
        lblTitle->setText(FItem->Title);
        lblDescription->setText(FItem->Description);
        lblDetails->setText(FItem->Data);
        lblCopyErrors->setVisible(!FItem->ExtraData.isEmpty());
    }
    const TEditorMode mode = EditorModeOf(AFixAction);
    pcTools->setTabText(1, QStringLiteral("Links"));
    // Set before the tab changes below, because changing the tab calls SwitchPage, which already
    // works with the new tool mode.
    FToolMode = mode.Tool;
    if (mode.Tool == etBrokenLinks)
        pcTools->setTabText(1, Tr("IDS_25", "Broken Links"));
    if (mode.Metatags) {
        // Meta tags have no list of their own. etNone matches no row of the table in UpdateTool,
        // so the tool panel stays hidden.
        FToolMode = etNone;
        pcMain->setCurrentIndex(1);
    } else {
        pcMain->setCurrentIndex(0);
    }
    // Only a project that may be written keeps the editor writable.
    if (CurrentProject && CurrentProject->NoAccess)
        setReadOnly();
    UpdateTool();
}

// The text fields become read-only and not disabled, so their content can still be selected and
// copied. The source must be included, since its read-only state is what UpdateActions and the
// delay handler ask for.
void TfrmHTMLEditor::setReadOnly()
{
    SynEdit1->setReadOnly(true);
    edTitle->setReadOnly(true);
    edKeywords->setReadOnly(true);
    edDescription->setReadOnly(true);
    cbRobots->setEnabled(false);
    seDelay->setEnabled(false);
    edURL->setEnabled(false);
    setWindowTitle(FCaption + QLatin1Char(' ') + Tr("IDS_27", "[Read-Only]"));
}

void TfrmHTMLEditor::toolSwitched(QAction *AAction, TEditorTool ATool)
{
    // The action has already changed its checked state when triggered arrives. Clicking the active
    // tool a second time therefore gives off, and the panel closes.
    const bool on = AAction->isChecked();
    FToolMode = on ? ATool : etOff;
    // The links tab is shared with the broken links tool, which renames it, so the plain caption
    // is put back here.
    if (ATool == etLinks)
        pcTools->setTabText(1, QStringLiteral("Links"));
    UpdateTool();
}

// Brings buttons, tabs and panel in line with FToolMode. As the mode has one value, at most one
// row of the table is on, which makes the five buttons exclude each other. In etBrokenLinks mode,
// for instance, acLinks is checked and only tab 1 is visible. The list is refilled at the end.
void TfrmHTMLEditor::UpdateTool()
{
    const struct
    {
        const char *Action;
        int Tab;
        bool On;
    } map[] = {{"acHeadings", 0, FToolMode == etHeadings},
               {"acLinks", 1, FToolMode == etLinks || FToolMode == etBrokenLinks},
               {"acImages", 2, FToolMode == etImages},
               {"acErrors", 3, FToolMode == etValidator},
               {"acBrowser", 4, FToolMode == etBrowser}};
    bool any = false;
    for (const auto &m : map) {
        Action(QString::fromLatin1(m.Action))->setChecked(m.On);
        pcTools->setTabVisible(m.Tab, m.On);
        if (m.On) {
            pcTools->setCurrentIndex(m.Tab);
            any = true;
        }
    }
    // The tools refer to source lines, so the panel appears only beside the source tab, even when
    // a tool is active.
    pcTools->setVisible(any && pcMain->currentIndex() == 0);
    RefreshTool();
}

// Must name the model that belongs to the view returned by ToolList for the same mode. Null means
// the mode has no list, as with the browser.
QStandardItemModel *TfrmHTMLEditor::ToolModel() const
{
    switch (FToolMode) {
    case etHeadings: return FHeadings;
    case etLinks:
    case etBrokenLinks: return FLinks;
    case etImages: return FImages;
    case etValidator: return FValidator;
    default: return nullptr;
    }
}

// The counterpart of ToolModel; a new list tool needs an entry in both.
QTreeView *TfrmHTMLEditor::ToolList() const
{
    switch (FToolMode) {
    case etHeadings: return lvHeadings;
    case etLinks:
    case etBrokenLinks: return lvLinks;
    case etImages: return lvImages;
    case etValidator: return lvValidator;
    default: return nullptr;
    }
}

// Replaces the rows. The model takes ownership of the items. Line and column are stored twice, as
// text for display and as numbers on the first item for navigation.
void TfrmHTMLEditor::fillList(QStandardItemModel *AModel, const QList<TToolRow> &ARows)
{
    AModel->removeRows(0, AModel->rowCount());
    for (const TToolRow &r : ARows) {
        QList<QStandardItem *> items;
        for (const QString &t : {r.First, r.Text, r.ID, QString::number(r.Line), QString::number(r.Col)})
            items.append(new QStandardItem(t));
        items[0]->setData(r.Line, kLineRole);
        items[0]->setData(r.Col, kColRole);
        AModel->appendRow(items);
    }
}

// Runs the current tool again on the text as it stands in the editor. The lines are marked
// afterwards, because MarkToolLines reads the rows that the tool has just filled in.
void TfrmHTMLEditor::RefreshTool()
{
    switch (FToolMode) {
    case etHeadings:
    case etLinks:
    case etImages:
        ExtractTags();
        break;
    case etValidator:
        ValidateSource();
        break;
    case etBrokenLinks:
        ListBrokenLinks();
        break;
    case etBrowser: {
        const TEditorMode mode = EditorModeOf(FFixAction);
        int line = 0, col = 0;
        // The fix action may ask for the first inline style or script to be shown. The script is
        // looked for only if no style was wanted or none was found.
        if ((mode.LocateStyle && LocateInlineElement(SynEdit1->text(), QStringLiteral("style"), line, col))
            || (mode.LocateScript && LocateInlineElement(SynEdit1->text(), QStringLiteral("script"), line, col)))
            GotoLineCol(line, col);
        if (pcTools->isTabVisible(4))
            PreviewInBrowser();
        break;
    }
    default:
        break;
    }
    MarkToolLines();
    UpdateActions();
}

// Called for headings, links and images only; whatever is not one of the first two goes into the
// image list.
void TfrmHTMLEditor::ExtractTags()
{
    fillList(FToolMode == etHeadings ? FHeadings : FToolMode == etLinks ? FLinks : FImages,
             ExtractTagRows(SynEdit1->text(), FToolMode));
}

void TfrmHTMLEditor::ListBrokenLinks()
{
    // The leading colons call the free function of the same name. FExtraData comes from the
    // request, and the rows go into the same model as the plain links.
    fillList(FLinks, ::ListBrokenLinks(SynEdit1->text(), FExtraData, FBaseURL, FIsUTF8));
    // Zeros select no particular row, so the caret goes to the request's position if it is still
    // unused, otherwise to the first row.
    PlaceCaret(lvLinks, FLinks, 0, 0);
}

// Checks the current text on a worker thread while this method waits, then shows the findings and
// moves the caret. It returns only when the check is complete.
void TfrmHTMLEditor::ValidateSource()
{
    FSource = SynEdit1->text();
    QList<TToolRow> rows;
    // The checker runs beside the window, which stays alive meanwhile.
    std::atomic<bool> done = false;
    // The worker gets its own copies of the text and the encoding flag, so it touches neither the
    // editor widget nor members that could change while the window handles events.
    const QString text = FSource;
    const bool utf8 = FIsUTF8;
    // The thread refers to local variables of this method, so the method must not be left before
    // join. Until then rows belongs to the worker alone.
    std::thread worker([&] {
        ValidateText(text, utf8, rows);
        done = true;
    });
    QApplication::setOverrideCursor(Qt::BusyCursor);
    vx::waitUntil([&done] { return done.load(); }, -1);
    // The worker has set its flag by now and is about to end, so this does not hold up the window
    // for long. After it, rows may be read here.
    worker.join();
    QApplication::restoreOverrideCursor();
    fillList(FValidator, rows);
    PlaceCaret(lvValidator, FValidator, FLine, FCol);
}

void TfrmHTMLEditor::PlaceCaret(QTreeView *AList, QStandardItemModel *AModel, int ASelectLine, int ASelectCol)
{
    for (int r = 0; r < AModel->rowCount(); ++r) {
        const QStandardItem *it = AModel->item(r, 0);
        if (ASelectLine && it->data(kLineRole).toInt() == ASelectLine && it->data(kColRole).toInt() == ASelectCol)
            AList->setCurrentIndex(AModel->index(r, 0));
    }
    // Both parts must be set: a line without a column does not count as a position, and the first
    // row is used.
    if (FLine != 0 && FCol != 0) {
        // The caller's position is used once.
        GotoLineCol(FLine, FCol);
        FLine = FCol = 0;
    } else if (AModel->rowCount() > 0) {
        const QModelIndex first = AModel->index(0, 0);
        AList->setCurrentIndex(first);
        GotoLineCol(first.data(kLineRole).toInt(), first.data(kColRole).toInt());
    }
}

void TfrmHTMLEditor::GotoLineCol(int ALine, int ACol)
{
    const int line = qMax(0, ALine - 1);
    SynEdit1->setCursorPosition(line, qMax(0, ACol - 1));
    SynEdit1->setFirstVisibleLine(qMax(0, line - 2));
    SynEdit1->ensureCursorVisible();
    // While the source tab is hidden the focus stays where the user is working.
    if (SynEdit1->isVisible())
        SynEdit1->setFocus();
}

// Colours the lines named in the current list. Both markers are removed first, because the
// previous tool may have used the other one. A mode without a list ends there, with no line
// marked.
void TfrmHTMLEditor::MarkToolLines()
{
    SynEdit1->markerDeleteAll(kMarkTool);
    SynEdit1->markerDeleteAll(kMarkError);
    const QStandardItemModel *model = ToolModel();
    if (!model)
        return;
    const int marker = (FToolMode == etValidator || FToolMode == etBrokenLinks) ? kMarkError : kMarkTool;
    for (int r = 0; r < model->rowCount(); ++r) {
        const int line = model->item(r, 0)->data(kLineRole).toInt();
        if (line > 0)
            SynEdit1->markerAdd(line - 1, marker);
    }
}

void TfrmHTMLEditor::LocateProblem()
{
    QTreeView *list = ToolList();
    if (!list || !list->currentIndex().isValid())
        return;
    // The user may have clicked any column, but the position is stored only on the first one.
    const QModelIndex first = list->currentIndex().siblingAtColumn(0);
    pcMain->setCurrentIndex(0);
    GotoLineCol(first.data(kLineRole).toInt(), first.data(kColRole).toInt());
    SynEdit1->setFocus();
}

void TfrmHTMLEditor::PreviewInBrowser()
{
    // The page's own address resolves its relative links; scripts stay off.
    QUrl base(FBaseURL);
    // An address without a scheme cannot serve as a base. The local file takes its place, so that
    // relative links count from its folder, and an unsaved document gets a blank base.
    if (!base.isValid() || base.scheme().isEmpty())
        base = FLocalFile.isEmpty() ? QUrl(QStringLiteral("about:blank")) : QUrl::fromLocalFile(FLocalFile);
    wbPreview->setHtml(SynEdit1->text(), base);
}

// ------------------------------------------------------------- pages

void TfrmHTMLEditor::SwitchToPage(int AIndex)
{
    // The change of tab emits currentChanged, and SwitchPage moves the text from there. Asking for
    // the tab already shown does nothing.
    pcMain->setCurrentIndex(AIndex);
}

// Moves the document between the tabs by way of FSource. Leaving the source copies the editor text
// into it, leaving the fields writes them into it; the tab being entered is then filled from it.
// Thus an edit made on one tab is seen on the other.
void TfrmHTMLEditor::SwitchPage(int AFrom, int ATo)
{
    // The toolbars change before the early return, so they match the tab even when it is switched
    // during loading.
    tbFull->setVisible(ATo == 0);
    tbShort->setVisible(ATo != 0);
    if (FLoading || AFrom == ATo)
        return;
    // Looking at the other tab is not an edit. The flag is kept over the transfer and put back,
    // while FLoading silences the change handlers.
    const bool wasModified = FModified;
    FLoading = true;
    if (AFrom == 0) {
        FSource = SynEdit1->text();
    } else {
        ApplyMetaFields();
    }
    if (ATo == 0) {
        // setText clears the undo history, so it is called only if the fields really changed the
        // source.
        if (SynEdit1->text() != FSource)
            SynEdit1->setText(FSource);
        pcTools->setVisible(FToolMode > etNone);
        RefreshTool();
    } else {
        pcTools->hide();
        LoadMetaFields();
    }
    FLoading = false;
    setModified(wasModified);
    UpdateActions();
}

// Fills the form from FSource, which must hold the current text. Callers set FLoading first, as
// each assignment fires a change signal.
void TfrmHTMLEditor::LoadMetaFields()
{
    const TMetaFields f = ::LoadMetaFields(FSource);
    edTitle->setText(f.Title);
    edDescription->setPlainText(f.Description);
    edKeywords->setText(f.Keywords);
    // Cleared first, so a robots value that matches no entry leaves the box empty and not on the
    // previous choice. "noindex,follow" selects "NOINDEX,FOLLOW".
    cbRobots->setCurrentIndex(-1);
    for (int i = 0; i < cbRobots->count(); ++i)
        if (cbRobots->itemText(i).compare(f.Robots, Qt::CaseInsensitive) == 0)
            cbRobots->setCurrentIndex(i);
    seDelay->setValue(f.Delay);
    edURL->setText(f.URL);
}

// Writes the form into FSource only. The editor still shows the old text afterwards, so callers
// copy FSource over when it differs.
void TfrmHTMLEditor::ApplyMetaFields()
{
    TMetaFields f;
    f.Title = edTitle->text();
    f.Description = edDescription->toPlainText();
    f.Keywords = edKeywords->text();
    f.Robots = cbRobots->currentIndex() >= 0 ? cbRobots->currentText() : QString();
    f.Delay = seDelay->value();
    f.URL = edURL->text();
    FSource = ::ApplyMetaFields(FSource, f);
}

// ------------------------------------------------------------- saving

void TfrmHTMLEditor::BufferToDisk(const QString &AFileName)
{
    const QByteArray bytes = EncodeEditorText(SynEdit1->text(), FIsUTF8);
    vx::saveFileSafely(AFileName, [&bytes](QIODevice &out) { out.write(bytes); });
}

// Passes a saved file on to the site: a copy for a local project, an upload otherwise. True means
// done or nothing to do, so a plain local file without report item counts as success. False comes
// only after the user has been told of the error.
bool TfrmHTMLEditor::WriteBack(const QString &AFileName)
{
    if (!FIsRemote && !FItem)
        return true;
    TZTProject *project = CurrentProject;
    if (!project || project->NoAccess || FRemoteFile.isEmpty())
        return true; // nothing on the site to write: the page was only fetched
    QString error;
    if (project->LocationType == tlLocal) {
        if (!CopyToLocalSite(AFileName, FRemoteFile, error)) {
            warn(Tr("IDS_4", "Error saving the file.") + QLatin1Char('\n') + error);
            return false;
        }
        return true;
    }
    if (!UploadProjectFile(this, project, FRemoteFile, AFileName, error, false)) {
        warn(Tr("IDS_1", "Could not upload the file to server.") + QLatin1Char('\n') + error + QLatin1Char('\n'));
        return false;
    }
    return true;
}

// Saves in a fixed order: meta fields into the source, source to disk, file to the site. Only when
// each step has succeeded is the document unmodified. If the upload fails, the local file is
// already written, but the flag stays set, so closing still asks and saving can be repeated.
bool TfrmHTMLEditor::IntSaveFile(const QString &AFileName)
{
    // A second save that starts while one is still running is refused, and counts as failed.
    if (FSaving)
        return false;
    FSaving = true;
    // Resets the flag on every way out, including the early returns below.
    const auto done = qScopeGuard([this] { FSaving = false; });
    if (pcMain->currentIndex() == 1) {
        // The fields go into the source first, as a switch to "HTML" would.
        const bool wasModified = FModified;
        FLoading = true;
        ApplyMetaFields();
        // As in SwitchPage, the text is replaced only if it differs, which keeps the undo history
        // when no field was changed.
        if (SynEdit1->text() != FSource)
            SynEdit1->setText(FSource);
        FLoading = false;
        setModified(wasModified);
    }
    try {
        BufferToDisk(AFileName);
    } catch (const std::exception &e) {
        warn(Tr("IDS_4", "Error saving the file.") + QLatin1Char('\n') + QString::fromLocal8Bit(e.what()));
        return false;
    }
    if (!WriteBack(AFileName))
        return false;
    setModified(false);
    FUpdated = true;
    return true;
}

bool TfrmHTMLEditor::SaveFile()
{
    // A document that has no file yet needs a name first.
    if (FLocalFile.isEmpty())
        return SaveFileAs();
    return IntSaveFile(FLocalFile);
}

bool TfrmHTMLEditor::SaveFileAs()
{
    // A file that no longer exists is not offered as a starting point; the dialog then opens
    // without one.
    const QString start = QFileInfo::exists(FLocalFile) ? FLocalFile : QString();
    const QString name = vx::gui::pickSaveFile(this, QString(), start, kFilter);
    if (name.isEmpty())
        return false;
    if (!IntSaveFile(name))
        return false;
    // The new name is taken over only after a successful save. A cancelled or failed one leaves
    // the document tied to its former file.
    FLocalFile = name;
    return true;
}

// Returns whether the window may close. Cancel keeps it open, No drops the changes, and Yes closes
// only if the save worked; cancelling the file dialog of an unnamed document therefore keeps it
// open too.
bool TfrmHTMLEditor::CanCloseFile()
{
    if (!FModified)
        return true;
    const QString question = Tr("IDS_5", "The file has been modified. Do you want to save changes?");
    const QMessageBox::StandardButton answer =
        vx::gui::askUser(this, QString(), question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                         QMessageBox::Yes);
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::Yes)
        return SaveFile(); // a failed save keeps the window open with the text
    return true;
}

void TfrmHTMLEditor::closeEvent(QCloseEvent *e)
{
    if (!CanCloseFile()) {
        e->ignore();
        return;
    }
    e->accept();
    // Ends the modal loop directly. The base class's closeEvent would call reject(), which is
    // overridden below to ask a question and to call close() again.
    QDialog::done(QDialog::Rejected);
}

// Reached by the Escape key. It asks whether to close at all, and close() then leads to
// closeEvent, which asks separately about unsaved changes. The "Close" command goes straight to
// the second step.
void TfrmHTMLEditor::reject()
{
    const QString question = Tr("IDS_CloseEditior", "Do you want to close editor window?");
    bool yes;
    // A handler installed in Confirm answers in place of the message box.
    if (vx::DMUserPrompts::Confirm)
        yes = vx::DMUserPrompts::Confirm(question);
    else
        yes = QMessageBox::question(this, QApplication::applicationDisplayName(), question,
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
              == QMessageBox::Yes;
    if (yes)
        close();
}

// ------------------------------------------------------------- commands

void TfrmHTMLEditor::openFile()
{
    const QString start = QFileInfo::exists(FLocalFile) ? FLocalFile : QString();
    // An empty result means the user cancelled; value(0) then gives an empty string instead of
    // reading past the end of the list.
    const QString name = vx::gui::pickOpenFiles(this, QString(), start, kFilter, false).value(0);
    if (name.isEmpty())
        return;
    InitializeFile(name);
    // Loading has emptied the lists, so the active tool has to run again for the new text.
    RefreshTool();
}

void TfrmHTMLEditor::previewExternally()
{
    // A copy in the private temporary folder; failures change nothing.
    try {
        const QString copy = vx::createTempFile(QStringLiteral("orv"), QStringLiteral(".html"));
        // The copy takes the text from the editor, so unsaved source edits show up in the preview
        // while the document's own file and the modified flag stay as they are.
        BufferToDisk(copy);
        OpenInHTMLBrowser(QUrl::fromLocalFile(copy).toString());
    } catch (const std::exception &) {
    }
}

// Opens the file as it is on disk, so changes not yet saved here are not seen by the other
// program. The setting is taken as a program path as a whole, not as a command line: the file name
// is passed as a separate argument, and spaces in either need no quotes.
void TfrmHTMLEditor::externalEditor()
{
    const QString program = g_HTMLEditor.trimmed();
    if (program.isEmpty() || FLocalFile.isEmpty())
        return;
    if (!QProcess::startDetached(program, {FLocalFile}))
        warn(QStringLiteral("The program \"%1\" could not be started.").arg(program));
}

// Created on first use and then kept, so what is chosen under "Page Setup" also applies to later
// prints and previews.
QsciPrinter *TfrmHTMLEditor::printer()
{
    if (!FPrinter)
        FPrinter = std::make_unique<QsciPrinter>();
    return FPrinter.get();
}

void TfrmHTMLEditor::print(bool APreview)
{
    QsciPrinter *p = printer();
    p->setDocName(QFileInfo(FLocalFile).fileName());
    p->setWrapMode(QsciScintilla::WrapWord);
    if (APreview) {
        QPrintPreviewDialog dialog(p, this);
        // The preview asks for the pages again whenever its settings change, so the text is
        // printed from a handler and not once in advance. Without a line range, printRange takes
        // the whole text.
        connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this, p] { p->printRange(SynEdit1); });
        dialog.exec();
        return;
    }
    QPrintDialog dialog(p, this);
    if (dialog.exec() == QDialog::Accepted)
        p->printRange(SynEdit1);
}

// Stores the search for "Find Next", then looks from the caret without wrapping at the end of the
// text. When nothing is found, the user gets a message and the result is false.
bool TfrmHTMLEditor::FindText(const QString &AText, bool ACase, bool AWord, bool AForward)
{
    FFindText = AText;
    FFindCase = ACase;
    FFindWord = AWord;
    FFindForward = AForward;
    int line = 0, index = 0;
    SynEdit1->getCursorPosition(&line, &index);
    // After a match the caret stands at its end. A backward search from there would find the same
    // match again, so it starts at the selection's beginning: with a match from column 10 to 14 it
    // goes back from 10.
    if (!AForward && SynEdit1->hasSelectedText()) {
        int l2, i2;
        SynEdit1->getSelection(&line, &index, &l2, &i2);
    }
    if (SynEdit1->findFirst(AText, false, ACase, AWord, false, AForward, line, index))
        return true;
    warn(Tr("IDS_2", "Search string not found!"));
    return false;
}

// Returns the number of replacements, 0 for an empty search text or a read-only source. The whole
// run is one undo step.
int TfrmHTMLEditor::ReplaceAll(const QString &AText, const QString &AWith, bool ACase, bool AWord)
{
    if (AText.isEmpty() || SynEdit1->isReadOnly())
        return 0;
    int count = 0;
    SynEdit1->beginUndoAction();
    // Starts at the top and does not wrap, and each search goes on behind the inserted text.
    // Replacing "a" with "aa" in "a a" therefore ends after two replacements, although the new
    // text contains the old.
    if (SynEdit1->findFirst(AText, false, ACase, AWord, false, true, 0, 0)) {
        do {
            SynEdit1->replace(AWith);
            ++count;
        } while (SynEdit1->findNext());
    }
    SynEdit1->endUndoAction();
    return count;
}

// One form serves both commands; for a plain search the replace controls are hidden. It works on
// the source tab only. The handlers use local variables by reference, which holds because exec()
// does not return before the dialog is closed.
void TfrmHTMLEditor::findDialog(bool AReplace)
{
    if (pcMain->currentIndex() != 0)
        return;
    QDialog dialog(this);
    Ui::dlgFindReplace ui;
    ui.setupUi(&dialog);
    dialog.setWindowTitle(AReplace ? Tr("dlgReplace", "Replace") : Tr("dlgFind", "Find"));
    for (QWidget *w : {static_cast<QWidget *>(ui.lblReplace), static_cast<QWidget *>(ui.edReplace),
                       static_cast<QWidget *>(ui.btnReplace), static_cast<QWidget *>(ui.btnReplaceAll)})
        w->setVisible(AReplace);
    // The selected text is proposed if there is any, otherwise the last search.
    ui.edFind->setText(SynEdit1->hasSelectedText() ? SynEdit1->selectedText() : FFindText);
    ui.edReplace->setText(FReplaceText);
    ui.cbMatchCase->setChecked(FFindCase);
    ui.cbWholeWord->setChecked(FFindWord);
    ui.cbDown->setChecked(FFindForward);
    const auto find = [&] {
        FindText(ui.edFind->text(), ui.cbMatchCase->isChecked(), ui.cbWholeWord->isChecked(),
                 ui.cbDown->isChecked());
    };
    connect(ui.btnFindNext, &QPushButton::clicked, &dialog, find);
    connect(ui.btnReplace, &QPushButton::clicked, &dialog, [&] {
        FReplaceText = ui.edReplace->text();
        const Qt::CaseSensitivity cs = ui.cbMatchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
        // Replaces only if the selection is the searched text itself, and then looks for the next
        // match. The first click on a fresh search thus only finds a match, and the second one
        // replaces it.
        if (SynEdit1->hasSelectedText() && SynEdit1->selectedText().compare(ui.edFind->text(), cs) == 0)
            SynEdit1->replaceSelectedText(ui.edReplace->text());
        find();
    });
    connect(ui.btnReplaceAll, &QPushButton::clicked, &dialog, [&] {
        FReplaceText = ui.edReplace->text();
        const int n = ReplaceAll(ui.edFind->text(), ui.edReplace->text(), ui.cbMatchCase->isChecked(),
                                 ui.cbWholeWord->isChecked());
        warn(Tr("IDS_3", "%1 occurences of %2 replaced.").arg(n).arg(ui.edFind->text()));
    });
    dialog.exec();
}

// ------------------------------------------------------------- state

void TfrmHTMLEditor::setModified(bool AValue)
{
    FModified = AValue;
    UpdateActions();
}

void TfrmHTMLEditor::updateStatus()
{
    int line = 0, index = 0;
    SynEdit1->getCursorPosition(&line, &index);
    FCaretPanel->setText(Tr("IDS_16", "Line: %1; Col: %2").arg(line + 1).arg(index + 1));
}

// Works out the state of the commands afresh from the tab, text, selection, write access and tool,
// so it may be called after any change and in any order. Code that changes one of these should end
// with a call to it.
void TfrmHTMLEditor::UpdateActions()
{
    const auto set = [this](const char *name, bool on) { Action(QString::fromLatin1(name))->setEnabled(on); };
    const bool html = pcMain->currentIndex() == 0;
    const bool writable = !SynEdit1->isReadOnly();
    if (html) {
        const bool hasText = !SynEdit1->text().isEmpty();
        const bool selection = SynEdit1->hasSelectedText();
        set("acPrintPreview", hasText);
        set("acPrint", hasText);
        set("acFind", hasText);
        set("acSelectAll", hasText);
        set("acCopy", selection);
        set("acCut", selection && writable);
        set("acDelete", selection && writable);
        set("acPaste", writable);
        set("acUndo", writable && SynEdit1->isUndoAvailable());
        set("acRedo", writable && SynEdit1->isRedoAvailable());
        set("acReplace", hasText && writable);
    } else {
        // On the "Metatags" tab these commands act on whichever field has the focus. They stay
        // enabled, and the handlers decide at the click whether there is something to act on.
        for (const char *n : {"acCut", "acCopy", "acPaste", "acDelete", "acSelectAll", "acUndo", "acRedo"})
            set(n, true);
        set("acFind", false);
        set("acReplace", false);
    }
    set("acFindNext", Action(QStringLiteral("acFind"))->isEnabled());
    set("acExternalEditor", !g_HTMLEditor.trimmed().isEmpty());
    // No list for the current tool, or no current row in it, leaves nothing to locate.
    const QTreeView *list = ToolList();
    set("acLocate", list && list->currentIndex().isValid());
    set("acRefresh", FToolMode != etOff);
    set("acSave", FModified);
    set("acSaveAs", FModified);
}

void TfrmHTMLEditor::warn(const QString &AText)
{
    vx::pagetools::Warn(this, AText);
}
