/*
 * Lets the user pick stored reports of the current project, put them in order and generate one
 * general report from them as HTML or PDF. A tree model lists the reports found in the project's
 * report folder by kind, and a flat model holds the chosen ones; both exchange kind and number
 * pairs by drag and drop. The form ties the two views to shared actions, and its handlers change a
 * model first and then refresh the status text and the enabled state. The stored files are read
 * again on each show event, so LoadHistory must have run before the tree has anything to offer.
 */
#include "analysis/ztGeneralReport.h"

#include "core/ztReportBrowser.h"
#include "analysis/ztReportCommands.h"
#include "analysis/ztReports.h"
#include "core/AppInfo.h"
#include "core/ztClasses.h"
#include "core/ztFormLang.h"
#include "core/ztGlobals.h"
#include "core/ztMainFormIntf.h"
#include "core/ztUtilsBrowser.h"
#include "core/ztDataModuleReports.h"
#include "platform/Errors.h"
#include "platform/Settings.h"
#include "platform/Wait.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

TfrmGeneralReport *frmGeneralReport = nullptr;

namespace {

// LoadSettings and SaveSettings both use this group and the same two keys inside it, so a change
// here drops the user's stored layout.
const QString kGeneralReportSection = QStringLiteral("General Reports");
constexpr int kDefaultBuilderWidth = 481;
constexpr int kGeneralReportHelpContext = 89;

// Drag data: a flag for entries that come from the list, then kind and n pairs.
QMimeData *encodeEntries(const QList<TGeneralReportEntry> &entries, bool fromList)
{
    // A null result tells Qt's item views that there is nothing to drag, so a drag begun on a kind
    // node or a placeholder does not start.
    if (entries.isEmpty())
        return nullptr;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The fixed-width casts settle the byte layout: flag, 32-bit count, then a 32-bit kind and a
    // 64-bit number per entry. decodeEntries reads in exactly this order, so both must change
    // together.
    out << fromList << qint32(entries.size());
    for (const TGeneralReportEntry &e : entries)
        out << qint32(e.Kind) << qint64(e.N);
    auto *data = new QMimeData;
    data->setData(kReportEntryMime, bytes);
    return data;
}

// Returns true only for data in our own format that was read in full and holds at least one entry.
// On failure the entries may be partly filled, so callers must look at the result first.
bool decodeEntries(const QMimeData *data, bool &fromList, QList<TGeneralReportEntry> &entries)
{
    entries.clear();
    if (!data || !data->hasFormat(kReportEntryMime))
        return false;
    QDataStream in(data->data(kReportEntryMime));
    qint32 count = 0;
    in >> fromList >> count;
    // The count comes from the data itself, so the stream status also ends the loop: a count of 5
    // with bytes for 2 pairs stops at the third read. A negative count runs no pass and leaves the
    // list empty, which is reported as failure.
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        qint32 kind = 0;
        qint64 n = 0;
        in >> kind >> n;
        if (in.status() == QDataStream::Ok)
            entries << TGeneralReportEntry{kind, n};
    }
    return in.status() == QDataStream::Ok && !entries.isEmpty();
}

// Kind nodes carry no parent id; report nodes the kind (1..12).
constexpr quintptr kKindNode = 0;

} // namespace

// ---- Available reports ---------------------------------------------------------------------

TAvailableReportsModel::TAvailableReportsModel(QObject *parent)
    : QAbstractItemModel(parent), m_reports(kGeneralReportKinds)
{
}

// Replaces the whole content inside a model reset, so every index taken before is invalid
// afterwards and the view forgets which nodes were open. LoadHistory sets the expansion again for
// that reason.
void TAvailableReportsModel::Load(const QString &folder)
{
    beginResetModel();
    m_folder = folder;
    m_total = 0;
    for (int k = 1; k <= kGeneralReportKinds; ++k) {
        // Kinds count from 1 and the lists from 0, so kind 1 lives in m_reports[0]. An empty
        // folder name yields empty lists, and each kind then shows its placeholder line.
        m_reports[k - 1] = folder.isEmpty() ? QList<TStoredReport>() : ListStoredReports(folder, GeneralReportPrefix(k));
        m_total += int(m_reports[k - 1].size());
    }
    endResetModel();
}

bool TAvailableReportsModel::IsKindNode(const QModelIndex &index) const
{
    // The internal id tells the levels apart: 0 marks a kind node, and a child line carries its
    // kind number, which is never 0.
    return index.isValid() && index.internalId() == kKindNode;
}

// A kind without reports still has one child line, so a valid child index does not prove that a
// report stands behind it.
bool TAvailableReportsModel::IsPlaceholder(const QModelIndex &index) const
{
    return index.isValid() && index.internalId() != kKindNode
           && m_reports[int(index.internalId()) - 1].isEmpty();
}

