/*
 * Edits a robots.txt document in two panes, a tree over FDocument and a source text, and keeps
 * them in step. Each pane has a changed flag; leaving a pane, or an explicit sync, carries its
 * changes to the other through TreeToText or TextToTree, and both flags are then cleared. Files
 * are loaded into the text and parsed from there, and saving writes the text, so tree changes have
 * to reach it first. FLoading marks text set by the program, so that it does not count as typing.
 * FModified tracks unsaved work separately from the two flags.
 */
#include "sitetools/ztRobotsEditorFrame.h"

#include "core/ztClasses.h"
#include "core/ztFormLang.h"
#include "core/ztMainFormIntf.h"
#include "core/ztUtilsText.h"
#include "platform/Errors.h"
#include "platform/SafeSave.h"
#include "sitetools/ztRobotsElement.h"
#include "sitetools/ztRobotsModels.h"
#include "sitetools/ztRobotsPrompts.h"
#include "web/ztInternetProgress.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

const char *const kTextFilter = "Text Files (*.txt)";
const char *const kTextAllFilter = "Text Files (*.txt);;All Files (*)";

// Records are compared by content because parsing builds new objects, so addresses say nothing
// about whether a record is still the same.
bool sameRecord(const TZTRobotsRecord &A, const TZTRobotsRecord &B)
{
    return A.ItemType == B.ItemType && A.Name == B.Name && A.Comments == B.Comments;
}

bool sameElement(const TZTRobotsElement &A, const TZTRobotsElement &B)
{
    // The record counts are compared here so that the loop below can index both lists with one
    // counter. Order matters: the same records in another sequence make a different element.
    if (A.ElementType != B.ElementType || A.Name != B.Name || A.Value != B.Value || A.Comment != B.Comment
        || A.Records.Count() != B.Records.Count())
        return false;
    for (int i = 0; i < A.Records.Count(); ++i)
        if (!sameRecord(*A.Records.Items(i), *B.Records.Items(i)))
            return false;
    return true;
}

} // namespace

// The actions have to exist before the widgets, because the toolbar and the tree's key actions
// refer to them. UpdateActions comes last, as it reads the tree and the source editor.
TRobotsEditorFrame::TRobotsEditorFrame(bool ARemoteWindow, QWidget *AParent)
    : QWidget(AParent), m_model(new TRobotsTreeModel(&FDocument, this)), m_remoteWindow(ARemoteWindow)
{
    setObjectName(QStringLiteral("frmRobotsEditor"));
    m_lang = std::make_unique<TFormLang>(this, QStringLiteral("frmRobotsEditor"));
    createActions();
    buildWidgets();
    m_lang->Apply();
    // LanguageApplied is connected only after Apply() has run, so the first column headers need
    // this direct call.
    applyTexts();
    connect(m_lang.get(), &TFormLang::LanguageApplied, this, &TRobotsEditorFrame::applyTexts);
    connect(qApp, &QApplication::focusChanged, this, &TRobotsEditorFrame::focusChanged);
    UpdateActions();
}

TRobotsEditorFrame::~TRobotsEditorFrame()
{
    // The child widgets are destroyed by the base class after this class's own members are gone. A
    // focus change at that moment would otherwise call focusChanged on a frame that is partly
    // destroyed.
    disconnect(qApp, &QApplication::focusChanged, this, &TRobotsEditorFrame::focusChanged);
}

QString TRobotsEditorFrame::tr_(const char *AKey, const char *AEnglish) const
{
    return m_lang->Tr(QLatin1String(AKey), QString::fromUtf8(AEnglish));
}

