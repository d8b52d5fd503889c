/*
 * Builds the application's main window and drives the current project through opening, saving,
 * closing and switching views. The constructor makes the actions first, because the menus, tool
 * bar and navigation code find them again by object name. A view change runs through ShowView and
 * AttachView, where the docked view and the new one may each refuse. Commands that would lose the
 * open project ask CanCloseProject before going on. The project, its file name and its lock are
 * globals that the views work on too, so they are set and released together. ScheduledMode marks
 * an unattended run, which skips questions, window settings and the clean-up of shared data.
 */
#include "shell/ztMainForm.h"

#include "core/AppInfo.h"
#include "core/FormPlacement.h"
#include "core/ztBaseForm.h"
#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztOptionsForm.h"
#include "core/ztProjectLock.h"
#include "core/ztSharedStores.h"
#include "core/ztStyles.h"
#include "core/ztTemplates.h"
#include "core/ztToolRegistry.h"
#include "core/ztUtils.h"
#include "core/ztUtilsExt.h"
#include "generalutils/ComponentStream.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "platform/Rounding.h"
#include "platform/Settings.h"
#include "platform/StringLists.h"
#include "analysis/ztAnalysis.h"
#include "analysis/ztReports.h"
#include "submission/ztSubmission.h"
#include "core/ztHelp.h"
#include "core/ShellPrompts.h"
#include "shell/ztAboutVantrix.h"
#include "shell/ztBulkProjectsWizard.h"
#include "shell/ztConnectTest.h"
#include "shell/ztHelp.h"
#include "shell/ztImportProjects.h"
#include "shell/ztNewProjectWizard.h"
#include "shell/ztProjectProperties.h"
#include "shell/ztProjects.h"
#include "shell/ztStatusPanels.h"
#include "core/ztTemplateProperties.h"
#include "shell/ztUnattended.h"
#include "web/ztSiteMapThread.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <memory>
#include <QVBoxLayout>

#include <cmath>

// An empty value stands for the program kdUpdater beside the executable; see UpdaterPath.
QString TfrmMain::UpdaterProgram;

namespace {

// Upper bound of the Reopen list, applied both when the stored list is read and when a file is
// added.
constexpr int kMaxRecent = 20;
// The settings section shared by the window placement and the navigation bar's width and
// visibility. Reading and writing must use the same section, or the stored values are not found
// again.
const QString kMainSection = QStringLiteral("Main");

// The commands of the menus and the tool bar (navigation actions come from
// the navigation table).
struct TCommand
{
    // Becomes the object name of the QAction, which is the key Action() searches for.
    const char *Name;
    const char *Caption; // English; the key table has the other languages
    // Takes precedence over Key as long as the platform binds at least one key sequence to it.
    QKeySequence::StandardKey Standard;
    const char *Key; // a fixed key, or the key where the platform has no standard one
    // Tried first; StyleIcon steps in only when the icon theme has no such icon.
    const char *ThemeIcon;
    QStyle::StandardPixmap StyleIcon;
};

// Both constants mean "none" in the table. createActions compares against them, so a row that uses
// them gets no standard shortcut or no style icon.
constexpr auto kNoStd = QKeySequence::UnknownKey;
constexpr auto kNoIcon = QStyle::SP_CustomBase;

// Each row yields one action owned by the window. The code below uses the result of Action()
// without a null check, so a row may be renamed or removed only together with its uses. The "%s"
// in acExit and acAbout is replaced by the product title in languageApplied.
const TCommand kCommands[] = {
    {"acNewProject", "New Project", QKeySequence::New, nullptr, "document-new", QStyle::SP_FileIcon},
    {"acOpenProject", "Open...", QKeySequence::Open, nullptr, "document-open", QStyle::SP_DialogOpenButton},
    {"acImportOld", "Import...", kNoStd, nullptr, nullptr, kNoIcon},
    {"acBulkProjects", "Multiple Projects Wizard...", kNoStd, nullptr, nullptr, kNoIcon},
    {"acSaveProject", "Save", QKeySequence::Save, nullptr, "document-save", QStyle::SP_DialogSaveButton},
    {"acSaveProjectAs", "Save As...", QKeySequence::SaveAs, "Ctrl+Shift+S", "document-save-as", kNoIcon},
    {"acCloseProject", "Close", QKeySequence::Close, nullptr, "document-close", kNoIcon},
    {"acExit", "Close %s", QKeySequence::Quit, "Ctrl+Q", "application-exit", kNoIcon},
    {"acProjectProperties", "Properties...", kNoStd, "F9", "document-properties", QStyle::SP_FileDialogInfoView},
    {"acOptions", "Options...", kNoStd, "F11", "preferences-system", QStyle::SP_FileDialogDetailedView},
    {"acHTMLEditor", "HTML Editor", kNoStd, nullptr, nullptr, kNoIcon},
    {"acTestConnect", "Test Connection Wizard...", kNoStd, nullptr, nullptr, kNoIcon},
    {"acEngineWizard", "Report Search Engine Wizard...", kNoStd, nullptr, nullptr, kNoIcon},
    {"acExportEngines", "Export Engines...", kNoStd, nullptr, nullptr, kNoIcon},
    {"acHelpContent", "Help Topics", QKeySequence::HelpContents, nullptr, "help-contents", QStyle::SP_DialogHelpButton},
    {"acReadHelp", "Help Topic", kNoStd, nullptr, nullptr, kNoIcon},
    {"acSearchForUpdates", "Search for Updates", kNoStd, nullptr, nullptr, kNoIcon},
    {"acConfigDirectory", "Settings Directory", kNoStd, nullptr, "folder", kNoIcon},
    {"acSupportEmail", "E-Mail", kNoStd, nullptr, nullptr, kNoIcon},
    {"acSupportForum", "Support Forum", kNoStd, nullptr, nullptr, kNoIcon},
    {"acKnowledgeBase", "Knowledge Base", kNoStd, nullptr, nullptr, kNoIcon},
    {"acMoreProducts", "Product Overview", kNoStd, nullptr, nullptr, kNoIcon},
    {"acAbout", "About %s", kNoStd, nullptr, "help-about", kNoIcon},
    {"acNavBar", "Navigation Bar", kNoStd, nullptr, nullptr, kNoIcon},
    {"acBack", "Back", QKeySequence::Back, nullptr, "go-previous", QStyle::SP_ArrowBack},
    {"acForward", "Forward", QKeySequence::Forward, nullptr, "go-next", QStyle::SP_ArrowForward},
    // The shared edit menu of the source editors.
    {"acUndo", "Undo", QKeySequence::Undo, nullptr, "edit-undo", kNoIcon},
    {"acCut", "Cut", QKeySequence::Cut, nullptr, "edit-cut", kNoIcon},
    {"acCopy", "Copy", QKeySequence::Copy, nullptr, "edit-copy", kNoIcon},
    {"acPaste", "Paste", QKeySequence::Paste, nullptr, "edit-paste", kNoIcon},
    {"acDelete", "Delete", QKeySequence::Delete, nullptr, "edit-delete", kNoIcon},
    {"acSelectAll", "Select All", QKeySequence::SelectAll, nullptr, "edit-select-all", kNoIcon},
};

QString title()
{
    return QString::fromLatin1(vx::kProductTitle);
}

QString messageOf(const std::exception &e)
{
    // The pointer form of dynamic_cast gives null instead of throwing, so other exceptions fall
    // through to what(), whose bytes are taken to be in the local 8-bit encoding.
    if (auto *error = dynamic_cast<const vx::Error *>(&e))
        return error->message();
    return QString::fromLocal8Bit(e.what());
}

// File names as the file system tells them apart.
bool sameFile(const QString &a, const QString &b)
{
    // An empty name equals nothing, not even another empty name, so a project without a file name
    // is never taken for the file being opened.
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a), fb(b);
    // The canonical path resolves symbolic links and "..", but is empty for a file that does not
    // exist. If either file is missing, for example a new name typed in Save As, the absolute
    // paths are compared instead.
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

// A caption as a menu item shows it: "&" is no accelerator mark there.
QString menuText(QString caption)
{
    // For example, "R&D.sit" becomes "R&&D.sit", which the menu shows as "R&D.sit". Only the shown
    // text is changed; the handlers keep the real path or navigation pair.
    return caption.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// Runs an edit command on the focused editor, whatever kind it is.
void editCommand(const char *method)
{
    // The method is called by name through the meta-object, so one action serves different editor
    // classes without a common base. The name must be that of a slot or invokable method; a
    // focused widget without it is left as it is.
    QWidget *w = QApplication::focusWidget();
    if (!w)
        return;
    // Editors do not agree on a name for deleting, so two slot names are tried in turn; "del" is
    // the one of QLineEdit. QPlainTextEdit and QTextEdit have neither, so the text cursor does it
    // there. textCursor() returns a copy, but removing through that copy still changes the
    // document.
    if (qstrcmp(method, "delete") == 0) {
        if (QMetaObject::invokeMethod(w, "removeSelectedText") || QMetaObject::invokeMethod(w, "del"))
            return;
        if (auto *e = qobject_cast<QPlainTextEdit *>(w))
            e->textCursor().removeSelectedText();
        else if (auto *e = qobject_cast<QTextEdit *>(w))
            e->textCursor().removeSelectedText();
        return;
    }
    QMetaObject::invokeMethod(w, method);
}

} // namespace

// ---- creation -------------------------------------------------------------------

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent), TimerSchedule(new QTimer(this))
{
    // The order of construction matters. Menus and tool bar need the actions, the tool bar needs
    // the pmBack and pmForward menus, and the navigation settings need the splitter. The language
    // comes after all of them, because languageApplied writes to the actions, the menus, the tree
    // and the header.
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(title());
    // The global is set before any part is built, so code called from here on can reach the
    // window. The destructor clears it only if it still points to this instance.
    frmMain = this;

    TimerSchedule->setObjectName(QStringLiteral("TimerSchedule"));
    // Only the interval is set here; the timer has to be started elsewhere. It is not a
    // single-shot timer, so the handler stops it before the jobs begin and a long run gets no
    // second timeout.
    TimerSchedule->setInterval(1000);
    connect(TimerSchedule, &QTimer::timeout, this, [this] {
        TimerSchedule->stop(); // the run happens once
        RunScheduledJobs();
    });

    // actionOptions calls the dialog through this function object and treats an empty one as a
    // cancelled dialog.
    RunOptionsDialog = [](int page) { return ShowOptionsDialog(page); };

    // Restart after a crash or a hang is not wanted (flags 3); the embedded
    // browser keeps its default mode.
    RegisterRestart(QString(), 3);
    SetBrowserEmulation();

    createActions();
    createMenus();
    createToolBar();
    createCentral();
    createStatusBar();

    if (ScheduledMode) {
        // Off the task bar: the unattended run has no one to look at it.
        setWindowFlag(Qt::Tool, true);
    } else {
        // The default placement is 90 percent of the free screen area, centred. With an area of
        // 1920 by 1040 at the origin the size is 1728 by 936 and the top left corner (95, 51). It
        // has to come before LoadFormPlacement, so that a stored placement can replace it.
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            const QSize size(int(vx::roundHalfEven(area.width() * 0.9)),
                             int(vx::roundHalfEven(area.height() * 0.9)));
            resize(size);
            move(area.center() - QPoint(size.width() / 2, size.height() / 2));
        }
        LoadFormPlacement(this, kMainSection);
        loadNavBarSettings();
        FMRUList.clear();
        // Files that no longer exist are dropped, and of two entries that differ only in case the
        // first one stays. The list is then cut from its end, so the entries at the front survive.
        for (const QString &file : vx::fromCommaText(g_MRU))
            if (QFileInfo::exists(file) && !FMRUList.contains(file, Qt::CaseInsensitive))
                FMRUList.append(file);
        while (FMRUList.size() > kMaxRecent)
            FMRUList.removeLast();
        rebuildReopenMenu();
    }

    // The shared stores are loaded before the first view is made, which happens at the earliest
    // when the window is shown. The destructor keeps the reverse order: views first, then stores.
    LoadSharedStores();
    QDir().mkpath(CacheFolder());

    FLang = new TFormLang(this, QStringLiteral("TfrmMain"));
    connect(FLang, &TFormLang::LanguageApplied, this, &TfrmMain::languageApplied);
    FLang->Apply();
    // The direct call fills the captions and the tree once, whether or not Apply has emitted the
    // signal.
    languageApplied();
    ApplyZTMode();

    connect(qApp, &QGuiApplication::commitDataRequest, this, &TfrmMain::commitData);

    // Commands follow the project's state while the program is idle.
    FIdleTimer = new QTimer(this);
    // Modified is a plain member that is set in several places without a notification, as in the
    // report template menu. Looking at it four times a second keeps the Save command in step
    // without a call at each of those places.
    FIdleTimer->setInterval(250);
    connect(FIdleTimer, &QTimer::timeout, this, &TfrmMain::updateActions);
    FIdleTimer->start();
    updateActions();
    UpdateNavControls();
}

