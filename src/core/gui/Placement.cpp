#include "Placement.h"

#include "App.h"
#include "Twips.h"
#include "core/data/Settings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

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

void fixSize(QWidget* window, double widthTwips, double heightTwips)
{
    window->setFixedSize(twips::toPixelsX(widthTwips), twips::toPixelsY(heightTwips));
}

void applyStored(App& app, QWidget* window, const QString& prefix)
{
    const auto top = app.numberVariable(prefix + QStringLiteral("top"));
    const auto left = app.numberVariable(prefix + QStringLiteral("left"));
    const auto height = app.numberVariable(prefix + QStringLiteral("height"));
    const auto width = app.numberVariable(prefix + QStringLiteral("width"));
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
        size.setWidth(twips::toPixelsX(*width));
    window->resize(size);
}

void storePosition(App& app, QWidget* window, const QString& prefix)
{
    app.PutVariable(prefix + QStringLiteral("top"), settings::numberText(twips::fromPixelsY(window->y())));
    app.PutVariable(prefix + QStringLiteral("left"), settings::numberText(twips::fromPixelsX(window->x())));
}

void storeSize(App& app, QWidget* window, const QString& prefix)
{
    app.PutVariable(prefix + QStringLiteral("width"), settings::numberText(twips::fromPixelsX(window->width())));
    app.PutVariable(prefix + QStringLiteral("height"), settings::numberText(twips::fromPixelsY(window->height())));
}

void followSizeLock(App& app, QWidget* window, const QString& prefix)
{
    if (app.AppState == QLatin1String("CLOSED"))
        return;
    const auto lock = app.numberVariable(prefix + QStringLiteral("lock"));
    if (lock && *lock == 0) {
        storeSize(app, window, prefix);
        return;
    }
    const auto width = app.numberVariable(prefix + QStringLiteral("width"));
    const auto height = app.numberVariable(prefix + QStringLiteral("height"));
    if (!width || !height || *width <= 0 || *height <= 0)
        return;
    const QSize stored(twips::toPixelsX(*width), twips::toPixelsY(*height));
    if (window->size() != stored)
        window->resize(stored);
}

} // namespace placement