void TRobotsEditorFrame::createActions()
{
    // Takes the member pointer by reference and fills it. An empty key means the action has no
    // shortcut; New, Edit and Delete of elements get their keys on the tree in buildWidgets
    // instead.
    auto make = [this](QAction *&AAction, const char *AName, const char *ACaption, const char *AHint,
                       QKeySequence AKey = {}) {
        AAction = new QAction(QString::fromLatin1(ACaption), this);
        AAction->setObjectName(QLatin1String(AName));
        AAction->setToolTip(QString::fromLatin1(AHint));
        AAction->setShortcut(AKey);
        // The shortcut works only while the focus is inside this frame, so two frames in one
        // window do not compete for the same keys.
        AAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A shortcut is active only if its action belongs to a widget. This also covers the
        // actions that are not placed on the toolbar.
        addAction(AAction);
    };
    make(acNewFile, "acNewFile", "New File", "Creates a new file", QKeySequence::New);
    make(acOpenFile, "acOpenFile", "Open File", "Opens an existing file", QKeySequence::Open);
    make(acSaveUpload, "acSaveUpload", "Save", "Saves the changes", QKeySequence::Save);
    make(acSaveAs, "acSaveAs", "Save As...", "Saves the file under different name", QKeySequence::SaveAs);
    make(acNewElement, "acNewElement", "New", "Adds a new block of records");
    make(acEditElement, "acEditElement", "Edit", "Edits the selected block of records");
    make(acDeleteElement, "acDeleteElement", "Delete", "Deletes the selected block of records");
    make(acRefresh, "acRefresh", "Refresh", "Refreshes inactive view", QKeySequence::Refresh);
    make(acImportFromFile, "acImportFromFile", "Import", "Loads content from an external file");
    make(acExportToFile, "acExportToFile", "Export", "Exports the text to an external file");
    make(acCut, "acCut", "Cut", "Cuts the selection and puts it on the Clipboard");
    make(acCopy, "acCopy", "Copy", "Copies the selection and puts it on the Clipboard");
    make(acPaste, "acPaste", "Paste", "Inserts Clipboard contents");
    make(acDelete, "acDelete", "Delete", "Erases the selection");
    make(acSelectAll, "acSelectAll", "Select All", "Selects the entire document");
    make(acUndo, "acUndo", "Undo", "Undoes the last change", QKeySequence::Undo);
    make(acRedo, "acRedo", "Redo", "Redoes the last change", QKeySequence::Redo);

    connect(acNewFile, &QAction::triggered, this, &TRobotsEditorFrame::NewFile);
    connect(acOpenFile, &QAction::triggered, this, &TRobotsEditorFrame::OpenFile);
    connect(acSaveUpload, &QAction::triggered, this, &TRobotsEditorFrame::SaveFile);
    connect(acSaveAs, &QAction::triggered, this, &TRobotsEditorFrame::SaveAs);
    connect(acNewElement, &QAction::triggered, this, &TRobotsEditorFrame::NewElement);
    connect(acEditElement, &QAction::triggered, this, &TRobotsEditorFrame::EditElement);
    connect(acDeleteElement, &QAction::triggered, this, &TRobotsEditorFrame::DeleteElement);
    connect(acRefresh, &QAction::triggered, this, &TRobotsEditorFrame::Refresh);
    connect(acImportFromFile, &QAction::triggered, this, &TRobotsEditorFrame::ImportFromFile);
    connect(acExportToFile, &QAction::triggered, this, &TRobotsEditorFrame::ExportToFile);
    connect(acUndo, &QAction::triggered, this, [this] { memSource->undo(); });
    connect(acRedo, &QAction::triggered, this, [this] { memSource->redo(); });
    // The edit actions work on the source; the tree has nothing to cut or paste.
    connect(acCut, &QAction::triggered, this, [this] { memSource->cut(); });
    connect(acCopy, &QAction::triggered, this, [this] { memSource->copy(); });
    connect(acPaste, &QAction::triggered, this, [this] { memSource->paste(); });
    connect(acDelete, &QAction::triggered, this, [this] { memSource->removeSelectedText(); });
    connect(acSelectAll, &QAction::triggered, this, [this] { memSource->selectAll(); });
}