// The one test for "is this a real report". Kind nodes, placeholders and rows past the end give no
// value; a placeholder fails because its row 0 is not below the list size 0. FileName, flags,
// mimeData and the form's handlers rely on it.
std::optional<TGeneralReportEntry> TAvailableReportsModel::Entry(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() == kKindNode)
        return std::nullopt;
    const int kind = int(index.internalId());
    const QList<TStoredReport> &reports = m_reports[kind - 1];
    if (index.row() >= reports.size())
        return std::nullopt;
    return TGeneralReportEntry{kind, reports.at(index.row()).N};
}

QString TAvailableReportsModel::FileName(const QModelIndex &index) const
{
    const std::optional<TGeneralReportEntry> e = Entry(index);
    return e ? m_reports[e->Kind - 1].at(index.row()).FileName : QString();
}

// Only takes the line out of the model; DeleteHistory has removed the file by then. Kind nodes and
// placeholders are ignored.
void TAvailableReportsModel::RemoveReport(const QModelIndex &index)
{
    if (!Entry(index))
        return;
    // The kind is read from the index's own id, and parent() computes from that id alone, so
    // index.parent() still gives the right kind node after the row is gone.
    const int kind = int(index.internalId());
    beginRemoveRows(index.parent(), index.row(), index.row());
    m_reports[kind - 1].removeAt(index.row());
    endRemoveRows();
    if (m_reports[kind - 1].isEmpty()) {
        // The kind gets its placeholder line back.
        beginInsertRows(index.parent(), 0, 0);
        endInsertRows();
    }
}

// The child's id is its parent's row plus 1. For example, the third report below the kind in row 4
// becomes row 2 with id 5, and parent() turns id 5 back into row 4.
QModelIndex TAvailableReportsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < kGeneralReportKinds ? createIndex(row, 0, kKindNode) : QModelIndex();
    if (parent.internalId() != kKindNode)
        return {};
    const int kind = parent.row() + 1;
    // At least one row, to match rowCount: for a kind without reports, row 0 is valid and stands
    // for the placeholder.
    const int rows = std::max<int>(1, int(m_reports[kind - 1].size()));
    return row < rows ? createIndex(row, 0, quintptr(kind)) : QModelIndex();
}

QModelIndex TAvailableReportsModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kKindNode)
        return {};
    return createIndex(int(child.internalId()) - 1, 0, kKindNode);
}

int TAvailableReportsModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return kGeneralReportKinds;
    // Report lines have no children, and by Qt's convention only column 0 of a parent may have
    // some.
    if (parent.column() > 0 || parent.internalId() != kKindNode)
        return 0;
    return std::max<int>(1, int(m_reports[parent.row()].size()));
}

int TAvailableReportsModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TAvailableReportsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.internalId() == kKindNode) {
        if (role == Qt::DisplayRole)
            return GeneralReportKindName(index.row() + 1);
        if (role == Qt::DecorationRole)
            return QIcon::fromTheme(QStringLiteral("folder-documents"), QIcon::fromTheme(QStringLiteral("folder")));
        return {};
    }
    const int kind = int(index.internalId());
    // This must come before the lookup by row below: a placeholder has row 0, but its list has no
    // element to read.
    if (m_reports[kind - 1].isEmpty()) {
        if (role == Qt::DisplayRole)
            return GeneralReportText(QStringLiteral("IDS_74"));
        if (role == Qt::ForegroundRole)
            return QColor(Qt::gray);
        if (role == Qt::FontRole) {
            QFont f;
            f.setItalic(true);
            return f;
        }
        return {};
    }
    const TStoredReport &r = m_reports[kind - 1].at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return ReportNumberCaption(r.N);
    case Qt::DecorationRole:
        return QIcon::fromTheme(QStringLiteral("text-html"));
    case Qt::ToolTipRole:
        return r.FileName;
    default:
        return {};
    }
}

// The invalid index stands for the empty area of the view. It accepts drops too, so an entry can
// be dragged back anywhere on the tree, while only real reports can be dragged out.
Qt::ItemFlags TAvailableReportsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    if (Entry(index))
        f |= Qt::ItemIsDragEnabled;
    return f;
}

QStringList TAvailableReportsModel::mimeTypes() const
{
    return {kReportEntryMime};
}

QMimeData *TAvailableReportsModel::mimeData(const QModelIndexList &indexes) const
{
    QList<TGeneralReportEntry> entries;
    for (const QModelIndex &i : indexes)
        if (const std::optional<TGeneralReportEntry> e = Entry(i))
            entries << *e;
    // The false flag marks the entries as coming from the tree. The selected list then adds them,
    // and this model refuses them as a drop on itself.
    return encodeEntries(entries, false);
}

bool TAvailableReportsModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int,
                                             const QModelIndex &) const
{
    bool fromList = false;
    QList<TGeneralReportEntry> entries;
    // Only entries dragged from the list: they leave it.
    return Selected && decodeEntries(data, fromList, entries) && fromList;
}

