/*
 * Gathers keywords from one of four sources into a ticked result list and hands the ticked ones to
 * the caller. ShowKeywordTools() opens the window on one page, and that page's action
 * (suggestions, selected web page text, competitor pages or combined word lists) ends in
 * SetResults() or AddResults(). Both rebuild m_results and let retick() set the ticks; the view
 * reads the rows through the sort proxy m_sort. UpdateActions() derives the buttons' states from
 * the widgets and lists, OK being open only with a tick. Settings are written on destruction, even
 * after Cancel.
 */
#include "ranking/ztKeywordTools.h"

#include "core/ClientDataSet.h"
#include "core/ztDataModule.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztServiceAddresses.h"
#include "core/ztMainFormIntf.h"
#include "core/ztUtilsExt.h"
#include "platform/Errors.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "ranking/ztGoogleAccount.h"
#include "ranking/ztKeywordAnalyzer.h"
#include "ranking/ztKeywordMessages.h"
#include "ranking/ztKeywordResearch.h"
#include "ranking/ztKeywordTopURLs.h"
#include "ui_ztKeywordTools.h"
#include "web/ThisAndThat.h"
#include "web/WebBrowser2.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <memory>
#include <utility>

namespace {

const QString kKeywordToolsSection = QStringLiteral("Keywords/Tools");
// The sign-in's script world: apart from the page's own scripts, which can
// neither watch the values go in nor change what the fill finds.
constexpr quint32 kSignInWorld = QWebEngineScript::UserWorld;
// What a base keyword should not hold (the suggestion service reads it as
// part of a query).
const QString kBadKeywordChars = QStringLiteral(";&?><|\\!~`@%^*()_=+{}");

// Columns of m_results: ColKeyword carries the text and the tick, ColCount the occurrences, with
// the integer for sorting and ticking under Qt::UserRole. ColCount is not a number of columns.
enum { ColKeyword, ColCount };

} // namespace

// Counts are compared as integers, as text would put "12" before "5". The comparison is turned
// round, so an ascending sort begins with the highest count: of 12 and 5, 12 is the "lesser" and
// comes first. Keywords compare by the user's locale.
bool TKeywordResultSort::lessThan(const QModelIndex &ALeft, const QModelIndex &ARight) const
{
    if (ALeft.column() == ColCount)
        return ALeft.data(Qt::UserRole).toInt() > ARight.data(Qt::UserRole).toInt();
    return QString::localeAwareCompare(ALeft.data().toString(), ARight.data().toString()) < 0;
}

std::function<bool(QWidget *, QString &, QString &)> TfrmKeywordTools::EditAccount = &EditGoogleAccount;

QString TfrmKeywordTools::AccountsFileName()
{
    // DataFolder is joined as it stands, so it has to end with a separator.
    return DataFolder + QStringLiteral("google.bin");
}

