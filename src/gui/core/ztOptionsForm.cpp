/*
 * Shows the program's settings on eleven pages and writes them back when the user clicks OK. The
 * constructor builds the pages and connects the controls, FillControls copies the settings into
 * them, and StoreValues copies them back. Ratings and sounds are edited in working copies,
 * FTempRating and FTempSounds, because their controls show only one item at a time. UpdateControls
 * derives the enabled states from the current control values, so handlers call it after a change.
 * A new projects folder is dealt with last, as it may close the open project and move files.
 */
#include "core/ztOptionsForm.h"

#include "core/ztProjectFiles.h"

#include "core/AppInfo.h"
#include "core/FormPlacement.h"
#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztHelp.h"
#include "core/ztMainFormIntf.h"
#include "core/ztOptions.h"
#include "core/ztOptionsHelpers.h"
#include "core/ztProjectFiles.h"
#include "core/ztProjectsFolder.h"
#include "core/ztServiceAddresses.h"
#include "core/ztStyles.h"
#include "core/ztTemplates.h"
#include "core/ztUtils.h"
#include "core/ztUtilsExt.h"
#include "platform/Errors.h"
#include "platform/Settings.h"

#include "ui_ztOptionsAdvanced.h"
#include "ui_ztOptionsBacklinks.h"
#include "ui_ztOptionsForm.h"
#include "ui_ztOptionsGeneral.h"
#include "ui_ztOptionsNetwork.h"
#include "ui_ztOptionsPrograms.h"
#include "ui_ztOptionsProjects.h"
#include "ui_ztOptionsProxies.h"
#include "ui_ztOptionsRatings.h"
#include "ui_ztOptionsReports.h"
#include "ui_ztOptionsServices.h"
#include "ui_ztOptionsSound.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLineEdit>
#include <QHeaderView>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QUrl>

namespace {

// The callback sits inside a function, so it is built on first use and can be registered from
// another file's start-up code, whatever order globals are built in.
TRatingItemInitializer &ratingInitializer()
{
    static TRatingItemInitializer proc;
    return proc;
}

// An empty path stays empty, so that a missing folder does not turn into the root "/". "/a"
// becomes "/a/", and "/a/" stays as it is.
QString withSlash(const QString &path)
{
    return path.isEmpty() || path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

// Page captions and help topics, in page order.
struct PageInfo {
    // Also the key under which the page's caption is looked up in the language table.
    const char *name;
    // The English caption, used when no table has the key.
    const char *caption;
    // The number handed to ShowHelpContext when help is asked for on this page.
    int helpContext;
};
// The position in this table is the page number. It has to match the order of the addPage calls in
// the constructor, because the list row, the stacked page and the help topic are all found with
// the same index.
constexpr PageInfo kPages[TfrmOptions::PageCount] = {
    {"tsGeneral", "General", 13},       {"tsProjects", "Projects", 0},
    {"tsAdvanced", "Advanced", 12},     {"tsNetwork", "Network", 14},
    {"tsRatings", "Ratings", 92},       {"tsBacklinks", "Backlinks", 0},
    {"tsSound", "Sound", 0},            {"tsProxies", "Proxy Servers", 0},
    {"tsExternal", "External Programs", 0}, {"tsReports", "Reports", 0},
    {"tsServices", "Service Addresses", 0},
};

// The position of the direct entry in both connection type boxes. The box index itself is what
// gets stored as the proxy type, so reordering the entries would change the meaning of stored
// settings.
constexpr int kDirectConnection = 0;

} // namespace

// The function registered here is run by FillRatings on the groups and checks of the tree. Setting
// it later has no effect on a tree that is already filled.
void SetRatingItemInitializer(TRatingItemInitializer AProc)
{
    ratingInitializer() = std::move(AProc);
}

// ---- The dialog's prompts ------------------------------------------------------

std::function<QString(QWidget *, const QString &)> TfrmOptions::ChooseFolder;
// The last argument chooses a save dialog (true) or an open dialog (false). Callers take an empty
// answer as cancelled.
std::function<QString(QWidget *, const QString &, const QString &, bool)> TfrmOptions::ChooseFile;
std::function<TfrmOptions::TMoveAnswer(QWidget *, const QString &, const QString &, const QString &,
                                       const QString &)>
    TfrmOptions::AskMoveFolder;
std::function<void(QWidget *, const QString &)> TfrmOptions::ShowWarning;

// The constructor calls this while ChooseFolder is empty, and it sets all four prompts. Code that
// supplies its own prompts therefore has to set ChooseFolder as well, or call this first;
// otherwise the first dialog overwrites them.
void TfrmOptions::RestoreDefaultPrompts()
{
    ChooseFolder = [](QWidget *parent, const QString &start) {
        return QFileDialog::getExistingDirectory(parent, QString(), start);
    };
    ChooseFile = [](QWidget *parent, const QString &start, const QString &filter, bool save) {
        return save ? QFileDialog::getSaveFileName(parent, QString(), start, filter)
                    : QFileDialog::getOpenFileName(parent, QString(), start, filter);
    };
    AskMoveFolder = [](QWidget *parent, const QString &title, const QString &text,
                       const QString &move, const QString &dontMove) {
        QMessageBox box(QMessageBox::Question, QString::fromLatin1(vx::kProductTitle), title,
                        QMessageBox::NoButton, parent);
        box.setInformativeText(text);
        QPushButton *bMove = box.addButton(move, QMessageBox::AcceptRole);
        QPushButton *bKeep = box.addButton(dontMove, QMessageBox::DestructiveRole);
        box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(bMove);
        box.exec();
        // The answer is found by comparing button pointers, so it does not depend on the
        // translated button texts. Anything other than the two named buttons, such as closing the
        // box, counts as Cancel.
        if (box.clickedButton() == bMove)
            return TMoveAnswer::Move;
        if (box.clickedButton() == bKeep)
            return TMoveAnswer::DontMove;
        return TMoveAnswer::Cancel;
    };
    ShowWarning = [](QWidget *parent, const QString &text) {
        QMessageBox::warning(parent, QString::fromLatin1(vx::kProductTitle), text);
    };
}

// ---- The "Ratings" tree ----------------------------------------------------------

class TfrmOptions::TRatingsModel : public QAbstractItemModel
{
public:
    // A model of two levels, groups with their checks below. Each index carries a pointer to its
    // TsviValueItem, so indexes are good only as long as the tree lives.
    TRatingsModel(TfrmOptions *form) : QAbstractItemModel(form), m_form(form) {}

    // The reset makes the view drop its indexes. Call it with null before the shown tree is
    // destroyed, or the view would keep pointers into freed items.
    void setTree(TSiteAnalysisItem *tree)
    {
        beginResetModel();
        m_tree = tree;
        endResetModel();
    }

    // Gives null for an invalid index, which the callers use as "nothing selected".
    TsviValueItem *item(const QModelIndex &index) const
    {
        return index.isValid() ? static_cast<TsviValueItem *>(index.internalPointer()) : nullptr;
    }

    // Announces the item's whole row, columns 0 to 2, so that importance and weight are both drawn
    // again.
    void itemChanged(TsviValueItem *item)
    {
        const QModelIndex i = indexOf(item, 0);
        emit dataChanged(i, indexOf(item, 2));
    }

    // The row is the item's position among its siblings, which is the same row index() gave out
    // for it. Qt compares indexes by row, column and pointer, so the two must agree.
    QModelIndex indexOf(TsviValueItem *item, int column) const
    {
        return item ? createIndex(item->Index(), column, item) : QModelIndex();
    }

    QModelIndex index(int row, int column, const QModelIndex &parent) const override
    {
        if (!m_tree || column < 0 || column > 2 || row < 0)
            return {};
        // An invalid parent stands for the top level, whose rows are the groups.
        const TsviValueItems *items =
            parent.isValid() ? item(parent)->SubItems() : m_tree->Items();
        // A parent that has a parent itself is a check, and checks have no rows below them.
        if (parent.isValid() && parent.parent().isValid())
            return {};
        if (row >= items->Count())
            return {};
        return createIndex(row, column, items->Items(row));
    }

