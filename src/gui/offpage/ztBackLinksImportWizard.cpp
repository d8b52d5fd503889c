/*
 * Leads the user through two ways of bringing backlinks in and hands over the result once the
 * dialog is accepted. For a file, GoForward() loads the lines; plain text then goes straight to
 * ImportText(), while CSV stops at the field page, where rebuildSource() and AssignField() keep
 * the mapping that ImportCSV() needs. What was taken waits in m_import until ImportBacklinks()
 * adds it to the manager's list. For the console, ReadFile() fills an editor whose lines
 * ImportWebmasterToolsLinks() returns. GoForward() and GoBack() answer with the number of pages to
 * move, 0 meaning stay.
 */
#include "offpage/ztBackLinksImportWizard.h"

#include "core/ztCrawlViewKit.h"
#include "core/ztGlobals.h"
#include "core/ztClasses.h"
#include "core/ztUtils.h"
#include "core/ztUtilsExt.h"
#include "core/ztUtilsText.h"
#include "offpage/ztBackLinksList.h"
#include "platform/Errors.h"
#include "platform/Settings.h"
#include "web/ThisAndThat.h"
#include "web/ztSiteMapManager.h"
#include "core/ztMainFormIntf.h"
#include "ui_ztBackLinksConsoleWizard.h"
#include "ui_ztBackLinksImportWizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScopeGuard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>


// The csv flag goes in as the preselected filter and comes back as the filter the user left
// selected. It is written only when a file was picked, so cancelling returns an empty name and
// keeps the format.
std::function<QString(QWidget *, bool &, const QString &)> TfrmImportWizard::AskFile =
    [](QWidget *parent, bool &csv, const QString &current) {
        const QString txt = QObject::tr("Text Files (*.txt)"), csvFilter = QObject::tr("CSV Files (*.csv)");
        QString selected = csv ? csvFilter : txt;
        const QString file = QFileDialog::getOpenFileName(parent, QObject::tr("Import links..."), current,
                                                          txt + QStringLiteral(";;") + csvFilter, &selected);
        if (!file.isEmpty())
            csv = selected == csvFilter;
        return file;
    };

std::function<bool(QWidget *, const QString &)> TfrmImportWizard::AskLoad = [](QWidget *parent, const QString &text) {
    return AskViewConfirm(parent, text);
};

