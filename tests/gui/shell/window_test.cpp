// The main window's status bar, start-up work, help, options and report-template menu.
#include "MainFormFixture.h"

#include "core/ztDataModule.h"
#include "core/ztSharedStores.h"
#include "core/ztTemplates.h"
#include "platform/DateTime.h"
#include "platform/Settings.h"
#include "platform/Wait.h"
#include "shell/ztHelp.h"
#include "shell/ztStatusPanels.h"
#include "support/NearlyFullDisk.h"
#include "web/ztSiteMapThread.h"

#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include <cmath>

using namespace vx::test;

namespace {

// Records the addresses the program hands to the desktop.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    explicit UrlRecorder(const QStringList &schemes) : m_schemes(schemes)
    {
        for (const QString &s : m_schemes)
            QDesktopServices::setUrlHandler(s, this, "open");
    }
    ~UrlRecorder() override
    {
        for (const QString &s : m_schemes)
            QDesktopServices::unsetUrlHandler(s);
    }
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }

private:
    QStringList m_schemes;
};

class Window : public MainFormTest
{
};

} // namespace

TEST(ProgressPanel, PercentRoundsHalfToEvenAndNeedsBothValues)
{
    struct Case
    {
        int progress, max;
        QString text;
        int bar; // of 148 pixels
    };
    const QList<Case> cases = {
        {50, 200, QStringLiteral("25 %"), 37},  {1, 8, QStringLiteral("12 %"), 18},
        {3, 8, QStringLiteral("38 %"), 56},     {200, 200, QStringLiteral("100 %"), 148},
        {0, 200, QString(), 0},                 {50, 0, QString(), 0},
        {300, 200, QStringLiteral("150 %"), 148},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.progress).arg(c.max).toStdString());
        EXPECT_EQ(ProgressText(c.progress, c.max), c.text);
        EXPECT_EQ(ProgressBarWidth(148, c.progress, c.max), c.bar);
    }
}

TEST_F(Window, StatusBarPanelsShowWhatViewsReport)
{
    createForm();
    form->SetProgressMax(200);
    form->SetProgress(50);
    const QImage panel = form->StatusProgress->grab().toImage();
    const QColor bar = form->StatusProgress->palette().color(QPalette::Highlight);
    // The bar covers a quarter of the panel.
    int covered = 0;
    const int y = panel.height() / 2;
    for (int x = 0; x < panel.width(); ++x)
        if (panel.pixelColor(x, y) == bar)
            ++covered;
    EXPECT_NEAR(covered, form->StatusProgress->width() / 4, 6);
    // A view change clears the texts and the progress.
    form->SetStatusText(0, QStringLiteral("zero"));
    form->SetStatusText(1, QStringLiteral("one"));
    form->SetStatusText(4, QStringLiteral("four"));
    EXPECT_EQ(form->StatusPanel4->text(), QStringLiteral("four"));
    addView(1, 1, QStringLiteral("A"));
    clickNav(1, 1);
    EXPECT_TRUE(form->StatusPanel0->text().isEmpty());
    EXPECT_TRUE(form->StatusPanel1->text().isEmpty());
    EXPECT_EQ(form->Progress(), 0);
    EXPECT_EQ(form->StatusPanel4->text(), QStringLiteral("four"));

    // The filter indicator is drawn darker while a filter is on.
    const QImage off = form->StatusFilter->grab().toImage();
    form->SetFiltered(true);
    const QImage on = form->StatusFilter->grab().toImage();
    EXPECT_NE(off, on);
    EXPECT_TRUE(form->Filtered());
}

