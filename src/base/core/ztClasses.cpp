/*
 * Implements the project's records, the tree of analysis checks, the keyword text helpers and the
 * mapping from page addresses to file names. A TZTProject has one current TSiteAnalysisItem:
 * Initialize shapes its tree through ApplyCheckTreeLayout, UpdateRating condenses the checks into
 * a rating, and the project counts errors from the same tree. Reading a project creates children
 * by class name, so the classes must be registered before that, and LoadFromStream then settles
 * which analysis stays. Both ways of writing a project call prepareSecrets first.
 */
#include "core/ztClasses.h"

#include "core/ztGlobals.h"
#include "platform/Paths.h"
#include "platform/Rounding.h"
#include "web/ThisAndThat.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <array>
#include <optional>
#include <cmath>

// HighlightProjectKeywords takes its words from here; while it is null, no word is highlighted.
TZTProject *CurrentProject = nullptr;
QString CurrentProjectFileName;

namespace {

// Child analyses are created by class name when a project file is read.
const bool classesRegistered = [] {
    RegisterClass<TZTProject>();
    RegisterClass<TSiteAnalysisItem>();
    return true;
}();

// Day 0 of a TDateTime is 30 December 1899, so an unset date of 0 lies below this bound.
// Submissions must be later than it to count, and Initialize replaces a date before it.
constexpr TDateTime LastDayOf1899 = 1.0; // 31 December 1899

bool isWordDelimiter(char16_t c)
{
    // The range test comes first, so the set is asked only about codes below 256; higher
    // characters are no delimiters.
    return c < 256 && WordDelimiters.test(c);
}

// Every run of slashes becomes one.
QString singleSlashes(QString s)
{
    static const QRegularExpression runs(QStringLiteral("/{2,}"));
    return s.replace(runs, QStringLiteral("/"));
}

QString withTrailingSlash(const QString &folder)
{
    // An empty folder gives "/", which callers have to keep in mind.
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Whether the name, taken relative to root, stays inside it once "." and ".."
// are resolved ('\' counting as a separator too).
bool staysInside(const QString &root, QString name)
{
    // Backslashes are turned first, so that "..\x" is seen as a step upwards. Leading slashes go
    // because the callers append the name to the root, where "/a" means the same as "a".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    return vx::confinedPath(root, name).has_value();
}

// Folds A to Z only and ignores the locale, so accented letters in different case stay different.
bool equalsIgnoringAsciiCase(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
        if (x >= 'A' && x <= 'Z')
            x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z')
            y += 'a' - 'A';
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Project records

TEngineSubmissionItem *TEngineSubmissionItems::FindItem(int AID) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->ID == AID)
            return Items(i);
    return nullptr;
}

int TEngineSubmissionItems::SuccessCount() const
{
    int n = 0;
    // The status alone is not enough: a record without a real submission date is not counted.
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->LastSubmitted > LastDayOf1899 && Items(i)->Status == tsCompleted)
            ++n;
    return n;
}

int TEngineSubmissionItems::FailedCount() const
{
    int n = 0;
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->LastSubmitted > LastDayOf1899 && Items(i)->Status == tsFailed)
            ++n;
    return n;
}

TRankHistoryItem *TRankHistoryItems::Add()
{
    auto *run = static_cast<TRankHistoryItem *>(TCollection::Add());
    run->QueryDate = vx::Now();
    // The new run stands at the end, so the surplus is taken from the front, oldest first.
    // Pointers to those runs are invalid afterwards.
    while (Count() > MaxRuns)
        Delete(0);
    return run;
}

TURLRankingItem *TURLRankingItems::Find(const QString &AURL) const
{
    for (int i = 0; i < Count(); ++i)
        if (equalsIgnoringAsciiCase(Items(i)->URL, AURL))
            return Items(i);
    return nullptr;
}

void TTopURLItem::Assign(const TPersistent *source)
{
    // A source of another class, or null, is ignored without an error.
    if (qobject_cast<const TTopURLItem *>(source))
        TCollectionItem::Assign(source);
}

