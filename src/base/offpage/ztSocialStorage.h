#pragma once
// The user's accounts on social and bookmarking sites ("social.bookmarks" in
// the data folder): login names, protected passwords, the login form's field
// names and the site's 16 x 16 favicon; plus the sites for which the user
// declined to keep a password. One store per program run, SocialStorage,
// loaded with the shared stores and freed at exit without saving; the
// bookmarks browser and its favorites window save it after each change.
#include "generalutils/muClasses.h"
#include "platform/Secrets.h"

#include <QImage>
#include <QString>

#include <optional>

// A bitmap kept in a stored object: 32 bits a pixel with transparency. The
// stream holds it as its nested "Data": a 4-byte length, then the image as a
// PNG file.
class TFavIconBitmap : public TPersistent
{
    Q_OBJECT
public:
    static constexpr int IconSize = 16;
    explicit TFavIconBitmap(QObject *parent = nullptr);

    const QImage &Image() const { return m_image; }
    // Takes the image over as it stands (16 x 16 or not); a null image empties.
    void SetImage(const QImage &image);
    bool IsEmpty() const { return m_image.isNull(); }
    int Width() const { return IconSize; }
    int Height() const { return IconSize; }

    void Assign(const TPersistent *source) override;
    QList<QPair<QString, vx::stored::StreamValue>> DefinedProperties() const override;
    bool ReadDefinedProperty(const QString &name, const vx::stored::StreamValue &value) override;

private:
    QImage m_image;
};

// An icon object as files of an older version carry it: the raw .ico bytes.
class TStoredIcon : public TPersistent
{
    Q_OBJECT
public:
    explicit TStoredIcon(QObject *parent = nullptr) : TPersistent(parent) {}
    QByteArray Data;

    void Assign(const TPersistent *source) override;
    QList<QPair<QString, vx::stored::StreamValue>> DefinedProperties() const override;
    bool ReadDefinedProperty(const QString &name, const vx::stored::StreamValue &value) override;
};

class TSocialAccounts;

class TSocialAccount : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString name MEMBER Name)
    Q_PROPERTY(QString Comments MEMBER Comments)
    Q_PROPERTY(QString UserName MEMBER UserName)
    Q_PROPERTY(QString Password READ storedPassword WRITE setStoredPassword)
    Q_PROPERTY(QString EMail MEMBER EMail)
    Q_PROPERTY(QString FirstName MEMBER FirstName)
    Q_PROPERTY(QString LastName MEMBER LastName)
    Q_PROPERTY(TDateTime Created MEMBER Created)
    Q_PROPERTY(TDateTime LastLogin MEMBER LastLogin)
    Q_PROPERTY(TStrings *Bookmarks READ Bookmarks)
    Q_PROPERTY(QString URL READ URL WRITE SetURL)
    Q_PROPERTY(QString UserNameField MEMBER UserNameField)
    Q_PROPERTY(QString PasswordField MEMBER PasswordField)
    Q_PROPERTY(TFavIconBitmap *FavIcon READ FavIcon)
    Q_CLASSINFO("Dates", "Created LastLogin")
public:
    explicit TSocialAccount(QObject *parent = nullptr);

    QString Name, Comments, UserName, EMail, FirstName, LastName;
    TDateTime Created = 0;
    TDateTime LastLogin = 0;
    QString UserNameField, PasswordField;

    QString Password() const { return m_password.plain(); }
    void SetPassword(const QString &plain) { m_password.setPlain(plain); }
    // The file held a protected password that does not open with this
    // user's key: Password() is empty (never the protected text), the stored
    // value is kept until a new password is set.
    bool PasswordUnreadable() const { return m_password.unreadable(); }

    QString URL() const { return m_url; }
    // Also sets WebSite.
    void SetURL(const QString &value);
    // The host of URL without a leading "www.".
    QString WebSite() const { return m_webSite; }

    TStrings *Bookmarks() const { return m_bookmarks; }
    TFavIconBitmap *FavIcon() const { return m_favIcon; }

    void Assign(const TPersistent *source) override;
    // Protects a new password before a save; vx::Error when that fails.
    void PrepareSave() const { m_password.prepare(); }

private:
    QString storedPassword() const { return m_password.stored(); }
    void setStoredPassword(const QString &v) { m_password.setStored(v); }

    vx::StoredSecret m_password;
    QString m_url, m_webSite;
    TStrings *m_bookmarks;
    TFavIconBitmap *m_favIcon;
};

class TSocialAccounts : public TCollection
{
    Q_OBJECT
public:
    explicit TSocialAccounts(QObject *parent = nullptr) : TCollection(itemClass<TSocialAccount>(), parent) {}
    TSocialAccount *Add() { return static_cast<TSocialAccount *>(TCollection::Add()); }
    TSocialAccount *Items(int i) const { return static_cast<TSocialAccount *>(TCollection::Items(i)); }
};

// References to accounts; they belong to their collection.
using TSocialAccountsArray = QList<TSocialAccount *>;

