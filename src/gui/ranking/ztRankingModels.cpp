/*
 * Gives the ranking view's lists and trees their rows: engines grouped by country, keywords with
 * check boxes, the rank table and the queries with their hits. The engine model builds its own
 * nodes around borrowed TEngineInfo pointers and the keyword model copies its texts, while the
 * rank and query models read lists owned elsewhere. These two keep only bookkeeping of their own,
 * a row order and the child counts last reported to the view. Whoever changes the underlying data
 * has to tell the model, through a new Load or Set call or through QueryChanged.
 */
#include "ranking/ztRankingModels.h"

#include "core/ztUtilsText.h"
#include "web/ztFailureText.h"
#include "web/ztRankEngines_v7.h"

#include <QCollator>
#include <QColor>
#include <QHash>

#include <algorithm>

// ---- engines ----------------------------------------------------------------------

TEngineTreeModel::TEngineTreeModel(QObject *parent) : QAbstractItemModel(parent)
{
    // headerData looks captions up by section number, so this order must match the column
    // constants; SetCaptions expects the same order.
    m_captions = {QStringLiteral("Name"), QStringLiteral("Country"), QStringLiteral("Language"),
                  QStringLiteral("Rating"), QStringLiteral("URL")};
}

TEngineTreeModel::~TEngineTreeModel() = default;

// Groups the engines by CountryID, with countries in order of first appearance: IDs 7, 3, 7 give
// row 0 with two engines and row 1 with one. Returns the rows of countries holding a checked
// engine, so the caller can expand them. The rows hold until the next sort. The views get a model
// reset but no checksChanged.
QList<int> TEngineTreeModel::Load(const QList<TEngineInfo *> &AEngines, const QStringList &ASelected,
                                  const Source &ASource)
{
    beginResetModel();
    m_countries.clear();
    QHash<int, Country *> byID;
    QList<int> expand;
    for (TEngineInfo *info : AEngines) {
        // The reference points into the hash, where a new ID starts as a null pointer. Assigning
        // country below therefore also records it for the later engines of the same country.
        Country *&country = byID[info->CountryID];
        if (!country) {
            // Countries sit behind unique_ptr so their addresses survive growth and sorting of the
            // vector; the hash here and the model indexes both hold raw Country pointers.
            m_countries.push_back(std::make_unique<Country>());
            country = m_countries.back().get();
            country->ID = info->CountryID;
            // The callbacks of ASource are optional. Without a country name the ID itself is
            // shown, and missing pictures stay null, which data() tests for.
            country->Name = ASource.CountryName ? ASource.CountryName(info->CountryID) : QString::number(info->CountryID);
            if (ASource.Flag)
                country->Flag = ASource.Flag(info->CountryID);
        }
        Engine e;
        // The engine info is borrowed, not copied, and is read again on painting and sorting, so
        // it has to outlive this node.
        e.Info = info;
        e.Language = ASource.LanguageName ? ASource.LanguageName(info->LanguageID) : QString();
        if (ASource.Logo)
            e.Logo = ASource.Logo(info);
        if (ASource.Rating)
            e.Rating = ASource.Rating(info->Importance);
        e.Flag = country->Flag;
        // The selection is matched by engine text without regard to case, so engines sharing a
        // text are checked together.
        e.Checked = ASelected.contains(info->Text, Qt::CaseInsensitive);
        country->Engines.push_back(std::move(e));
    }
    for (size_t i = 0; i < m_countries.size(); ++i)
        for (const Engine &e : m_countries[i]->Engines)
            if (e.Checked) {
                expand << int(i);
                break;
            }
    endResetModel();
    return expand;
}

// Also drops the borrowed TEngineInfo pointers, so call it before those objects are deleted while
// the model stays in use.
void TEngineTreeModel::Clear()
{
    beginResetModel();
    m_countries.clear();
    endResetModel();
}