    QModelIndex parent(const QModelIndex &child) const override
    {
        TsviValueItem *i = item(child);
        // Groups sit at level 0 and have no parent index.
        if (!i || i->Level() == 0)
            return {};
        return indexOf(i->ParentItem(), 0);
    }

    int rowCount(const QModelIndex &parent) const override
    {
        // By Qt's convention only column 0 has children; without this test each cell of a group
        // row would claim the checks.
        if (!m_tree || parent.column() > 0)
            return 0;
        if (!parent.isValid())
            return m_tree->Items()->Count();
        TsviValueItem *i = item(parent);
        return i->Level() == 0 ? i->SubItems()->Count() : 0;
    }

    int columnCount(const QModelIndex &) const override { return 3; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        switch (section) {
        case 0: return m_form->Tr("colElement", QStringLiteral("Element"));
        case 1: return m_form->Tr("colImportance", QStringLiteral("Importance"));
        default: return m_form->Tr("colWeight", QStringLiteral("Weight"));
        }
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // An invalid index has no item and gets no flags. Groups can be seen and opened but not
        // selected, since they have no weight or importance to edit.
        TsviValueItem *i = item(index);
        if (!i)
            return Qt::NoItemFlags;
        // Group rows only carry their checks.
        return i->Level() == 0 ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        TsviValueItem *i = item(index);
        if (!i)
            return {};
        const bool group = i->Level() == 0;
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return text(i, index.column());
        case Qt::BackgroundRole:
            // The light background is fixed, so the black text below is fixed too; the text colour
            // of a dark theme would be hard to read on it.
            return group ? QVariant(QColor(242, 244, 249)) : QVariant();
        case Qt::ForegroundRole:
            return group ? QVariant(QColor(Qt::black)) : QVariant();
        case Qt::TextAlignmentRole:
            return index.column() == 2 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
        default:
            return {};
        }
    }

    // The constructor also fills the importance box from this function, so that entry 0, 1 or 2 of
    // the box is the importance value itself.
    QString importanceName(int importance) const
    {
        switch (importance) {
        case 0: return m_form->Tr("strsLessImportant", QStringLiteral("Less Important"));
        case 1: return m_form->Tr("strsImportant", QStringLiteral("Important"));
        case 2: return m_form->Tr("strsVeryImportant", QStringLiteral("Very Important"));
        default: return m_form->Tr("strsUnknown", QStringLiteral("Unknown"));
        }
    }

private:
    QString text(TsviValueItem *i, int column) const
    {
        if (column == 0) {
            // An item without a title shows its ID. A check with a group index other than 0 gets
            // its category in front: category "Links" and title "Count" give "Links: Count".
            QString title = i->Title.isEmpty() ? QString::number(i->ID) : i->Title;
            if (i->Level() > 0 && i->GroupIndex != 0 && !i->Category.isEmpty())
                title = i->Category + QStringLiteral(": ") + title;
            return title;
        }
        // Group rows stay blank in the importance and weight columns.
        if (i->Level() == 0)
            return {};
        if (column == 1)
            return importanceName(i->Importance);
        return QStringLiteral("%1 %").arg(i->Weight);
    }

    // Supplies the translations for the headers and importance names.
    TfrmOptions *m_form;
    // Not owned. It points to the dialog's FTempRating, or is null while that tree is being
    // replaced.
    TSiteAnalysisItem *m_tree = nullptr;
};

// ---- The pages -------------------------------------------------------------------

struct TfrmOptions::Pages {
    // The dialog frame with the page list, the page stack and the buttons; the other forms are set
    // up on widgets inside its stack.
    Ui::TfrmOptions frame;
    Ui::tsGeneral general;
    Ui::tsProjects projects;
    Ui::tsAdvanced advanced;
    Ui::tsNetwork network;
    Ui::tsRatings ratings;
    Ui::tsBacklinks backlinks;
    Ui::tsSound sound;
    Ui::tsProxies proxies;
    Ui::tsExternal external;
    Ui::tsReports reports;
    Ui::tsServices services;
    // The file extensions of the Advanced page, one per row. A tick marks an extension as valid,
    // while an unticked one is only known. The dialog owns the model as its parent.
    QStandardItemModel *webFiles = nullptr;
};

