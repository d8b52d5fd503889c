/*
 * Presents a project's engine records as a two-level tree, countries above their engines, and the
 * form fields as a flat table to drag from. Fill groups the records and sorts out the restricted
 * ones; the tree then keeps bare pointers to them, so it must be refilled or cleared before those
 * records go away. A check lives in two places, the m_checked set that the views read and the
 * record's Selected flag: setChecked writes both, while Fill and CheckSelected rebuild the set
 * from the flags. The code that changes checks then emits the signals, dataChanged or a reset for
 * the views and checksChanged for listeners.
 */
#include "submission/ztSubmissionModels.h"

#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "core/ztGlobals.h"
#include "platform/DateTime.h"
#include "submission/ztSubmissionRun.h"
#include "submission/ztSubmissionTexts.h"
#include "web/ztFailureText.h"

#include <QApplication>
#include <QIcon>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QStyle>

namespace {

// Internal ids: 0 for a country row, else the country's row + 1.
constexpr quintptr kCountryRow = 0;

QString columnCaption(TSubmissionEngineModel::Column c)
{
    using M = TSubmissionEngineModel;
    switch (c) {
    case M::colName: return SubmissionText(QStringLiteral("colName"), QStringLiteral("Name"));
    case M::colCountry: return SubmissionText(QStringLiteral("colCountry"), QStringLiteral("Country"));
    case M::colLanguage: return SubmissionText(QStringLiteral("colLanguage"), QStringLiteral("Language"));
    case M::colRating: return SubmissionText(QStringLiteral("colRating"), QStringLiteral("Rating"));
    case M::colPageRank: return SubmissionText(QStringLiteral("colPageRank"), QStringLiteral("PageRank"));
    case M::colComments: return SubmissionText(QStringLiteral("colComments"), QStringLiteral("Comments"));
    case M::colLastSubmitted: return SubmissionText(QStringLiteral("colLastSubmitted"), QStringLiteral("Last submitted"));
    case M::colRestrictions: return SubmissionText(QStringLiteral("colRestrictions"), QStringLiteral("Restrictions"));
    case M::colStatus: return SubmissionText(QStringLiteral("colStatus"), QStringLiteral("Status"));
    case M::colRecommendation: return SubmissionText(QStringLiteral("colRecommendation"), QStringLiteral("Recommendation"));
    }
    return {};
}

// The text of the status column: a completed engine with code 200 gives "OK 200", a failed one
// with 404 gives "Error 404", and a failed one with -1 or 0 gives "No reply". Other states leave
// the cell empty. The %d is replaced as plain text, so a translation can place it anywhere.
QString statusText(const TEngineSubmissionItem &E)
{
    if (E.Status == tsCompleted)
        return SubmissionText(QStringLiteral("IDS_12"), QStringLiteral("OK %d")).replace(QLatin1String("%d"), QString::number(E.StatusCode));
    // Without an HTTP status there is no code to show: the request never got a reply.
    if (E.Status == tsFailed && E.StatusCode < 100)
        return SubmissionText(QStringLiteral("IDS_NoReply"), QStringLiteral("No reply"));
    if (E.Status == tsFailed)
        return SubmissionText(QStringLiteral("IDS_14"), QStringLiteral("Error %d")).replace(QLatin1String("%d"), QString::number(E.StatusCode));
    return {};
}

QIcon imageIcon(const QImage &AImage)
{
    return AImage.isNull() ? QIcon() : QIcon(QPixmap::fromImage(AImage));
}

} // namespace

TSubmissionEngineModel::TSubmissionEngineModel(bool AAutomatic, QObject *parent)
    : QAbstractItemModel(parent), m_automatic(AAutomatic)
{
    // The order here is the column order on screen. The other methods look a column up through
    // m_columns, so a position must not be used as a Column value: position 5 is colComments in
    // the automatic list but colLastSubmitted in the manual one. colName has to stay first,
    // because the check box signals address column 0.
    m_columns = AAutomatic ? QList<Column>{colName, colCountry, colLanguage, colRating, colPageRank, colComments,
                                           colLastSubmitted, colStatus, colRecommendation}
                           : QList<Column>{colName, colCountry, colLanguage, colRating, colPageRank, colLastSubmitted,
                                           colRestrictions, colStatus, colRecommendation};
}