// The models are created before the signals are connected, because LoadSettings() can already set
// off editTextChanged and through it UpdateActions(), which reads m_results and the competitor
// tree.
TfrmKeywordTools::TfrmKeywordTools(QWidget *AParent) : QDialog(AParent), ui(new Ui::frmKeywordTools)
{
    ui->setupUi(this);
    m_lang = new TFormLang(this, QStringLiteral("frmKeywordTools"));
    m_lang->Apply();
    ui->mainPC->tabBar()->hide();
    for (QComboBox *box : {ui->cbKeyword, ui->cbURL, ui->cbWebService})
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_results = new QStandardItemModel(0, 2, this);
    m_results->setHorizontalHeaderLabels(
        {text("SuggestTreeRight.Col0", "Keyword or Phrase"), text("SuggestTreeRight.Col1", "Occurrences")});
    m_sort = new TKeywordResultSort(this);
    m_sort->setSourceModel(m_results);
    ui->SuggestTreeRight->setModel(m_sort);
    ui->SuggestTreeRight->setColumnWidth(ColKeyword, 260);
    ui->SuggestTreeRight->sortByColumn(ColKeyword, Qt::AscendingOrder);

    m_competitors = new QStandardItemModel(0, 1, this);
    m_competitors->setHorizontalHeaderLabels({text("CompetirorsTree.Col0", "Competitor URLs")});
    ui->CompetirorsTree->setModel(m_competitors);
    ui->CompetirorsTree->setEditTriggers(QAbstractItemView::NoEditTriggers);

    connect(ui->btnGetKeywords, &QToolButton::clicked, this, &TfrmKeywordTools::acGetKeywordsExecute);
    // Enter in the base keyword runs the suggestions, never the dialog's OK.
    ui->cbKeyword->lineEdit()->installEventFilter(this);
    connect(ui->cbKeyword, &QComboBox::editTextChanged, this, &TfrmKeywordTools::UpdateActions);
    connect(ui->btnScan, &QToolButton::clicked, this, &TfrmKeywordTools::acScanExecute);
    connect(ui->btnGenerateCombinations, &QToolButton::clicked, this,
            &TfrmKeywordTools::acGenerateCombinationsExecute);
    connect(ui->btnAddURL, &QToolButton::clicked, this, &TfrmKeywordTools::acAddURLExecute);
    connect(ui->cbURL->lineEdit(), &QLineEdit::returnPressed, this, &TfrmKeywordTools::acAddURLExecute);
    connect(ui->cbURL, &QComboBox::activated, this, &TfrmKeywordTools::acAddURLExecute);
    connect(ui->cbURL, &QComboBox::editTextChanged, this, &TfrmKeywordTools::UpdateActions);
    connect(ui->btnCheckURL, &QToolButton::clicked, this, [this] { OpenInHTMLBrowser(ui->cbURL->currentText()); });
    connect(ui->btnOpenURLs, &QToolButton::clicked, this, &TfrmKeywordTools::loadCompetitorFile);
    connect(ui->btnClipboard, &QToolButton::clicked, this,
            [this] { addCompetitorLines(QGuiApplication::clipboard()->text()); });
    connect(ui->btnGetTopURLs, &QToolButton::clicked, this, &TfrmKeywordTools::getTopURLs);
    connect(ui->btnDeleteURL, &QToolButton::clicked, this, &TfrmKeywordTools::deleteCompetitors);
    // AddCompetitors() with an empty list adds nothing but rebuilds the tree from FCompetitors,
    // here to an empty one.
    connect(ui->btnClear, &QToolButton::clicked, this, [this] {
        if (!FCompetitors.isEmpty() && KeywordConfirm(this, text("IDS_1", "Delete all items from list?"))) {
            FCompetitors.clear();
            AddCompetitors({});
        }
    });
    connect(ui->seMinOccur, &QSpinBox::valueChanged, this, &TfrmKeywordTools::retick);
    connect(ui->btnSignIn, &QToolButton::clicked, this, &TfrmKeywordTools::acSignInExecute);
    connect(ui->btnExtractKeywords, &QToolButton::clicked, this, &TfrmKeywordTools::acExtractKeywordsExecute);
    connect(ui->btnNewAccount, &QToolButton::clicked, this, &TfrmKeywordTools::acNewAccountExecute);
    connect(ui->btnEditAccount, &QToolButton::clicked, this, &TfrmKeywordTools::acEditAccountExecute);
    connect(ui->btnDeleteAccount, &QToolButton::clicked, this, &TfrmKeywordTools::acDeleteAccountExecute);
    // Row 0 is the prompt, not a service. FPageComplete is cleared at once rather than at
    // loadStarted, so keywords can't be extracted from the page before while the new one is on its
    // way.
    connect(ui->cbWebService, &QComboBox::activated, this, [this](int AIndex) {
        if (AIndex <= 0)
            return;
        ensureBrowser();
        FPageComplete = false;
        m_browser->load(QUrl(ui->cbWebService->itemData(AIndex, Qt::UserRole + 1).toString()));
        if (frmMain)
            frmMain->SetProgress(0);
        UpdateActions();
    });
    connect(ui->cbAccounts, &QComboBox::currentIndexChanged, this, &TfrmKeywordTools::UpdateActions);
    connect(ui->btnCheckAll, &QToolButton::clicked, this, [this] { setChecks(0); });
    connect(ui->btnUncheckAll, &QToolButton::clicked, this, [this] { setChecks(1); });
    connect(ui->btnInvertChecks, &QToolButton::clicked, this, [this] { setChecks(2); });
    connect(ui->btnDeleteAll, &QToolButton::clicked, this, [this] { SetResults({}); });
    // A double click makes a found keyword the next base keyword, ready for another search.
    connect(ui->SuggestTreeRight, &QTreeView::doubleClicked, this, [this](const QModelIndex &AIndex) {
        ui->cbKeyword->setEditText(AIndex.siblingAtColumn(ColKeyword).data().toString());
    });
    connect(m_results, &QStandardItemModel::itemChanged, this, &TfrmKeywordTools::UpdateActions);
    const auto editors = {std::make_tuple(ui->memList1, ui->btnLoad1, ui->btnPaste1, ui->btnClear1),
                          std::make_tuple(ui->memList2, ui->btnLoad2, ui->btnPaste2, ui->btnClear2),
                          std::make_tuple(ui->memList3, ui->btnLoad3, ui->btnPaste3, ui->btnClear3)};
    for (const auto &[memo, load, paste, clear] : editors) {
        // The lambda captures m, since a structured binding can't be captured before C++20.
        QPlainTextEdit *m = memo;
        connect(load, &QToolButton::clicked, this, [this, m] {
            const QString file = KeywordFileDialog(this, text("IDS_LoadTitle", "Select text file containing list information..."),
                                                   QString(), QStringLiteral("Text files (*.txt);;All files (*)"), false);
            QFile f(file);
            // An empty name is a cancelled choice; that or an unreadable file leaves the text as
            // it was.
            if (!file.isEmpty() && f.open(QIODevice::ReadOnly))
                m->setPlainText(vx::decodeUtf8OrSystem(f.readAll()));
        });
        connect(paste, &QToolButton::clicked, m, &QPlainTextEdit::paste);
        connect(clear, &QToolButton::clicked, m, &QPlainTextEdit::clear);
        connect(m, &QPlainTextEdit::textChanged, this, &TfrmKeywordTools::UpdateActions);
    }
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TfrmKeywordTools::UpdateActions);
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    try {
        FAccounts.LoadFromFile(AccountsFileName());
    } catch (const vx::Error &e) {
        KeywordWarning(this, e.message());
    }
    LoadSettings();
    UpdateActions();
}