// Builds the toolbar, then the tree above the source in a vertical splitter, and connects the
// signals that drive synchronisation and action states.
void TRobotsEditorFrame::buildWidgets()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tbRobots = new QToolBar(this);
    tbRobots->setObjectName(QStringLiteral("tbRobots"));
    tbRobots->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tbRobots->addActions({acNewFile, acOpenFile, acSaveUpload, acSaveAs});
    tbRobots->addSeparator();
    tbRobots->addActions({acNewElement, acEditElement, acDeleteElement, acRefresh});
    tbRobots->addSeparator();
    tbRobots->addActions({acImportFromFile, acExportToFile});
    tbRobots->addSeparator();
    tbRobots->addActions({acUndo, acRedo});
    layout->addWidget(tbRobots);

    splRobots = new QSplitter(Qt::Vertical, this);
    splRobots->setObjectName(QStringLiteral("splRobots"));
    vstRobots = new QTreeView(splRobots);
    vstRobots->setObjectName(QStringLiteral("vstRobots"));
    vstRobots->setModel(m_model);
    // The user cannot collapse elements, so their records stay in view; the expand calls made in
    // code further down still work.
    vstRobots->setItemsExpandable(false);
    vstRobots->setRootIsDecorated(false);
    vstRobots->setExpandsOnDoubleClick(false);
    vstRobots->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vstRobots->setSelectionBehavior(QAbstractItemView::SelectRows);
    vstRobots->header()->setStretchLastSection(false);
    vstRobots->header()->resizeSection(0, 200);
    vstRobots->header()->resizeSection(1, 250);
    vstRobots->header()->resizeSection(2, m_remoteWindow ? 200 : 400);
    // The tree's resize events are watched at its viewport, whose width is what fitColumns
    // divides.
    vstRobots->viewport()->installEventFilter(this);
    // Keys of the tree's own element actions.
    auto *insertKey = new QAction(vstRobots);
    insertKey->setShortcut(QKeySequence(Qt::Key_Insert));
    // Limited to the tree itself, so Insert, Delete and Enter keep their normal meaning while the
    // user types in the source.
    insertKey->setShortcutContext(Qt::WidgetShortcut);
    connect(insertKey, &QAction::triggered, acNewElement, &QAction::trigger);
    auto *deleteKey = new QAction(vstRobots);
    deleteKey->setShortcut(QKeySequence::Delete);
    deleteKey->setShortcutContext(Qt::WidgetShortcut);
    connect(deleteKey, &QAction::triggered, acDeleteElement, &QAction::trigger);
    auto *enterKey = new QAction(vstRobots);
    enterKey->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    enterKey->setShortcutContext(Qt::WidgetShortcut);
    connect(enterKey, &QAction::triggered, acEditElement, &QAction::trigger);
    vstRobots->addActions({insertKey, deleteKey, enterKey});
    connect(vstRobots, &QAbstractItemView::doubleClicked, acEditElement, &QAction::trigger);
    connect(vstRobots->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TRobotsEditorFrame::UpdateActions);
    // Qt calls slots in the order they were connected, and setModel connected the view first. The
    // view therefore already knows the new rows when they are expanded here.
    connect(m_model, &QAbstractItemModel::rowsInserted, vstRobots, [this](const QModelIndex &, int AFirst, int ALast) {
        for (int row = AFirst; row <= ALast; ++row)
            vstRobots->expand(m_model->index(row, 0));
    });
    // A reset forgets which nodes were expanded, so every rebuild of the model has to open them
    // again.
    connect(m_model, &QAbstractItemModel::modelReset, vstRobots, &QTreeView::expandAll);

    memSource = new QsciScintilla(splRobots);
    memSource->setObjectName(QStringLiteral("memSource"));
    memSource->setUtf8(true);
    memSource->setWrapMode(QsciScintilla::WrapWord);
    memSource->setTabIndents(false);
    memSource->setMarginType(0, QsciScintilla::NumberMargin);
    memSource->setMarginWidth(0, QStringLiteral("0000"));
    memSource->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memSource, &QWidget::customContextMenuRequested, this, [this](const QPoint &APos) {
        // The main window's shared edit menu is preferred. Without a main window or such a menu,
        // the editor's own standard menu is used, which must delete itself on closing because a
        // new one is created each time.
        QMenu *shared = frmMain ? frmMain->EditPopupMenu() : nullptr;
        if (shared) {
            shared->popup(memSource->mapToGlobal(APos));
            return;
        }
        QMenu *menu = memSource->createStandardContextMenu();
        if (!menu)
            return;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(memSource->mapToGlobal(APos));
    });
    // Only changes made outside setSourceText mark the text as newer than the tree. Undo and redo
    // count as such changes too, so text brought back by undo is parsed again later.
    connect(memSource, &QsciScintilla::textChanged, this, [this] {
        if (!FLoading) {
            FTextChanged = true;
            SetModified(true);
        }
        UpdateActions();
    });
    splRobots->addWidget(vstRobots);
    splRobots->addWidget(memSource);
    splRobots->setStretchFactor(0, 1);
    splRobots->setStretchFactor(1, 1);
    layout->addWidget(splRobots, 1);
}

