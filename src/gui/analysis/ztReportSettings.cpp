/*
 * Lets the user edit the report's contents on a working state that is kept apart from the project.
 * The constructor fills the tree model from the current project's analysis, and LoadSettings then
 * puts the switches and the colour into the widgets. Ticks and moves change only the model's
 * nodes. After OK, Store writes the widgets into the project and has the model write inclusion and
 * order into the analysis items; Cancel drops them. The nodes keep plain pointers to those items,
 * so the analysis must outlive the dialog's use of them.
 */
#include "analysis/ztReportSettings.h"
#include "ui_ztReportSettings.h"

#include "analysis/ztAnalysisReport.h"
#include "analysis/ztReportBodies.h"
#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztFormLang.h"
#include "core/ztHelp.h"

#include <QColorDialog>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

// ---- Content model ----------------------------------------------------------------------

struct TReportContentModel::Node
{
    // Borrowed from the analysis, not owned; null only in the root.
    TsviValueItem *Item = nullptr;
    Node *Parent = nullptr;
    // Each node is allocated separately, so its address survives growth and reordering of this
    // vector. Model indexes carry that address as their internal pointer and depend on this.
    std::vector<std::unique_ptr<Node>> Children;
    int Level = 0; // 1 group, 2 element, 3 sub-item
    // Without meaning for sub-items, for which data() returns no check state.
    Qt::CheckState State = Qt::Unchecked;
    // Copied from the item for elements only; groups and sub-items keep false.
    bool Disabled = false;

    // Searches the parent's list instead of storing a position, so a move has no row numbers to
    // update. The root, having no parent, gives 0.
    int Row() const
    {
        if (!Parent)
            return 0;
        for (size_t i = 0; i < Parent->Children.size(); ++i)
            if (Parent->Children[i].get() == this)
                return int(i);
        return 0;
    }
    Node *Add(TsviValueItem *item, int level)
    {
        auto n = std::make_unique<Node>();
        n->Item = item;
        n->Parent = this;
        n->Level = level;
        Children.push_back(std::move(n));
        return Children.back().get();
    }
};

TReportContentModel::TReportContentModel(QObject *parent)
    : QAbstractItemModel(parent), m_root(std::make_unique<Node>())
{
}

TReportContentModel::~TReportContentModel() = default;

// A null analysis gives an empty tree, and an empty isExcluded leaves nothing out. Excluded items
// get no node, so Store does not touch their inclusion flag.
void TReportContentModel::Fill(TSiteAnalysisItem *analysis, const std::function<bool(int)> &isExcluded)
{
    // The reset makes attached views drop their indexes, which point to the nodes freed by the
    // next statement.
    beginResetModel();
    m_root = std::make_unique<Node>();
    const auto excluded = [&isExcluded](const TsviValueItem *item) { return isExcluded && isExcluded(item->ID); };
    TsviValueItems *groups = analysis ? analysis->Items() : nullptr;
    for (int g = 0; groups && g < groups->Count(); ++g) {
        TsviValueItem *group = groups->Items(g);
        // The hook runs before the item's ID, flags and sub-items are read, so whatever it changes
        // there is what the tree picks up.
        if (TReportSources::InitializeItem)
            TReportSources::InitializeItem(group);
        // An excluded group takes its elements with it; they are not even initialized.
        if (excluded(group))
            continue;
        Node *groupNode = m_root->Add(group, 1);
        TsviValueItems *elements = group->SubItems();
        for (int e = 0; e < elements->Count(); ++e) {
            TsviValueItem *element = elements->Items(e);
            if (TReportSources::InitializeItem)
                TReportSources::InitializeItem(element);
            if (excluded(element))
                continue;
            Node *elementNode = groupNode->Add(element, 2);
            elementNode->Disabled = element->Disabled;
            // A disabled element starts unticked, whatever its IncludeInReport flag says.
            elementNode->State = !element->Disabled && element->IncludeInReport ? Qt::Checked : Qt::Unchecked;
            TsviValueItems *subs = element->SubItems();
            for (int s = 0; s < subs->Count(); ++s)
                elementNode->Add(subs->Items(s), 3);
        }
        // The group's box is derived from its elements once they are all there; the group's own
        // IncludeInReport is not read.
        updateGroup(groupNode);
    }
    endResetModel();
}