// Builds and connects everything but loads no settings: FillControls has to follow before the
// dialog is shown. Signals that fire while the pages are built reach slots connected so far, so
// the order of filling and connecting matters.
TfrmOptions::TfrmOptions(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Pages>()), FTempRating(std::make_unique<TSiteAnalysisItem>())
{
    if (!ChooseFolder)
        RestoreDefaultPrompts();
    ui->frame.setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Pages get their index in the stack from the order of these calls, which must be the order of
    // kPages.
    auto addPage = [this](auto &page) {
        auto *w = new QWidget(ui->frame.pcOptions);
        page.setupUi(w);
        ui->frame.pcOptions->addWidget(w);
    };
    addPage(ui->general);
    addPage(ui->projects);
    addPage(ui->advanced);
    addPage(ui->network);
    addPage(ui->ratings);
    addPage(ui->backlinks);
    addPage(ui->sound);
    addPage(ui->proxies);
    addPage(ui->external);
    addPage(ui->reports);
    addPage(ui->services);

    FPageList = new QStringListModel(this);
    ui->frame.lvPages->setModel(FPageList);
    // Comes after the pages are set up, because Apply reaches only widgets that exist by then.
    FLang = new TFormLang(this, QStringLiteral("TfrmOptions"));
    FLang->Apply();
    // Fills the page list. The model for the sound events is made further down, so a second call
    // near the end fills that one.
    RetranslatePageList();
    connect(FLang, &TFormLang::LanguageApplied, this, &TfrmOptions::RetranslatePageList);
    // A view gets a new selection model when its model is set, so this connection, like the others
    // to a selection model below, has to follow setModel.
    connect(ui->frame.lvPages->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    SetActivePage(current.row());
            });

    // General
    ui->general.cbTheme->addItems(VisualStyleNames());

    // Advanced
    ui->webFiles = new QStandardItemModel(this);
    ui->advanced.chklHTMLTypes->setModel(ui->webFiles);
    connect(ui->advanced.chklHTMLTypes->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TfrmOptions::UpdateControls);
    connect(ui->advanced.edtNew, &QLineEdit::textChanged, this, &TfrmOptions::UpdateControls);
    connect(ui->advanced.btnAdd, &QPushButton::clicked, this, &TfrmOptions::btnAddClick);
    connect(ui->advanced.btnReplace, &QPushButton::clicked, this, &TfrmOptions::btnReplaceClick);
    connect(ui->advanced.btnDelete, &QPushButton::clicked, this, &TfrmOptions::btnDeleteClick);
    connect(ui->advanced.chkVisitHomePage, &QCheckBox::toggled, this, &TfrmOptions::UpdateControls);
    // The box is editable, so these are suggestions: FillControls can show an agent that is not
    // among them.
    ui->advanced.cbUserAgent->addItems(UserAgents);

    // Network
    connect(ui->network.cbFTPConnectionType, &QComboBox::currentIndexChanged, this, &TfrmOptions::UpdateControls);
    connect(ui->network.cbHTTPConnectionType, &QComboBox::currentIndexChanged, this, &TfrmOptions::UpdateControls);
    connect(ui->network.btnWinEinlesen, &QPushButton::clicked, this, &TfrmOptions::btnWinEinlesenClick);

    // Ratings
    FRatings = new TRatingsModel(this);
    ui->ratings.vtAnalysis->setModel(FRatings);
    // The first column takes the spare width, while the other two keep fixed sizes.
    ui->ratings.vtAnalysis->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    ui->ratings.vtAnalysis->header()->setStretchLastSection(false);
    ui->ratings.vtAnalysis->header()->resizeSection(1, 130);
    ui->ratings.vtAnalysis->header()->resizeSection(2, 70);
    connect(ui->ratings.vtAnalysis->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TfrmOptions::RatingSelected);
    // The entries are added before the box is connected to RatingEdited, because adding the first
    // one already changes the current index.
    for (int i = 0; i < 3; ++i)
        ui->ratings.cbImportance->addItem(FRatings->importanceName(i));
    connect(ui->ratings.cbImportance, &QComboBox::currentIndexChanged, this, &TfrmOptions::RatingEdited);
    connect(ui->ratings.trWeight, &QSlider::valueChanged, this, &TfrmOptions::RatingEdited);

    // Backlinks
    connect(ui->backlinks.chkUseSEOmoz, &QCheckBox::toggled, this, &TfrmOptions::UpdateControls);
    connect(ui->backlinks.chkUseBlekko, &QCheckBox::toggled, this, &TfrmOptions::UpdateControls);
    // The link is hidden when no address is set for it.
    ui->backlinks.lblMozscapeLink->setVisible(!g_LinkMetricsSignupURL.isEmpty());
    connect(ui->backlinks.lblMozscapeLink, &QLabel::linkActivated, this,
            [](const QString &) { QDesktopServices::openUrl(QUrl(g_LinkMetricsSignupURL)); });

    // Sound
    FEvents = new QStringListModel(this);
    ui->sound.lbEvents->setModel(FEvents);
    connect(ui->sound.lbEvents->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TfrmOptions::FillSoundList);
    connect(ui->sound.cbSound, &QComboBox::currentIndexChanged, this, &TfrmOptions::SoundChosen);
    connect(ui->sound.chkSoundDisabled, &QCheckBox::toggled, this, &TfrmOptions::UpdateControls);
    connect(ui->sound.btnBrowseSound, &QPushButton::clicked, this, &TfrmOptions::btnBrowseSoundClick);
    connect(ui->sound.btnTestSound, &QPushButton::clicked, this, &TfrmOptions::btnTestSoundClick);

    // Proxy servers
    connect(ui->proxies.chkProxyActivate, &QCheckBox::toggled, this, &TfrmOptions::UpdateControls);
    connect(ui->proxies.memProxies, &QPlainTextEdit::textChanged, this, &TfrmOptions::UpdateControls);
    connect(ui->proxies.btnSaveProxies, &QPushButton::clicked, this, &TfrmOptions::btnSaveProxiesClick);
    connect(ui->proxies.btnLoadProxies, &QPushButton::clicked, this, &TfrmOptions::btnLoadProxiesClick);
    ui->proxies.lblProxyProvider->setVisible(!g_ProxyProviderURL.isEmpty());
    connect(ui->proxies.lblProxyProvider, &QLabel::linkActivated, this,
            [](const QString &) { QDesktopServices::openUrl(QUrl(g_ProxyProviderURL)); });

    // External programs
    connect(ui->external.btnSelectEditor, &QPushButton::clicked, this, [this] { SelectProgram(true); });
    connect(ui->external.btnSelectBrowser, &QPushButton::clicked, this, [this] { SelectProgram(false); });

    // Reports
    ui->reports.cbPDFCommonFontName->addItems(QFontDatabase::families());

    // Buttons
    connect(ui->frame.btnOK, &QPushButton::clicked, this, &TfrmOptions::btnOKClick);
    connect(ui->frame.btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The page is looked up when help is asked for, so the button and the keyboard shortcut both
    // follow the page now shown.
    auto help = [this] { ShowHelpContext(kPages[ActivePage()].helpContext); };
    connect(ui->frame.btnHelp, &QPushButton::clicked, this, help);
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this, help);
    connect(ui->frame.btnRestoreDefaults, &QPushButton::clicked, this, &TfrmOptions::RestoreDefaults);
    connect(ui->projects.btnOpen, &QPushButton::clicked, this, &TfrmOptions::btnOpenClick);

    // Run again because FEvents exists now; this call gives the Sound page its event names.
    RetranslatePageList();
    SetActivePage(0);
    // Done last, when the pages and their sizes are in place. done() saves the placement under the
    // same name.
    LoadFormPlacement(this, QStringLiteral("TfrmOptions"));
}

TfrmOptions::~TfrmOptions() = default;

QString TfrmOptions::Tr(const char *key, const QString &fallback) const
{
    return FLang->Tr(QString::fromLatin1(key), fallback);
}

// Finds the field by its object name: an address named "Foo" belongs to the line edit "edtFoo" on
// the services page. FillControls and StoreValues use the result without a null test, so each
// entry of ServiceAddresses() needs such a field.
QLineEdit *TfrmOptions::serviceField(const char *AName) const
{
    return ui->frame.pcOptions->widget(pgServices)->findChild<QLineEdit *>(QStringLiteral("edt") + QLatin1String(AName));
}

QAbstractItemModel *TfrmOptions::RatingsModel() const
{
    return FRatings;
}

// Sets the captions again in the current language without moving the user to another page or sound
// event.
void TfrmOptions::RetranslatePageList()
{
    QStringList captions;
    for (const PageInfo &p : kPages)
        captions << Tr(p.name, QString::fromLatin1(p.caption));
    // Taken from the page stack and not from the list, because setStringList resets the list model
    // and so loses its current row.
    const int current = ActivePage();
    FPageList->setStringList(captions);
    ui->frame.lvPages->setCurrentIndex(FPageList->index(current));
    if (FEvents) {
        // Remembered for the same reason; after the reset the same row is made current again.
        const QModelIndex event = ui->sound.lbEvents->currentIndex();
        // The order is the index into FTempSounds and g_Sounds, so moving a line would give stored
        // sounds to other events.
        FEvents->setStringList({Tr("strSPROGRAM_START", QStringLiteral("Program start")),
                                Tr("strSPROGRAM_END", QStringLiteral("Program end")),
                                Tr("strSANALYS_END", QStringLiteral("Analysis complete")),
                                Tr("strSRANKING_END", QStringLiteral("Ranking complete")),
                                Tr("strSSUBMISSION_END", QStringLiteral("Submission complete"))});
        if (event.isValid())
            ui->sound.lbEvents->setCurrentIndex(FEvents->index(event.row()));
    }
}

int TfrmOptions::ActivePage() const
{
    // An empty stack reports -1; turning that into 0 keeps the index fit for kPages.
    return qMax(0, ui->frame.pcOptions->currentIndex());
}

void TfrmOptions::SetActivePage(int APage)
{
    // A page number outside 0 to PageCount - 1 shows the first page.
    if (APage < 0 || APage >= PageCount)
        APage = 0;
    ui->frame.pcOptions->setCurrentIndex(APage);
    // Selecting the row calls this method again through the list's signal. By then the row
    // matches, so the second call ends here.
    if (ui->frame.lvPages->currentIndex().row() != APage)
        ui->frame.lvPages->setCurrentIndex(FPageList->index(APage));
}

// Puts the focus on the page list, so the arrow keys change pages as soon as the dialog opens.
void TfrmOptions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui->frame.lvPages->setFocus();
}

// Both accept() and reject() come through here, so the placement is kept on OK and on Cancel.
void TfrmOptions::done(int r)
{
    SaveFormPlacement(this, QStringLiteral("TfrmOptions"));
    QDialog::done(r);
}

// ---- Opening -------------------------------------------------------------------

namespace {
// A setting that cannot be shown leaves its control as the form has it.
template <class F>
void guarded(F &&fill)
{
    // An exception skips only the rest of the block it came from. That is why FillControls is cut
    // into several blocks: the later ones still run.
    try {
        fill();
    } catch (...) {
    }
}

// A stored type the box has no entry for falls back to a direct connection: with three entries, 2
// selects the third, while 3 or -1 select entry 0.
void setProxyKind(QComboBox *box, int kind)
{
    box->setCurrentIndex(kind >= 0 && kind < box->count() ? kind : kDirectConnection);
}
} // namespace

