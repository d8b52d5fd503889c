#include "pagetools/ztAnalyzerCompare.h"

#include "core/ztReportBrowser.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QComboBox *AddBand(QToolBar *ABar, const QString &ACaption, const QString &AName, int AWidth)
{
    auto *label = new QLabel(ACaption, ABar);
    auto *combo = new QComboBox(ABar);
    combo->setObjectName(AName);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumWidth(AWidth);
    label->setBuddy(combo);
    ABar->addWidget(label);
    ABar->addWidget(combo);
    return combo;
}

} // namespace

// ---- TTop10GridModel ---------------------------------------------------------

TTop10GridModel::TTop10GridModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_captions << tr("Element");
}

int TTop10GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TTop10GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_captions.size());
}

QVariant TTop10GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const QStringList &row = m_rows.at(index.row());
    return index.column() < row.size() ? row.at(index.column()) : QString();
}

QVariant TTop10GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_captions.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_captions.at(section);
    return {};
}

void TTop10GridModel::Clear()
{
    beginResetModel();
    m_captions = m_captions.mid(0, 1);
    m_rows.clear();
    endResetModel();
}

void TTop10GridModel::AddColumn(const QString &ACaption)
{
    const int at = int(m_captions.size());
    beginInsertColumns({}, at, at);
    m_captions << ACaption;
    endInsertColumns();
}

void TTop10GridModel::SetRows(const QList<QStringList> &ARows)
{
    beginResetModel();
    m_rows = ARows;
    endResetModel();
}

// ---- TAnalyzerComparePage ----------------------------------------------------

TAnalyzerComparePage::TAnalyzerComparePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsCompare"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("tbCompare"));
    m_cbURL = AddBand(m_toolBar, tr("URL:"), QStringLiteral("cbCompareURL"), 220);
    m_cbCompareTo = AddBand(m_toolBar, tr("Compare to:"), QStringLiteral("cbCompareTo"), 220);
    m_cbKeyword = AddBand(m_toolBar, tr("Keyword:"), QStringLiteral("cbCompareKeyword"), 160);
    m_browser = new TReportBrowser(this);
    m_browser->setObjectName(QStringLiteral("wbCompare"));
    layout->addWidget(m_toolBar);
    layout->addWidget(m_browser, 1);
}

TAnalyzerComparePage::~TAnalyzerComparePage() = default;

void TAnalyzerComparePage::RefillURLCombos(TSiteCheckManager *) {}
void TAnalyzerComparePage::CloseProject() {}
bool TAnalyzerComparePage::HasItems() const { return false; }
QString TAnalyzerComparePage::GenerateReport() { return {}; }
QString TAnalyzerComparePage::ReportFile() const { return {}; }
void TAnalyzerComparePage::SetHideDescription(bool AHide) { m_hideDescription = AHide; }
bool TAnalyzerComparePage::CanCompare() const { return false; }
void TAnalyzerComparePage::Compare() {}
void TAnalyzerComparePage::Stop() { m_stop = true; }
void TAnalyzerComparePage::URLChosen(int) {}
bool TAnalyzerComparePage::Cancelled() const { return m_stop; }
void TAnalyzerComparePage::AnalysePage(TSiteCheckUrlItem *) {}

// ---- TAnalyzerTop10Page ------------------------------------------------------

TAnalyzerTop10Page::TAnalyzerTop10Page(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsTop10"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("tbTop10"));
    m_cbURL = AddBand(m_toolBar, tr("URL:"), QStringLiteral("cbTop10URL"), 220);
    m_cbEngine = AddBand(m_toolBar, tr("Engine:"), QStringLiteral("cbTop10Engine"), 160);
    m_cbEngine->setEditable(false);
    m_cbKeyword = AddBand(m_toolBar, tr("Keyword:"), QStringLiteral("cbTop10Keyword"), 160);
    m_model = new TTop10GridModel(this);
    m_grid = new QTreeView(this);
    m_grid->setObjectName(QStringLiteral("vstTop10"));
    m_grid->setRootIsDecorated(false);
    m_grid->setModel(m_model);
    m_pmTop10 = new QMenu(this);
    m_pmTop10->setObjectName(QStringLiteral("pmTop10"));
    m_browser = new TReportBrowser(this);
    m_browser->setObjectName(QStringLiteral("wbTop10"));
    m_browser->setGeometry(-20, 0, 10, 10);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_grid, 1);
}

TAnalyzerTop10Page::~TAnalyzerTop10Page() = default;

void TAnalyzerTop10Page::RefillURLCombos(TSiteCheckManager *) {}
void TAnalyzerTop10Page::RefillEngineCombo() {}
void TAnalyzerTop10Page::CloseProject() {}
bool TAnalyzerTop10Page::HasItems() const { return false; }
QString TAnalyzerTop10Page::GenerateReport() { return {}; }
QString TAnalyzerTop10Page::ReportFile() const { return {}; }
void TAnalyzerTop10Page::AnalyseTop10(bool) {}
bool TAnalyzerTop10Page::CanAnalyseFromSERP() const { return false; }
bool TAnalyzerTop10Page::CanAnalyseCompetitors() const { return false; }
void TAnalyzerTop10Page::Stop() { m_stop = true; }
void TAnalyzerTop10Page::CopyURL(int) const {}
void TAnalyzerTop10Page::OpenURL(int) const {}
void TAnalyzerTop10Page::URLChosen(int) {}
bool TAnalyzerTop10Page::Cancelled() const { return m_stop; }
QStringList TAnalyzerTop10Page::ResultURLs(bool) { return {}; }
void TAnalyzerTop10Page::HeaderMenuRequested(const QPoint &) {}
void TAnalyzerTop10Page::ApplyColumnWidths() {}
