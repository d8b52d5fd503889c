#include "shell/ztStartup.h"
#include "analysis/ztReports.h"

#include "core/AppInfo.h"
#include "core/ztDataModule.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "core/ztStyles.h"
#include "platform/Errors.h"
#include "platform/UnhandledError.h"
#include "shell/GuiStartup.h"
#include "shell/ztMainForm.h"
#include "shell/ztSplashVantrix.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLockFile>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

namespace {

QString title()
{
    return QString::fromLatin1(vx::kProductTitle);
}

void printError(const QString &text)
{
    std::fprintf(stderr, "vantrix11: %s\n", qPrintable(text));
    std::fflush(stderr);
}

QString messageOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const vx::Error &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// The project to open at start: a first argument naming an existing file,
// else the last project when the setting asks for it.
QString startProject(int argc, char **argv)
{
    if (argc > 1) {
        const QString arg = QString::fromLocal8Bit(argv[1]);
        if (QFileInfo(arg).isFile())
            return QFileInfo(arg).absoluteFilePath();
    }
    if (g_OpenLastProject && !g_LastProject.isEmpty() && QFileInfo(g_LastProject).isFile())
        return g_LastProject;
    return {};
}

} // namespace

bool IsScheduledSwitch(const QString &AArgument)
{
    for (const char *s : {"-analysis", "-ranking", "-submit"})
        if (AArgument.compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

TSingleInstance::TSingleInstance(const QString &AFolder)
    : m_fileName(QDir(AFolder).filePath(QStringLiteral("Vantrix11Mutex.lock")))
{
}

TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::DefaultFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : runtime;
}

TSingleInstance::TResult TSingleInstance::Acquire()
{
    m_lock = std::make_unique<QLockFile>(m_fileName);
    // Held for the whole run: only a lock of a program that is gone is stale.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return siAcquired;
    switch (m_lock->error()) {
    case QLockFile::LockFailedError:
        return siRunning;
    case QLockFile::PermissionError:
        m_error = QStringLiteral("cannot write the instance lock %1: permission denied").arg(m_fileName);
        break;
    default: {
        const QFileInfo folder(QFileInfo(m_fileName).absolutePath());
        m_error = !folder.isDir() ? QStringLiteral("cannot write the instance lock %1: the folder does not exist")
                                        .arg(m_fileName)
                                  : QStringLiteral("cannot write the instance lock %1").arg(m_fileName);
        break;
    }
    }
    return siFailed;
}

int RunVantrix11(int argc, char **argv)
{
    if (vx::handleVersionArgument(argc, argv, "vantrix11"))
        return 0;

    ScheduledMode = argc > 1 && IsScheduledSwitch(QString::fromLocal8Bit(argv[1]));
    if (ScheduledMode && !TfrmMain::UnattendedDriver) {
        // Nothing is read or written: the task planner sees a run without a log.
        printError(QStringLiteral("unattended runs (%1) are not available in this version; nothing was done.")
                       .arg(QString::fromLocal8Bit(argv[1])));
        return 1;
    }
    if (ScheduledMode && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // An unattended run starts beside any other instance.
    TSingleInstance instance;
    if (!ScheduledMode) {
        switch (instance.Acquire()) {
        case TSingleInstance::siAcquired:
            break;
        case TSingleInstance::siRunning:
            return 0; // the first instance stays as it is
        case TSingleInstance::siFailed:
            printError(instance.ErrorText());
            return 1;
        }
    }

    vx::gui::prepareGuiApplication();
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/shell/MAINICON.svg")));
    vx::setUnhandledErrorHandler([](std::exception_ptr error) {
        const QString text = messageOf(error);
        if (ScheduledMode)
            printError(text);
        else
            QMessageBox::warning(QApplication::activeWindow(), title(), text);
    });

    InitializeGlobals();
    const QStringList settingsProblems = LoadGlobalSettings();
    ApplyVisualStyle();

    auto splash = std::make_unique<TfrmSplashMain>();
    if (!ScheduledMode)
        splash->ShowNow();

    TDM::OnFatalError = [&splash](const QString &message) {
        if (ScheduledMode) {
            printError(message);
            return;
        }
        splash->hide();
        QMessageBox::critical(nullptr, title(), message);
    };
    TDM::OnSaveError = [](const QString &message) { printError(message); };
    auto dm = std::make_unique<TDM>();
    TDM::OnFatalError = nullptr; // it told of the start-up alone
    if (dm->DatabaseFailed())
        return 1;

    auto mainForm = std::make_unique<TfrmMain>();
    // The report form the report views share, never shown.
    CreateReportForm(mainForm.get());
    mainForm->show();
    splash.reset();

    if (!settingsProblems.isEmpty() && !ScheduledMode)
        QMessageBox::warning(mainForm.get(), title(), settingsProblems.join(QLatin1Char('\n')));
    if (!ScheduledMode) {
        const QString project = startProject(argc, argv);
        if (!project.isEmpty())
            QTimer::singleShot(0, mainForm.get(), [form = mainForm.get(), project] { form->OpenProjectChain(project); });
    }

    const int rc = app.exec();
    mainForm.reset();
    dm.reset(); // saves the global settings
    return rc;
}
