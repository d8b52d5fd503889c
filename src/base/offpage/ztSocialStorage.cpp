/*
 * Keeps the bookmark accounts in one stored object, answers look-ups on them by host or origin,
 * and reads, downloads and caches site favicons. The store is created and loaded by a callback
 * registered at program start, and look-ups hand out pointers into its collections. Icon data from
 * files and downloads passes through the same decoders, which check size limits first and end in a
 * 16 x 16 picture. FetchFavIcon works on addresses and files alone, while DownloadFavIcon puts its
 * result into an account.
 */
#include "offpage/ztSocialStorage.h"

#include "core/ztGlobals.h"
#include "core/ztSharedStores.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/SafeSave.h"
#include "web/HTMLParser.h"
#include "web/ThisAndThat.h"
#include "web/ThisAndThatHttp.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QUrl>
#include <QtEndian>

using vx::stored::StreamValue;
using vx::stored::ValueType;

TSocialWebSiteStorage *SocialStorage = nullptr;

namespace {

// Favicon files and pages read for their icon link: small by nature.
constexpr qint64 kMaxIconFileBytes = 1024 * 1024;
constexpr qint64 kMaxIconPageBytes = 102400;
// An image of the most pixels allowed, 1024 x 1024, takes 4 MB at 4 bytes a pixel and so stays
// within this limit.
constexpr int kImageAllocationLimitMB = 16;

// Joins the shared stores: created and loaded at start, freed unsaved at exit.
[[maybe_unused]] const bool kRegistered = [] {
    // Only the two callbacks are handed over during static initialization; the store itself is
    // made when the first of them runs.
    RegisterSharedStore(
        QStringLiteral("social.bookmarks"),
        [] {
            // A repeated load replaces the store, so account pointers taken from the old one are
            // invalid afterwards.
            delete SocialStorage;
            SocialStorage = new TSocialWebSiteStorage();
            // The name has to be set before LoadFromFile, which is given none.
            SocialStorage->FileName = DataFolder + QLatin1String(TSocialWebSiteStorage::DefaultFileName);
            SocialStorage->LoadFromFile();
        },
        [] {
            delete SocialStorage;
            SocialStorage = nullptr;
        });
    return true;
}();

// A 16 x 16 picture of image: taken over at that size, else drawn scaled on
// a transparent ground.
QImage toIconSize(const QImage &image)
{
    const int n = TFavIconBitmap::IconSize;
    if (image.width() == n && image.height() == n)
        return image;
    // The proportions are not kept: a 32 x 16 image is squeezed to 16 x 16.
    QImage icon(n, n, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, which would show through wherever the drawn image is
    // transparent.
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, n, n), image);
    painter.end();
    return icon;
}

bool sizeAcceptable(const QSize &size)
{
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass. 1024 x
    // 1024 is just accepted.
    return size.isValid() && qint64(size.width()) * size.height() <= kMaxIconPixels;
}

// One image of the reader, checked for its declared size before it is read.
std::optional<QImage> readChecked(QImageReader &reader)
{
    reader.setAllocationLimit(kImageAllocationLimitMB);
    // A reader that cannot tell the size gives an invalid one, and the image is refused undecoded.
    // The size is checked again after reading, as the decoded picture need not match the
    // declaration.
    if (!sizeAcceptable(reader.size()))
        return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.isNull() || !sizeAcceptable(image.size()))
        return std::nullopt;
    return image;
}

// The image format told by the first bytes, empty for none of the four.
QByteArray imageFormatOf(const QByteArray &data)
{
    static const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // These signatures only choose the decoder; a file that merely starts with the same bytes
    // still fails when it is read.
    if (data.startsWith("BM"))
        return "bmp";
    if (data.startsWith(png))
        return "png";
    if (data.startsWith("GIF"))
        return "gif";
    if (data.startsWith("\xFF\xD8"))
        return "jpeg";
    return {};
}