TfrmMain::~TfrmMain()
{
    // The timer's handler reads CurrentProject and the actions, both of which are about to go.
    FIdleTimer->stop();
    // The views let go of the project before it goes (an unattended run ends
    // with its last project open): a view's tree points into it.
    for (TZTCustomForm *view : TZTCustomForm::AllViews()) {
        // An exception that left a destructor would end the program. Catching it for each view
        // also gives the remaining views their turn when one fails.
        try {
            view->CloseProject();
        } catch (...) {
        }
    }
    try {
        // A view may already have freed the project in its CloseProject, so the globals are
        // checked again. A lock without a project is released as well.
        if (CurrentProject || CurrentProjectLock)
            ReleaseCurrentProject();
    } catch (...) {
    }
    // An unattended run did not load the window settings, so it must not write its own over them.
    if (!ScheduledMode) {
        PlayEventSound(1);
        saveNavBarSettings();
        SaveFormPlacement(this, kMainSection);
    }
    // The views outlive the window's widgets: undock before those go.
    for (TZTCustomForm *view : FViewFactory.CreatedViews()) {
        view->hide();
        view->setParent(nullptr);
    }
    FViewFactory.FreeViews();
    // Only now: a view's list may point into a store (the keyword lists).
    if (!ScheduledMode) {
        FreeSharedStores();
        clearCacheFolder();
    }
    if (frmMain == this)
        frmMain = nullptr;
}

