#include "updater/kdSignature.h"

#include "platform/Errors.h"

#include <QFile>

#include <sodium.h>

#include <cctype>

namespace vx {

namespace {

bool sodiumReady()
{
    static const int rc = sodium_init();
    return rc >= 0;
}

QByteArray decodeBase64Exact(const QByteArray &text, int size)
{
    const auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    return result && result.decoded.size() == size ? result.decoded : QByteArray();
}

} // namespace

QByteArray parseUpdatePublicKey(const QString &text)
{
    const QByteArray t = text.trimmed().toLatin1();
    if (t.size() == 2 * kUpdateKeyBytes) {
        bool hex = true;
        for (char c : t)
            hex = hex && std::isxdigit(static_cast<unsigned char>(c));
        if (hex)
            return QByteArray::fromHex(t);
    }
    return decodeBase64Exact(t, kUpdateKeyBytes);
}

QByteArray parseUpdateSignature(const QByteArray &content)
{
    if (content.size() == kUpdateSignatureBytes)
        return content;
    return decodeBase64Exact(content.trimmed(), kUpdateSignatureBytes);
}

bool verifyUpdateSignature(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey)
{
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
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, f.errorString()));
    return verifyUpdateSignature(data, signature, publicKey);
}

} // namespace vx