// Lists the engines in the current display order, country by country, so a sort changes the order
// of the result.
QList<TEngineInfo *> TEngineTreeModel::CheckedEngines() const
{
    QList<TEngineInfo *> out;
    for (const auto &c : m_countries)
        for (const Engine &e : c->Engines)
            if (e.Checked)
                out << e.Info;
    return out;
}

void TEngineTreeModel::SetAllChecked(bool AChecked)
{
    for (auto &c : m_countries)
        for (Engine &e : c->Engines)
            e.Checked = AChecked;
    emitAllChanged();
}

void TEngineTreeModel::InvertChecks()
{
    for (auto &c : m_countries)
        for (Engine &e : c->Engines)
            e.Checked = !e.Checked;
    emitAllChanged();
}

void TEngineTreeModel::SetCaptions(const QStringList &ACaptions)
{
    m_captions = ACaptions;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

// A dataChanged range must stay under one parent, so each country row gets its own signal,
// followed by one for its engines. checksChanged comes once at the end, however many boxes
// changed.
void TEngineTreeModel::emitAllChanged()
{
    for (int r = 0; r < int(m_countries.size()); ++r) {
        const QModelIndex country = index(r, 0);
        emit dataChanged(country, country, {Qt::CheckStateRole});
        const int n = int(m_countries[size_t(r)]->Engines.size());
        if (n > 0)
            emit dataChanged(index(0, 0, country), index(n - 1, 0, country), {Qt::CheckStateRole});
    }
    emit checksChanged();
}

// The box of a country is computed from its engines and never stored. With three engines, none
// checked gives unchecked, two give partially checked and three give checked. Zero is tested
// first, so a country without engines would count as unchecked.
Qt::CheckState TEngineTreeModel::countryState(const Country &ACountry) const
{
    int checked = 0;
    for (const Engine &e : ACountry.Engines)
        checked += e.Checked ? 1 : 0;
    if (checked == 0)
        return Qt::Unchecked;
    return checked == int(ACountry.Engines.size()) ? Qt::Checked : Qt::PartiallyChecked;
}

// An index carries a null internal pointer for a country row and the Country pointer for an engine
// row. The other methods tell the two levels apart by that pointer alone.
QModelIndex TEngineTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= ColumnCount || row < 0)
        return {};
    if (!parent.isValid())
        return row < int(m_countries.size()) ? createIndex(row, column, nullptr) : QModelIndex();
    // A parent with a pointer is an engine, and engines have no children.
    if (parent.internalPointer())
        return {};
    Country *country = m_countries[size_t(parent.row())].get();
    return row < int(country->Engines.size()) ? createIndex(row, column, country) : QModelIndex();
}

QModelIndex TEngineTreeModel::parent(const QModelIndex &child) const
{
    auto *country = static_cast<Country *>(child.internalPointer());
    if (!child.isValid() || !country)
        return {};
    // The pointer gives the country but not its row, which changes with sorting, so the row is
    // searched for.
    for (size_t i = 0; i < m_countries.size(); ++i)
        if (m_countries[i].get() == country)
            return createIndex(int(i), 0, nullptr);
    return {};
}

int TEngineTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_countries.size());
    // By Qt's convention children hang under column 0 only; other columns report none.
    if (parent.internalPointer() || parent.column() != 0)
        return 0;
    return int(m_countries[size_t(parent.row())]->Engines.size());
}

int TEngineTreeModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