// The drop position plays no part, since dropping here means "take out of the selection". The
// files on disk and the lines of this tree stay as they are.
bool TAvailableReportsModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                          const QModelIndex &parent)
{
    bool fromList = false;
    QList<TGeneralReportEntry> entries;
    if (!canDropMimeData(data, action, row, column, parent) || !decodeEntries(data, fromList, entries))
        return false;
    // An entry that is no longer in the list gives index -1, which Remove ignores.
    for (const TGeneralReportEntry &e : entries)
        Selected->Remove(int(Selected->Entries().indexOf(e)));
    // The drop goes past the form's own handlers, so this signal is what makes the form refresh
    // the status text and the actions.
    emit Selected->EntriesDropped();
    // The list already dropped them; nothing is taken from this model.
    return false;
}

Qt::DropActions TAvailableReportsModel::supportedDragActions() const
{
    // Copy only, because dragging a report into the selection must leave its line in the tree.
    return Qt::CopyAction;
}

Qt::DropActions TAvailableReportsModel::supportedDropActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

// ---- Selected reports ------------------------------------------------------------------------

bool TSelectedReportsModel::Add(const TGeneralReportEntry &entry, int beforeRow)
{
    // Keeps the list's rules for every way in: no entry twice, a kind that has a file prefix, and
    // a positive number. Callers use the result to see whether a row was added.
    if (m_entries.contains(entry) || GeneralReportPrefix(entry.Kind).isEmpty() || entry.N <= 0)
        return false;
    // A negative or too large position means the end. With 3 entries, both -1 and 7 give row 3,
    // while 1 inserts before the second entry.
    const int row = beforeRow < 0 || beforeRow > m_entries.size() ? int(m_entries.size()) : beforeRow;
    beginInsertRows(QModelIndex(), row, row);
    m_entries.insert(row, entry);
    endInsertRows();
    return true;
}

void TSelectedReportsModel::Remove(int row)
{
    if (row < 0 || row >= m_entries.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_entries.removeAt(row);
    endRemoveRows();
}

// Moves a row in front of beforeRow, counted before the move, and returns where the entry ends up.
// A row out of range is returned unchanged, and a beforeRow out of range means the end.
int TSelectedReportsModel::Move(int row, int beforeRow)
{
    const int count = int(m_entries.size());
    if (row < 0 || row >= count)
        return row;
    const int dest = beforeRow < 0 || beforeRow > count ? count : beforeRow;
    // Before itself and before its successor both mean the present place. Qt's beginMoveRows
    // rejects such a move, so it is settled here.
    if (dest == row || dest == row + 1)
        return row; // onto itself
    if (!beginMoveRows(QModelIndex(), row, row, QModelIndex(), dest))
        return row;
    const TGeneralReportEntry e = m_entries.takeAt(row);
    // Taking the entry out shifts the later rows up by one. In A, B, C, moving row 0 before row 2
    // takes A out, inserts it at 1 and gives B, A, C. An upward move needs no correction.
    const int to = dest > row ? dest - 1 : dest;
    m_entries.insert(to, e);
    endMoveRows();
    return to;
}

void TSelectedReportsModel::Clear()
{
    beginResetModel();
    m_entries.clear();
    endResetModel();
}

int TSelectedReportsModel::rowCount(const QModelIndex &parent) const
{
    // Entries have no children. Without this check the tree view would see the whole list again
    // below each entry.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int TSelectedReportsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant TSelectedReportsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const TGeneralReportEntry &e = m_entries.at(index.row());
    if (role == Qt::DisplayRole)
        return index.column() == 0 ? GeneralReportKindName(e.Kind) : ReportNumberCaption(e.N);
    if (role == Qt::DecorationRole && index.column() == 0)
        return QIcon::fromTheme(QStringLiteral("text-html"));
    return {};
}

QVariant TSelectedReportsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? TypeTitle : DateTitle;
}

Qt::ItemFlags TSelectedReportsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList TSelectedReportsModel::mimeTypes() const
{
    return {kReportEntryMime};
}

QMimeData *TSelectedReportsModel::mimeData(const QModelIndexList &indexes) const
{
    QList<TGeneralReportEntry> entries;
    // With whole rows selected the view passes one index per column, so only column 0 counts;
    // otherwise each entry would be encoded twice.
    for (const QModelIndex &i : indexes)
        if (i.isValid() && i.column() == 0 && i.row() < m_entries.size())
            entries << m_entries.at(i.row());
    return encodeEntries(entries, true);
}

// Entries from the list itself are always accepted, as that is a reorder. From the tree, at least
// one must be new; dropMimeData then skips the known ones through Add.
bool TSelectedReportsModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int,
                                            const QModelIndex &) const
{
    bool fromList = false;
    QList<TGeneralReportEntry> entries;
    if (!decodeEntries(data, fromList, entries))
        return false;
    if (fromList)
        return true;
    for (const TGeneralReportEntry &e : entries)
        if (!m_entries.contains(e))
            return true;
    return false;
}

