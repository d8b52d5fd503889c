/*
 * Tests rows against the user's filter blocks and reads and writes those blocks as an ini file.
 * FilterSubjectOf reduces an analysis item or a competitor page to its column texts and a number.
 * TFilterEvaluator copies the usable conditions when it is built, so a change to the blocks needs
 * a new evaluator. Matches joins the conditions within each block and then the blocks with one
 * another. Although const, it fills a store of comparison results, so one evaluator must not be
 * used from several threads at once.
 */
#include "analysis/ztFilterGroups.h"

#include "analysis/ztAnalysisCatalogue.h"
#include "core/ztIniFile.h"
#include "analysis/ztOptimizationData.h"
#include "core/ztClasses.h"
#include "core/ztDataModule.h"
#include "web/ztRankThread.h"

namespace {

// Relies on the enumeration running from foContaining to foGreaterOrEqual. It is needed because
// LoadFilterFile casts any integer from the file to an operator.
bool knownOperator(int op)
{
    return op >= foContaining && op <= foGreaterOrEqual;
}

QString blockSection(int i)
{
    return QStringLiteral("block_%1").arg(i);
}

QString filterSection(int i, int j)
{
    return QStringLiteral("filter_%1_%2").arg(i).arg(j);
}

// Expects cmp as negative, zero or positive. The two text searches are not comparisons and give
// true here; matches() handles them before it gets this far.
bool compareResult(TFilterOperator op, int cmp)
{
    switch (op) {
    case foEqual: return cmp == 0;
    case foNotEqual: return cmp != 0;
    case foLessThan: return cmp < 0;
    case foLessOrEqual: return cmp <= 0;
    case foGreater: return cmp > 0;
    case foGreaterOrEqual: return cmp >= 0;
    case foContaining:
    case foExcluding: break;
    }
    return true;
}

} // namespace

// The position of each text is its column index, so this order has to agree with the columns a
// condition refers to.
TFilterSubject FilterSubjectOf(const TsviValueItem *AItem)
{
    return {{AItem->Title, AItem->Description, ImportanceName(AItem->Importance),
             OptimizationStatusText(AItem->OptimizationStatus)},
            AItem->Value()};
}

TFilterSubject FilterSubjectOf(const TTop10Item *AItem)
{
    // The empty strings keep the positions of the columns a page has no text for.
    return {{AItem->Title, AItem->Description, QString(), QString()}, std::nullopt};
}

TFilterEvaluator::TFilterEvaluator(const TFilterBlocks *ABlocks)
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Without blocks there are no groups, and Matches then accepts every row.
    if (!ABlocks)
        return;
    bool groupJoin = false;
    for (int i = 0; i < ABlocks->Count(); ++i) {
        const TFilterBlock *block = ABlocks->Items(i);
        // A block's BoolAnd says how the next block joins, so each group takes over the flag of
        // the block before it.
        TGroup group{{}, groupJoin};
        bool join = false;
        for (int j = 0; j < block->Elements()->Count(); ++j) {
            const TFilterElement *e = block->Elements()->Items(j);
            // Keeps a column from a damaged file from indexing outside the subject's texts.
            const bool valid = e->ColumnIndex >= 0 && e->ColumnIndex < kFilterColumnCount
                               && knownOperator(e->FilterOperator);
            if (valid) {
                bool isNumber = false;
                int number = e->Value.trimmed().toInt(&isNumber, 10);
                // A value that is not a whole number is compared as 0 in the value column. The
                // memo index is the size before the store grows, so the new slot below must be
                // added right after it.
                group.Conditions.push_back({e->ColumnIndex, e->FilterOperator, e->Value,
                                            isNumber ? number : 0, e->Value.isEmpty(), join,
                                            int(m_memo.size())});
                m_memo.emplace_back();
            }
            // The next condition joins by this one's logic even when this one is skipped.
            join = e->BoolAnd;
        }
        m_groups.push_back(std::move(group));
        groupJoin = block->BoolAnd;
    }
}

bool TFilterEvaluator::matches(const TCondition &C, const TFilterSubject &S) const
{
    // An empty value sets no condition but still takes part in the joins as true, so joined by OR
    // it lets the row through.
    if (C.Empty)
        return true;
    if (C.Column == kFilterValueColumn) {
        if (!S.Number) // a competitor page has no value
            return C.Operator != foContaining;
        switch (C.Operator) {
        case foContaining:
            // Searches the digits, so a value of 100 contains "10".
            return QString::number(*S.Number).contains(C.Value);
        case foExcluding:
            return !QString::number(*S.Number).contains(C.Value);
        default:
            // Compares instead of subtracting, which could overflow for numbers far apart.
            return compareResult(C.Operator, *S.Number < C.Number ? -1 : *S.Number > C.Number ? 1 : 0);
        }
    }
    const QString &text = S.Texts[size_t(C.Column)];
    switch (C.Operator) {
    case foContaining:
        return text.contains(C.Value, Qt::CaseInsensitive);
    case foExcluding:
        return !text.contains(C.Value, Qt::CaseInsensitive);
    default:
        return compareResult(C.Operator, compare(C, text));
    }
}

int TFilterEvaluator::compare(const TCondition &C, const QString &AText) const
{
    // Each condition has its own store because the result depends on its value as well as on the
    // text. Repeated texts then skip the slow locale comparison.
    QHash<QString, int> &memo = m_memo[size_t(C.Memo)];
    const auto it = memo.constFind(AText);
    if (it != memo.cend())
        return *it;
    const int result = m_collator.compare(AText, C.Value);
    // Bounds the memory: further texts are still compared correctly, just not remembered.
    if (memo.size() < 65536)
        memo.insert(AText, result);
    return result;
}

