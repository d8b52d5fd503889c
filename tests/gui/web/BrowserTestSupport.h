#pragma once
// What the browser tests share: a private home for the browser profiles (test
// programs run side by side), the shared loopback server, waits that pump events.
#include "fixtures/HttpTestServer.h"
#include "support/TestEnv.h"

#include "core/ztGlobals.h"
#include "platform/Wait.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

// The profiles keep the folders they first saw until the process ends, so the
// home made for them stays as long.
inline void isolateBrowserStorage()
{
    static vx::test::TestEnv env;
}

inline bool eventually(const std::function<bool()> &pred, int ms = 10000)
{
    return vx::waitUntil(pred, ms);
}

// The last request for that path (the browser also asks for other things,
// such as the site's icon).
inline vx::test::HttpRequest lastRequestTo(const vx::test::HttpTestServer &server, const QString &path)
{
    const QList<vx::test::HttpRequest> all = server.requests();
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if (it->path == path)
            return *it;
    return {};
}

// Base of the browser test fixtures: starts the server and keeps the global
// time limit short, restoring the settings afterwards.
class BrowserTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { isolateBrowserStorage(); }

    void SetUp() override
    {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        g_Timeout = 5;
    }

    void TearDown() override
    {
        g_Timeout = m_timeout;
        ScheduledMode = m_scheduled;
    }

    vx::test::HttpTestServer server;

private:
    int m_timeout = g_Timeout;
    bool m_scheduled = ScheduledMode;
};
