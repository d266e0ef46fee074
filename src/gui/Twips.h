#pragma once

#include <QRect>

// Positions and sizes of the program are kept in twips (1440 to the inch) and converted with the
// screen's logical resolution, so a stored layout keeps its proportions on any screen.
namespace twips {

constexpr double kPerInch = 1440.0;

double dpiX();
double dpiY();

int toPixelsX(double twips);
int toPixelsY(double twips);
int fromPixelsX(int pixels);
int fromPixelsY(int pixels);

// A rectangle given as left, top, width, height in twips.
QRect toPixels(double left, double top, double width, double height);

} // namespace twips
