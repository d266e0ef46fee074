/*
 * Handles top-level window placement: the window flags for sizable windows and fixed dialogs,
 * centring on a screen, and keeping a window inside its screen's available area. Position and size
 * are kept in App variables as twips, under the keys of a settings::WindowKeys. applyStored reads
 * them back and then calls keepOnScreen, while storePosition and storeSize write them. extraWidth
 * is added to the width on reading and taken off on storing, so the stored width never includes
 * it. followSizeLock either stores the current size or restores the stored one, depending on the
 * lock variable.
 */
#include "Placement.h"

#include "App.h"
#include "Twips.h"
#include "core/data/Settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace placement {

Qt::WindowFlags sizableWindowFlags()
{
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
           | Qt::WindowCloseButtonHint;
}

Qt::WindowFlags fixedDialogFlags()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
           | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
}

// Centres against the whole screen geometry, not the available area, and uses the window's size
// without its frame. For example, a 1920-wide screen and an 800-wide window give x = 560.
void centreOnScreen(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    window->move(area.left() + (area.width() - window->width()) / 2,
                 area.top() + (area.height() - window->height()) / 2);
}

namespace {

// The screen under the frame's centre comes first, so a window moved to another monitor is judged
// there. The result is null only when no screen is found at all.
QScreen* screenOf(const QWidget* window)
{
    if (QScreen* screen = QGuiApplication::screenAt(window->frameGeometry().center()))
        return screen;
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

// The title bar and borders around the window's inside, as far as they are known yet.
QMargins frameOf(const QWidget* window)
{
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

// `size` made no larger than the available area of the window's screen, frame included (and no
// smaller than the window allows).
QSize fittingSize(const QWidget* window, QSize size)
{
    const QScreen* screen = screenOf(window);
    if (!screen)
        return size;
    const QSize room = screen->availableGeometry().size().shrunkBy(frameOf(window));
    // The minimum size is applied last, so it wins over the room. For example, a room of 600 high
    // and a minimum of 700 give 700.
    return size.boundedTo(room).expandedTo(window->minimumSize());
}

} // namespace

void keepOnScreen(QWidget* window)
{
    const QScreen* screen = screenOf(window);
    if (!screen)
        return;
    const QSize size = fittingSize(window, window->size());
    if (size != window->size())
        window->resize(size);
    const QRect area = screen->availableGeometry();
    const QSize outer = size.grownBy(frameOf(window));
    // A window larger than the area still shows its title bar and left edge.
    const int x = std::max(area.left(), std::min(window->x(), area.right() + 1 - outer.width()));
    const int y = std::max(area.top(), std::min(window->y(), area.bottom() + 1 - outer.height()));
    if (QPoint(x, y) != window->pos())
        window->move(x, y);
}

void fixSize(QWidget* window, double widthTwips, double heightTwips)
{
    window->setFixedSize(twips::toPixelsX(widthTwips), twips::toPixelsY(heightTwips));
}

void applyStored(App& app, QWidget* window, const settings::WindowKeys& keys, int extraWidth)
{
    const auto top = app.numberVariable(keys.top());
    const auto left = app.numberVariable(keys.left());
    const auto height = app.numberVariable(keys.height());
    const auto width = app.numberVariable(keys.width());
    QPoint position = window->pos();
    // Each coordinate changes only when its variable exists. A size changes only when it is
    // positive, otherwise the window's current value stays.
    if (top)
        position.setY(twips::toPixelsY(*top));
    if (left)
        position.setX(twips::toPixelsX(*left));
    window->move(position);
    QSize size = window->size();
    if (height && *height > 0)
        size.setHeight(twips::toPixelsY(*height));
    if (width && *width > 0)
        size.setWidth(twips::toPixelsX(*width) + extraWidth);
    window->resize(size);
    // A place stored at another scale or on a larger screen may lie off this one.
    keepOnScreen(window);
}

void storePosition(App& app, QWidget* window, const settings::WindowKeys& keys)
{
    app.PutVariable(keys.top(), settings::numberText(twips::fromPixelsY(window->y())));
    app.PutVariable(keys.left(), settings::numberText(twips::fromPixelsX(window->x())));
}

void storeSize(App& app, QWidget* window, const settings::WindowKeys& keys, int extraWidth)
{
    // This is the inverse of applyStored: extraWidth comes off, so a store followed by a restore
    // gives the same width.
    app.PutVariable(keys.width(), settings::numberText(twips::fromPixelsX(window->width() - extraWidth)));
    app.PutVariable(keys.height(), settings::numberText(twips::fromPixelsY(window->height())));
}

void followSizeLock(App& app, QWidget* window, const settings::WindowKeys& keys, int extraWidth)
{
    // Once the program is Closed, nothing is stored or resized.
    if (app.AppState == ProgramState::Closed)
        return;
    const auto lock = app.numberVariable(keys.lock());
    // Only a lock of exactly 0 stores the current size. A missing lock, or any other value, goes
    // on to restore the stored size, fitted to the screen.
    if (lock && *lock == 0) {
        storeSize(app, window, keys, extraWidth);
        return;
    }
    const auto width = app.numberVariable(keys.width());
    const auto height = app.numberVariable(keys.height());
    // A missing or non-positive stored size leaves the window as it is.
    if (!width || !height || *width <= 0 || *height <= 0)
        return;
    const QSize stored = fittingSize(window, QSize(twips::toPixelsX(*width) + extraWidth, twips::toPixelsY(*height)));
    if (window->size() != stored)
        window->resize(stored);
}

} // namespace placement