// Both saves come before delete ui, as SaveSettings() reads sizes and lists off the widgets.
TfrmKeywordTools::~TfrmKeywordTools()
{
    SaveSettings();
    if (FAccountsChanged)
        saveAccounts();
    delete ui;
}

// Returning true swallows the key, so neither the line edit nor the dialog's default button sees
// it. Both Enter keys count, the main one and the keypad's.
bool TfrmKeywordTools::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == ui->cbKeyword->lineEdit() && AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(AEvent)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            baseKeywordEntered();
            return true;
        }
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

QString TfrmKeywordTools::text(const char *AKey, const char *AEnglish) const
{
    return m_lang->Tr(QString::fromLatin1(AKey), QString::fromUtf8(AEnglish));
}

// Filling an editable combo makes its first entry the current text, so each box is cleared
// afterwards and the history stays in its list. A stored size is used only when both sides exceed
// 200: 640 by 150 keeps the form's own size.
void TfrmKeywordTools::LoadSettings()
{
    auto settings = vx::openSettings();
    settings->beginGroup(kKeywordToolsSection);
    ui->cbKeyword->addItems(settings->value(QStringLiteral("cbKeyword")).toStringList());
    ui->cbKeyword->setEditText(QString());
    ui->cbURL->addItems(settings->value(QStringLiteral("cbURL")).toStringList());
    ui->cbURL->setEditText(QString());
    const int w = settings->value(QStringLiteral("Width"), 0).toInt();
    const int h = settings->value(QStringLiteral("Height"), 0).toInt();
    if (w > 200 && h > 200)
        resize(w, h);
}

void TfrmKeywordTools::SaveSettings()
{
    auto settings = vx::openSettings();
    settings->beginGroup(kKeywordToolsSection);
    const auto items = [](const QComboBox *ABox) {
        QStringList out;
        for (int i = 0; i < ABox->count(); ++i)
            out << ABox->itemText(i);
        return out;
    };
    settings->setValue(QStringLiteral("cbKeyword"), items(ui->cbKeyword));
    settings->setValue(QStringLiteral("cbURL"), items(ui->cbURL));
    settings->setValue(QStringLiteral("Width"), width());
    settings->setValue(QStringLiteral("Height"), height());
    // Indexed by FPage, and to be kept in step with the array in SetPage(), which reads the same
    // values by their full path. Page 0 has no key, so its splitter position is not stored.
    static const char *const keys[] = {nullptr, "Services/PageControl5Width", "Competitors/CompetirorsTreeWidth",
                                       "Combinations/PageControl1Width"};
    if (keys[FPage])
        settings->setValue(QString::fromLatin1(keys[FPage]), ui->splMain->sizes().value(0));
}

// An APage outside 0 to 3 is brought to the nearest end, so 7 opens page 3 and the index into keys
// stays in range. The services page gets its lists and browser here, so the other pages start
// without a web view.
void TfrmKeywordTools::SetPage(int APage)
{
    FPage = qBound(0, APage, 3);
    ui->mainPC->setCurrentIndex(FPage);
    if (FPage == pgServices) {
        fillServices();
        fillAccounts();
        ensureBrowser();
    }
    static const char *const keys[] = {nullptr, "Services/PageControl5Width", "Competitors/CompetirorsTreeWidth",
                                       "Combinations/PageControl1Width"};
    if (keys[FPage]) {
        auto settings = vx::openSettings();
        const int left = settings->value(kKeywordToolsSection + QLatin1Char('/') + QString::fromLatin1(keys[FPage]), 0).toInt();
        // A left part of 100 or less counts as not stored. The right part takes the remaining
        // width but asks for at least 200: in a window 700 wide, 300 gives 300 and 400, while 600
        // gives 600 and 200.
        if (left > 100)
            ui->splMain->setSizes({left, qMax(200, width() - left)});
    }
    if (FPage == pgCompetitors)
        ui->SuggestTreeRight->sortByColumn(ColCount, Qt::AscendingOrder);
    UpdateActions();
}