std::optional<QImage> imageIconFromData(const QByteArray &data)
{
    // Eight bytes are enough for the longest signature, the one of PNG.
    const QByteArray format = imageFormatOf(data.left(8));
    if (format.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const auto image = readChecked(reader);
    if (!image)
        return std::nullopt;
    return toIconSize(*image);
}

// An .ico file: its 16 x 16 entry, else the smallest larger one, else the largest.
std::optional<QImage> iconFromData(const QByteArray &data)
{
    // Reserved 0, type 1 (icon), at least one entry.
    if (data.size() < 6 || qFromLittleEndian<quint16>(data.constData()) != 0
        || qFromLittleEndian<quint16>(data.constData() + 2) != 1
        || qFromLittleEndian<quint16>(data.constData() + 4) == 0)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    std::optional<QImage> best;
    // At most 64 entries are looked at, which bounds the work for a file declaring thousands. When
    // the reader reports no count, the loop still tries the first entry.
    const int count = qMin(reader.imageCount(), 64);
    for (int i = 0; i < qMax(count, 1); ++i) {
        if (i > 0 && !reader.jumpToImage(i))
            break;
        const auto image = readChecked(reader);
        // An unreadable entry is passed over, so one damaged size does not cost the whole icon.
        if (!image)
            continue;
        // The longer side stands for the entry's size, so a 16 x 8 entry counts as 16.
        const int side = qMax(image->width(), image->height());
        const int bestSide = best ? qMax(best->width(), best->height()) : 0;
        const int n = TFavIconBitmap::IconSize;
        // Entries of 8, 48 and 32 show the rule: 8 is taken as the first, 48 replaces it because 8
        // is below 16, then 32 replaces 48 as the smaller one still large enough. With only 8 and
        // 12, the larger 12 wins.
        const bool better = !best || (side >= n && (bestSide < n || side < bestSide)) || (bestSide < n && side > bestSide);
        if (better)
            best = image;
        if (side == n)
            break;
    }
    if (!best)
        return std::nullopt;
    return toIconSize(*best);
}

std::optional<QByteArray> readSmallFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxIconFileBytes)
        return std::nullopt;
    // The read is bounded as well, in case the file grew after its size was checked. An empty file
    // gives empty data, not nullopt; the decoders refuse it.
    return file.read(kMaxIconFileBytes);
}

bool isHttpURL(const QString &url)
{
    // An address without a scheme has an empty one here and is refused.
    const QString scheme = QUrl(url.trimmed()).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The body of an http(s) address that answered 2xx; redirects stay on http(s).
std::optional<QByteArray> downloadSmall(const QString &url, qint64 limit)
{
    if (!isHttpURL(url))
        return std::nullopt;
    vx::HttpOptions options = vx::httpDefaults();
    // The caller sets the limit, as icons and pages differ in the size they may have.
    options.maxBodyBytes = limit;
    options.allowFile = false;
    THttpDownload got;
    if (!DownloadURL(url, got, options) || got.StatusCode < 200 || got.StatusCode > 299 || got.Data.isEmpty())
        return std::nullopt;
    return got.Data;
}

// Downloads an icon address; a readable icon is cached and returned.
std::optional<QImage> fetchIconFile(const QString &iconURL, const QString &cacheFile)
{
    const auto data = downloadSmall(iconURL, kMaxIconFileBytes);
    if (!data)
        return std::nullopt;
    // The content decides, not the address: servers often deliver a PNG under the name
    // "favicon.ico".
    auto image = iconFromData(*data);
    if (!image)
        image = imageIconFromData(*data);
    if (!image)
        return std::nullopt;
    // The cache is written only after the data decoded, so an error page sent with status 200
    // cannot replace a good copy. It holds the bytes as downloaded, not the scaled picture, and
    // CachedFavIcon decodes them again.
    try {
        vx::saveFileSafely(cacheFile, [&](QIODevice &device) {
            if (device.write(*data) != data->size())
                throw vx::Error(device.errorString());
        });
    } catch (const vx::Error &) {
        // the icon is still good without its cached copy
    }
    return image;
}

// The first <link rel="shortcut icon"> of the page, resolved against its address.
QString shortcutIconLink(const QString &pageURL, const QByteArray &html)
{
    THTMLParser parser;
    parser.Parse(vx::decodeUtf8OrSystem(html));
    TTagNodeList links;
    parser.Tree()->GetTags(QStringLiteral("link"), &links);
    for (TTagNode *link : links) {
        // The whole value has to match after blanks are collapsed: "Shortcut  Icon" does, "icon"
        // alone does not.
        const QString rel = link->ParamValue(u"rel").simplified();
        if (rel.compare(QLatin1String("shortcut icon"), Qt::CaseInsensitive) != 0)
            continue;
        const QString href = link->ParamValue(u"href").trimmed();
        // The first matching link ends the search even when its address is empty.
        return href.isEmpty() ? QString() : ResolveURL(pageURL, href);
    }
    return {};
}

} // namespace

