/*
 * Moves the process's home and XDG variables into a temporary folder and undoes this at the end.
 * Each change goes through setEnv, which keeps the value from before the first change in m_saved;
 * the destructor plays that map back. Objects that overlap must end in reverse order of creation,
 * or an older one's values are overwritten.
 */
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace vx::test {

TestEnv::TestEnv()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary home");
    for (const char *sub : {".config", ".local/share", ".cache", "runtime", "Documents"})
        QDir().mkpath(path(QString::fromLatin1(sub)));
    // The XDG rules ask for a runtime folder that only its owner can enter.
    QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setEnv("HOME", QFile::encodeName(home()));
    setEnv("XDG_CONFIG_HOME", QFile::encodeName(configHome()));
    setEnv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
    setEnv("XDG_CACHE_HOME", QFile::encodeName(cacheHome()));
    setEnv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir()));
    // This folder and etc-xdg are named but not created here.
    setEnv("XDG_STATE_HOME", QFile::encodeName(path(QStringLiteral(".local/state"))));
    // The system-wide config dirs could carry a mimeapps.list or settings.
    setEnv("XDG_CONFIG_DIRS", QFile::encodeName(path(QStringLiteral("etc-xdg"))));
}

TestEnv::~TestEnv()
{
    for (const auto &[name, value] : m_saved) {
        // No value means the variable was not set before. It is removed again, because an empty
        // variable would still count as set.
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

QString TestEnv::path(const QString &relative) const
{
    return m_dir.path() + QLatin1Char('/') + relative;
}

void TestEnv::setEnv(const char *name, const std::optional<QByteArray> &value)
{
    const QByteArray key(name);
    // Only the first change saves: if a variable goes from "a" to "b" to "c", "a" comes back.
    if (m_saved.find(key) == m_saved.end()) {
        m_saved[key] = qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                                       : std::nullopt;
    }
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

QString TestEnv::writeFile(const QString &relative, const QByteArray &content) const
{
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        throw std::runtime_error("cannot write test file");
    return file;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace vx::test