// Derives the box from the elements: with three of them, 0 ticked gives Unchecked, 2
// PartiallyChecked and 3 Checked. The test for zero comes first, so a group without elements ends
// up unticked.
void TReportContentModel::updateGroup(Node *group)
{
    int checked = 0;
    for (const auto &c : group->Children)
        checked += c->State == Qt::Checked;
    // A disabled element counts as shown and not ticked.
    if (checked == 0)
        group->State = Qt::Unchecked;
    else if (checked == int(group->Children.size()))
        group->State = Qt::Checked;
    else
        group->State = Qt::PartiallyChecked;
}

void TReportContentModel::SetAllChecked(bool checked)
{
    for (const auto &group : m_root->Children) {
        // Set without updateGroup, so a group with a disabled element gets a full tick here, while
        // ticking its own box through setData leaves it partially checked.
        group->State = checked ? Qt::Checked : Qt::Unchecked;
        for (const auto &element : group->Children)
            if (!element->Disabled)
                element->State = checked ? Qt::Checked : Qt::Unchecked;
    }
    // A dataChanged range has to lie under one parent. Hence one signal covers the groups and a
    // further one the elements of each group; empty lists are skipped because they have no first
    // or last index.
    if (!m_root->Children.empty())
        emit dataChanged(index(0, 0), index(int(m_root->Children.size()) - 1, 0), {Qt::CheckStateRole});
    for (const auto &group : m_root->Children)
        if (!group->Children.empty())
            emit dataChanged(indexOf(group->Children.front().get()), indexOf(group->Children.back().get()),
                             {Qt::CheckStateRole});
}

bool TReportContentModel::CanMoveUp(const QModelIndex &index) const
{
    return index.isValid() && index.row() > 0;
}

bool TReportContentModel::CanMoveDown(const QModelIndex &index) const
{
    return index.isValid() && index.row() + 1 < rowCount(index.parent());
}

// Expects a delta of -1 or 1, since the exchange below is a move only between neighbours. Groups
// stay among groups and elements within their group, because both rows belong to the same parent.
bool TReportContentModel::move(const QModelIndex &index, int delta)
{
    Node *n = node(index);
    if (!n || !n->Parent)
        return false;
    const int from = index.row();
    const int to = from + delta;
    if (to < 0 || to >= int(n->Parent->Children.size()))
        return false;
    // For a step down from row 1 to row 2 the destination passed on is 3, the row it goes before;
    // passing 2 would mean no move, and Qt would refuse it. A step up from 2 to 1 passes 1
    // unchanged.
    const QModelIndex parentIndex = index.parent();
    // beginMoveRows counts the destination before the move.
    if (!beginMoveRows(parentIndex, from, from, parentIndex, delta > 0 ? to + 1 : to))
        return false;
    // Only the owning pointers change places; the nodes stay where they are, so internal pointers
    // in indexes remain valid.
    std::swap(n->Parent->Children[size_t(from)], n->Parent->Children[size_t(to)]);
    endMoveRows();
    return true;
}

bool TReportContentModel::MoveUp(const QModelIndex &index)
{
    return move(index, -1);
}

bool TReportContentModel::MoveDown(const QModelIndex &index)
{
    return move(index, 1);
}

// Walks the nodes in tree order rather than the items' own lists, so setting an item's index
// cannot upset the loops. Numbering starts at 0 and begins again in each group.
void TReportContentModel::Store() const
{
    int g = 0;
    for (const auto &group : m_root->Children) {
        // A partially ticked group counts as included; only an unticked one is left out.
        group->Item->IncludeInReport = group->State != Qt::Unchecked;
        group->Item->SetIndex(g++);
        int e = 0;
        for (const auto &element : group->Children) {
            element->Item->IncludeInReport = element->State == Qt::Checked;
            element->Item->SetIndex(e++);
        }
        // The sub-items' order in the tree stays the tree's.
    }
}

