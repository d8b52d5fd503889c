/*
 * Keeps a project of meta tags in step with a form of fields and turns it into text for the
 * clipboard, a saved file or a batch of HTML pages. An edited field writes its tag through
 * SetFieldTag, ProjectToFields carries tags the other way, and a change the project reports
 * rebuilds the checkable tag list. While FLoading is set the field handlers write no tags, which
 * lets code fill widgets freely. FFileChanged marks unsaved edits, and New, Load and Import go
 * through AskSaveChanges before they clear anything. UpdateCommandStates derives the enabled
 * commands from the current page, the insert list and the text the project yields.
 */
#include "pagetools/ztMetaTagGenerator.h"

#include "core/ShellPrompts.h"
#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztDataModuleReports.h"
#include "core/ztEditorHelpers.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztInputQueryDlg.h"
#include "core/ztMainFormIntf.h"
#include "core/ztProjectTypes.h"
#include "core/ztToolRegistry.h"
#include "core/ztUtilsText.h"
#include "pagetools/MetaProj.h"
#include "pagetools/ztHTMLEditorTools.h"
#include "pagetools/ztLogInsert.h"
#include "pagetools/ztPageToolsCommon.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
#include "web/ThisAndThatHttp.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

TfrmMetaTagGenerator *frmMetaTagGenerator = nullptr;
// Shared by all instances: a set URL or InsertLog hook takes the place of the dialog that Import
// or ShowInsertLog would open.
TfrmMetaTagGenerator::TPrompts TfrmMetaTagGenerator::Prompts;

namespace {

const QString kMtgFilter = QStringLiteral("Meta tag files (*.mtg *.MTG);;All files (*)");
const QString kHTMLFilter = QStringLiteral("HTML Files (*.htm *.html);;All Files (*)");
// Both roles sit on column 0 of the insert list: the absolute path, and whether the row is a
// folder. The visible texts are for display only, so code that needs the path must read the role.
constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kFolderRole = Qt::UserRole + 2;

// Ties a control's object name to the tag it edits. In each row just one of Name and Equiv is
// filled; the other stays empty and is passed on as such.
struct TFieldTag
{
    const char *Control;
    const char *Name;
    const char *Equiv;
};
// The control names must match the object names set in buildWidgets, since SetFieldTag finds its
// row by them. A control without a row here writes no tag.
const TFieldTag kFieldTags[] = {
    {"edAuthor", "author", ""},         {"edPublisher", "publisher", ""},
    {"edCopyright", "copyright", ""},   {"edTopic", "page-topic", ""},
    {"edKeywords", "keywords", ""},     {"edDescription", "description", ""},
    {"cbPageType", "page-type", ""},    {"cbAudience", "audience", ""},
    {"cbIndexing", "robots", ""},       {"cbLanguage", "", "content-language"},
    {"edDate", "", "expires"},
};

const char *const kAudience[] = {"Adults", "Advanced users", "All", "Apprentices", "Beginners", "Children",
                                 "Experts", "Fans", "Men", "Professionals", "Pupils", "Students", "Women",
                                 "Youth"};
// The order matters: the import from a project selects index 0, which is INDEX,FOLLOW.
const char *const kIndexing[] = {"INDEX,FOLLOW", "INDEX,NOFOLLOW", "NOINDEX,FOLLOW", "NOINDEX,NOFOLLOW"};

} // namespace

TfrmMetaTagGenerator::TfrmMetaTagGenerator(QWidget *parent)
    : TZTCustomForm(parent), FProject(std::make_unique<TMetaProj>())
{
    setObjectName(QStringLiteral("TfrmMetaTagGenerator"));
    frmMetaTagGenerator = this;
    // Hooked up before the widgets exist, so nothing may change the project until buildWidgets has
    // created the list model that the rebuild clears and fills.
    FProject->OnChanged = [this] { rebuildGenerateList(); };
    buildWidgets();
    FLang = std::make_unique<TFormLang>(this, QStringLiteral("TfrmMetaTagGenerator"));
    FLang->Apply();
    setWindowTitle(Tr("Caption", "Meta Tag Generator"));
    // Comes last because it resets both the widgets and the project, and its status text goes
    // through Tr, which uses FLang.
    NewProject();
}

TfrmMetaTagGenerator::~TfrmMetaTagGenerator()
{
    // Unhooked first, so that nothing the project does on its way out can call back into a form
    // that is being destroyed.
    FProject->OnChanged = nullptr;
    // A newer instance may have taken over the global pointer in its constructor; in that case it
    // must stay.
    if (frmMetaTagGenerator == this)
        frmMetaTagGenerator = nullptr;
}

QString TfrmMetaTagGenerator::Tr(const char *AKey, const char *AFallback) const
{
    return vx::pagetools::Text(FLang.get(), AKey, AFallback);
}

QAction *TfrmMetaTagGenerator::Action(const QString &AName) const
{
    return vx::pagetools::FindAction(this, AName);
}