class TSocialWebSite : public TCollectionItem
{
    Q_OBJECT
    Q_PROPERTY(QString name MEMBER Name)
    Q_PROPERTY(QString Comments MEMBER Comments)
    Q_PROPERTY(TSocialAccounts *Accounts READ Accounts)
    Q_PROPERTY(QString HomePage MEMBER HomePage)
    Q_PROPERTY(QString LoginPage MEMBER LoginPage)
    Q_PROPERTY(QString AddURL MEMBER AddURL)
    Q_PROPERTY(TStoredIcon *Icon READ Icon)
public:
    explicit TSocialWebSite(QObject *parent = nullptr);
    QString Name, Comments, HomePage, LoginPage, AddURL;
    TSocialAccounts *Accounts() const { return m_accounts; }
    TStoredIcon *Icon() const { return m_icon; }

private:
    TSocialAccounts *m_accounts;
    TStoredIcon *m_icon;
};

class TSocialWebSites : public TCollection
{
    Q_OBJECT
public:
    explicit TSocialWebSites(QObject *parent = nullptr) : TCollection(itemClass<TSocialWebSite>(), parent) {}
    TSocialWebSite *Items(int i) const { return static_cast<TSocialWebSite *>(TCollection::Items(i)); }
};

class TSocialWebSiteStorage : public TBaseComponentStorage
{
    Q_OBJECT
    Q_PROPERTY(TSocialWebSites *SocialWebSites READ SocialWebSites)
    Q_PROPERTY(TSocialAccounts *SocialAccounts READ SocialAccounts)
    Q_PROPERTY(TStrings *IgnoredSites READ IgnoredSites)
public:
    static constexpr const char *DefaultFileName = "social.bookmarks"; // in DataFolder

    explicit TSocialWebSiteStorage(QObject *parent = nullptr);

    TSocialWebSites *SocialWebSites() const { return m_sites; }
    TSocialAccounts *SocialAccounts() const { return m_accounts; }
    // Hosts as ExtractHostName gives them: sorted, each once.
    TStrings *IgnoredSites() const { return m_ignored; }
    // The accounts' non-empty WebSite values, sorted, each once; rebuilt on
    // every call.
    TStrings *WebSites() const;

    bool IsIgnored(const QString &url) const;
    // Accounts whose password the file holds protected with another key.
    int UnreadablePasswords() const;

    // Protects new passwords first: nothing is written in clear.
    void SaveToStream(QIODevice &stream) const override;

private:
    TSocialWebSites *m_sites;
    TSocialAccounts *m_accounts;
    TStrings *m_ignored;
    TStrings *m_webSites;
};

// The program's one store; null before the shared stores are loaded and
// after they are freed.
extern TSocialWebSiteStorage *SocialStorage;

// The two addresses' hosts (ExtractHostName) are equal, ignoring case.
bool SameSite(const QString &url1, const QString &url2);
// Scheme, host and port are equal (the host ignoring case, ports defaulted
// by scheme); false when either is no http(s) address.
bool SameOrigin(const QString &url1, const QString &url2);

// The first account of the address's origin (SameOrigin, as the form filling
// matches) whose UserName equals userName ignoring case; with an empty
// userName the first account of the origin.
TSocialAccount *FindAccount(const TSocialWebSiteStorage *store, const QString &url, const QString &userName);
// The accounts on the address's site, in store order; none for an ignored site.
TSocialAccountsArray AccountsOfSite(const TSocialWebSiteStorage *store, const QString &url);

// --- Favicons ------------------------------------------------------------

// Most pixels an image file may declare before it is read (a favicon is
// tiny; this stops a crafted file from taking the memory).
inline constexpr int kMaxIconPixels = 1024 * 1024;

// Reads a BMP, PNG, GIF or JPEG file (told by its first bytes) into a 16 x 16
// picture: an image of that size as it stands, others drawn scaled.
// nullopt for any other file or a failed read.
std::optional<QImage> ReadImageIcon(const QString &fileName);
// An .ico file's 16 x 16 picture (the nearest size, scaled); else, when the
// file is no icon, ReadImageIcon.
std::optional<QImage> ReadIconFile(const QString &fileName);
bool LoadImageToBitmap(const QString &fileName, TFavIconBitmap *bitmap);
bool LoadIconToBitmap(const QString &fileName, TFavIconBitmap *bitmap);

// DataFolder + "Icons/".
QString FavIconFolder();
// The cache file of the address's host (ExtractHostName + ".ico"); empty when
// the host would not make a plain file name inside the folder.
QString FavIconCacheFile(const QString &url);
// The cached icon of the address's site, when there is one.
std::optional<QImage> CachedFavIcon(const QString &url);
// Downloads the site's icon into the cache and reads it: the root's
// "favicon.ico", else the page's "shortcut icon" link; http(s) only, the
// whole way. Blocks; safe on a worker thread (it touches no account).
std::optional<QImage> FetchFavIcon(const QString &url);
// FetchFavIcon of the account's URL into its FavIcon; false (icon kept) on
// failure.
bool DownloadFavIcon(TSocialAccount *account);
