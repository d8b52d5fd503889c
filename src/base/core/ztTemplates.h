#pragma once
// Templates: named sets of project data kept once and applied to many
// projects, six kinds, each in a store file of its own in AppDataFolder. A
// store is changed only under its lock file (the store's file name with the
// extension ".~lock"), so two programs sharing the folder never save over
// each other's changes; reading needs no lock.
#include "core/ztClasses.h"
#include "generalutils/muClasses.h"
#include "platform/DateTime.h"
#include "platform/LockFile.h"
#include "platform/Secrets.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class TBaseTemplateItem : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString Name MEMBER Name)
    Q_PROPERTY(QString Comments MEMBER Comments)
public:
    explicit TBaseTemplateItem(QObject *parent = nullptr) : TCollectionItem(parent) {}
    QString Name; // unique by convention; found ignoring letter case
    QString Comments;

    // Protects passwords before the template is written; vx::Error when that fails.
    virtual void PrepareSave() const {}
};

class TWebsiteTemplateItem : public TBaseTemplateItem
{
    Q_OBJECT
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(QString URL MEMBER URL)
    Q_PROPERTY(QString DescriptionShort MEMBER DescriptionShort)
    Q_PROPERTY(QString DescriptionLong MEMBER DescriptionLong)
    Q_PROPERTY(int Category MEMBER Category)
    Q_PROPERTY(int WebType MEMBER WebType)
    Q_PROPERTY(int Language MEMBER Language)
    Q_PROPERTY(int Country MEMBER Country)
public:
    explicit TWebsiteTemplateItem(QObject *parent = nullptr) : TBaseTemplateItem(parent) {}
    QString Title, URL, DescriptionShort, DescriptionLong;
    int Category = 0, WebType = 0, Language = 0, Country = 0; // lookup IDs
};

// One keyword line of a keyword template with the item that carries its
// research data (nullptr for a line typed anew).
struct TKeywordLine
{
    QString Text;
    TKeywordItem *Item = nullptr;
};
using TKeywordLines = QList<TKeywordLine>;

class TKeywordsTemplateItem : public TBaseTemplateItem
{
    Q_OBJECT
    // Older files kept plain lines here; read, converted, never written.
    Q_PROPERTY(TStrings *Keywords READ OldKeywords STORED false)
    Q_PROPERTY(TKeywordItems *KeywordItems READ KeywordItems)
public:
    explicit TKeywordsTemplateItem(QObject *parent = nullptr);

    TKeywordItems *KeywordItems() const { return m_keywordItems; }
    TStrings *OldKeywords() const { return m_oldKeywords; }

    // The keywords as lines, trimmed, each with its item.
    TKeywordLines Keywords() const { TKeywordLines l; KeywordsToStrings(l); return l; }
    void SetKeywords(const TKeywordLines &lines) { StringsToKeywordItems(lines); }
    void KeywordsToStrings(TKeywordLines &AStrings) const;
    // Items in the order of the lines: a line carrying one of this template's
    // items keeps it with its data, any other line gets a new item (a copy of
    // a foreign item's data), texts trimmed, empty lines skipped; items whose
    // lines are gone are dropped.
    void StringsToKeywordItems(const TKeywordLines &lines);
    void StringsToKeywordItems(const QStringList &lines);

private:
    TStrings *m_oldKeywords;
    TKeywordItems *m_keywordItems;
};

