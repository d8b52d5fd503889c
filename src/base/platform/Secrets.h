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

// A password kept by a stored object: plain in memory, protected in the file.
// A protected value that does not open here (another user's key) is kept as
// read and written back unchanged until a new password is set, so opening a
// file elsewhere never loses it.
class StoredSecret
{
public:
    QString plain() const { return m_plain; }
    void setPlain(const QString &plain);
    // The value the file holds; empty until prepare() ran for a new value.
    QString stored() const { return m_stored; }
    // Takes a value read from a file, plain or protected; never raises.
    void setStored(const QString &stored);
    // Protects a value that is not yet protected; raises vx::Error when that
    // fails, so a save stops before anything is written in clear.
    void prepare() const;
    // The stored value is protected but did not open here; plain() is empty.
    bool unreadable() const { return m_unreadable; }

private:
    QString m_plain;
    mutable QString m_stored;
    bool m_unreadable = false;
};

} // namespace vx
