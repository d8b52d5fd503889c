/*
 * Applies the rules for adding, checking, renaming and merging keywords to the lists of a store.
 * Names and texts are compared without regard to letter case. Changes meant to be saved go through
 * ChangeKeywordList, which looks the list up by name inside the store's lock and passes it to a
 * callback; AddKeywords, RenameKeyword and MergeKeywordResults only change the objects they are
 * given.
 */
#include "ranking/ztKeywordStore.h"

#include "core/ztClasses.h"
#include "core/ztTemplates.h"
#include "core/ztUtilsText.h"
#include "platform/Errors.h"
#include "web/ThisAndThat.h"

#include <QFileInfo>
#include <QSet>

// Each accepted line joins the known set at once, which catches repeats within ALines. With "Hat"
// existing, the lines "Shoes", " shoes " and "hat" give just "Shoes". A null AExisting means
// nothing is known yet.
QStringList NewKeywords(const TKeywordItems *AExisting, const QStringList &ALines)
{
    QSet<QString> known;
    if (AExisting)
        for (int i = 0; i < AExisting->Count(); ++i)
            known.insert(AExisting->Items(i)->Text.trimmed().toLower());
    QStringList out;
    for (const QString &line : ALines) {
        const QString text = line.trimmed();
        if (text.isEmpty() || known.contains(text.toLower()))
            continue;
        known.insert(text.toLower());
        out << text;
    }
    return out;
}

// AList is used without a null test, so a ChangeKeywordList callback has to test it first.
int AddKeywords(TKeywordsTemplateItem *AList, const QStringList &ALines)
{
    const QStringList added = NewKeywords(AList->KeywordItems(), ALines);
    for (const QString &text : added)
        AList->KeywordItems()->Add()->Text = text;
    return int(added.size());
}

TKeywordFileCheck CheckKeywordLines(const QStringList &ALines)
{
    bool any = false;
    for (const QString &line : ALines) {
        // Exactly kKeywordLineLimit characters still pass. Lines are measured untrimmed, and one
        // made of blanks counts as content.
        if (line.size() > kKeywordLineLimit)
            return TKeywordFileCheck::TooLong;
        any = any || !line.isEmpty();
    }
    return any ? TKeywordFileCheck::Ok : TKeywordFileCheck::Empty;
}

TKeywordFileCheck CheckKeywordFile(const QString &AFileName, QStringList &ALines, qint64 &ASize)
{
    ALines.clear();
    ASize = QFileInfo(AFileName).size();
    try {
        if (!IsTextFile(AFileName))
            return TKeywordFileCheck::Invalid;
        LoadTextFile(ALines, AFileName);
    } catch (const vx::Error &) {
        return TKeywordFileCheck::Invalid;
    }
    // A last empty line is the file's final line break.
    while (!ALines.isEmpty() && ALines.last().isEmpty())
        ALines.removeLast();
    // Tested after reading, so that ALines is already filled if the user agrees to the size.
    if (ASize > kKeywordFileAskSize)
        return TKeywordFileCheck::Large;
    return CheckKeywordLines(ALines);
}

TKeywordRename RenameKeyword(TKeywordItems *AList, TKeywordItem *AItem, const QString &AText)
{
    const QString text = AText.trimmed();
    if (text.isEmpty() || text.compare(AItem->Text, Qt::CaseInsensitive) == 0)
        return TKeywordRename::Unchanged;
    TKeywordItem *other = AList->FindKeyword(text);
    // Finding AItem itself is no clash.
    if (other && other != AItem)
        return TKeywordRename::Duplicate;
    AItem->Text = text;
    // The top URLs and figures belong to the old text and would be wrong for the new one.
    AItem->Tops()->Clear();
    AItem->NOP = 0;
    AItem->KEI = 0;
    return TKeywordRename::Renamed;
}

TKeywordsTemplateItem *FindKeywordList(const TKeywordsTemplatesStorage *AStore, const QString &AName)
{
    if (!AStore)
        return nullptr;
    return static_cast<TKeywordsTemplateItem *>(AStore->Templates()->FindByName(AName));
}

bool KeywordListNameTaken(const TKeywordsTemplatesStorage *AStore, const QString &AName,
                          const TKeywordsTemplateItem *AExcept)
{
    const TKeywordsTemplates *lists = AStore->Templates();
    // AExcept is told apart by address, so a list being renamed does not collide with its own
    // name.
    for (int i = 0; i < lists->Count(); ++i)
        if (lists->Items(i) != AExcept && lists->Items(i)->Name.compare(AName.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void ChangeKeywordList(TKeywordsTemplatesStorage *AStore, const QString &AListName,
                       const std::function<void(TKeywordsTemplateItem *AList)> &AChange)
{
    // The lookup has to happen inside the lock: the store may re-read its file there, and a list
    // pointer fetched earlier could be stale.
    AStore->ChangeLocked([&] { AChange(FindKeywordList(AStore, AListName)); });
}

void MergeKeywordResults(TKeywordsTemplateItem *AList, const QList<const TKeywordItem *> &AResults)
{
    if (!AList)
        return;
    for (const TKeywordItem *result : AResults) {
        TKeywordItem *item = AList->KeywordItems()->FindKeyword(result->Text);
        // Skips keywords deleted meanwhile, and a result that is itself the list's item.
        if (item && item != result)
            item->Assign(result);
    }
}