void TRobotsEditorFrame::applyTexts()
{
    m_model->SetHeaders({tr_("IDS_Type", "Type"), tr_("IDS_Value", "Value"), tr_("IDS_Comments", "Comments")});
}

// ---- synchronisation -----------------------------------------------------------------

QStringList TRobotsEditorFrame::SourceLines() const
{
    return SplitRobotsLines(memSource->text());
}

// Replaces the whole source without marking it as changed by the user. The caller must therefore
// set or clear the changed and modified flags itself, and ask for a parse where the tree has to
// follow.
void TRobotsEditorFrame::setSourceText(const QString &AText, bool AUndoable)
{
    // The earlier value is restored at the end rather than false, so a call made while loading is
    // already under way does not end that state early.
    const bool loading = FLoading;
    FLoading = true;
    const bool readOnly = memSource->isReadOnly();
    // The editor refuses changes while it is read-only, even those made by code, so the state is
    // lifted for the replacement and put back afterwards.
    memSource->setReadOnly(false);
    if (AUndoable) {
        // One step the user can undo, e.g. to get back lines the tree dropped.
        memSource->beginUndoAction();
        memSource->selectAll();
        memSource->replaceSelectedText(AText);
        memSource->endUndoAction();
        memSource->setCursorPosition(0, 0);
    } else {
        memSource->setText(AText);
        // With the undo history emptied, the user cannot step back into the text of a previous
        // file.
        memSource->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    }
    memSource->setReadOnly(readOnly);
    FLoading = loading;
}

// Writes the document out as text if the tree has changed. With AForce it does so regardless, and
// also starts a fresh undo history; an ordinary call leaves one undoable step.
void TRobotsEditorFrame::TreeToText(bool AForce)
{
    // Text the tree could not read stays until the tree itself is changed.
    if (!FTreeChanged && !AForce)
        return;
    // Both flags are cleared because the panes agree from here on; whatever was typed but never
    // parsed is replaced by the generated text.
    FTreeChanged = false;
    FTextChanged = false;
    setSourceText(JoinRobotsLines(FDocument.Generate(), FLineBreak), !AForce);
    UpdateActions();
    emit Synchronised();
}

// Parses the text into new elements and tries to keep the user's place in the tree. Pointers to
// elements obtained before this call must not be used after it.
void TRobotsEditorFrame::TextToTree(bool AForce)
{
    // Reading the text again frees every element: nothing is read anew while
    // the text is as the tree has it (a dialog may be editing an element).
    if (!FTextChanged && !AForce)
        return;
    FTextChanged = false;
    FTreeChanged = false;
    const QModelIndex current = vstRobots->currentIndex();
    const TZTRobotsElement *selected = m_model->ElementOf(current);
    TZTRobotsElement before;
    // The content is copied now, since Parse frees the element that the pointer refers to.
    // Afterwards the pointer only tells whether there was a selection.
    if (selected)
        selected->AssignTo(before);
    const int row = selected ? FDocument.IndexOf(selected) : -1;
    // For a selected record this keeps its row within the element, so the record can be selected
    // again; -1 stands for an element itself or no selection.
    const int recordRow = TRobotsTreeModel::IsElementNode(current) ? -1 : current.row();
    FDocument.Parse(SourceLines());
    // The element nearest its old place that reads as it did, if any.
    const TZTRobotsElement *same = nullptr;
    // If the element was at row 3 and equal ones are now at rows 1 and 4, the distances are 2 and
    // 1, so row 4 wins. With rows 2 and 4 both distances are 1, and the strict comparison keeps
    // the earlier one.
    for (int i = 0; selected && i < FDocument.Count(); ++i)
        if (sameElement(*FDocument.Items(i), before)
            && (!same || std::abs(i - row) < std::abs(FDocument.IndexOf(same) - row)))
            same = FDocument.Items(i);
    rebuildTree(same);
    // The rebuild selected the element itself; this moves on to the record. Equal elements have
    // equal record counts, so the old row still exists.
    if (same && recordRow >= 0)
        vstRobots->setCurrentIndex(m_model->index(recordRow, 0, m_model->IndexOf(same)));
}

