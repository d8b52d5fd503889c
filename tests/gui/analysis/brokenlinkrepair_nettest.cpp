// A broken link repaired the whole way round: the analysis crawls a site on
// 127.0.0.1 whose files lie on a loopback FTP server, the optimisation view's
// item opens the program's own HTML editor on the page fetched over FTP, the
// user fixes the link and saves, the page goes back to the server, and the
// next analysis no longer finds the link.
#include "base/analysis/RunTestSupport.h"

#include "analysis/ztAnalysis.h"
#include "analysis/ztAnalysisTreeModel.h"
#include "analysis/ztNoFixEditor.h"
#include "analysis/ztOptimization.h"
#include "analysis/ztOptimizationModels.h"
#include "core/ShellPrompts.h"
#include "core/ztClasses.h"
#include "core/ztDataModuleReports.h"
#include "core/ztGlobals.h"
#include "core/ztToolRegistry.h"
#include "fixtures/FtpTestServer.h"
#include "fixtures/HttpTestServer.h"
#include "pagetools/ztHTMLEditor.h"
#include "platform/Wait.h"
#include "shell/ztToolSetup.h"
#include "support/FakeMainForm.h"
#include "support/FtpProject.h"
#include "support/Screenshots.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLinkButton>
#include <QFile>
#include <QMessageBox>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

using vx::test::HttpReply;
using vx::test::HttpRequest;

namespace {

// Runs `act` on the first modal window `accepts`, from the event loop of the
// command that shows it; a progress window on the way is passed over.
void whenModal(std::function<bool(QWidget *)> accepts, std::function<void(QWidget *)> act, int ticks = 1500)
{
    QTimer::singleShot(20, [accepts, act, ticks] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && accepts(modal)) {
            act(modal);
            return;
        }
        if (ticks > 0)
            whenModal(accepts, act, ticks - 1);
        else if (auto *box = qobject_cast<QMessageBox *>(modal))
            ADD_FAILURE() << "a message stood in the way: " << box->text().toStdString();
        else
            ADD_FAILURE() << "the expected window did not appear; up: "
                          << (modal ? modal->metaObject()->className() : "nothing");
    });
}

template <class T> bool isA(QWidget *w)
{
    return qobject_cast<T *>(w) != nullptr;
}

const QByteArray kHome = "<html><head><title>Home</title></head><body>\n"
                         "<a href=\"/chairs.html\">Chairs</a>\n</body></html>\n";
const QByteArray kChairs = "<html><head><title>Chairs</title></head><body>\n"
                           "<a href=\"/\">Home</a>\n<a href=\"/gone.html\">Tables</a>\n</body></html>\n";

class BrokenLinkRepair : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterAllTools(); // as the program's start-up does
        vx::DMUserPrompts::Warning = [this](const QString &t) { warnings << t; };
        vx::DMUserPrompts::Confirm = [](const QString &) { return true; };
        ASSERT_TRUE(ftp.start()) << ftp.errorString().toStdString();
        ASSERT_TRUE(ftp.writeFile(QStringLiteral("htdocs/index.html"), kHome));
        ASSERT_TRUE(ftp.writeFile(QStringLiteral("htdocs/chairs.html"), kChairs));
        // The web server serves what the FTP server holds, as a host does.
        ASSERT_TRUE(http.start()) << http.errorString().toStdString();
        http.routePrefix(QStringLiteral("/"), [this](const HttpRequest &r) {
            QString name = r.path.mid(1);
            if (name.isEmpty())
                name = QStringLiteral("index.html");
            if (!ftp.exists(QStringLiteral("htdocs/") + name))
                return HttpReply::html("not here", 404);
            return HttpReply::html(ftp.readFile(QStringLiteral("htdocs/") + name));
        });

        project->URL = http.url(QStringLiteral("/"));
        project->DefaultPage = QStringLiteral("index.html");
        vx::test::UseFtpSite(*project, ftp, QStringLiteral("/htdocs"));
        fetcher.source = QString::fromUtf8(kHome);

        optimization = TZTCustomForm::CreateView<TfrmOptimization>();
        optimization->resize(1300, 800);
        analysis = TZTCustomForm::CreateView<TfrmAnalysis>();
        analysis->SetPageFetcher(&fetcher);
        analysis->InitProject(project);
        // The report is not what this test is about (the reports view writes it).
        analysis->acAutoReport->setChecked(false);
        // Only the broken-link check (and the crawl its group prepares).
        analysis->acUncheckAll->trigger();
        TAnalysisNode *check = analysis->Tree()->FindNode(project->AnalysisItem()->FindItem(258));
        ASSERT_TRUE(check);
        analysis->TreeModel()->setData(analysis->TreeModel()->IndexOf(check, 0), Qt::Checked, Qt::CheckStateRole);
    }
    void TearDown() override
    {
        if (analysis)
            TZTCustomForm::FreeView(analysis);
        if (optimization)
            TZTCustomForm::FreeView(optimization);
        ToolProviders() = {};
        vx::DMUserPrompts::Warning = nullptr;
        vx::DMUserPrompts::Confirm = nullptr;
        vx::gui::ShellPrompts::Ask = nullptr;
    }

    // Start Analysis, with the summary closed when it comes up.
    void analyse()
    {
        whenModal([](QWidget *w) { return w->findChild<QAbstractButton *>(QStringLiteral("btnClose")) != nullptr; },
                  [](QWidget *w) { QTest::mouseClick(w->findChild<QAbstractButton *>(QStringLiteral("btnClose")), Qt::LeftButton); });
        EXPECT_EQ(analysis->acStartAnalysisExecute(), TAnalysisRun::rsCompleted)
            << warnings.join(QLatin1Char('\n')).toStdString();
        QApplication::processEvents();
    }
    TsviValueItem *brokenLinksOf(const QString &APage) const
    {
        TsviValueItems *subs = project->AnalysisItem()->FindItem(258)->SubItems();
        for (int i = 0; i < subs->Count(); ++i)
            if (subs->Items(i)->Title == APage)
                return subs->Items(i);
        return nullptr;
    }

    vx::test::TestSite site;
    TZTProject *project = &site.project;
    vx::test::FakeMainForm mainForm;
    vx::test::FakeFetcher fetcher;
    vx::test::FtpTestServer ftp;
    vx::test::HttpTestServer http;
    TfrmOptimization *optimization = nullptr;
    TfrmAnalysis *analysis = nullptr;
    QStringList warnings;
};

} // namespace