// Creates the table's actions and the navigation actions and connects them. It runs before any
// other widget exists, so handlers may refer to NavBar or Splitter, but nothing here may trigger
// them yet.
void TfrmMain::createActions()
{
    for (const TCommand &c : kCommands) {
        auto *a = new QAction(QString::fromUtf8(c.Caption), this);
        a->setObjectName(QString::fromLatin1(c.Name));
        // An empty list of key bindings means that the platform has no key for the command, and
        // the table's own key is used. Save As, for example, gets Ctrl+Shift+S only where the
        // platform defines nothing for it. Key is read as portable text, so it does not depend on
        // the interface language.
        if (c.Standard != kNoStd && !QKeySequence::keyBindings(c.Standard).isEmpty())
            a->setShortcuts(c.Standard);
        else if (c.Key)
            a->setShortcut(QKeySequence(QString::fromLatin1(c.Key), QKeySequence::PortableText));
        QIcon icon = c.ThemeIcon ? QIcon::fromTheme(QString::fromLatin1(c.ThemeIcon)) : QIcon();
        if (icon.isNull() && c.StyleIcon != kNoIcon)
            icon = style()->standardIcon(c.StyleIcon);
        a->setIcon(icon);
        // Adding the action to the window makes its shortcut work even if the action is in no menu
        // or on no tool bar.
        addAction(a);
    }
    // The edit commands belong to the editors' pop-up menu only: their keys
    // stay with the editor that has the focus.
    for (const char *name : {"acUndo", "acCut", "acCopy", "acPaste", "acDelete", "acSelectAll"}) {
        QAction *a = Action(QString::fromLatin1(name));
        // This only takes the action off the window's own list. It stays a child object, so
        // Action() still finds it when pmSynEdit is filled.
        removeAction(a);
        a->setShortcutContext(Qt::WidgetShortcut);
    }
    for (const TNavEntry &e : NavEntries()) {
        auto *a = new QAction(QString::fromUtf8(e.Caption), this);
        a->setObjectName(QString::fromLatin1(e.Action));
        // Group and view are packed into one integer, the same form the history entries use.
        a->setData(PackNavPair(e.Group, e.View));
        // The numbers are copied into locals so that the handler captures plain values and not the
        // loop's reference to the table entry.
        const int group = e.Group, view = e.View;
        connect(a, &QAction::triggered, this, [this, group, view] { SelectNavItem(group, view); });
    }

    connect(Action(QStringLiteral("acNewProject")), &QAction::triggered, this, &TfrmMain::actionNewProject);
    connect(Action(QStringLiteral("acOpenProject")), &QAction::triggered, this, &TfrmMain::actionOpenProject);
    connect(Action(QStringLiteral("acSaveProject")), &QAction::triggered, this, &TfrmMain::actionSaveProject);
    connect(Action(QStringLiteral("acSaveProjectAs")), &QAction::triggered, this, &TfrmMain::SaveProjectAs);
    connect(Action(QStringLiteral("acCloseProject")), &QAction::triggered, this, &TfrmMain::actionCloseProject);
    // The close is queued, so the window starts closing only after the handler of the triggering
    // menu or shortcut has returned.
    connect(Action(QStringLiteral("acExit")), &QAction::triggered, this,
            [this] { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); });
    connect(Action(QStringLiteral("acOptions")), &QAction::triggered, this, &TfrmMain::actionOptions);
    connect(Action(QStringLiteral("acImportOld")), &QAction::triggered, this, [this] { ImportOldProjects(this); });
    connect(Action(QStringLiteral("acTestConnect")), &QAction::triggered, this, [this] { ShowConnectTest(this); });
    connect(Action(QStringLiteral("acProjectProperties")), &QAction::triggered, this, &TfrmMain::actionProperties);
    connect(Action(QStringLiteral("acBulkProjects")), &QAction::triggered, this, &TfrmMain::actionBulkProjects);
    // The project browser gets at the properties dialog through this hook, which adds the main
    // window as the parent.
    TfrmProjects::ShowProjectPropertiesHook = [this](TZTProject *AProject, const QString &AFileName) {
        return ShowProjectProperties(AProject, AFileName, this);
    };
    // Tools of other features, through the table they register in.
    connect(Action(QStringLiteral("acHTMLEditor")), &QAction::triggered, this, [] {
        THTMLEditorRequest request; // an empty editor on no file
        request.IsRemote = false;
        Tools::ShowHTMLEditor(request);
    });
    connect(Action(QStringLiteral("acEngineWizard")), &QAction::triggered, this, [] { Tools::RunEngineWizard(); });
    connect(Action(QStringLiteral("acExportEngines")), &QAction::triggered, this, [] { Tools::ShowExportEngines(); });
    // Every help request, by topic or for the contents, opens the help pages
    // of the interface language (they have no pages per topic).
    SetHelpHandler([this](int) {
        const int language = DM ? DM->siLangDispatcher1->ActiveLanguage() : g_Language;
        QString why;
        if (!OpenHelp(language, &why))
            warning(Tr(QStringLiteral("strHelpFailed"), QStringLiteral("The help pages could not be opened."))
                    + QLatin1Char('\n') + why);
    });
    connect(Action(QStringLiteral("acHelpContent")), &QAction::triggered, this, [] { ShowHelpContext(0); });
    // The topic is the one the caller (the SEO check list) put on the action.
    connect(Action(QStringLiteral("acReadHelp")), &QAction::triggered, this, [this] {
        // The property is read at the moment of the click, so the caller has to set it before it
        // triggers the action. Without the property, toInt gives 0, the same number that Help
        // Topics uses.
        ShowHelpContext(Action(QStringLiteral("acReadHelp"))->property("HelpContext").toInt());
    });
    connect(Action(QStringLiteral("acSearchForUpdates")), &QAction::triggered, this,
            &TfrmMain::actionSearchForUpdates);
    connect(Action(QStringLiteral("acConfigDirectory")), &QAction::triggered, this,
            [] { QDesktopServices::openUrl(QUrl::fromLocalFile(DataFolder)); });
    connect(Action(QStringLiteral("acSupportEmail")), &QAction::triggered, this,
            [this] { openAddress(QStringLiteral("ID_email")); });
    connect(Action(QStringLiteral("acSupportForum")), &QAction::triggered, this,
            [this] { openAddress(QStringLiteral("ID_forum")); });
    connect(Action(QStringLiteral("acKnowledgeBase")), &QAction::triggered, this,
            [this] { openAddress(QStringLiteral("ID_kbase")); });
    connect(Action(QStringLiteral("acMoreProducts")), &QAction::triggered, this,
            [this] { openAddress(QStringLiteral("ID_products")); });
    connect(Action(QStringLiteral("acAbout")), &QAction::triggered, this, [this] { ShowAboutBox(this); });
    QAction *navBar = Action(QStringLiteral("acNavBar"));
    navBar->setCheckable(true);
    // Checked before the signal is connected: the handler uses NavBar and Splitter, which are
    // created only later in createCentral.
    navBar->setChecked(true);
    connect(navBar, &QAction::toggled, this, [this](bool on) {
        // The width has to be read while the bar is still visible, because a splitter reports 0
        // for a hidden widget. FNavBarWidth then holds it until the bar is shown again or the
        // settings are saved.
        if (!on && NavBar->isVisible())
            FNavBarWidth = Splitter->sizes().value(0, FNavBarWidth);
        NavBar->setVisible(on);
        if (on) {
            const int total = Splitter->width();
            // The rest of the width goes to the view. With a total of 1200, a bar of 251 and a
            // handle of 5, the sizes are 251 and 944. The lower bound of 1 keeps the second size
            // positive when the window is narrower than the bar.
            Splitter->setSizes({FNavBarWidth, qMax(1, total - FNavBarWidth - Splitter->handleWidth())});
        }
    });
    // The value -1 asks for a plain step, while the entries of the drop-down menus pass the packed
    // pair of the view they name.
    connect(Action(QStringLiteral("acBack")), &QAction::triggered, this, [this] { historyStep(true, -1); });
    connect(Action(QStringLiteral("acForward")), &QAction::triggered, this, [this] { historyStep(false, -1); });
    connect(Action(QStringLiteral("acUndo")), &QAction::triggered, this, [] { editCommand("undo"); });
    connect(Action(QStringLiteral("acCut")), &QAction::triggered, this, [] { editCommand("cut"); });
    connect(Action(QStringLiteral("acCopy")), &QAction::triggered, this, [] { editCommand("copy"); });
    connect(Action(QStringLiteral("acPaste")), &QAction::triggered, this, [] { editCommand("paste"); });
    connect(Action(QStringLiteral("acDelete")), &QAction::triggered, this, [] { editCommand("delete"); });
    connect(Action(QStringLiteral("acSelectAll")), &QAction::triggered, this, [] { editCommand("selectAll"); });
}

// Looks through the window's direct children only, so an action of the same name inside a docked
// view cannot be returned. An unknown name gives null.
QAction *TfrmMain::Action(const QString &AName) const
{
    return findChild<QAction *>(AName, Qt::FindDirectChildrenOnly);
}