// A null internal pointer selects the country branch, which fills just the name column; its other
// columns stay empty.
QVariant TEngineTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    auto *parentCountry = static_cast<Country *>(index.internalPointer());
    if (!parentCountry) {
        const Country &c = *m_countries[size_t(index.row())];
        if (index.column() == colName) {
            if (role == Qt::DisplayRole)
                return c.Name;
            if (role == Qt::DecorationRole && !c.Flag.isNull())
                return c.Flag;
            if (role == Qt::CheckStateRole)
                return countryState(c);
        }
        return {};
    }
    const Engine &e = parentCountry->Engines[size_t(index.row())];
    switch (index.column()) {
    case colName:
        if (role == Qt::DisplayRole)
            return e.Info->Text;
        if (role == Qt::DecorationRole && !e.Logo.isNull())
            return e.Logo;
        if (role == Qt::CheckStateRole)
            return e.Checked ? Qt::Checked : Qt::Unchecked;
        break;
    case colCountry:
        if (role == Qt::DecorationRole && !e.Flag.isNull())
            return e.Flag;
        if (role == Qt::ToolTipRole)
            return parentCountry->Name;
        break;
    case colLanguage:
        if (role == Qt::DisplayRole)
            return e.Language;
        break;
    case colRating:
        if (role == Qt::DecorationRole && !e.Rating.isNull())
            return e.Rating;
        // The importance number is the tooltip in any case, and becomes the cell's text only when
        // there is no rating picture.
        if (role == Qt::ToolTipRole || (role == Qt::DisplayRole && e.Rating.isNull()))
            return e.Info->Importance;
        break;
    case colURL:
        if (role == Qt::DisplayRole)
            return e.Info->HomeURL;
        break;
    default:
        break;
    }
    return {};
}

bool TEngineTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != colName || role != Qt::CheckStateRole)
        return false;
    // Anything but unchecked counts as checked, including the partial state.
    const bool checked = value.toInt() != Qt::Unchecked;
    auto *parentCountry = static_cast<Country *>(index.internalPointer());
    if (!parentCountry) {
        Country &c = *m_countries[size_t(index.row())];
        // A click on a mixed country checks all of it.
        for (Engine &e : c.Engines)
            e.Checked = checked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        if (!c.Engines.empty())
            emit dataChanged(this->index(0, 0, index), this->index(int(c.Engines.size()) - 1, 0, index),
                             {Qt::CheckStateRole});
    } else {
        parentCountry->Engines[size_t(index.row())].Checked = checked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        // One engine can switch its country between unchecked, partial and checked, so the country
        // row is repainted too.
        const QModelIndex country = parent(index);
        emit dataChanged(country, country, {Qt::CheckStateRole});
    }
    emit checksChanged();
    return true;
}

Qt::ItemFlags TEngineTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == colName)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant TEngineTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_captions.size())
        return m_captions.at(section);
    return {};
}