// Copies the settings into the controls. Many of these changes already trigger UpdateControls
// while the rest is still unset; the call at the end is the one that leaves the enabled states
// right.
void TfrmOptions::FillControls()
{
    guarded([&] {
        // Languages are numbered from 1 and box entries from 0, so language 3 selects entry 2.
        // Numbers outside 1 to 4 select the first entry.
        ui->general.cbLanguage->setCurrentIndex(g_Language >= 1 && g_Language <= 4 ? g_Language - 1 : 0);
    });
    // The known extensions make up the rows, and the valid ones decide which are ticked.
    guarded([&] { FillWebFiles(LoadKnownHTMLExtensions(), g_ValidHTMLExtensions); });
    guarded([&] {
        setProxyKind(ui->network.cbHTTPConnectionType, g_HTTPProxyType);
        ui->network.edHTTPProxyServer->setText(g_HTTPProxy);
        ui->network.edHTTPProxyPort->setText(g_HTTPProxyPort);
        ui->network.edHTTPProxyUser->setText(g_HTTPProxyUserName);
        ui->network.edHTTPProxyPassword->setText(g_HTTPProxyPassword);
        setProxyKind(ui->network.cbFTPConnectionType, g_FTPProxyType);
        ui->network.edFTPProxyServer->setText(g_FTPProxy);
        ui->network.edFTPProxyPort->setText(g_FTPProxyPort);
        ui->network.edFTPProxyUser->setText(g_FTPProxyUserName);
        ui->network.edFTPProxyPassword->setText(g_FTPProxyPassword);
        ui->projects.edtDocumentsPath->setText(g_DocumentsPath);
        ui->general.ckbReopenLast->setChecked(g_OpenLastProject);
        ui->general.chkAutoQuickRating->setChecked(g_AutoRunQuickRating);
        ui->advanced.seMaxThreads->setValue(g_MaxThreads);
        ui->advanced.seTimeout->setValue(g_Timeout);
        ui->advanced.chkVisitHomePage->setChecked(g_VisitHomePage);
        // The settings hold a thousand times what the delay fields show: 20000 appears as 20.
        // StoreValues multiplies by 1000 again.
        ui->advanced.seMinDelayHome->setValue(g_MinDelayHome / 1000);
        ui->advanced.seMaxDelayHome->setValue(g_MaxDelayHome / 1000);
        ui->advanced.seMinDelayQuery->setValue(g_MinDelayQuery / 1000);
        ui->advanced.seMaxDelayQuery->setValue(g_MaxDelayQuery / 1000);
        ui->advanced.cbUserAgent->setCurrentText(g_UserAgent);
        // Shows the start of a long agent text rather than its end.
        ui->advanced.cbUserAgent->lineEdit()->setCursorPosition(0);
        ui->advanced.chkUserRandomUserAgent->setChecked(g_UserRandomUserAgent);
    });
    guarded([&] {
        // The model has to let go of the old tree before the next line destroys it.
        FRatings->setTree(nullptr);
        FTempRating = std::make_unique<TSiteAnalysisItem>();
        // The items are assigned to a tree of the dialog's own, so edits go there and reach
        // DefaultAnalysisItem only in StoreValues.
        if (DefaultAnalysisItem)
            FTempRating->Items()->Assign(DefaultAnalysisItem->Items());
        FTempRating->Initialize();
        FTempRating->UpdateRating();
        // True keeps the weights and importance just loaded when the registered callback has
        // filled in the items.
        FillRatings(true);
    });
    guarded([&] { ui->advanced.edtDelimiters->setText(CharSetToString(WordDelimiters)); });
    guarded([&] {
        for (const TServiceAddress &a : ServiceAddresses())
            serviceField(a.Name)->setText(*a.Setting);
    });
    guarded([&] {
        ui->backlinks.chkUseSEOmoz->setChecked(g_UseSEOmoz);
        ui->backlinks.chkUseBlekko->setChecked(g_UseOwnSeoMoz);
        ui->backlinks.edtBlekkoUser->setText(g_SeoMozUser);
        ui->backlinks.edtBlekkoPassword->setText(g_seoMozPassword);
        ui->backlinks.seMaxLinks->setValue(MaxBacklinks);
        // A working copy; the setting itself changes only in StoreValues.
        FTempSounds = g_Sounds;
        // Adds empty entries until each event has one. With five events and two stored sounds,
        // three are added, so the row of an event can be used as an index.
        while (FTempSounds.size() < FEvents->rowCount())
            FTempSounds << QString();
        ui->sound.chkSoundDisabled->setChecked(g_SoundsDisabled);
        ui->sound.lbEvents->setCurrentIndex(FEvents->index(0));
        // Called outright because selecting event 0 sends no signal when it is already current,
        // and the list would then still show older sounds.
        FillSoundList();
        ui->proxies.chkProxyActivate->setChecked(g_ProxyActivate);
        ui->proxies.chkProxyRandomize->setChecked(g_ProxyRandomize);
        ui->proxies.seMaxProxyQueries->setValue(g_ProxyMaxRequests);
        ui->proxies.memProxies->setPlainText(ProxyList.join(QLatin1Char('\n')));
        // A theme name that is not in the list selects the first theme. Letter case is ignored.
        const int theme = ui->general.cbTheme->findText(g_Theme, Qt::MatchFixedString);
        ui->general.cbTheme->setCurrentIndex(qMax(0, theme));
        // A font that is not installed leaves the box without a selection, and StoreValues then
        // stores an empty font name.
        ui->reports.cbPDFCommonFontName->setCurrentIndex(
            ui->reports.cbPDFCommonFontName->findText(g_PDFCommonFontName, Qt::MatchFixedString));
        ui->reports.sePDFCommonFontSize->setValue(g_PDFCommonFontSize);
        ui->reports.sePDFH1FontSize->setValue(g_PDFH1FontSize);
        ui->reports.sePDFH2FontSize->setValue(g_PDFH2FontSize);
        ui->reports.sePDFH3FontSize->setValue(g_PDFH3FontSize);
        ui->reports.sePDFH4FontSize->setValue(g_PDFH4FontSize);
        ui->external.edtHTMLEditor->setText(g_HTMLEditor);
        ui->external.edtHTMLBrowser->setText(g_HTMLBrowser);
    });
    UpdateControls();
}