// Resets the model after the document changed behind it, which loses the current index; ASelect,
// if given, becomes current again. It must point into the present document.
void TRobotsEditorFrame::rebuildTree(const TZTRobotsElement *ASelect)
{
    m_model->Rebuild();
    if (ASelect)
        vstRobots->setCurrentIndex(m_model->IndexOf(ASelect));
    UpdateActions();
    emit Synchronised();
}

// Carries over the changes of the pane that has the focus. If neither has it, nothing is pending
// from a focus move, because focusChanged did the work when the pane was left.
void TRobotsEditorFrame::syncFromFocus()
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == vstRobots || vstRobots->isAncestorOf(focus)))
        TreeToText();
    else if (focus && (focus == memSource || memSource->isAncestorOf(focus)))
        TextToTree();
}

void TRobotsEditorFrame::focusChanged(QWidget *AOld, QWidget *ANow)
{
    // A null widget counts as outside. When the application loses the focus ANow is null, so
    // switching to another program synchronises the panes as well.
    const auto inside = [](QWidget *APane, QWidget *AWidget) {
        return AWidget && (AWidget == APane || APane->isAncestorOf(AWidget));
    };
    // Moves within one pane, such as from the tree to a child widget of it, are ignored; only
    // leaving the pane triggers the exchange.
    if (inside(vstRobots, AOld) && !inside(vstRobots, ANow))
        TreeToText();
    else if (inside(memSource, AOld) && !inside(memSource, ANow))
        TextToTree();
}

void TRobotsEditorFrame::Refresh()
{
    syncFromFocus();
}

// ---- state ---------------------------------------------------------------------------

void TRobotsEditorFrame::SetModified(bool AValue)
{
    FModified = AValue;
    UpdateActions();
}

void TRobotsEditorFrame::SetRemote(bool AIsRemote, const QString &ARemoteName)
{
    FIsRemote = AIsRemote;
    FRemoteName = ARemoteName;
    UpdateActions();
}

bool TRobotsEditorFrame::siteEditable() const
{
    // The twin edits the site's file: it needs a project with file access.
    return !m_remoteWindow || (CurrentProject && !CurrentProject->NoAccess);
}

// Recomputes every state from the current selection, text and flags, so it can be called at any
// time once the widgets exist. Any code that changes one of these without a signal has to call it.
void TRobotsEditorFrame::UpdateActions()
{
    const QModelIndex current = vstRobots->currentIndex();
    const bool editable = siteEditable();
    acUndo->setEnabled(memSource->isUndoAvailable() && !memSource->isReadOnly());
    acRedo->setEnabled(memSource->isRedoAvailable() && !memSource->isReadOnly());
    // A local file is saved with or without a project; the site's file needs one.
    acSaveUpload->setEnabled(FModified && editable);
    // Edit accepts a record row as well, since EditElement looks up the element it belongs to.
    // Delete below requires the element's own row.
    acEditElement->setEnabled(current.isValid() && editable);
    acNewElement->setEnabled(editable);
    acDeleteElement->setEnabled(TRobotsTreeModel::IsElementNode(current) && editable);
    acExportToFile->setEnabled(!memSource->text().isEmpty());
    acSaveAs->setEnabled(FDocument.Count() > 0);
    acImportFromFile->setEnabled(!memSource->isReadOnly());
    // These work on local files, so they are hidden while the frame edits a site's file.
    for (QAction *a : {acNewFile, acOpenFile, acSaveAs})
        a->setVisible(!FIsRemote);
}