// The browser is made on first need and then kept. SetPage(), the service choice and the sign-in
// all call this, and the early return keeps the signals below from being connected twice.
void TfrmKeywordTools::ensureBrowser()
{
    if (m_browser)
        return;
    m_browser = new TWebBrowser2(ui->wbKeysHost);
    m_browser->setObjectName(QStringLiteral("wbKeys"));
    m_browser->SetDownloadOptions(TDownloadControlOptions(DownloadImages | DownloadInSilentMode));
    auto *layout = new QVBoxLayout(ui->wbKeysHost);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    connect(ui->btnGoBack, &QToolButton::clicked, m_browser, &QWebEngineView::back);
    connect(ui->btnGoForward, &QToolButton::clicked, m_browser, &QWebEngineView::forward);
    // FPageComplete goes down at each start and up only on a successful finish, so a link followed
    // inside the page also turns Extract Keywords off until the new page is there.
    connect(m_browser, &QWebEngineView::loadStarted, this, [this] {
        FPageComplete = false;
        UpdateActions();
    });
    connect(m_browser, &QWebEngineView::loadProgress, this, [](int AProgress) {
        if (frmMain) {
            frmMain->SetProgressMax(100);
            frmMain->SetProgress(AProgress);
        }
    });
    connect(m_browser, &QWebEngineView::loadFinished, this, [this](bool AOk) {
        FPageComplete = AOk;
        if (frmMain && AOk)
            frmMain->SetStatusText(0, text("IDS_18", "Select text in the browser window and click Extract Keywords"));
        UpdateActions();
    });
    connect(m_browser, &QWebEngineView::selectionChanged, this, &TfrmKeywordTools::UpdateActions);
}

// A service has its ID under Qt::UserRole and its URL under Qt::UserRole + 1. Row 0 is the prompt,
// which is why other methods take only an index above 0 as a service. Refilling goes back to that
// prompt, and without DM it is the only row.
void TfrmKeywordTools::fillServices()
{
    ui->cbWebService->clear();
    ui->cbWebService->addItem(text("IDS_12", "Select a Keyword Suggestion Web Service..."));
    if (!DM)
        return;
    vx::ClientDataSet &table = *DM->cdKeywordTools;
    for (table.First(); !table.Eof(); table.Next()) {
        ui->cbWebService->addItem(table.FieldByName(QStringLiteral("Name")).AsString(),
                                  table.FieldByName(QStringLiteral("ID")).AsInteger());
        ui->cbWebService->setItemData(ui->cbWebService->count() - 1,
                                      table.FieldByName(QStringLiteral("URL")).AsString(), Qt::UserRole + 1);
    }
}

// Rows stand in the order of FAccounts.Items, so one index serves for both. The account chosen
// before stays chosen if its e-mail is still there, regardless of case; otherwise the first one is
// taken, or -1 when there are none.
void TfrmKeywordTools::fillAccounts()
{
    const QString keep = ui->cbAccounts->currentText();
    ui->cbAccounts->clear();
    for (const TKeywordAccount &a : FAccounts.Items)
        ui->cbAccounts->addItem(a.Email);
    const int index = ui->cbAccounts->findText(keep, Qt::MatchFixedString);
    ui->cbAccounts->setCurrentIndex(index >= 0 ? index : (ui->cbAccounts->count() > 0 ? 0 : -1));
}

bool TfrmKeywordTools::saveAccounts()
{
    try {
        FAccounts.SaveToFile(AccountsFileName());
        FAccountsChanged = false;
        return true;
    } catch (const vx::Error &e) {
        // The accounts stay as edited; the next change or the closing tries again.
        FAccountsChanged = true;
        KeywordWarning(this, text("IDS_AccountsNotSaved", "The accounts could not be saved:") + QLatin1Char(' ')
                                 + e.message());
        return false;
    }
}

