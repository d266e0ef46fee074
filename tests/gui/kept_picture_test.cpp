// Controls drawn from a picture kept per look show what the style draws for the plain control, in
// every state they are shown in, and a change of state shows at once.

#include "gui/KeptPicture.h"

#include <QApplication>
#include <QImage>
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
