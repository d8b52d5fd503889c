#pragma once
// Stored passwords and keys: encrypted with a per-user key (libsodium
// secretbox) kept in "<config>/Orvanta/secrets.key" (mode 0600, made on first
// use). A protected value is the marker "vxenc1:" followed by Base64 of
// nonce + ciphertext. A value without the marker is an older plain value and
// is taken as it stands; it is protected on the next save.
#include <QString>

namespace vx {

inline constexpr const char *kProtectedMarker = "vxenc1:";

bool isProtectedValue(const QString &stored);

// Empty text stays empty (nothing to hide, and "no password" stays visible).
QString protectSecret(const QString &plain);

// Plain for an unmarked value; the decrypted text for a marked one. A marked
// value that does not decrypt (other user's key, tampered text) throws
// vx::Error; it is never returned as plain text.
QString unprotectSecret(const QString &stored);

QString secretKeyFilePath();

} // namespace vx