// Works everything out from the current state and changes only enabled flags, so callers needn't
// say what has changed. m_browser is tested before use, since it is null until ensureBrowser() has
// run.
void TfrmKeywordTools::UpdateActions()
{
    int ticked = 0;
    for (int r = 0; r < m_results->rowCount(); ++r)
        if (m_results->item(r, ColKeyword)->checkState() == Qt::Checked)
            ++ticked;
    const int rows = m_results->rowCount();
    ui->btnOK->setEnabled(ticked > 0);
    // With 3 rows and 2 ticks both Check All and Uncheck All are open; with no rows, 0 < 0 closes
    // Check All.
    ui->btnCheckAll->setEnabled(ticked < rows);
    ui->btnUncheckAll->setEnabled(ticked > 0);
    ui->btnInvertChecks->setEnabled(rows > 0);
    ui->btnDeleteAll->setEnabled(rows > 0);
    ui->btnGetKeywords->setEnabled(!ui->cbKeyword->currentText().trimmed().isEmpty());
    const QString url = ui->cbURL->currentText().trimmed();
    ui->btnAddURL->setEnabled(!url.isEmpty() && !FCompetitors.contains(url, Qt::CaseInsensitive));
    ui->btnScan->setEnabled(!FCompetitors.isEmpty());
    ui->btnDeleteURL->setEnabled(ui->CompetirorsTree->selectionModel()
                                 && ui->CompetirorsTree->selectionModel()->hasSelection());
    ui->btnClear->setEnabled(!FCompetitors.isEmpty());
    const bool hasAccount = ui->cbAccounts->currentIndex() >= 0;
    ui->btnEditAccount->setEnabled(hasAccount);
    ui->btnDeleteAccount->setEnabled(hasAccount);
    ui->btnSignIn->setEnabled(hasAccount && ui->cbWebService->currentIndex() > 0);
    ui->btnExtractKeywords->setEnabled(m_browser && FPageComplete && m_browser->hasSelection());
    ui->btnGoBack->setEnabled(m_browser && m_browser->history()->canGoBack());
    ui->btnGoForward->setEnabled(m_browser && m_browser->history()->canGoForward());
    // The third word list may stay empty; the first two need text other than blanks.
    ui->btnGenerateCombinations->setEnabled(!ui->memList1->toPlainText().trimmed().isEmpty()
                                            && !ui->memList2->toPlainText().trimmed().isEmpty());
    const bool clip = !QGuiApplication::clipboard()->text().isEmpty();
    for (QToolButton *b : {ui->btnPaste1, ui->btnPaste2, ui->btnPaste3})
        b->setEnabled(clip);
    ui->btnClear1->setEnabled(!ui->memList1->toPlainText().isEmpty());
    ui->btnClear2->setEnabled(!ui->memList2->toPlainText().isEmpty());
    ui->btnClear3->setEnabled(!ui->memList3->toPlainText().isEmpty());
}

// ---- results -----------------------------------------------------------------

void TfrmKeywordTools::SetResults(const QList<QPair<QString, int>> &AResults)
{
    m_results->removeRows(0, m_results->rowCount());
    for (const auto &r : AResults) {
        auto *keyword = new QStandardItem(r.first);
        keyword->setCheckable(true);
        keyword->setEditable(false);
        // Sources that give no count pass 0, which is kept as 1; a count of 7 stays 7.
        const int count = r.second > 0 ? r.second : 1;
        auto *occurrences = new QStandardItem(QString::number(count));
        occurrences->setData(count, Qt::UserRole);
        occurrences->setEditable(false);
        m_results->appendRow({keyword, occurrences});
    }
    retick();
}

void TfrmKeywordTools::AddResults(const QStringList &AWords)
{
    // Collects the present rows with their counts, appends the new words and rebuilds the list, so
    // earlier ticks are set anew by retick(). Words are trimmed and compared in lower case: with
    // "Red Shoes" listed, " red shoes " is dropped. known grows along the way, so doubles within
    // AWords go too.
    QList<QPair<QString, int>> all;
    QSet<QString> known;
    for (int r = 0; r < m_results->rowCount(); ++r) {
        all << qMakePair(m_results->item(r, ColKeyword)->text(), m_results->item(r, ColCount)->data(Qt::UserRole).toInt());
        known.insert(all.last().first.toLower());
    }
    for (const QString &w : AWords)
        if (!known.contains(w.trimmed().toLower()) && !w.trimmed().isEmpty()) {
            known.insert(w.trimmed().toLower());
            all << qMakePair(w.trimmed(), 0);
        }
    SetResults(all);
}

// On the competitors page a row is ticked if its count reaches seMinOccur: with 3, counts of 3 and
// 8 are ticked and 2 isn't. On the other pages each row is ticked. Ticks set by hand are
// overwritten.
void TfrmKeywordTools::retick()
{
    // Unblocked, a changed tick would send itemChanged and run UpdateActions(), which itself goes
    // over all rows. The block also keeps the proxy and the view from hearing of the change, hence
    // the explicit repaint below.
    const QSignalBlocker block(m_results);
    for (int r = 0; r < m_results->rowCount(); ++r) {
        const bool tick = FPage != pgCompetitors
            || m_results->item(r, ColCount)->data(Qt::UserRole).toInt() >= ui->seMinOccur->value();
        m_results->item(r, ColKeyword)->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
    }
    ui->SuggestTreeRight->viewport()->update();
    UpdateActions();
}