// Sorts countries and the engines inside them, then moves the persistent indexes along, so that
// selection and expanded branches stay with their entries instead of their old row numbers.
void TEngineTreeModel::sort(int column, Qt::SortOrder order)
{
    // This signal must come before the persistent indexes are read, because views may create
    // further ones in response to it.
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    // Remembers what an index stood for by addresses that sorting leaves alone. An Engine's own
    // address would not do, since the engines are moved within their vector; its Info pointer
    // stays the same.
    struct Place
    {
        Country *country;
        const TEngineInfo *engine;
        int column;
    };
    QList<Place> places;
    for (const QModelIndex &i : before) {
        auto *pc = static_cast<Country *>(i.internalPointer());
        if (pc)
            places.append({pc, pc->Engines[size_t(i.row())].Info, i.column()});
        else
            places.append({m_countries[size_t(i.row())].get(), nullptr, i.column()});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseSensitive);
    const bool desc = order == Qt::DescendingOrder;
    // Countries are ordered by name whichever column was clicked; the column affects just the
    // engines inside them, while the direction applies to both.
    std::stable_sort(m_countries.begin(), m_countries.end(), [&](const auto &a, const auto &b) {
        const int c = collator.compare(a->Name, b->Name);
        // Descending order tests for greater rather than negating less: equal names must compare
        // false both ways, as std::stable_sort requires, and so keep their previous order.
        return desc ? c > 0 : c < 0;
    });
    // Returns a negative, zero or positive number like compare(). The country column falls to the
    // default and sorts by engine text, since the engines of one group share their country.
    auto key = [&](const Engine &e, const Engine &f) -> int {
        switch (column) {
        case colLanguage: return collator.compare(e.Language, f.Language);
        case colRating: return e.Info->Importance - f.Info->Importance;
        case colURL: return collator.compare(e.Info->HomeURL, f.Info->HomeURL);
        default: return collator.compare(e.Info->Text, f.Info->Text);
        }
    };
    for (auto &c : m_countries)
        std::stable_sort(c->Engines.begin(), c->Engines.end(), [&](const Engine &a, const Engine &b) {
            const int c2 = key(a, b);
            return desc ? c2 > 0 : c2 < 0;
        });
    QModelIndexList after;
    // Looks up the new row of each remembered entry. Exactly one index is appended per place,
    // because changePersistentIndexList pairs the two lists by position.
    for (const Place &p : places) {
        int row = -1;
        for (size_t i = 0; i < m_countries.size(); ++i)
            if (m_countries[i].get() == p.country)
                row = int(i);
        if (!p.engine) {
            after << createIndex(row, p.column, nullptr);
            continue;
        }
        int erow = 0;
        for (size_t j = 0; j < p.country->Engines.size(); ++j)
            if (p.country->Engines[j].Info == p.engine)
                erow = int(j);
        // The Country pointer inside an engine index stays valid after the sort, so just the row
        // number is new.
        after << createIndex(erow, p.column, p.country);
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

// ---- check list ---------------------------------------------------------------------

void TKeywordCheckModel::SetItems(const QStringList &ATexts, const QStringList &AChecked)
{
    beginResetModel();
    m_items.clear();
    for (const QString &t : ATexts)
        m_items.append({t, AChecked.contains(t, Qt::CaseInsensitive)});
    endResetModel();
}

// Adds the text as it is, without looking for duplicates, and announces the new row but not
// checksChanged.
void TKeywordCheckModel::Append(const QString &AText, bool AChecked)
{
    const int row = int(m_items.size());
    beginInsertRows({}, row, row);
    m_items.append({AText, AChecked});
    endInsertRows();
}

// Accepts rows in any order, with duplicates or out of range. Like Append, it sends no
// checksChanged.
void TKeywordCheckModel::RemoveRows(QList<int> ARows)
{
    // Removing from the bottom up keeps the remaining row numbers valid: for 1, 3, 3 it removes
    // row 3 and then row 1. Starting with row 1 would turn the old row 3 into row 2. The sort also
    // puts duplicates side by side, as std::unique needs.
    std::sort(ARows.begin(), ARows.end(), std::greater<int>());
    ARows.erase(std::unique(ARows.begin(), ARows.end()), ARows.end());
    for (int row : ARows) {
        if (row < 0 || row >= m_items.size())
            continue;
        beginRemoveRows({}, row, row);
        m_items.removeAt(row);
        endRemoveRows();
    }
}

void TKeywordCheckModel::Clear()
{
    beginResetModel();
    m_items.clear();
    endResetModel();
}

QStringList TKeywordCheckModel::Texts() const
{
    QStringList out;
    for (const Item &i : m_items)
        out << i.Text;
    return out;
}

QStringList TKeywordCheckModel::CheckedTexts() const
{
    QStringList out;
    for (const Item &i : m_items)
        if (i.Checked)
            out << i.Text;
    return out;
}

void TKeywordCheckModel::SetAllChecked(bool AChecked)
{
    for (Item &i : m_items)
        i.Checked = AChecked;
    // An empty list has no last row to name in the signal, but checksChanged is still sent.
    if (!m_items.isEmpty())
        emit dataChanged(index(0), index(int(m_items.size()) - 1), {Qt::CheckStateRole});
    emit checksChanged();
}

void TKeywordCheckModel::InvertChecks()
{
    for (Item &i : m_items)
        i.Checked = !i.Checked;
    if (!m_items.isEmpty())
        emit dataChanged(index(0), index(int(m_items.size()) - 1), {Qt::CheckStateRole});
    emit checksChanged();
}

int TKeywordCheckModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant TKeywordCheckModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const Item &i = m_items.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return i.Text;
    if (role == Qt::CheckStateRole)
        return i.Checked ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool TKeywordCheckModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || index.row() >= m_items.size())
        return false;
    m_items[index.row()].Checked = value.toInt() != Qt::Unchecked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit checksChanged();
    return true;
}