class TSubmissionTemplateItem : public TBaseTemplateItem
{
    Q_OBJECT
    Q_PROPERTY(QString FirstName MEMBER FirstName)
    Q_PROPERTY(QString LastName MEMBER LastName)
    Q_PROPERTY(QString Salution MEMBER Salution)
    Q_PROPERTY(QString UserName MEMBER UserName)
    Q_PROPERTY(QString UserPassword READ storedUserPassword WRITE setStoredUserPassword)
    Q_PROPERTY(QString WebmasterEmail MEMBER WebmasterEmail)
    Q_PROPERTY(QString Company MEMBER Company)
    Q_PROPERTY(int Country MEMBER Country)
    Q_PROPERTY(QString State MEMBER State)
    Q_PROPERTY(QString Address MEMBER Address)
    Q_PROPERTY(QString PostCode MEMBER PostCode)
    Q_PROPERTY(QString City MEMBER City)
    Q_PROPERTY(QString Phone MEMBER Phone)
    Q_PROPERTY(QString Fax MEMBER Fax)
public:
    explicit TSubmissionTemplateItem(QObject *parent = nullptr) : TBaseTemplateItem(parent) {}
    QString FirstName, LastName, Salution, UserName, WebmasterEmail, Company;
    int Country = 0;
    QString State, Address, PostCode, City, Phone, Fax;

    QString UserPassword() const { return m_userPassword.plain(); }
    void SetUserPassword(const QString &plain) { m_userPassword.setPlain(plain); }

    void Assign(const TPersistent *source) override;
    void PrepareSave() const override { m_userPassword.prepare(); }

private:
    QString storedUserPassword() const { return m_userPassword.stored(); }
    void setStoredUserPassword(const QString &v) { m_userPassword.setStored(v); }
    vx::StoredSecret m_userPassword;
};

class TCustomerTemplateItem : public TBaseTemplateItem
{
    Q_OBJECT
    Q_PROPERTY(QString Company MEMBER Company)
    Q_PROPERTY(int Country MEMBER Country)
    Q_PROPERTY(QString State MEMBER State)
    Q_PROPERTY(QString Address MEMBER Address)
    Q_PROPERTY(QString PostCode MEMBER PostCode)
    Q_PROPERTY(QString City MEMBER City)
    Q_PROPERTY(QString Phone MEMBER Phone)
    Q_PROPERTY(QString Fax MEMBER Fax)
    Q_PROPERTY(QString Mobile MEMBER Mobile)
    Q_PROPERTY(QString TollFree MEMBER TollFree)
    Q_PROPERTY(QString GeneralEmail MEMBER GeneralEmail)
    Q_PROPERTY(QString FirstName MEMBER FirstName)
    Q_PROPERTY(QString LastName MEMBER LastName)
    Q_PROPERTY(QString Salution MEMBER Salution)
public:
    explicit TCustomerTemplateItem(QObject *parent = nullptr) : TBaseTemplateItem(parent) {}
    QString Company;
    int Country = 0;
    QString State, Address, PostCode, City, Phone, Fax, Mobile, TollFree, GeneralEmail,
        FirstName, LastName, Salution;
};

class TAccessTemplateItem : public TBaseTemplateItem
{
    Q_OBJECT
    Q_PROPERTY(ztClasses::TLocationType LocationType MEMBER LocationType)
    Q_PROPERTY(QString LocalFolder MEMBER LocalFolder)
    Q_PROPERTY(QString HostName MEMBER HostName)
    Q_PROPERTY(int HostPort MEMBER HostPort)
    Q_PROPERTY(QString UserName MEMBER UserName)
    Q_PROPERTY(QString Password READ storedPassword WRITE setStoredPassword)
    Q_PROPERTY(QString HostDir MEMBER HostDir)
    Q_PROPERTY(bool Passive MEMBER Passive)
    Q_PROPERTY(QString DefaultPage MEMBER DefaultPage)
    Q_CLASSINFO("Defaults", "HostPort=21 Passive=True")
public:
    explicit TAccessTemplateItem(QObject *parent = nullptr) : TBaseTemplateItem(parent) {}
    TLocationType LocationType = tlLocal;
    QString LocalFolder, HostName;
    int HostPort = 21;
    QString UserName, HostDir;
    bool Passive = true;
    QString DefaultPage;

    QString Password() const { return m_password.plain(); }
    void SetPassword(const QString &plain) { m_password.setPlain(plain); }

    // Display text: the local folder, or "ftp://" + host and folder.
    QString Location() const;

    void Assign(const TPersistent *source) override;
    void PrepareSave() const override { m_password.prepare(); }

private:
    QString storedPassword() const { return m_password.stored(); }
    void setStoredPassword(const QString &v) { m_password.setStored(v); }
    vx::StoredSecret m_password;
};