// AHow is 0 to tick all, 1 to untick all and 2 to invert; 1 meets neither test and so gives no
// tick.
void TfrmKeywordTools::setChecks(int AHow)
{
    const QSignalBlocker block(m_results);
    for (int r = 0; r < m_results->rowCount(); ++r) {
        QStandardItem *item = m_results->item(r, ColKeyword);
        const bool tick = AHow == 0 || (AHow == 2 && item->checkState() != Qt::Checked);
        item->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
    }
    ui->SuggestTreeRight->viewport()->update();
    UpdateActions();
}

// Goes through the proxy, so the keywords come out in the order shown on the screen, not in that
// of m_results.
QStringList TfrmKeywordTools::TickedKeywords() const
{
    QStringList out;
    for (int r = 0; r < m_sort->rowCount(); ++r) {
        const QModelIndex index = m_sort->index(r, ColKeyword);
        if (index.data(Qt::CheckStateRole).toInt() == Qt::Checked)
            out << index.data().toString();
    }
    return out;
}

// ---- Suggest -------------------------------------------------------------------

void TfrmKeywordTools::baseKeywordEntered()
{
    // The first unwanted character asks one question about the whole set, and the break prevents a
    // second: "c++ (free)" asks once, at the first plus. Yes goes on with the keyword trimmed but
    // otherwise unchanged; No leaves the box as typed.
    const QString keyword = ui->cbKeyword->currentText().trimmed();
    for (const QChar c : keyword) {
        if (!kBadKeywordChars.contains(c))
            continue;
        QString list;
        for (const QChar b : kBadKeywordChars)
            list += (b == QLatin1Char('&') ? QStringLiteral("&&") : QString(b)) + QLatin1Char(' ');
        const QString question = QString(text("IDS_8", "The keyword value shall not contain characters like %s Continue?"))
                                     .replace(QLatin1String("%s"), QLatin1Char('\n') + list.trimmed() + QLatin1Char('\n'));
        if (!KeywordConfirm(this, question))
            return;
        break;
    }
    ui->cbKeyword->setEditText(keyword);
    acGetKeywordsExecute();
}

void TfrmKeywordTools::acGetKeywordsExecute()
{
    const QString keyword = ui->cbKeyword->currentText().trimmed();
    if (keyword.isEmpty())
        return;
    // The history takes a keyword once, whatever its case, with the newest on top.
    if (ui->cbKeyword->findText(keyword, Qt::MatchFixedString) < 0)
        ui->cbKeyword->insertItem(0, keyword);
    ui->cbKeyword->setEditText(keyword);
    QStringList found;
    if (!SuggestKeywords(this, keyword, ui->seMaxResults->value(), found))
        return;
    QList<QPair<QString, int>> results;
    for (const QString &f : found)
        results << qMakePair(f, 0);
    SetResults(results);
}

// ---- Services ------------------------------------------------------------------

void TfrmKeywordTools::acNewAccountExecute()
{
    QString email, password;
    if (!EditAccount(this, email, password) || !FAccounts.Add(email, password))
        return;
    fillAccounts();
    // fillAccounts() keeps the earlier choice, so the new account is selected afterwards by its
    // index.
    ui->cbAccounts->setCurrentIndex(FAccounts.IndexOf(email));
    saveAccounts();
}

void TfrmKeywordTools::acEditAccountExecute()
{
    const int index = FAccounts.IndexOf(ui->cbAccounts->currentText());
    if (index < 0)
        return;
    QString email = FAccounts.Items[index].Email;
    QString password;
    // When plain() throws, editing goes on with an empty password, so that a new one can be typed.
    try {
        password = FAccounts.Items[index].Password.plain();
    } catch (const vx::Error &) {
    }
    if (!EditAccount(this, email, password))
        return;
    // Finding the account itself is no clash, so only a different index stops the edit: an account
    // may keep its e-mail and change just the password.
    const int other = FAccounts.IndexOf(email);
    if (other >= 0 && other != index)
        return; // another account has that e-mail
    FAccounts.Items[index].Email = email.trimmed();
    FAccounts.Items[index].Password.setPlain(password);
    fillAccounts();
    // After a changed e-mail fillAccounts() may not find the old text and falls back to the first
    // row, so the index is set again.
    ui->cbAccounts->setCurrentIndex(index);
    saveAccounts();
}

void TfrmKeywordTools::acDeleteAccountExecute()
{
    const int index = FAccounts.IndexOf(ui->cbAccounts->currentText());
    if (index < 0 || !KeywordConfirm(this, text("IDS_DeleteAccount", "Are you sure you want to delete selected item?")))
        return;
    FAccounts.Items.removeAt(index);
    fillAccounts();
    saveAccounts();
}

