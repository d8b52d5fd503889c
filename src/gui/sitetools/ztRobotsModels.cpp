/*
 * Presents a robots.txt document and the records of one element to Qt views. The models copy no
 * records or elements: each holds a pointer to a container it does not own. Rows are added and
 * removed through the models, which announce the change around the container's own call, while a
 * change made behind their back needs Rebuild. Tree indexes carry row numbers rather than
 * pointers, a code that index, parent and ElementOf must share. The two text functions supply the
 * cells.
 */
#include "sitetools/ztRobotsModels.h"

#include "web/ztRobotsFile.h"

namespace {

const QStringList kHeaders{QStringLiteral("Type"), QStringLiteral("Value"), QStringLiteral("Comments")};

QVariant header(const QStringList &AHeaders, int ASection, Qt::Orientation AOrientation, int ARole)
{
    if (AOrientation != Qt::Horizontal || ARole != Qt::DisplayRole)
        return {};
    // A section outside the list gives an empty string.
    return AHeaders.value(ASection);
}

} // namespace

QString RobotsRecordText(const TZTRobotsRecord &ARecord, int AColumn)
{
    switch (AColumn) {
    case 0:
        return ARecord.ItemType;
    case 1:
        return ARecord.Name;
    case 2:
        return ARecord.Comments;
    }
    return {};
}

QString RobotsElementText(const TZTRobotsElement &AElement, int AColumn)
{
    switch (AColumn) {
    case 0: {
        // The names are looked up by the type's number, so their order must follow the enum. A
        // custom element named Crawl-delay shows its type name followed by (Crawl-delay).
        QString type = RobotsElementTypeNames().value(int(AElement.ElementType));
        if (AElement.ElementType == reCustom)
            type += QStringLiteral(" (") + AElement.Name + QLatin1Char(')');
        return type;
    }
    case 1:
        return AElement.Value;
    case 2:
        return AElement.Comment;
    }
    return {};
}

// ---- the tree ------------------------------------------------------------------------

TRobotsTreeModel::TRobotsTreeModel(TZTRobotsFile *AFile, QObject *AParent)
    : QAbstractItemModel(AParent), m_file(AFile), m_headers(kHeaders)
{
}

void TRobotsTreeModel::SetHeaders(const QStringList &AHeaders)
{
    m_headers = AHeaders;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// Changes no data itself. The reset makes views drop their indexes and selection and read
// everything again.
void TRobotsTreeModel::Rebuild()
{
    beginResetModel();
    endResetModel();
}

TZTRobotsElement *TRobotsTreeModel::AppendCopy(const TZTRobotsElement &AElement)
{
    // The row is announced before Add changes the count: with 4 elements, the new one becomes row
    // 4. The copy is filled in before endInsertRows, so views first read it complete.
    beginInsertRows({}, m_file->Count(), m_file->Count());
    TZTRobotsElement *element = m_file->Add();
    AElement.AssignTo(*element);
    endInsertRows();
    return element;
}

// An element not in the document is ignored. The row is found first, because it must be announced
// while the element is still there.
void TRobotsTreeModel::RemoveElement(TZTRobotsElement *AElement)
{
    const int row = m_file->IndexOf(AElement);
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    m_file->Remove(AElement);
    endRemoveRows();
}

TZTRobotsElement *TRobotsTreeModel::ElementOf(const QModelIndex &AIndex) const
{
    if (!AIndex.isValid())
        return nullptr;
    // A record node carries its element's row + 1: under element row 2 it carries 3, which gives 2
    // again. The range check below turns an outdated row into null.
    const int row = IsElementNode(AIndex) ? AIndex.row() : int(AIndex.internalId()) - 1;
    return row >= 0 && row < m_file->Count() ? m_file->Items(row) : nullptr;
}

bool TRobotsTreeModel::IsElementNode(const QModelIndex &AIndex)
{
    return AIndex.isValid() && AIndex.internalId() == 0;
}

QModelIndex TRobotsTreeModel::IndexOf(const TZTRobotsElement *AElement) const
{
    const int row = m_file->IndexOf(AElement);
    return row < 0 ? QModelIndex() : index(row, 0);
}

QModelIndex TRobotsTreeModel::index(int ARow, int AColumn, const QModelIndex &AParent) const
{
    // hasIndex asks rowCount and columnCount, so a record node as parent gets no children and the
    // tree ends at two levels.
    if (!hasIndex(ARow, AColumn, AParent))
        return {};
    // Element rows carry 0, record rows their element's row + 1.
    return createIndex(ARow, AColumn, AParent.isValid() ? quintptr(AParent.row() + 1) : quintptr(0));
}

QModelIndex TRobotsTreeModel::parent(const QModelIndex &AChild) const
{
    if (!AChild.isValid() || AChild.internalId() == 0)
        return {};
    // Reverses the number set in index: a record carrying 5 belongs to element row 4. The parent
    // is given in column 0, the only column with children.
    return createIndex(int(AChild.internalId()) - 1, 0, quintptr(0));
}

int TRobotsTreeModel::rowCount(const QModelIndex &AParent) const
{
    if (!AParent.isValid())
        return m_file->Count();
    if (!IsElementNode(AParent) || AParent.column() != 0)
        return 0;
    const TZTRobotsElement *e = ElementOf(AParent);
    return e ? e->Records.Count() : 0;
}

int TRobotsTreeModel::columnCount(const QModelIndex &) const
{
    return 3;
}

QVariant TRobotsTreeModel::data(const QModelIndex &AIndex, int ARole) const
{
    // The tooltip repeats the cell text, so a text cut off by a narrow column can still be read.
    if (ARole != Qt::DisplayRole && ARole != Qt::ToolTipRole)
        return {};
    const TZTRobotsElement *e = ElementOf(AIndex);
    if (!e)
        return {};
    if (IsElementNode(AIndex))
        return RobotsElementText(*e, AIndex.column());
    if (AIndex.row() >= e->Records.Count())
        return {};
    return RobotsRecordText(*e->Records.Items(AIndex.row()), AIndex.column());
}

QVariant TRobotsTreeModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    return header(m_headers, ASection, AOrientation, ARole);
}

