/*
 * Keeps a list of the living views and delivers posted messages to them. A view joins the list
 * when constructed and leaves it when destroyed; a posted message waits in Qt's event queue until
 * event() unpacks it into a WindowMessage call.
 */
#include "core/ztBaseForm.h"

#include <QCoreApplication>

namespace {
QList<TZTCustomForm *> &views()
{
    static QList<TZTCustomForm *> list;
    return list;
}

bool isWindowMessage(int type)
{
    return type == WM_DEFERREDSTART || type == WM_ANALYSISCONTROL || type == WM_CANCELTASK;
}
} // namespace

void PostWindowMessage(QObject *target, int msg, qintptr wParam, qintptr lParam)
{
    // The event queue takes ownership of the event. A null target, such as a cleared guarded
    // pointer, drops the message.
    if (target)
        QCoreApplication::postEvent(target, new TWindowMessageEvent(msg, wParam, lParam));
}

TZTCustomForm::TZTCustomForm(QWidget *parent) : QWidget(parent)
{
    // Borderless, filling its parent once docked; hidden until the main window shows it.
    setWindowFlags(parent ? Qt::Widget : Qt::Widget | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_AlwaysShowToolTips);
    hide();
    views().append(this);
}

TZTCustomForm::~TZTCustomForm()
{
    views().removeAll(this);
}

QList<TZTCustomForm *> TZTCustomForm::AllViews()
{
    return views();
}

void TZTCustomForm::FreeView(TZTCustomForm *view)
{
    if (!view)
        return;
    if (!view->m_settingsSaved) {
        // Set before the call, so a nested FreeView does not save again.
        view->m_settingsSaved = true;
        view->SaveSettings();
    }
    delete view;
}

bool TZTCustomForm::event(QEvent *e)
{
    if (isWindowMessage(int(e->type()))) {
        // The cast relies on these event types being posted only as TWindowMessageEvent.
        auto *m = static_cast<TWindowMessageEvent *>(e);
        WindowMessage(m->Msg(), m->WParam, m->LParam);
        return true;
    }
    return QWidget::event(e);
}