bool TSelectedReportsModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                         const QModelIndex &parent)
{
    bool fromList = false;
    QList<TGeneralReportEntry> entries;
    if (!canDropMimeData(data, action, row, column, parent) || !decodeEntries(data, fromList, entries))
        return false;
    // Dropped onto an entry: before it; below the last one: at the end.
    int before = parent.isValid() ? parent.row() : row;
    // The position moves along so that several entries keep their order: two new ones dropped
    // before row 1 land in rows 1 and 2. After a reorder the next entry follows directly behind
    // the one just moved. A negative position is kept for added entries, so each goes to the end.
    for (const TGeneralReportEntry &e : entries) {
        if (fromList) {
            const int at = int(m_entries.indexOf(e));
            const int to = Move(at, before);
            before = to + 1;
        } else if (Add(e, before) && before >= 0) {
            ++before;
        }
    }
    emit EntriesDropped();
    // Handled here: the view must not remove anything from a source model.
    return false;
}

Qt::DropActions TSelectedReportsModel::supportedDragActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions TSelectedReportsModel::supportedDropActions() const
{
    // Copy must be allowed next to Move, because the tree offers its entries as copies only.
    return Qt::MoveAction | Qt::CopyAction;
}

// ---- View ------------------------------------------------------------------------------------

