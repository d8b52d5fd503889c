// The connection test wizard driven through its buttons against a loopback
// check address.
#include "core/ztConnectionTest.h"
#include "core/ztGlobals.h"
#include "core/ShellPrompts.h"
#include "shell/ztConnectTest.h"

#include "fixtures/HttpTestServer.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

using vx::gui::ShellPrompts;
using vx::test::HttpReply;
using vx::test::HttpTestServer;

namespace {

template <class T>
T *child(QWidget &window, const char *name)
{
    T *w = window.findChild<T *>(QLatin1String(name));
    EXPECT_TRUE(w) << name;
    return w;
}

class ConnectWizard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        server.route("/check", HttpReply::text("OK"));
        server.route("/down", HttpReply::text("maintenance", 503));
        saved = {g_HTTPProxyType, g_HTTPProxy, g_HTTPProxyPort, g_HTTPProxyUserName, g_HTTPProxyPassword,
                 g_ConnectionCheckURL, g_SupportEmail};
        g_ConnectionCheckURL = server.url("/check");
        g_SupportEmail = QStringLiteral("support@vendor.example");
        ShellPrompts::Show = [this](QWidget *, const QString &, const QString &text, QMessageBox::Icon) {
            messages << text;
        };
    }
    void TearDown() override
    {
        g_HTTPProxyType = saved.type;
        g_HTTPProxy = saved.proxy;
        g_HTTPProxyPort = saved.port;
        g_HTTPProxyUserName = saved.user;
        g_HTTPProxyPassword = saved.password;
        g_ConnectionCheckURL = saved.url;
        g_SupportEmail = saved.mail;
        ShellPrompts::Show = nullptr;
        vx::setMailProgram(QString());
    }
    void next(TfrmConnectTest &wizard) { QTest::mouseClick(child<QPushButton>(wizard, "btnNext"), Qt::LeftButton); }

    struct Saved
    {
        int type;
        QString proxy, port, user, password, url, mail;
    } saved;
    vx::test::TestEnv env;
    HttpTestServer server;
    QStringList messages;
};

} // namespace

TEST_F(ConnectWizard, UntickedProxyIsNotUsedAndNothingIsMailedAfterSuccess)
{
    g_HTTPProxyType = 0;
    g_HTTPProxy = QStringLiteral("127.0.0.1");
    g_HTTPProxyPort = QStringLiteral("1");
    g_HTTPProxyUserName = QStringLiteral("someone");
    g_HTTPProxyPassword = QStringLiteral("8letters");
    TfrmConnectTest wizard;
    wizard.show();
    EXPECT_FALSE(child<QCheckBox>(wizard, "chkUseProxy")->isChecked());
    EXPECT_FALSE(child<QLineEdit>(wizard, "edProxy")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(wizard, "edProxy")->text(), "127.0.0.1");
    EXPECT_FALSE(child<QPushButton>(wizard, "btnBack")->isEnabled());
    next(wizard);
    EXPECT_TRUE(wizard.Success());
    EXPECT_EQ(wizard.LogText(), "The wizard has found no connection problems");
    EXPECT_FALSE(child<QLabel>(wizard, "lblReview")->isVisible());
    EXPECT_EQ(child<QPushButton>(wizard, "btnNext")->text(), "&Finish");
    EXPECT_TRUE(child<QPushButton>(wizard, "btnBack")->isEnabled());
    next(wizard);
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
}

