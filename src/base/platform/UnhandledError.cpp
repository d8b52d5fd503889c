/*
 * Routes exceptions to one process-wide handler, or to a warning when none is set; the handler is
 * shared between threads under a mutex.
 */
#include "platform/UnhandledError.h"

#include "platform/Errors.h"

#include <QDebug>
#include <QMutex>

namespace vx {

namespace {
QMutex g_mutex;
UnhandledErrorHandler g_handler;
} // namespace

void setUnhandledErrorHandler(UnhandledErrorHandler handler)
{
    QMutexLocker lock(&g_mutex);
    g_handler = std::move(handler);
}

void reportUnhandledError(std::exception_ptr error)
{
    // error must not be null, as rethrow_exception requires. This first rethrow only sorts out
    // SilentAbort.
    try {
        std::rethrow_exception(error);
    } catch (const SilentAbort &) {
        return;
    } catch (...) {
    }
    UnhandledErrorHandler handler;
    {
        // The copy lets the handler run without the lock, so it may install another handler or
        // report an error itself without a deadlock.
        QMutexLocker lock(&g_mutex);
        handler = g_handler;
    }
    if (handler) {
        try {
            handler(error);
        } catch (...) {
            qWarning("error handler failed");
        }
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const Error &e) {
        qWarning().noquote() << e.message();
    } catch (const std::exception &e) {
        qWarning("%s", e.what());
    } catch (...) {
        qWarning("unknown error");
    }
}

void runGuarded(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (...) {
        reportUnhandledError(std::current_exception());
    }
}

} // namespace vx