TfrmGeneralReport::TfrmGeneralReport(QWidget *parent) : TZTCustomForm(parent)
{
    setObjectName(QStringLiteral("frmGeneralReport"));
    setWindowTitle(QStringLiteral("Reports: General Report"));
    SetHelpContext(kGeneralReportHelpContext);
    frmGeneralReport = this;

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    // The browser is made first because the report commands need it. A splitter appends its
    // children as they are created, so the builder pane, made later, is put in front with
    // insertWidget.
    wbReport = new TReportBrowser(Splitter1);
    m_commands = new TReportCommands(this, wbReport);
    m_commands->ExportName = GeneralReportText(QStringLiteral("IDS_16"));
    acNewReport = m_commands->acNewReport;
    acTemplate = m_commands->acTemplate;
    acPrintPreview = m_commands->acPrintPreview;
    acPrint = m_commands->acPrint;
    acExportHTML = m_commands->acExportHTML;
    acExportPDF = m_commands->acExportPDF;
    pmReportTemplates = m_commands->pmReportTemplates;
    tbReport = m_commands->ToolBar();

    auto action = [this](const char *name, const QString &text, const QString &icon) {
        return NewReportAction(this, name, text, icon);
    };
    acViewReportBuilder = action("acViewReportBuilder", QStringLiteral("Report Builder"), QStringLiteral("view-list-tree"));
    acAddNode = action("acAddNode", QStringLiteral("Add to Report"), QStringLiteral("list-add"));
    acOpenHistory = action("acOpenHistory", QStringLiteral("Display"), QStringLiteral("document-open"));
    acDeleteHistory = action("acDeleteHistory", QStringLiteral("Delete"), QStringLiteral("edit-delete"));
    acRemoveItem = action("acRemoveItem", QStringLiteral("Remove from Report"), QStringLiteral("list-remove"));
    acMoveUp = action("acMoveUp", QStringLiteral("Move Up"), QStringLiteral("go-up"));
    acMoveDown = action("acMoveDown", QStringLiteral("Move Down"), QStringLiteral("go-down"));
    acViewReportBuilder->setCheckable(true);
    acViewReportBuilder->setChecked(true);
    acMoveUp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    acMoveDown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    acDeleteHistory->setShortcut(QKeySequence::Delete);
    acRemoveItem->setShortcut(QKeySequence::Delete);
    // Two actions share the Delete key. With the widget context a shortcut works only while the
    // view that the action was added to has the focus, so Delete removes a stored file in the tree
    // but only an entry in the list.
    for (QAction *a : {acDeleteHistory, acRemoveItem, acMoveUp, acMoveDown})
        a->setShortcutContext(Qt::WidgetShortcut);
    tbReport->addSeparator();
    tbReport->addAction(acViewReportBuilder);

    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    dockBuilder = new QWidget(Splitter1);
    dockBuilder->setObjectName(QStringLiteral("dockBuilder"));
    Splitter1->insertWidget(0, dockBuilder);
    wbReport->setObjectName(QStringLiteral("wbReport"));
    // When the window is resized the browser takes the change in width and the builder pane keeps
    // its own.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);

    auto pane = [this](const char *name, const char *titleName, const QString &title) {
        auto *w = new QWidget(dockBuilder);
        w->setObjectName(QLatin1String(name));
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        auto *label = new QLabel(title, w);
        label->setObjectName(QLatin1String(titleName));
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setContentsMargins(4, 4, 4, 2);
        l->addWidget(label);
        return w;
    };
    dockAvailable = pane("dockAvailable", "lblAvailable", QStringLiteral("Available Reports"));
    dockSelected = pane("dockSelected", "lblSelected", QStringLiteral("Selected Reports"));

    Available = new TAvailableReportsModel(this);
    Selected = new TSelectedReportsModel(this);
    // The tree's model needs the list to take entries out when they are dropped back on the tree;
    // without it, canDropMimeData refuses every drop.
    Available->Selected = Selected;

    tvHistory = new QTreeView(dockAvailable);
    tvHistory->setObjectName(QStringLiteral("tvHistory"));
    tvHistory->setModel(Available);
    tvHistory->setHeaderHidden(true);
    tvHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvHistory->setSelectionMode(QAbstractItemView::SingleSelection);
    tvHistory->setDragEnabled(true);
    tvHistory->setAcceptDrops(true);
    tvHistory->setDropIndicatorShown(false);
    tvHistory->setDragDropMode(QAbstractItemView::DragDrop);
    tvHistory->setDefaultDropAction(Qt::CopyAction);
    // A double click on a report adds it to the selection, so it must not open or close nodes as
    // well.
    tvHistory->setExpandsOnDoubleClick(false);
    // The context menu shows the actions added to the widget, in the order of the addAction calls.
    // Those calls also give the widget-bound shortcuts their place, so an action left out here
    // would lose its key too.
    tvHistory->setContextMenuPolicy(Qt::ActionsContextMenu);
    tvHistory->addAction(acAddNode);
    auto separator = [this] {
        auto *s = new QAction(this);
        s->setSeparator(true);
        return s;
    };
    tvHistory->addAction(separator());
    tvHistory->addAction(acOpenHistory);
    tvHistory->addAction(separator());
    tvHistory->addAction(acDeleteHistory);
    dockAvailable->layout()->addWidget(tvHistory);

    lvReport = new QTreeView(dockSelected);
    lvReport->setObjectName(QStringLiteral("lvReport"));
    lvReport->setModel(Selected);
    lvReport->setRootIsDecorated(false);
    lvReport->setUniformRowHeights(true);
    lvReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvReport->setSelectionMode(QAbstractItemView::SingleSelection);
    lvReport->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvReport->setDragEnabled(true);
    lvReport->setAcceptDrops(true);
    lvReport->setDropIndicatorShown(true);
    lvReport->setDragDropMode(QAbstractItemView::DragDrop);
    lvReport->setDefaultDropAction(Qt::MoveAction);
    lvReport->setContextMenuPolicy(Qt::ActionsContextMenu);
    lvReport->addAction(acRemoveItem);
    lvReport->addAction(separator());
    lvReport->addAction(acMoveUp);
    lvReport->addAction(acMoveDown);
    lvReport->header()->setStretchLastSection(false);
    lvReport->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    lvReport->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    dockSelected->layout()->addWidget(lvReport);

    dockMiddle = new QWidget(dockBuilder);
    dockMiddle->setObjectName(QStringLiteral("dockMiddle"));
    dockMiddle->setFixedWidth(36);
    auto *middle = new QVBoxLayout(dockMiddle);
    middle->setContentsMargins(2, 0, 2, 0);
    Button1 = new QToolButton(dockMiddle);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setText(QStringLiteral(">"));
    Button1->setFixedSize(30, 30);
    middle->addStretch(1);
    middle->addWidget(Button1);
    middle->addStretch(3);

    auto *builder = new QHBoxLayout(dockBuilder);
    builder->setContentsMargins(4, 0, 0, 4);
    builder->setSpacing(0);
    builder->addWidget(dockAvailable, 1);
    builder->addWidget(dockMiddle);
    builder->addWidget(dockSelected, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tbReport);
    layout->addWidget(Splitter1, 1);

    m_lang = new TFormLang(this, QStringLiteral("frmGeneralReport"));
    // Sets the texts that are kept in the models or looked up by a name of their own. The header
    // signal makes the view fetch the new column titles.
    auto retitle = [this] {
        findChild<QLabel *>(QStringLiteral("lblAvailable"))
            ->setText(m_lang->Tr(QStringLiteral("dockAvailable"), QStringLiteral("Available Reports")));
        findChild<QLabel *>(QStringLiteral("lblSelected"))
            ->setText(m_lang->Tr(QStringLiteral("dockSelected"), QStringLiteral("Selected Reports")));
        Selected->TypeTitle = m_lang->Tr(QStringLiteral("colType"), QStringLiteral("Type"));
        Selected->DateTitle = m_lang->Tr(QStringLiteral("colDate"), QStringLiteral("Date"));
        emit Selected->headerDataChanged(Qt::Horizontal, 0, 1);
    };
    m_lang->Apply();
    // Called by hand once, because the connection to LanguageApplied is made only afterwards.
    // Later language changes come through the signal.
    retitle();
    connect(m_lang, &TFormLang::LanguageApplied, this, retitle);

    connect(acNewReport, &QAction::triggered, this, [this] { GenerateReport(); });
    // A new template shows at once in a fresh report, but with nothing selected there is nothing
    // to generate.
    connect(m_commands, &TReportCommands::TemplateChanged, this, [this] {
        if (!Selected->Entries().isEmpty())
            GenerateReport();
    });
    connect(acExportPDF, &QAction::triggered, this, [this] {
        TfrmReports *reports = CreateReportForm();
        reports->SavePDF.FileName = GeneralReportText(QStringLiteral("IDS_16")) + QStringLiteral(".pdf");
        if (reports->SavePDF.Execute(this))
            GeneratePDF(reports->SavePDF.FileName);
    });
    connect(acViewReportBuilder, &QAction::toggled, dockBuilder, &QWidget::setVisible);
    connect(acAddNode, &QAction::triggered, this, &TfrmGeneralReport::AddNode);
    connect(acOpenHistory, &QAction::triggered, this, &TfrmGeneralReport::OpenHistory);
    connect(acDeleteHistory, &QAction::triggered, this, &TfrmGeneralReport::DeleteHistory);
    connect(acRemoveItem, &QAction::triggered, this, &TfrmGeneralReport::RemoveItem);
    connect(acMoveUp, &QAction::triggered, this, &TfrmGeneralReport::MoveUp);
    connect(acMoveDown, &QAction::triggered, this, &TfrmGeneralReport::MoveDown);
    // One button serves both directions; the side that last had the focus decides, and
    // UpdateActions shows the matching arrow.
    connect(Button1, &QToolButton::clicked, this, [this] {
        if (listActive())
            RemoveItem();
        else
            AddNode();
    });
    connect(tvHistory, &QTreeView::doubleClicked, this, [this](const QModelIndex &i) {
        if (Available->Entry(i))
            AddNode();
    });
    // Both models report their drops through this one signal, as the tree's model emits it on the
    // list's behalf.
    connect(Selected, &TSelectedReportsModel::EntriesDropped, this, [this] {
        writeStatus();
        UpdateActions();
    });
    connect(tvHistory->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmGeneralReport::UpdateActions);
    connect(lvReport->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmGeneralReport::UpdateActions);
    // The list also needs selectionChanged, since removing depends on a selection and not just on
    // a current row. For the tree the current index is enough.
    connect(lvReport->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmGeneralReport::UpdateActions);
    connect(wbReport, &QWebEngineView::urlChanged, this, &TfrmGeneralReport::UpdateActions);
    tvHistory->installEventFilter(this);
    lvReport->installEventFilter(this);

    // Confirm and Warning are replaceable callbacks, with message boxes as the default. The preset
    // button is No, so a hasty Enter deletes nothing.
    Confirm = [this](const QString &question) {
        return QMessageBox::question(this, QString::fromLatin1(vx::kProductTitle), question,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes;
    };
    Warning = [this](const QString &text) {
        QMessageBox::warning(this, QString::fromLatin1(vx::kProductTitle), text);
    };
    // Must stay near the end of the constructor: it calls UpdateActions, which uses both views,
    // their selection models, the actions and the button.
    setListActive(false);
    UpdateActions();
}

TfrmGeneralReport::~TfrmGeneralReport()
{
    // Another instance may have taken over the global pointer meanwhile, so it is cleared only if
    // it still points here.
    if (frmGeneralReport == this)
        frmGeneralReport = nullptr;
}

// All messages of the form go through here, so a scheduled run is never held up by a dialog that
// nobody answers.
void TfrmGeneralReport::warn(const QString &text)
{
    if (!ScheduledMode && Warning)
        Warning(text);
}

// The form can be used only with an open project; otherwise the user is told and the caller gets
// false.
bool TfrmGeneralReport::Attach(int)
{
    if (CurrentProject)
        return true;
    warn(GeneralReportText(QStringLiteral("IDS_0")));
    return false;
}

// The chosen entries are only kind and number pairs, which would mean other files in the next
// project, so they go with the old one.
void TfrmGeneralReport::CloseProject()
{
    Selected->Clear();
    writeStatus();
    if (isVisible())
        ShowGuide();
    UpdateActions();
}

void TfrmGeneralReport::LoadSettings()
{
    const auto settings = vx::openSettings();
    settings->beginGroup(kGeneralReportSection);
    const int width = settings->value(QStringLiteral("dockBuilder"), kDefaultBuilderWidth).toInt();
    const bool shown = settings->value(QStringLiteral("acViewReportBuilder"), true).toBool();
    settings->endGroup();
    acViewReportBuilder->setChecked(shown);
    // setChecked signals only a change, so the pane's visibility is also set directly for the case
    // that the stored value equals the current one.
    dockBuilder->setVisible(shown);
    // A stored width below 200 is raised to 200, so the pane cannot come back too narrow to use.
    FBuilderWidth = std::max(width, 200);
    placeSplitter();
}

// With a width of 1200 and a builder width of 481 the browser gets 719. If the splitter is not
// wider than the builder, nothing is set; showEvent therefore calls this again once there is a
// real width.
void TfrmGeneralReport::placeSplitter()
{
    // The splitter divides its width only once it is laid out.
    if (Splitter1->width() > FBuilderWidth)
        Splitter1->setSizes({FBuilderWidth, Splitter1->width() - FBuilderWidth});
}

void TfrmGeneralReport::SaveSettings()
{
    const auto settings = vx::openSettings();
    settings->beginGroup(kGeneralReportSection);
    // A hidden pane, or a splitter that was never placed, has no usable size. The width from the
    // settings is then written back instead of a meaningless one.
    const int width = dockBuilder->isVisible() && FSplitterPlaced ? Splitter1->sizes().value(0, FBuilderWidth)
                                                                  : FBuilderWidth;
    settings->setValue(QStringLiteral("dockBuilder"), width);
    settings->setValue(QStringLiteral("acViewReportBuilder"), acViewReportBuilder->isChecked());
    settings->endGroup();
}

void TfrmGeneralReport::showEvent(QShowEvent *e)
{
    TZTCustomForm::showEvent(e);
    if (!FSplitterPlaced) {
        FSplitterPlaced = true;
        // Forces the pending layout now, so that the splitter has its real width when
        // placeSplitter reads it. This happens on the first show only; later the user's own
        // division stays.
        layout()->activate();
        placeSplitter();
    }
    LoadHistory();
    // Posted, not called, so the guide is loaded after the show event is finished. event() picks
    // the message up. A report already in the browser stays.
    if (!wbReport->HasReport())
        PostWindowMessage(this, WM_SHOWREPORTGUIDE);
}

bool TfrmGeneralReport::event(QEvent *e)
{
    // The view's own message; the base knows only the shared ones.
    if (int(e->type()) == WM_SHOWREPORTGUIDE) {
        ShowGuide();
        return true;
    }
    return TZTCustomForm::event(e);
}

// Only watches which view gets the focus. The event is passed on, so the views behave as usual.
bool TfrmGeneralReport::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == lvReport)
            setListActive(true);
        else if (watched == tvHistory)
            setListActive(false);
    }
    return TZTCustomForm::eventFilter(watched, event);
}

