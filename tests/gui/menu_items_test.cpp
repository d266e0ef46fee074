// A menu bar whose items are laid out again only when a change can move them: it still shows every
// change of its items, their enabled state included.

#include "gui/MenuItems.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window with the record windows' kind of bar: three menus and an item of the bar itself.
struct BarWindow {
    explicit BarWindow(bool kept)
    {
        QMenuBar* bar = window.menuBar();
        if (kept)
            menuitems::keepItemPlaces(bar);
        for (const char* caption : {"&File", "&Reports", "&Query"})
            menus << menuitems::addMenu(bar, QStringLiteral("m%1").arg(menus.size()), QString::fromLatin1(caption));
        item = bar->addAction(QStringLiteral("&Window"));
        window.resize(400, 120);
        window.show();
    }
    QMenuBar* bar() { return window.menuBar(); }
    // The bar as painted on the screen (not drawn afresh, as grab() would): a change that is
    // not repainted shows.
    QImage drawn()
    {
        QApplication::processEvents();
        const QRect place = bar()->geometry();
        return window.screen()
            ->grabWindow(window.winId(), place.x(), place.y(), place.width(), place.height())
            .toImage();
    }

    QMainWindow window;
    QList<QMenu*> menus;
    QAction* item = nullptr;
};

} // namespace

TEST(MenuItems, ABarThatKeepsItsItemPlacesShowsEveryChangeOfItsItems)
{
    BarWindow kept(true);
    BarWindow plain(false);
    auto expectAlike = [&](const char* what) {
        SCOPED_TRACE(what);
        for (QAction* action : plain.bar()->actions()) {
            const int i = int(plain.bar()->actions().indexOf(action));
            EXPECT_EQ(kept.bar()->actionGeometry(kept.bar()->actions().at(i)), plain.bar()->actionGeometry(action))
                << i;
        }
        EXPECT_EQ(kept.drawn(), plain.drawn());
    };
    expectAlike("as built");

    // The window disabled as a whole: its menus, and so their items, are disabled with it.
    for (BarWindow* w : {&kept, &plain})
        w->window.setEnabled(false);
    ASSERT_FALSE(kept.menus[1]->menuAction()->isEnabled());
    expectAlike("window disabled");
    for (BarWindow* w : {&kept, &plain})
        w->window.setEnabled(true);
    expectAlike("window enabled again");

    // An item of the bar disabled alone is greyed, the others stay where they were.
    const QRect before = kept.bar()->actionGeometry(kept.item);
    for (BarWindow* w : {&kept, &plain})
        w->item->setEnabled(false);
    EXPECT_EQ(kept.bar()->actionGeometry(kept.item), before);
    expectAlike("item disabled");

    // Changes that move the items still lay the bar out again: a longer caption, a hidden menu.
    for (BarWindow* w : {&kept, &plain})
        w->menus[0]->setTitle(QStringLiteral("&File and more"));
    EXPECT_GT(kept.bar()->actionGeometry(kept.item).x(), before.x());
    expectAlike("longer caption");
    for (BarWindow* w : {&kept, &plain})
        w->menus[1]->menuAction()->setVisible(false);
    expectAlike("menu hidden");
    for (BarWindow* w : {&kept, &plain}) {
        w->menus[1]->menuAction()->setVisible(true);
        w->item->setEnabled(true);
    }
    expectAlike("all back");
}
