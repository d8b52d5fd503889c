/*
 * Holds the fixed table of view groups and views, a two-level tree model that shows it in a
 * navigation bar, and a newest-first visit history for stepping back and forward. The pair of
 * group and view numbers identifies a view throughout the table and the model, whatever row it is
 * displayed in. The model copies the table into its own rows with translated captions, so a change
 * of language shows only after Rebuild. SetCurrentPair then moves the bold mark between items. The
 * history works apart from the model: Visited records a view, and the target methods only compute
 * a position without moving to it.
 */
#include "shell/ztNavigation.h"

#include <QFont>

const QList<TNavGroup> &NavGroups()
{
    static const QList<TNavGroup> groups = {
        {0, "IDS_67", "Projects"}, {1, "IDS_71", "Analysis"}, {2, "IDS_75", "Optimization"},
        {3, "IDS_81", "Keywords"}, {4, "IDS_84", "Backlinks"}, {5, "IDS_87", "Ranking"},
        {6, "IDS_90", "Tools"},    {7, "IDS_105", "Reports"},
    };
    return groups;
}

// Order here is display order within a group, and View is an identifier, not a position: in group
// 4, view 1 is listed before view 0. An entry whose last field is false stays out of the bar but
// can still be found by FindNavEntry.
const QList<TNavEntry> &NavEntries()
{
    static const QList<TNavEntry> entries = {
        {0, 0, "acProjects", "IDS_68", "Project Files", true},
        {0, 1, "acTemplates", "IDS_70", "Templates", true},
        {1, 0, "acWebsiteAnalysis", "IDS_72", "Website Analysis", true},
        {1, 1, "acAnalysisReport", "IDS_73", "Analysis Report", true},
        {1, 2, "acReportRating", "IDS_74", "Website Rating", true},
        {2, 0, "acSEOAnalyzer", "IDS_77", "SEO Analyzer", true},
        {2, 1, "acSEOAnalysReport", "IDS_78", "SEO Report", true},
        {2, 2, "acSEOCompare", "IDS_79", "Compare Documents", true},
        {2, 3, "acSEOTop10Compare", "IDS_80", "Top 10 Compare", true},
        {3, 0, "acKeywordList", "IDS_82", "Keyword Analyzer", true},
        {3, 1, "acKeywordTools", "IDS_83", "Keyword Tools", false},
        {4, 1, "acBacklinksDetails", "IDS_85", "Backlinks List", true},
        {4, 0, "acBacklinksSummary", "IDS_86", "Summary", true},
        {5, 0, "acRankingQuery", "IDS_88", "Query Search Engines", true},
        {5, 1, "acRankingStatus", "IDS_89", "Ranking Status", true},
        {6, 1, "acCheckHTML", "IDS_91", "HTML Validator", true},
        {6, 0, "acCheckLinks", "IDS_92", "Link Validator", true},
        {6, 2, "acToolsScanner", "IDS_93", "Site Scanner", true},
        {6, 3, "acToolsSpiderSimulator", "IDS_94", "Web Robot Simulator", true},
        {6, 4, "acToolsPageRankCalculator", "IDS_95", "PageRank Calculator", true},
        {6, 5, "acToolsSiteMap", "IDS_96", "Sitemap Generator", true},
        {6, 6, "acToolsRobots", "IDS_97", "Robots Generator", true},
        {6, 7, "acCheckLoadTime", "IDS_98", "Load Time Checker", true},
        {6, 8, "acCheckShrinker", "IDS_99", "Code Shrinker", true},
        {6, 9, "acToolsMetatags", "IDS_100", "Metatag Generator", true},
        {6, 10, "acSubmissionAuto", "IDS_101", "Automatic Submission", true},
        {6, 11, "acSubmissionManual", "IDS_102", "Manual Submission", true},
        {6, 12, "acToolsDuplicateFinder", "IDS_103", "Duplicate Content Finder", true},
        {6, 13, "acSocialBookmarks", "IDS_104", "Social Websites", true},
        {7, 0, "acReportGeneral", "IDS_106", "General Report", true},
    };
    return entries;
}

// The result points into the static table, so the caller must not delete it; a pair that isn't
// listed gives nullptr.
const TNavEntry *FindNavEntry(int AGroup, int AView)
{
    for (const TNavEntry &e : NavEntries())
        if (e.Group == AGroup && e.View == AView)
            return &e;
    return nullptr;
}

// ---- model --------------------------------------------------------------------

namespace {
// Internal id of a group row; item rows carry their group's row + 1.
constexpr quintptr kGroupRow = 0;
} // namespace

TNavBarModel::TNavBarModel(QObject *parent) : QAbstractItemModel(parent)
{
    Rebuild();
}

// Without a translator in m_text the English fallback is used, so the model has captions from
// construction on.
QString TNavBarModel::text(const char *key, const char *fallback) const
{
    const QString english = QString::fromUtf8(fallback);
    return m_text ? m_text(QString::fromLatin1(key), english) : english;
}

