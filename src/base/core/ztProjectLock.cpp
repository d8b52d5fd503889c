/*
 * Marks a project as open through a lock file beside it, which holds a fixed-layout record of who
 * opened it and when. CreateLockFile returns the object that holds the lock, ReadLockFile lets
 * others see the record while it is held, and ReleaseCurrentProject gives up project, lock and
 * file name together. The rest keeps recently used lists in the settings and maps a ProjectID to
 * its data folder; creating and deleting that folder both go through projectDataFolder, which
 * accepts only GUIDs.
 */
#include "core/ztProjectLock.h"

#include "core/ztClasses.h"
#include "core/ztGlobals.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/StringLists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QSysInfo>
#include <QtEndian>

#include <cstring>
#include <pwd.h>
#include <unistd.h>

namespace {

// Byte positions in the stored record, shared by toBytes and fromBytes. The 8 bytes of the opening
// time fill 528 to 535, so the address follows without a gap; moving a field makes existing lock
// files unreadable.
constexpr int kOwnerOffset = 0;
constexpr int kOpenedOffset = 528;
constexpr int kAddressOffset = 536;

// Writes no terminator: the buffer must already be zero-filled and large enough for offset plus 2
// * maxUnits bytes.
void putText(QByteArray &out, int offset, const QString &text, int maxUnits)
{
    QString cut = text.left(maxUnits);
    // With maxUnits 4 and "abc" followed by a surrogate pair (5 units), the cut ends in the pair's
    // first half, which is dropped to leave "abc".
    if (!cut.isEmpty() && cut.back().isHighSurrogate() && cut.size() < text.size())
        cut.chop(1); // half a character is no character
    for (int i = 0; i < cut.size(); ++i)
        qToLittleEndian<quint16>(cut.at(i).unicode(), out.data() + offset + 2 * i);
}

QString getText(const QByteArray &in, int offset, int maxUnits)
{
    QString text;
    // A text that fills its field has no zero after it, so maxUnits is what ends the loop then.
    for (int i = 0; i < maxUnits; ++i) {
        const quint16 u = qFromLittleEndian<quint16>(in.constData() + offset + 2 * i);
        if (u == 0)
            break;
        text.append(QChar(u));
    }
    return text;
}

QString ownerOfThisSession()
{
    return (GetComputerNameStr() + QLatin1Char('\\') + GetUserNameStr()).trimmed();
}

} // namespace

TLockFileStream CurrentProjectLock;

void ReleaseCurrentProject()
{
    // The global pointer is cleared before the delete, so code run by the destructor can't reach a
    // half-destroyed project through it. The lock is still held at that point and is released only
    // afterwards.
    TZTProject *project = CurrentProject;
    CurrentProject = nullptr;
    delete project;
    try {
        ReleaseLockFile(CurrentProjectLock);
    } catch (...) {
        // Closing must go on even if the release throws, so the lock object is dropped and the
        // file name is still cleared.
        CurrentProjectLock.reset();
    }
    CurrentProjectFileName.clear();
}

QByteArray TLockFileRec::toBytes() const
{
    QByteArray out(Size, '\0');
    putText(out, kOwnerOffset, Owner, OwnerChars);
    quint64 bits;
    // The time is carried over bit for bit and in a fixed byte order, so it reads back without
    // rounding.
    std::memcpy(&bits, &Opened, sizeof bits);
    qToLittleEndian<quint64>(bits, out.data() + kOpenedOffset);
    putText(out, kAddressOffset, Address, AddressChars);
    return out;
}

std::optional<TLockFileRec> TLockFileRec::fromBytes(const QByteArray &data)
{
    // A file still being written or cut off is shorter and gives no record; extra bytes after Size
    // are ignored.
    if (data.size() < Size)
        return std::nullopt;
    TLockFileRec rec;
    rec.Owner = getText(data, kOwnerOffset, OwnerChars);
    const quint64 bits = qFromLittleEndian<quint64>(data.constData() + kOpenedOffset);
    std::memcpy(&rec.Opened, &bits, sizeof bits);
    rec.Address = getText(data, kAddressOffset, AddressChars);
    return rec;
}

QString GetLockFileName(const QString &FileName)
{
    return FileName + QStringLiteral(".~lock");
}

// Keeps the part before the first dot: "pc7.lan" gives "pc7".
QString GetComputerNameStr()
{
    const QString host = QSysInfo::machineHostName();
    return host.section(QLatin1Char('.'), 0, 0);
}

QString GetUserNameStr()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no limit; 16384 bytes are used then.
    QByteArray buffer(size > 0 ? int(size) : 16384, '\0');
    struct passwd pwd {}, *found = nullptr;
    // getpwuid_r returns 0 even when the user has no entry, so found has to be tested as well. The
    // name lies in buffer and is copied into the QString before that goes away.
    if (::getpwuid_r(::geteuid(), &pwd, buffer.data(), size_t(buffer.size()), &found) == 0
        && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return qEnvironmentVariable("USER");
}

QString GetLocalIPAddress()
{
    const QString host = QSysInfo::machineHostName();
    if (!host.isEmpty()) {
        // This lookup blocks until the name is resolved, so opening a project can wait here on a
        // slow network.
        const QHostInfo info = QHostInfo::fromName(host);
        for (const QHostAddress &a : info.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol)
                return a.toString();
    }
    return QStringLiteral("No. IP Address");
}

