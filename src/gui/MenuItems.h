#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QString>

// Menus of the windows built alike: named as users' scripts and the tests find them.
namespace menuitems {

// A menu bar's items are laid out again only when a change can move them (their captions,
// icons, fonts, visibility): enabling or disabling an item, or a menu, repaints it alone.
void keepItemPlaces(QMenuBar* bar);

// A menu `caption` on `bar`, its menu and its action named `name` ("mFile").
inline QMenu* addMenu(QMenuBar* bar, const QString& name, const QString& caption)
{
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    return menu;
}

// An item `caption` of `menu`, its action named `name`.
inline QAction* addItem(QMenu* menu, const QString& name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    return action;
}

// The same item, running `handler` of `window`.
template <class Window, class Handler>
QAction* addItem(QMenu* menu, Window* window, const QString& name, const QString& caption, Handler handler)
{
    QAction* action = addItem(menu, name, caption);
    QObject::connect(action, &QAction::triggered, window, handler);
    return action;
}

} // namespace menuitems
