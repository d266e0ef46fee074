// Controls drawn from a picture kept per look show what the style draws for the plain control, in
// every state the record windows show them in, and a change of state shows at once.

#include "gui/KeptPicture.h"
#include "gui/MenuItems.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QPixmapCache>
#include <QScreen>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// A control as painted into its window on the screen (not drawn afresh, as grab() would), so that
// a change that is not repainted shows.
QImage onScreen(QWidget* widget)
{
    QApplication::processEvents();
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    return widget->window()
        ->screen()
        ->grabWindow(widget->window()->winId(), at.x(), at.y(), widget->width(), widget->height())
        .toImage();
}

} // namespace

TEST(KeptPicture, AButtonShowsWhatTheStyleDrawsForAPlainButton)
{
    QWidget window;
    auto* plain = new QPushButton(QStringLiteral("&Add"), &window);
    auto* kept = new keptpicture::Button(QStringLiteral("&Add"), &window);
    plain->setGeometry(10, 10, 41, 25);
    kept->setGeometry(10, 50, 41, 25);
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    auto both = [&](const std::function<void(QPushButton*)>& change) {
        change(plain);
        change(kept);
    };
    const struct {
        const char* name;
        std::function<void(QPushButton*)> change;
    } steps[] = {
        {"as built", [](QPushButton*) {}},
        {"disabled", [](QPushButton* b) { b->setEnabled(false); }},
        {"enabled again", [](QPushButton* b) { b->setEnabled(true); }},
        {"other caption", [](QPushButton* b) { b->setText(QStringLiteral("&Cancel")); }},
        {"pressed", [](QPushButton* b) { b->setDown(true); }},
        {"released", [](QPushButton* b) { b->setDown(false); }},
        {"default", [](QPushButton* b) { b->setDefault(true); }},
        {"wider", [](QPushButton* b) { b->resize(60, 25); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        both(step.change);
        // Twice: the first paint makes the picture, the second is copied from it.
        for (int paint = 0; paint < 2; ++paint) {
            EXPECT_EQ(onScreen(kept), onScreen(plain));
            kept->update();
            plain->update();
        }
    }
    // The focus frame, each grabbed while it has the focus.
    plain->setFocus();
    const QImage focused = onScreen(plain);
    kept->setFocus();
    EXPECT_EQ(onScreen(kept), focused);
    // Cleared pictures are made again.
    QPixmapCache::clear();
    kept->update();
    EXPECT_EQ(onScreen(kept), focused);
}

TEST(KeptPicture, AMenuBarShowsWhatAPlainMenuBarDraws)
{
    QMainWindow plain;
    QMainWindow kept;
    kept.setMenuBar(new keptpicture::MenuBar(&kept));
    QList<QMenu*> menus[2];
    QAction* items[2];
    int w = 0;
    for (QMainWindow* window : {&plain, &kept}) {
        for (const char* caption : {"&File", "&Reports", "&Query"})
            menus[w] << menuitems::addMenu(window->menuBar(), QStringLiteral("m%1").arg(menus[w].size()),
                                           QString::fromLatin1(caption));
        items[w] = window->menuBar()->addAction(QStringLiteral("&Window"));
        window->resize(400, 120);
        window->show();
        ++w;
    }
    const struct {
        const char* name;
        std::function<void(QMainWindow*, QList<QMenu*>&, QAction*)> change;
    } steps[] = {
        {"as built", [](QMainWindow*, QList<QMenu*>&, QAction*) {}},
        {"window disabled", [](QMainWindow* m, QList<QMenu*>&, QAction*) { m->setEnabled(false); }},
        {"window enabled", [](QMainWindow* m, QList<QMenu*>&, QAction*) { m->setEnabled(true); }},
        {"item disabled", [](QMainWindow*, QList<QMenu*>&, QAction* a) { a->setEnabled(false); }},
        {"longer caption", [](QMainWindow*, QList<QMenu*>& m, QAction*) { m[0]->setTitle("&File and more"); }},
        {"menu hidden", [](QMainWindow*, QList<QMenu*>& m, QAction*) { m[1]->menuAction()->setVisible(false); }},
        {"active item",
         [](QMainWindow* m, QList<QMenu*>&, QAction* a) {
             a->setEnabled(true);
             m->menuBar()->setActiveAction(a);
         }},
        {"narrow", [](QMainWindow* m, QList<QMenu*>&, QAction*) { m->resize(80, 120); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(&plain, menus[0], items[0]);
        step.change(&kept, menus[1], items[1]);
        EXPECT_EQ(onScreen(kept.menuBar()), onScreen(plain.menuBar()));
    }
}

// The index panels' scroll bar, whose picture is kept by the slider's place: every value of a long
// list shows the slider where a plain bar shows it, at the ends too, and disabled.
TEST(KeptPicture, AScrollBarShowsItsSliderWhereAPlainScrollBarDoes)
{
    QWidget window;
    auto* plain = new QScrollBar(Qt::Vertical, &window);
    auto* kept = new keptpicture::ScrollBar(Qt::Vertical, &window);
    for (QScrollBar* bar : {plain, static_cast<QScrollBar*>(kept)}) {
        bar->resize(16, 91);
        bar->setAutoFillBackground(true);
        bar->setRange(0, 100000);
        bar->setPageStep(5);
    }
    plain->move(10, 10);
    kept->move(40, 10);
    window.resize(100, 120);
    window.show();
    // Values spread over the list, each shown twice (the second time from the kept picture).
    QList<int> values{0, 1, 2, 99999, 100000, 50000};
    for (int value = 0; value <= 100000; value += 3331)
        values << value << value + 1;
    for (const bool enabled : {true, false}) {
        for (QScrollBar* bar : {plain, static_cast<QScrollBar*>(kept)})
            bar->setEnabled(enabled);
        for (const int value : values) {
            SCOPED_TRACE(value);
            plain->setValue(value);
            kept->setValue(value);
            ASSERT_EQ(onScreen(kept), onScreen(plain)) << (enabled ? "enabled" : "disabled");
        }
    }
    // A shorter list: the slider grows.
    for (QScrollBar* bar : {plain, static_cast<QScrollBar*>(kept)}) {
        bar->setEnabled(true);
        bar->setRange(0, 7);
        bar->setValue(3);
    }
    EXPECT_EQ(onScreen(kept), onScreen(plain));
}