void TfrmMetaTagGenerator::buildWidgets()
{
    // The object name is the key by which Action and UpdateCommandStates find the action later, so
    // a renamed action needs the same change there. Adding it to the form makes its shortcut work
    // without a toolbar button.
    const auto make = [this](const char *name, const char *caption) {
        auto *a = new QAction(QString::fromLatin1(caption), this);
        a->setObjectName(QString::fromLatin1(name));
        addAction(a);
        return a;
    };
    QAction *acNew = make("acNew", "New");
    QAction *acOpen = make("acOpen", "Open");
    QAction *acAsMeta = make("acAsMeta", "As Meta");
    QAction *acAsHTML = make("acAsHTML", "As HTML page");
    QAction *acExport = make("acExport", "Export");
    QAction *acImportFile = make("acImportFile", "Import from file...");
    QAction *acImportProject = make("acImportProject", "Import from project");
    QAction *acImportHTML = make("acImportHTML", "Import from HTML...");
    QAction *acImportURL = make("acImportURL", "Import from URL...");
    QAction *acGenerate = make("acGenerate", "Generate");
    QAction *acAddFile = make("acAddFile", "Add file");
    QAction *acAddFolder = make("acAddFolder", "Add folder");
    QAction *acEditHTML = make("acEditHTML", "Edit HTML");
    QAction *acInsert = make("acInsert", "Insert");
    QAction *acInsertFromFile = make("acInsertFromFile", "Insert from file...");
    QAction *acDelete = make("acDelete", "Delete");
    acOpen->setShortcut(QKeySequence::Open);
    acNew->setShortcut(QKeySequence::New);
    acDelete->setShortcut(QKeySequence::Delete);
    // Limits the Delete key to focus inside the widgets that hold the action, which are the form
    // and the insert list. UpdateCommandStates also keeps the action disabled outside the Insert
    // page, so the key stays free for editing in the text fields.
    acDelete->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    auto *layout = new QVBoxLayout(this);
    tbMain = new QToolBar;
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A click on the button runs the main action, and the arrow opens a menu in which that action
    // is listed again. The menu is a child of the bar because setMenu doesn't take ownership.
    const auto dropDown = [](QToolBar *bar, QAction *main, const QList<QAction *> &items) {
        auto *menu = new QMenu(bar);
        menu->addActions(items);
        auto *button = new QToolButton;
        button->setDefaultAction(main);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->addWidget(button);
    };
    tbMain->addAction(acNew);
    tbMain->addAction(acOpen);
    dropDown(tbMain, acAsMeta, {acAsMeta, acAsHTML});
    tbMain->addAction(acExport);
    dropDown(tbMain, acImportFile, {acImportFile, acImportProject, acImportHTML, acImportURL});
    tbMain->addAction(acGenerate);
    tbInsert = new QToolBar;
    tbInsert->setObjectName(QStringLiteral("tbInsert"));
    tbInsert->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbInsert->addAction(acAddFile);
    tbInsert->addAction(acAddFolder);
    tbInsert->addAction(acEditHTML);
    dropDown(tbInsert, acInsert, {acInsert, acInsertFromFile});
    // Hidden because the form starts on the first page; the page handler below swaps the two bars
    // when the Insert page comes up.
    tbInsert->hide();
    layout->addWidget(tbMain);
    layout->addWidget(tbInsert);

    pcMain = new QTabWidget;
    pcMain->setObjectName(QStringLiteral("pcMain"));
    layout->addWidget(pcMain, 1);

    // Standard tags.
    auto *standard = new QWidget;
    standard->setObjectName(QStringLiteral("tsStandard"));
    auto *form = new QFormLayout(standard);
    const auto line = [](const char *name) {
        auto *e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    const auto memo = [](const char *name) {
        auto *e = new QPlainTextEdit;
        e->setObjectName(QString::fromLatin1(name));
        // Tab moves to the next field instead of putting a tab character into the tag's content.
        e->setTabChangesFocus(true);
        e->setMaximumHeight(70);
        return e;
    };
    const auto combo = [](const char *name, bool editable) {
        auto *c = new QComboBox;
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(editable);
        return c;
    };
    edAuthor = line("edAuthor");
    edPublisher = line("edPublisher");
    edCopyright = line("edCopyright");
    edTopic = combo("edTopic", true);
    edKeywords = memo("edKeywords");
    edDescription = memo("edDescription");
    cbPageType = combo("cbPageType", true);
    cbAudience = combo("cbAudience", true);
    cbIndexing = combo("cbIndexing", false);
    cbLanguage = combo("cbLanguage", false);
    // The lists are filled before any signal is connected, so the selection that a first added
    // item causes writes no tag.
    for (const char *a : kAudience)
        cbAudience->addItem(QString::fromLatin1(a));
    for (const char *i : kIndexing)
        cbIndexing->addItem(QString::fromLatin1(i));
    // Without the data module these three lists stay empty. ProjectToFields and the project import
    // look entries up with findData, so the item data has to be the table's id.
    if (DM) {
        vx::gui::FillComboFromTable(edTopic, DM->cdCategories);
        vx::gui::FillComboFromTable(cbLanguage, DM->cdLanguages);
        vx::gui::FillComboFromTable(cbPageType, DM->cdWebTypes);
    }
    form->addRow(QStringLiteral("Author:"), edAuthor);
    form->addRow(QStringLiteral("Publisher:"), edPublisher);
    form->addRow(QStringLiteral("Copyright:"), edCopyright);
    form->addRow(QStringLiteral("Topic:"), edTopic);
    form->addRow(QStringLiteral("Keywords:"), edKeywords);
    form->addRow(QStringLiteral("Description:"), edDescription);
    form->addRow(QStringLiteral("Page-Type:"), cbPageType);
    form->addRow(QStringLiteral("Audience:"), cbAudience);
    form->addRow(QStringLiteral("Indexing:"), cbIndexing);
    form->addRow(QStringLiteral("Language:"), cbLanguage);
    auto *expiry = new QGroupBox(QStringLiteral("Expires (valid until)"));
    expiry->setObjectName(QStringLiteral("gbExpires"));
    auto *expiryRow = new QHBoxLayout(expiry);
    rbNever = new QRadioButton(QStringLiteral("Never"));
    rbNever->setObjectName(QStringLiteral("rbNever"));
    rbImmediately = new QRadioButton(QStringLiteral("Immediately"));
    rbImmediately->setObjectName(QStringLiteral("rbImmediately"));
    rbDate = new QRadioButton(QStringLiteral("Date"));
    rbDate->setObjectName(QStringLiteral("rbDate"));
    edDate = new QDateEdit(vx::toQDateTime(vx::Today()).date());
    edDate->setObjectName(QStringLiteral("edDate"));
    edDate->setCalendarPopup(true);
    // Usable only while the Date button is checked; applyExpiry and ProjectToFields keep the two
    // in step.
    edDate->setEnabled(false);
    auto *expiryGroup = new QButtonGroup(expiry);
    for (QRadioButton *b : {rbNever, rbImmediately, rbDate}) {
        expiryGroup->addButton(b);
        expiryRow->addWidget(b);
    }
    expiryRow->addWidget(edDate);
    expiryRow->addStretch();
    form->addRow(expiry);
    pcMain->addTab(standard, QStringLiteral("Standard Tags"));

    // Generate.
    auto *generate = new QWidget;
    generate->setObjectName(QStringLiteral("tsGenerate"));
    auto *generateLayout = new QVBoxLayout(generate);
    // Row n stands for tag n of the project, and column 0 carries the check box. The itemChanged
    // handler and Generate rely on this match, so the list must not be sorted or filtered on its
    // own.
    FGenerateModel = new QStandardItemModel(0, 4, this);
    FGenerateModel->setHorizontalHeaderLabels({"#", "Name", "Content", "Scheme"});
    lvGenerate = new QTreeView;
    lvGenerate->setObjectName(QStringLiteral("lvGenerate"));
    lvGenerate->setModel(FGenerateModel);
    lvGenerate->setRootIsDecorated(false);
    lvGenerate->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvGenerate->header()->setStretchLastSection(false);
    lvGenerate->header()->resizeSection(0, 60);
    lvGenerate->header()->resizeSection(1, 160);
    lvGenerate->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    memResults = new QPlainTextEdit;
    memResults->setObjectName(QStringLiteral("memResults"));
    memResults->setReadOnly(true);
    generateLayout->addWidget(lvGenerate, 1);
    generateLayout->addWidget(new QLabel(QStringLiteral("Results")));
    generateLayout->addWidget(memResults, 1);
    pcMain->addTab(generate, QStringLiteral("Generate"));

    // Insert.
    FInsertModel = new QStandardItemModel(0, 2, this);
    FInsertModel->setHorizontalHeaderLabels({"File/Folder name", "Location"});
    lvInsert = new QTreeView;
    lvInsert->setObjectName(QStringLiteral("lvInsert"));
    lvInsert->setModel(FInsertModel);
    lvInsert->setRootIsDecorated(false);
    lvInsert->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvInsert->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvInsert->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The right-click menu is built from the list's own actions, which is why acDelete is added to
    // it below.
    lvInsert->setContextMenuPolicy(Qt::ActionsContextMenu);
    lvInsert->setColumnWidth(0, 200);
    lvInsert->addAction(acDelete);
    pcMain->addTab(lvInsert, QStringLiteral("Insert"));

    // Field changes write their tags.
    const auto textOf = [](QWidget *w) -> QString {
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return e->text();
        if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            return m->toPlainText();
        if (auto *c = qobject_cast<QComboBox *>(w))
            return c->currentText();
        return {};
    };
    // Common path for the text fields and lists whose text is the tag's content. The object name
    // selects the tag, and the FLoading check stops values that come from the project from being
    // written back as edits.
    const auto changed = [this, textOf](QWidget *w) {
        if (FLoading)
            return;
        SetFieldTag(w->objectName(), textOf(w));
        // NewProject checks the Never button under FLoading, so no expires tag comes from there.
        // The first edit adds it: typing an author into an empty form writes the author tag and
        // then expires with "never".
        if (!FProject->GetStandartTag(QString(), QStringLiteral("expires")))
            applyExpiry();
    };
    for (QLineEdit *e : {edAuthor, edPublisher, edCopyright})
        connect(e, &QLineEdit::textChanged, this, [changed, e] { changed(e); });
    for (QPlainTextEdit *m : {edKeywords, edDescription})
        connect(m, &QPlainTextEdit::textChanged, this, [changed, m] { changed(m); });
    for (QComboBox *c : {edTopic, cbPageType, cbAudience, cbIndexing})
        connect(c, &QComboBox::currentTextChanged, this, [changed, c] { changed(c); });
    // Language has its own handler because the tag holds the abbreviation, not the name shown in
    // the list. A name without an abbreviation leaves the language tag as it was.
    connect(cbLanguage, &QComboBox::currentIndexChanged, this, [this] {
        if (FLoading || !DM || cbLanguage->currentIndex() < 0)
            return;
        const QString abbr = DM->LangNameToAbbr(cbLanguage->currentText());
        if (!abbr.isEmpty())
            SetFieldTag(QStringLiteral("cbLanguage"), abbr);
        if (!FProject->GetStandartTag(QString(), QStringLiteral("expires")))
            applyExpiry();
    });
    // Switching from one button to another fires toggled twice, once for each; reacting only to
    // the one that goes on writes the tag once.
    for (QRadioButton *b : {rbNever, rbImmediately, rbDate})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on && !FLoading)
                applyExpiry();
        });
    // A date that changes while Never or Immediately is chosen has no bearing on the tag.
    connect(edDate, &QDateEdit::dateChanged, this, [this] {
        if (!FLoading && rbDate->isChecked())
            applyExpiry();
    });
    // Ticking a row sets the flag on the tag with the same index. The row check guards against a
    // list that is longer than the project, and FLoading against the list being rebuilt.
    connect(FGenerateModel, &QStandardItemModel::itemChanged, this, [this](QStandardItem *item) {
        if (FLoading || item->column() != 0 || item->row() >= FProject->Count())
            return;
        FProject->Tags(item->row())->Generated = item->checkState() == Qt::Checked;
    });

    // Commands.
    connect(acNew, &QAction::triggered, this, [this] {
        if (AskSaveChanges())
            NewProject();
    });
    connect(acOpen, &QAction::triggered, this, &TfrmMetaTagGenerator::Load);
    connect(acAsMeta, &QAction::triggered, this, &TfrmMetaTagGenerator::CopyMetaToClip);
    connect(acAsHTML, &QAction::triggered, this, &TfrmMetaTagGenerator::CopyHTMLToClip);
    connect(acExport, &QAction::triggered, this, [this] { SaveMetaToFile(); });
    connect(acImportFile, &QAction::triggered, this, [this] { Import(0); });
    connect(acImportProject, &QAction::triggered, this, [this] { Import(1); });
    connect(acImportHTML, &QAction::triggered, this, [this] { Import(2); });
    connect(acImportURL, &QAction::triggered, this, [this] { Import(3); });
    connect(acGenerate, &QAction::triggered, this, &TfrmMetaTagGenerator::Generate);
    connect(acAddFile, &QAction::triggered, this, [this] {
        const QStringList files = vx::gui::pickOpenFiles(this, QString(), QString(), kHTMLFilter, true);
        AddFiles(files);
    });
    connect(acAddFolder, &QAction::triggered, this, [this] {
        const QString folder = vx::gui::pickFolder(this, QString(), QString());
        AddFolder(folder);
    });
    connect(acEditHTML, &QAction::triggered, this, &TfrmMetaTagGenerator::EditHTML);
    connect(acInsert, &QAction::triggered, this, [this] { InsertIntoFiles(FProject.get()); });
    connect(acInsertFromFile, &QAction::triggered, this, &TfrmMetaTagGenerator::InsertFromFile);
    connect(acDelete, &QAction::triggered, this, [this] {
        QList<int> rows;
        for (const QModelIndex &i : lvInsert->selectionModel()->selectedRows())
            rows.append(i.row());
        // Sorting through reverse iterators puts the highest row first. Each removal shifts the
        // rows below it up: with rows 1 and 3 selected, removing 3 first leaves 1 valid, while the
        // other order would hit the wrong row.
        std::sort(rows.rbegin(), rows.rend());
        for (int r : rows)
            FInsertModel->removeRow(r);
        UpdateCommandStates();
    });
    // Page 2 is the Insert page and has a toolbar of its own, so exactly one of the two bars
    // shows.
    connect(pcMain, &QTabWidget::currentChanged, this, [this](int page) {
        tbMain->setVisible(page != 2);
        tbInsert->setVisible(page == 2);
        UpdateCommandStates();
        ShowTagCount();
    });
    // Has to come after setModel, which gives the view a new selection model.
    connect(lvInsert->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateCommandStates(); });
    // AddFiles and AddFolder set the path and folder roles before they append a row, so the
    // handler finds complete rows.
    connect(FInsertModel, &QStandardItemModel::rowsInserted, this, [this] { UpdateCommandStates(); });
}