// The import receives a test that tells whether an address is already in the manager's list;
// without a manager the answer is no. The test holds the bare pointer, so the manager must outlive
// the wizard.
TfrmImportWizard::TfrmImportWizard(TLinkCheckManager *AManager, QWidget *parent)
    : TfrmWizardTemplate(parent), m_manager(AManager),
      m_import(std::make_unique<TBacklinkImport>(
          [AManager](const QString &url) { return AManager && AManager->IndexOfURL(url) >= 0; }))
{
    setObjectName(QStringLiteral("frmImportWizard"));
    setWindowTitle(tr("Import wizard"));

    // The pages come from the form file; the base's stacked widget takes them.
    m_ui = std::make_unique<Ui::TfrmImportWizardPages>();
    {
        // This temporary parent dies at the end of the block and deletes the children it still
        // has. Each page must therefore have moved to the wizard by then, or the widget pointers
        // copied from m_ui below would dangle.
        QWidget holder;
        m_ui->setupUi(&holder);
        AddPage(m_ui->tsWelcome);
        AddPage(m_ui->tsCSV);
        AddPage(m_ui->tsFinish);
    }
    cbFormat = m_ui->cbFormat;
    // The order of the entries matters: csv() tests for index 1, and SetFile() and the browse
    // handler select by the same numbers.
    cbFormat->addItems({tr("Plain Text Files (*.txt)"), tr("Comma Separated Values format (*.csv)")});
    edFile = m_ui->edFile;
    edDelimiter = m_ui->edDelimiter;
    edQualifier = m_ui->edQualifier;
    cbFieldNames = m_ui->cbFieldNames;
    lbHint0 = m_ui->lbHint0;
    lbHint1 = m_ui->lbHint1;
    lbResult = m_ui->lbResult;
    lbCount = m_ui->lbCount;
    m_source = new QStandardItemModel(0, 1, this);
    m_source->setHorizontalHeaderLabels({tr("Source Field:")});
    m_correspond = new QStandardItemModel(0, 2, this);
    m_correspond->setHorizontalHeaderLabels({tr("Target Field:"), tr("Assigned Source Field:")});
    lvSource = m_ui->lvSource;
    lvCorrespond = m_ui->lvCorrespond;
    for (QTreeView *v : {lvSource, lvCorrespond}) {
        v->setRootIsDecorated(false);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    lvSource->setModel(m_source);
    lvCorrespond->setModel(m_correspond);
    lvCorrespond->header()->resizeSection(0, 150);
    m_ui->spFields->setStretchFactor(0, 1);
    m_ui->spFields->setStretchFactor(2, 2);
    QPushButton *browse = m_ui->btBrowse, *assign = m_ui->btAssign, *unassign = m_ui->btUnassign,
                *clear = m_ui->btClear;

    connect(browse, &QPushButton::clicked, this, [this] {
        bool isCsv = csv();
        // The present path is offered as the starting point only while it exists.
        const QString file = AskFile(this, isCsv, QFileInfo::exists(edFile->text()) ? edFile->text() : QString());
        if (file.isEmpty())
            return;
        edFile->setText(file);
        cbFormat->setCurrentIndex(isCsv ? 1 : 0);
    });
    connect(edFile, &QLineEdit::textChanged, this, &TfrmImportWizard::UpdateState);
    connect(cbFormat, &QComboBox::currentIndexChanged, this, &TfrmImportWizard::UpdateState);
    // Another delimiter or qualifier cuts the line into different fields, so the old field numbers
    // would point at other data and are dropped. The field names box only picks another sample
    // line, so there the assignments stay.
    connect(edDelimiter, &QLineEdit::textChanged, this, [this] { rebuildSource(false); });
    connect(edQualifier, &QLineEdit::textChanged, this, [this] { rebuildSource(false); });
    connect(cbFieldNames, &QCheckBox::toggled, this, [this] { rebuildSource(true); });
    connect(clear, &QPushButton::clicked, this, &TfrmImportWizard::ClearAssignments);
    connect(assign, &QPushButton::clicked, this, [this] {
        const QModelIndex s = lvSource->currentIndex(), t = lvCorrespond->currentIndex();
        if (s.isValid() && t.isValid())
            AssignField(t.row(), s.row());
    });
    connect(unassign, &QPushButton::clicked, this, [this] {
        if (lvCorrespond->currentIndex().isValid())
            AssignField(lvCorrespond->currentIndex().row(), -1);
    });
    // The buttons depend on the page as well as on the input. The direct call below sets them for
    // the first page, which was in place before this connection.
    connect(PageControl(), &QStackedWidget::currentChanged, this, &TfrmImportWizard::UpdateState);
    resize(640, 460);
    UpdateState();
}

TfrmImportWizard::~TfrmImportWizard() = default;

bool TfrmImportWizard::csv() const
{
    return cbFormat->currentIndex() == 1;
}

QChar TfrmImportWizard::delimiter() const
{
    return BacklinkSplitChar(edDelimiter->text(), QLatin1Char(';'));
}

QChar TfrmImportWizard::qualifier() const
{
    return BacklinkSplitChar(edQualifier->text(), QLatin1Char('"'));
}

// Decides whether the user may go on. Page 0 needs an existing file, and page 1 needs a source
// field for the first target column; the other columns may stay unassigned. The emptiness test
// comes first because first() must not be called on an empty list.
void TfrmImportWizard::UpdateState()
{
    const int page = ActivePageIndex();
    bool next = true;
    if (page == 0) {
        next = QFileInfo(edFile->text()).isFile();
        lbHint0->setVisible(next);
        lbHint0->setText(QFileInfo(edFile->text()).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0
                             ? tr("Click Next to start the import.")
                             : tr("Click Next to continue."));
    } else if (page == 1) {
        next = !Mapping().isEmpty() && Mapping().first() >= 0;
        lbHint1->setVisible(next);
    }
    NextButton()->setEnabled(next);
    BackButton()->setEnabled(page > 0);
}

void TfrmImportWizard::SetFile(const QString &AFileName, bool ACSV)
{
    edFile->setText(AFileName);
    cbFormat->setCurrentIndex(ACSV ? 1 : 0);
}

// Gives one number per target column in row order: the source field, or -1 for none. {0, -1, 2}
// means that the first column takes field 0, the second nothing and the third field 2. The numbers
// live in the user role of the left cell; the right cell is display text only.
QList<int> TfrmImportWizard::Mapping() const
{
    QList<int> mapping;
    for (int r = 0; r < m_correspond->rowCount(); ++r)
        mapping << m_correspond->item(r, 0)->data(Qt::UserRole).toInt();
    return mapping;
}

// Stores the number and shows the matching source text; -1 clears the row. A number past the end
// of the source list is kept but shown blank, so an assignment survives a sample line with fewer
// fields. Rows out of range are ignored.
void TfrmImportWizard::AssignField(int ARow, int AField)
{
    if (ARow < 0 || ARow >= m_correspond->rowCount())
        return;
    m_correspond->item(ARow, 0)->setData(AField, Qt::UserRole);
    m_correspond->item(ARow, 1)->setText(AField >= 0 && AField < m_source->rowCount() ? m_source->item(AField)->text()
                                                                                      : QString());
    UpdateState();
}

// Splits one sample line into the source list, then either resets the target rows to -1 or keeps
// their numbers. It also creates the target rows, so it must have run with false before
// AssignField() can have any effect.
void TfrmImportWizard::rebuildSource(bool AKeepAssignments)
{
    const QList<int> kept = AKeepAssignments ? Mapping() : QList<int>();
    m_source->removeRows(0, m_source->rowCount());
    const int sample = cbFieldNames->isChecked() ? 1 : 0;
    if (sample < m_lines.size())
        for (const QString &f : SplitBacklinkFields(m_lines[sample], delimiter(), qualifier()))
            m_source->appendRow(new QStandardItem(f));
    if (m_source->rowCount() > 0)
        lvSource->setCurrentIndex(m_source->index(0, 0));
    if (!AKeepAssignments) {
        m_correspond->removeRows(0, m_correspond->rowCount());
        for (const QString &caption : BacklinkColumnCaptions()) {
            auto *target = new QStandardItem(caption);
            target->setData(-1, Qt::UserRole);
            m_correspond->appendRow({target, new QStandardItem});
        }
        lvCorrespond->setCurrentIndex(m_correspond->index(0, 0));
    } else {
        // The numbers are unchanged but the sample texts are new, so each row is assigned again to
        // refresh its right cell.
        for (int r = 0; r < kept.size(); ++r)
            AssignField(r, kept[r]);
    }
    UpdateState();
}

void TfrmImportWizard::ClearAssignments()
{
    rebuildSource(false);
}

// An empty AFailure is what counts as success. The number taken is shown in either case.
void TfrmImportWizard::finishImport(int ATaken, const QString &AFailure)
{
    lbResult->setText(AFailure.isEmpty() ? tr("Links successfully imported!")
                                         : tr("Not all links imported!") + QLatin1Char(' ') + AFailure);
    lbCount->setText(QString::number(ATaken));
}

// Does the work of the page being left and tells how far to move. The checks on page 0 run from
// cheap to costly: file type, size, then the actual loading, and a refusal at any of them keeps
// the user on the page.
int TfrmImportWizard::GoForward()
{
    const int page = ActivePageIndex();
    if (page == 0) {
        const QString file = edFile->text();
        if (!IsTextFile(file)) {
            ShowViewWarning(this, tr("Could not import data. File is invalid."));
            return 0;
        }
        const qint64 size = GetFileSizeByName(file);
        // The question appears only above 512000 bytes, which is 500 KBytes; a file of exactly
        // that size loads without it. A file of 614400 bytes is announced as 600 with two
        // decimals, in the user's number format.
        if (size > 512000
            && !AskLoad(this, tr("The file size is %1 KBytes. Are you sure you want to load it?")
                                  .arg(QLocale().toString(size / 1024.0, 'f', 2))))
            return 0;
        QString failure;
        try {
            m_lines = LoadBacklinkFileLines(file);
        } catch (const vx::Error &e) {
            // A CSV file that cannot be read stops here, since there would be no fields to assign.
            // Plain text goes on to the last page, which reports the failure.
            if (csv()) {
                ShowViewWarning(this, e.message());
                return 0;
            }
            failure = e.message();
            // The failed load assigned nothing, so the lines of an earlier file could still be
            // here and would be imported in its place.
            m_lines.clear();
        }
        if (!csv()) {
            finishImport(m_import->ImportText(m_lines), failure);
            // Text has no fields to assign, so the move from page 0 skips the CSV page and lands
            // on page 2.
            return 2;
        }
        // The lists must be rebuilt first, because the loop needs both the target rows and the
        // source texts. Fields are then paired by position: a file with three fields gives 0, 1, 2
        // and leaves any further columns at -1.
        rebuildSource(false);
        const QList<int> mapping = Mapping();
        for (int i = 0; i < std::min(m_source->rowCount(), int(mapping.size())); ++i)
            AssignField(i, i);
        return 1;
    }
    if (page == 1) {
        // The lines were loaded on page 0, so there is no read failure to pass on.
        finishImport(m_import->ImportCSV(m_lines, cbFieldNames->isChecked(), delimiter(), qualifier(), Mapping()),
                     QString());
        return 1;
    }
    return TfrmWizardTemplate::GoForward();
}

// Mirrors the jump made going forward: from the last page, text returns two pages to the file
// choice and CSV one page to the field assignment.
int TfrmImportWizard::GoBack()
{
    if (ActivePageIndex() == 2)
        return csv() ? 1 : 2;
    return TfrmWizardTemplate::GoBack();
}

// AManager must not be null once something was taken, although the wizard itself can do without
// it. Nothing reaches the list if the dialog is cancelled, because the items belong to the wizard
// until then.
bool ImportBacklinks(TLinkCheckManager *AManager, QWidget *AParent)
{
    auto wizard = std::make_unique<TfrmImportWizard>(AManager, AParent);
    if (wizard->exec() != QDialog::Accepted || wizard->Import().Count() == 0)
        return false;
    // The items join the list in the order they were taken.
    for (std::unique_ptr<TXMLUrlItem> &taken : wizard->Import().Take()) {
        // A null node means the manager added nothing for this address, so the item is skipped and
        // the rest go on.
        TXMLUrlItem *item = AManager->NewNode(taken->Loc);
        if (!item)
            continue;
        // The address as the manager set it is put aside before Assign() and restored after it, so
        // that copying the other values cannot replace it.
        const QString loc = item->Loc;
        item->Assign(taken.get());
        item->SetLoc(loc);
    }
    return true;
}

// ---- webmaster console ------------------------------------------------------

std::function<QString(QWidget *)> TfrmGoogleWebToolsImport::AskFile = [](QWidget *parent) {
    return QFileDialog::getOpenFileName(parent, QObject::tr("Select backlinks data"), QString(),
                                        QObject::tr("CSV Files (*.csv)"));
};

// The settings are opened on each call, so a changed address is picked up the next time it is
// asked for. ConsoleURL() works in the same way.
QString TfrmGoogleWebToolsImport::SignInURL()
{
    auto s = vx::openSettings();
    return s->value(QStringLiteral("Tools/Back Links/WebmasterSignInURL"), QStringLiteral("https://accounts.google.com"))
        .toString();
}

QString TfrmGoogleWebToolsImport::ConsoleURL()
{
    auto s = vx::openSettings();
    return s->value(QStringLiteral("Tools/Back Links/WebmasterConsoleURL"), QStringLiteral("https://www.google.com"))
        .toString();
}

TfrmGoogleWebToolsImport::TfrmGoogleWebToolsImport(QWidget *parent) : TfrmWizardTemplate(parent)
{
    setObjectName(QStringLiteral("frmGoogleWebToolsImport"));
    setWindowTitle(tr("Import from Google Webmaster Tools"));
    m_ui = std::make_unique<Ui::TfrmGoogleWebToolsImportPages>();
    {
        QWidget holder;
        m_ui->setupUi(&holder);
        AddPage(m_ui->tsSteps);
        AddPage(m_ui->tsResults);
    }
    lblFile = m_ui->lblFile;
    meFile = m_ui->meFile;
    cbAnalyze = m_ui->cbAnalyze;
    m_ui->pnBusy->setVisible(false);
    // This policy turns off the editor's built-in menu. The application's edit menu takes its
    // place, and without a main form no menu appears.
    meFile->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(meFile, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (QMenu *menu = frmMain ? frmMain->EditPopupMenu() : nullptr)
            menu->popup(meFile->mapToGlobal(p));
    });
    // The handlers below run after the constructor has returned, so they capture this string by
    // value.
    const QString home = ConsoleURL() + QStringLiteral("/webmasters/tools/home");
    // The two links keep their address as their hint.
    const auto link = [this](QLabel *l, const QString &url) {
        l->setToolTip(url);
        // Both values go into one arg() call, which fills the markers in a single pass. With two
        // chained calls, a percent sequence inside the address could be taken for a marker.
        l->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), l->text().toHtmlEscaped()));
        l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        connect(l, &QLabel::linkActivated, this, [](const QString &u) { OpenInHTMLBrowser(u); });
    };
    link(m_ui->lblSignUp, SignInURL() + QStringLiteral("/SignUp"));
    link(m_ui->lblConsole, home + QStringLiteral("?hl=en"));
    QPushButton *b1 = m_ui->btStep1, *b2 = m_ui->btStep2, *b3 = m_ui->btStep3;
    connect(b1, &QPushButton::clicked, this, [home] {
        // The marker %1 stands twice on purpose: one arg() call replaces both, so continue and
        // followup get the same address.
        OpenInHTMLBrowser(SignInURL() + QStringLiteral("/ServiceLogin?sacu=1&continue=%1&followup=%1").arg(home));
    });
    connect(b2, &QPushButton::clicked, this, [home] {
        // Language numbers 2, 3 and 4 select German, French and Spanish pages; any other number
        // gets English.
        const QString hl = g_Language == 2 ? QStringLiteral("de") : g_Language == 3 ? QStringLiteral("fr")
                                         : g_Language == 4 ? QStringLiteral("es") : QStringLiteral("en");
        // Without an open project the site parameter is sent empty.
        const QString root = CurrentProject ? ExtractRootURL(CurrentProject->URL) : QString();
        OpenInHTMLBrowser(ConsoleURL() + QStringLiteral("/webmasters/tools/external-links-domain?hl=%1&siteUrl=%2")
                                             .arg(hl, root));
    });
    connect(b3, &QPushButton::clicked, this, [this] {
        const QString file = AskFile(this);
        if (!file.isEmpty())
            lblFile->setText(file);
    });
    resize(600, 480);
}

