/*
 * Shows one keyword's figures and top URLs in a modal dialog, and lets the analyzer fetch the list
 * again or work on chosen URLs. ShowKeyword() puts a borrowed keyword item on the form and hands
 * its top-URL list to a table model that reads it in place. The two jobs run through the tool
 * registry on that same item, after which the form is filled again or the touched rows are
 * repainted. updateActions() follows the keyword, the chosen engine and the selection.
 */
#include "ranking/ztKeywordProps.h"

#include "core/ztClasses.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztToolRegistry.h"
#include "platform/DateTime.h"
#include "ranking/ztKeywordLists.h"
#include "ranking/ztKeywordTopURLs.h"
#include "ui_ztKeywordProps.h"
#include "web/ztRankEngines_v7.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QHeaderView>

// The top URLs of a keyword: URL, title, description, body, link
// popularity, PageRank; a figure below 0 is not known yet.
class TTopURLModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;
    QStringList Captions;
    QString LinksFormat = QStringLiteral("%d Links");

    // The list is borrowed, not copied, and may be null for an empty table. The reset makes the
    // view drop its row indexes into the list shown before.
    void SetItems(const TTopURLItems *AItems)
    {
        beginResetModel();
        m_items = AItems;
        endResetModel();
    }
    // For figures changed inside existing items: the rows are announced over all six columns,
    // which keeps the selection that a reset would lose.
    void RowsChanged(const QList<int> &ARows)
    {
        for (int r : ARows)
            emit dataChanged(index(r, 0), index(r, columnCount() - 1));
    }
    // A missing list gives null, but ARow isn't checked against the count here, so callers pass
    // rows taken from the model.
    TTopURLItem *Item(int ARow) const { return m_items ? m_items->Items(ARow) : nullptr; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || !m_items ? 0 : m_items->Count();
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 6; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || !m_items || index.row() >= m_items->Count())
            return {};
        const TTopURLItem *t = m_items->Items(index.row());
        const auto number = [](int n) { return n < 0 ? QStringLiteral("N/A") : QString::number(n); };
        switch (index.column()) {
        case 0: return t->URL;
        case 1: return number(t->NTitle);
        case 2: return number(t->NDesc);
        case 3: return number(t->NBody);
        // With the default format a LinkPop of 12 reads "12 Links" and 0 reads "0 Links"; only a
        // negative value gives N/A.
        case 4: return t->LinkPop < 0 ? QStringLiteral("N/A") : QString(LinksFormat).replace(QLatin1String("%d"), QString::number(t->LinkPop));
        case 5: return number(t->PRank);
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < Captions.size())
            return Captions.at(section);
        return {};
    }

private:
    const TTopURLItems *m_items = nullptr;
};