void TfrmMain::createMenus()
{
    // A null pointer in the list stands for a separator.
    auto add = [this](QMenu *menu, std::initializer_list<const char *> names) {
        for (const char *name : names) {
            if (!name)
                menu->addSeparator();
            else
                menu->addAction(Action(QString::fromLatin1(name)));
        }
    };
    auto menu = [this](QMenu *parent, const char *name, const QString &text) {
        QMenu *m = parent ? parent->addMenu(text) : menuBar()->addMenu(text);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };

    QMenu *file = menu(nullptr, "mnuFile", QStringLiteral("&File"));
    add(file, {"acNewProject", "acOpenProject"});
    // The submenu is created between the two calls of add because a menu keeps the order of
    // insertion; this puts it right after Open. Its entries come from rebuildReopenMenu.
    Reopen1 = menu(file, "Reopen1", QStringLiteral("Reopen"));
    add(file, {"acImportOld", "acBulkProjects", nullptr, "acSaveProject", "acSaveProjectAs", "acCloseProject",
               nullptr, "acExit"});

    QMenu *edit = menu(nullptr, "mnuEdit", QStringLiteral("&Edit"));
    add(edit, {"acProjectProperties", "acOptions"});

    QMenu *view = menu(nullptr, "mnuView", QStringLiteral("&View"));
    for (const TNavGroup &g : NavGroups()) {
        // The group number makes the object name unique; group 1, for example, gets "mnuView1".
        // The temporary byte array lives until the call has returned, which is long enough because
        // the helper copies the name.
        QMenu *sub = menu(view, QByteArray("mnuView").append(QByteArray::number(g.Group)).constData(),
                          QString::fromUtf8(g.Header));
        // This property marks a menu as a navigation group. languageApplied uses it to find the
        // title's translation and ApplyZTMode to recognise the menu.
        sub->setProperty("navKey", QString::fromLatin1(g.Key));
        for (const TNavEntry &e : NavEntries())
            if (e.Group == g.Group)
                sub->addAction(Action(QString::fromLatin1(e.Action)));
    }
    view->addSeparator();
    add(view, {"acNavBar"});

    QMenu *tools = menu(nullptr, "mnuTools", QStringLiteral("&Tools"));
    add(tools, {"acHTMLEditor", "acTestConnect", "acEngineWizard", "acExportEngines"});

    QMenu *help = menu(nullptr, "mnuHelp", QStringLiteral("&Help"));
    add(help, {"acHelpContent", "acSearchForUpdates", "acConfigDirectory"});
    QMenu *support = menu(help, "mnuSupport", QStringLiteral("Support"));
    add(support, {"acSupportEmail", "acSupportForum", "acKnowledgeBase"});
    QMenu *products = menu(help, "mnuMoreProducts", QStringLiteral("More Products"));
    add(products, {"acMoreProducts"});
    help->addSeparator();
    add(help, {"acAbout"});

    pmSynEdit = new QMenu(this);
    pmSynEdit->setObjectName(QStringLiteral("pmSynEdit"));
    add(pmSynEdit, {"acUndo", nullptr, "acCut", "acCopy", "acPaste", "acDelete", nullptr, "acSelectAll"});

    // Both history menus start empty; UpdateNavControls fills them anew after each change of view.
    pmBack = new QMenu(this);
    pmBack->setObjectName(QStringLiteral("pmBack"));
    pmForward = new QMenu(this);
    pmForward->setObjectName(QStringLiteral("pmForward"));
}

void TfrmMain::createToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("ToolBar"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addAction(Action(QStringLiteral("acBack")));
    bar->addAction(Action(QStringLiteral("acForward")));
    // The tool bar makes the buttons itself, so they are fetched after the actions were added. The
    // cast gives null if the bar used another kind of widget, and the loop skips that one.
    FBackButton = qobject_cast<QToolButton *>(bar->widgetForAction(Action(QStringLiteral("acBack"))));
    FForwardButton = qobject_cast<QToolButton *>(bar->widgetForAction(Action(QStringLiteral("acForward"))));
    for (QToolButton *b : {FBackButton, FForwardButton}) {
        if (!b)
            continue;
        b->setMenu(b == FBackButton ? pmBack : pmForward);
        // With this mode a click on the button takes one step, and only its arrow opens the list
        // of views.
        b->setPopupMode(QToolButton::MenuButtonPopup);
    }
    bar->addSeparator();
    for (const char *name : {"acNewProject", "acOpenProject", "acSaveProject"})
        bar->addAction(Action(QString::fromLatin1(name)));
    bar->addSeparator();
    for (const char *name : {"acOptions", "acProjectProperties"})
        bar->addAction(Action(QString::fromLatin1(name)));
}

// Builds the splitter with the navigation tree on the left and, on the right, the header above the
// area where views are docked. pnlContent stays empty until AttachView puts the first view into
// its layout.
void TfrmMain::createCentral()
{
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter1"));
    // Dragging the handle cannot shrink the bar to nothing, so its minimum width of 200 holds;
    // hiding is left to the acNavBar action.
    Splitter->setChildrenCollapsible(false);

    NavBar = new QTreeView(Splitter);
    NavBar->setObjectName(QStringLiteral("NavBar"));
    NavModel = new TNavBarModel(NavBar);
    // The model asks for its texts through Tr, so a Rebuild after a change of language picks up
    // the new captions.
    NavModel->SetTextSource([this](const QString &key, const QString &fallback) { return Tr(key, fallback); });
    NavBar->setModel(NavModel);
    NavBar->setHeaderHidden(true);
    NavBar->setMinimumWidth(200);
    NavBar->setEditTriggers(QAbstractItemView::NoEditTriggers);
    NavBar->setSelectionMode(QAbstractItemView::SingleSelection);
    NavBar->setSelectionBehavior(QAbstractItemView::SelectRows);
    NavBar->setUniformRowHeights(true);
    NavBar->setIndentation(12);
    NavBar->setAllColumnsShowFocus(true);
    // Has to follow setModel, because a view gets a new selection model together with its model
    // and a connection to the earlier one would be lost.
    connect(NavBar->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { onNavCurrentChanged(current); });

    pnlMain = new QWidget(Splitter);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    lblHeader = new QLabel(pnlMain);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    lblHeader->setTextFormat(Qt::PlainText);
    lblHeader->setMargin(6);
    QFont headerFont = lblHeader->font();
    headerFont.setBold(true);
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.25);
    lblHeader->setFont(headerFont);
    lblHeader->setAutoFillBackground(true);
    lblHeader->setBackgroundRole(QPalette::AlternateBase);
    layout->addWidget(lblHeader);
    pnlContent = new QWidget(pnlMain);
    pnlContent->setObjectName(QStringLiteral("pnlContent"));
    auto *content = new QVBoxLayout(pnlContent);
    content->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlContent, 1);

    Splitter->addWidget(NavBar);
    Splitter->addWidget(pnlMain);
    // When the window is resized, the bar keeps its width and the view takes up the difference.
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({251, 1000});
    setCentralWidget(Splitter);
}

void TfrmMain::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(true);
    auto label = [bar](const char *name) {
        auto *l = new QLabel(bar);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    // The names count the five panels from left to right. Positions 2 and 3 are the filter and
    // progress panels, which have setters of their own.
    StatusPanel0 = label("StatusPanel0");
    StatusPanel0->setFixedWidth(400);
    StatusPanel1 = label("StatusPanel1");
    StatusFilter = new TFilterPanel(bar);
    StatusProgress = new TProgressPanel(bar);
    StatusPanel4 = label("StatusPanel4");
    StatusPanel4->setFixedWidth(50);
    bar->addWidget(StatusPanel0);
    bar->addWidget(StatusPanel1, 1);
    bar->addWidget(StatusFilter);
    bar->addWidget(StatusProgress);
    bar->addWidget(StatusPanel4);
}

// ---- texts ------------------------------------------------------------------------

QString TfrmMain::Tr(const QString &AKey, const QString &AFallback) const
{
    // Before the language object exists the fallback is returned, so this can be called while the
    // window is still being built.
    return FLang ? FLang->Tr(AKey, AFallback) : AFallback;
}

void TfrmMain::languageApplied()
{
    Action(QStringLiteral("acExit"))->setText(Tr(QStringLiteral("ID_Exit"), QStringLiteral("Close %s")).replace(QLatin1String("%s"), title()));
    Action(QStringLiteral("acAbout"))->setText(Tr(QStringLiteral("IDS_53"), QStringLiteral("About %s")).replace(QLatin1String("%s"), title()));
    for (const TNavEntry &e : NavEntries())
        Action(QString::fromLatin1(e.Action))
            ->setText(Tr(QString::fromLatin1(e.Key), QString::fromUtf8(e.Caption)));
    // The search also finds menus deeper in the window, such as those of docked views. They lack
    // the property, so their key is empty and they are left alone.
    for (QMenu *m : findChildren<QMenu *>()) {
        const QString key = m->property("navKey").toString();
        if (!key.isEmpty())
            for (const TNavGroup &g : NavGroups())
                if (key == QLatin1String(g.Key))
                    m->setTitle(Tr(key, QString::fromUtf8(g.Header)));
    }
    // The tree is expanded and the shown pair selected again after the rebuild. setNavSelection
    // blocks the handler, so this does not switch the view.
    NavModel->Rebuild();
    NavBar->expandAll();
    setNavSelection(FShownGroup, FShownView);
    if (FAttachedForm)
        lblHeader->setText(FAttachedForm->Caption());
    UpdateNavControls();
}

// ---- status -----------------------------------------------------------------------

void TfrmMain::UpdateStatus()
{
    setWindowTitle(CurrentProjectFileName.isEmpty() ? title()
                                                    : title() + QStringLiteral(" - ") + CurrentProjectFileName);
}