// Works out the enabled states from scratch and changes no values, so it can be called at any time
// and any number of times once the pages are built.
void TfrmOptions::UpdateControls()
{
    auto &n = ui->network;
    // Any entry but the direct one turns on the server, port and account fields with their labels.
    const bool ftp = n.cbFTPConnectionType->currentIndex() != kDirectConnection;
    for (QWidget *w : {static_cast<QWidget *>(n.edFTPProxyServer), static_cast<QWidget *>(n.edFTPProxyPort),
                       static_cast<QWidget *>(n.edFTPProxyUser), static_cast<QWidget *>(n.edFTPProxyPassword),
                       static_cast<QWidget *>(n.lblFTPProxyServer), static_cast<QWidget *>(n.lblFTPProxyPort),
                       static_cast<QWidget *>(n.lblFTPProxyUser), static_cast<QWidget *>(n.lblFTPProxyPassword)})
        w->setEnabled(ftp);
    const bool http = n.cbHTTPConnectionType->currentIndex() != kDirectConnection;
    for (QWidget *w : {static_cast<QWidget *>(n.edHTTPProxyServer), static_cast<QWidget *>(n.edHTTPProxyPort),
                       static_cast<QWidget *>(n.edHTTPProxyUser), static_cast<QWidget *>(n.edHTTPProxyPassword),
                       static_cast<QWidget *>(n.lblHTTPProxyServer), static_cast<QWidget *>(n.lblHTTPProxyPort),
                       static_cast<QWidget *>(n.lblHTTPProxyUser), static_cast<QWidget *>(n.lblHTTPProxyPassword)})
        w->setEnabled(http);

    auto &a = ui->advanced;
    const bool home = a.chkVisitHomePage->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(a.seMinDelayHome), static_cast<QWidget *>(a.seMaxDelayHome),
                       static_cast<QWidget *>(a.lblDelayHome), static_cast<QWidget *>(a.lblDelayHomeTo)})
        w->setEnabled(home);

    auto &p = ui->proxies;
    const bool proxies = p.chkProxyActivate->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(p.chkProxyRandomize), static_cast<QWidget *>(p.seMaxProxyQueries),
                       static_cast<QWidget *>(p.lblMaxProxyQueries), static_cast<QWidget *>(p.memProxies),
                       static_cast<QWidget *>(p.lblProxies), static_cast<QWidget *>(p.btnLoadProxies)})
        w->setEnabled(proxies);
    // Saving also needs some text in the list, while loading only needs the proxies switched on.
    p.btnSaveProxies->setEnabled(proxies && !p.memProxies->toPlainText().trimmed().isEmpty());

    auto &b = ui->backlinks;
    b.chkUseBlekko->setEnabled(b.chkUseSEOmoz->isChecked());
    // The account fields need both ticks. The second box is itself disabled without the first but
    // keeps its tick, so both have to be tested here.
    const bool own = b.chkUseSEOmoz->isChecked() && b.chkUseBlekko->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(b.edtBlekkoUser), static_cast<QWidget *>(b.edtBlekkoPassword),
                       static_cast<QWidget *>(b.lblBlekkoUser), static_cast<QWidget *>(b.lblBlekkoPassword)})
        w->setEnabled(own);

    auto &s = ui->sound;
    const bool sounds = !s.chkSoundDisabled->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(s.lbEvents), static_cast<QWidget *>(s.lblEvents),
                       static_cast<QWidget *>(s.cbSound), static_cast<QWidget *>(s.lblSound),
                       static_cast<QWidget *>(s.btnBrowseSound)})
        w->setEnabled(sounds);
    // Entry 0 is "(No sound)", so there is something to play only from entry 1 on.
    s.btnTestSound->setEnabled(sounds && s.cbSound->currentIndex() > 0);

    const QModelIndex selected = a.chklHTMLTypes->currentIndex();
    const QString typed = a.edtNew->text().trimmed();
    // The comparison ignores letter case: with "htm" in the list, typing "HTM" leaves both Add and
    // Replace disabled.
    const bool known = !ui->webFiles->findItems(typed, Qt::MatchFixedString).isEmpty();
    a.btnDelete->setEnabled(selected.isValid());
    a.btnAdd->setEnabled(IsValidFileExtension(typed) && !known);
    a.btnReplace->setEnabled(IsValidFileExtension(typed) && !known && selected.isValid());

    auto &r = ui->ratings;
    // With no current row the item is null, and with a group its level is 0; the importance and
    // weight controls are off in both cases.
    TsviValueItem *item = FRatings->item(r.vtAnalysis->currentIndex());
    const bool check = item && item->Level() > 0;
    for (QWidget *w : {static_cast<QWidget *>(r.cbImportance), static_cast<QWidget *>(r.trWeight),
                       static_cast<QWidget *>(r.lblImportance), static_cast<QWidget *>(r.lblWeight),
                       static_cast<QWidget *>(r.lblWeightValue)})
        w->setEnabled(check);
}

// ---- Web files -----------------------------------------------------------------

void TfrmOptions::FillWebFiles(const QStringList &AKnown, const QStringList &AValid)
{
    // Starts from an empty list, so calling it again replaces the rows instead of adding to them.
    ui->webFiles->clear();
    // The rows can be ticked but not edited in place; their texts change only through the Replace
    // button, which checks them first.
    auto add = [this](const QString &text, bool checked) {
        auto *item = new QStandardItem(text);
        item->setCheckable(true);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        item->setEditable(false);
        ui->webFiles->appendRow(item);
    };
    for (const QString &e : AKnown)
        add(e, false);
    for (const QString &e : AValid) {
        if (!IsValidFileExtension(e))
            continue;
        // A valid extension that is already a row is ticked there, and any other is added. Known
        // "htm", "php" with valid "HTM", "asp" gives htm ticked, php unticked and asp ticked, if
        // both valid ones pass the check above.
        const QList<QStandardItem *> found = ui->webFiles->findItems(e, Qt::MatchFixedString);
        if (found.isEmpty())
            add(e, true);
        else
            found.first()->setCheckState(Qt::Checked);
    }
}

// Returns the rows in list order: with false all of them, which are stored as the known
// extensions, and with true just the ticked ones.
QStringList TfrmOptions::WebFiles(bool ACheckedOnly) const
{
    QStringList list;
    for (int i = 0; i < ui->webFiles->rowCount(); ++i) {
        const QStandardItem *item = ui->webFiles->item(i);
        if (!ACheckedOnly || item->checkState() == Qt::Checked)
            list << item->text();
    }
    return list;
}

void TfrmOptions::btnAddClick()
{
    const QString text = ui->advanced.edtNew->text().trimmed();
    // The same conditions that enable the button are tested here again, so the list gains no
    // invalid or double entry even if the slot runs another way.
    if (!IsValidFileExtension(text) || !ui->webFiles->findItems(text, Qt::MatchFixedString).isEmpty())
        return;
    auto *item = new QStandardItem(text);
    item->setCheckable(true);
    // An extension the user adds is taken as valid at once.
    item->setCheckState(Qt::Checked);
    item->setEditable(false);
    ui->webFiles->appendRow(item);
    UpdateControls();
}

void TfrmOptions::btnReplaceClick()
{
    const QString text = ui->advanced.edtNew->text().trimmed();
    const QModelIndex selected = ui->advanced.chklHTMLTypes->currentIndex();
    if (!selected.isValid() || !IsValidFileExtension(text))
        return;
    // Only the text changes; the row keeps its place and its tick.
    ui->webFiles->itemFromIndex(selected)->setText(text);
    UpdateControls();
}

void TfrmOptions::btnDeleteClick()
{
    const QModelIndex selected = ui->advanced.chklHTMLTypes->currentIndex();
    if (selected.isValid())
        ui->webFiles->removeRow(selected.row());
    // Removing a row can leave no current one, so Delete and Replace have to be worked out again.
    UpdateControls();
}

// ---- Ratings -------------------------------------------------------------------

void TfrmOptions::FillRatings(bool AKeepValues)
{
    // The callback may be empty, in which case the items are shown just as they were loaded.
    const TRatingItemInitializer &init = ratingInitializer();
    auto prepare = [&](TsviValueItem *item) {
        if (!init)
            return;
        // Saved before the callback runs, because it may set both. If an item has weight 40 and
        // the callback sets 100, the item ends with 40 when AKeepValues is true and with 100 when
        // it is false.
        const int weight = item->Weight, importance = item->Importance;
        try {
            // An item whose callback throws stays in the tree, and the loop goes on with the next
            // one.
            init(item);
        } catch (...) {
        }
        if (AKeepValues) {
            item->Weight = weight;
            item->Importance = importance;
        }
    };
    TsviValueItems *groups = FTempRating->Items();
    for (int g = 0; g < groups->Count(); ++g) {
        TsviValueItem *group = groups->Items(g);
        prepare(group);
        for (int c = 0; c < group->SubItems()->Count(); ++c)
            prepare(group->SubItems()->Items(c));
    }
    // The tree is given to the model only after all items are prepared, so the view never reads
    // half-filled ones.
    FRatings->setTree(FTempRating.get());
    // The model reset closes all groups, so they are opened again.
    ui->ratings.vtAnalysis->expandAll();
    UpdateControls();
}