// Returns to an empty, unmodified document without asking; callers that must protect changes call
// CanCloseFile first. FIsRemote and FRemoteName are left as they are.
void TRobotsEditorFrame::Clear()
{
    FDocument.Clear();
    m_model->Rebuild();
    // Not undoable, so the cleared text cannot be brought back into the next document.
    setSourceText(QString(), false);
    FLocalFile.clear();
    FLineBreak = QStringLiteral("\n");
    FTreeChanged = false;
    FTextChanged = false;
    SetModified(false);
    emit Synchronised();
}

// ---- files ---------------------------------------------------------------------------

void TRobotsEditorFrame::InitializeFile(const QString &AFileName)
{
    // The line break and the file name are taken over only after the read has succeeded. If it
    // throws, the previous text and name remain, and that text is parsed again below.
    try {
        QString lineBreak;
        const QString text = ReadRobotsText(AFileName, &lineBreak);
        FLineBreak = lineBreak;
        // New lines typed in the editor then use the same ending as the file that was read.
        memSource->setEolMode(lineBreak == QLatin1String("\r\n") ? QsciScintilla::EolWindows
                              : lineBreak == QLatin1String("\r") ? QsciScintilla::EolMac
                                                                   : QsciScintilla::EolUnix);
        setSourceText(text, false);
        FLocalFile = AFileName;
    } catch (const vx::Error &e) {
        RobotsWarning(this, e.message());
    }
    memSource->setReadOnly(m_remoteWindow && CurrentProject && CurrentProject->NoAccess);
    // Forced, because setting the text from code leaves FTextChanged false and an ordinary call
    // would return at once.
    TextToTree(true);
}

bool TRobotsEditorFrame::CanCloseFile()
{
    if (!FModified)
        return true;
    // Answers whether the caller may discard the document: true after No or a successful save.
    // Cancelling the question or the save leaves everything in place.
    switch (RobotsAskSave(window(), tr_("IDS_5", "The robots.txt information has been modified. Do you want to save "
                                                 "changes?"))) {
    case QMessageBox::No:
        return true;
    case QMessageBox::Yes:
        // A failed save keeps the window and the changes.
        return SaveFile();
    default:
        return false;
    }
}

void TRobotsEditorFrame::NewFile()
{
    if (!CanCloseFile())
        return;
    // The starting document is built directly in FDocument, bypassing the model, so the model
    // needs the Rebuild below before the tree is used.
    FDocument.Clear();
    TZTRobotsElement *comment = FDocument.Add();
    comment->ElementType = reComment;
    comment->Comment = tr_("IDS_2", "The robots.txt has been generated by") + QLatin1Char(' ')
                       + QApplication::applicationDisplayName();
    TZTRobotsElement *exclusion = FDocument.Add();
    exclusion->Records.AddAgent()->Name = QStringLiteral("*");
    exclusion->Records.AddDisallow()->Comments =
        tr_("IDS_3", "Empty disallow path means all paths are allowed.");
    FLocalFile.clear();
    FLineBreak = QStringLiteral("\n");
    memSource->setEolMode(QsciScintilla::EolUnix);
    memSource->setReadOnly(false);
    FIsRemote = false;
    m_model->Rebuild();
    // Forced because FTreeChanged was never set here. It also drops the undo history of the
    // previous file.
    TreeToText(true);
    // The generated template does not count as unsaved work, so leaving it untouched raises no
    // question on closing.
    SetModified(false);
}

void TRobotsEditorFrame::OpenFile()
{
    if (!CanCloseFile())
        return;
    const QString file = RobotsOpenFile(window(), QStringLiteral("robots.txt"), QString::fromLatin1(kTextFilter));
    if (file.isEmpty())
        return;
    // The text stays until the new file is read: a failed load loses nothing.
    FDocument.Clear();
    m_model->Rebuild();
    InitializeFile(file);
    FIsRemote = false;
    SetModified(false);
}

