/*
 * Builds a tree of folder and project file items from disk and looks items up in it by full path.
 * A new projects folder leads to Refresh, which empties the top collection, adds one root item for
 * the folder itself and passes the root's sub-collection to scan. From there scan calls itself for
 * each sub-folder, so the nesting of the collections mirrors that of the disk. FindItem walks the
 * same tree and sees the disk only as it was at the last Refresh.
 */
#include "core/ztLocalStorage.h"

#include "platform/DateTime.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

TZTLocalItems::TZTLocalItems(QObject *parent) : TCollection(itemClass<TZTLocalItem>(), parent) {}

TZTLocalItem *TZTLocalItems::Add()
{
    return static_cast<TZTLocalItem *>(TCollection::Add());
}

TZTLocalItem *TZTLocalItems::Items(int i) const
{
    return static_cast<TZTLocalItem *>(TCollection::Items(i));
}

TZTLocalItem::TZTLocalItem(QObject *parent)
    : TCollectionItem(parent), m_subItems(new TZTLocalItems(this))
{
    m_subItems->Parent = this;
}

TZTLocalStorage::TZTLocalStorage(QObject *parent)
    : TBaseComponentStorage(parent), m_items(new TZTLocalItems(this))
{
}

void TZTLocalStorage::SetProjectsDir(const QString &value)
{
    if (value == m_projectsDir)
        return;
    m_projectsDir = value;
    Refresh();
}

void TZTLocalStorage::Refresh()
{
    if (m_projectsDir.isEmpty() || !QFileInfo(m_projectsDir).isDir())
        return;
    m_items->Clear();
    m_root = m_items->Add();
    m_root->Name = m_projectsDir;
    m_root->IsFolder = true;
    m_root->Size = -1;
    m_root->LastModified = -1;
    scan(m_projectsDir, m_root->SubItems());
}

namespace {

// File times are kept to two seconds, as the project browser compares them.
TDateTime twoSecondTime(const QDateTime &modified)
{
    // Clearing the lowest bit of the seconds rounds down to an even second, so 12:30:47 becomes
    // 12:30:46. The QTime is built without milliseconds, which drops them too.
    if (!modified.isValid())
        return -1;
    QDateTime t = modified.toLocalTime();
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second() & ~1));
    if (!t.isValid())
        return -1;
    return vx::toTDateTime(t);
}

} // namespace

void TZTLocalStorage::scan(const QString &folder, TZTLocalItems *into)
{
    QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    // Keeps a folder given with a closing slash from producing a double one: "/p" and "/p/" both
    // give "/p/a.sit".
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        // These two names are left out at every depth, in any letter case.
        if (name.compare(QLatin1String("AppData"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("Reports"), Qt::CaseInsensitive) == 0)
            continue;
        const bool isFolder = entry.isDir();
        if (isFolder && entry.isSymLink())
            continue; // a link may lead outside the projects folder or back into it
        if (!isFolder) {
            if (!entry.isFile()) // devices, sockets, broken links
                continue;
            // Only the part after the last dot counts, so "shop.v2.SIT" is accepted.
            if (entry.suffix().compare(QLatin1String("sit"), Qt::CaseInsensitive) != 0)
                continue;
        }
        TZTLocalItem *item = into->Add();
        item->Name = prefix + name;
        item->IsFolder = isFolder;
        item->Size = isFolder ? -1 : entry.size();
        item->LastModified = isFolder ? -1 : twoSecondTime(entry.lastModified());
        // Folders are kept even when nothing below them is a project file.
        if (isFolder)
            scan(item->Name, item->SubItems());
    }
}

TZTLocalItem *TZTLocalStorage::FindItem(const QString &AName) const
{
    // File names on this system differ by letter case, so the match is exact.
    std::function<TZTLocalItem *(const TZTLocalItems *)> find =
        [&](const TZTLocalItems *items) -> TZTLocalItem * {
        for (int i = 0; i < items->Count(); ++i) {
            // An item is compared before its sub-items, so a folder is found ahead of its
            // contents.
            TZTLocalItem *item = items->Items(i);
            if (item->Name == AName)
                return item;
            if (TZTLocalItem *sub = find(item->SubItems()))
                return sub;
        }
        return nullptr;
    };
    return find(m_items);
}
