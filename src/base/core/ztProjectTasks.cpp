/*
 * Works out how much of the SEO guide is done and carries item states between its nested steps and
 * one flat list. Saving flattens the steps in order, while loading matches entries by check type,
 * so the order of the stored list does not matter.
 */
#include "core/ztProjectTasks.h"

double TSEOComponent::GetReadyPercent() const
{
    const int count = m_items->Count();
    if (count == 0)
        return 0;
    int done = 0;
    for (int i = 0; i < count; ++i)
        if (m_items->Items(i)->IsDone)
            ++done;
    return 100.0 * done / count;
}

double TSEOComponents::GetReadyPercent() const
{
    if (Count() == 0)
        return 0;
    double sum = 0;
    for (int i = 0; i < Count(); ++i)
        sum += Items(i)->GetReadyPercent();
    // Steps weigh the same whatever their size: 1 of 1 done and 0 of 9 done give 50, not 10.
    return sum / Count();
}

TSEOCheckListItem *TSEOComponents::FindCheckItemByType(TSEOCheckType AType) const
{
    for (int i = 0; i < Count(); ++i) {
        const TSEOCheckList *items = Items(i)->SEOCheckList();
        for (int j = 0; j < items->Count(); ++j)
            if (items->Items(j)->CheckType == AType)
                return items->Items(j);
    }
    return nullptr;
}

void TSEOComponents::SaveToCheckList(TSEOCheckList *ACheckList) const
{
    ACheckList->Clear();
    for (int i = 0; i < Count(); ++i) {
        const TSEOCheckList *items = Items(i)->SEOCheckList();
        for (int j = 0; j < items->Count(); ++j)
            ACheckList->Add()->Assign(items->Items(j));
    }
}

void TSEOComponents::LoadFromCheckList(const TSEOCheckList *ACheckList)
{
    for (int i = 0; i < ACheckList->Count(); ++i) {
        const TSEOCheckListItem *entry = ACheckList->Items(i);
        // Items without an entry keep their state, and of several entries with one type the last
        // wins.
        if (TSEOCheckListItem *item = FindCheckItemByType(entry->CheckType))
            item->Assign(entry);
    }
}