// Loads the selected check into the importance box and the weight slider. For a group or no
// selection the controls keep their old values and are merely disabled.
void TfrmOptions::RatingSelected()
{
    TsviValueItem *item = FRatings->item(ui->ratings.vtAnalysis->currentIndex());
    if (item && item->Level() > 0) {
        // Setting the box sends a signal to RatingEdited. Without this flag, going from a check of
        // weight 30 to one of 80 would store the slider's old 30 in the new check before its 80
        // had been read.
        FUpdatingRating = true;
        // An importance outside 0 to 2 leaves the box without a selection.
        ui->ratings.cbImportance->setCurrentIndex(item->Importance >= 0 && item->Importance <= 2 ? item->Importance : -1);
        ui->ratings.trWeight->setValue(item->Weight);
        ui->ratings.lblWeightValue->setText(QStringLiteral("%1 %").arg(item->Weight));
        FUpdatingRating = false;
    }
    UpdateControls();
}

void TfrmOptions::RatingEdited()
{
    // The number beside the slider is updated before the flag is tested, so it follows the slider
    // while RatingSelected loads it too.
    ui->ratings.lblWeightValue->setText(QStringLiteral("%1 %").arg(ui->ratings.trWeight->value()));
    if (FUpdatingRating)
        return;
    TsviValueItem *item = FRatings->item(ui->ratings.vtAnalysis->currentIndex());
    if (!item || item->Level() == 0)
        return;
    // With no entry selected the item keeps its importance, so moving the slider does not replace
    // a value the box could not show.
    if (ui->ratings.cbImportance->currentIndex() >= 0)
        item->Importance = ui->ratings.cbImportance->currentIndex();
    item->Weight = ui->ratings.trWeight->value();
    // The model has no other way to learn that the item was changed directly, and the row would go
    // on showing the old values.
    FRatings->itemChanged(item);
}

// ---- Sounds ----------------------------------------------------------------------

void TfrmOptions::FillSoundList()
{
    // The row is -1 when no event is selected; the box then holds just "(No sound)".
    const int event = ui->sound.lbEvents->currentIndex().row();
    // Clearing and filling the box changes its index several times. The flag keeps SoundChosen
    // from writing those passing values over the stored sound.
    FLoadingSound = true;
    ui->sound.cbSound->clear();
    ui->sound.cbSound->addItem(Tr("strSNOSOUND", QStringLiteral("(No sound)")));
    if (event >= 0 && event < FTempSounds.size()) {
        const QString entry = FTempSounds.at(event).trimmed();
        // An entry without a slash is a bare file name in the media folder. "/snd/a.wav" lists the
        // folder "/snd/" and looks for "a.wav", while "a.wav" is looked for in MediaFolder.
        const bool hasFolder = entry.contains(QLatin1Char('/'));
        FTempSoundDir = withSlash(hasFolder ? QFileInfo(entry).path() : MediaFolder);
        const QStringList files =
            QDir(FTempSoundDir).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        ui->sound.cbSound->addItems(files);
        const QString name = hasFolder ? QFileInfo(entry).fileName() : entry;
        const int at = name.isEmpty() ? -1 : files.indexOf(name);
        // The files start at entry 1, after "(No sound)": for a.wav and b.wav, "b.wav" is found at
        // 1 and selects entry 2. A file that is not found shows as "(No sound)", but FTempSounds
        // keeps its entry until the user picks another.
        ui->sound.cbSound->setCurrentIndex(at < 0 ? 0 : at + 1);
    }
    FLoadingSound = false;
    UpdateControls();
}

// Runs on each index change, also while FillSoundList fills the box; only a change outside that
// filling is stored.
void TfrmOptions::SoundChosen()
{
    UpdateControls();
    if (FLoadingSound)
        return;
    const int event = ui->sound.lbEvents->currentIndex().row();
    if (event < 0 || event >= FTempSounds.size())
        return;
    const int index = ui->sound.cbSound->currentIndex();
    // The first entry stores an empty string. Any other stores the full path, so the sound no
    // longer depends on the media folder being the default.
    FTempSounds[event] = index <= 0 ? QString() : FTempSoundDir + ui->sound.cbSound->currentText();
}

void TfrmOptions::btnBrowseSoundClick()
{
    const int event = ui->sound.lbEvents->currentIndex().row();
    if (event < 0 || event >= FTempSounds.size())
        return;
    // The browser starts in the folder that the sound list now shows.
    const QString file = ChooseFile(this, FTempSoundDir, Tr("strWaveFiles", QStringLiteral("Wave Files (*.wav)")), false);
    if (file.isEmpty())
        return;
    FTempSounds[event] = file;
    // Builds the list again from the chosen file's folder, so its neighbours appear there and the
    // file itself is selected if it is a listed wav.
    FillSoundList();
}

void TfrmOptions::btnTestSoundClick()
{
    if (ui->sound.cbSound->currentIndex() > 0)
        PlaySoundFile(FTempSoundDir + ui->sound.cbSound->currentText());
}

// ---- Proxies, programs, folders ----------------------------------------------------

namespace {
// Both proxy dialogs use this filter, so a list that was saved shows up again when loading.
const char *const kProxyFilter = "Text Files (*.txt *.cfg *.dat);;All Files (*)";
}

void TfrmOptions::btnSaveProxiesClick()
{
    const QString file = ChooseFile(this, QString(), QString::fromLatin1(kProxyFilter), true);
    if (file.isEmpty())
        return;
    // Writes the text as it stands in the field, not the stored list, so edits can be saved to a
    // file before OK is clicked. A failure is shown and the dialog goes on.
    try {
        SaveProxyListFile(file, ui->proxies.memProxies->toPlainText().split(QLatin1Char('\n')));
    } catch (const vx::Error &e) {
        ShowWarning(this, e.message());
    }
}

void TfrmOptions::btnLoadProxiesClick()
{
    const QString file = ChooseFile(this, QString(), QString::fromLatin1(kProxyFilter), false);
    if (file.isEmpty())
        return;
    try {
        // The text is replaced only after the file has been read, so an error leaves the old list
        // in the field. The list becomes a setting only on OK.
        ui->proxies.memProxies->setPlainText(LoadProxyListFile(file).join(QLatin1Char('\n')));
    } catch (const vx::Error &e) {
        ShowWarning(this, e.message());
    }
}

// Serves both the editor and the browser field. A cancelled choice gives an empty name and leaves
// the field alone.
void TfrmOptions::SelectProgram(bool AEditor)
{
    QLineEdit *edit = AEditor ? ui->external.edtHTMLEditor : ui->external.edtHTMLBrowser;
    const QString file = ChooseFile(this, edit->text(), Tr("strPrograms", QStringLiteral("Programs (*)")), false);
    if (!file.isEmpty())
        edit->setText(file);
}

void TfrmOptions::btnOpenClick()
{
    const QString current = ui->projects.edtDocumentsPath->text();
    // The folder dialog starts at the current folder only if that exists; otherwise it gets an
    // empty start path.
    const QString chosen = ChooseFolder(this, QFileInfo(current).isDir() ? current : QString());
    if (!chosen.isEmpty())
        ui->projects.edtDocumentsPath->setText(ProjectsFolderForChoice(chosen));
}

void TfrmOptions::btnWinEinlesenClick()
{
    auto &n = ui->network;
    QString host, port;
    // Fills the HTTP fields from the system's proxy; with no host the connection is set to direct.
    GetIEProxy(QStringLiteral("http"), host, port);
    n.edHTTPProxyServer->setText(host);
    n.edHTTPProxyPort->setText(port);
    if (host.isEmpty())
        n.cbHTTPConnectionType->setCurrentIndex(kDirectConnection);
    GetIEProxy(QStringLiteral("ftp"), host, port);
    n.edFTPProxyServer->setText(host);
    n.edFTPProxyPort->setText(port);
    if (host.isEmpty())
        n.cbFTPConnectionType->setCurrentIndex(kDirectConnection);
    // Without an HTTP proxy there is no account to look up, so the user and password fields stay
    // as they are.
    if (n.edHTTPProxyServer->text().isEmpty())
        return; // the system goes direct
    // A named proxy: its kind, and the account the system's proxy address carries.
    n.cbHTTPConnectionType->setCurrentIndex(1);
    // The lower-case variable is asked first, and the upper-case one only when the first is empty
    // or not set.
    QString value = qEnvironmentVariable("http_proxy");
    if (value.isEmpty())
        value = qEnvironmentVariable("HTTP_PROXY");
    const QUrl url = QUrl::fromUserInput(value.trimmed());
    n.edHTTPProxyUser->setText(url.userName().left(255));
    n.edHTTPProxyPassword->setText(url.password().left(255));
}