bool TfrmGeneralReport::listActive() const
{
    // The active side is kept as a dynamic property on the views, not in a field. An unset
    // property reads as false, which means the tree.
    return lvReport->property("activeSide").toBool();
}

void TfrmGeneralReport::setListActive(bool active)
{
    lvReport->setProperty("activeSide", active);
    tvHistory->setProperty("activeSide", !active);
    if (!active) {
        // The tree's side: the list has no selection, so additions go to its end.
        lvReport->clearSelection();
        lvReport->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    }
    UpdateActions();
}

// Without a main form there is no status bar, so nothing is written. The two numbers are the
// stored reports found by the last LoadHistory and the selected entries.
void TfrmGeneralReport::writeStatus()
{
    if (!frmMain)
        return;
    frmMain->SetStatusText(1, GeneralReportText(QStringLiteral("IDS_88"))
                                  .arg(FTotalReports)
                                  .arg(Selected->rowCount()));
}

// Reads the folder anew, so reports generated meanwhile appear. Without a project, or if its
// folder cannot be determined, the name stays empty and the tree shows placeholders only.
void TfrmGeneralReport::LoadHistory()
{
    QString folder;
    if (CurrentProject) {
        try {
            folder = ReportFolder(CurrentProject);
        } catch (const vx::Error &) {
            // No project folder: nothing stored.
        }
    }
    Available->Load(folder);
    FTotalReports = Available->TotalReports();
    for (int k = 0; k < kGeneralReportKinds; ++k) {
        const QModelIndex kind = Available->index(k, 0);
        // Opens just the kinds with reports. The first child of an empty kind is its placeholder,
        // for which Entry gives no value, so that node stays closed.
        tvHistory->setExpanded(kind, Available->Entry(Available->index(0, 0, kind)).has_value());
    }
    tvHistory->scrollToTop();
    writeStatus();
    UpdateActions();
}