class TReportTemplateItem : public TBaseTemplateItem
{
    Q_OBJECT
    Q_PROPERTY(QString ReportDesc MEMBER ReportDesc)
    Q_PROPERTY(QString ReportFooter MEMBER ReportFooter)
    Q_PROPERTY(QString ReportLogo MEMBER ReportLogo)
    Q_PROPERTY(ztClasses::TReportCSSType ReportCSS MEMBER ReportCSS)
    Q_PROPERTY(QString ReportCustomCSS MEMBER ReportCustomCSS)
public:
    explicit TReportTemplateItem(QObject *parent = nullptr) : TBaseTemplateItem(parent) {}
    QString ReportDesc, ReportFooter, ReportLogo;
    TReportCSSType ReportCSS = rcssBlue; // always stored
    QString ReportCustomCSS;
};

class TBaseTemplates : public TCollection
{
    Q_OBJECT
public:
    TBaseTemplateItem *Add() { return static_cast<TBaseTemplateItem *>(TCollection::Add()); }
    TBaseTemplateItem *Items(int i) const
    {
        return static_cast<TBaseTemplateItem *>(TCollection::Items(i));
    }
    // The first template whose Name equals AName ignoring ASCII letter case.
    TBaseTemplateItem *FindByName(const QString &AName) const;

protected:
    TBaseTemplates(ItemFactory factory, QObject *parent) : TCollection(factory, parent) {}
};

// The collection of one kind, with typed access.
template <class Item>
class TTemplatesOf : public TBaseTemplates
{
public:
    explicit TTemplatesOf(QObject *parent = nullptr)
        : TBaseTemplates(itemClass<Item>(), parent) {}
    Item *Add() { return static_cast<Item *>(TCollection::Add()); }
    Item *Items(int i) const { return static_cast<Item *>(TCollection::Items(i)); }
    Item *FindByName(const QString &AName) const
    {
        return static_cast<Item *>(TBaseTemplates::FindByName(AName));
    }
};
using TWebsiteTemplates = TTemplatesOf<TWebsiteTemplateItem>;
using TKeywordsTemplates = TTemplatesOf<TKeywordsTemplateItem>;
using TSubmissionTemplates = TTemplatesOf<TSubmissionTemplateItem>;
using TCustomerTemplates = TTemplatesOf<TCustomerTemplateItem>;
using TAccessTemplates = TTemplatesOf<TAccessTemplateItem>;
using TReportTemplates = TTemplatesOf<TReportTemplateItem>;

// A store file of templates of one kind (an exported ".template" file has
// the same form).
class TBaseTemplatesStorage : public TBaseComponentStorage
{
    Q_OBJECT
    Q_PROPERTY(TBaseTemplates *Templates READ Templates)
public:
    ~TBaseTemplatesStorage() override; // unlocks

    TBaseTemplates *Templates() const { return m_templates; }
    // Time of the last load or save of the file.
    TDateTime LastChange = 0;

    // Empties the store and loads FileName when it exists; errors are
    // swallowed (what could be read stays).
    void LoadFromFile() override;
    // Both record what the file held (its content stamp).
    void LoadFromFile(const QString &fileName) override;
    void SaveToFile() override;
    void SaveToFile(const QString &fileName) override;
    void SaveToStream(QIODevice &stream) const override;
    void ExportToXML(const QString &fileName) const override;

    // FileName with its extension replaced by ".~lock".
    QString LockFileName() const;
    // Takes the store's lock; vx::Error when it is held elsewhere, also by
    // another store object of this program or by this one already.
    void Lock();
    // Lets go of the lock (removing the file); nothing when not locked.
    void UnLock();
    bool IsLocked() const { return m_lock && m_lock->isLocked(); }