TEST_F(BrokenLinkRepair, FixedInTheEditorUploadedAndGoneFromTheNextAnalysis)
{
    const QString chairs = http.url(QStringLiteral("/chairs.html"));
    const QString gone = http.url(QStringLiteral("/gone.html"));
    analyse();
    TsviValueItem *item = brokenLinksOf(chairs);
    ASSERT_TRUE(item) << "the first analysis did not find the broken link";
    EXPECT_EQ(item->ExtraData, gone);
    EXPECT_EQ(item->OptimizationStatus, osNotoptimized);

    optimization->show();
    ASSERT_TRUE(optimization->Attach(1));
    optimization->PageControl->setCurrentIndex(1);
    QApplication::processEvents();
    const QModelIndex row = optimization->AnalysisModel()->IndexOfItem(item);
    ASSERT_TRUE(row.isValid());
    optimization->vtAnalysis->expand(row.parent().parent());
    optimization->vtAnalysis->expand(row.parent());
    optimization->vtAnalysis->scrollTo(row);
    QTest::mouseClick(optimization->vtAnalysis->viewport(), Qt::LeftButton, {},
                      optimization->vtAnalysis->visualRect(row).center());
    ASSERT_TRUE(optimization->acFix->isEnabled());

    QString openedText;
    int listedBroken = -1, listedAfterSave = -1;
    bool saved = false, found = false;
    // A save question on closing would mean the save did not happen.
    QStringList asked;
    vx::gui::ShellPrompts::Ask = [&asked](QWidget *, const QString &, const QString &AText, QMessageBox::StandardButtons,
                                          QMessageBox::StandardButton, QMessageBox::Icon) {
        asked << AText;
        return QMessageBox::No;
    };
    whenModal(isA<TfrmNoFixEditor>, [&](QWidget *w) {
        auto *dialog = static_cast<TfrmNoFixEditor *>(w);
        whenModal(isA<TfrmHTMLEditor>, [&](QWidget *e) {
            auto *editor = static_cast<TfrmHTMLEditor *>(e);
            QsciScintilla *text = editor->Editor();
            openedText = text->text();
            vx::test::saveScreenshot(editor, QStringLiteral("brokenlinkrepair_editor"));
            listedBroken = editor->ToolModel()->rowCount();
            // The user finds the link, types the right address and saves.
            editor->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(editor));
            text->setFocus();
            found = text->findFirst(QStringLiteral("/gone.html"), false, true, false, false, true, 0, 0);
            if (found) {
                QTest::keyClicks(text, QStringLiteral("/chairs.html"));
                QTest::keyClick(text, Qt::Key_S, Qt::ControlModifier);
            }
            saved = !editor->Modified();
            editor->RefreshTool();
            listedAfterSave = editor->ToolModel()->rowCount();
            editor->close();
        });
        QTest::mouseClick(dialog->FixButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QWidget *>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    QTest::mouseClick(optimization->tbCommands->widgetForAction(optimization->acFix), Qt::LeftButton);

    // The editor had the server's page, listed the one broken link, and
    // lists none once the link was fixed.
    EXPECT_EQ(openedText.toUtf8(), kChairs);
    EXPECT_EQ(listedBroken, 1);
    EXPECT_TRUE(found);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(listedAfterSave, 0);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    // The server has the repaired page; the item waits for the next analysis.
    EXPECT_EQ(ftp.readFile(QStringLiteral("htdocs/chairs.html")),
              QByteArray(kChairs).replace("/gone.html", "/chairs.html"));
    EXPECT_EQ(item->OptimizationStatus, osUnknown);

    analyse();
    EXPECT_EQ(brokenLinksOf(chairs), nullptr);
    EXPECT_EQ(project->AnalysisItem()->FindItem(258)->SubItems()->Count(), 0);
    EXPECT_EQ(project->Summary()->BrokenLinks, 0);
}
