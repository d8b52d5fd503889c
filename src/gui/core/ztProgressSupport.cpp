#include "core/ztProgressSupport.h"

#include "core/FormPlacement.h"
#include "core/ztMainFormIntf.h"
#include "platform/Rounding.h"

#include <QApplication>
#include <QProgressBar>
#include <QWidget>
#include <QWindow>

namespace vx::gui {

std::optional<int> progressPercent(int APos, int AMax)
{
    const double divisor = double(AMax) + 1;
    if (divisor <= 0)
        return std::nullopt;
    return int(qBound(qint64(0), vx::roundHalfEven(double(APos) * 100 / divisor), qint64(100)));
}

void advanceBar(QProgressBar *ABar, int APercent)
{
    if (APercent >= ABar->value())
        ABar->setValue(APercent);
}

namespace {
// The window the user works in (a wizard or dialog over the main window), else
// the main window.
QWidget *overWindow(const QWidget *AWindow)
{
    if (QWidget *active = QApplication::activeWindow(); active && active != AWindow)
        return active;
    return frmMain ? frmMain->Window() : nullptr;
}
} // namespace

void showOverMainWindow(QWidget *AWindow, QWidget *AOver)
{
    QWidget *over = AOver ? AOver->window() : overWindow(AWindow);
    AWindow->winId(); // the native window must exist to take a transient parent
    if (over && AWindow->windowHandle() && over->windowHandle())
        AWindow->windowHandle()->setTransientParent(over->windowHandle());
    CentreWindow(AWindow, over);
    AWindow->show();
    AWindow->raise();
    AWindow->activateWindow();
}

void enableMainWindow(bool AEnabled)
{
    if (QWidget *main = frmMain ? frmMain->Window() : nullptr)
        main->setEnabled(AEnabled);
}

} // namespace vx::gui