void TKeywordItem::SetTopURLs(const TStrings *AStrings)
{
    // The whole list is replaced; data the old entries held besides their address is lost.
    m_tops->Clear();
    for (const QString &line : *AStrings)
        m_tops->Add()->URL = line;
}

void TKeywordItem::Assign(const TPersistent *source)
{
    if (qobject_cast<const TKeywordItem *>(source))
        TCollectionItem::Assign(source);
}

TKeywordItem *TKeywordItems::FindKeyword(const QString &AText) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Text.compare(AText, Qt::CaseInsensitive) == 0)
            return Items(i);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Keyword text helpers

QString CreateProjectID()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString HighlightProjectKeywords(const QString &Text)
{
    return HighlightKeywords(Text, CurrentProject ? CurrentProject->AllKeywords()->List() : QStringList());
}

QString HighlightKeywords(const QString &Text, const QStringList &Words)
{
    // The text in pieces; tags, entities and inserted highlights are never
    // searched again.
    struct Piece
    {
        QString text;
        bool locked;
    };
    QList<Piece> pieces;
    {
        // Matches a whole tag or an entity closed by ";". A lone "<" or an "&" without the
        // semicolon is ordinary text and stays searchable.
        static const QRegularExpression markup(QStringLiteral("<[^<>]*>|&#?[A-Za-z0-9]+;"));
        qsizetype pos = 0;
        for (auto it = markup.globalMatch(Text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedStart() > pos)
                pieces.append({Text.mid(pos, m.capturedStart() - pos), false});
            pieces.append({m.captured(), true});
            pos = m.capturedEnd();
        }
        if (pos < Text.size())
            pieces.append({Text.mid(pos), false});
    }

    // Words are applied in list order and a hit is locked at once, so the earlier word wins. With
    // "seo" before "seo tool", the text "seo tool" keeps only " tool" open and the longer word no
    // longer matches.
    for (const QString &word : Words) {
        if (word.isEmpty())
            continue;
        // Inserts the word as spelled in the list, not as found: with the word "seo", the text
        // "SEO" comes out as "seo" in bold.
        const QString highlight = QStringLiteral("<strong>") + EscapeHTML(word) + QStringLiteral("</strong>");
        QList<Piece> next;
        for (const Piece &piece : pieces) {
            if (piece.locked) {
                next.append(piece);
                continue;
            }
            // Splits an open piece around each hit: "big seo firm" with the word "seo" becomes
            // "big " open, the highlight locked, and " firm" open for the words that follow.
            qsizetype from = 0;
            for (qsizetype at; (at = piece.text.indexOf(word, from, Qt::CaseInsensitive)) >= 0;) {
                if (at > from)
                    next.append({piece.text.mid(from, at - from), false});
                next.append({highlight, true});
                from = at + word.size();
            }
            if (from < piece.text.size())
                next.append({piece.text.mid(from), false});
        }
        pieces = next;
    }

    QString result;
    for (const Piece &piece : pieces)
        result += piece.text;
    // Only the pair of carriage return and line feed becomes a break; a single line feed stays.
    return result.replace(QLatin1String("\r\n"), QLatin1String("<br />"));
}

void TextToWords(const QString &Text, TStrings *Words)
{
    Words->Clear();
    qsizetype start = -1;
    // Runs one step past the end so that a word reaching the end is closed too. In "web seo" the
    // first word is closed at 3 and the second at 7, the size of the text.
    for (qsizetype i = 0; i <= Text.size(); ++i) {
        // Characters above 255 always belong to a word, codes up to 32 never do, and the delimiter
        // set decides the rest.
        const bool wordChar = i < Text.size()
            && (Text.at(i).unicode() > 255
                || (Text.at(i).unicode() > 32 && !isWordDelimiter(Text.at(i).unicode())));
        if (wordChar && start < 0)
            start = i;
        else if (!wordChar && start >= 0) {
            Words->Add(Text.mid(start, i - start));
            start = -1;
        }
    }
}