// Countries appear in the order in which their first engine turns up in the project, and engines
// keep the project's order within them. A country without a matching engine gets no row.
void TSubmissionEngineModel::Fill(TZTProject *AProject, bool AOnlySelected)
{
    beginResetModel();
    m_countries.clear();
    m_checked.clear();
    m_restricted.clear();
    m_project = AProject;
    if (AProject) {
        const TEngineSubmissionItems *items = AProject->EngineSubmissionItems();
        for (int i = 0; i < items->Count(); ++i) {
            TEngineSubmissionItem *e = items->Items(i);
            if (e->IsAutomatic != m_automatic || (AOnlySelected && !e->Selected))
                continue;
            auto it = std::find_if(m_countries.begin(), m_countries.end(),
                                   [e](const Country &c) { return c.ID == e->CountryID; });
            if (it == m_countries.end()) {
                Country c;
                c.ID = e->CountryID;
                // The data module's name is preferred; the name stored in the record fills in when
                // there is no module or it knows none.
                c.Name = DM ? DM->IDToCountryName(e->CountryID) : e->CountryName;
                if (c.Name.isEmpty())
                    c.Name = e->CountryName;
                m_countries.append(c);
                // The append may have moved the list's storage, so the iterator is taken again.
                it = m_countries.end() - 1;
            }
            it->Engines.append(e);
            // A restricted engine gets a row but no check, even when its record is selected. The
            // record's flag is left as it is.
            if (IsEngineRestricted(*e, *AProject))
                m_restricted.insert(e);
            else if (e->Selected)
                m_checked.insert(e);
        }
    }
    endResetModel();
}

TEngineSubmissionItem *TSubmissionEngineModel::Engine(const QModelIndex &AIndex) const
{
    if (!AIndex.isValid() || AIndex.internalId() == kCountryRow)
        return nullptr;
    const Country &c = m_countries.at(int(AIndex.internalId() - 1));
    // value() gives null for a row outside the list, where at() would assert.
    return c.Engines.value(AIndex.row());
}

bool TSubmissionEngineModel::IsCountry(const QModelIndex &AIndex) const
{
    return AIndex.isValid() && AIndex.internalId() == kCountryRow;
}

// The box of a country is computed from its engines and not stored: of five engines, none checked
// gives unchecked, two give partially checked and five give checked.
Qt::CheckState TSubmissionEngineModel::countryState(const Country &C) const
{
    int checked = 0;
    for (const TEngineSubmissionItem *e : C.Engines)
        checked += m_checked.contains(e) ? 1 : 0;
    return checked == 0 ? Qt::Unchecked : checked == C.Engines.size() ? Qt::Checked : Qt::PartiallyChecked;
}

// Keeps the set and the record in step and marks the project as changed. It emits nothing, so a
// caller can change many engines and signal once.
void TSubmissionEngineModel::setChecked(TEngineSubmissionItem *E, bool AChecked)
{
    if (AChecked)
        m_checked.insert(E);
    else
        m_checked.remove(E);
    E->Selected = AChecked;
    if (m_project)
        m_project->Modified = true;
}

void TSubmissionEngineModel::SetAllChecked(bool AChecked)
{
    for (const Country &c : m_countries)
        for (TEngineSubmissionItem *e : c.Engines)
            if (!AChecked || !e->SearchEngineIsDeactivated())
                setChecked(e, AChecked);
    // A dataChanged range must lie under one parent, so the country rows are announced here and
    // the engines of each country separately below.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::CheckStateRole});
    for (int r = 0; r < m_countries.size(); ++r)
        if (!m_countries.at(r).Engines.isEmpty())
            emit dataChanged(index(0, 0, index(r, 0)), index(int(m_countries.at(r).Engines.size()) - 1, 0, index(r, 0)),
                             {Qt::CheckStateRole});
    emit checksChanged();
}