// --- TFavIconBitmap -----------------------------------------------------

TFavIconBitmap::TFavIconBitmap(QObject *parent) : TPersistent(parent) {}

void TFavIconBitmap::SetImage(const QImage &image)
{
    m_image = image;
}

void TFavIconBitmap::Assign(const TPersistent *source)
{
    // A null source or one of another type leaves the picture as it was.
    if (auto b = qobject_cast<const TFavIconBitmap *>(source))
        m_image = b->m_image;
}

QList<QPair<QString, StreamValue>> TFavIconBitmap::DefinedProperties() const
{
    if (m_image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A picture that cannot be encoded is left out of the stream, just like an empty one.
    if (!m_image.save(&buffer, "PNG"))
        return {};
    // The length is stored little-endian on every platform: a PNG of 300 bytes gets the prefix 2C
    // 01 00 00 and makes 304 bytes in all.
    QByteArray data(4, '\0');
    qToLittleEndian<quint32>(quint32(png.size()), data.data());
    data.append(png);
    return {{QStringLiteral("Data"), StreamValue::fromBinary(data)}};
}

bool TFavIconBitmap::ReadDefinedProperty(const QString &name, const StreamValue &value)
{
    if (name.compare(QLatin1String("Data"), Qt::CaseInsensitive) != 0 || value.type != ValueType::Binary)
        return false;
    const QByteArray &data = value.binary;
    // This has to come before the subtraction below, which would go negative and turn into a huge
    // unsigned number.
    if (data.size() < 4)
        return false;
    const quint32 size = qFromLittleEndian<quint32>(data.constData());
    // A length beyond the bytes present is refused; bytes after the stated length are ignored.
    if (size > quint32(data.size() - 4))
        return false;
    QBuffer buffer;
    buffer.setData(data.mid(4, qsizetype(size)));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer); // a PNG of ours, or a bitmap of an older file
    const auto image = readChecked(reader);
    if (!image)
        return true; // a damaged picture leaves the icon empty, the rest of the file reads on
    m_image = toIconSize(*image);
    return true;
}

// --- TStoredIcon --------------------------------------------------------

void TStoredIcon::Assign(const TPersistent *source)
{
    if (auto i = qobject_cast<const TStoredIcon *>(source))
        Data = i->Data;
}

QList<QPair<QString, StreamValue>> TStoredIcon::DefinedProperties() const
{
    // No property is written for an icon without data.
    if (Data.isEmpty())
        return {};
    return {{QStringLiteral("Data"), StreamValue::fromBinary(Data)}};
}

bool TStoredIcon::ReadDefinedProperty(const QString &name, const StreamValue &value)
{
    if (name.compare(QLatin1String("Data"), Qt::CaseInsensitive) != 0 || value.type != ValueType::Binary)
        return false;
    Data = value.binary;
    return true;
}

// --- Accounts and sites -------------------------------------------------

TSocialAccount::TSocialAccount(QObject *parent)
    : TCollectionItem(parent), m_bookmarks(new TStrings(this)), m_favIcon(new TFavIconBitmap(this))
{
}

void TSocialAccount::SetURL(const QString &value)
{
    m_url = value;
    // The host is derived here and nowhere else, so m_url must be changed through this method or
    // WebSite() goes stale. The address itself is kept untrimmed.
    m_webSite = value.trimmed().isEmpty() ? QString() : ExtractHostName(value.trimmed());
}

void TSocialAccount::Assign(const TPersistent *source)
{
    TCollectionItem::Assign(source);
    if (auto a = qobject_cast<const TSocialAccount *>(source)) {
        // The secret is copied as a whole and not through its plain text, which is empty for a
        // password that cannot be read.
        m_password = a->m_password;
        // Goes through SetURL so that the host follows the address.
        SetURL(a->m_url);
    }
}

TSocialWebSite::TSocialWebSite(QObject *parent)
    : TCollectionItem(parent), m_accounts(new TSocialAccounts(this)), m_icon(new TStoredIcon(this))
{
}

