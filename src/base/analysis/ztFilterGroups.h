#pragma once
// Filter groups of the optimisation view: conditions on the columns of its
// check tree, joined into groups by AND/OR, groups joined by AND/OR again;
// the test whether the filter hides a check item or a competitor page; and
// the ".filter" files they are saved in.
#include "core/ztTypes.h"
#include "generalutils/muClasses.h"

#include <QCollator>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class TsviValueItem;
class TTop10Item;

// One condition.
class TFilterElement : public TCollectionItem
{
    Q_OBJECT
public:
    explicit TFilterElement(QObject *parent = nullptr) : TCollectionItem(parent) {}

    int ColumnIndex = 0;
    QString ColumnTitle;                       // the caption when it was made; shown only
    TFilterDatatype ColumnDataType = fdString; // shown and stored only; the index decides
    TFilterOperator FilterOperator = foContaining;
    QString Value;
    bool BoolAnd = false; // how it joins the next condition: AND, else OR
};

class TFilterElements : public TCollection
{
    Q_OBJECT
public:
    explicit TFilterElements(QObject *parent = nullptr)
        : TCollection(itemClass<TFilterElement>(), parent) {}
    TFilterElement *Add() { return static_cast<TFilterElement *>(TCollection::Add()); }
    TFilterElement *Items(int i) const { return static_cast<TFilterElement *>(TCollection::Items(i)); }
};

// One group of conditions.
class TFilterBlock : public TCollectionItem
{
    Q_OBJECT
public:
    explicit TFilterBlock(QObject *parent = nullptr) : TCollectionItem(parent) {}
    TFilterElements *Elements() const { return m_elements; }
    bool BoolAnd = false; // how it joins the next group: AND, else OR

private:
    TFilterElements *m_elements = new TFilterElements(this);
};

class TFilterBlocks : public TCollection
{
    Q_OBJECT
public:
    explicit TFilterBlocks(QObject *parent = nullptr) : TCollection(itemClass<TFilterBlock>(), parent) {}
    TFilterBlock *Add() { return static_cast<TFilterBlock *>(TCollection::Add()); }
    TFilterBlock *Items(int i) const { return static_cast<TFilterBlock *>(TCollection::Items(i)); }
};

// The five filterable columns of the optimisation view's check tree.
inline constexpr int kFilterColumnCount = 5;
inline constexpr int kFilterValueColumn = 4; // the only numeric one

// What a condition tests: the texts of columns 0 to 3 and the number of
// column 4 (none for a competitor page).
struct TFilterSubject
{
    std::array<QString, 4> Texts;
    std::optional<int> Number;
};
// A check item: Title, Description, importance name, status text, Value.
TFilterSubject FilterSubjectOf(const TsviValueItem *AItem);
// A competitor page: Title, Description, two empty texts, no number.
TFilterSubject FilterSubjectOf(const TTop10Item *AItem);

// The groups prepared for testing many subjects: values read once, one
// collator for the locale's case-free comparison.
//
// A condition with an empty value matches. A condition whose column or
// operator lies outside the tables is skipped: it changes no result. A group
// left without any condition to test (empty, or every condition skipped)
// matches everything, so it never hides an item on its own.
class TFilterEvaluator
{
public:
    explicit TFilterEvaluator(const TFilterBlocks *ABlocks);
    // Whether the filter lets the subject through. No groups: true.
    bool Matches(const TFilterSubject &ASubject) const;

private:
    struct TCondition
    {
        int Column;
        TFilterOperator Operator;
        QString Value;
        int Number;
        bool Empty;
        bool JoinAnd; // the previous condition's BoolAnd
        int Memo;     // its slot in m_memo
    };
    struct TGroup
    {
        std::vector<TCondition> Conditions;
        bool JoinAnd; // the previous group's BoolAnd
    };
    bool matches(const TCondition &C, const TFilterSubject &S) const;
    int compare(const TCondition &C, const QString &AText) const;

    std::vector<TGroup> m_groups;
    QCollator m_collator;
    // Comparison results by tested text, per condition: most columns repeat
    // a few texts (importance and status names) over thousands of items.
    mutable std::vector<QHash<QString, int>> m_memo;
};

// The operators a column of that data type offers, in list order: for text
// "Containing" to "Not Equal", for the others "Equal" to "Greater Or Equal".
QList<TFilterOperator> FilterOperatorsFor(TFilterDatatype ADataType);
// The localised operator name; empty for a code outside the table.
QString FilterOperatorName(TFilterOperator AOperator);
// The localised "AND" or "OR".
QString FilterJoinName(bool ABoolAnd);

// One entry per caption; the columns above 3 are numbers.
TFilterDataArray OptimizationFilterColumns(const QStringList &ACaptions);

// Replaces the groups by those of a ".filter" file. Groups are read while
// "block_<i>" exists, their conditions while "filter_<i>_<j>" exists; a
// missing key keeps its default. vx::Error when the file cannot be read (the
// groups read so far stay).
void LoadFilterFile(TFilterBlocks *ABlocks, const QString &AFileName);
// Writes the groups as a ".filter" file (UTF-8), replacing it in one step.
void SaveFilterFile(const TFilterBlocks *ABlocks, const QString &AFileName);