// ------------------------------------------------------------- view operations

bool TfrmMetaTagGenerator::Attach(int)
{
    // Returns the form to the field page but leaves the tags and unsaved edits as they are; the
    // argument plays no part.
    pcMain->setCurrentIndex(0);
    setEnabled(true);
    ShowTagCount();
    return true;
}

// Drops the current tags without a question, since NewProject doesn't ask; unsaved edits have to
// be dealt with before the call.
void TfrmMetaTagGenerator::CloseProject()
{
    NewProject();
}

// Empties the widgets, the project, the results and the insert list, and clears the modified flag.
// It runs under FLoading so that clearing a field doesn't write an empty tag. It doesn't ask about
// unsaved edits; New, Load and Import do so before they call it.
void TfrmMetaTagGenerator::NewProject()
{
    FLoading = true;
    for (QLineEdit *e : {edAuthor, edPublisher, edCopyright})
        e->clear();
    edKeywords->clear();
    edDescription->clear();
    // Typed text doesn't have to match an entry, so the index may already be -1 and setting it
    // again would change nothing. The edit text is therefore cleared separately.
    for (QComboBox *c : {edTopic, cbPageType, cbAudience, cbIndexing, cbLanguage}) {
        c->setCurrentIndex(-1);
        if (c->isEditable())
            c->clearEditText();
    }
    rbNever->setChecked(true);
    edDate->setEnabled(false);
    // Can call rebuildGenerateList while FLoading is still set; that method puts the flag back as
    // it found it.
    FProject->Clear();
    FFileChanged = false;
    memResults->clear();
    FInsertModel->removeRows(0, FInsertModel->rowCount());
    FLoading = false;
    ShowTagCount();
    UpdateCommandStates();
}