void TfrmGeneralReport::AddNode()
{
    const QModelIndex node = tvHistory->currentIndex();
    const std::optional<TGeneralReportEntry> entry = Available->Entry(node);
    if (!entry)
        return;
    // A selected list row makes the new entry go in front of it; otherwise -1 appends it. A
    // current row alone is not enough, as it can remain without a selection.
    const QModelIndex before = lvReport->selectionModel()->hasSelection() ? lvReport->currentIndex() : QModelIndex();
    if (Selected->Add(*entry, before.isValid() ? before.row() : -1))
        writeStatus();
    UpdateActions();
}

void TfrmGeneralReport::RemoveItem()
{
    const QModelIndex i = lvReport->currentIndex();
    if (!i.isValid() || !lvReport->selectionModel()->hasSelection())
        return;
    Selected->Remove(i.row());
    writeStatus();
    UpdateActions();
}

void TfrmGeneralReport::MoveUp()
{
    const QModelIndex i = lvReport->currentIndex();
    if (!i.isValid() || i.row() == 0)
        return;
    // Moves before the previous entry and makes the moved row current again, so that pressing the
    // key repeatedly carries the same entry on.
    const int to = Selected->Move(i.row(), i.row() - 1);
    lvReport->setCurrentIndex(Selected->index(to, 0));
    writeStatus();
    UpdateActions();
}

