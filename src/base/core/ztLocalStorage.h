#pragma once
// The projects folder as a tree: the folder, its sub-folders and the project
// files (".sit") in them, for the project browser. Built in memory only.
#include "generalutils/muClasses.h"

#include <QPointer>
#include <QString>

class TZTLocalItem;

class TZTLocalItems : public TCollection
{
    Q_OBJECT
public:
    explicit TZTLocalItems(QObject *parent = nullptr);
    TZTLocalItem *Add();
    TZTLocalItem *Items(int i) const;
    // The folder item owning this collection; nullptr at the top.
    TZTLocalItem *Parent = nullptr;
};

// One folder or project file.
class TZTLocalItem : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(qint64 Size MEMBER Size)
    Q_PROPERTY(bool IsFolder MEMBER IsFolder)
    Q_PROPERTY(double LastModified MEMBER LastModified)
    Q_PROPERTY(QString URL MEMBER URL)
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(TZTLocalItems *SubItems READ SubItems)
    Q_PROPERTY(QString GUID MEMBER GUID)
    Q_PROPERTY(QString LockedBy MEMBER LockedBy)
    Q_CLASSINFO("Dates", "LastModified")
public:
    explicit TZTLocalItem(QObject *parent = nullptr);

    QString Name;            // full path of the folder or file
    qint64 Size = 0;         // bytes; -1 for a folder
    bool IsFolder = false;
    TDateTime LastModified = 0; // local time to two seconds; -1 for a folder or unknown
    QString URL;             // filled by the project browser
    QString Title;           // filled by the project browser
    QString GUID;            // set once the browser has read the file's details
    QString LockedBy;        // who holds the project open
    TZTLocalItems *SubItems() const { return m_subItems; }

private:
    TZTLocalItems *m_subItems;
};

class TZTLocalStorage : public TBaseComponentStorage
{
    Q_OBJECT
    Q_PROPERTY(TZTLocalItems *Items READ Items)
public:
    explicit TZTLocalStorage(QObject *parent = nullptr);

    TZTLocalItems *Items() const { return m_items; }
    // The item standing for ProjectsDir itself; nullptr before the first listing.
    TZTLocalItem *Root() const { return m_root.data(); }

    const QString &ProjectsDir() const { return m_projectsDir; }
    // A different folder (compared case-sensitively) is listed at once.
    void SetProjectsDir(const QString &value);

    // Lists ProjectsDir again; when it is not an existing folder the previous
    // listing stays. Folders reached through symbolic links are not entered.
    void Refresh();
    // The first item, depth first, whose Name is AName; nullptr when none.
    TZTLocalItem *FindItem(const QString &AName) const;

private:
    void scan(const QString &folder, TZTLocalItems *into);

    TZTLocalItems *m_items;
    QPointer<TZTLocalItem> m_root;
    QString m_projectsDir;
};
