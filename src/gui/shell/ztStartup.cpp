#include "shell/ztStartup.h"

#include "core/AppInfo.h"
#include "core/ztDataModule.h"
#include "core/ztGlobals.h"
#include "core/ztOptions.h"
#include "core/ztStyles.h"
#include "platform/Errors.h"
#include "shell/GuiStartup.h"
#include "core/ShellPrompts.h"
#include "shell/ztMainForm.h"
#include "shell/ztSplashVantrix.h"
#include "shell/ztToolSetup.h"
#include "shell/ztUnattended.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLockFile>
#include <QMessageBox>
#include <QStandardPaths>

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

} // namespace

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

    vx::gui::prepareUnattendedStart(argc, argv);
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
    vx::gui::GuardedApplication app(argc, argv);
    return RunMainProgram();
}

int RunMainProgram()
{
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/shell/MAINICON.svg")));
    vx::gui::installUnhandledErrorReport(QStringLiteral("vantrix11"), ScheduledMode);
    vx::gui::installUserPrompts();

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

    // The features' tools are known before the first view is made.
    RegisterAllTools();

    // The forms that live for the whole run, in this order. The analysis
    // view exists before the window shows: an unattended analysis starts
    // from there, and its job is registered when the view is made.
    auto mainForm = std::make_unique<TfrmMain>();
    mainForm->CreateLongLivedViews();
    splash.reset();
    // Showing the window makes the project browser, which opens the start
    // project or hands an unattended run over to its driver.
    mainForm->show();

    if (!settingsProblems.isEmpty() && !ScheduledMode)
        vx::gui::showWarning(mainForm.get(), settingsProblems.join(QLatin1Char('\n')));

    const int rc = QApplication::exec();
    mainForm.reset();
    dm.reset(); // saves the global settings
    return rc;
}