// Loads the sign-in page in the browser, waits for it and fills the form; failures inside the try
// meet in one catch and are shown as a warning. True means that the fill reported success, not
// that the service accepted the account.
bool TfrmKeywordTools::acSignInExecute()
{
    const int account = FAccounts.IndexOf(ui->cbAccounts->currentText());
    const int service = ui->cbWebService->currentIndex();
    if (account < 0 || service <= 0)
        return false;
    if (const QStringList missing = MissingServiceAddresses({&g_KeywordAccountURL}); !missing.isEmpty()) {
        KeywordWarning(this, MissingAddressText(missing));
        return false;
    }
    ensureBrowser();
    try {
        const QUrl url = SignInURL(g_KeywordAccountURL,
                                   ui->cbWebService->itemData(service, Qt::UserRole + 1).toString());
        if (url.isEmpty())
            throw vx::Error(text("IDS_NoAccountService", "No address of the account service is set."));
        bool finished = false, ok = false;
        // The lambda writes to locals, so it is disconnected right after the wait, before a throw
        // or return can end their scope.
        const auto connection = connect(m_browser, &QWebEngineView::loadFinished, this, [&](bool AOk) {
            finished = true;
            ok = AOk;
        });
        m_browser->load(url);
        // g_Timeout counts seconds, with 1 as the least: 0 gives 1000 ms and 30 gives 30000 ms.
        const bool inTime = vx::waitUntil([&] { return finished; }, qMax(1, g_Timeout) * 1000);
        disconnect(connection);
        if (!inTime)
            throw vx::Error(QStringLiteral("Timeout"));
        if (!ok)
            throw vx::Error(text("IDS_SignInNotLoaded", "The sign-in page could not be loaded."));
        // The password goes only to the account service's own page: checked
        // here and again by the fill itself, as the page may have moved on.
        const auto foreign = [this] {
            return vx::Error(text("IDS_ForeignSignIn", "The sign-in page is not on the account service's secure "
                                                       "address. The password was not sent."));
        };
        if (!MayFillSignIn(m_browser->url(), g_KeywordAccountURL))
            throw foreign();
        switch (FillSignIn(m_browser->page(), FAccounts.Items[account].Email, FAccounts.Items[account].Password.plain(),
                           SignInOrigin(g_KeywordAccountURL), qMax(1, g_Timeout) * 1000)) {
        case TSignInFill::Foreign:
            throw foreign();
        case TSignInFill::NoForm:
            throw vx::Error(text("IDS_NoSignInForm", "The sign-in form was not found on the page."));
        case TSignInFill::Filled:
            break;
        }
        return true;
    } catch (const vx::Error &e) {
        KeywordWarning(this, e.message());
        return false;
    }
}

// Runs the fill script and turns its answer into a result: the text "foreign" means the wrong
// page, a true value means filled. Everything else is NoForm, including a script that has not
// answered within ATimeoutMs, since the answer is then still an empty QVariant. Without a page or
// an origin no script is run.
TfrmKeywordTools::TSignInFill TfrmKeywordTools::FillSignIn(QWebEnginePage *APage, const QString &AEmail,
                                                           const QString &APassword, const QString &AOrigin,
                                                           int ATimeoutMs)
{
    if (!APage || AOrigin.isEmpty())
        return TSignInFill::Foreign;
    // Shared with the callback, which may come after this returns.
    auto answer = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    APage->runJavaScript(SignInScript(AEmail, APassword, AOrigin), kSignInWorld, [answer](const QVariant &AResult) {
        answer->first = true;
        answer->second = AResult;
    });
    vx::waitUntil([answer] { return answer->first; }, ATimeoutMs);
    if (answer->second.toString() == QLatin1String("foreign"))
        return TSignInFill::Foreign;
    return answer->second.toBool() ? TSignInFill::Filled : TSignInFill::NoForm;
}

void TfrmKeywordTools::acExtractKeywordsExecute()
{
    if (!m_browser || !m_browser->hasSelection())
        return;
    // The selection is plain text but goes on as markup, so it is escaped first; otherwise a "<"
    // in it could be read as the start of a tag. AddResults() is used rather than SetResults(), so
    // several selections add up.
    QStringList words;
    if (ExtractKeywordsFromText(QStringLiteral("<body><p>") + EscapeHTML(m_browser->selectedText())
                                    + QStringLiteral("</p></body>"),
                                words))
        AddResults(words);
}

// ---- Competitors ---------------------------------------------------------------

void TfrmKeywordTools::AddCompetitors(const QStringList &AURLs)
{
    // FCompetitors is the real list and the tree a copy rebuilt from it, so deleting changes the
    // list and then comes here with nothing to add. Empty entries and doubles, regardless of case,
    // are dropped.
    for (const QString &u : AURLs)
        if (!u.isEmpty() && !FCompetitors.contains(u, Qt::CaseInsensitive))
            FCompetitors << u;
    FCompetitors.sort(Qt::CaseInsensitive);
    m_competitors->removeRows(0, m_competitors->rowCount());
    for (const QString &u : FCompetitors)
        m_competitors->appendRow(new QStandardItem(u));
    // This line runs at each call; UniqueConnection keeps the same signal from being connected
    // again.
    connect(ui->CompetirorsTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmKeywordTools::UpdateActions, Qt::UniqueConnection);
    UpdateActions();
}