TEST_F(ConnectWizard, FailureShowsTheMaskedLogAndKeepsTheWizardWithoutAMailProgram)
{
    g_ConnectionCheckURL = server.url("/down");
    g_HTTPProxyType = 0;
    g_HTTPProxyUserName = QStringLiteral("someone");
    g_HTTPProxyPassword = QStringLiteral("8letters");
    vx::setMailProgram(env.path(QStringLiteral("no-mail-program")));
    TfrmConnectTest wizard;
    wizard.show();
    next(wizard);
    EXPECT_FALSE(wizard.Success());
    const QString log = wizard.LogText();
    EXPECT_TRUE(log.contains("Use HTTP Proxy = False"));
    EXPECT_TRUE(log.contains("HTTP Proxy Password = ********\n"));
    EXPECT_TRUE(log.contains("HTTP Proxy UserName = *******\n"));
    EXPECT_FALSE(log.contains("8letters"));
    EXPECT_TRUE(log.contains("503"));
    EXPECT_TRUE(child<QLabel>(wizard, "lblReview")->isVisible());
    EXPECT_TRUE(child<QLabel>(wizard, "lblSend")->isVisible());

    // The clipboard gets the same masked text.
    QGuiApplication::clipboard()->clear();
    QLabel *copy = child<QLabel>(wizard, "lblCopy");
    QTest::mouseClick(copy, Qt::LeftButton, {}, QPoint(20, copy->height() / 2));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), log);

    next(wizard); // Finish: no mail program
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(), "Your default E-Mail client is not a MAPI-compliant or not configured.");
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_NE(wizard.result(), QDialog::Accepted);

    // Back to the first page and again.
    QTest::mouseClick(child<QPushButton>(wizard, "btnBack"), Qt::LeftButton);
    EXPECT_EQ(child<QStackedWidget>(wizard, "pcWizard")->currentIndex(), 0);
    EXPECT_EQ(child<QPushButton>(wizard, "btnNext")->text(), "&Next >");
}

TEST_F(ConnectWizard, SystemSettingsFillTheProxyFields)
{
    struct Case { const char *value; const char *host, *port, *user, *password; int type; };
    const Case cases[] = {
        {"proxy.example:3128", "proxy.example", "3128", "", "", 1},
        {"http://ann:s%40fe@gw.example:81/", "gw.example", "81", "ann", "s@fe", 1},
        {"socks5://127.0.0.1:1080", "127.0.0.1", "1080", "", "", 4},
    };
    for (const Case &c : cases) {
        env.setEnv("http_proxy", QByteArray(c.value));
        TfrmConnectTest wizard;
        QTest::mouseClick(child<QPushButton>(wizard, "btnSystemSettings"), Qt::LeftButton);
        EXPECT_TRUE(child<QCheckBox>(wizard, "chkUseProxy")->isChecked()) << c.value;
        EXPECT_EQ(child<QLineEdit>(wizard, "edProxy")->text(), QString::fromLatin1(c.host)) << c.value;
        EXPECT_EQ(child<QLineEdit>(wizard, "edProxyPort")->text(), QString::fromLatin1(c.port)) << c.value;
        EXPECT_EQ(child<QLineEdit>(wizard, "edProxyUsername")->text(), QString::fromLatin1(c.user)) << c.value;
        EXPECT_EQ(child<QLineEdit>(wizard, "edProxyPassword")->text(), QString::fromLatin1(c.password)) << c.value;
        EXPECT_EQ(wizard.ProxyType(), c.type) << c.value;
    }
    // Direct access: the box is cleared.
    env.setEnv("http_proxy", std::nullopt);
    env.setEnv("HTTP_PROXY", std::nullopt);
    g_HTTPProxyType = 1;
    g_HTTPProxy = QStringLiteral("old.example");
    TfrmConnectTest wizard;
    EXPECT_TRUE(child<QCheckBox>(wizard, "chkUseProxy")->isChecked());
    QTest::mouseClick(child<QPushButton>(wizard, "btnSystemSettings"), Qt::LeftButton);
    EXPECT_FALSE(child<QCheckBox>(wizard, "chkUseProxy")->isChecked());
    EXPECT_TRUE(child<QLineEdit>(wizard, "edProxy")->text().isEmpty());
    EXPECT_EQ(g_HTTPProxy, "old.example"); // the settings are never written
}

TEST_F(ConnectWizard, FinishWithoutASupportAddressSaysWhereToSetIt)
{
    g_ConnectionCheckURL = server.url("/down");
    g_SupportEmail.clear();
    TfrmConnectTest wizard;
    wizard.show();
    next(wizard);
    ASSERT_FALSE(wizard.Success());
    next(wizard);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains("Support e-mail address")) << messages.first().toStdString();
    EXPECT_TRUE(messages.first().contains("Service Addresses")) << messages.first().toStdString();
    EXPECT_TRUE(wizard.isVisible());
}