TEST_F(Window, UpdateCheckStartsTheUpdaterOnlyWhenDue)
{
    vx::setFixedNow(QDateTime(QDate(2024, 5, 10), QTime(12, 0)));
    const int today = int(std::floor(vx::Now()));
    const QString marker = env->path(QStringLiteral("updater-ran"));
    const QString stub = env->writeFile(QStringLiteral("bin/kdUpdater"),
                                        // Written aside and renamed: the test must never see the
                                        // marker before its text is in.
                                        QStringLiteral("#!/bin/sh\necho \"$@\" > '%1.part' && mv '%1.part' '%1'\n")
                                            .arg(marker)
                                            .toUtf8());
    QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    struct Case
    {
        int mode, interval, lastCheck;
        bool starts;
    };
    const QList<Case> cases = {
        {0, 1, today, false},     {0, 1, today - 1, true}, {1, 7, today - 6, false},
        {1, 7, today - 7, true},  {2, 1, 0, false},         {0, 1, today + 3, false},
    };
    createForm();
    TfrmMain::UpdaterProgram = stub;
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("mode %1 interval %2 last %3").arg(c.mode).arg(c.interval).arg(c.lastCheck - today).toStdString());
        QFile::remove(marker);
        g_UpdateMode = c.mode;
        g_UpdateInterval = c.interval;
        g_LastCheck = c.lastCheck;
        PostWindowMessage(form.get(), WM_DEFERREDSTART);
        QCoreApplication::processEvents();
        if (c.starts) {
            EXPECT_TRUE(vx::waitUntil([&] { return QFile::exists(marker); }, 10000));
            QFile f(marker);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll().trimmed(), QByteArray("/bg"));
        } else {
            vx::pumpFor(300);
            EXPECT_FALSE(QFile::exists(marker));
        }
    }
    // Without the program beside us nothing starts and nothing is said.
    TfrmMain::UpdaterProgram = env->path(QStringLiteral("bin/missing"));
    g_UpdateMode = 0;
    g_LastCheck = 0;
    EXPECT_FALSE(form->CheckForUpdates());
    EXPECT_TRUE(messages.isEmpty());
    vx::resetClock();
}

TEST_F(Window, HelpOpensThePageOfTheLanguage)
{
    for (int language = 1; language <= 4; ++language)
        EXPECT_TRUE(QFile::exists(HelpResource(language))) << language;
    EXPECT_EQ(HelpResource(2), QStringLiteral(":/help/de/index.html"));
    EXPECT_EQ(HelpResource(7), QStringLiteral(":/help/en/index.html"));

    createForm();
    UrlRecorder recorder({QStringLiteral("file")});
    g_Language = 2;
    // Without a browser nothing opens, and the user is told so with the
    // page's file to open elsewhere.
    env->setEnv("BROWSER", std::nullopt);
    env->setEnv("XDG_DATA_DIRS", QFile::encodeName(env->path(QStringLiteral("no-applications"))));
    env->setEnv("PATH", QFile::encodeName(env->path(QStringLiteral("no-programs"))));
    press(QKeySequence::HelpContents);
    EXPECT_TRUE(recorder.urls.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).contains(QStringLiteral("No web browser is installed"))) << messages.at(0).toStdString();
    EXPECT_TRUE(messages.at(0).contains(TempFolder + QStringLiteral("help/de/index.html"))) << messages.at(0).toStdString();
    messages.clear();

    env->setEnv("BROWSER", QByteArray("a-browser"));
    press(QKeySequence::HelpContents);
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_EQ(recorder.urls.size(), 1);
    const QString page = recorder.urls.first().toLocalFile();
    EXPECT_TRUE(page.endsWith(QStringLiteral("/help/de/index.html"))) << page.toStdString();
    EXPECT_TRUE(page.startsWith(TempFolder));
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("lang=\"de\""));
    EXPECT_TRUE(QFile::exists(TempFolder + QStringLiteral("help/help.css"))) << "the page keeps its look";

    // Pages that cannot be written (a full disk) are told with the cause, and
    // no half-written page is opened.
    vx::test::NearlyFullDisk disk(TempFolder + QStringLiteral("help"));
    disk.leaveRoom(0);
    recorder.urls.clear();
    press(QKeySequence::HelpContents);
    EXPECT_TRUE(recorder.urls.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.at(0).contains(disk.errorText())) << messages.at(0).toStdString();
}

