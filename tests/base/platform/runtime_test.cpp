#include "platform/Errors.h"
#include "platform/Secrets.h"
#include "platform/Settings.h"
#include "platform/TempFiles.h"
#include "platform/Wait.h"
#include "support/TestEnv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vx;

namespace {
int modeOf(const QString &path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}
} // namespace

TEST(TempFiles, PrivateFolderLivesInTheRuntimeDir)
{
    test::TestEnv env;
    const QString folder = privateTempFolder();
    EXPECT_EQ(folder, env.runtimeDir() + QStringLiteral("/vantrix11/"));
    EXPECT_EQ(modeOf(folder), 0700);

    const QString a = createTempFile();
    const QString b = createTempFile();
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(folder));
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith(QLatin1String("orv")));
    EXPECT_TRUE(a.endsWith(QLatin1String(".tmp")));
    EXPECT_EQ(QFileInfo(a).size(), 0);
    EXPECT_EQ(modeOf(a), 0600);
}

TEST(TempFiles, FallsBackToTheCacheWhenTheRuntimeDirIsUnsafe)
{
    test::TestEnv env;
    ::chmod(QFile::encodeName(env.runtimeDir()).constData(), 0755);
    EXPECT_EQ(privateTempFolder(), env.cacheHome() + QStringLiteral("/Orvanta/Vantrix 11/tmp/"));
    env.setEnv("XDG_RUNTIME_DIR", std::nullopt);
    EXPECT_EQ(privateTempFolder(), env.cacheHome() + QStringLiteral("/Orvanta/Vantrix 11/tmp/"));
    EXPECT_EQ(modeOf(privateTempFolder()), 0700);
}

TEST(TempFiles, OpenFolderIsTightenedAndSymlinkRefused)
{
    test::TestEnv env;
    const QString folder = env.path(QStringLiteral("priv"));
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    ensurePrivateFolder(folder);
    EXPECT_EQ(modeOf(folder), 0700);

    QFile::link(folder, env.path(QStringLiteral("link")));
    EXPECT_THROW(ensurePrivateFolder(env.path(QStringLiteral("link"))), Error);
}

TEST(Settings, StoreIsAnIniFileInTheXdgConfigFolder)
{
    test::TestEnv env;
    EXPECT_EQ(settingsFilePath(), env.configHome() + QStringLiteral("/Orvanta/Vantrix 11.ini"));
    {
        auto s = openSettings();
        s->setValue(QStringLiteral("Settings/g_Language"), 2);
    }
    QFile f(settingsFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("[Settings]\ng_Language=2"));
}

TEST(Secrets, ProtectedValueRoundTripsAndHidesThePlainText)
{
    test::TestEnv env;
    const QString secret = QString::fromUtf8("pä$$wört");
    const QString stored = protectSecret(secret);
    EXPECT_TRUE(stored.startsWith(QLatin1String("vxenc1:")));
    EXPECT_FALSE(stored.contains(QLatin1String("wört")));
    EXPECT_NE(stored, protectSecret(secret)) << "each protection uses its own nonce";
    EXPECT_EQ(unprotectSecret(stored), secret);
    EXPECT_EQ(modeOf(secretKeyFilePath()), 0600);
    EXPECT_EQ(protectSecret(QString()), QString());
}

TEST(Secrets, OldPlainValueIsTakenAsItStands)
{
    test::TestEnv env;
    EXPECT_EQ(unprotectSecret(QStringLiteral("legacy")), QStringLiteral("legacy"));
    EXPECT_FALSE(isProtectedValue(QStringLiteral("legacy")));
}

TEST(Secrets, DamagedOrForeignValueIsAnErrorNotPlainText)
{
    test::TestEnv env;
    QString stored = protectSecret(QStringLiteral("secret"));
    QString flipped = stored;
    const int at = 20; // inside the ciphertext (the last characters may be padding bits)
    flipped[at] = flipped[at] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    for (const QString &bad : {flipped, QStringLiteral("vxenc1:"), QStringLiteral("vxenc1:%%%"),
                               QStringLiteral("vxenc1:") + QString(stored).mid(7, 20)})
        EXPECT_THROW(unprotectSecret(bad), Error) << bad.toStdString();

    // Another user's key cannot open it either.
    QFile::remove(secretKeyFilePath());
    EXPECT_THROW(unprotectSecret(stored), Error);
}

TEST(Secrets, WrongSizedKeyFileIsReported)
{
    test::TestEnv env;
    QDir().mkpath(userConfigFolder());
    QFile f(secretKeyFilePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("short");
    f.close();
    EXPECT_THROW(protectSecret(QStringLiteral("x")), Error);
}

TEST(Wait, PumpsEventsUntilDone)
{
    bool fired = false;
    QTimer::singleShot(120, [&] { fired = true; });
    EXPECT_TRUE(waitUntil([&] { return fired; }, 5000));

    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(waitUntil([] { return false; }, 200));
    EXPECT_GE(t.elapsed(), 200);
    EXPECT_LT(t.elapsed(), 1500);
}

TEST(Wait, CancelCheckEndsTheWaitWithSilentAbort)
{
    bool stop = false;
    QTimer::singleShot(100, [&] { stop = true; });
    QElapsedTimer t;
    t.start();
    EXPECT_THROW(waitUntil([] { return false; }, 10000, [&] { if (stop) throw SilentAbort(); }), SilentAbort);
    EXPECT_LT(t.elapsed(), 2000);
}