// Only the plain text panels 0, 1 and 4 can be written this way; other numbers are ignored.
void TfrmMain::SetStatusText(int APanel, const QString &AText)
{
    switch (APanel) {
    case 0:
        StatusPanel0->setText(AText);
        break;
    case 1:
        StatusPanel1->setText(AText);
        break;
    case 4:
        StatusPanel4->setText(AText);
        break;
    default:
        break;
    }
}

// Value and maximum arrive separately and in any order, so each setter passes both to the panel.
void TfrmMain::SetProgress(int AValue)
{
    FProgress = AValue;
    StatusProgress->SetValues(FProgress, FProgressMax);
}

void TfrmMain::SetProgressMax(int AValue)
{
    FProgressMax = AValue;
    StatusProgress->SetValues(FProgress, FProgressMax);
}

void TfrmMain::SetFiltered(bool AValue)
{
    FFiltered = AValue;
    StatusFilter->SetFiltered(AValue);
}

void TfrmMain::SetTaskbarProgress(int AValue, int AMax)
{
    // Desktop task bars have no common progress indicator; the status bar shows it.
    FTaskbarProgress = AValue;
    FTaskbarMax = AMax;
}

bool TfrmMain::event(QEvent *e)
{
    // The cast to int lets the window's own message numbers stand as cases beside the Qt event
    // types. Messages posted with PostWindowMessage arrive here from the event loop.
    switch (int(e->type())) {
    case QEvent::StatusTip:
        // Hints go to the first panel; the other panels stay in place.
        StatusPanel0->setText(static_cast<QStatusTipEvent *>(e)->tip());
        return true;
    case WM_DEFERREDSTART:
        deferredStart();
        return true;
    case WM_ANALYSISCONTROL:
        analysisControl(static_cast<TWindowMessageEvent *>(e)->WParam);
        return true;
    default:
        return QMainWindow::event(e);
    }
}

void TfrmMain::analysisControl(qintptr)
{
    // The new-project wizard asked for an analysis of the new project: the
    // analysis view is shown and its run started, once it took the switch.
    SelectNavItem(1, 0);
    // SelectNavItem reports no result, so a refused switch is seen by comparing the docked form.
    // The action's enabled state is respected as if the user had clicked.
    if (frmAnalysis && FAttachedForm == frmAnalysis && frmAnalysis->acStartAnalysis->isEnabled())
        frmAnalysis->acStartAnalysis->trigger();
}

QString TfrmMain::projectFilter() const
{
    return Tr(QStringLiteral("IDS_Filter_Vantrix"),
              QStringLiteral("Vantrix Projects (*.sit)|*.sit|All Files (*.*)|*.*"));
}

// ---- report templates ---------------------------------------------------------------

void TfrmMain::LoadReportTempates(QMenu *AMenu)
{
    if (!AMenu)
        return;
    // The menu is filled from scratch on each call, so new templates and the check mark of the
    // current project appear only after the next call.
    AMenu->clear();
    if (!ReportTemplates)
        return;
    TReportTemplates *templates = ReportTemplates->Templates();
    for (int i = 0; i < templates->Count(); ++i) {
        const QString name = templates->Items(i)->Name;
        QAction *a = AMenu->addAction(name);
        a->setCheckable(true);
        a->setChecked(CurrentProject && name.compare(CurrentProject->ReportTemplate(), Qt::CaseInsensitive) == 0);
        // The name is captured by value and does not depend on the template object. The project is
        // looked up at the click, as another one may have been opened since the menu was filled.
        // With the menu as context object, the connection ends when the menu goes.
        connect(a, &QAction::triggered, AMenu, [name] {
            if (!CurrentProject)
                return;
            if (!name.isEmpty())
                CurrentProject->SetReportTemplate(name);
            CurrentProject->Modified = true;
        });
    }
}

// ---- navigation ---------------------------------------------------------------------

TZTCustomForm *TfrmMain::GetView(int AGroup, int AView)
{
    return FViewFactory.GetView(AGroup, AView);
}

// Brings the tree and the menus in line with the navigation table: an entry that is not meant for
// the bar loses its menu item too. The group menus themselves stay visible.
void TfrmMain::ApplyZTMode()
{
    NavModel->Rebuild();
    NavBar->expandAll();
    setNavSelection(FShownGroup, FShownView);
    for (const TNavEntry &e : NavEntries())
        Action(QString::fromLatin1(e.Action))->setVisible(e.InNavBar);
    for (QMenu *m : findChildren<QMenu *>())
        if (m->property("navKey").isValid())
            m->menuAction()->setVisible(true);
}

void TfrmMain::setNavSelection(int AGroup, int AView)
{
    // The earlier state is kept and restored instead of simply being set to false, so a nested
    // call does not unblock the handler for its caller. A pair the model does not know, such as
    // (-1, -1), clears the selection.
    const bool blocked = FNavHandlerBlocked;
    FNavHandlerBlocked = true;
    const QModelIndex index = NavModel->IndexOf(AGroup, AView);
    if (index.isValid())
        NavBar->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    else
        NavBar->selectionModel()->clear();
    FNavHandlerBlocked = blocked;
}

void TfrmMain::onNavCurrentChanged(const QModelIndex &current)
{
    // Group headings have no parent index, so moving onto one changes nothing. The blocked flag
    // tells selections made by the code from those of the user.
    if (FNavHandlerBlocked || !current.isValid() || !current.parent().isValid())
        return;
    const int group = current.data(TNavBarModel::GroupRole).toInt();
    const int view = current.data(TNavBarModel::ViewRole).toInt();
    if (!ShowView(group, view))
        setNavSelection(FShownGroup, FShownView); // refused: the bar shows the docked view again
}

void TfrmMain::SelectNavItem(int AGroup, int AView)
{
    selectNavItem(AGroup, AView);
}

// Selects the item with the handler blocked and then calls ShowView itself. Otherwise the change
// of selection would already switch the view and the switch would run twice. The result tells
// historyStep whether the view was really docked.
bool TfrmMain::selectNavItem(int AGroup, int AView)
{
    const QModelIndex index = NavModel->IndexOf(AGroup, AView);
    if (!index.isValid()) {
        setNavSelection(-1, -1);
        return false;
    }
    setNavSelection(AGroup, AView);
    const bool ok = ShowView(AGroup, AView);
    if (!ok)
        setNavSelection(FShownGroup, FShownView);
    return ok;
}

// Changes the docked view in an order that lets either side refuse. The old view detaches first,
// then the new one attaches, and only then is anything hidden or shown. Until that point
// FAttachedForm still names the old view, which remains visible. An exception counts as a refusal.
bool TfrmMain::AttachView(TZTCustomForm *AForm, int AView)
{
    try {
        // For a different page of the docked form there is nothing to dock or hide; the form only
        // has to accept the page.
        if (AForm && AForm == FAttachedForm)
            return AForm->Attach(AView);
        if (FAttachedForm && !FAttachedForm->Deattach())
            return false;
        if (!AForm)
            return true;
        if (!AForm->Attach(AView))
            return false;
        if (FAttachedForm)
            FAttachedForm->hide();
        // A view joins the layout once and is afterwards only hidden and shown, so it keeps its
        // widgets when the user leaves it.
        if (AForm->parentWidget() != pnlContent) {
            AForm->setParent(pnlContent);
            pnlContent->layout()->addWidget(AForm);
        }
        AForm->show();
        FAttachedForm = AForm;
        // The connection of the previous view is cut first, or a change of title in that hidden
        // view would overwrite the header.
        disconnect(FHeaderConnection);
        FHeaderConnection = connect(AForm, &QWidget::windowTitleChanged, lblHeader, &QLabel::setText);
        return true;
    } catch (...) {
        return false;
    }
}

