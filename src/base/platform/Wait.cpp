#include "platform/Wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace vx {

namespace {
constexpr int kStepMs = 50;
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs,
               const std::function<void()> &cancelCheck)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // Wakes the blocking event wait at least every step.
    QTimer tick;
    const bool withLoop = QCoreApplication::instance() && QThread::currentThread()->eventDispatcher();
    if (withLoop) {
        // A wait shorter than a step ends on time rather than at the next step.
        tick.setInterval(timeoutMs >= 0 ? std::clamp(timeoutMs, 1, kStepMs) : kStepMs);
        tick.start();
    }
    for (;;) {
        if (withLoop)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (done && done())
            return true;
        if (cancelCheck)
            cancelCheck();
        if (timeoutMs >= 0 && elapsed.elapsed() >= timeoutMs)
            return false;
        if (withLoop)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        else
            QThread::msleep(kStepMs);
    }
}

void pumpFor(int ms, const std::function<void()> &cancelCheck)
{
    waitUntil({}, ms, cancelCheck);
}

} // namespace vx