bool TRobotsEditorFrame::SaveFile()
{
    // A document that has no file yet needs a name first. SaveAs reports its own errors, which is
    // why it is called outside the try block.
    if (FLocalFile.isEmpty())
        return SaveAs();
    try {
        return intSaveFile(FLocalFile);
    } catch (const vx::Error &e) {
        RobotsWarning(window(), tr_("IDS_10", "Error saving the file.") + QLatin1Char('\n') + e.message());
        return false;
    }
}

bool TRobotsEditorFrame::SaveAs()
{
    QString folder;
    if (CurrentProject && CurrentProject->URL.startsWith(QLatin1String("file://"), Qt::CaseInsensitive)) {
        // A local site: its folder, escapes such as "%20" decoded.
        const QUrl url(CurrentProject->URL);
        folder = url.isLocalFile() ? url.toLocalFile() : CurrentProject->URL.mid(7);
    }
    // The present file is proposed if it still exists on disk, otherwise the name last used for
    // saving.
    QString proposed = QFileInfo(FLocalFile).isFile() ? FLocalFile : FLastSaveName;
    // A bare name is placed in the site's folder: "robots.txt" with "/site/www" gives
    // "/site/www/robots.txt". If the address names a page such as "/site/www/index.html", the
    // folder containing it is used.
    if (!folder.isEmpty() && QFileInfo(proposed).isRelative())
        proposed = QDir(QFileInfo(folder).isDir() ? folder : QFileInfo(folder).path()).filePath(proposed);
    const QString file =
        RobotsSaveFile(window(), proposed, QString::fromLatin1(kTextFilter), QStringLiteral("txt"));
    if (file.isEmpty())
        return false;
    FLastSaveName = QFileInfo(file).fileName();
    try {
        if (!intSaveFile(file))
            return false;
    } catch (const vx::Error &e) {
        RobotsWarning(window(), tr_("IDS_10", "Error saving the file.") + QLatin1Char('\n') + e.message());
        return false;
    }
    // The new name is adopted only after the save succeeded, so a failure leaves the document tied
    // to its former file.
    FLocalFile = file;
    return true;
}

// Fails in two ways: writing the local file throws, and the caller shows the message, while a
// failed transfer to the site has already been reported and returns false.
bool TRobotsEditorFrame::intSaveFile(const QString &AFileName)
{
    // What gets written is the text pane, so a pending tree change must be generated into it
    // first.
    syncFromFocus();
    WriteRobotsLines(AFileName, SourceLines(), FLineBreak);
    // Returning here leaves FModified set, so Save stays available for another attempt after the
    // site could not be written.
    if (FIsRemote && !writeToSite())
        return false;
    FUpdated = true;
    SetModified(false);
    return true;
}

// Copies the saved local file to its place in the site: directly to FRemoteName for locations
// other than FTP and SFTP, by upload for those two. It reads from disk, so the local file must
// have been written before.
bool TRobotsEditorFrame::writeToSite()
{
    if (!CurrentProject)
        return false;
    if (CurrentProject->LocationType != tlFTP && CurrentProject->LocationType != tlSFTP) {
        try {
            QFile local(FLocalFile);
            if (!local.open(QIODevice::ReadOnly))
                throw vx::Error(local.errorString());
            const QByteArray bytes = local.readAll();
            vx::saveFileSafely(FRemoteName, [&](QIODevice &AOut) {
                // A short write has to throw, since this is how the callback tells saveFileSafely
                // that the content is incomplete.
                if (AOut.write(bytes) != bytes.size())
                    throw vx::Error(AOut.errorString());
            });
        } catch (const vx::Error &e) {
            RobotsWarning(window(), tr_("IDS_9", "Could not save the file.") + QLatin1Char('\n') + e.message()
                                        + QLatin1Char('\n'));
            return false;
        }
        return true;
    }
    QString error;
    if (!UploadProjectFile(window(), CurrentProject, FRemoteName, FLocalFile, error, false)) {
        RobotsWarning(window(), tr_("IDS_7", "Could not upload the file to server.") + QLatin1Char('\n') + error
                                    + QLatin1Char('\n'));
        return false;
    }
    return true;
}

