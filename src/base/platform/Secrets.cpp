/*
 * Encrypts short texts with a key file of the current user and opens them again. Both directions
 * get the key from one load-or-create step, which also initialises the library, and wipe their
 * copy after use. A marker in front of the stored text decides whether decryption is tried at all.
 * The class at the end holds the plain and the protected form side by side: a changed plain text
 * clears the protected one, and prepare() has to refill it before a save.
 */
#include "platform/Secrets.h"

#include "platform/Errors.h"
#include "platform/Settings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <sodium.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

void initSodium()
{
    // The static runs the initialisation once, even with several threads; a failed result is kept,
    // so later calls throw as well.
    static const int rc = sodium_init();
    if (rc < 0)
        throw Error(QStringLiteral("The cryptography library cannot be initialised."));
}

// False means only that the file is missing. Every other failure throws, because making a new key
// in its place would leave all values stored under the old one undecryptable.
bool readKey(const QByteArray &path, QByteArray &key)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return false;
        throw Error(QStringLiteral("Cannot read the key file \"%1\".").arg(QFile::decodeName(path)));
    }
    struct stat st {};
    key.resize(crypto_secretbox_KEYBYTES);
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid()
                    && st.st_size == crypto_secretbox_KEYBYTES
                    && ::read(fd, key.data(), key.size()) == key.size();
    if (ok && (st.st_mode & 077) != 0)
        ::fchmod(fd, 0600);
    ::close(fd);
    if (!ok) {
        sodium_memzero(key.data(), key.size());
        throw Error(QStringLiteral("The key file \"%1\" is damaged or not yours.").arg(QFile::decodeName(path)));
    }
    return true;
}

// Writes a fresh key to a private temporary file and links it into place, so
// that two programs starting at once end up with the same key.
QByteArray loadOrCreateKey()
{
    initSodium();
    const QString folder = userConfigFolder();
    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(secretKeyFilePath());
    QByteArray key;
    if (readKey(path, key))
        return key;

    key.resize(crypto_secretbox_KEYBYTES);
    randombytes_buf(key.data(), key.size());
    QByteArray tmpl = QFile::encodeName(folder) + "secrets.key.XXXXXX";
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        throw Error(QStringLiteral("Cannot create the key file in \"%1\".").arg(folder));
    ::fchmod(fd, 0600);
    const bool written = ::write(fd, key.constData(), key.size()) == key.size() && ::fsync(fd) == 0;
    ::close(fd);
    // link() fails when the name exists, whereas a rename would overwrite a key that another
    // program may already be using.
    const bool linked = written && ::link(tmpl.constData(), path.constData()) == 0;
    // Saved at once, since the unlink below may change errno.
    const int linkErr = errno;
    ::unlink(tmpl.constData());
    if (linked)
        return key;
    // Another program linked its key first: that one is used and the fresh one is dropped.
    if (written && linkErr == EEXIST && readKey(path, key))
        return key;
    throw Error(QStringLiteral("Cannot create the key file \"%1\".").arg(QFile::decodeName(path)));
}

} // namespace

QString secretKeyFilePath() { return userConfigFolder() + QStringLiteral("secrets.key"); }

bool isProtectedValue(const QString &stored)
{
    return stored.startsWith(QLatin1String(kProtectedMarker));
}

QString protectSecret(const QString &plain)
{
    if (plain.isEmpty())
        return QString();
    QByteArray key = loadOrCreateKey();
    const QByteArray message = plain.toUtf8();
    // Nonce, authentication tag and ciphertext lie in one block: "abc" takes 24 + 16 + 3 = 43
    // bytes, which become 60 Base64 characters after the marker.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(box.data());
    // A new nonce for each call, as secretbox must not reuse one under the same key; the same text
    // therefore gives a different value each time.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(message.constData()),
                          message.size(), nonce,
                          reinterpret_cast<const unsigned char *>(key.constData()));
    sodium_memzero(key.data(), key.size());
    return QLatin1String(kProtectedMarker) + QString::fromLatin1(box.toBase64());
}

QString unprotectSecret(const QString &stored)
{
    if (!isProtectedValue(stored))
        return stored;
    const auto damaged = [] {
        return Error(QStringLiteral("A stored password cannot be decrypted; it was changed or "
                                    "protected by another user's key. Enter it again."));
    };
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.mid(int(qstrlen(kProtectedMarker))).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Anything under 40 bytes would make the message length below negative; exactly 40 is an
    // encrypted empty text.
    if (!decoded || decoded.decoded.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        throw damaged();
    const QByteArray &box = decoded.decoded;
    QByteArray key = loadOrCreateKey();
    const auto *nonce = reinterpret_cast<const unsigned char *>(box.constData());
    const qsizetype cipherLen = box.size() - crypto_secretbox_NONCEBYTES;
    QByteArray message(cipherLen - crypto_secretbox_MACBYTES, Qt::Uninitialized);
    const int rc = crypto_secretbox_open_easy(
        reinterpret_cast<unsigned char *>(message.data()), nonce + crypto_secretbox_NONCEBYTES,
        cipherLen, nonce, reinterpret_cast<const unsigned char *>(key.constData()));
    sodium_memzero(key.data(), key.size());
    if (rc != 0)
        throw damaged();
    return QString::fromUtf8(message);
}

void StoredSecret::setPlain(const QString &plain)
{
    // An unchanged text keeps its protected form, so saving again does not alter the file. Setting
    // empty text on an unreadable value also returns here, which keeps the value that could not be
    // opened.
    if (plain == m_plain && (plain.isEmpty() || !m_stored.isEmpty()))
        return;
    m_plain = plain;
    m_stored.clear(); // protected by prepare() before the next save
    m_unreadable = false;
}

void StoredSecret::setStored(const QString &stored)
{
    m_unreadable = false;
    if (!isProtectedValue(stored)) {
        m_plain = stored; // an older plain value: protected on the next save
        m_stored.clear();
        return;
    }
    // Stored before decryption is tried, so the value survives a failure. The catch also covers
    // key file errors, not just a wrong key.
    m_stored = stored;
    try {
        m_plain = unprotectSecret(stored);
    } catch (...) {
        m_plain.clear();
        m_unreadable = true;
    }
}

void StoredSecret::prepare() const
{
    // A value that already has its protected form, an unreadable one included, is left alone, so
    // repeated calls change nothing.
    if (m_stored.isEmpty() && !m_plain.isEmpty())
        m_stored = protectSecret(m_plain);
}

} // namespace vx