bool TfrmMain::ShowView(int AGroup, int AView)
{
    // These two hold the pair that was asked for, even if the switch fails. FShownGroup and
    // FShownView change only after success and are what the bar falls back to.
    FCurrentSection = AGroup;
    FCurrentView = AView;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setUpdatesEnabled(false);
    SetStatusText(0, QString());
    SetStatusText(1, QString());
    SetProgress(0);

    bool ok = false;
    // Exceptions end here, so the lines that turn updates back on and restore the cursor run in
    // each case. Leaving early would keep the window frozen under a wait cursor.
    try {
        TZTCustomForm *view = GetView(AGroup, AView);
        // A view's own page numbers need not be the navigation's.
        const int page = FViewFactory.PageOf(AGroup, AView);
        ok = view && AttachView(view, page);
        if (ok) {
            lblHeader->setText(view->Caption());
            view->SetActiveView(page);
            FShownGroup = AGroup;
            FShownView = AView;
            NavModel->SetCurrentPair(AGroup, AView);
            // A view that takes no focus itself passes it to the next widget in the focus chain,
            // provided that this one lies inside the view.
            if (view->focusPolicy() != Qt::NoFocus)
                view->setFocus();
            else if (QWidget *w = view->nextInFocusChain(); w && view->isAncestorOf(w))
                w->setFocus();
            // A step through the history must not add a visit, or Back would change the very list
            // it walks through.
            if (!FHistoryUpdating)
                FHistory.Visited(view->Caption(), PackNavPair(AGroup, AView));
        }
    } catch (...) {
        ok = false;
    }
    setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    UpdateNavControls();
    return ok;
}

void TfrmMain::historyStep(bool ABack, int APacked)
{
    // The flag is reset on both ways out, since a flag left on would stop the recording of visits.
    FHistoryUpdating = true;
    try {
        // The docked view is asked before a target is looked up; if it refuses, neither the view
        // nor the history position changes. A negative target means that there is nowhere to go.
        if (!FAttachedForm || FAttachedForm->Deattach()) {
            const int target = ABack ? FHistory.BackTarget(APacked) : FHistory.ForwardTarget(APacked);
            if (target >= 0) {
                const int packed = FHistory.Entries().at(target).Packed;
                // The position moves only once the view took the switch.
                if (selectNavItem(NavGroupOf(packed), NavViewOf(packed)))
                    FHistory.SetIndex(target);
            }
        }
    } catch (...) {
        FHistoryUpdating = false;
        throw;
    }
    FHistoryUpdating = false;
    UpdateNavControls();
}

// Higher positions in the history are further back. With the entries C, B, A and index 0, Back
// lists B and A and Forward is empty; at index 1, Back lists A and Forward lists C. The nearest
// view comes first in both menus.
void TfrmMain::UpdateNavControls()
{
    pmBack->clear();
    pmForward->clear();
    const auto &entries = FHistory.Entries();
    for (int i = FHistory.Index() + 1; i < entries.size(); ++i) {
        const int packed = entries.at(i).Packed;
        pmBack->addAction(menuText(entries.at(i).Caption), this, [this, packed] { historyStep(true, packed); });
    }
    for (int i = FHistory.Index() - 1; i >= 0; --i) {
        const int packed = entries.at(i).Packed;
        pmForward->addAction(menuText(entries.at(i).Caption), this, [this, packed] { historyStep(false, packed); });
    }
    Action(QStringLiteral("acBack"))->setEnabled(FHistory.CanBack());
    Action(QStringLiteral("acForward"))->setEnabled(FHistory.CanForward());
}

// ---- project lifecycle -------------------------------------------------------------

void TfrmMain::warning(const QString &AText, const QString &ATitle)
{
    vx::gui::showWarning(this, AText, ATitle);
}

void TfrmMain::notAvailable()
{
    vx::gui::showInformation(this, Tr(QStringLiteral("strNotAvailable"), QStringLiteral("This tool is not available yet.")));
}

// The previous project must be closed before the call, because the global pointer is overwritten
// without being freed. With a user present, a failed load ends in a warning and a normal return,
// so a return alone does not mean that a project is open. In an unattended run the error is thrown
// to the driver.
void TfrmMain::OpenProject(const QString &AFileName)
{
    CurrentProject = new TZTProject();
    try {
        RequireProjectFile(AFileName);
        CurrentProject->LoadFromFile(AFileName);
        CurrentProjectFileName = AFileName;
        // The lock is taken once the file has loaded, and the file joins the recent list only
        // after that. A file that cannot be read or locked is therefore not added by this call.
        CurrentProjectLock = CreateLockFile(AFileName);
        g_LastProject = AFileName;
        AddToRecent(AFileName);
        UpdateStatus();
        InitializeProject();
    } catch (const vx::SilentAbort &) {
        ReleaseCurrentProject();
        UpdateStatus();
        throw;
    } catch (const std::exception &e) {
        ReleaseCurrentProject();
        UpdateStatus();
        const QString text = Tr(QStringLiteral("IDS_6"), QStringLiteral("Could not load project \"%s\"."))
                                 .replace(QLatin1String("%s"), AFileName) +
                             QLatin1Char('\n') + messageOf(e);
        if (ScheduledMode)
            throw vx::Error(text);
        warning(text);
    }
}

void RequireProjectFile(const QString &AFileName)
{
    // Any file would load as an empty project, which a later save would
    // write over the file: a file without the stream's signature is refused.
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw vx::Error(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, file.errorString()));
    try {
        // The first four bytes are enough for the check, so the size of the file does not matter.
        // A stream error is turned into a message that names the file.
        vx::stored::StreamReader(file.read(4)).readSignature();
    } catch (const vx::stored::StreamError &) {
        throw vx::Error(QStringLiteral("\"%1\" is not a project file.").arg(AFileName));
    }
}

// Only reads the lock and explains a refusal to the user; OpenProject takes the lock itself later.
bool TfrmMain::CanOpenProject(const QString &AFileName)
{
    TLockFileRec rec;
    bool lockedByOther = false;
    // A lock that is held names who has the project open. Held by this user
    // on this computer means another running program of ours has it: the
    // lock could not be taken either, so it is refused the same way.
    if (!ReadLockFile(AFileName, rec, lockedByOther))
        return true;
    const QString text =
        Tr(QStringLiteral("IDS_49"), QStringLiteral("The project is being used by an other person.")) +
        QLatin1Char('\n') + Tr(QStringLiteral("IDS_51"), QStringLiteral("User: %s")).replace(QLatin1String("%s"), rec.Owner) +
        QLatin1Char('\n') +
        Tr(QStringLiteral("IDS_55"), QStringLiteral("IP Address: %s")).replace(QLatin1String("%s"), rec.Address) +
        QLatin1Char('\n') +
        Tr(QStringLiteral("IDS_57"), QStringLiteral("Since: %s"))
            .replace(QLatin1String("%s"), QLocale().toString(vx::toQDateTime(rec.Opened), QLocale::ShortFormat));
    warning(text, Tr(QStringLiteral("IDS_59"), QStringLiteral("Cannot open project")));
    return false;
}

// Asks whether the project may go, but does not close it. Views are asked first, and one refusal
// ends the matter before the save question. "Do not save" leaves Modified set, so another call
// would ask again unless the project has been closed by then. An unattended run gets true without
// saving.
bool TfrmMain::CanCloseProject()
{
    if (ScheduledMode)
        return true;
    for (TZTCustomForm *view : TZTCustomForm::AllViews())
        if (!view->CanClose())
            return false;
    if (!CurrentProject || !CurrentProject->Modified)
        return true;
    const QMessageBox::StandardButton answer = vx::gui::askUser(
        this, title(),
        Tr(QStringLiteral("IDS_46"), QStringLiteral("Project information was modified.")) + QLatin1Char('\n') +
            Tr(QStringLiteral("IDS_46A"), QStringLiteral("Do you want to save changes?")),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save, QMessageBox::Warning,
        {{QMessageBox::Save, Tr(QStringLiteral("IDS_10"), QStringLiteral("Save"))},
         {QMessageBox::Discard, Tr(QStringLiteral("IDS_11"), QStringLiteral("Do not save"))}});
    if (answer == QMessageBox::Discard)
        return true;
    // Cancel, or closing the box without an answer, keeps the project open.
    if (answer != QMessageBox::Save)
        return false;
    try {
        SaveProject();
        return true;
    } catch (const std::exception &e) {
        // The changes are not on disk: the project stays open.
        warning(Tr(QStringLiteral("IDS_SaveFailed"), QStringLiteral("Could not save project \"%s\"."))
                    .replace(QLatin1String("%s"), CurrentProjectFileName) +
                QLatin1Char('\n') + messageOf(e));
        return false;
    }
}

void TfrmMain::SaveProject()
{
    if (!CurrentProject)
        return;
    // Errors are left to the caller, which has to show them. The last project is remembered once
    // its own file is written, even if one of the feature files fails afterwards.
    CurrentProject->SaveToFile(CurrentProjectFileName);
    g_LastProject = CurrentProjectFileName;
    runProjectSavers();
}