// Looks the control up in kFieldTags, ignoring case, and stores the value under that row's name or
// equiv: "cbIndexing" writes the robots tag, "edDate" the expires one. A match marks the project
// modified, which enables Export; an unknown control changes nothing but still refreshes the
// commands.
void TfrmMetaTagGenerator::SetFieldTag(const QString &AControl, const QString &AValue)
{
    for (const TFieldTag &f : kFieldTags) {
        if (AControl.compare(QLatin1String(f.Control), Qt::CaseInsensitive) != 0)
            continue;
        FProject->SetStandartTag(QString::fromLatin1(f.Name), AValue, QString::fromLatin1(f.Equiv));
        FFileChanged = true;
        break;
    }
    UpdateCommandStates();
}

// Writes "never", "0" or the date as text, depending on the checked button. ProjectToFields
// recognises the same three forms, so a change to one side needs the other. It goes through
// SetFieldTag and so counts as an edit, which is why callers skip it while FLoading is set.
void TfrmMetaTagGenerator::applyExpiry()
{
    edDate->setEnabled(rbDate->isChecked());
    QString value = QStringLiteral("never");
    if (rbImmediately->isChecked())
        value = QStringLiteral("0");
    else if (rbDate->isChecked())
        value = ExpiryDateText(edDate->date()); // kept as a date
    SetFieldTag(QStringLiteral("edDate"), value);
}

