#pragma once
// Queued calls to another thread whose hand-over a thread checker can see.
// Qt's event queue is not built for such checkers, so the poster holds one
// process-wide mutex while posting and the call takes it before it touches
// anything it carries.
#include <QMetaObject>
#include <QObject>

#include <mutex>
#include <utility>

namespace vx {

std::mutex &handOverMutex();

// Runs fn on context's thread from its event loop.
template <class F>
void postCall(QObject *context, F &&fn)
{
    std::lock_guard lock(handOverMutex());
    QMetaObject::invokeMethod(
        context,
        [f = std::forward<F>(fn)]() mutable {
            { std::lock_guard seen(handOverMutex()); }
            f();
        },
        Qt::QueuedConnection);
}

} // namespace vx