void TfrmMain::runProjectSavers()
{
    // The features' own files beside the project (site map list, backlinks
    // list): when one cannot be written the save failed, and the project
    // stays modified so that it is saved again.
    try {
        RunProjectSavers(CurrentProject);
    } catch (...) {
        CurrentProject->Modified = true;
        throw;
    }
}

// Closes without asking, so commands of the user call CanCloseProject first. It also works with no
// project open, which the error paths rely on. The recent list is updated at the start, while the
// file name is still known.
void TfrmMain::CloseProject()
{
    AddToRecent(CurrentProjectFileName);
    for (TZTCustomForm *view : TZTCustomForm::AllViews()) {
        // A view that fails to let go must not keep the others from doing so.
        try {
            view->CloseProject();
        } catch (...) {
        }
    }
    // The project browser's CloseProject has freed the project; without a
    // browser (or when its close failed) it is freed here, never twice.
    if (CurrentProject || CurrentProjectLock)
        ReleaseCurrentProject();
    SelectNavItem(0, 0);
    UpdateStatus();
    updateActions();
}

// Hands the current project to the registered views, then lets the project browser renew its
// summary. Without a project it does nothing.
void TfrmMain::InitializeProject()
{
    if (!CurrentProject)
        return;
    for (TZTCustomForm *view : TZTCustomForm::AllViews())
        view->InitProject(CurrentProject);
    if (frmProjects)
        frmProjects->RefreshSummary();
}

void TfrmMain::CreateLongLivedViews()
{
    GetView(1, 0); // frmAnalysis
    GetView(1, 1); // frmOptimization: writes the report of every run
    // The report form the report views share, never shown.
    CreateReportForm(this);
}

void TfrmMain::NewProject()
{
    auto *browser = qobject_cast<TfrmProjects *>(GetView(0, 0));
    // The new project is owned here until the browser has made it the current one. If the wizard
    // is cancelled, it is freed on return and the open project stays untouched.
    auto project = std::make_unique<TZTProject>();
    project->URL = NewProjectURL;
    bool startAnalysis = false;
    QString name;
    if (!browser || !ShowNewProjectWizard(project.get(), startAnalysis, name, browser->NewProjectFolder(), this)) {
        UpdateStatus();
        return;
    }
    TZTProject *added = project.get();
    try {
        browser->AddNewProject(added, name);
    } catch (const vx::Error &e) {
        // Once it is the current project, closing it frees it; it stays
        // open and modified for the next save.
        if (CurrentProject == added)
            project.release();
        const bool kept = CurrentProject == added;
        QString text = Tr(QStringLiteral("IDS_SaveFailed"), QStringLiteral("Could not save project \"%s\"."))
                           .replace(QLatin1String("%s"), kept ? CurrentProjectFileName : name)
                       + QLatin1Char('\n') + e.message();
        if (kept)
            text += QLatin1Char('\n')
                    + Tr(QStringLiteral("IDS_NewProjectKept"),
                         QStringLiteral("The new project stays open; save it with \"Save As\" in a folder that "
                                        "can be written to."));
        warning(text);
        UpdateStatus();
        updateActions();
        return;
    }
    project.release();
    UpdateStatus();
    updateActions();
    // Posted instead of called, so the analysis starts from the event loop after this command has
    // finished.
    if (startAnalysis)
        PostWindowMessage(this, WM_ANALYSISCONTROL, 0);
}

void TfrmMain::OpenProjectChain(const QString &AFileName)
{
    // An empty name comes from a cancelled file dialog. Reopening the current file is ignored, as
    // it would throw away unsaved changes.
    if (AFileName.isEmpty() || (CurrentProject && sameFile(AFileName, CurrentProjectFileName)))
        return;
    // The lock is checked first, so the user is not asked to save for the sake of a file that
    // cannot be opened anyway.
    if (!CanOpenProject(AFileName) || !CanCloseProject())
        return;
    try {
        CloseProject();
        OpenProject(AFileName);
    } catch (const vx::SilentAbort &) {
    } catch (const std::exception &e) {
        CloseProject();
        warning(Tr(QStringLiteral("IDS_6"), QStringLiteral("Could not load project \"%s\"."))
                    .replace(QLatin1String("%s"), AFileName) +
                QLatin1Char('\n') + Tr(QStringLiteral("IDS_3"), QStringLiteral("Error:")) + QLatin1Char(' ') +
                messageOf(e));
    }
    updateActions();
}

void TfrmMain::SaveProjectAs()
{
    if (!CurrentProject)
        return;
    const QFileInfo current(CurrentProjectFileName);
    QString name = vx::gui::pickSaveFile(this, QString(), current.absoluteFilePath(), projectFilter());
    if (name.isEmpty())
        return;
    // A name without an extension gets the project's own, so "report" becomes "report.sit", while
    // "report.old" stays as typed.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".sit");
    // The current file is already locked by this window, so choosing it again is an ordinary save
    // and no second lock is requested.
    if (sameFile(name, CurrentProjectFileName)) {
        actionSaveProject();
        return;
    }
    const auto failed = [this, &name](const QString &reason) {
        warning(Tr(QStringLiteral("IDS_SaveFailed"), QStringLiteral("Could not save project \"%s\"."))
                    .replace(QLatin1String("%s"), name) +
                QLatin1Char('\n') + reason);
    };
    // The lock goes with the project to its new file; a file another
    // program holds open is not overwritten.
    TLockFileStream lock;
    try {
        lock = CreateLockFile(name);
    } catch (const vx::Error &e) {
        failed(e.message());
        return;
    }
    try {
        CurrentProject->SaveToFile(name);
        runProjectSavers();
    } catch (const std::exception &e) {
        // After a failure only the new lock is given back. The project keeps its old file name and
        // old lock and can still be saved there.
        ReleaseLockFile(lock);
        failed(messageOf(e));
        return;
    }
    // The old lock is released only when the new file is complete, so the open project has a lock
    // throughout. The new lock is then moved into the global, which owns it from now on.
    ReleaseLockFile(CurrentProjectLock);
    CurrentProjectLock = std::move(lock);
    CurrentProjectFileName = name;
    g_LastProject = name;
    if (QFileInfo::exists(name))
        AddToRecent(name);
    UpdateStatus();
    updateActions();
}

void TfrmMain::AddToRecent(const QString &AFileName)
{
    if (AFileName.trimmed().isEmpty())
        return;
    AddToMRU(FMRUList, AFileName, kMaxRecent);
    // Counting down keeps the positions still to be visited valid while entries are removed. The
    // check covers the file just added, too.
    for (int i = FMRUList.size() - 1; i >= 0; --i)
        if (!QFileInfo::exists(FMRUList.at(i)))
            FMRUList.removeAt(i);
    rebuildReopenMenu();
}

void TfrmMain::rebuildReopenMenu()
{
    if (!Reopen1)
        return;
    Reopen1->clear();
    for (const QString &file : std::as_const(FMRUList)) {
        if (!QFileInfo::exists(file))
            continue;
        QAction *a = Reopen1->addAction(menuText(file));
        a->setStatusTip(file);
        // The path is captured by value because the list may change while the project opens. A
        // file that has disappeared leaves the list after the attempt.
        connect(a, &QAction::triggered, this, [this, file] {
            OpenProjectChain(file);
            if (!QFileInfo::exists(file))
                FMRUList.removeAll(file);
            rebuildReopenMenu();
        });
    }
    Reopen1->setEnabled(!Reopen1->isEmpty());
}

// Called by the idle timer and directly after commands that change the project, so that the
// buttons do not lag behind.
void TfrmMain::updateActions()
{
    const bool open = CurrentProject != nullptr;
    Action(QStringLiteral("acSaveProject"))->setEnabled(open && CurrentProject->Modified);
    for (const char *name : {"acSaveProjectAs", "acProjectProperties", "acCloseProject"})
        Action(QString::fromLatin1(name))->setEnabled(open);
}

// ---- commands ------------------------------------------------------------------------

