#pragma once
// The keyword lists of the keyword manager: the rules for adding, renaming
// and importing keywords, and every change made under the store's lock after
// the store took in what another program saved meanwhile, so that such a
// save is never overwritten.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TKeywordItem;
class TKeywordItems;
class TKeywordsTemplateItem;
class TKeywordsTemplatesStorage;

// The lines that become new keywords: trimmed, not empty, not yet in
// AExisting and not repeated, letter case ignored throughout.
QStringList NewKeywords(const TKeywordItems *AExisting, const QStringList &ALines);

// Adds ALines (by NewKeywords) at the end of AList; the number added.
int AddKeywords(TKeywordsTemplateItem *AList, const QStringList &ALines);

// A keyword file's check before its lines are read.
enum class TKeywordFileCheck {
    Ok,
    Invalid,  // not a text file (or unreadable)
    Large,    // above the size that asks first; the lines are read
    Empty,    // no lines
    TooLong,  // a line longer than the limit
};
constexpr qint64 kKeywordFileAskSize = 102400;
constexpr int kKeywordLineLimit = 100;
// Checks AFileName and reads its lines into ALines (ASize: its size in
// bytes). Large comes before Empty and TooLong: the caller asks, then checks
// the lines with CheckKeywordLines.
TKeywordFileCheck CheckKeywordFile(const QString &AFileName, QStringList &ALines, qint64 &ASize);
TKeywordFileCheck CheckKeywordLines(const QStringList &ALines);

// Renaming a keyword of AList: Unchanged for an empty text or one equal to
// the old text apart from letter case; Duplicate when another keyword has it;
// otherwise Renamed: new text, no top URLs, NOP and KEI 0.
enum class TKeywordRename { Unchanged, Duplicate, Renamed };
TKeywordRename RenameKeyword(TKeywordItems *AList, TKeywordItem *AItem, const QString &AText);

// Whether another list than AExcept has the name (letter case ignored).
bool KeywordListNameTaken(const TKeywordsTemplatesStorage *AStore, const QString &AName,
                          const TKeywordsTemplateItem *AExcept = nullptr);

// The list of the store named AName (letter case ignored); null when none.
TKeywordsTemplateItem *FindKeywordList(const TKeywordsTemplatesStorage *AStore, const QString &AName);

// Runs AChange on the list named AListName under the store's lock, after
// the store re-read a file another program saved since, then saves. A list
// that is gone meanwhile gets no change (AChange sees null). vx::Error when
// the lock is held elsewhere or the save fails.
void ChangeKeywordList(TKeywordsTemplatesStorage *AStore, const QString &AListName,
                       const std::function<void(TKeywordsTemplateItem *AList)> &AChange);

// Copies the research figures of AResults into the keywords of AList with
// the same text (letter case ignored).
void MergeKeywordResults(TKeywordsTemplateItem *AList, const QList<const TKeywordItem *> &AResults);