// Works the other way round from setChecked: the records' Selected flags must be set first, and
// the checks follow from them. The reset makes attached views drop their selection and expanded
// rows.
void TSubmissionEngineModel::CheckSelected()
{
    beginResetModel();
    m_checked.clear();
    for (const Country &c : m_countries)
        for (TEngineSubmissionItem *e : c.Engines)
            if (e->Selected && !m_restricted.contains(e))
                m_checked.insert(e);
    endResetModel();
    if (m_project)
        m_project->Modified = true;
    emit checksChanged();
}

QModelIndex TSubmissionEngineModel::IndexOf(const TEngineSubmissionItem *AEngine, int AColumn) const
{
    for (int r = 0; r < m_countries.size(); ++r) {
        const int row = int(m_countries.at(r).Engines.indexOf(AEngine));
        // The same id that index() would give: an engine in the second country (r = 1) gets 2.
        if (row >= 0)
            return createIndex(row, AColumn, quintptr(r + 1));
    }
    return {};
}

// Covers the whole row and names no roles, so text, icons and tooltips are all read again. An
// engine that is not listed is ignored.
void TSubmissionEngineModel::EngineChanged(const TEngineSubmissionItem *AEngine)
{
    const QModelIndex first = IndexOf(AEngine, 0);
    if (first.isValid())
        emit dataChanged(first, IndexOf(AEngine, columnCount() - 1));
}

QModelIndex TSubmissionEngineModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= columnCount())
        return {};
    if (!parent.isValid())
        return row >= 0 && row < m_countries.size() ? createIndex(row, column, kCountryRow) : QModelIndex();
    // Engines are the lowest level and have no children.
    if (parent.internalId() != kCountryRow)
        return {};
    const Country &c = m_countries.at(parent.row());
    // The engine index carries its country's row in the id: an engine under country row 3 gets id
    // 4, and parent() turns that back into row 3.
    return row >= 0 && row < c.Engines.size() ? createIndex(row, column, quintptr(parent.row() + 1)) : QModelIndex();
}

QModelIndex TSubmissionEngineModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kCountryRow)
        return {};
    // A parent index is in column 0, the column under which rowCount() reports children.
    return createIndex(int(child.internalId() - 1), 0, kCountryRow);
}

int TSubmissionEngineModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_countries.size());
    // Qt's convention for trees: only the first column of a row has children.
    if (parent.internalId() != kCountryRow || parent.column() != 0)
        return 0;
    return int(m_countries.at(parent.row()).Engines.size());
}

int TSubmissionEngineModel::columnCount(const QModelIndex &) const
{
    return int(m_columns.size());
}

QVariant TSubmissionEngineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Column column = m_columns.at(index.column());
    if (IsCountry(index)) {
        const Country &c = m_countries.at(index.row());
        // A country row fills just the name column; its other cells stay empty.
        if (column != colName)
            return {};
        switch (role) {
        case Qt::DisplayRole:
        case SortRole: return c.Name;
        case Qt::CheckStateRole: return countryState(c);
        case Qt::DecorationRole: return DM ? imageIcon(DM->imlCountries.Image(c.ID)) : QVariant();
        default: return {};
        }
    }
    const TEngineSubmissionItem *e = Engine(index);
    return e ? engineData(*e, column, role) : QVariant();
}