// Walks the tags in order and sets the matching fields, so of two tags for one field the later one
// shows. Apart from the expiry buttons, a field without a tag keeps what it has: Load and Import
// therefore run NewProject first, and the lists preset by the project import stay visible. Tags
// without a field of their own are passed over.
void TfrmMetaTagGenerator::ProjectToFields()
{
    // A text the list lacks still shows in a list that takes typed text.
    const auto selectText = [](QComboBox *ACombo, const QString &AText) {
        vx::gui::SelectComboByText(ACombo, AText);
        if (ACombo->currentIndex() < 0 && ACombo->isEditable())
            ACombo->setEditText(AText);
    };
    FLoading = true;
    rbNever->setChecked(true);
    for (int i = 0; i < FProject->Count(); ++i) {
        TMetaTag *t = FProject->Tags(i);
        const QString name = t->Name.toLower();
        const QString equiv = t->Equiv.toLower();
        const QString content = t->Content;
        if (name == QLatin1String("author"))
            edAuthor->setText(content);
        else if (name == QLatin1String("publisher"))
            edPublisher->setText(content);
        else if (name == QLatin1String("copyright"))
            edCopyright->setText(content);
        else if (name == QLatin1String("keywords"))
            edKeywords->setPlainText(content);
        else if (name == QLatin1String("description"))
            edDescription->setPlainText(content);
        else if (name == QLatin1String("page-topic"))
            selectText(edTopic, content);
        else if (name == QLatin1String("page-type"))
            selectText(cbPageType, content);
        else if (name == QLatin1String("audience"))
            selectText(cbAudience, content);
        else if (name == QLatin1String("robots"))
            selectText(cbIndexing, content);
        else if (name == QLatin1String("content-language") || equiv == QLatin1String("content-language")) {
            // Goes from the abbreviation to the table's id and from there to the list row. An
            // empty or unknown abbreviation, or no data module, ends in -1, which shows no
            // language.
            const int id = DM && !content.isEmpty() ? DM->LangAbbrToID(content) : -1;
            cbLanguage->setCurrentIndex(id >= 0 ? cbLanguage->findData(id) : -1);
        } else if (t->IsExpires()) {
            // Accepts "never" in any case, "0" or a readable date. Other content shows as Never,
            // but the tag itself keeps its text because FLoading is set.
            if (content.trimmed().compare(QLatin1String("never"), Qt::CaseInsensitive) == 0) {
                rbNever->setChecked(true);
            } else if (content.trimmed() == QLatin1String("0")) {
                rbImmediately->setChecked(true);
            } else if (const QDate d = ExpiryDateOf(content); d.isValid()) {
                edDate->setDate(d);
                rbDate->setChecked(true);
            } else {
                rbNever->setChecked(true);
            }
        }
    }
    // The button handlers skip applyExpiry while loading, so the date field's state has to be set
    // here.
    edDate->setEnabled(rbDate->isChecked());
    FLoading = false;
}

// Runs when the project reports a change and rebuilds every row from the tags, taking the check
// marks from their Generated flags.
void TfrmMetaTagGenerator::rebuildGenerateList()
{
    // The call may come from inside a section that is already loading, such as the Clear in
    // NewProject. Restoring the old value instead of setting false keeps the handlers quiet until
    // that section is done.
    const bool loading = FLoading;
    FLoading = true;
    FGenerateModel->removeRows(0, FGenerateModel->rowCount());
    for (int i = 0; i < FProject->Count(); ++i) {
        const TMetaTag *t = FProject->Tags(i);
        auto *check = new QStandardItem(QString::number(i + 1));
        check->setCheckable(true);
        check->setCheckState(t->Generated ? Qt::Checked : Qt::Unchecked);
        // A tag without a name is listed by its equiv, so expires and content-language still have
        // a label.
        FGenerateModel->appendRow({check, new QStandardItem(t->Name.isEmpty() ? t->Equiv : t->Name),
                                   new QStandardItem(t->Content), new QStandardItem(t->Schema)});
    }
    FLoading = loading;
    ShowTagCount();
}