TSocialWebSiteStorage::TSocialWebSiteStorage(QObject *parent)
    : TBaseComponentStorage(parent),
      m_sites(new TSocialWebSites(this)),
      m_accounts(new TSocialAccounts(this)),
      m_ignored(new TStrings(this)),
      m_webSites(new TStrings(this))
{
    m_ignored->SetSorted(true);
    m_webSites->SetSorted(true);
    // Logins and passwords, even protected, are nobody else's business.
    SaveAccess = vx::FileAccess::OwnerOnly;
}

TStrings *TSocialWebSiteStorage::WebSites() const
{
    // The same list object is refilled and returned each time. It belongs to the store, and a
    // caller that needs the names beyond the next call has to copy them.
    m_webSites->Clear();
    for (int i = 0; i < m_accounts->Count(); ++i) {
        const QString site = m_accounts->Items(i)->WebSite();
        if (!site.isEmpty())
            m_webSites->Add(site);
    }
    return m_webSites;
}

bool TSocialWebSiteStorage::IsIgnored(const QString &url) const
{
    // The list holds bare hosts, so the address is reduced to its host before the search. An
    // address without a host is not ignored.
    const QString host = ExtractHostName(url.trimmed());
    return !host.isEmpty() && m_ignored->IndexOf(host) >= 0;
}

int TSocialWebSiteStorage::UnreadablePasswords() const
{
    int n = 0;
    for (int i = 0; i < m_accounts->Count(); ++i)
        n += m_accounts->Items(i)->PasswordUnreadable() ? 1 : 0;
    return n;
}

void TSocialWebSiteStorage::SaveToStream(QIODevice &stream) const
{
    // All accounts are prepared before the first byte is written, so a vx::Error from one of them
    // leaves the stream untouched.
    for (int i = 0; i < m_accounts->Count(); ++i)
        m_accounts->Items(i)->PrepareSave();
    TBaseComponentStorage::SaveToStream(stream);
}

// --- Site and account look-ups ---------------------------------------------

bool SameSite(const QString &url1, const QString &url2)
{
    const QString host1 = ExtractHostName(url1.trimmed());
    // Testing one host is enough: if only the second is empty, the comparison fails.
    return !host1.isEmpty() && host1.compare(ExtractHostName(url2.trimmed()), Qt::CaseInsensitive) == 0;
}

