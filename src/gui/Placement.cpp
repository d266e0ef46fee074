#include "Placement.h"

#include "App.h"
#include "Twips.h"
#include "core/data/Settings.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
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

// The frame of a window about to be shown: as known, else a title bar and borders of the usual
// size where the window system draws them (the offscreen and minimal platforms draw none).
QMargins expectedFrameOf(const QWidget* window)
{
    const QMargins known = frameOf(window);
    if (!known.isNull() || window->testAttribute(Qt::WA_WState_Visible))
        return known;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return known;
    const int border = 4;
    const int titleBar = std::max(window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window),
                                  QFontMetrics(window->font()).height() * 2);
    return QMargins(border, titleBar + border, border, border);
}

// `size` made no larger than the available area of the window's screen, frame included (and no
// smaller than the window allows).
QSize fittingSize(const QWidget* window, QSize size, const QMargins& frame)
{
    const QScreen* screen = screenOf(window);
    if (!screen)
        return size;
    const QSize room = screen->availableGeometry().size().shrunkBy(frame);
    return size.boundedTo(room).expandedTo(window->minimumSize());
}

QSize fittingSize(const QWidget* window, QSize size)
{
    return fittingSize(window, size, frameOf(window));
}

void fitWithFrame(QWidget* window, const QMargins& frame)
{
    const QScreen* screen = screenOf(window);
    if (!screen)
        return;
    const QSize size = fittingSize(window, window->size(), frame);
    if (size != window->size())
        window->resize(size);
    const QRect area = screen->availableGeometry();
    const QSize outer = size.grownBy(frame);
    // A window larger than the area still shows its title bar and left edge.
    const int x = std::max(area.left(), std::min(window->x(), area.right() + 1 - outer.width()));
    const int y = std::max(area.top(), std::min(window->y(), area.bottom() + 1 - outer.height()));
    if (QPoint(x, y) != window->pos())
        window->move(x, y);
}

// Fits each window of the program as it is shown; popups, tooltips and the like place themselves.
class ScreenFit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const Qt::WindowType type = widget->windowType();
            if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet))
                fitToScreen(widget);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void keepOnScreen(QWidget* window)
{
    fitWithFrame(window, frameOf(window));
}

void fitToScreen(QWidget* window)
{
    fitWithFrame(window, expectedFrameOf(window));
}

void fitEveryWindow()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    qApp->installEventFilter(new ScreenFit(qApp));
}

QScrollArea* scrolling(QWidget* body, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(body);
    // As large as the body wants where the screen has the room, so that nothing scrolls then.
    area->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    return area;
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
    app.PutVariable(keys.width(), settings::numberText(twips::fromPixelsX(window->width() - extraWidth)));
    app.PutVariable(keys.height(), settings::numberText(twips::fromPixelsY(window->height())));
}

void followSizeLock(App& app, QWidget* window, const settings::WindowKeys& keys, int extraWidth)
{
    if (app.AppState == ProgramState::Closed)
        return;
    const auto lock = app.numberVariable(keys.lock());
    if (lock && *lock == 0) {
        storeSize(app, window, keys, extraWidth);
        return;
    }
    const auto width = app.numberVariable(keys.width());
    const auto height = app.numberVariable(keys.height());
    if (!width || !height || *width <= 0 || *height <= 0)
        return;
    const QSize stored = fittingSize(window, QSize(twips::toPixelsX(*width) + extraWidth, twips::toPixelsY(*height)));
    if (window->size() != stored)
        window->resize(stored);
}

} // namespace placement