// Reached from the button, from Enter and from a picked entry. One Enter can set off more than one
// of these, and the duplicate test then ends the second call.
void TfrmKeywordTools::acAddURLExecute()
{
    QString url = ui->cbURL->currentText().trimmed();
    if (url.isEmpty() || FCompetitors.contains(url, Qt::CaseInsensitive))
        return;
    if (!ValidateURL(url, false))
        return;
    ui->cbURL->setEditText(url);
    if (ui->cbURL->findText(url, Qt::MatchFixedString) < 0)
        ui->cbURL->insertItem(0, url);
    AddCompetitors({url});
}

void TfrmKeywordTools::addCompetitorLines(const QString &AText)
{
    QStringList urls;
    // Lines are split at the line feed, and trimming removes a carriage return left before it.
    // Lines that aren't valid URLs are passed over without a message, so mixed text can be pasted.
    for (const QString &line : AText.split(QLatin1Char('\n'))) {
        const QString u = line.trimmed();
        if (IsValidURL(u))
            urls << CanonicalizeURL(u, vx::urlNoEncode);
    }
    AddCompetitors(urls);
}

void TfrmKeywordTools::loadCompetitorFile()
{
    const QString file = KeywordFileDialog(this, text("IDS_LoadTitle", "Select text file containing list information..."),
                                           QString(), QStringLiteral("Text files (*.txt);;All files (*)"), false);
    QFile f(file);
    if (!file.isEmpty() && f.open(QIODevice::ReadOnly))
        addCompetitorLines(vx::decodeUtf8OrSystem(f.readAll()));
}

void TfrmKeywordTools::deleteCompetitors()
{
    const QModelIndexList rows = ui->CompetirorsTree->selectionModel()->selectedRows();
    if (rows.isEmpty() || !KeywordConfirm(this, text("IDS_6", "Delete selected item(s) from list?")))
        return;
    // The texts are removed from FCompetitors first and the tree is rebuilt after the loop, since
    // rebuilding inside it would leave the remaining indexes invalid.
    for (const QModelIndex &r : rows)
        FCompetitors.removeAll(r.data().toString());
    AddCompetitors({});
}

void TfrmKeywordTools::getTopURLs()
{
    QString keyword;
    TEngineInfo *engine = nullptr;
    int max = 10;
    QStringList urls;
    if (ShowGetTopURLs(this, keyword, engine, max) && DetectTopURLs(this, keyword, engine, max, urls))
        AddCompetitors(urls);
}

void TfrmKeywordTools::acScanExecute()
{
    QList<QPair<QString, int>> found;
    if (FCompetitors.isEmpty() || !ExtractCompetitorKeywords(this, FCompetitors, found))
        return;
    SetResults(found);
    // Sorts by what the header shows, so a column or order the user has chosen lasts over a new
    // scan.
    m_sort->sort(ui->SuggestTreeRight->header()->sortIndicatorSection(),
                 ui->SuggestTreeRight->header()->sortIndicatorOrder());
}

// ---- Combinations --------------------------------------------------------------

void TfrmKeywordTools::acGenerateCombinationsExecute()
{
    const auto lines = [](const QPlainTextEdit *AEdit) {
        QStringList out;
        for (const QString &l : AEdit->toPlainText().split(QLatin1Char('\n')))
            if (!l.trimmed().isEmpty())
                out << l;
        return out;
    };
    QStringList results;
    // The present keywords go in first and before marks where they end, so mid() gives only what
    // was appended: with 3 in the list and 8 after the call, the last 5 go to AddResults(). This
    // relies on GenerateCombinations() leaving the first entries in place.
    for (int r = 0; r < m_results->rowCount(); ++r)
        results << m_results->item(r, ColKeyword)->text();
    const int before = int(results.size());
    GenerateCombinations(lines(ui->memList1), lines(ui->memList2), lines(ui->memList3),
                         ui->seMaxCombinations->value(), results);
    AddResults(results.mid(before));
}

// AKeywords is replaced only on OK, so the caller keeps its own list after a Cancel. SetPage()
// comes after the constructor, because the splitter sizes are worked out from the restored window
// width.
bool ShowKeywordTools(QWidget *AParent, QStringList &AKeywords, int APage)
{
    TfrmKeywordTools window(AParent);
    window.SetPage(APage);
    if (window.exec() != QDialog::Accepted)
        return false;
    AKeywords = window.TickedKeywords();
    return true;
}