TLockFileStream CreateLockFile(const QString &FileName)
{
    auto lock = std::make_unique<vx::LockFile>(GetLockFileName(FileName));
    // The lock is taken before anything is written, so a failed attempt leaves the present
    // holder's record untouched.
    if (!lock->tryLock())
        throw vx::Error(lock->errorString());
    TLockFileRec rec;
    rec.Owner = ownerOfThisSession();
    rec.Opened = vx::Now();
    rec.Address = GetLocalIPAddress().trimmed();
    if (!lock->writeContent(rec.toBytes(), true)) {
        // The text is fetched before unlock so that it still describes the failed write.
        const QString error = lock->errorString();
        lock->unlock();
        throw vx::Error(error);
    }
    return lock;
}

void ReleaseLockFile(TLockFileStream &Stream)
{
    if (Stream)
        Stream->unlock();
    Stream.reset();
}

bool ReadLockFile(const QString &FileName, TLockFileRec &Rec, bool &LockedByOther)
{
    LockedByOther = false;
    const QString name = GetLockFileName(FileName);
    QFile file(name);
    // The isFile test keeps a folder or pipe of that name from being opened.
    if (!QFileInfo(name).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const auto rec = TLockFileRec::fromBytes(file.read(TLockFileRec::Size));
    file.close();
    // Only an open handle holds a project: a record nobody holds any more
    // was left by a run that ended without closing it.
    if (!rec || !vx::LockFile::isHeld(name))
        return false;
    Rec = *rec;
    // Compares computer and user, not processes: a second program of the same user gives true with
    // LockedByOther false. Rec is changed only when the result is true.
    LockedByOther = Rec.Owner != ownerOfThisSession();
    return true;
}

void AddToMRU(QStringList &List, const QString &Text, int MaxCount)
{
    if (Text.trimmed().isEmpty())
        return;
    // Going backwards keeps the remaining indexes right after a removal. Adding "a" to "b", "A"
    // gives "a", "b": the old spelling goes and the new one leads.
    for (qsizetype i = List.size() - 1; i >= 0; --i)
        if (List.at(i).compare(Text, Qt::CaseInsensitive) == 0)
            List.removeAt(i);
    List.insert(0, Text);
    // A negative MaxCount is treated as 0 and empties the list; without qMax the loop would call
    // removeLast on an empty list.
    while (List.size() > qMax(MaxCount, 0))
        List.removeLast();
}

void SaveMRU(const QStringList &List, const QString &Ident)
{
    auto settings = vx::openSettings();
    settings->beginGroup(QStringLiteral("MRU"));
    settings->setValue(Ident, vx::commaText(List));
    settings->endGroup();
}

void LoadMRU(QStringList &List, const QString &Ident)
{
    auto settings = vx::openSettings();
    settings->beginGroup(QStringLiteral("MRU"));
    // Without a stored value the caller's list stays as it was and is not emptied.
    if (settings->contains(Ident))
        List = vx::fromCommaText(settings->value(Ident).toString());
    settings->endGroup();
}

QString GetProjectFolder(const TZTProject *Project)
{
    // Without a project the shared temporary folder serves. With one, the call creates the folder
    // when needed and throws if the ID is no GUID.
    if (!Project)
        return TempFolder;
    return vx::forceProjectDataFolder(Project->ProjectID());
}

void DeleteProjectFolder(const TZTProject *Project)
{
    if (Project)
        vx::deleteProjectDataFolder(Project->ProjectID());
}

namespace vx {

std::optional<QString> projectDataFolder(const QString &projectID)
{
    // The ID comes from a project file and becomes part of a path that may be deleted, so only a
    // GUID gets through. An empty AppDataFolder would make the path relative to the working
    // folder.
    if (!IsGuid(projectID) || AppDataFolder.isEmpty())
        return std::nullopt;
    const auto folder = confinedPath(AppDataFolder, QStringLiteral("Projects/") + projectID);
    if (!folder)
        return std::nullopt;
    return *folder + QLatin1Char('/');
}

QString forceProjectDataFolder(const QString &projectID)
{
    const auto folder = projectDataFolder(projectID);
    if (!folder)
        throw Error(QStringLiteral("The project has no valid ID (\"%1\"); it has no data folder.")
                        .arg(projectID));
    if (!QDir().mkpath(*folder))
        throw Error(QStringLiteral("Cannot create folder \"%1\".").arg(QDir::toNativeSeparators(*folder)));
    return *folder;
}

bool deleteProjectDataFolder(const QString &projectID)
{
    const auto folder = projectDataFolder(projectID);
    if (!folder)
        return false;
    QString path = *folder;
    // The slash has to go first: with it the path would name the link's target, and isSymLink
    // would not see the link.
    path.chop(1);
    const QFileInfo info(path);
    if (info.isSymLink()) // the link goes, never what it points to
        return QFile::remove(path);
    // This comes after the link test because exists follows links and is false for a broken one. A
    // folder that is already gone counts as deleted, whereas an invalid ID gives false.
    if (!info.exists())
        return true;
    return QDir(path).removeRecursively();
}

} // namespace vx