void TfrmMain::actionNewProject()
{
    // This only asks; the open project is not closed here, so it is still there if the wizard is
    // cancelled.
    if (!CanCloseProject())
        return;
    try {
        NewProject();
    } catch (const vx::SilentAbort &) {
    } catch (const std::exception &e) {
        CloseProject();
        warning(Tr(QStringLiteral("IDS_4"), QStringLiteral("Could not create new project.")) + QLatin1Char('\n') +
                Tr(QStringLiteral("IDS_3"), QStringLiteral("Error:")) + QLatin1Char(' ') + messageOf(e));
    }
}

void TfrmMain::actionProperties()
{
    if (!CurrentProject)
        return;
    if (ShowProjectProperties(CurrentProject, CurrentProjectFileName, this)) {
        // The analysis view is given the project again so that it takes over the changed
        // properties.
        if (frmAnalysis)
            frmAnalysis->InitProject(CurrentProject);
        updateActions();
    }
}

void TfrmMain::actionBulkProjects()
{
    // The projects go to the documents folder, whichever folder the browser shows.
    if (!ShowBulkProjectsWizard(g_DocumentsPath, this))
        return;
    if (frmProjects)
        frmProjects->Refresh();
}

void TfrmMain::actionOpenProject()
{
    const QString folder = CurrentProjectFileName.isEmpty() ? g_DocumentsPath
                                                            : QFileInfo(CurrentProjectFileName).absolutePath();
    // A cancelled dialog returns an empty list, value(0) turns that into an empty name, and
    // OpenProjectChain returns at once.
    OpenProjectChain(vx::gui::pickOpenFiles(this, QString(), folder, projectFilter(), false).value(0));
}

void TfrmMain::actionSaveProject()
{
    try {
        SaveProject();
    } catch (const std::exception &e) {
        warning(Tr(QStringLiteral("IDS_SaveFailed"), QStringLiteral("Could not save project \"%s\"."))
                    .replace(QLatin1String("%s"), CurrentProjectFileName) +
                QLatin1Char('\n') + messageOf(e));
    }
    updateActions();
}

void TfrmMain::actionCloseProject()
{
    if (CanCloseProject())
        CloseProject();
}

void TfrmMain::actionOptions()
{
    // The language is taken before the dialog runs, because the dialog may change g_Language; the
    // comparison below decides whether the notice is due.
    const int before = DM ? DM->siLangDispatcher1->ActiveLanguage() : g_Language;
    if (!RunOptionsDialog || !RunOptionsDialog(0))
        return;
    if (DM) {
        try {
            DM->siLangDispatcher1->SetActiveLanguage(g_Language);
        } catch (const vx::Error &) {
        }
    }
    pnlMain->setFocus();
    ApplyVisualStyle();
    // The browser reads the projects folder again when it moved.
    if (frmProjects)
        frmProjects->ShowProjectsFolder();
    ApplyZTMode();
    // The flag limits the notice to once in the life of the window, however often the language is
    // changed.
    if (before != g_Language && !FLanguageNoticeShown) {
        FLanguageNoticeShown = true;
        vx::gui::showInformation(this,
                    Tr(QStringLiteral("IDS_61"),
                       QStringLiteral("You have changed the user interface language.\n\nNote: Some text areas "
                                      "are generated individually. For these areas to be fully translated, you "
                                      "may need to run new analyses and generate new reports.")));
    }
    if (frmAnalysis && FAttachedForm == frmAnalysis)
        frmAnalysis->Refresh();
}

QString TfrmMain::UpdaterPath()
{
    return UpdaterProgram.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/kdUpdater")
                                    : UpdaterProgram;
}

void TfrmMain::actionSearchForUpdates()
{
    const QString program = UpdaterPath();
    // A missing or non-executable updater and a failed start look the same to the user.
    if (!QFileInfo(program).isExecutable() || !QProcess::startDetached(program, {}))
        notAvailable();
}

bool TfrmMain::CheckForUpdates()
{
    // Update mode 2 turns off this automatic check only; the menu command does not look at it.
    if (ScheduledMode || g_UpdateMode == 2)
        return false;
    const qint64 today = qint64(std::floor(vx::Now()));
    // Fractions are dropped on both sides before the comparison. With today at 45000, a last check
    // at 44995.6 and an interval of 7, the difference is 5 and nothing starts; at 45002 it is 7
    // and the updater runs.
    if (today - qint64(g_LastCheck) < qint64(g_UpdateInterval))
        return false;
    const QString program = UpdaterPath();
    if (!QFileInfo(program).isExecutable())
        return false;
    return QProcess::startDetached(program, {QStringLiteral("/bg")});
}

void TfrmMain::deferredStart()
{
    if (ScheduledMode)
        return;
    PlayEventSound(0);
    CheckForUpdates();
}

void TfrmMain::openAddress(const QString &AKey)
{
    // The address itself is an entry of the language table, so it can differ by language. The
    // empty fallback leads to the notice for a missing tool.
    const QString address = Tr(AKey, QString());
    if (address.isEmpty() || !QDesktopServices::openUrl(QUrl(address)))
        notAvailable();
}

// ---- window ---------------------------------------------------------------------------

void TfrmMain::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // Show events come again when a hidden window reappears, but the start sequence may run only
    // once. The flag is set before the view is selected, so a show event raised on the way cannot
    // start it again.
    if (FShownOnce)
        return;
    FShownOnce = true;
    // The project browser, made here, opens the start project or starts the
    // unattended driver.
    SelectNavItem(0, 0);
    UpdateStatus();
    // Posted so that the start sound and the update check wait until the window has finished
    // showing.
    PostWindowMessage(this, WM_DEFERREDSTART);
    UpdateNavControls();
}

void TfrmMain::closeEvent(QCloseEvent *e)
{
    if (ScheduledMode) {
        e->accept();
        return;
    }
    // The list is written to the global before the question, so it is stored there even if the
    // user cancels. The project itself is not closed here; that is left to the destructor.
    g_MRU = vx::commaText(FMRUList);
    if (CanCloseProject())
        e->accept();
    else
        e->ignore();
}

void TfrmMain::commitData(QSessionManager &manager)
{
    // Log-off or shut-down: a modified project gets the save question, and
    // its Cancel vetoes the end of the session.
    if (ScheduledMode || !CurrentProject || !CurrentProject->Modified)
        return;
    // Without permission to show a dialog the save question cannot be asked, so the session is
    // held up rather than the changes lost.
    if (!manager.allowsInteraction()) {
        manager.cancel();
        return;
    }
    const bool ok = CanCloseProject();
    // Tells the session manager that the dialog is done, so that other programs may ask their own
    // questions.
    manager.release();
    if (!ok)
        manager.cancel();
}

void TfrmMain::loadNavBarSettings()
{
    auto settings = vx::openSettings();
    settings->beginGroup(kMainSection);
    bool ok = false;
    // A value that is not a number gives the default of 251, and one below the minimum is raised;
    // a stored 120, for example, becomes 200.
    int width = settings->value(QStringLiteral("NavBarWidth"), 251).toInt(&ok);
    if (!ok)
        width = 251;
    width = qMax(width, NavBar->minimumWidth());
    FNavBarWidth = width;
    Splitter->setSizes({width, qMax(400, this->width() - width)});
    const bool show = settings->value(QStringLiteral("NavBarVisible"), true).toBool();
    // This may run the action's toggle handler. The window is not visible yet at this point, so
    // the handler does not replace the width just read. The next line covers the case where the
    // check state did not change and no signal came.
    Action(QStringLiteral("acNavBar"))->setChecked(show);
    NavBar->setVisible(show);
}

void TfrmMain::saveNavBarSettings()
{
    auto settings = vx::openSettings();
    settings->beginGroup(kMainSection);
    // A hidden bar keeps the width it had.
    const bool visible = Action(QStringLiteral("acNavBar"))->isChecked();
    const int width = visible ? Splitter->sizes().value(0) : FNavBarWidth;
    // A width of 0 would bring the bar back at its minimum next time, so the last known width is
    // stored instead.
    settings->setValue(QStringLiteral("NavBarWidth"), width > 0 ? width : FNavBarWidth);
    settings->setValue(QStringLiteral("NavBarVisible"), Action(QStringLiteral("acNavBar"))->isChecked());
}

void TfrmMain::clearCacheFolder()
{
    const QString folder = CacheFolder();
    // An empty path would make QDir work on the current directory and delete the files there.
    if (folder.isEmpty())
        return;
    QDir dir(folder);
    // Hidden and system files are included, since entryList leaves them out by default. Subfolders
    // and their contents stay.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        dir.remove(name);
}