void TRobotsEditorFrame::ImportFromFile()
{
    const QString file = RobotsOpenFile(window(), QString(), QString::fromLatin1(kTextAllFilter));
    if (file.isEmpty())
        return;
    try {
        // The file is read before the text is touched, so an error leaves the document as it was.
        // The import is one undoable step, and FLocalFile and FLineBreak stay, so the next save
        // goes to the same file with its usual line endings.
        setSourceText(ReadRobotsText(file), true);
    } catch (const vx::Error &e) {
        RobotsWarning(window(), tr_("IDS_1", "Error opening the file.") + QLatin1Char('\n') + e.message());
        return;
    }
    TextToTree(true);
    // Needed because text set from code does not mark the document as modified.
    SetModified(true);
}

void TRobotsEditorFrame::ExportToFile()
{
    const QString file =
        RobotsSaveFile(window(), QString(), QString::fromLatin1(kTextAllFilter), QStringLiteral("txt"));
    if (file.isEmpty())
        return;
    try {
        // Writes a copy only: FLocalFile and FModified are unchanged, so the document still counts
        // as unsaved if it was before.
        WriteRobotsLines(file, SourceLines(), FLineBreak);
    } catch (const vx::Error &e) {
        RobotsWarning(window(), tr_("IDS_4", "Error saving to the file.") + QLatin1Char('\n') + e.message());
    }
}

// ---- elements ------------------------------------------------------------------------

void TRobotsEditorFrame::NewElement()
{
    // The dialog works on an element of its own: Cancel leaves the document alone.
    TZTRobotsElement added;
    if (!EditRobotsElement(&added, true, window()))
        return;
    TZTRobotsElement *element = m_model->AppendCopy(added);
    vstRobots->setCurrentIndex(m_model->IndexOf(element));
    // The flag must be set before TreeToText, which otherwise returns without writing the new
    // element to the source.
    FTreeChanged = true;
    SetModified(true);
    TreeToText();
}

void TRobotsEditorFrame::EditElement()
{
    // Text typed since the tree was read goes into the tree first: the
    // dialog taking the focus then changes nothing under the element it edits.
    syncFromFocus();
    // Looked up only after the sync, which may have replaced all elements; a pointer taken earlier
    // could refer to a freed one.
    TZTRobotsElement *element = m_model->ElementOf(vstRobots->currentIndex());
    if (!element || !EditRobotsElement(element, false, window()))
        return;
    // The dialog changed the element directly, without the model knowing, so the tree is rebuilt
    // and the element selected again.
    rebuildTree(element);
    FTreeChanged = true;
    SetModified(true);
    TreeToText();
}

void TRobotsEditorFrame::DeleteElement()
{
    // As for Edit: the question is asked about the tree as the text has it.
    syncFromFocus();
    // The selection is checked again although the action's state depends on it, because the sync
    // may have rebuilt the tree and left nothing selected.
    TZTRobotsElement *element = m_model->ElementOf(vstRobots->currentIndex());
    if (!element || !TRobotsTreeModel::IsElementNode(vstRobots->currentIndex())
        || !RobotsConfirm(window(), tr_("IDS_0", "Are you sure you want to delete the selected item(s)?")))
        return;
    m_model->RemoveElement(element);
    FTreeChanged = true;
    SetModified(true);
    TreeToText();
}

// ---- layout --------------------------------------------------------------------------

void TRobotsEditorFrame::fitColumns()
{
    // Value and Comments share the width beside Type.
    QHeaderView *header = vstRobots->header();
    // With a viewport of 800 pixels and a Type column of 200, each of the two gets 300. If Type
    // fills the whole width there is nothing to share, and the columns keep their sizes.
    const int half = (vstRobots->viewport()->width() - header->sectionSize(0)) / 2;
    if (half <= 0)
        return;
    header->resizeSection(1, half);
    header->resizeSection(2, half);
}

bool TRobotsEditorFrame::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == vstRobots->viewport() && AEvent->type() == QEvent::Resize)
        fitColumns();
    // The event is passed on rather than consumed, so the tree still handles its own resize.
    return QWidget::eventFilter(AWatched, AEvent);
}