TsviValueItem *TReportContentModel::Item(const QModelIndex &index) const
{
    Node *n = node(index);
    return n ? n->Item : nullptr;
}

TReportContentModel::Node *TReportContentModel::node(const QModelIndex &index) const
{
    // Null for an invalid index, so callers must test it. The root is never returned; index() and
    // rowCount() take it themselves when the parent is invalid.
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : nullptr;
}

QModelIndex TReportContentModel::indexOf(Node *n) const
{
    return n && n->Parent ? createIndex(n->Row(), 0, n) : QModelIndex();
}

QModelIndex TReportContentModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const Node *p = parent.isValid() ? node(parent) : m_root.get();
    if (!p || row >= int(p->Children.size()))
        return {};
    return createIndex(row, 0, p->Children[size_t(row)].get());
}

QModelIndex TReportContentModel::parent(const QModelIndex &child) const
{
    Node *n = node(child);
    // Groups are the top-level rows, so their parent must be the invalid index and not one for the
    // hidden root.
    if (!n || !n->Parent || n->Parent == m_root.get())
        return {};
    return indexOf(n->Parent);
}

int TReportContentModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    const Node *p = parent.isValid() ? node(parent) : m_root.get();
    return p ? int(p->Children.size()) : 0;
}

int TReportContentModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TReportContentModel::data(const QModelIndex &index, int role) const
{
    Node *n = node(index);
    if (!n)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return n->Item->Title;
    case Qt::CheckStateRole:
        // An empty value makes the view draw no box at all, which is how sub-items differ from
        // unticked elements.
        return n->Level < 3 ? QVariant(n->State) : QVariant();
    case Qt::ForegroundRole:
        if (n->Disabled)
            return QColor(Qt::gray);
        return {};
    default:
        return {};
    }
}

// Changes the nodes only and keeps both directions in step: a group's box passes down to its
// elements, and an element's box passes up to its group.
bool TReportContentModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Node *n = node(index);
    if (!n || role != Qt::CheckStateRole || n->Level == 3 || n->Disabled)
        return false;
    // PartiallyChecked counts as ticked.
    const bool checked = Qt::CheckState(value.toInt()) != Qt::Unchecked;
    if (n->Level == 1) {
        for (const auto &element : n->Children)
            if (!element->Disabled)
                element->State = checked ? Qt::Checked : Qt::Unchecked;
        // The group's state is counted again instead of taken from the value. If one of three
        // elements is disabled, ticking the group gives 2 of 3, so the box becomes partially
        // checked.
        updateGroup(n);
        emit dataChanged(index, index, {Qt::CheckStateRole});
        if (!n->Children.empty())
            emit dataChanged(indexOf(n->Children.front().get()), indexOf(n->Children.back().get()),
                             {Qt::CheckStateRole});
        return true;
    }
    n->State = checked ? Qt::Checked : Qt::Unchecked;
    updateGroup(n->Parent);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    // The group is a row under another parent, so it needs its own signal to be redrawn.
    const QModelIndex group = indexOf(n->Parent);
    emit dataChanged(group, group, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags TReportContentModel::flags(const QModelIndex &index) const
{
    Node *n = node(index);
    if (!n)
        return Qt::NoItemFlags;
    // A disabled element stays enabled and selectable for the view, so it can still be chosen and
    // moved; only its box is locked.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (n->Level < 3 && !n->Disabled)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// No signal announces a change of ElementTitle, so it should be set before a view is attached, as
// the dialog does.
QVariant TReportContentModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole)
        return ElementTitle;
    return {};
}

// ---- Dialog ---------------------------------------------------------------------------------

