/*
 * Converts between twips and pixels using the primary screen's logical dots per inch. When there
 * is no screen, it uses 96.
 */
#include "Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace twips {

namespace {

QScreen* screen()
{
    return QGuiApplication::primaryScreen();
}

} // namespace

double dpiX()
{
    QScreen* s = screen();
    return s ? s->logicalDotsPerInchX() : 96.0;
}

double dpiY()
{
    QScreen* s = screen();
    return s ? s->logicalDotsPerInchY() : 96.0;
}

int toPixelsX(double twips)
{
    // The result is rounded to the nearest pixel, with halves going away from zero. A round trip
    // through fromPixelsX can therefore move a value by one.
    return int(std::lround(twips * dpiX() / kPerInch));
}

int toPixelsY(double twips)
{
    return int(std::lround(twips * dpiY() / kPerInch));
}

int fromPixelsX(int pixels)
{
    return int(std::lround(pixels * kPerInch / dpiX()));
}

int fromPixelsY(int pixels)
{
    return int(std::lround(pixels * kPerInch / dpiY()));
}

QRect toPixels(double left, double top, double width, double height)
{
    // Each edge is converted on its own, so the right edge may differ by a pixel from
    // toPixelsX(left + width).
    return QRect(toPixelsX(left), toPixelsY(top), toPixelsX(width), toPixelsY(height));
}

} // namespace twips