Qt::ItemFlags TKeywordCheckModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Not editable: the check box can be changed in the view, the text cannot.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

// ---- rank status ----------------------------------------------------------------------

TRankStatusModel::TRankStatusModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_captions = {QStringLiteral("URL"), QStringLiteral("Position"), QStringLiteral("Previous"),
                  QStringLiteral("Change"), QStringLiteral("Highest"), QStringLiteral("Lowest")};
}

// Starts with the list's own order, row i showing item i; null empties the table. The list is
// borrowed and its count is taken here, so items added later appear only after another call.
void TRankStatusModel::SetItems(const TURLRankingItems *AItems)
{
    beginResetModel();
    m_items = AItems;
    m_order.clear();
    for (int i = 0; AItems && i < AItems->Count(); ++i)
        m_order << i;
    endResetModel();
}

// Translates a shown row into the list item through m_order. Use this rather than the row number
// itself, which stops matching the list after a sort.
const TURLRankingItem *TRankStatusModel::Item(int ARow) const
{
    if (!m_items || ARow < 0 || ARow >= m_order.size())
        return nullptr;
    return m_items->Items(m_order.at(ARow));
}

void TRankStatusModel::SetCaptions(const QStringList &ACaptions)
{
    m_captions = ACaptions;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

// Puts a plus sign before gains: 3 becomes "+3", while 0 and -2 stay "0" and "-2".
QString TRankStatusModel::ChangeText(int AChange)
{
    return AChange > 0 ? QStringLiteral("+%1").arg(AChange) : QString::number(AChange);
}

int TRankStatusModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int TRankStatusModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TRankStatusModel::data(const QModelIndex &index, int role) const
{
    const TURLRankingItem *item = index.isValid() ? Item(index.row()) : nullptr;
    if (!item)
        return {};
    if (role == Qt::TextAlignmentRole && index.column() != colURL)
        return int(Qt::AlignCenter);
    // A gain is green and a loss red; no change returns nothing here, which leaves the view its
    // normal text colour.
    if (role == Qt::ForegroundRole && index.column() == colChange && item->Change != 0)
        return item->Change > 0 ? QColor(Qt::darkGreen) : QColor(Qt::darkRed);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case colURL: return item->URL;
    case colPosition: return item->Position;
    case colPrevious: return item->Previous;
    case colChange: return ChangeText(item->Change);
    case colHighest: return item->Best;
    case colLowest: return item->Worst;
    default: return {};
    }
}

QVariant TRankStatusModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_captions.size())
        return m_captions.at(section);
    return {};
}

// Rearranges m_order and leaves the borrowed list untouched. Positions 5, 2, 9 sorted ascending
// give the order 1, 0, 2.
void TRankStatusModel::sort(int column, Qt::SortOrder order)
{
    if (!m_items)
        return;
    emit layoutAboutToBeChanged();
    auto value = [this, column](int i) -> int {
        const TURLRankingItem *it = m_items->Items(i);
        switch (column) {
        case colPosition: return it->Position;
        case colPrevious: return it->Previous;
        case colChange: return it->Change;
        case colHighest: return it->Best;
        case colLowest: return it->Worst;
        default: return 0;
        }
    };
    const bool desc = order == Qt::DescendingOrder;
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        // URLs are compared as text by character code, so case matters. For numbers the two
        // comparisons yield 1, 0 or -1 without a subtraction that could overflow.
        const int c = column == colURL ? m_items->Items(a)->URL.compare(m_items->Items(b)->URL)
                                       : (value(a) > value(b)) - (value(a) < value(b));
        return desc ? c > 0 : c < 0;
    });
    emit layoutChanged();
}

