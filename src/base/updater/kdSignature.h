#pragma once
// Proof that an update file comes from the publisher: a detached Ed25519
// signature (64 bytes, raw or Base64 text) over the file's exact bytes,
// checked against the publisher's public key.
#include <QByteArray>
#include <QString>

namespace vx {

inline constexpr int kUpdateKeyBytes = 32;
inline constexpr int kUpdateSignatureBytes = 64;

// The 32 key bytes from Base64 or hexadecimal text (blanks around it
// ignored); empty when the text is neither.
QByteArray parseUpdatePublicKey(const QString &text);

// The 64 signature bytes from a downloaded ".sig" file: the raw bytes, or
// Base64 text of them; empty when it is neither.
QByteArray parseUpdateSignature(const QByteArray &content);

// True when signature signs data under publicKey.
bool verifyUpdateSignature(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey);

// Reads the file and checks its signature: false when it does not match.
// Throws vx::Error when the file cannot be read.
bool verifyUpdateFile(const QString &fileName, const QByteArray &signature, const QByteArray &publicKey);

} // namespace vx