bool SameOrigin(const QString &url1, const QString &url2)
{
    const QUrl a(url1.trimmed()), b(url2.trimmed());
    // An address without a port thus equals one that spells out its scheme's usual port: http with
    // none matches http with 80, but not https with 443.
    const auto defaultPort = [](const QUrl &u) { return u.scheme().toLower() == QLatin1String("https") ? 443 : 80; };
    if (!isHttpURL(url1) || !isHttpURL(url2) || a.host().isEmpty())
        return false;
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
           && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

TSocialAccount *FindAccount(const TSocialWebSiteStorage *store, const QString &url, const QString &userName)
{
    if (!store)
        return nullptr;
    const TSocialAccounts *accounts = store->SocialAccounts();
    for (int i = 0; i < accounts->Count(); ++i) {
        TSocialAccount *a = accounts->Items(i);
        // Stricter than AccountsOfSite: an account stored under http is not found for an https
        // address of the same host. The list of ignored sites plays no part here.
        if (SameOrigin(url, a->URL())
            && (userName.isEmpty() || a->UserName.compare(userName, Qt::CaseInsensitive) == 0))
            return a;
    }
    return nullptr;
}

TSocialAccountsArray AccountsOfSite(const TSocialWebSiteStorage *store, const QString &url)
{
    TSocialAccountsArray result;
    // Ignored sites are dealt with once for the whole address, before any account is compared.
    if (!store || store->IsIgnored(url))
        return result;
    const TSocialAccounts *accounts = store->SocialAccounts();
    // Hosts alone are compared, so accounts under other schemes or ports of the host are included.
    // The pointers stay the store's own.
    for (int i = 0; i < accounts->Count(); ++i)
        if (SameSite(url, accounts->Items(i)->URL()))
            result.append(accounts->Items(i));
    return result;
}

// --- Favicons -----------------------------------------------------------

std::optional<QImage> ReadImageIcon(const QString &fileName)
{
    const auto data = readSmallFile(fileName);
    return data ? imageIconFromData(*data) : std::nullopt;
}

std::optional<QImage> ReadIconFile(const QString &fileName)
{
    const auto data = readSmallFile(fileName);
    if (!data)
        return std::nullopt;
    // The .ico decoder goes first; a file with another header is turned away by it quickly and
    // tried as an ordinary image.
    if (auto icon = iconFromData(*data))
        return icon;
    return imageIconFromData(*data);
}

bool LoadImageToBitmap(const QString &fileName, TFavIconBitmap *bitmap)
{
    const auto image = ReadImageIcon(fileName);
    // On failure the bitmap keeps the picture it had.
    if (!image || !bitmap)
        return false;
    bitmap->SetImage(*image);
    return true;
}

bool LoadIconToBitmap(const QString &fileName, TFavIconBitmap *bitmap)
{
    const auto image = ReadIconFile(fileName);
    if (!image || !bitmap)
        return false;
    bitmap->SetImage(*image);
    return true;
}

QString FavIconFolder()
{
    return DataFolder + QStringLiteral("Icons/");
}

QString FavIconCacheFile(const QString &url)
{
    // Lower case gives every spelling of a host the same cache file.
    const QString host = ExtractHostName(url.trimmed()).toLower();
    // A host name and nothing else: no folders, no "..", no hidden file.
    if (host.isEmpty() || host.startsWith(QLatin1Char('.')) || host.contains(QLatin1String(".."))
        || host.contains(QLatin1Char('/')) || host.contains(QLatin1Char('\\')) || host.contains(QLatin1Char(':'))
        || host.contains(QChar(0)))
        return {};
    // The finished path is put through vx::confinedPath as well; when that yields no value, the
    // result is empty, which callers take as no cache file.
    return vx::confinedPath(FavIconFolder(), host + QStringLiteral(".ico")).value_or(QString());
}

std::optional<QImage> CachedFavIcon(const QString &url)
{
    const QString file = FavIconCacheFile(url);
    if (file.isEmpty() || !QFile::exists(file))
        return std::nullopt;
    return ReadIconFile(file);
}

std::optional<QImage> FetchFavIcon(const QString &url)
{
    const QString address = url.trimmed();
    const QString cacheFile = FavIconCacheFile(address);
    // Without a usable cache name nothing is downloaded at all, even though the picture alone
    // could be shown.
    if (address.isEmpty() || !isHttpURL(address) || cacheFile.isEmpty())
        return std::nullopt;
    // The folder has to exist before the save. The result is not looked at, since an icon that
    // cannot be cached is still returned.
    QDir().mkpath(FavIconFolder());
    const QString root = ExtractRootURL(address);
    // A failed try at the root is no error; the search goes on with the page's own link.
    if (!root.isEmpty())
        if (auto icon = fetchIconFile(ResolveURL(root, QStringLiteral("/favicon.ico")), cacheFile))
            return icon;

    int status = 0;
    QString contentType;
    qint64 length = -1;
    // The page's type and length are asked for first, so that only HTML gets downloaded. A length
    // of 102400 or more ends the search; one still at -1 passes, and the limit given to
    // downloadSmall then bounds the body.
    if (!GetURLInfo(address, status, contentType, length) || status < 200 || status > 299
        || !contentType.contains(QLatin1String("html"), Qt::CaseInsensitive)
        || (length >= kMaxIconPageBytes))
        return std::nullopt;
    const auto page = downloadSmall(address, kMaxIconPageBytes);
    if (!page)
        return std::nullopt;
    const QString iconURL = shortcutIconLink(address, *page);
    if (iconURL.isEmpty())
        return std::nullopt;
    // The linked icon is cached under the host of the page, not of the icon's address, so
    // CachedFavIcon finds it by the site even when another server delivers it.
    return fetchIconFile(iconURL, cacheFile);
}

bool DownloadFavIcon(TSocialAccount *account)
{
    if (!account || account->URL().trimmed().isEmpty())
        return false;
    // Every exception ends here as false, including any not derived from vx::Error. The account is
    // touched only after the icon has been fetched, so its old picture survives a failure.
    try {
        const auto icon = FetchFavIcon(account->URL());
        if (!icon)
            return false;
        account->FavIcon()->SetImage(*icon);
        return true;
    } catch (...) {
        return false;
    }
}