// ---- the records ---------------------------------------------------------------------

TRobotsRecordsModel::TRobotsRecordsModel(TZTRobotsRecords *ARecords, QObject *AParent)
    : QAbstractTableModel(AParent), m_records(ARecords), m_headers(kHeaders)
{
}

void TRobotsRecordsModel::SetHeaders(const QStringList &AHeaders)
{
    m_headers = AHeaders;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void TRobotsRecordsModel::Rebuild()
{
    beginResetModel();
    endResetModel();
}

TZTRobotsRecord *TRobotsRecordsModel::AddAgent()
{
    // The position is asked before the record is added and must be the row where the records' own
    // AddAgent puts it; otherwise views would show the wrong row as new.
    const int at = m_records->AgentPosition();
    beginInsertRows({}, at, at);
    TZTRobotsRecord *record = m_records->AddAgent();
    endInsertRows();
    return record;
}

TZTRobotsRecord *TRobotsRecordsModel::AddDisallow()
{
    beginInsertRows({}, m_records->Count(), m_records->Count());
    TZTRobotsRecord *record = m_records->AddDisallow();
    endInsertRows();
    return record;
}

// Reports all the columns of one row, 0 to 2. The caller has already changed the record.
void TRobotsRecordsModel::RecordChanged(int ARow)
{
    emit dataChanged(index(ARow, 0), index(ARow, columnCount() - 1));
}

void TRobotsRecordsModel::RemoveRecord(int ARow)
{
    // A row out of range, such as the -1 of a failed search, ends here, before any removal is
    // announced.
    TZTRobotsRecord *record = RecordAt(ARow);
    if (!record)
        return;
    beginRemoveRows({}, ARow, ARow);
    m_records->Remove(record);
    endRemoveRows();
}

TZTRobotsRecord *TRobotsRecordsModel::RecordAt(int ARow) const
{
    return ARow >= 0 && ARow < m_records->Count() ? m_records->Items(ARow) : nullptr;
}

int TRobotsRecordsModel::rowCount(const QModelIndex &AParent) const
{
    // A table has no child rows, so every valid parent gets 0; otherwise each cell would seem to
    // contain the whole list again.
    return AParent.isValid() ? 0 : m_records->Count();
}

int TRobotsRecordsModel::columnCount(const QModelIndex &AParent) const
{
    return AParent.isValid() ? 0 : 3;
}

QVariant TRobotsRecordsModel::data(const QModelIndex &AIndex, int ARole) const
{
    // An invalid index has row -1, for which RecordAt returns null, so it needs no check of its
    // own.
    const TZTRobotsRecord *record = RecordAt(AIndex.row());
    if (!record || (ARole != Qt::DisplayRole && ARole != Qt::ToolTipRole))
        return {};
    return RobotsRecordText(*record, AIndex.column());
}

QVariant TRobotsRecordsModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    return header(m_headers, ASection, AOrientation, ARole);
}
