/*
 * Waits by running Qt's event loop in short slices until a condition holds or the time is up;
 * pumpFor is the same wait with a condition that stays false.
 */
#include "web/BrowserWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace vx::web {

namespace {
int g_timeoutSeconds = 90;
bool g_unattended = false;

void pumpStep(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

bool pumpUntil(const std::function<bool()> &pred, int timeoutMs,
               const std::function<void()> &cancel)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QCoreApplication::processEvents();
        if (cancel)
            cancel();
        // Tested before the clock, so even a limit of 0 gives the condition one chance.
        if (pred())
            return true;
        if (clock.elapsed() >= timeoutMs)
            return false;
        // The last slice shrinks to the time left: 120 ms runs as about 50, 50 and 20.
        pumpStep(int(qMin<qint64>(50, timeoutMs - clock.elapsed())));
    }
}

void pumpFor(int ms, const std::function<void()> &cancel)
{
    pumpUntil([] { return false; }, ms, cancel);
}

int browserTimeoutMs() { return g_timeoutSeconds * 1000; }
bool unattendedRun() { return g_unattended; }
void setBrowserTimeoutSeconds(int seconds) { g_timeoutSeconds = seconds; }
void setUnattendedRun(bool on) { g_unattended = on; }

} // namespace vx::web
