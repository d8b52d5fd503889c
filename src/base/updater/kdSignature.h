#pragma once
// Proof that an update file comes from the publisher: a detached Ed25519
// signature (64 bytes, raw or Base64 text) over the file's exact bytes,
// checked against the publisher's public key; and that it is the file the
// signed information file lists for its entry: the SHA-256 digest given there.
#include <QByteArray>
#include <QString>

namespace vx {

inline constexpr int kUpdateKeyBytes = 32;
inline constexpr int kUpdateSignatureBytes = 64;
inline constexpr int kUpdateDigestBytes = 32;

// The 32 key bytes from Base64 or hexadecimal text (blanks around it
// ignored); empty when the text is neither.
QByteArray parseUpdatePublicKey(const QString &text);

// The 64 signature bytes from a downloaded ".sig" file: the raw bytes, or
// Base64 text of them; empty when it is neither.
QByteArray parseUpdateSignature(const QByteArray &content);

// The 32 bytes of a SHA-256 digest from its 64 hexadecimal digits (blanks
// around them ignored); empty when the text is anything else.
QByteArray parseUpdateDigest(const QString &text);

// Whether the file's SHA-256 digest is digest (never for a digest that is not
// 32 bytes). Throws vx::Error when the file cannot be read.
bool updateFileMatchesDigest(const QString &fileName, const QByteArray &digest);

// True when signature signs data under publicKey.
bool verifyUpdateSignature(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey);

// Reads the file and checks its signature: false when it does not match.
// Throws vx::Error when the file cannot be read.
bool verifyUpdateFile(const QString &fileName, const QByteArray &signature, const QByteArray &publicKey);

} // namespace vx
