#pragma once

#include <QIcon>

#include <functional>

// The program's icon (the window icon of every window, the picture of the About box). Its image is
// read only when a pixmap of it is first needed: a platform that shows no window icons never
// decodes it, and the others do so when the first window is made, not before.
QIcon programIcon();

// An icon that `make` makes when it is first drawn or asked for its sizes, not before.
QIcon deferredIcon(std::function<QIcon()> make);
