/*
 * Prepares the application object's surroundings and turns exceptions that reach the event loop
 * into messages. GuardedApplication::notify() catches them and hands them to the unhandled error
 * handler, which installUnhandledErrorReport() sets. That handler moves to the GUI thread if
 * needed, words the error with unhandledErrorText() and chooses between prompt, standard error and
 * message box.
 */
#include "shell/GuiStartup.h"

#include "core/AppInfo.h"
#include "core/ShellPrompts.h"
#include "core/ztDataModuleReports.h"
#include "platform/Errors.h"
#include "platform/UnhandledError.h"
#include "shell/ztReportScheme.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QThread>
#include <QUrl>

#include <cstdio>
#include <new>

namespace vx::gui {

void prepareGuiApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    registerReportScheme();
    QCoreApplication::setOrganizationName(QString::fromLatin1(kOrganization));
    QCoreApplication::setApplicationName(QString::fromLatin1(kProductTitle));
    QCoreApplication::setApplicationVersion(programVersion());
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportUnhandledError(std::current_exception());
    }
    // The event counts as not handled, because the receiver did not finish with it.
    return false;
}

QString unhandledErrorText(std::exception_ptr error)
{
    QString cause;
    try {
        // An exception_ptr cannot be inspected directly; rethrowing it lets the catch clauses sort
        // it by type. bad_alloc must stand before its base std::exception, or its own text would
        // not be reached.
        std::rethrow_exception(error);
    } catch (const Error &e) {
        cause = e.message();
    } catch (const std::bad_alloc &) {
        cause = QStringLiteral("There was not enough memory.");
    } catch (const std::exception &e) {
        cause = QStringLiteral("An internal error occurred (%1).").arg(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        cause = QStringLiteral("An internal error occurred.");
    }
    return QStringLiteral("The last action could not be finished:\n%1\n\n"
                          "The program goes on running; what you have open stays open.")
        .arg(cause);
}

void installUnhandledErrorReport(const QString &programName, bool quiet)
{
    const auto report = [programName, quiet](std::exception_ptr error) {
        // One flag for all copies of this lambda, including those queued from worker threads. A
        // modal box runs its own event loop, so another error can arrive here while the first box
        // is still open.
        static bool showing = false;
        const QString text = unhandledErrorText(error);
        // A prompt that is set is used even when quiet is true. While one is open, a second error
        // skips this branch and goes to standard error below.
        if (DMUserPrompts::Warning && !showing) {
            // Resets the flag on leaving the scope, also when the prompt itself throws; otherwise
            // later errors would get no box.
            const QScopedValueRollback<bool> busy(showing, true);
            DMUserPrompts::Warning(text);
            return;
        }
        if (quiet || showing) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(programName), qPrintable(text));
            std::fflush(stderr);
            return;
        }
        const QScopedValueRollback<bool> busy(showing, true);
        QMessageBox::warning(QApplication::activeWindow(), QString::fromLatin1(kProductTitle), text);
    };
    setUnhandledErrorHandler([report](std::exception_ptr error) {
        // Events of a worker thread pass here too: the user is told on the
        // GUI thread.
        QCoreApplication *app = QCoreApplication::instance();
        if (app && QThread::currentThread() != app->thread()) {
            // The queued call holds its own copies of report and error, so the exception outlives
            // the worker's handler.
            QMetaObject::invokeMethod(app, [report, error] { report(error); }, Qt::QueuedConnection);
            return;
        }
        report(error);
    });
}

void installUserPrompts()
{
    // The shell's boxes answer by default and write to standard error in an
    // unattended run.
    DMUserPrompts::Confirm = [](const QString &text) {
        // Any answer other than Yes counts as a refusal.
        return askUser(QApplication::activeWindow(), QString::fromLatin1(kProductTitle), text) == QMessageBox::Yes;
    };
    DMUserPrompts::Warning = [](const QString &text) { showWarning(QApplication::activeWindow(), text); };
    DMUserPrompts::OpenDocument = [](const QString &fileName) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
    };
}

} // namespace vx::gui
