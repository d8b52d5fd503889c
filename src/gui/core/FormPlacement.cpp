/*
 * Captures a window's state and rectangle into a settings section and puts them back later.
 * Loading clamps what it reads to the screens present now, then applies size, position and
 * maximized state in that order. A window with no stored position is centred instead.
 */
#include "core/FormPlacement.h"

#include "core/ztUtils.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
// Minimized is tested first, so a window that is both minimized and maximized gives 1, not 2.
int showCmdOf(const QWidget *form)
{
    if (form->isMinimized())
        return 1;
    if (form->isMaximized())
        return 2;
    return 0;
}

QList<vx::ScreenArea> screenAreas()
{
    QList<vx::ScreenArea> areas;
    // The primary screen first: it takes a window that belongs nowhere.
    QList<QScreen *> screens = QGuiApplication::screens();
    if (QScreen *primary = QGuiApplication::primaryScreen()) {
        screens.removeAll(primary);
        screens.prepend(primary);
    }
    for (const QScreen *s : std::as_const(screens))
        areas.append({s->geometry(), s->availableGeometry()});
    return areas;
}
} // namespace

void CentreWindow(QWidget *Form, const QWidget *Over)
{
    QRect area;
    if (Over && Over->window()->isVisible())
        area = Over->window()->frameGeometry();
    else if (const QScreen *screen = Form->screen() ? Form->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isEmpty())
        return;
    // The frame includes title bar and borders, and move() places the frame's corner. An 800 x 600
    // frame on a 1920 x 1040 area at 0,0 lands at 560,220.
    QRect frame = Form->frameGeometry();
    frame.moveCenter(area.center());
    Form->move(frame.topLeft());
}

void SaveFormPlacement(QWidget *Form, const QString &Section)
{
    vx::FormPlacement p;
    p.showCmd = showCmdOf(Form);
    p.normal = QRect(Form->pos(), Form->size());
    vx::WriteFormPlacement(Section, p);
}

void LoadFormPlacement(QWidget *Form, const QString &Section)
{
    vx::FormPlacement current;
    current.showCmd = showCmdOf(Form);
    current.normal = QRect(Form->pos(), Form->size());
    const bool stored = vx::HasFormPosition(Section);
    const vx::FormPlacement p = vx::ClampFormPlacement(vx::ReadFormPlacement(Section, current), screenAreas());
    Form->setWindowState(Form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    Form->resize(p.normal.size());
    if (stored)
        Form->move(p.normal.topLeft());
    else
        CentreWindow(Form, Form->parentWidget()); // its own untouched position is the corner
    // Maximized last, once the normal rectangle is in place. A showCmd of 1 is not acted on, so
    // the window does not open minimized.
    if (p.showCmd == 2)
        Form->setWindowState(Form->windowState() | Qt::WindowMaximized);
}
