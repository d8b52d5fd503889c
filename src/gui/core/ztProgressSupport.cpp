#include "core/ztProgressSupport.h"

#include "core/ztMainFormIntf.h"
#include "platform/Rounding.h"

#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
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

void showOverMainWindow(QWidget *AWindow, QWidget *AOver)
{
    QWidget *main = AOver ? AOver : frmMain ? frmMain->Window() : nullptr;
    AWindow->winId(); // the native window must exist to take a transient parent
    if (main && AWindow->windowHandle() && main->window()->windowHandle())
        AWindow->windowHandle()->setTransientParent(main->window()->windowHandle());
    QScreen *screen = main ? main->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = AWindow->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        AWindow->move(frame.topLeft());
    }
    AWindow->show();
    AWindow->raise();
}

void enableMainWindow(bool AEnabled)
{
    if (QWidget *main = frmMain ? frmMain->Window() : nullptr)
        main->setEnabled(AEnabled);
}

} // namespace vx::gui
