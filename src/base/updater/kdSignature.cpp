/*
 * Turns the text forms of a key, signature or digest into bytes and checks files against them. The
 * parsers return either exactly the required number of bytes or an empty array, so callers need to
 * test only for empty. Files are read whole into memory before they are hashed or verified.
 */
#include "updater/kdSignature.h"

#include "platform/Errors.h"

#include <QCryptographicHash>
#include <QFile>

#include <sodium.h>

#include <cctype>

namespace vx {

namespace {

bool sodiumReady()
{
    // The static runs the initialisation once. sodium_init returns 1 when the library was already
    // initialised, which is a success too.
    static const int rc = sodium_init();
    return rc >= 0;
}

QByteArray decodeBase64Exact(const QByteArray &text, int size)
{
    const auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    return result && result.decoded.size() == size ? result.decoded : QByteArray();
}

// size bytes from exactly twice as many hexadecimal digits; empty otherwise.
QByteArray decodeHexExact(const QByteArray &text, int size)
{
    if (text.size() != 2 * size)
        return {};
    // QByteArray::fromHex skips characters that are not digits, so they have to be refused
    // beforehand.
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return {};
    return QByteArray::fromHex(text);
}

QByteArray readWholeFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, f.errorString()));
    return data;
}

} // namespace

QByteArray parseUpdatePublicKey(const QString &text)
{
    // Hexadecimal is tried first. Its 64 digits are also valid Base64, but would decode to 48
    // bytes, so the two forms cannot be confused.
    const QByteArray t = text.trimmed().toLatin1();
    const QByteArray hex = decodeHexExact(t, kUpdateKeyBytes);
    return hex.isEmpty() ? decodeBase64Exact(t, kUpdateKeyBytes) : hex;
}

QByteArray parseUpdateDigest(const QString &text)
{
    return decodeHexExact(text.trimmed().toLatin1(), kUpdateDigestBytes);
}

bool updateFileMatchesDigest(const QString &fileName, const QByteArray &digest)
{
    if (digest.size() != kUpdateDigestBytes)
        return false;
    return QCryptographicHash::hash(readWholeFile(fileName), QCryptographicHash::Sha256) == digest;
}

QByteArray parseUpdateSignature(const QByteArray &content)
{
    // Raw bytes are recognised before trimming, because a signature may begin or end with a byte
    // that counts as a blank.
    if (content.size() == kUpdateSignatureBytes)
        return content;
    return decodeBase64Exact(content.trimmed(), kUpdateSignatureBytes);
}

bool verifyUpdateSignature(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey)
{
    // libsodium receives the signature and key as bare pointers without lengths, so wrong sizes
    // must stop here.
    if (!sodiumReady() || signature.size() != kUpdateSignatureBytes || publicKey.size() != kUpdateKeyBytes)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                       reinterpret_cast<const unsigned char *>(data.constData()),
                                       static_cast<unsigned long long>(data.size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.constData()))
           == 0;
}

bool verifyUpdateFile(const QString &fileName, const QByteArray &signature, const QByteArray &publicKey)
{
    return verifyUpdateSignature(readWholeFile(fileName), signature, publicKey);
}

} // namespace vx