TfrmKeywordDetails::TfrmKeywordDetails(QWidget *AParent) : QDialog(AParent), ui(new Ui::frmKeywordDetails)
{
    ui->setupUi(this);
    m_model = new TTopURLModel(this);
    ui->CompetirorsTree->setModel(m_model);
    ui->CompetirorsTree->header()->resizeSection(0, 280);
    acGetTopURLs = new QAction(QStringLiteral("Get Top URLs"), this);
    acGetTopURLs->setObjectName(QStringLiteral("acGetTopURLs"));
    acAnalyzeURL = new QAction(QStringLiteral("Analyze URL(s)"), this);
    acAnalyzeURL->setObjectName(QStringLiteral("acAnalyzeURL"));
    // A tool button takes its text and enabled state from its default action, so updateActions()
    // touches the actions alone.
    ui->btnGetTopURLs->setDefaultAction(acGetTopURLs);
    ui->btnAnalyzeURL->setDefaultAction(acAnalyzeURL);
    ui->btnGetTopURLs->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ui->btnAnalyzeURL->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_lang = new TFormLang(this, QStringLiteral("frmKeywordDetails"));
    m_lang->Apply();
    // The captions stand in the column order of TTopURLModel::data(); a change to one needs the
    // same change in the other.
    m_model->Captions = {m_lang->Tr(QStringLiteral("CompetirorsTree.Col0"), QStringLiteral("Top URL")),
                         m_lang->Tr(QStringLiteral("CompetirorsTree.Col1"), QStringLiteral("Title")),
                         m_lang->Tr(QStringLiteral("CompetirorsTree.Col2"), QStringLiteral("Description")),
                         m_lang->Tr(QStringLiteral("CompetirorsTree.Col3"), QStringLiteral("Body")),
                         m_lang->Tr(QStringLiteral("CompetirorsTree.Col4"), QStringLiteral("Link Popularity")),
                         m_lang->Tr(QStringLiteral("CompetirorsTree.Col5"), QStringLiteral("Google PageRank"))};
    m_model->LinksFormat = m_lang->Tr(QStringLiteral("IDS_6"), QStringLiteral("%d Links"));
    FillEngineCombo(ui->cbEngines, KeywordServiceEngines(AllRankEngines()), QString());

    connect(acGetTopURLs, &QAction::triggered, this, &TfrmKeywordDetails::getTopURLs);
    connect(acAnalyzeURL, &QAction::triggered, this, &TfrmKeywordDetails::analyzeURLs);
    connect(ui->cbEngines, &QComboBox::currentIndexChanged, this, &TfrmKeywordDetails::updateActions);
    // The selection model belongs to the model set above. A setModel() after this point would
    // bring a new one without this connection.
    connect(ui->CompetirorsTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmKeywordDetails::updateActions);
    connect(ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    updateActions();
}

TfrmKeywordDetails::~TfrmKeywordDetails()
{
    delete ui;
}

QAbstractItemModel *TfrmKeywordDetails::Model() const
{
    return m_model;
}

// The engine pointer is kept as a void pointer in the item data; with no item chosen the data is
// empty and the result null.
TEngineInfo *TfrmKeywordDetails::Engine() const
{
    return static_cast<TEngineInfo *>(ui->cbEngines->currentData().value<void *>());
}

// AItem must not be null and has to outlive its use here, since FKeyword keeps the pointer for
// both jobs. getTopURLs() calls this again to show fresh figures.
void TfrmKeywordDetails::ShowKeyword(TKeywordItem *AItem)
{
    FKeyword = AItem;
    const auto tr = [this](const char *key, const char *english) {
        return m_lang->Tr(QString::fromLatin1(key), QString::fromLatin1(english));
    };
    setWindowTitle(QStringLiteral("\"%1\"").arg(AItem->Text) + tr("IDS_Caption", " - Properties"));
    ui->lblKeyword->setText(AItem->Text);
    ui->lblSearchResults->setText(QString(tr("IDS_10", "# of Results: %d")).replace(QLatin1String("%d"), QString::number(AItem->NOP)));
    ui->lblKEI->setText(tr("IDS_11", "KEI:") + QLatin1Char(' ') + QString::number(AItem->KEI, 'f', 3));
    if (AItem->LU > 1)
        ui->lblLastUpdated->setText(
            vx::toQDateTime(AItem->LU).toString(tr("IDS_13", "'Updated on: 'dd.MM.yyyy hh:mm")));
    else
        ui->lblLastUpdated->setText(tr("IDS_14", "Never updated"));
    if (!AItem->SSU.isEmpty()) {
        ui->lblEngineUsed->setText(QString(tr("IDS_15", "Service used: %s")).replace(QLatin1String("%s"), AItem->SSU));
        // A service that isn't in the combo gives index -1, which leaves no engine chosen and
        // acGetTopURLs off until one is picked.
        ui->cbEngines->setCurrentIndex(ui->cbEngines->findText(AItem->SSU, Qt::MatchFixedString));
    } else {
        ui->lblEngineUsed->setText(tr("IDS_16", "Service used: N/A"));
        ui->cbEngines->setCurrentIndex(ui->cbEngines->findText(g_LastUsedEngine, Qt::MatchFixedString));
    }
    m_model->SetItems(AItem->Tops());
    // Called outright, since the combo signals nothing when its index stays the same.
    updateActions();
}

void TfrmKeywordDetails::updateActions()
{
    acGetTopURLs->setEnabled(FKeyword && Engine() && ToolProviders().AnalyzeKeyword);
    acAnalyzeURL->setEnabled(FKeyword && ToolProviders().AnalyzeTopURLs
                             && ui->CompetirorsTree->selectionModel()->hasSelection());
}

void TfrmKeywordDetails::getTopURLs()
{
    if (!FKeyword || !Engine())
        return;
    // The job may rebuild the keyword's top URLs, so the view lets go of the list first. On
    // failure the keyword's list is put back and the labels stay as they are.
    m_model->SetItems(nullptr);
    if (Tools::AnalyzeKeyword(this, FKeyword, Engine(), ui->seMaxMatches->value()))
        ShowKeyword(FKeyword);
    else
        m_model->SetItems(FKeyword->Tops());
}

void TfrmKeywordDetails::analyzeURLs()
{
    if (!FKeyword)
        return;
    QList<TTopURLItem *> items;
    QList<int> rows;
    for (const QModelIndex &i : ui->CompetirorsTree->selectionModel()->selectedRows()) {
        items << m_model->Item(i.row());
        rows << i.row();
    }
    if (Tools::AnalyzeTopURLs(this, items, Engine(), FKeyword->Text))
        m_model->RowsChanged(rows);
}

// The dialog works on AKeyword itself, so Cancel doesn't bring back figures that a job has
// replaced.
bool ShowKeywordDetails(QWidget *APopupParent, TKeywordItem *AKeyword)
{
    TfrmKeywordDetails dialog(APopupParent);
    dialog.ShowKeyword(AKeyword);
    return dialog.exec() == QDialog::Accepted;
}