TEST_F(Window, OptionsWithANewLanguageSwitchTextsAndNoticeOnce)
{
    TDM dm; // the language dispatcher and the common texts
    createForm();
    QList<int> languages = {2, 3};
    form->RunOptionsDialog = [&](int page) {
        EXPECT_EQ(page, 0);
        g_Language = languages.takeFirst();
        return true;
    };
    press(QKeySequence(Qt::Key_F11));
    EXPECT_EQ(dm.siLangDispatcher1->ActiveLanguage(), 2);
    EXPECT_EQ(form->Action(QStringLiteral("acNewProject"))->text(), QStringLiteral("Neues Projekt"));
    EXPECT_EQ(form->NavModel->index(0, 0).data().toString(), QStringLiteral("Projekte"));
    EXPECT_EQ(form->lblHeader->text(), QStringLiteral("Projekte & Vorlagen: Projektdateien")); // the browser's own caption
    EXPECT_EQ(form->Action(QStringLiteral("acExit"))->text(), QStringLiteral("Vantrix 11 beenden"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("Sprache der Benutzeroberfläche")));

    press(QKeySequence(Qt::Key_F11));
    EXPECT_EQ(dm.siLangDispatcher1->ActiveLanguage(), 3);
    EXPECT_EQ(form->Action(QStringLiteral("acNewProject"))->text(), QStringLiteral("Nouveau projet"));
    EXPECT_EQ(messages.size(), 1) << "the notice comes once per run";

    // Cancel changes nothing.
    form->RunOptionsDialog = [](int) { return false; };
    press(QKeySequence(Qt::Key_F11));
    EXPECT_EQ(dm.siLangDispatcher1->ActiveLanguage(), 3);
    // The tests after this one read English texts.
    dm.siLangDispatcher1->SetActiveLanguage(1);
}

TEST_F(Window, ReportTemplateMenuTicksTheProjectsTemplate)
{
    createForm();
    TReportTemplates *templates = ReportTemplates->Templates();
    templates->Add()->Name = QStringLiteral("Standard");
    templates->Add()->Name = QStringLiteral("Customer");
    QMenu menu;
    form->LoadReportTempates(&menu);
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_FALSE(menu.actions().at(0)->isChecked());

    openName = writeProject(QStringLiteral("one.sit"));
    press(QKeySequence::Open);
    ASSERT_NE(CurrentProject, nullptr);
    CurrentProject->SetReportTemplate(QStringLiteral("customer"));
    form->LoadReportTempates(&menu);
    ASSERT_EQ(menu.actions().size(), 2);
    EXPECT_TRUE(menu.actions().at(1)->isChecked());
    menu.actions().at(0)->trigger();
    EXPECT_EQ(CurrentProject->ReportTemplate(), QStringLiteral("Standard"));
    EXPECT_TRUE(CurrentProject->Modified);
}

TEST_F(Window, SharedStoresLoadAtStartAndTheCacheEmptiesAtExit)
{
    auto write = [](const QString &path, const QByteArray &data) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    };
    write(DataFolder + QStringLiteral("proxies.cfg"), "10.0.0.1:8080\r\n\r\n10.0.0.2:3128\n");
    write(DataFolder + QStringLiteral("analysis.exclude"), "514\n260\n514\n");
    createForm();
    EXPECT_EQ(ProxyList, (QStringList{"10.0.0.1:8080", "10.0.0.2:3128"}));
    ASSERT_NE(AnalysisExcludeList, nullptr);
    EXPECT_EQ(AnalysisExcludeList->List(), (QStringList{"260", "514"}));
    ASSERT_NE(UserEngines, nullptr);
    for (auto *store : {static_cast<TBaseTemplatesStorage *>(WebsiteTemplates), static_cast<TBaseTemplatesStorage *>(KeywordsTemplates),
                        static_cast<TBaseTemplatesStorage *>(SubmissionTemplates), static_cast<TBaseTemplatesStorage *>(CustomerTemplates),
                        static_cast<TBaseTemplatesStorage *>(AccessTemplates), static_cast<TBaseTemplatesStorage *>(ReportTemplates)})
        ASSERT_NE(store, nullptr);
    EXPECT_TRUE(AccessTemplates->FileName.endsWith(QStringLiteral("/Accesss.template")));

    const QString cache = CacheFolder();
    ASSERT_TRUE(QDir(cache).exists());
    write(cache + QStringLiteral("page1"), "x");
    write(cache + QStringLiteral("sub/kept"), "y");
    form.reset();
    EXPECT_FALSE(QFile::exists(cache + QStringLiteral("page1")));
    EXPECT_TRUE(QFile::exists(cache + QStringLiteral("sub/kept")));
    EXPECT_EQ(ReportTemplates, nullptr);
}

