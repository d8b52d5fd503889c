#pragma once
// The SEO check list: which of the guide's items the user has done. Only the
// done state is stored (the project's SEOCheckList); the guide's steps with
// their texts and actions are built in memory by the check-list window.
#include "generalutils/muClasses.h"

#include <QObject>
#include <QString>

class QAction;

namespace ztProjectTasks {
Q_NAMESPACE

// Stored by name: names and order are part of the project file.
enum TSEOCheckType {
    seoContent, seoDomain, seoDesign, seoKeywords1, seoKeywords2, seoKeywords3, seoKeywords4,
    seoKeywords4a, seoKeywords4b, seoKeywords4c, seoKeywords5, seoKeywords6, seoKeywords7,
    seoKeywords8, seoOptim1a, seoOptim1b, seoOptim1, seoOptim2, seoOptim3, seoOptim4, seoOptim5,
    seoOptim6, seoOptim7, seoOptim8, seoOptim9, seoLinks1, seoLinks1a, seoLinks1b, seoLinks1c,
    seoLinks2, seoLinks3, seoLinks4, seoLinks5, seoLinks6, seoLinks7, seoLinks8, seoLinks8a,
    seoLinks8b, seoLinks8c, seoCheck1a, seoCheck1b, seoCheck1c, seoCheck1d, seoCheck1e,
    seoCheck1f, seoCheck2a, seoCheck2b, seoCheck2c, seoCheck2d, seoCheck2e, seoCheck2f, seoCheck1,
    seoCheck2, seoCheck3, seoCheck4, seoCheck5, seoCheck6, seoCheck7, seoCheck8, seoCheck9,
    seoCheck10, seoCheck11, seoKeine1, seoKeine2, seoKeine3, seoKeine4, seoKeine5, seoKeine6,
    seoKeine7, seoKeine8, seoKeine9, seoKeine9a, seoKeine9b, seoMelden1, seoMelden2, seoMelden3,
    seoMelden3a, seoMelden4, seoMelden5, seoMelden5a, seoMelden5b, seoRank1, seoRank2, seoEnd1,
    seoEnd2, seoEnd3, seoEnd4, seoEnd5, seoEnd6, seoEnd7
};
Q_ENUM_NS(TSEOCheckType)

} // namespace ztProjectTasks

using namespace ztProjectTasks;

// One item of the guide and whether (and when) it was done.
class TSEOCheckListItem : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(ztProjectTasks::TSEOCheckType CheckType MEMBER CheckType)
    Q_PROPERTY(bool IsDone MEMBER IsDone)
    Q_PROPERTY(double DoneTime MEMBER DoneTime)
    Q_CLASSINFO("Dates", "DoneTime")
public:
    explicit TSEOCheckListItem(QObject *parent = nullptr) : TCollectionItem(parent) {}

    TSEOCheckType CheckType = seoContent;
    bool IsDone = false;
    double DoneTime = 0; // when it was ticked

    // Built by the window, neither stored nor copied.
    QString DisplayName;
    QAction *Action = nullptr;
    int HelpContext = 0;
};

class TSEOCheckList : public TCollection
{
    Q_OBJECT
public:
    explicit TSEOCheckList(QObject *parent = nullptr) : TCollection(itemClass<TSEOCheckListItem>(), parent) {}
    TSEOCheckListItem *Add() { return static_cast<TSEOCheckListItem *>(TCollection::Add()); }
    TSEOCheckListItem *Items(int i) const { return static_cast<TSEOCheckListItem *>(TCollection::Items(i)); }
};

// One step of the guide (never stored).
class TSEOComponent : public TCollectionItem
{
    Q_OBJECT
public:
    explicit TSEOComponent(QObject *parent = nullptr) : TCollectionItem(parent) {}

    QString DisplayName;
    TSEOCheckList *SEOCheckList() const { return m_items; }
    QString Comments;
    QAction *Action = nullptr;
    int HelpContext = 0;

    // 100 * done items / items; 0 without items.
    double GetReadyPercent() const;

private:
    TSEOCheckList *m_items = new TSEOCheckList(this);
};

class TSEOComponents : public TCollection
{
    Q_OBJECT
public:
    explicit TSEOComponents(QObject *parent = nullptr) : TCollection(itemClass<TSEOComponent>(), parent) {}
    TSEOComponent *Add() { return static_cast<TSEOComponent *>(TCollection::Add()); }
    TSEOComponent *Items(int i) const { return static_cast<TSEOComponent *>(TCollection::Items(i)); }

    // Plain mean of the steps' percentages; 0 without steps.
    double GetReadyPercent() const;
    // First item of that type, steps and items in order; nullptr when none.
    TSEOCheckListItem *FindCheckItemByType(TSEOCheckType AType) const;
    // ACheckList := a copy of every item, step by step.
    void SaveToCheckList(TSEOCheckList *ACheckList) const;
    // Sets each item from the entry of its type in ACheckList; entries of
    // types the guide lacks are ignored.
    void LoadFromCheckList(const TSEOCheckList *ACheckList);
};
