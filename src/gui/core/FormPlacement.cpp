#include "core/FormPlacement.h"

#include "core/ztUtils.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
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
    const vx::FormPlacement p = vx::ClampFormPlacement(vx::ReadFormPlacement(Section, current), screenAreas());
    Form->setWindowState(Form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    Form->move(p.normal.topLeft());
    Form->resize(p.normal.size());
    if (p.showCmd == 2)
        Form->setWindowState(Form->windowState() | Qt::WindowMaximized);
}