TfrmGoogleWebToolsImport::~TfrmGoogleWebToolsImport() = default;

// Loads the chosen file with the busy panel showing. A missing choice is thrown as vx::Error too,
// so it takes the same path to the warning as a file that cannot be read.
bool TfrmGoogleWebToolsImport::ReadFile()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Disabled before events are processed, so that a waiting click on Next cannot start a second
    // read inside this one.
    NextButton()->setEnabled(false);
    m_ui->pnBusy->setVisible(true);
    // The read below blocks the event loop; without this call the busy panel might not be painted
    // until it is over.
    QApplication::processEvents();
    // Undoes the three changes above on each way out, including the early return and exceptions
    // not caught here. Each override cursor that is set needs exactly one restore.
    const auto restore = qScopeGuard([this] {
        m_ui->pnBusy->setVisible(false);
        QApplication::restoreOverrideCursor();
        NextButton()->setEnabled(true);
    });
    bool ok = false;
    try {
        if (lblFile->text().isEmpty())
            throw vx::Error(tr("Choose the downloaded backlinks file first (Step 3)."));
        // The first field of each line after the header: several fields are
        // never taken as one address.
        for (const QString &url : WebmasterConsoleURLs(LoadBacklinkFileLines(lblFile->text())))
            meFile->appendPlainText(url);
        ok = true;
    } catch (const vx::Error &e) {
        ShowViewWarning(this, e.message());
        return false;
    }
    return ok;
}

int TfrmGoogleWebToolsImport::GoForward()
{
    if (ActivePageIndex() == 0)
        return ReadFile() ? 1 : 0;
    return TfrmWizardTemplate::GoForward();
}

// The lines come from the editor as the user left it, so addresses may have been changed, added or
// removed by hand. Empty lines are dropped, but a line of blanks is kept. On cancel both output
// arguments stay untouched.
bool ImportWebmasterToolsLinks(QStringList &ALines, bool &AAnalyse, QWidget *AParent)
{
    auto wizard = std::make_unique<TfrmGoogleWebToolsImport>(AParent);
    if (wizard->exec() != QDialog::Accepted)
        return false;
    ALines = wizard->meFile->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    AAnalyse = wizard->cbAnalyze->isChecked();
    return true;
}
