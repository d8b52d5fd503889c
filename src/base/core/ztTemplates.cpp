/*
 * Holds the logic behind templates and their store files: converting keyword lines to items,
 * finding templates by name, and loading, saving and locking. Files are read and written through a
 * memory buffer, so the SHA-256 stamp in m_fileStamp belongs to exactly the bytes that were loaded
 * or saved. FileChangedSinceRead compares the file with that stamp, and LockForChange reloads when
 * they differ. A change goes through ChangeLocked, or through LockForChange, the change,
 * SaveToFile and UnLock in this order.
 */
#include "core/ztTemplates.h"

#include "platform/Errors.h"
#include "platform/SafeSave.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

TWebsiteTemplatesStorage *WebsiteTemplates = nullptr;
TKeywordsTemplatesStorage *KeywordsTemplates = nullptr;
TSubmissionTemplatesStorage *SubmissionTemplates = nullptr;
TCustomerTemplatesStorage *CustomerTemplates = nullptr;
TAccessTemplatesStorage *AccessTemplates = nullptr;
TReportTemplatesStorage *ReportTemplates = nullptr;

namespace {

// Letter case of A-Z only, as template names have always been compared.
bool sameTextAscii(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
        // The offset is 32, so Q (81) becomes q (113). Letters outside A to Z, such as umlauts,
        // are left alone and must match exactly.
        if (x >= u'A' && x <= u'Z')
            x += u'a' - u'A';
        if (y >= u'A' && y <= u'Z')
            y += u'a' - u'A';
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

// --- keyword templates ---

TKeywordsTemplateItem::TKeywordsTemplateItem(QObject *parent)
    : TBaseTemplateItem(parent), m_oldKeywords(new TStrings(this)),
      m_keywordItems(new TKeywordItems(this))
{
}

void TKeywordsTemplateItem::KeywordsToStrings(TKeywordLines &AStrings) const
{
    AStrings.clear();
    for (int i = 0; i < m_keywordItems->Count(); ++i) {
        TKeywordItem *item = m_keywordItems->Items(i);
        // The pointer is only lent: the item still belongs to this template and may be deleted by
        // the next StringsToKeywordItems.
        AStrings.append({item->Text.trimmed(), item});
    }
}

void TKeywordsTemplateItem::StringsToKeywordItems(const TKeywordLines &lines)
{
    QList<TKeywordItem *> order;
    QSet<TKeywordItem *> kept;
    for (const TKeywordLine &line : lines) {
        const QString text = line.Text.trimmed();
        if (text.isEmpty())
            continue;
        TKeywordItem *item = line.Item;
        // An item can stand in one place only, so the first line that carries it keeps it and a
        // second one gets a copy.
        if (item && item->Collection() == m_keywordItems && !kept.contains(item)) {
            kept.insert(item);
        } else {
            TKeywordItem *fresh = m_keywordItems->Add();
            if (item)
                fresh->Assign(item);
            item = fresh;
            kept.insert(item);
        }
        item->Text = text;
        order.append(item);
    }
    // Runs backwards because a deletion shifts the indexes of the items after it.
    for (int i = m_keywordItems->Count() - 1; i >= 0; --i)
        if (!kept.contains(m_keywordItems->Items(i)))
            m_keywordItems->Delete(i);
    // Only the items in the order list are left now, so each index exists. With items A, B, C and
    // the lines C, new, A, the collection is A, C, new after the deletion, then C, A, new, and
    // finally C, new, A.
    for (int i = 0; i < order.size(); ++i)
        order.at(i)->SetIndex(i);
}

void TKeywordsTemplateItem::StringsToKeywordItems(const QStringList &lines)
{
    // Without item pointers no line can claim an existing item, so all earlier items are replaced
    // and their research data is lost.
    TKeywordLines plain;
    plain.reserve(lines.size());
    for (const QString &line : lines)
        plain.append({line, nullptr});
    StringsToKeywordItems(plain);
}

// --- templates with passwords ---

void TSubmissionTemplateItem::Assign(const TPersistent *source)
{
    TBaseTemplateItem::Assign(source);
    // Set after the base has copied, so this value is the one that stays. A source of another kind
    // leaves the password as the base left it.
    if (auto s = qobject_cast<const TSubmissionTemplateItem *>(source))
        m_userPassword = s->m_userPassword;
}

void TAccessTemplateItem::Assign(const TPersistent *source)
{
    TBaseTemplateItem::Assign(source);
    if (auto s = qobject_cast<const TAccessTemplateItem *>(source))
        m_password = s->m_password;
}

QString TAccessTemplateItem::Location() const
{
    switch (LocationType) {
    case tlLocal:
        return LocalFolder;
    case tlFTP:
    case tlSFTP: {
        QString path = HostName + QLatin1Char('/') + HostDir;
        // Repeated because one pass turns four slashes into two. Host "h" with folder "/www//a"
        // gives "h/www/a"; the prefix is added afterwards so that its own double slash survives.
        while (path.contains(QStringLiteral("//")))
            path.replace(QStringLiteral("//"), QStringLiteral("/"));
        return QStringLiteral("ftp://") + path;
    }
    }
    return QString();
}

// --- collections ---

TBaseTemplateItem *TBaseTemplates::FindByName(const QString &AName) const
{
    for (int i = 0; i < Count(); ++i)
        if (sameTextAscii(Items(i)->Name, AName))
            return Items(i);
    return nullptr;
}

// --- stores ---

TBaseTemplatesStorage::TBaseTemplatesStorage(TBaseTemplates *templates, QObject *parent)
    : TBaseComponentStorage(parent), m_templates(templates)
{
    // As a QObject child the collection is deleted together with the store.
    m_templates->setParent(this);
}

TBaseTemplatesStorage::~TBaseTemplatesStorage()
{
    UnLock();
}

void TBaseTemplatesStorage::LoadFromFile()
{
    // Emptied first, so that no templates or stamp of an earlier load remain when the file is
    // missing.
    m_templates->Clear();
    m_fileStamp.clear();
    TBaseComponentStorage::LoadFromFile();
    LastChange = vx::Now();
}

QByteArray TBaseTemplatesStorage::stampOf(const QByteArray &content)
{
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256);
}

void TBaseTemplatesStorage::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw vx::Error(QStringLiteral("Cannot open file \"%1\". %2")
                            .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    // One read: the stamp is that of exactly what was loaded.
    QByteArray content = file.readAll();
    QBuffer buffer(&content);
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(buffer);
    FileName = fileName;
    Modified = false;
    m_fileStamp = stampOf(content);
}

void TBaseTemplatesStorage::SaveToFile()
{
    LastChange = vx::Now();
    SaveToFile(FileName);
    LastChange = vx::Now();
}

void TBaseTemplatesStorage::SaveToFile(const QString &fileName)
{
    // The whole content is built in memory first, so an error while protecting passwords or
    // writing the stream comes before the file is touched.
    QByteArray content;
    QBuffer buffer(&content);
    buffer.open(QIODevice::WriteOnly);
    SaveToStream(buffer);
    vx::saveFileSafely(fileName, [&content](QIODevice &device) {
        if (device.write(content) != content.size())
            throw vx::Error(device.errorString());
    });
    Modified = false;
    // The stamp describes FileName only; saving a copy under another name must leave it alone, or
    // the next check would compare against the wrong file.
    if (fileName == FileName)
        m_fileStamp = stampOf(content);
}

bool TBaseTemplatesStorage::FileChangedSinceRead() const
{
    QFile file(FileName);
    // A missing file counts as changed only if it was read or written before, that is, if it has
    // vanished since.
    if (FileName.isEmpty() || !file.exists())
        return !m_fileStamp.isEmpty();
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return stampOf(file.readAll()) != m_fileStamp;
}

bool TBaseTemplatesStorage::LockForChange()
{
    // The lock comes before the comparison; otherwise another program could save between the two
    // and its change would be overwritten.
    Lock();
    if (!FileChangedSinceRead())
        return false;
    LoadFromFile();
    return true;
}

void TBaseTemplatesStorage::SaveToStream(QIODevice &stream) const
{
    // Each template protects its password here, before the base writes the first byte; ExportToXML
    // needs the same step.
    for (int i = 0; i < m_templates->Count(); ++i)
        m_templates->Items(i)->PrepareSave();
    TBaseComponentStorage::SaveToStream(stream);
}

void TBaseTemplatesStorage::ExportToXML(const QString &fileName) const
{
    for (int i = 0; i < m_templates->Count(); ++i)
        m_templates->Items(i)->PrepareSave();
    TBaseComponentStorage::ExportToXML(fileName);
}

QString TBaseTemplatesStorage::LockFileName() const
{
    const QFileInfo info(FileName);
    const QString suffix = info.suffix();
    // For "Keywords.template" this keeps 17 - 8 - 1 = 8 characters, which gives "Keywords.~lock".
    const QString base = suffix.isEmpty() ? FileName : FileName.left(FileName.size() - suffix.size() - 1);
    return base + QStringLiteral(".~lock");
}

void TBaseTemplatesStorage::Lock()
{
    if (FileName.isEmpty())
        throw vx::Error(QStringLiteral("The templates have no file to lock."));
    // Locks do not nest: a function passed to ChangeLocked must not call Lock or LockForChange on
    // the same store.
    if (IsLocked())
        throw vx::Error(QStringLiteral("Cannot create file \"%1\". The file is in use.")
                            .arg(QDir::toNativeSeparators(LockFileName())));
    auto lock = std::make_unique<vx::LockFile>(LockFileName());
    if (!lock->tryLock())
        throw vx::Error(lock->errorString());
    // A file left behind by an earlier holder is taken over empty.
    lock->writeContent(QByteArray(), false);
    // Stored only once the lock is held, so a failed attempt leaves the store unlocked.
    m_lock = std::move(lock);
}

void TBaseTemplatesStorage::UnLock()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
}

void TBaseTemplatesStorage::ChangeLocked(const std::function<void()> &change)
{
    // Stays outside the try block: when the lock is refused, there is nothing to release.
    LockForChange();
    try {
        change();
        SaveToFile();
    } catch (...) {
        // The lock is released and the error passed on, but whatever the change did to the
        // templates in memory is not undone.
        UnLock();
        throw;
    }
    UnLock();
}

void TKeywordsTemplatesStorage::LoadFromFile(const QString &AFileName)
{
    TBaseTemplatesStorage::LoadFromFile(AFileName);
    TKeywordsTemplates *templates = Templates();
    for (int i = 0; i < templates->Count(); ++i) {
        TKeywordsTemplateItem *t = templates->Items(i);
        if (t->OldKeywords()->Count() == 0)
            continue;
        // The old lines take the place of any items that were loaded, and are then cleared. The
        // stamp still describes the file as read, so this conversion does not look like another
        // program's save.
        t->StringsToKeywordItems(t->OldKeywords()->List());
        t->OldKeywords()->Clear();
    }
}