// ---- Restore defaults --------------------------------------------------------------

void TfrmOptions::RestoreDefaults()
{
    ui->general.ckbReopenLast->setChecked(true);
    // The list of known extensions is passed empty, so only the defaults remain and all of them
    // are ticked; extensions the user had added leave the list.
    FillWebFiles({}, DefaultHTMLExtensions());
    ui->network.cbHTTPConnectionType->setCurrentIndex(kDirectConnection);
    ui->network.cbFTPConnectionType->setCurrentIndex(kDirectConnection);
    for (QLineEdit *e : {ui->network.edHTTPProxyServer, ui->network.edHTTPProxyPort, ui->network.edHTTPProxyUser,
                         ui->network.edHTTPProxyPassword, ui->network.edFTPProxyServer, ui->network.edFTPProxyPort,
                         ui->network.edFTPProxyUser, ui->network.edFTPProxyPassword})
        e->clear();
    QString documents;
    GetDocumentsFolder(documents);
    ui->projects.edtDocumentsPath->setText(withSlash(documents) + QStringLiteral("Vantrix 11"));
    ui->general.chkAutoQuickRating->setChecked(false);
    ui->advanced.seMaxThreads->setValue(3);
    ui->advanced.seTimeout->setValue(90);
    ui->advanced.seMinDelayHome->setValue(5);
    ui->advanced.seMaxDelayHome->setValue(20);
    ui->advanced.seMinDelayQuery->setValue(10);
    ui->advanced.seMaxDelayQuery->setValue(60);
    ui->advanced.chkVisitHomePage->setChecked(true);
    ui->advanced.cbUserAgent->setCurrentText(UserAgents.value(0));
    ui->advanced.cbUserAgent->lineEdit()->setCursorPosition(0);
    ui->advanced.chkUserRandomUserAgent->setChecked(false);
    ui->general.cbTheme->setCurrentIndex(0);
    // The installed defaults; without them every check weighs 100 at the
    // catalogue's importance.
    FRatings->setTree(nullptr);
    // The defaults are loaded into a separate tree, which takes the place of FTempRating only when
    // it is ready.
    auto installed = std::make_unique<TSiteAnalysisItem>();
    bool haveInstalled = false;
    try {
        const QString file = withSlash(TDM::ShippedDataFolder) + QStringLiteral("DefRating.dat");
        if (QFileInfo::exists(file)) {
            installed->LoadFromFile(file);
            haveInstalled = true;
        }
    } catch (...) {
        // A load that failed part way may have left some items behind, so it starts over with a
        // fresh tree.
        installed = std::make_unique<TSiteAnalysisItem>();
        haveInstalled = false;
    }
    try {
        installed->Initialize();
        installed->UpdateRating();
    } catch (...) {
    }
    // Destroys the old tree, which is why the model was detached from it above.
    FTempRating = std::move(installed);
    // With installed defaults their weights and importance are kept; without them the values set
    // by the callback stand.
    FillRatings(haveInstalled);
    ui->advanced.edtDelimiters->setText(CharSetToString(DefaultWordDelimiters()));
    ui->backlinks.chkUseSEOmoz->setChecked(true);
    ui->sound.chkSoundDisabled->setChecked(true);
    UpdateControls();
}

// ---- Storing -----------------------------------------------------------------------

void TfrmOptions::btnOKClick()
{
    // A file that cannot be written (a full disk, a folder in its place)
    // keeps the dialog open: the user may free room and try again, or cancel.
    try {
        // StoreValues runs from the top on each click, so after an error a second OK stores
        // everything again.
        StoreValues();
    } catch (const vx::SilentAbort &) {
        // Keeps the dialog open without a message.
        return;
    } catch (const vx::Error &e) {
        ShowWarning(this, Tr("IDS_OptionsNotSaved", QStringLiteral("The options could not be saved."))
                              + QLatin1Char('\n') + e.message() + QLatin1Char('\n')
                              + Tr("IDS_OptionsNotSavedHint",
                                   QStringLiteral("Free some room or correct the cause, then click OK again, "
                                                  "or click Cancel.")));
        return;
    }
    // Reached only when StoreValues returned normally, so an accepted dialog means that the
    // storing went through.
    accept();
}