    // Whether FileName holds something else than this store last read or
    // wrote there (another program saved it since); a file that cannot be
    // read counts as unchanged.
    bool FileChangedSinceRead() const;
    // Lock, then reload the store when its file changed since it was read,
    // so a change never saves over another program's save. True when it
    // reloaded: templates held before are gone, look them up again.
    // vx::Error (nothing changed) when the templates are in use.
    bool LockForChange();

    // The changing protocol: LockForChange (vx::Error when the templates are
    // in use, nothing changed), change, SaveToFile, UnLock also when those fail.
    void ChangeLocked(const std::function<void()> &change);

protected:
    // templates: the kind's collection, made by the subclass (CreateTemplates).
    TBaseTemplatesStorage(TBaseTemplates *templates, QObject *parent);

private:
    // A digest of the file's content as last read or written; empty for none.
    static QByteArray stampOf(const QByteArray &content);
    TBaseTemplates *m_templates;
    std::unique_ptr<vx::LockFile> m_lock;
    QByteArray m_fileStamp;
};

// A store of one kind: its collection made by CreateTemplates, typed access.
template <class Collection>
class TTemplatesStorageOf : public TBaseTemplatesStorage
{
public:
    static Collection *CreateTemplates() { return new Collection; }
    Collection *Templates() const
    {
        return static_cast<Collection *>(TBaseTemplatesStorage::Templates());
    }

protected:
    explicit TTemplatesStorageOf(QObject *parent) : TBaseTemplatesStorage(CreateTemplates(), parent) {}
};

class TWebsiteTemplatesStorage : public TTemplatesStorageOf<TWebsiteTemplates>
{
    Q_OBJECT
public:
    static constexpr const char *DefaultFileName = "Websites.template";
    explicit TWebsiteTemplatesStorage(QObject *parent = nullptr) : TTemplatesStorageOf(parent) {}
};

class TKeywordsTemplatesStorage : public TTemplatesStorageOf<TKeywordsTemplates>
{
    Q_OBJECT
public:
    static constexpr const char *DefaultFileName = "Keywords.template";
    explicit TKeywordsTemplatesStorage(QObject *parent = nullptr) : TTemplatesStorageOf(parent) {}
    // Loads, then turns keyword lists of the older form into keyword items.
    void LoadFromFile(const QString &AFileName) override;
    using TBaseTemplatesStorage::LoadFromFile;
};

class TSubmissionTemplatesStorage : public TTemplatesStorageOf<TSubmissionTemplates>
{
    Q_OBJECT
public:
    static constexpr const char *DefaultFileName = "Submission.template";
    explicit TSubmissionTemplatesStorage(QObject *parent = nullptr) : TTemplatesStorageOf(parent) {}
};

class TCustomerTemplatesStorage : public TTemplatesStorageOf<TCustomerTemplates>
{
    Q_OBJECT
public:
    static constexpr const char *DefaultFileName = "Customers.template";
    explicit TCustomerTemplatesStorage(QObject *parent = nullptr) : TTemplatesStorageOf(parent) {}
};

class TAccessTemplatesStorage : public TTemplatesStorageOf<TAccessTemplates>
{
    Q_OBJECT
public:
    static constexpr const char *DefaultFileName = "Accesss.template"; // three s, as ever
    explicit TAccessTemplatesStorage(QObject *parent = nullptr) : TTemplatesStorageOf(parent) {}
};

class TReportTemplatesStorage : public TTemplatesStorageOf<TReportTemplates>
{
    Q_OBJECT
public:
    static constexpr const char *DefaultFileName = "Reports.template";
    explicit TReportTemplatesStorage(QObject *parent = nullptr) : TTemplatesStorageOf(parent) {}
};

// The program's stores, made and loaded by the main window at start and
// freed at exit; nullptr outside that span.
extern TWebsiteTemplatesStorage *WebsiteTemplates;
extern TKeywordsTemplatesStorage *KeywordsTemplates;
extern TSubmissionTemplatesStorage *SubmissionTemplates;
extern TCustomerTemplatesStorage *CustomerTemplates;
extern TAccessTemplatesStorage *AccessTemplates;
extern TReportTemplatesStorage *ReportTemplates;
