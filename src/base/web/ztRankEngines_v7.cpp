#include "web/ztRankEngines_v7.h"

#include <QChildEvent>
#include <QFileInfo>

namespace {
// Stored files may name the class of a whole engine list.
const bool registered = (RegisterClass<TRankEngines>(), true);
}

TEngineInfo::TEngineInfo(QObject *parent) : TCollectionItem(parent), m_params(new TStrings(this)) {}

void TEngineInfo::SetParams(TStrings *list)
{
    if (list == m_params)
        return;
    delete m_params;
    m_params = list ? list : new TStrings;
    m_params->setParent(this);
}

TEnginesCollection *TEngineInfo::Engines() const
{
    return qobject_cast<TEnginesCollection *>(Collection());
}

TEnginesCollection::TEnginesCollection(QObject *parent)
    : TCollection(itemClass<TEngineInfo>(), parent)
{
}

void TEnginesCollection::childEvent(QChildEvent *event)
{
    // Every way into the collection (Add, a stream read, Assign) ends in the
    // item being parented here, so this is where it gets its number.
    if (event->added())
        if (auto item = qobject_cast<TEngineInfo *>(event->child()); item && item->m_id < 0)
            item->m_id = m_nextID++;
    TCollection::childEvent(event);
}

int TEnginesCollection::Find(int ID) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->ID() == ID)
            return i;
    return -1;
}

int TEnginesCollection::Find(const QString &AName) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Text.compare(AName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TEnginesCollection::Find(const TEngineInfo *AItem) const
{
    return IndexOf(AItem);
}

TRankEngines::TRankEngines(QObject *parent)
    : TBaseComponentStorage(parent), m_engines(new TEnginesCollection(this))
{
}

void TRankEngines::LoadFromFile(const QString &fileName)
{
    if (!QFileInfo(fileName).isFile())
        return;
    try {
        TBaseComponentStorage::LoadFromFile(fileName);
    } catch (...) {
    }
}