// ---- query details ------------------------------------------------------------------

TQueryDetailsModel::TQueryDetailsModel(QObject *parent) : QAbstractItemModel(parent)
{
    m_captions = {QStringLiteral("#"), QStringLiteral("Keyword"), QStringLiteral("Engine"), QStringLiteral("State"),
                  QStringLiteral("Top Rank"), QStringLiteral("URLs")};
    // data() supplies two values for this format, in this order: the number of URLs found and the
    // total of results looked through. A translated text has to keep that order.
    FoundFormat = QStringLiteral("%d URLs found in the first %d results.");
}

void TQueryDetailsModel::SetQueries(const TEngineQueryItems *AQueries)
{
    beginResetModel();
    // Cuts the tie to the previous list, so its later destruction cannot empty a model that shows
    // another one. It also prevents a second connection when QueryChanged sets the same list
    // again.
    if (m_queries)
        disconnect(m_queries, nullptr, this, nullptr);
    m_queries = AQueries;
    // The queries belong to the project, which may go first.
    if (AQueries)
        connect(AQueries, &QObject::destroyed, this, [this] { SetQueries(nullptr); });
    // The child counts are stored because Qt requires row counts to change only between the begin
    // and end signals, while a query's URL list can change before the model is told.
    m_children.clear();
    for (int i = 0; AQueries && i < AQueries->Count(); ++i)
        m_children << AQueries->Items(i)->URLs()->Count();
    endResetModel();
}

// Brings one query's row and hits up to date after it changed. Does nothing without a list or for
// a query outside it.
void TQueryDetailsModel::QueryChanged(const TEngineQueryItem *AQuery)
{
    if (!m_queries)
        return;
    const int row = m_queries->IndexOf(AQuery);
    if (row < 0)
        return;
    if (row >= m_children.size()) {
        // Added since the model was set.
        SetQueries(m_queries);
        return;
    }
    const QModelIndex parentIndex = index(row, 0);
    // The old hits are removed and the new ones inserted as a whole: going from 2 to 5 removes
    // rows 0 to 1, then inserts 0 to 4. The stored count changes inside each pair of signals, so
    // rowCount agrees with what the view was told. Zero is skipped, as it would give a range
    // ending at -1.
    const int had = m_children.at(row);
    const int has = AQuery->URLs()->Count();
    if (had > 0) {
        beginRemoveRows(parentIndex, 0, had - 1);
        m_children[row] = 0;
        endRemoveRows();
    }
    if (has > 0) {
        beginInsertRows(parentIndex, 0, has - 1);
        m_children[row] = has;
        endInsertRows();
    }
    // The query's own row shows state, top rank and URL count, so it is repainted even when the
    // number of hits stayed the same.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

const TEngineQueryItem *TQueryDetailsModel::QueryAt(const QModelIndex &AIndex) const
{
    if (!AIndex.isValid() || !m_queries)
        return nullptr;
    // A hit carries its query's row plus one as internal ID, a query row carries 0. An ID of 5
    // thus means the query in row 4. The row is checked against the live list, which may differ
    // from the stored counts.
    const int row = AIndex.internalId() ? int(AIndex.internalId()) - 1 : AIndex.row();
    return row < m_queries->Count() ? m_queries->Items(row) : nullptr;
}

// An entry has the form position=URL; "4=page?id=7" gives 4. Text that is no number gives 0.
int TQueryDetailsModel::HitPosition(const QString &AEntry)
{
    return AEntry.section(QLatin1Char('='), 0, 0).toInt();
}

QString TQueryDetailsModel::HitURLOf(const QString &AEntry)
{
    // Takes everything after the first equals sign, so one inside the URL survives: "4=page?id=7"
    // gives "page?id=7".
    return AEntry.section(QLatin1Char('='), 1).trimmed();
}

QString TQueryDetailsModel::HitURL(const QModelIndex &AIndex) const
{
    const TEngineQueryItem *q = QueryAt(AIndex);
    // Query rows have no URL of their own, and the live URL list may be shorter than the rows last
    // reported.
    if (!q || !AIndex.internalId() || AIndex.row() >= q->URLs()->Count())
        return {};
    return HitURLOf(q->URLs()->Strings(AIndex.row()));
}

void TQueryDetailsModel::SetCaptions(const QStringList &ACaptions)
{
    m_captions = ACaptions;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

QModelIndex TQueryDetailsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= ColumnCount || !m_queries)
        return {};
    if (!parent.isValid())
        return row < m_children.size() ? createIndex(row, column, quintptr(0)) : QModelIndex();
    if (parent.internalId() != 0 || parent.row() >= m_children.size() || row >= m_children.at(parent.row()))
        return {};
    // The plus one keeps hits of the first query apart from query rows, whose ID is 0.
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex TQueryDetailsModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    // The ID holds the query's row, so no search is needed. This relies on query rows keeping
    // their places until the next reset.
    return createIndex(int(child.internalId()) - 1, 0, quintptr(0));
}