// Copies the controls into the settings in numbered steps. FillControls has to have run first, or
// the controls' starting values would be stored. Errors are not caught here but passed to
// btnOKClick, and the steps after the failing one are left out.
void TfrmOptions::StoreValues()
{
    // 1
    if (ui->general.cbLanguage->currentIndex() >= 0)
        g_Language = ui->general.cbLanguage->currentIndex() + 1;
    if (ui->general.cbTheme->currentIndex() >= 0)
        g_Theme = ui->general.cbTheme->currentText();
    g_OpenLastProject = ui->general.ckbReopenLast->isChecked();
    // 2
    SaveKnownHTMLExtensions(WebFiles(false));
    // Only the ticked extensions count as valid. The unticked ones were saved as known just
    // before, so that the dialog can offer them again.
    g_ValidHTMLExtensions = WebFiles(true);
    // 3
    auto &n = ui->network;
    // The box index is stored directly; setProxyKind turns it back into a selection.
    g_HTTPProxyType = n.cbHTTPConnectionType->currentIndex();
    g_HTTPProxy = n.edHTTPProxyServer->text();
    g_HTTPProxyPort = n.edHTTPProxyPort->text();
    g_HTTPProxyUserName = n.edHTTPProxyUser->text();
    g_HTTPProxyPassword = n.edHTTPProxyPassword->text();
    g_FTPProxyType = n.cbFTPConnectionType->currentIndex();
    g_FTPProxy = n.edFTPProxyServer->text();
    g_FTPProxyPort = n.edFTPProxyPort->text();
    g_FTPProxyUserName = n.edFTPProxyUser->text();
    g_FTPProxyPassword = n.edFTPProxyPassword->text();
    g_AutoRunQuickRating = ui->general.chkAutoQuickRating->isChecked();
    g_MaxThreads = ui->advanced.seMaxThreads->value();
    g_Timeout = ui->advanced.seTimeout->value();
    // 4
    if (DefaultAnalysisItem) {
        // The reverse of the assignment in FillControls: the edited items go into the shared
        // defaults, which are then written to their file.
        DefaultAnalysisItem->Items()->Assign(FTempRating->Items());
        DefaultAnalysisItem->SaveToFile(DefRatingFile);
    }
    // 5
    auto &a = ui->advanced;
    // The fields' values are stored times 1000, so 20 becomes 20000.
    g_MinDelayHome = a.seMinDelayHome->value() * 1000;
    g_MaxDelayHome = a.seMaxDelayHome->value() * 1000;
    g_MinDelayQuery = a.seMinDelayQuery->value() * 1000;
    g_MaxDelayQuery = a.seMaxDelayQuery->value() * 1000;
    g_VisitHomePage = a.chkVisitHomePage->isChecked();
    // An empty field keeps the earlier agent instead of storing none.
    if (!a.cbUserAgent->currentText().isEmpty())
        g_UserAgent = a.cbUserAgent->currentText();
    g_UserRandomUserAgent = a.chkUserRandomUserAgent->isChecked();
    // 6
    TCharSet delimiters = StringToCharSet(a.edtDelimiters->text());
    // A space always separates words, even if the user removed it from the field.
    delimiters.set(' ');
    WordDelimiters = delimiters;
    // 7
    auto &b = ui->backlinks;
    g_UseSEOmoz = b.chkUseSEOmoz->isChecked();
    g_UseOwnSeoMoz = b.chkUseBlekko->isChecked();
    // The account is stored only while the own account is switched on, so switching it off does
    // not lose the one stored before.
    if (g_UseOwnSeoMoz) {
        g_SeoMozUser = b.edtBlekkoUser->text();
        g_seoMozPassword = b.edtBlekkoPassword->text();
    }
    MaxBacklinks = b.seMaxLinks->value();
    // 8
    g_Sounds = FTempSounds;
    g_SoundsDisabled = ui->sound.chkSoundDisabled->isChecked();
    // 9
    auto &p = ui->proxies;
    g_ProxyActivate = p.chkProxyActivate->isChecked();
    // With proxies switched off, the stored list, its file and the two other values stay as they
    // were, and what the disabled fields hold is dropped.
    if (g_ProxyActivate) {
        g_ProxyRandomize = p.chkProxyRandomize->isChecked();
        g_ProxyMaxRequests = p.seMaxProxyQueries->value();
        // Lines are trimmed and blank ones left out: "a:80", "" and " b:81 " give the two entries
        // "a:80" and "b:81".
        QStringList proxies;
        for (const QString &line : p.memProxies->toPlainText().split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                proxies << line.trimmed();
        ProxyList = proxies;
        SaveProxyListFile(ProxyListFileName(), ProxyList);
    }
    // 10
    auto &r = ui->reports;
    g_PDFCommonFontSize = r.sePDFCommonFontSize->value();
    g_PDFH1FontSize = r.sePDFH1FontSize->value();
    g_PDFH2FontSize = r.sePDFH2FontSize->value();
    g_PDFH3FontSize = r.sePDFH3FontSize->value();
    g_PDFH4FontSize = r.sePDFH4FontSize->value();
    // Without a selected font an empty name is stored, and the box will again show no selection.
    g_PDFCommonFontName = r.cbPDFCommonFontName->currentIndex() >= 0 ? r.cbPDFCommonFontName->currentText() : QString();
    g_HTMLBrowser = ui->external.edtHTMLBrowser->text();
    g_HTMLEditor = ui->external.edtHTMLEditor->text();
    // Setting points to the address itself, so the assignment changes the value in use. Spaces
    // around the text are removed.
    for (const TServiceAddress &a : ServiceAddresses())
        *a.Setting = serviceField(a.Name)->text().trimmed();
    // 11
    StoreProjectsFolder();
}

// The last step of StoreValues, when the other settings are already stored. It asks whether the
// contents should move too and leaves g_DocumentsPath alone unless the user chooses one of the two
// ways.
void TfrmOptions::StoreProjectsFolder()
{
    const QString field = ui->projects.edtDocumentsPath->text().trimmed();
    // An empty field is taken as no change, and so is a path that ProjectsFolderChanged does not
    // count as different.
    if (field.isEmpty() || !ProjectsFolderChanged(field, g_DocumentsPath))
        return;
    const TMoveAnswer answer = AskMoveFolder(
        this, Tr("IDS_154", QStringLiteral("You changed the storage location for projects.")),
        Tr("IDS_154A", QStringLiteral("Should the current folder content (incl. projects) be moved to the new location?")),
        Tr("IDS_151", QStringLiteral("Move")), Tr("IDS_152", QStringLiteral("Don't move")));
    // Cancel drops only the folder change. The other options stay stored, and the dialog still
    // closes as accepted.
    if (answer == TMoveAnswer::Cancel)
        return;
    if (answer == TMoveAnswer::DontMove) {
        // The new folder is used from now on, while the old contents stay where they are. The
        // slash at the end matters because other code adds names directly to this path.
        g_DocumentsPath = withSlash(field);
        CreateAppDataFolder();
        return;
    }
    MoveProjectsFolder(field);
}

// Moves the contents first and switches the folder setting only after that has worked; then
// everything that names files in the old folder is updated. Each early return leaves
// g_DocumentsPath at the old folder.
void TfrmOptions::MoveProjectsFolder(const QString &ATarget)
{
    const QString failed = Tr("IDS_136", QStringLiteral("Could not move the projects storage to new location."));
    // The open project's files move too: it is closed first.
    if (frmMain) {
        // If the project cannot be closed, for instance because the user refuses, nothing is
        // moved.
        if (!frmMain->CanCloseProject()) {
            ShowWarning(this, failed);
            return;
        }
        frmMain->CloseProject();
    }
    // A copy, because g_DocumentsPath is overwritten below while the old path is still needed for
    // the jobs and the report folder.
    const QString oldFolder = g_DocumentsPath;
    QProgressDialog progress(Tr("IDS_135", QStringLiteral("Moving projects storage folder")),
                             Tr("btnCancel", QStringLiteral("Cancel")), 0, 1000, this);
    progress.setWindowTitle(QString::fromLatin1(vx::kProductTitle));
    progress.setWindowModality(Qt::WindowModal);
    // Short moves finish without the progress window; it appears only for those expected to take
    // longer than 300 ms.
    progress.setMinimumDuration(300);
    try {
        MoveFolderContents(oldFolder, ATarget, [&progress](qint64 done, qint64 total) {
            // The progress is scaled to 0 to 1000, so that large totals fit the int range of the
            // bar: 5 of 20 gives 250. A total of 0 gives 0 and avoids a division by zero.
            progress.setValue(total > 0 ? int(done * 1000 / total) : 0);
            // False once the user has clicked Cancel, which tells the move to stop.
            return !progress.wasCanceled();
        });
    } catch (const vx::Error &e) {
        // Closed before the warning so that the progress window does not stand in front of it.
        progress.close();
        ShowWarning(this, failed + QLatin1Char('\n') + e.message());
        return;
    } catch (const vx::SilentAbort &) {
        progress.close();
        ShowWarning(this, failed);
        return;
    }
    progress.close();
    // Set only now that the files are in the new place; the lines below build on this path.
    g_DocumentsPath = withSlash(ATarget);
    CreateAppDataFolder();
    // The scheduled jobs and the last project name the files at their new place.
    try {
        vx::followMovedProjects(oldFolder, ATarget);
    } catch (const vx::Error &e) {
        // The files have already moved, so a failure here is only reported and the steps below
        // still run.
        ShowWarning(this, Tr("IDS_JobsNotMoved", QStringLiteral("The scheduled jobs still name the old file."))
                              + QLatin1Char('\n') + e.message());
    }
    // Reports kept in the moved folder are found at their new place.
    if (g_ReportFolder.startsWith(oldFolder))
        g_ReportFolder = g_DocumentsPath + g_ReportFolder.mid(oldFolder.size());
    // Each store keeps its file name and gets the folder now in AppDataFolder: "/old/x.dat"
    // becomes AppDataFolder followed by "x.dat". Stores that were never created are null and
    // skipped.
    for (TBaseTemplatesStorage *store :
         std::initializer_list<TBaseTemplatesStorage *>{WebsiteTemplates, KeywordsTemplates, SubmissionTemplates,
                                                        CustomerTemplates, AccessTemplates, ReportTemplates})
        if (store)
            store->FileName = AppDataFolder + QFileInfo(store->FileName).fileName();
}

// ---- Entry -------------------------------------------------------------------------

bool ShowOptionsDialog(int APage)
{
    // Without a main window the dialog has no parent.
    TfrmOptions dialog(frmMain ? frmMain->Window() : nullptr);
    // Has to come before exec(), or OK would store the empty controls over the user's settings.
    dialog.FillControls();
    // A number outside the page range opens the first page.
    dialog.SetActivePage(APage);
    // OK has stored the values (or the dialog stayed open).
    return dialog.exec() == QDialog::Accepted;
}
