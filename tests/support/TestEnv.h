#pragma once
// Gives a test its own home: HOME and the XDG folders point into a fresh
// temporary folder for the lifetime of the object, so nothing reads or writes
// the real user's settings, keys, caches or documents. Create it first in a
// test or fixture (before any code reads a folder); the old environment comes
// back when it is destroyed.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <optional>

namespace vx::test {

class TestEnv
{
public:
    TestEnv();
    ~TestEnv();
    TestEnv(const TestEnv &) = delete;
    TestEnv &operator=(const TestEnv &) = delete;

    // The temporary home folder (no trailing '/').
    QString home() const { return m_dir.path(); }
    // home() + '/' + relative.
    QString path(const QString &relative) const;
    QString configHome() const { return path(QStringLiteral(".config")); }
    QString dataHome() const { return path(QStringLiteral(".local/share")); }
    QString cacheHome() const { return path(QStringLiteral(".cache")); }
    QString runtimeDir() const { return path(QStringLiteral("runtime")); }

    // Sets (or with nullopt unsets) one more variable, restored at the end.
    void setEnv(const char *name, const std::optional<QByteArray> &value);
    // Writes a text file below home(), creating its folders; returns its path.
    QString writeFile(const QString &relative, const QByteArray &content) const;

private:
    QTemporaryDir m_dir;
    std::map<QByteArray, std::optional<QByteArray>> m_saved;
};

// The whole content of a file; empty when it cannot be read.
QByteArray readFile(const QString &path);

} // namespace vx::test