namespace {

// The colour box's standard colours (name key, colour).
struct StandardColor
{
    // The translation key. Without its first two letters it is also the fallback text, so
    // "clBlack" gives "Black".
    const char *Key;
    // Written as 0xRRGGBB; QColor ignores the missing alpha byte and makes the colour opaque.
    QRgb Rgb;
};
constexpr StandardColor kColors[] = {
    {"clBlack", 0x000000},  {"clMaroon", 0x800000}, {"clGreen", 0x008000}, {"clOlive", 0x808000},
    {"clNavy", 0x000080},   {"clPurple", 0x800080}, {"clTeal", 0x008080},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0xFF0000},    {"clLime", 0x00FF00},  {"clYellow", 0xFFFF00},
    {"clBlue", 0x0000FF},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0x00FFFF}, {"clWhite", 0xFFFFFF},
};

QIcon swatch(const QColor &color)
{
    QPixmap pm(24, 14);
    pm.fill(color);
    QPainter p(&pm);
    p.setPen(Qt::darkGray);
    // A one-pixel outline reaches one pixel beyond the rectangle's size, so 24 x 14 is reduced to
    // 23 x 13 to keep the right and bottom edges inside the picture.
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return QIcon(pm);
}

// Packs the colour with red in the lowest byte, the reverse of QRgb: navy, 0x000080 in the table
// above, becomes 0x800000. LoadSettings converts back with ColorFromTColor.
int toTColor(const QColor &c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

} // namespace

TfrmReportSettings::TfrmReportSettings(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::ReportSettingsForm>()), m_content(new TReportContentModel(this))
{
    ui->setupUi(this);
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    m_lang = new TFormLang(this, QStringLiteral("frmReportSettings"));
    m_lang->Apply();
    m_content->ElementTitle = m_lang->Tr(QStringLiteral("colElement"), QStringLiteral("Element"));

    // Colour box: the project's colour is put in front when it is not a standard one.
    for (const StandardColor &c : kColors)
        ui->cbChartColor->addItem(swatch(QColor(c.Rgb)), m_lang->Tr(QLatin1String(c.Key), QLatin1String(c.Key + 2)),
                                  QColor(c.Rgb));
    // This entry carries no colour and must stay last, because the handler knows it by its
    // position: index 16 behind the sixteen standard colours, 17 once a custom colour has been put
    // in front.
    ui->cbChartColor->addItem(m_lang->Tr(QStringLiteral("clCustom"), QStringLiteral("Custom...")));
    // activated is sent for the user's choices only, so SetChartColor has to keep m_lastColorIndex
    // up to date itself.
    connect(ui->cbChartColor, &QComboBox::activated, this, [this](int i) {
        if (i == ui->cbChartColor->count() - 1)
            chooseCustomColor();
        else
            m_lastColorIndex = i;
    });

    ui->vtAnalysis->setModel(m_content);
    ui->vtAnalysis->header()->setStretchLastSection(true);
    ui->vtAnalysis->addAction(ui->acCheckAll);
    ui->vtAnalysis->addAction(ui->acUncheckAll);
    connect(ui->acCheckAll, &QAction::triggered, this, [this] { m_content->SetAllChecked(true); });
    connect(ui->acUncheckAll, &QAction::triggered, this, [this] { m_content->SetAllChecked(false); });
    connect(ui->btnMoveUp, &QPushButton::clicked, this, [this] {
        // This index keeps the row from before the move, so one less is the node's new row.
        // MoveDown adds one in the same way.
        const QModelIndex i = ui->vtAnalysis->currentIndex();
        if (m_content->MoveUp(i))
            ui->vtAnalysis->setCurrentIndex(m_content->index(i.row() - 1, 0, i.parent()));
        // The current index may already have followed the moved row without a currentChanged, so
        // the buttons are refreshed here.
        updateActions();
    });
    connect(ui->btnMoveDown, &QPushButton::clicked, this, [this] {
        const QModelIndex i = ui->vtAnalysis->currentIndex();
        if (m_content->MoveDown(i))
            ui->vtAnalysis->setCurrentIndex(m_content->index(i.row() + 1, 0, i.parent()));
        updateActions();
    });
    // Must come after setModel, which gives the view a new selection model.
    connect(ui->vtAnalysis->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TfrmReportSettings::updateActions);
    connect(ui->btnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });

    if (CurrentProject) {
        TEngineSubmissionItems *records = CurrentProject->EngineSubmissionItems();
        if (!records->Loaded && DM)
            DM->LoadEnginesToSubmission(CurrentProject, records);
        m_content->Fill(CurrentProject->AnalysisItem(), TReportSources::IsExcludedForAllProjects);
        // Opens the groups, so their elements are visible, and leaves the sub-items folded.
        ui->vtAnalysis->expandToDepth(0);
    }
    updateActions();
}