// Counts the rows of the list, not the tags of the project, so it is right only after the list has
// been rebuilt. Without a main form there is nowhere to show it.
void TfrmMetaTagGenerator::ShowTagCount()
{
    if (frmMain)
        frmMain->SetStatusText(1, Tr("IDS_53", "Metatags: %1").arg(FGenerateModel->rowCount()));
}

// Holds the outcome of the last Generate; later edits don't show up here until it runs again, and
// NewProject empties it.
QString TfrmMetaTagGenerator::Results() const
{
    return memResults->toPlainText();
}

void TfrmMetaTagGenerator::UpdateCommandStates()
{
    // Signals can still arrive while the application shuts down, when widgets may already be on
    // their way out.
    if (QCoreApplication::closingDown())
        return;
    // Pages are 0 for the fields, 1 for the tag list and 2 for the insert list. On page 1 Generate
    // and both copy commands need a project that yields text; on the other pages they stay
    // enabled. Export depends on unsaved edits alone.
    const int page = pcMain->currentIndex();
    const bool block = !FProject->GetContent().trimmed().isEmpty();
    const bool rows = FInsertModel->rowCount() > 0;
    // The looked-up action is used without a check, so each name passed in must be one that
    // buildWidgets created.
    const auto set = [this](const char *name, bool on) { Action(QString::fromLatin1(name))->setEnabled(on); };
    set("acAddFile", page == 2);
    set("acAddFolder", page == 2);
    set("acInsert", page == 2 && rows && block);
    set("acInsertFromFile", page == 2 && rows);
    set("acDelete", page == 2 && rows);
    set("acGenerate", page != 1 || block);
    set("acAsMeta", page != 1 || block);
    set("acAsHTML", page != 1 || block);
    set("acExport", FFileChanged);
    const QModelIndex current = lvInsert->currentIndex();
    // With no current row the path is empty and not a file, so Edit HTML ends up disabled. Folders
    // and files that no longer exist disable it as well.
    const QString path = current.isValid() ? current.siblingAtColumn(0).data(kPathRole).toString() : QString();
    set("acEditHTML", page == 2 && !current.siblingAtColumn(0).data(kFolderRole).toBool()
                          && QFileInfo(path).isFile());
}

// ------------------------------------------------------------- files

QMessageBox::StandardButton TfrmMetaTagGenerator::ask(const QString &AText, QMessageBox::StandardButtons AButtons)
{
    // The last argument is Cancel when the question offers it and No otherwise: AskSaveChanges
    // passes Cancel, Generate passes No.
    return vx::gui::askUser(this, QString(), AText, AButtons,
                            AButtons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::No);
}

void TfrmMetaTagGenerator::warn(const QString &AText)
{
    vx::pagetools::Warn(this, AText);
}

// True means the caller may discard the current tags. After Yes the result of the save decides, so
// an empty project, a cancelled file dialog or a write error keeps everything in place.
bool TfrmMetaTagGenerator::AskSaveChanges()
{
    if (!FFileChanged)
        return true;
    const auto answer = ask(Tr("IDS_42", "Meta-project is modified. Do you wish to save it?"),
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::Yes)
        return SaveMetaToFile();
    return true;
}

void TfrmMetaTagGenerator::Load()
{
    if (!AskSaveChanges())
        return;
    // A cancelled dialog gives an empty list, for which value(0) returns an empty name.
    const QString name = vx::gui::pickOpenFiles(this, QString(), QString(), kMtgFilter, false).value(0);
    if (!name.isEmpty()) {
        NewProject();
        try {
            FProject->LoadFromFile(name);
        } catch (const vx::Error &e) {
            warn(e.message());
        }
        ProjectToFields();
        pcMain->setCurrentIndex(1);
        // Tags just read from a file count as saved, so Export stays disabled until the first
        // edit.
        FFileChanged = false;
    }
    ShowTagCount();
    UpdateCommandStates();
}

// Returns true only after the file is written, which AskSaveChanges relies on; empty content, a
// cancelled dialog and a write error all give false. The modified flag is cleared on success
// alone.
bool TfrmMetaTagGenerator::SaveMetaToFile()
{
    if (FProject->GetContent().trimmed().isEmpty()) {
        warn(Tr("IDS_95", "Meta data is empty. Please, set content of meta-tags and try again."));
        return false;
    }
    // A project that already has a file is saved there again without a question; the dialog opens
    // only when it has none.
    QString name = FProject->CurrentFileName;
    if (name.isEmpty()) {
        name = vx::gui::pickSaveFile(this, QString(), QString(), kMtgFilter);
        if (name.isEmpty())
            return false;
    }
    try {
        FProject->SaveToFile(name);
    } catch (const vx::Error &e) {
        warn(e.message());
        return false;
    }
    FFileChanged = false;
    UpdateCommandStates();
    return true;
}