namespace {

// The German umlauts and sharp s as two letters; nullptr for other characters.
const char *twoLetterForm(char16_t c)
{
    // Knows the lower-case letters only, so the text has to be lowered before it is asked.
    switch (c) {
    case 0xE4:
        return "ae";
    case 0xF6:
        return "oe";
    case 0xFC:
        return "ue";
    case 0xDF:
        return "ss";
    default:
        return nullptr;
    }
}

} // namespace

QString NormalizeKeywordText(const QString &Text)
{
    // What each of the first 256 characters becomes: a blank for control
    // characters and delimiters, 0 for the German umlauts and sharp s (their
    // two-letter forms), else itself.
    static const std::array<char16_t, 256> mapped = [] {
        std::array<char16_t, 256> m{};
        // 0 is free to serve as the mark for a pair, because character 0 itself is a control
        // character and becomes a blank.
        for (char16_t c = 0; c < 256; ++c)
            m[c] = c < 32 || isWordDelimiter(c) ? u' ' : twoLetterForm(c) ? u'\0' : c;
        return m;
    }();
    const QString lower = QLocale().toLower(Text);
    // One pass: delimiters become blanks, each run of blanks one blank, and
    // the German umlauts and sharp s their two-letter forms. Page bodies run
    // to megabytes: written straight into a buffer of the largest size needed.
    const qsizetype pairs = std::count_if(lower.cbegin(), lower.cend(), [](QChar c) {
        return c.unicode() < 256 && mapped[c.unicode()] == u'\0';
    });
    // Each marked letter needs one place more than it had: "größe" has 5 characters and 2 pairs,
    // giving 7 places for "groesse".
    QString s(lower.size() + pairs, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(s.data());
    char16_t *const begin = out;
    for (const QChar ch : lower) {
        const char16_t c = ch.unicode() < 256 ? mapped[ch.unicode()] : ch.unicode();
        if (c == u' ') {
            // The test for the start comes first, as there is no character before it to look at. A
            // leading run of blanks is kept as one blank, and so is a trailing one.
            if (out == begin || out[-1] != c)
                *out++ = c;
        } else if (c == u'\0') {
            const char *pair = twoLetterForm(ch.unicode());
            *out++ = char16_t(pair[0]);
            *out++ = char16_t(pair[1]);
        } else {
            *out++ = c;
        }
    }
    // Collapsed blanks leave unused, uninitialized places at the end, which must not become part
    // of the text.
    s.truncate(out - begin);
    return s;
}

// ---------------------------------------------------------------------------
// Analysis result tree

TsviValueItems::TsviValueItems(TsviValueItem *parentItem, QObject *parent)
    : TCollection(itemClass<TsviValueItem>(), parent), m_parentItem(parentItem)
{
}

TsviValueItem *TsviValueItems::Add()
{
    return static_cast<TsviValueItem *>(TCollection::Add());
}

TsviValueItem *TsviValueItems::Items(int i) const
{
    return static_cast<TsviValueItem *>(TCollection::Items(i));
}

TsviValueItem *TsviValueItems::FindByID(int AID) const
{
    // Looks at the items and their direct sub-items, not deeper, and returns the first hit. An ID
    // therefore has to be unique across both levels.
    for (int i = 0; i < Count(); ++i) {
        TsviValueItem *item = Items(i);
        if (item->ID == AID)
            return item;
        const TsviValueItems *subs = item->SubItems();
        for (int j = 0; j < subs->Count(); ++j)
            if (subs->Items(j)->ID == AID)
                return subs->Items(j);
    }
    return nullptr;
}

TsviValueItem::TsviValueItem(QObject *parent) : TCollectionItem(parent) {}

namespace {

// The mean of the sub-items' values of, halves to even; nullopt without sub-items.
template <class Of>
std::optional<int> meanOfSubItems(const TsviValueItems *items, Of of)
{
    const int count = items->Count();
    if (count == 0)
        return std::nullopt;
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum += of(items->Items(i));
    // Halves go to the even neighbour: 2 and 3 average to 2, while 3 and 4 average to 4.
    return int(vx::roundHalfEven(sum / count));
}

} // namespace

// Averages the numbers stored in the direct sub-items and does not descend further. An item
// without sub-items gives its own number.
int TsviValueItem::Value() const
{
    return meanOfSubItems(m_subItems, [](const TsviValueItem *i) { return i->m_value; }).value_or(m_value);
}

// Unlike Value, this descends to the leaves. If a sub-item stores 10 but has children of 50 and
// 50, it enters with 50 here and with 10 in Value.
int TsviValueItem::StoredValue() const
{
    return meanOfSubItems(m_subItems, [](const TsviValueItem *i) { return i->StoredValue(); }).value_or(m_value);
}

void TsviValueItem::SetValue(int value)
{
    // Keeps stored values within 0 to 100: -5 becomes 0 and 130 becomes 100.
    m_value = std::clamp(value, 0, 100);
}

TsviValueItem *TsviValueItem::ParentItem() const
{
    // An item outside any collection, or in the topmost one, has no parent; the climb in Level
    // ends there.
    auto *items = qobject_cast<TsviValueItems *>(Collection());
    return items ? items->ParentItem() : nullptr;
}

int TsviValueItem::Level() const
{
    int level = 0;
    for (const TsviValueItem *p = ParentItem(); p; p = p->ParentItem())
        ++level;
    return level;
}

void TsviValueItem::Assign(const TPersistent *source)
{
    auto *other = qobject_cast<const TsviValueItem *>(source);
    if (!other || other == this)
        return;
    // Takes over the identity, the weighting and the sub-items. Results such as the value and the
    // status of this item stay as they are.
    ID = other->ID;
    Weight = other->Weight;
    Importance = other->Importance;
    m_subItems->Assign(other->m_subItems);
}

TSiteAnalysisItem::TSiteAnalysisItem(QObject *parent) : TBaseComponentStorage(parent) {}

namespace {

std::vector<TCheckTreeCheck> uncategorised(std::initializer_list<int> ids)
{
    // Category 0 stands for a check without a category and ends up in its GroupIndex.
    std::vector<TCheckTreeCheck> checks;
    for (int id : ids)
        checks.push_back({id, 0});
    return checks;
}

std::vector<TCheckTreeCheck> homePageChecks()
{
    // Each row is a category followed by its check IDs. The order is the order in the tree, since
    // ApplyCheckTreeLayout places the checks by it.
    const std::vector<std::pair<int, std::vector<int>>> categories = {
        {1, {1793, 1856, 1857, 1858, 1859, 1860}},
        {2, {1815, 1816, 1829}},
        {3, {1794, 1831, 1861, 1862, 1832, 1863}},
        {4, {1814, 1817, 1824, 1826, 1827, 1798, 1813, 1833, 1840, 1801}},
        {5, {1795, 1846, 1847, 1808, 1877, 1809, 1876, 1796, 1799, 1800, 1843, 1864, 1865, 1872,
             1873, 1874, 1875}},
    };
    std::vector<TCheckTreeCheck> checks;
    for (const auto &[category, ids] : categories)
        for (int id : ids)
            checks.push_back({id, category});
    return checks;
}

const std::vector<TCheckTreeGroup> &skeleton()
{
    static const std::vector<TCheckTreeGroup> groups = {
        {256, uncategorised({257, 258, 259, 260, 261, 262, 263, 264})},
        {512, uncategorised({517, 518, 519, 516})},
        {1024, uncategorised({1025})},
        {1536, uncategorised({1537, 1538, 1539, 1540, 1541})},
        {1792, homePageChecks()},
        {2048, uncategorised({2148, 2248})},
    };
    return groups;
}

} // namespace

void ApplyCheckTreeLayout(TsviValueItems *ATree, const std::vector<TCheckTreeGroup> &AGroups)
{
    // Found serves as a mark: all are cleared here, those in the layout are set next, and whatever
    // is still unmarked is deleted at the end.
    for (int i = 0; i < ATree->Count(); ++i) {
        TsviValueItem *group = ATree->Items(i);
        group->Found = false;
        for (int j = 0; j < group->SubItems()->Count(); ++j)
            group->SubItems()->Items(j)->Found = false;
    }

    for (const TCheckTreeGroup &def : AGroups) {
        TsviValueItem *group = ATree->FindByID(def.ID);
        if (!group) {
            group = ATree->Add();
            group->ID = def.ID;
        } else if (group->Collection() != ATree) {
            group->SetCollection(ATree); // a group never stands below another item
        }
        group->Found = true;
        TsviValueItems *checks = group->SubItems();
        int position = 0;
        for (const TCheckTreeCheck &c : def.Checks) {
            // Searches the whole tree, not just this group, so a check that belongs to another
            // group now is moved with its results instead of being made anew.
            TsviValueItem *check = ATree->FindByID(c.ID);
            if (!check) {
                check = checks->Add();
                check->ID = c.ID;
            } else if (check->Collection() != checks) {
                check->SetCollection(checks);
            }
            check->Found = true;
            check->GroupIndex = c.Category;
            // The checks before this one already fill the places below position, so leftovers are
            // pushed to the end of the group.
            if (position < checks->Count())
                check->SetIndex(position);
            ++position;
        }
    }

    // Runs backwards so that a deletion does not shift items still to be visited. It must follow
    // the placing above, or checks moved out of a dropped group would be lost with it.
    for (int i = ATree->Count() - 1; i >= 0; --i) {
        TsviValueItem *group = ATree->Items(i);
        TsviValueItems *checks = group->SubItems();
        for (int j = checks->Count() - 1; j >= 0; --j)
            if (!checks->Items(j)->Found)
                checks->Delete(j);
        if (!group->Found)
            ATree->Delete(i);
    }
}

void TSiteAnalysisItem::Initialize()
{
    // A date read from a file is kept; only an unset one becomes the current time.
    if (Date < LastDayOf1899)
        Date = vx::Now();

    ApplyCheckTreeLayout(m_items, skeleton());
}

void TSiteAnalysisItem::UpdateRating()
{
    AllChecked = true;
    double weightSum = 0;
    double weightedSum = 0;
    for (int i = 0; i < m_items->Count(); ++i) {
        const TsviValueItems *checks = m_items->Items(i)->SubItems();
        for (int j = 0; j < checks->Count(); ++j) {
            const TsviValueItem *check = checks->Items(j);
            weightSum += check->Weight;
            // Builds a weighted mean: 80 with weight 3 and 20 with weight 1 give 260 / 4 = 65.
            // Disabled checks count as well, and a weight sum of 0 gives a rating of 0.
            weightedSum += double(check->OwnValue()) * check->Weight;
            // One open check is enough to make the analysis pending, unless it is disabled. The
            // status is only ever set here, not taken back.
            if (!check->Disabled && (check->Status == visPending || check->Status == visAborted))
                Status = visPending;
            // An unchecked item spoils the result only if it belongs in the report and is not
            // excluded.
            AllChecked = AllChecked
                && (check->Checked || !check->IncludeInReport
                    || check->OptimizationStatus == osExcluded);
        }
    }
    Rating = weightSum > 0 ? weightedSum / weightSum : 0;
}

void TSiteAnalysisItem::SetParamsTo(TsviValueItem *AItem) const
{
    // Without a check of that ID, the item given keeps its own weighting.
    if (const TsviValueItem *own = FindItem(AItem->ID)) {
        AItem->Weight = own->Weight;
        AItem->Importance = own->Importance;
    }
}

void TSummary::Assign(const TPersistent *source)
{
    auto *s = qobject_cast<const TSummary *>(source);
    if (!s || s == this)
        return;
    PageRank = s->PageRank;
    DomainMozRank = s->DomainMozRank;
    DomainAuthority = s->DomainAuthority;
    AlexaRank = s->AlexaRank;
    SiteAge = s->SiteAge;
    HTMLErrors = s->HTMLErrors;
    BrokenLinks = s->BrokenLinks;
    Sitemap = s->Sitemap;
    Robots = s->Robots;
    SEOErrors = s->SEOErrors;
    Backlinks = s->Backlinks;
    UniqueIPs = s->UniqueIPs;
    UniqueDomains = s->UniqueDomains;
    NoFollowLinks = s->NoFollowLinks;
    AverageDomainAuthority = s->AverageDomainAuthority;
    Keyword = s->Keyword;
    TotalLinks = s->TotalLinks;
    ExternalLinks = s->ExternalLinks;
    ExternalDomains = s->ExternalDomains;
}

// ---------------------------------------------------------------------------
// Project

TZTProject::TZTProject(QObject *parent) : TBaseComponentStorage(parent)
{
    m_excludedItems->SetSorted(true);
    // A project has an analysis from the start, which lets the other methods use it without a null
    // test.
    m_analysis = new TSiteAnalysisItem(this);
    m_analysis->Initialize();
}

void TZTProject::SetPrimaryKeyword(const QString &value)
{
    // Setting the same keyword again leaves the word list alone; a new one replaces the whole
    // list, including words added to it separately.
    if (value == m_primaryKeyword)
        return;
    m_primaryKeyword = value;
    TextToWords(value, m_allKeywords);
}

bool TZTProject::SetProjectID(const QString &AID)
{
    // The ID names the project's folders: nothing but a GUID may become one.
    if (!AID.isEmpty() && !vx::IsGuid(AID))
        return false;
    // An empty ID is accepted; Loaded gives such a project a new one. A refused ID leaves the old
    // one in place.
    m_projectID = AID;
    return true;
}

void ApplyNewProjectDefaults(TZTProject &AProject)
{
    AProject.SetProjectID(CreateProjectID());
    AProject.NoAccess = true;
    AProject.DefaultPage = QStringLiteral("index.htm");
    AProject.ExternalLinks = true;
}

void TZTProject::SetMaxScanLevel(int value)
{
    // Compared before the assignment, since afterwards the two would be equal.
    if (value != m_maxScanLevel)
        Modified = true;
    m_maxScanLevel = value;
}

void TZTProject::SetMaxScanPages(int value)
{
    if (value != m_maxScanPages)
        Modified = true;
    m_maxScanPages = value;
}

void TZTProject::SetMaxRankPages(int value)
{
    if (value != m_maxRankPages)
        Modified = true;
    m_maxRankPages = value;
}

void TZTProject::SetReportTemplate(const QString &value)
{
    if (value == m_reportTemplate)
        return;
    m_reportTemplate = value;
    // Values that arrive from the project file are no change by the user.
    if (!m_reading)
        Modified = true;
}

TEngineQueryItems *TZTProject::QueryItems()
{
    // Makes a first run when there is none, so the caller can fill the result at once. It refers
    // to the latest run and points elsewhere after another Add.
    if (m_rankHistoryItems->Count() == 0)
        m_rankHistoryItems->Add();
    return m_rankHistoryItems->Items(m_rankHistoryItems->Count() - 1)->Queries();
}

const TEngineQueryItems *TZTProject::LastQueryItems() const
{
    // The reading counterpart of QueryItems: it adds nothing and returns null without a run.
    const int count = m_rankHistoryItems->Count();
    return count ? m_rankHistoryItems->Items(count - 1)->Queries() : nullptr;
}

bool TZTProject::IsLocal() const
{
    return URL.contains(QLatin1String("file://"), Qt::CaseInsensitive);
}

QString TZTProject::GetFileNameOnServer(const QString &AURL) const
{
    // The query and fragment name no file; escapes are decoded after they
    // are cut off so that an encoded '?' stays part of the name.
    vx::UrlParts parts;
    QString path;
    bool isFile = false;
    // An address that cannot be taken apart leaves the path empty and ends up as the default page.
    if (vx::crackUrl(AURL, parts, false)) {
        path = parts.urlPath.left(parts.urlPath.size() - parts.extraInfo.size());
        path = vx::percentDecode(path);
        isFile = parts.isFile();
    }

    // The folder is cut off because it is put in front again below. Without the test for an empty
    // folder, the text to cut would be "/" and every slash in the path would vanish.
    if (isFile && !LocalFolder.isEmpty()) {
        path.replace(withTrailingSlash(LocalFolder), QString(), Qt::CaseInsensitive);
    }
    if (path.isEmpty())
        path = DefaultPage;
    else if (path.endsWith(QLatin1Char('/')))
        path += DefaultPage;

    switch (LocationType) {
    case tlLocal: {
        // An empty result tells the caller that the name leads out of the folder. The test has to
        // precede the joining.
        if (!staysInside(LocalFolder, path))
            return QString();
        QString name = path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\'))
                           ? LocalFolder + path
                           : withTrailingSlash(LocalFolder) + path;
        return singleSlashes(name.replace(QLatin1Char('\\'), QLatin1Char('/')));
    }
    case tlFTP:
    case tlSFTP: {
        // Cuts a host folder the address already names, so it is not doubled. With HostDir "www",
        // "/www/a/b.htm" loses "/www/" and comes out as "www/a/b.htm"; with an empty HostDir the
        // result starts at "/".
        const QString serverFolder = singleSlashes(QLatin1Char('/') + HostDir + QLatin1Char('/'));
        const qsizetype at = path.indexOf(serverFolder);
        if (at >= 0)
            path = path.mid(at + serverFolder.size());
        if (!staysInside(HostDir.isEmpty() ? QStringLiteral("/") : HostDir, path))
            return QString();
        return singleSlashes(HostDir + QLatin1Char('/') + path);
    }
    }
    return path;
}

QString TZTProject::GetPathOnServer(const QString &AFileName) const
{
    // Takes a plain file name, so unlike GetFileNameOnServer nothing is decoded and no folder is
    // cut off. An empty name means the default page, and an empty result again means the name was
    // refused.
    QString name = AFileName.isEmpty() ? DefaultPage : AFileName;
    switch (LocationType) {
    case tlLocal:
        if (!staysInside(LocalFolder, name))
            return QString();
        name = withTrailingSlash(LocalFolder) + name;
        return singleSlashes(name.replace(QLatin1Char('\\'), QLatin1Char('/')));
    case tlFTP:
    case tlSFTP:
        if (!staysInside(HostDir.isEmpty() ? QStringLiteral("/") : HostDir, name))
            return QString();
        return singleSlashes(HostDir + QLatin1Char('/') + name);
    }
    return name;
}

void TZTProject::InitTop10()
{
    // The first entry stands for the project's own address and is refreshed on each call; further
    // entries are left alone.
    if (m_top10Items->Count() == 0)
        m_top10Items->Add();
    m_top10Items->Items(0)->URL = URL;
}

void TZTProject::AddExcludedItem(const TsviValueItem *AItem)
{
    // Exclusions are kept by ID in the project, not in the tree, so they outlast StartNewAnalysis.
    m_excludedItems->Add(QString::number(AItem->ID));
}

void TZTProject::RemoveExcludedItem(const TsviValueItem *AItem)
{
    const int i = m_excludedItems->IndexOf(QString::number(AItem->ID));
    if (i >= 0)
        m_excludedItems->Delete(i);
}

bool TZTProject::IsItemExcluded(const TsviValueItem *AItem) const
{
    return m_excludedItems->IndexOf(QString::number(AItem->ID)) >= 0;
}

void TZTProject::StartNewAnalysis()
{
    // Pointers into the old tree are invalid from here on, including items taken from it earlier.
    delete m_analysis;
    m_analysis = new TSiteAnalysisItem(this);
    m_analysis->Initialize();
    m_analysis->UpdateRating();
}

QString TZTProject::AnalysisFileName(const QString &ADirectory, TDateTime AWhen)
{
    // The name is exact to the minute only; SaveCurrentAnalysis deals with a name already in use.
    return withTrailingSlash(ADirectory)
        + vx::toQDateTime(AWhen).toString(QStringLiteral("yyyyMMddHHmm"))
        + QStringLiteral(".adb");
}

QString TZTProject::SaveCurrentAnalysis(const QString &ADirectory)
{
    // A second analysis of the same minute gets a name of its own.
    const QString first = AnalysisFileName(ADirectory, vx::Now());
    QString fileName = first;
    // Cuts the four characters of ".adb" and tries "_2", "_3" and so on until a name is free.
    for (int n = 2; QFileInfo::exists(fileName); ++n)
        fileName = first.chopped(4) + QStringLiteral("_%1.adb").arg(n);
    m_analysis->SaveToFile(fileName);
    return fileName;
}

int TZTProject::TotalErrorsCount() const
{
    int errors = 0;
    const TsviValueItems *groups = m_analysis->Items();
    for (int i = 0; i < groups->Count(); ++i) {
        const TsviValueItems *checks = groups->Items(i)->SubItems();
        for (int j = 0; j < checks->Count(); ++j) {
            const TsviValueItem *check = checks->Items(j);
            const TsviValueItems *subs = check->SubItems();
            // A check with sub-items is counted through them and not by its own status: three
            // failing sub-items add 3, not 4.
            if (subs->Count() == 0) {
                errors += check->OptimizationStatus == osNotoptimized;
                continue;
            }
            for (int k = 0; k < subs->Count(); ++k)
                errors += subs->Items(k)->OptimizationStatus == osNotoptimized;
        }
    }
    return errors;
}

void TZTProject::UpdateSubmissionRec()
{
    const TDateTime now = vx::Now();
    for (int i = 0; i < m_engineSubmissionItems->Count(); ++i) {
        TEngineSubmissionItem *rec = m_engineSubmissionItems->Items(i);
        const bool notIndexed = rec->IndexStatus == ztClasses::isUnknown
            || rec->IndexStatus == ztClasses::isNotFound;
        // Only full days count: after 30.9 days the record is not yet selected, after 31 it is. A
        // date of 0 lies far enough back to be selected.
        const double wholeDays = std::floor(std::abs(now - rec->LastSubmitted));
        // Written for every record, so a selection made by hand is overwritten.
        rec->Selected = notIndexed && wholeDays > 30;
    }
}

void TZTProject::UpdateSummary()
{
    int errors = 0;
    if (const TsviValueItem *group = m_analysis->FindItem(1792)) {
        const TsviValueItems *checks = group->SubItems();
        // Counts the checks of this one group by their own status, so the figure can differ from
        // TotalErrorsCount. Without the group it is 0.
        for (int i = 0; i < checks->Count(); ++i)
            errors += checks->Items(i)->OptimizationStatus == osNotoptimized;
    }
    m_summary->SEOErrors = errors;
}

QList<TComponent *> TZTProject::GetChildren() const
{
    return {m_analysis};
}

void TZTProject::Loaded()
{
    if (m_projectID.isEmpty())
        m_projectID = CreateProjectID();
}

void TZTProject::LoadFromStream(QIODevice &stream)
{
    // While this is set, SetReportTemplate stores its value without marking the project as
    // modified.
    m_reading = true;
    TBaseComponentStorage::LoadFromStream(stream);
    m_reading = false;

    // The analysis read last (or the one made before the read) stays current;
    // any other child the file brought is dropped.
    TSiteAnalysisItem *keep = nullptr;
    // Works on a copy of the list, because deleting a child changes the project's own one.
    const QList<TComponent *> children = Components();
    for (TComponent *c : children)
        if (auto *a = qobject_cast<TSiteAnalysisItem *>(c))
            keep = a;
    for (TComponent *c : children)
        if (c != keep)
            delete c;
    // The analysis held before the read may just have been deleted, so the pointer is set anew in
    // either case, and a file without an analysis gets a fresh one.
    m_analysis = keep;
    if (!m_analysis) {
        m_analysis = new TSiteAnalysisItem(this);
        m_analysis->Initialize();
    }
}

void TZTProject::prepareSecrets() const
{
    // Every password field is prepared before a project is written; a further one has to be added
    // here, as both SaveToStream and ExportToXML rely on it.
    m_userPassword.prepare();
    m_password.prepare();
    m_googlePassword.prepare();
}

void TZTProject::SaveToStream(QIODevice &stream) const
{
    prepareSecrets();
    TBaseComponentStorage::SaveToStream(stream);
}

void TZTProject::ExportToXML(const QString &fileName) const
{
    prepareSecrets();
    TBaseComponentStorage::ExportToXML(fileName);
}