void TfrmGeneralReport::MoveDown()
{
    const QModelIndex i = lvReport->currentIndex();
    if (!i.isValid() || i.row() + 1 >= Selected->rowCount())
        return;
    // The target is counted before the move, so going down one place means "before the row after
    // next". Row 1 moves before row 3 and ends in row 2; row + 1 would leave it where it is.
    const int to = Selected->Move(i.row(), i.row() + 2);
    lvReport->setCurrentIndex(Selected->index(to, 0));
    writeStatus();
    UpdateActions();
}

void TfrmGeneralReport::OpenHistory()
{
    const QString file = Available->FileName(tvHistory->currentIndex());
    if (!file.isEmpty())
        wbReport->ShowFile(file);
}

// Deletes the report file itself, not just the line. Without a Confirm callback the answer counts
// as no.
void TfrmGeneralReport::DeleteHistory()
{
    const QModelIndex node = tvHistory->currentIndex();
    const QString file = Available->FileName(node);
    if (file.isEmpty())
        return;
    if (!Confirm || !Confirm(GeneralReportText(QStringLiteral("IDS_1"))))
        return;
    QFile f(file);
    // The file goes first and the line only after success, so a file that could not be deleted
    // stays visible in the tree.
    if (!f.remove()) {
        warn(f.errorString());
        return;
    }
    Available->RemoveReport(node);
    UpdateActions();
}

void TfrmGeneralReport::ShowGuide()
{
    wbReport->ShowText(GeneralReportText(QStringLiteral("IDS_68")));
}

// Generates from the selected entries, shows the result and returns its file name. An empty string
// means no project, an abort or an error, and errors have been reported by then.
QString TfrmGeneralReport::GenerateReport()
{
    if (!CurrentProject)
        return {};
    QString file;
    try {
        // Lives inside the try block, so the wait cursor is gone again before a warning opens.
        const TWaitCursor wait;
        // The old page leaves the browser first; a browser that does not
        // answer holds the report up only so long.
        wbReport->NavigateBlank();
        file = GenerateGeneralReport(CurrentProject, Selected->Entries());
    } catch (const vx::SilentAbort &) {
        return {};
    } catch (const vx::Error &e) {
        warn(e.message());
        return {};
    }
    // Reached only after success. After an abort or an error the browser is left as NavigateBlank
    // put it, not with the old report.
    wbReport->ShowFile(file);
    return file;
}

// Works in two steps: first the report is prepared from the selected entries, then
// ConvertReportToPDF writes it to the given file. Problems in either step are reported through
// warn, so a scheduled run stays silent here too.
bool TfrmGeneralReport::GeneratePDF(const QString &AFileName)
{
    if (!CurrentProject)
        return false;
    QString report;
    try {
        const TWaitCursor wait;
        report = PrepareGeneralPDF(CurrentProject, Selected->Entries());
    } catch (const vx::Error &e) {
        warn(e.message());
        return false;
    }
    return ConvertReportToPDF(this, report, AFileName, [this](const QString &text) { warn(text); });
}

// Derives every enabled state anew from the project, the two views and the active side, so it can
// be called at any time and in any order. Code that changes one of these must end with a call to
// it.
void TfrmGeneralReport::UpdateActions()
{
    const QModelIndex node = tvHistory->currentIndex();
    // Placeholder lines count here as well. The handlers test for a real report themselves, so on
    // a placeholder the actions are enabled but do nothing.
    const bool reportOrPlaceholder = node.isValid() && !Available->IsKindNode(node);
    acNewReport->setEnabled(CurrentProject && Selected->rowCount() > 0);
    acTemplate->setEnabled(CurrentProject != nullptr);
    acOpenHistory->setEnabled(reportOrPlaceholder);
    acDeleteHistory->setEnabled(reportOrPlaceholder);
    acAddNode->setEnabled(reportOrPlaceholder);
    const QModelIndex entry = lvReport->currentIndex();
    const bool entrySelected = entry.isValid() && lvReport->selectionModel()->hasSelection();
    acRemoveItem->setEnabled(entrySelected);
    acMoveUp->setEnabled(entrySelected && entry.row() > 0);
    // The last row cannot go further down: with 3 entries, row 2 gives 3 < 3, which is false.
    acMoveDown->setEnabled(entrySelected && entry.row() + 1 < Selected->rowCount());
    m_commands->UpdateActions();
    // Must come last, because the button copies its state and tooltip from the actions set above.
    if (listActive()) {
        Button1->setText(QStringLiteral("<"));
        Button1->setToolTip(acRemoveItem->text());
        Button1->setEnabled(acRemoveItem->isEnabled());
    } else {
        Button1->setText(QStringLiteral(">"));
        Button1->setToolTip(acAddNode->text());
        Button1->setEnabled(acAddNode->isEnabled());
    }
}