// AType picks the source: 0 a meta tag file, 1 the current site project, 2 an HTML file, 3 a URL.
// Each case gets hold of its input before it calls NewProject, so a cancelled dialog, a missing
// project or a failed download leaves the present tags alone. The shared tail then shows the
// result in the fields.
void TfrmMetaTagGenerator::Import(int AType)
{
    if (!AskSaveChanges())
        return;
    const auto importError = [this](const QString &text) {
        if (vx::DMUserPrompts::Warning)
            vx::DMUserPrompts::Warning(text);
        else
            vx::gui::showWarning(this, text, Tr("IDS_55", "Import Error"));
    };
    switch (AType) {
    case 0: {
        const QString name = vx::gui::pickOpenFiles(this, QString(), QString(), kMtgFilter, false).value(0);
        if (name.isEmpty())
            return;
        // Checked before NewProject, so that a file that isn't text doesn't cost the user the
        // current tags.
        if (!IsTextFile(name)) {
            importError(Tr("IDS_54", "Could not import data. File is invalid."));
            return;
        }
        pcMain->setCurrentIndex(0);
        NewProject();
        try {
            FProject->LoadFromFile(name);
        } catch (const vx::Error &e) {
            importError(e.message());
            return;
        }
        break;
    }
    case 1: {
        TZTProject *p = CurrentProject;
        if (!p)
            return;
        pcMain->setCurrentIndex(0);
        NewProject();
        // FLoading is off here on purpose of the flow: each changed text fires its handler, and
        // that is what writes the tags. An empty company changes nothing in the cleared fields and
        // so adds no tag.
        edAuthor->setText(p->Company);
        edPublisher->setText(p->Company);
        edCopyright->setText(p->Company);
        QStringList keywords;
        for (int i = 0; i < p->Keywords()->Count(); ++i)
            keywords.append(p->Keywords()->Strings(i));
        // Keywords are joined with commas and stripped of double quotes: "red shoes" in quotes and
        // a plain boots become red shoes, boots.
        edKeywords->setPlainText(keywords.join(QStringLiteral(", ")).remove(QLatin1Char('"')).trimmed());
        edDescription->setPlainText(p->DescriptionShort);
        FLoading = true; // the lists are shown, their tags stay as they are
        cbIndexing->setCurrentIndex(0);
        cbPageType->setCurrentIndex(cbPageType->findData(p->WebType));
        cbLanguage->setCurrentIndex(cbLanguage->findData(p->Language));
        edTopic->setCurrentIndex(edTopic->findData(p->Category));
        cbAudience->setCurrentIndex(0);
        rbNever->setChecked(true);
        FLoading = false;
        break;
    }
    case 2: {
        QString text, error;
        if (!chooseHTMLPage(text, error)) {
            if (!error.isEmpty())
                importError(error);
            return;
        }
        pcMain->setCurrentIndex(0);
        NewProject();
        FProject->LoadFromString(text);
        break;
    }
    case 3: {
        QString url;
        // With the hook set, no input dialog opens; its answer goes through the same trimming and
        // empty check as typed text.
        if (Prompts.URL) {
            url = Prompts.URL();
        } else {
            if (!ShowInputQuery(Tr("IDS_73", "Import from on-line URL"), Tr("IDS_74", "Type URL to import:"), url,
                                QStringLiteral("Import URL"), this))
                url.clear();
        }
        url = url.trimmed();
        if (url.isEmpty())
            return;
        THttpDownload download;
        // A failed request and an empty reply end alike, before anything has been cleared.
        if (!DownloadURL(url, download) || download.Data.isEmpty()) {
            warn(Tr("IDS_75", "Unable to retrieve specified URL or its content is empty!"));
            return;
        }
        pcMain->setCurrentIndex(0);
        NewProject();
        FProject->LoadFromString(DecodeHTMLPage(download.Data));
        break;
    }
    default:
        return;
    }
    // Imported tags count as unsaved, so Export is enabled and the next New, Load or Import asks
    // first.
    FFileChanged = true;
    ProjectToFields();
    ShowTagCount();
    UpdateCommandStates();
}

// Settles the encoding first, then takes over the check marks, and only then asks the project for
// its text, so that both can shape the result. The question about encoding comes up only if the
// project has special symbols; otherwise encoding is switched off, whatever an earlier run chose.
void TfrmMetaTagGenerator::Generate()
{
    if (FProject->HasSpecialSymbols()) {
        const auto answer = ask(Tr("IDS_77", "The metadata contains special symbols. Would you like to encode them?"),
                                QMessageBox::Yes | QMessageBox::No);
        FProject->SetEncode(answer == QMessageBox::Yes);
    } else {
        FProject->SetEncode(false);
    }
    // Bounded by both counts, so neither a missing row nor a missing tag is touched if the two
    // ever differ.
    for (int r = 0; r < FGenerateModel->rowCount() && r < FProject->Count(); ++r)
        FProject->Tags(r)->Generated = FGenerateModel->item(r, 0)->checkState() == Qt::Checked;
    memResults->setPlainText(FProject->GetContent());
    UpdateCommandStates();
}

void TfrmMetaTagGenerator::CopyMetaToClip()
{
    QGuiApplication::clipboard()->setText(FProject->GetContent());
}

void TfrmMetaTagGenerator::CopyHTMLToClip()
{
    // Wraps the tag text in a minimal page with an empty body. Nothing is put between the text and
    // the closing head tag, so a line break there has to come from GetContent.
    QGuiApplication::clipboard()->setText(QStringLiteral("<html>\r\n<head>\r\n") + FProject->GetContent()
                                          + QStringLiteral("</head>\r\n<body></body>\r\n</html>"));
}

// ------------------------------------------------------------- insert

int TfrmMetaTagGenerator::FindInsertItem(const QString &APath) const
{
    // File names are compared without regard to case but folders exactly: Index.htm matches
    // index.htm in the same folder, while the same name under a folder spelled differently
    // doesn't. The result is the row, or -1 for none.
    const QFileInfo want(APath);
    for (int r = 0; r < FInsertModel->rowCount(); ++r) {
        const QFileInfo have(FInsertModel->item(r, 0)->data(kPathRole).toString());
        if (have.fileName().compare(want.fileName(), Qt::CaseInsensitive) == 0
            && have.absolutePath() == want.absolutePath())
            return r;
    }
    return -1;
}

