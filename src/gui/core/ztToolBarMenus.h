#pragma once
// A tool-bar button that runs its action when clicked and opens a menu from
// its arrow. The menu may hold the button's own action: it is tied to the
// button, never set as the action's sub-menu, since an action inside its own
// sub-menu sends Qt's shortcut matching round in circles until it crashes.
class QAction;
class QMenu;
class QToolBar;
class QToolButton;

// Appends the button to ABar. AInstant: the whole button opens the menu.
QToolButton *AddDropDownButton(QToolBar *ABar, QAction *AMain, QMenu *AMenu, bool AInstant = false);