TEST_F(Window, NavigationBarWidthAndVisibilityAreRemembered)
{
    createForm();
    EXPECT_TRUE(form->NavBar->isVisible());
    form->Splitter->setSizes({300, 900});
    // The View menu's command hides it.
    form->Action(QStringLiteral("acNavBar"))->trigger();
    EXPECT_FALSE(form->NavBar->isVisible());
    form->Action(QStringLiteral("acNavBar"))->trigger();
    form->Splitter->setSizes({300, 900});
    form->Action(QStringLiteral("acNavBar"))->trigger();
    form.reset();
    auto settings = vx::openSettings();
    EXPECT_FALSE(settings->value(QStringLiteral("Main/NavBarVisible")).toBool());

    createForm();
    EXPECT_FALSE(form->NavBar->isVisible());
    EXPECT_FALSE(form->Action(QStringLiteral("acNavBar"))->isChecked());
    form->Action(QStringLiteral("acNavBar"))->trigger();
    EXPECT_EQ(form->NavBar->width(), 300);
}

TEST_F(Window, ToolsNotBuiltYetSayWhatTheyAre)
{
    createForm();
    for (const char *name : {"acHTMLEditor", "acEngineWizard", "acExportEngines"}) {
        messages.clear();
        form->Action(QString::fromLatin1(name))->trigger();
        ASSERT_EQ(messages.size(), 1) << name;
        EXPECT_TRUE(messages.first().endsWith(QStringLiteral("This tool is not available yet."))) << name;
    }
    // Every menu command is reachable from the menu bar, with the standard keys.
    EXPECT_EQ(form->Action(QStringLiteral("acNewProject"))->shortcut(), QKeySequence(QKeySequence::New));
    EXPECT_EQ(form->Action(QStringLiteral("acProjectProperties"))->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(form->Action(QStringLiteral("acOptions"))->shortcut(), QKeySequence(Qt::Key_F11));
    EXPECT_EQ(form->Action(QStringLiteral("acExit"))->text(), QStringLiteral("Close Vantrix 11"));
    EXPECT_EQ(form->Action(QStringLiteral("acAbout"))->text(), QStringLiteral("About Vantrix 11"));
}

TEST_F(Window, AnUnattendedRunHandsTheWindowToItsDriverAndAsksNothing)
{
    ScheduledMode = true;
    const QString marker = env->path(QStringLiteral("updater-ran"));
    const QString stub = env->writeFile(QStringLiteral("bin/kdUpdater"),
                                        QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    g_UpdateMode = 0;
    g_LastCheck = 0;
    createForm();
    TfrmMain::UpdaterProgram = stub;
    // The project browser, shown with the window, started the driver's
    // timer: its first tick would run the job of the command line.
    EXPECT_TRUE(form->TimerSchedule->isActive());
    EXPECT_EQ(form->TimerSchedule->interval(), 1000);
    form->TimerSchedule->stop();
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->CheckForUpdates()) << "no update check in an unattended run";

    openName = writeProject(QStringLiteral("one.sit"));
    form->OpenProjectChain(openName);
    ASSERT_NE(CurrentProject, nullptr);
    CurrentProject->Modified = true;
    form->close();
    EXPECT_EQ(questions, 0);
    EXPECT_FALSE(form->isVisible());
    form.reset();
    EXPECT_FALSE(QFile::exists(marker));
    // The stores stay to the end of the process in such a run.
    EXPECT_NE(ReportTemplates, nullptr);
    FreeSharedStores();
    ScheduledMode = false;
}

#include "window_test.moc"