void TfrmMetaTagGenerator::AddFiles(const QStringList &AFiles)
{
    if (AFiles.isEmpty() || FindInsertItem(AFiles.first()) >= 0)
        return;
    for (const QString &file : AFiles) {
        const QFileInfo info(file);
        auto *name = new QStandardItem(style()->standardIcon(QStyle::SP_FileIcon), info.fileName());
        // The absolute path keeps the row valid if the working directory changes before the
        // insertion.
        name->setData(info.absoluteFilePath(), kPathRole);
        name->setData(false, kFolderRole);
        FInsertModel->appendRow({name, new QStandardItem(info.absolutePath())});
    }
    UpdateCommandStates();
}

// Adds a single row for the folder itself. Its files are looked up when the insertion runs, so
// what the folder holds at that moment counts, not what it held when added. An empty name, as from
// a cancelled dialog, and a folder already listed are ignored.
void TfrmMetaTagGenerator::AddFolder(const QString &AFolder)
{
    if (AFolder.isEmpty() || FindInsertItem(AFolder) >= 0)
        return;
    const QFileInfo info(AFolder);
    auto *name = new QStandardItem(style()->standardIcon(QStyle::SP_DirIcon), info.fileName());
    name->setData(info.absoluteFilePath(), kPathRole);
    name->setData(true, kFolderRole);
    FInsertModel->appendRow({name, new QStandardItem(info.absolutePath())});
    UpdateCommandStates();
}

void TfrmMetaTagGenerator::insertInto(TMetaProj *AProject, const QString &AFile, QStringList &ALog)
{
    static const char *const keys[] = {"IDS_109", "IDS_110", "IDS_111", "IDS_112"};
    // The result is an index into the four messages, so it is clamped to 0 to 3: -1 would read as
    // 0 and 7 as 3. A result of 2 picks IDS_111.
    const int result = qBound(0, AProject->InsertInHTMLFile(AFile), 3);
    const QString format = InsertLogFormat(result);
    // The built-in format is the fallback for a missing translation and is used directly when
    // there is no FLang. Each call adds exactly one line, with the file name filled in.
    ALog.append((FLang ? FLang->Tr(QString::fromLatin1(keys[result]), format) : format).arg(AFile));
}

// Runs the given project over every row, one log line per file, and returns the lines after
// showing them. The project is a parameter so that Insert can use the form's own and
// InsertFromFile a temporary one. The rows stay in the list, so the run can be repeated.
QStringList TfrmMetaTagGenerator::InsertIntoFiles(TMetaProj *AProject)
{
    QStringList log;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (int r = 0; r < FInsertModel->rowCount(); ++r) {
        const QStandardItem *item = FInsertModel->item(r, 0);
        const QString path = item->data(kPathRole).toString();
        if (item->data(kFolderRole).toBool()) {
            for (const QString &file : InsertFolderFiles(path))
                insertInto(AProject, file, log);
        } else {
            insertInto(AProject, path, log);
        }
    }
    // Override cursors are stacked, so this must match the one set above. It comes before the log,
    // or the modal dialog would show the wait cursor.
    QApplication::restoreOverrideCursor();
    ShowInsertLog(log.join(QLatin1Char('\n')));
    return log;
}

void TfrmMetaTagGenerator::InsertFromFile()
{
    QString text, error;
    if (!chooseHTMLPage(text, error)) {
        if (!error.isEmpty())
            warn(error);
        return;
    }
    // A local project without an OnChanged hook: the page's tags go into the listed files while
    // the form's own project, fields and modified flag stay untouched. For this reason the command
    // doesn't need any tags in the form.
    TMetaProj project;
    project.UseDC = false;
    project.LoadFromString(text);
    InsertIntoFiles(&project);
}

// False has two meanings that callers tell apart by AError: empty when the user cancelled, which
// they pass over silently, and filled when the file couldn't be opened, which they report. AText
// is set only on success.
bool TfrmMetaTagGenerator::chooseHTMLPage(QString &AText, QString &AError)
{
    AError.clear();
    const QString name = vx::gui::pickOpenFiles(this, QString(), QString(), kHTMLFilter, false).value(0);
    if (name.isEmpty())
        return false;
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) {
        AError = f.errorString();
        return false;
    }
    AText = DecodeHTMLPage(f.readAll());
    return true;
}

// The hook comes first and so gets the log in scheduled mode too. Without it, scheduled mode shows
// nothing, because a modal dialog would wait for a user.
void TfrmMetaTagGenerator::ShowInsertLog(const QString &AText)
{
    if (Prompts.InsertLog) {
        Prompts.InsertLog(AText);
        return;
    }
    if (ScheduledMode)
        return;
    TfrmInsertLog dialog(AText, this);
    dialog.exec();
}

void TfrmMetaTagGenerator::EditHTML()
{
    const QModelIndex current = lvInsert->currentIndex();
    if (!current.isValid())
        return;
    const QString file = current.siblingAtColumn(0).data(kPathRole).toString();
    // The command's state is refreshed only on certain events, so the file may have disappeared
    // since; folders are turned away here too.
    if (!QFileInfo(file).isFile())
        return;
    THTMLEditorRequest request;
    // Source and target are the same local path, so the editor is asked to work on the listed file
    // itself, with the head tags as the thing to fix.
    request.LocalFile = file;
    request.RemoteFile = file;
    request.IsRemote = false;
    request.FixAction = faHeadTags;
    Tools::ShowHTMLEditor(request);
}