void TNavBarModel::Rebuild()
{
    // The reset makes attached views drop their indexes, which hold row numbers into the m_rows
    // about to be replaced.
    beginResetModel();
    m_rows.clear();
    for (const TNavGroup &g : NavGroups()) {
        Row row{g.Group, text(g.Key, g.Header), {}};
        for (const TNavEntry &e : NavEntries())
            if (e.Group == g.Group && e.InNavBar)
                row.Items.append({e.View, text(e.Key, e.Caption)});
        m_rows.append(row);
    }
    endResetModel();
}

// Turns identifiers into a tree position. The pair (4, 0) is the second item of the fifth group,
// so it gives row 1 with internal id 5. A pair left out of the bar gives an invalid index.
QModelIndex TNavBarModel::IndexOf(int AGroup, int AView) const
{
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_rows.at(r).Group != AGroup)
            continue;
        const auto &items = m_rows.at(r).Items;
        for (int i = 0; i < items.size(); ++i)
            if (items.at(i).first == AView)
                return createIndex(i, 0, quintptr(r + 1));
    }
    return {};
}

void TNavBarModel::SetCurrentPair(int AGroup, int AView)
{
    // The old position has to be looked up before the fields are overwritten, or the former item
    // would not be repainted and would stay bold.
    const QModelIndex before = IndexOf(m_currentGroup, m_currentView);
    m_currentGroup = AGroup;
    m_currentView = AView;
    const QModelIndex after = IndexOf(AGroup, AView);
    // Either index can be invalid, for example when the view shown has no item in the bar.
    for (const QModelIndex &i : {before, after})
        if (i.isValid())
            emit dataChanged(i, i, {Qt::FontRole});
}

QModelIndex TNavBarModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < m_rows.size() ? createIndex(row, 0, kGroupRow) : QModelIndex();
    // Only group rows have children; an item as parent yields no index.
    if (parent.internalId() != kGroupRow || parent.row() >= m_rows.size())
        return {};
    return row < m_rows.at(parent.row()).Items.size() ? createIndex(row, 0, quintptr(parent.row() + 1))
                                                       : QModelIndex();
}

QModelIndex TNavBarModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kGroupRow)
        return {};
    // Undoes the + 1 of the item ids: id 5 leads back to group row 4.
    return createIndex(int(child.internalId() - 1), 0, kGroupRow);
}

int TNavBarModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_rows.size());
    if (parent.internalId() == kGroupRow && parent.row() < m_rows.size())
        return int(m_rows.at(parent.row()).Items.size());
    return 0;
}

int TNavBarModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TNavBarModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.internalId() == kGroupRow) {
        const Row &row = m_rows.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return row.Text;
        case GroupRole:
            return row.Group;
        case Qt::FontRole: {
            QFont f;
            f.setBold(true);
            return f;
        }
        default:
            return {};
        }
    }
    // The id and row are used unchecked, so the index must come from the current rows, not from
    // before a Rebuild.
    const Row &row = m_rows.at(int(index.internalId() - 1));
    const auto &item = row.Items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return item.second;
    case GroupRole:
        return row.Group;
    case ViewRole:
        return item.first;
    case Qt::FontRole:
        if (row.Group == m_currentGroup && item.first == m_currentView) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags TNavBarModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Group rows are enabled but not selectable, so a selection can land only on a view.
    if (index.internalId() == kGroupRow)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// ---- history ------------------------------------------------------------------

void TNavHistory::Visited(const QString &ACaption, int APacked)
{
    // Forward entries are dropped: the new view follows the one shown.
    if (m_index > 0 && m_index <= m_entries.size())
        m_entries.remove(0, m_index);
    // Position 0 is the newest entry. With D, C, B, A and m_index 2, B is showing; visiting E
    // removes D and C and leaves E, B, A.
    m_index = 0;
    // Compares captions, so showing the same view twice in a row adds no second entry.
    if (m_entries.isEmpty() || m_entries.first().Caption != ACaption)
        m_entries.prepend({ACaption, APacked});
    // Trims the oldest entries at the end, which leaves m_index at 0 valid.
    while (m_entries.size() > MaxEntries)
        m_entries.removeLast();
}

bool TNavHistory::CanBack() const
{
    // Back means a higher index: with three entries it is possible from 0 and 1, not from 2.
    return m_entries.size() >= 2 && m_index < m_entries.size() - 1;
}

bool TNavHistory::CanForward() const
{
    return m_entries.size() >= 2 && m_index > 0;
}

// Finds the nearest older entry with this packed value. With values 5, 9, 5, 7 and m_index 0,
// asking for 5 gives 2, as the search starts past the current entry. A negative or unmatched value
// falls back to a single step, and -1 means there is nothing older.
int TNavHistory::BackTarget(int APacked) const
{
    for (int i = m_index + 1; APacked >= 0 && i < m_entries.size(); ++i)
        if (m_entries.at(i).Packed == APacked)
            return i;
    return CanBack() ? m_index + 1 : -1;
}

// Mirror of BackTarget towards newer entries: it searches downwards from the current one, so the
// nearest match wins over a newer one.
int TNavHistory::ForwardTarget(int APacked) const
{
    for (int i = m_index - 1; APacked >= 0 && i >= 0; --i)
        if (m_entries.at(i).Packed == APacked)
            return i;
    return CanForward() ? m_index - 1 : -1;
}