// Joins strictly from left to right without precedence: "a OR b AND c" means (a OR b) AND c. The
// join flag of the first condition and of the first group has no effect.
bool TFilterEvaluator::Matches(const TFilterSubject &ASubject) const
{
    std::optional<bool> overall;
    for (const TGroup &g : m_groups) {
        std::optional<bool> result;
        for (const TCondition &c : g.Conditions) {
            // Short cuts leave the result as the full evaluation gives it.
            if (result && c.JoinAnd && !*result)
                continue;
            if (result && !c.JoinAnd && *result)
                continue;
            result = matches(c, ASubject);
        }
        // A group whose conditions were all skipped, or that never had one, counts as true.
        const bool groupResult = result.value_or(true);
        if (!overall)
            overall = groupResult;
        else
            overall = g.JoinAnd ? (*overall && groupResult) : (*overall || groupResult);
    }
    return overall.value_or(true);
}

QList<TFilterOperator> FilterOperatorsFor(TFilterDatatype ADataType)
{
    if (ADataType == fdString)
        return {foContaining, foExcluding, foEqual, foNotEqual};
    return {foEqual, foNotEqual, foLessThan, foLessOrEqual, foGreater, foGreaterOrEqual};
}

QString FilterOperatorName(TFilterOperator AOperator)
{
    switch (AOperator) {
    case foContaining: return strSContaining;
    case foExcluding: return strSExcluding;
    case foEqual: return strSEqual;
    case foNotEqual: return strSNotEqual;
    case foLessThan: return strSLessThan;
    case foLessOrEqual: return strSLessOrEqual;
    case foGreater: return strSGreaterThan;
    case foGreaterOrEqual: return strSGreaterOrEqualThan;
    }
    // Reached for a number from a file that is no known operator.
    return QString();
}

QString FilterJoinName(bool ABoolAnd)
{
    return ABoolAnd ? strSAND : strSOR;
}

TFilterDataArray OptimizationFilterColumns(const QStringList &ACaptions)
{
    TFilterDataArray columns;
    // The first four columns are the texts of a subject; those after them are numbers.
    for (int i = 0; i < ACaptions.size(); ++i)
        columns.append({ACaptions.at(i), i > 3 ? fdInteger : fdString});
    return columns;
}

// Reads sections by number and stops at the first gap: with block_0 and block_2 only the first is
// loaded. A missing key keeps the default of the new element.
void LoadFilterFile(TFilterBlocks *ABlocks, const QString &AFileName)
{
    ABlocks->Clear();
    const TIniFile ini = TIniFile::Load(AFileName);
    for (int i = 0; ini.SectionExists(blockSection(i)); ++i) {
        TFilterBlock *block = ABlocks->Add();
        block->BoolAnd = ini.ReadBool(blockSection(i), QStringLiteral("BoolAnd"), false);
        for (int j = 0; ini.SectionExists(filterSection(i, j)); ++j) {
            const QString s = filterSection(i, j);
            TFilterElement *e = block->Elements()->Add();
            e->ColumnIndex = ini.ReadInteger(s, QStringLiteral("ColumnIndex"), e->ColumnIndex);
            e->ColumnTitle = ini.ReadString(s, QStringLiteral("ColumnTitle"), e->ColumnTitle);
            // Shown only: a type outside the table is the column's own.
            const int type = ini.ReadInteger(s, QStringLiteral("ColumnDataType"), e->ColumnDataType);
            e->ColumnDataType = type >= fdString && type <= fdDateTime ? TFilterDatatype(type)
                                : e->ColumnIndex == kFilterValueColumn ? fdInteger
                                                                       : fdString;
            // Taken over unchecked; the evaluator skips an unknown operator, and saving writes the
            // same number back.
            e->FilterOperator = TFilterOperator(
                ini.ReadInteger(s, QStringLiteral("FilterOperator"), e->FilterOperator));
            e->Value = ini.ReadString(s, QStringLiteral("Value"), e->Value);
            e->BoolAnd = ini.ReadBool(s, QStringLiteral("BoolAnd"), e->BoolAnd);
        }
    }
}

void SaveFilterFile(const TFilterBlocks *ABlocks, const QString &AFileName)
{
    // Starts empty, so blocks deleted since the last save are not carried over.
    TIniFile ini;
    for (int i = 0; i < ABlocks->Count(); ++i) {
        const TFilterBlock *block = ABlocks->Items(i);
        // Also gives a block without elements its section, which keeps the numbering free of gaps
        // for loading.
        ini.WriteBool(blockSection(i), QStringLiteral("BoolAnd"), block->BoolAnd);
        for (int j = 0; j < block->Elements()->Count(); ++j) {
            const QString s = filterSection(i, j);
            const TFilterElement *e = block->Elements()->Items(j);
            ini.WriteInteger(s, QStringLiteral("ColumnIndex"), e->ColumnIndex);
            ini.WriteString(s, QStringLiteral("ColumnTitle"), e->ColumnTitle);
            ini.WriteInteger(s, QStringLiteral("ColumnDataType"), e->ColumnDataType);
            ini.WriteInteger(s, QStringLiteral("FilterOperator"), e->FilterOperator);
            ini.WriteString(s, QStringLiteral("Value"), e->Value);
            ini.WriteBool(s, QStringLiteral("BoolAnd"), e->BoolAnd);
        }
    }
    ini.Save(AFileName);
}
