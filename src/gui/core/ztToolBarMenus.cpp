/*
 * Builds a tool button around an existing action and menu and keeps its looks in step with the
 * bar. The bar becomes its parent; the menu's ownership does not pass to the button.
 */
#include "core/ztToolBarMenus.h"

#include <QMenu>
#include <QToolBar>
#include <QToolButton>

QToolButton *AddDropDownButton(QToolBar *ABar, QAction *AMain, QMenu *AMenu, bool AInstant)
{
    auto *button = new QToolButton(ABar);
    button->setDefaultAction(AMain);
    button->setMenu(AMenu);
    button->setPopupMode(AInstant ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
    // The signals below report later changes only.
    button->setToolButtonStyle(ABar->toolButtonStyle());
    button->setIconSize(ABar->iconSize());
    // A widget in a tool bar does not follow the bar's looks by itself.
    QObject::connect(ABar, &QToolBar::toolButtonStyleChanged, button, &QToolButton::setToolButtonStyle);
    QObject::connect(ABar, &QToolBar::iconSizeChanged, button, &QToolButton::setIconSize);
    ABar->addWidget(button);
    return button;
}
