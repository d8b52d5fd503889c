#pragma once
// Queued calls to another thread whose hand-over a thread checker can see.
// Qt's event queue is not built for such checkers, so the poster holds one
// process-wide mutex while posting and the call takes it before it touches
// anything it carries.
#include <QMetaObject>
#include <QObject>

#include <functional>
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

// Runs fn on context's thread and waits until it has run: the blocking
// queued call of a worker thread. False when fn never ran: context was
// deleted first, or stop() (checked every 10 ms while fn is still queued)
// turned true, so a GUI thread that waits for the worker cannot deadlock
// with it. Never call it on context's own thread.
bool callAndWait(QObject *context, const std::function<void()> &fn, const std::function<bool()> &stop);

} // namespace vx