int TQueryDetailsModel::rowCount(const QModelIndex &parent) const
{
    if (!m_queries)
        return 0;
    if (!parent.isValid())
        return int(m_children.size());
    if (parent.internalId() != 0 || parent.column() != 0 || parent.row() >= m_children.size())
        return 0;
    return m_children.at(parent.row());
}

int TQueryDetailsModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QVariant TQueryDetailsModel::data(const QModelIndex &index, int role) const
{
    const TEngineQueryItem *q = QueryAt(index);
    if (!q)
        return {};
    const bool hit = index.internalId() != 0;
    if (role == Qt::TextAlignmentRole && (index.column() == colNumber || index.column() == colTopRank))
        return int(Qt::AlignCenter);
    // The tooltip with the full failure description belongs to the state cell of a query that has
    // an error text; hits show none.
    if (role == Qt::ToolTipRole && !hit && index.column() == colState && !q->ErrorText.isEmpty())
        return vx::DescribeFailure(q->ErrorText).Joined();
    if (role != Qt::DisplayRole)
        return {};
    if (hit) {
        // The URL list may have shrunk since the counts were stored, so the row is checked before
        // it is read.
        if (index.row() >= q->URLs()->Count())
            return {};
        const QString entry = q->URLs()->Strings(index.row());
        if (index.column() == colTopRank)
            return HitPosition(entry);
        if (index.column() == colURLs)
            return HitURLOf(entry);
        return QString();
    }
    switch (index.column()) {
    case colNumber: return index.row() + 1;
    case colKeyword: return q->Keyword;
    case colEngine: return q->Engine;
    case colState: {
        const QString text = StatusText ? StatusText(q->Status) : QString();
        // The words only; the raw text and code are in the tooltip.
        const QString failure = vx::DescribeFailure(q->ErrorText).Text.section(QLatin1Char('\n'), 0, 0);
        // The reason is added only to a failed query and only if there is one, as in "Failed: no
        // answer". An error text left on a query in another state does not show here.
        return q->Status == tsFailed && !failure.isEmpty() ? text + QStringLiteral(": ") + failure : text;
    }
    // A position of zero or less means there is no rank to show, so the cell stays blank instead
    // of displaying a number.
    case colTopRank: return q->TopPosition > 0 ? QVariant(q->TopPosition) : QVariant(QString());
    case colURLs:
        return vx::formatMessage(FoundFormat, {QString::number(q->URLs()->Count()), QString::number(q->TotalFound)});
    default: return {};
    }
}

QVariant TQueryDetailsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The check against the caption list means a shorter list from SetCaptions leaves the
    // remaining headers without text.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_captions.size())
        return m_captions.at(section);
    return {};
}