TfrmReportSettings::~TfrmReportSettings() = default;

void TfrmReportSettings::updateActions()
{
    // With no current row both buttons are switched off.
    const QModelIndex i = ui->vtAnalysis->currentIndex();
    ui->btnMoveUp->setEnabled(m_content->CanMoveUp(i));
    ui->btnMoveDown->setEnabled(m_content->CanMoveDown(i));
}

void TfrmReportSettings::chooseCustomColor()
{
    // The box already shows the custom entry, but m_lastColorIndex still names the colour chosen
    // before. The colour dialog starts from that one, and cancelling it goes back there.
    const QColor chosen = QColorDialog::getColor(ChartColor(), this);
    if (chosen.isValid())
        SetChartColor(chosen);
    else
        ui->cbChartColor->setCurrentIndex(m_lastColorIndex);
}

QColor TfrmReportSettings::ChartColor() const
{
    // Reads the remembered index and not the current one, which may be the custom entry without a
    // colour.
    return ui->cbChartColor->itemData(m_lastColorIndex).value<QColor>();
}

void TfrmReportSettings::SetChartColor(const QColor &color)
{
    QComboBox *box = ui->cbChartColor;
    int at = -1;
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).value<QColor>() == color)
            at = i;
    if (at < 0) {
        // Inserting at 0 moves every other entry down by one, so the remembered index is outdated
        // until it is set below.
        box->insertItem(0, swatch(color), color.name(), color);
        at = 0;
    }
    box->setCurrentIndex(at);
    m_lastColorIndex = at;
}

void TfrmReportSettings::LoadSettings(const TZTProject *project)
{
    // Without a project the widgets keep the state the constructor gave them.
    if (!project)
        return;
    ui->chkIncludeRatingHistory->setChecked(project->IncludeHistoryChart);
    ui->chkIncludeTOC->setChecked(project->IncludeTOC);
    ui->chkIncludeCompetitorsSummary->setChecked(project->IncludeCompetitorsSummary);
    ui->chkIncludeCompetitorsDetails->setChecked(project->IncludeCompetitorsDetails);
    ui->chkElementDescriptionLink->setChecked(project->ElementDescriptionLink);
    ui->chkElementRecommendationLink->setChecked(project->ElementRecommendationLink);
    SetChartColor(ColorFromTColor(project->ChartColor));
}

void TfrmReportSettings::Store(TZTProject *project) const
{
    if (!project)
        return;
    project->IncludeHistoryChart = ui->chkIncludeRatingHistory->isChecked();
    project->IncludeTOC = ui->chkIncludeTOC->isChecked();
    project->IncludeCompetitorsSummary = ui->chkIncludeCompetitorsSummary->isChecked();
    project->IncludeCompetitorsDetails = ui->chkIncludeCompetitorsDetails->isChecked();
    project->ElementDescriptionLink = ui->chkElementDescriptionLink->isChecked();
    project->ElementRecommendationLink = ui->chkElementRecommendationLink->isChecked();
    project->ChartColor = toTColor(ChartColor());
    // This part goes into the analysis items the tree was filled from, not through the project
    // argument.
    m_content->Store();
}

bool EditReportSettings(QWidget *parent)
{
    // The tree is filled from the current project here, so the same project has to be current when
    // the result is stored.
    TfrmReportSettings dialog(parent);
    dialog.LoadSettings(CurrentProject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Without a project there is nothing to store into.
    if (!CurrentProject)
        return false;
    dialog.Store(CurrentProject);
    return true;
}