QVariant TSubmissionEngineModel::engineData(const TEngineSubmissionItem &E, Column AColumn, int ARole) const
{
    // Answered before the role filter below, which lets only text, icon, tooltip and the two roles
    // of this model through.
    if (ARole == Qt::CheckStateRole)
        return AColumn == colName ? QVariant(m_checked.contains(&E) ? Qt::Checked : Qt::Unchecked) : QVariant();
    const bool sort = ARole == SortRole;
    if (ARole != Qt::DisplayRole && !sort && ARole != Qt::DecorationRole && ARole != PageRankRole
        && ARole != Qt::ToolTipRole)
        return {};
    // For a deactivated engine the comments column tells its status in place of the restrictions.
    // The restrictions column does not use this text.
    const QString comments = E.SearchEngineIsDeactivated() ? E.SearchEngineStatusName : E.Restrictions;
    switch (AColumn) {
    case colName:
        if (ARole == Qt::DecorationRole)
            return DM ? imageIcon(DM->imlLogos.Image(E.ImageIndex)) : QVariant();
        return ARole == Qt::ToolTipRole ? E.URL : E.Name;
    case colCountry:
        if (ARole == Qt::DecorationRole)
            return DM ? imageIcon(DM->imlCountries.Image(E.CountryID)) : QVariant();
        return E.CountryName;
    case colLanguage: return ARole == Qt::DecorationRole ? QVariant() : QVariant(E.LanguageName);
    case colRating:
        if (ARole == Qt::DecorationRole)
            return DM ? imageIcon(DM->imlImportance.Image(E.Importance)) : QVariant();
        // Importance 1 gives the key -1 and 3 gives -3, so a larger key means a more important
        // engine.
        if (sort)
            return -E.Importance; // 1 is the most important
        // The word is shown only when there is no picture for the rating; otherwise the icon
        // stands alone. A value other than 1 or 2 reads as less important.
        if (ARole == Qt::DisplayRole && (!DM || DM->imlImportance.Image(E.Importance).isNull()))
            return E.Importance == 1 ? strsVeryImportant : E.Importance == 2 ? strsImportant : strsLessImportant;
        return {};
    case colPageRank:
        // The bare number, so that sorting compares 10 and 9 as numbers and not as text.
        if (ARole == PageRankRole || sort)
            return E.PageRank;
        return ARole == Qt::DisplayRole ? QVariant(E.PageRank) : QVariant();
    case colComments:
    case colRestrictions:
        if (ARole == Qt::DecorationRole) {
            // Tested first, so an engine that is deactivated or not recommended shows the critical
            // icon even when it also has restrictions.
            if (E.SearchEngineIsDeactivated() || E.IndexStatus == ztClasses::isNotRecommended)
                return QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical);
            if (!E.Restrictions.isEmpty())
                return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
            return {};
        }
        return AColumn == colComments ? comments : E.Restrictions;
    case colLastSubmitted:
        // An engine with no submission has the key 0 and so comes after the negative keys of
        // submitted ones in ascending order.
        if (sort)
            return -E.LastSubmitted; // newest first
        if (ARole == Qt::DecorationRole || E.LastSubmitted <= 0)
            return {};
        return vx::toQDateTime(E.LastSubmitted).toString(DateTimeFormat);
    case colStatus:
        if (ARole == Qt::DecorationRole) {
            if (E.Status == tsCompleted)
                return QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton);
            if (E.Status == tsFailed)
                return QApplication::style()->standardIcon(QStyle::SP_DialogCancelButton);
            return {};
        }
        // A pending engine sorts as 0 whatever code its record holds. In ascending order -1 comes
        // first, then pending, then 200, then 404.
        if (sort)
            return E.Status == tsPending ? 0 : E.StatusCode;
        if (ARole == Qt::ToolTipRole)
            return E.Status == tsFailed ? QVariant(vx::DescribeHttpStatus(E.StatusCode)) : QVariant();
        return statusText(E);
    case colRecommendation:
        // Worked out from the current time on each call, so the text can change without any change
        // to the record.
        return ARole == Qt::DecorationRole ? QVariant() : QVariant(SubmissionRecommendationText(E, vx::Now()));
    }
    return {};
}

