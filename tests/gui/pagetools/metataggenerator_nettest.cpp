// The meta tag generator imports the metas of a page from an address on
// 127.0.0.1, decoded by the page's own character set; a failed download
// changes nothing.
#include "pagetools/MetaProj.h"
#include "pagetools/ztMetaTagGenerator.h"

#include "core/ShellPrompts.h"
#include "core/ztDataModuleReports.h"
#include "fixtures/HttpTestServer.h"
#include "support/FakeMainForm.h"
#include "support/TestEnv.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

// One view runs the acImportURL action twice against a local server, first on a page that exists
// and then on an address answered with 404. The URL prompt returns the variable address, captured
// by reference, so an import is steered by assigning that variable before the trigger. Warnings
// gather in one list, which has to be empty after the first import and hold one entry after the
// second. The hooks are static and refer to locals of the test, so the last lines clear them.
TEST(MetaTagGeneratorNet, ImportFromURL)
{
    vx::test::TestEnv env;
    vx::test::FakeMainForm main;
    vx::test::HttpTestServer http;
    ASSERT_TRUE(http.start()) << http.errorString().toStdString();
    // A lone byte F6 is ö in windows-1252 but not valid UTF-8, so reading this page as UTF-8 would
    // fail the author check below.
    http.route(QStringLiteral("/page.html"),
               vx::test::HttpReply::html("<html><head><meta charset=\"windows-1252\">"
                                         "<meta name=\"author\" content=\"J\xF6rg &amp; Co\">"
                                         "<meta name=\"description\" content=\"&quot;&gt;&lt;script&gt;x()&lt;/script&gt;\">"
                                         "</head></html>"));
    http.route(QStringLiteral("/gone.html"), vx::test::HttpReply::html("not here", 404));
    QStringList warnings;
    vx::DMUserPrompts::Warning = [&warnings](const QString &t) { warnings << t; };
    QString address;
    TfrmMetaTagGenerator::Prompts.URL = [&address] { return address; };
    auto *view = TZTCustomForm::CreateView<TfrmMetaTagGenerator>();

    address = http.url(QStringLiteral("/page.html"));
    view->Action(QStringLiteral("acImportURL"))->trigger();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(view->findChild<QLineEdit *>(QStringLiteral("edAuthor"))->text(), QStringLiteral("J\u00f6rg & Co"));
    // What the page holds stays inside its attribute when written out.
    TMetaTag *description = view->MetaProject()->GetStandartTag(QStringLiteral("description"), QString());
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->GetContent(), QStringLiteral("&quot;&gt;&lt;script&gt;x()&lt;/script&gt;"));

    // A question that comes through this hook is answered No without a message box, which would
    // otherwise block the trigger.
    vx::gui::ShellPrompts::Ask = [](QWidget *, const QString &, const QString &, QMessageBox::StandardButtons,
                                    QMessageBox::StandardButton, QMessageBox::Icon) { return QMessageBox::No; };
    address = http.url(QStringLiteral("/gone.html"));
    view->Action(QStringLiteral("acImportURL"))->trigger();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], QStringLiteral("Unable to retrieve specified URL or its content is empty!"));
    EXPECT_EQ(view->findChild<QLineEdit *>(QStringLiteral("edAuthor"))->text(), QStringLiteral("J\u00f6rg & Co"));

    TZTCustomForm::FreeView(view);
    TfrmMetaTagGenerator::Prompts = {};
    vx::gui::ShellPrompts::Ask = nullptr;
    vx::DMUserPrompts::Warning = nullptr;
}
