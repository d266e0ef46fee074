#pragma once

#include "core/data/SlotKeys.h"

#include <QString>
#include <Qt>

class App;
class QScrollArea;
class QWidget;

// Where windows stand and how large they are. Four windows keep their placement in the settings
// store of the open data file, under the keys of the window (settings::WindowKeys): top, left,
// width and height in twips.
namespace placement {

// Title bar with close box, sizing border, no minimise or maximise button.
Qt::WindowFlags sizableWindowFlags();
// The same for the dialogs that keep one size.
Qt::WindowFlags fixedDialogFlags();

// Centres the window on its screen: left = (screen width - window width) / 2, top likewise.
void centreOnScreen(QWidget* window);

// Gives the window its designed size in twips and keeps the user from changing it.
void fixSize(QWidget* window, double widthTwips, double heightTwips);

// Moves the window, and shrinks it if need be, so that it lies within the available area of its
// screen (the screen under its centre, else its own or the primary screen).
void keepOnScreen(QWidget* window);

// Moves and shrinks the window as keepOnScreen does, for a window about to be shown: its title bar
// and borders, not known before the window system frames it, are taken to be of the usual size.
// A window whose layout needs more room than the area keeps its layout's minimum size; the parts of
// such windows that can grow long scroll (see scrolling).
void fitToScreen(QWidget* window);

// Every window and dialog of the program, Qt's own dialogs too, is fitted to the screen as it is
// shown (fitToScreen). Called once by the application object; later calls do nothing.
void fitEveryWindow();

// A scroll area without a frame around `body`, for the part of a window that scrolls when the
// screen is too small for all of it; its scroll bars show only then.
QScrollArea* scrolling(QWidget* body, QWidget* parent);

// Applies the stored top, left, height and width, in that order, then keeps the window on the
// screen. A value that has no row or does not read as a number leaves that part of the placement
// as it is. `extraWidth` pixels are added to the stored width (room the window makes beyond its
// stored layout); they are never stored.
void applyStored(App& app, QWidget* window, const settings::WindowKeys& keys, int extraWidth = 0);

// Stores the window's top and left, or its width (less `extraWidth` pixels) and height.
void storePosition(App& app, QWidget* window, const settings::WindowKeys& keys);
void storeSize(App& app, QWidget* window, const settings::WindowKeys& keys, int extraWidth = 0);

// Resize handler of a record window: unlocked (the lock setting reads as the number 0), the new
// size is stored; otherwise the stored size is given back (as much of it as the screen holds),
// which undoes the user's change. Does nothing while no data file is open.
void followSizeLock(App& app, QWidget* window, const settings::WindowKeys& keys, int extraWidth = 0);

} // namespace placement