// Handles a click on a check box. Returning false tells the view that nothing changed, and no
// signal goes out in that case.
bool TSubmissionEngineModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || m_columns.at(index.column()) != colName)
        return false;
    // Only a full check counts as on; partially checked is taken as off.
    const bool on = value.toInt() == Qt::Checked;
    if (IsCountry(index)) {
        const Country &c = m_countries.at(index.row());
        // A click on a country passes the new state to its engines but leaves the restricted ones
        // untouched.
        for (TEngineSubmissionItem *e : c.Engines)
            if (!m_restricted.contains(e))
                setChecked(e, on);
        if (!c.Engines.isEmpty())
            emit dataChanged(this->index(0, 0, index), this->index(int(c.Engines.size()) - 1, 0, index), {role});
    } else if (TEngineSubmissionItem *e = Engine(index)) {
        if (m_restricted.contains(e))
            return false;
        setChecked(e, on);
        // The country's box depends on its engines, so it has to be repainted along with the
        // engine's own.
        emit dataChanged(parent(index), parent(index), {role});
    }
    emit dataChanged(index, index, {role});
    // Sent once for each click, even when a country changed many engines.
    emit checksChanged();
    return true;
}

Qt::ItemFlags TSubmissionEngineModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (m_columns.at(index.column()) == colName)
        f |= Qt::ItemIsUserCheckable;
    // Taking away the enabled flag in every column greys the whole row and also keeps it from
    // being selected.
    if (const TEngineSubmissionItem *e = Engine(index); e && m_restricted.contains(e))
        f &= ~(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    return f;
}

QVariant TSubmissionEngineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_columns.size())
        return {};
    return columnCaption(m_columns.at(section));
}

// ---- field list ---------------------------------------------------------------------

TSubmissionFieldModel::TSubmissionFieldModel(QObject *parent) : QAbstractTableModel(parent)
{
    SetRows(SubmissionFieldRows(nullptr, nullptr));
}

// A full reset, so the row count may differ from the previous one. The list is copied, and later
// changes to ARows do not show.
void TSubmissionFieldModel::SetRows(const QList<TSubmissionFieldRow> &ARows)
{
    beginResetModel();
    m_rows = ARows;
    endResetModel();
}

int TSubmissionFieldModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TSubmissionFieldModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant TSubmissionFieldModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const TSubmissionFieldRow &r = m_rows.at(index.row());
    // The hint is the same for each cell. A doubled ampersand in the text, the way captions escape
    // it, becomes a single one for the tooltip.
    if (role == Qt::ToolTipRole)
        return SubmissionText(QStringLiteral("hintFields"), QStringLiteral("Drag && drop on the submission form")).replace(QLatin1String("&&"), QLatin1String("&"));
    if (role != Qt::DisplayRole)
        return {};
    if (index.column() == 0)
        return SubmissionText(r.Key, r.Caption);
    // A masked value shows one dot for each character, so a value of six characters appears as six
    // dots. Only the display is masked; Rows() and mimeData() give the real text.
    return r.Masked ? QString(r.Value.size(), QChar(0x25CF)) : r.Value;
}

QVariant TSubmissionFieldModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? SubmissionText(QStringLiteral("colField"), QStringLiteral("Field"))
                        : SubmissionText(QStringLiteral("colValue"), QStringLiteral("Value"));
}

Qt::ItemFlags TSubmissionFieldModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled : Qt::NoItemFlags;
}

// Must name the same format that mimeData() fills, since a drop target decides by it whether to
// take the drag.
QStringList TSubmissionFieldModel::mimeTypes() const
{
    return {QString::fromLatin1(MimeType)};
}

// Packs one row for a drag. A selected row can arrive as two indexes, one for each column, so only
// the first index is used. Dragging row 2 with the value Shop carries {"row":2,"value":"Shop"},
// whichever column was grabbed. The caller takes ownership of the result, and null means there is
// nothing to drag.
QMimeData *TSubmissionFieldModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty() || indexes.first().row() >= m_rows.size())
        return nullptr;
    const int row = indexes.first().row();
    auto *mime = new QMimeData;
    // Only our own format: the browser takes the drop from us, never as plain text.
    mime->setData(QString::fromLatin1(MimeType),
                  QJsonDocument(QJsonObject{{"row", row}, {"value", m_rows.at(row).Value}}).toJson(QJsonDocument::Compact));
    return mime;
}
