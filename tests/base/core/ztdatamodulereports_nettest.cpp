// The URL checks of the data module against a local server.
#include "core/ztDataModuleReports.h"

#include "fixtures/HttpTestServer.h"

#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

using vx::test::HttpTestServer;

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort()
{
    // Port 0 lets the system choose a free port. Once the probe is closed, a connection to that
    // number is refused, which gives the tests a server that does not answer.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Runs a local server and replaces the confirmation prompt by a function that records the question
// and returns the preset answer, so no dialog can block the test.
class DataModuleUrls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        vx::DMUserPrompts::Confirm = [this](const QString &text) {
            questions << text;
            return answer;
        };
    }
    // The hook captures this fixture, so it must be cleared before the object goes away.
    void TearDown() override { vx::DMUserPrompts::Confirm = nullptr; }

    QString hostPort() const { return QString("127.0.0.1:%1").arg(server.port()); }

    HttpTestServer server;
    QStringList questions;
    bool answer = false;
};

TEST_F(DataModuleUrls, ReachableAddressWithoutSchemeIsCompleted)
{
    struct Case { QString typed; bool result; QString url; };
    const Case cases[] = {
        {hostPort() + "/status/200", true, "http://" + hostPort() + "/status/200"},
        {"http://" + hostPort() + "/redirect/2", true, "http://" + hostPort() + "/redirect/2"},
        {hostPort() + "/status/404", false, hostPort() + "/status/404"},
        {hostPort() + "/status/503", false, hostPort() + "/status/503"},
        {QString("127.0.0.1:%1/").arg(closedPort()), false, QString("127.0.0.1:%1/").arg(closedPort())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QString url = c.typed;
        EXPECT_EQ(CheckURLReachable(nullptr, url), c.result);
        if (c.result)
            EXPECT_EQ(url, c.url);
        else
            EXPECT_EQ(url, c.typed);
    }
    EXPECT_TRUE(questions.isEmpty()); // this check never asks
}

TEST_F(DataModuleUrls, ValidateOnlineAsksWhenTheServerDoesNotAnswer)
{
    const QString typed = QString("127.0.0.1:%1/index.html").arg(closedPort());
    // With no server behind the address, the user's answer alone decides the result, and whether
    // the scheme is added.
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        // Emptied in each round so that the count of one question applies to this call only.
        questions.clear();
        answer = yes;
        QString url = typed;
        EXPECT_EQ(ValidateURL(url, true), yes);
        ASSERT_EQ(questions.size(), 1);
        EXPECT_TRUE(questions[0].contains("\"'" + typed + "\""));
        EXPECT_EQ(url, yes ? "http://" + typed : typed);
    }

    questions.clear();
    QString good = hostPort() + "/page.html";
    // The answer is still false from the last round, so a true result can only come from the
    // server, not from the prompt.
    EXPECT_TRUE(ValidateURL(good, true));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(good, "http://" + hostPort() + "/page.html");
}

} // namespace
