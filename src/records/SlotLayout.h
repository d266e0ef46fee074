#pragma once

#include "core/data/SlotKeys.h"
#include "core/engine/Value.h"

#include <QFont>
#include <QList>
#include <QString>

#include <functional>

class App;
class IndexPanel;
class QLabel;
class QWidget;

// Laying out a record window from its field slots. Slot n shows field f<n> in label Label1(n) and
// field box Text1(n); its label, visibility, width (in characters), top and left are settings
// under the window's keys (settings::SlotKeys::site() or bird()). Positions are in twips.
namespace slotlayout {

using Settings = settings::Reader;

// The font of the record windows, in which the widths of field boxes are measured. The stored
// layouts place a box of 24 characters 3800 twips from the left of a window 6195 twips wide,
// which suits digits of at most 96 twips; so the font is the desktop's font at the largest size
// from 9 points down to 7 whose digit "6" is no wider than that.
QFont recordFont();
// The font of the slot labels, a little larger than the window's.
QFont labelFont(const QFont& windowFont);

// The width in pixels of a field box `characters` wide: that many digits "6" plus one, measured in
// `font`.
int boxWidth(const QFont& font, int characters);

// The label's distance to the left of its box, in twips: the right-aligned label ends 60 twips
// before the box.
constexpr int kLabelOffset = 1350;
constexpr int kLabelWidth = 1290;
constexpr int kLabelHeight = 240;

// Places the label of `box` in the room left of the box that no control in `others` takes (a
// label is never drawn under another control), right-aligned against the box as designed. A
// caption too long for that room is set in a smaller font (down to 7 points), then over two
// lines; what still does not fit shows its whole text as a tool tip.
void fitLabel(QLabel* label, const QWidget* box, const QList<const QWidget*>& others, const QFont& labelFont);

// The most room a window makes for its labels, in twips.
constexpr int kLabelRoomLimit = 4000;
// How many pixels the field boxes (with their labels) must move right so that every shown label
// reads on one line in the label font, or at 8 points where that font is larger, beside the
// controls in `fixed` (the frames, which stay where they are). A label with another box beside it
// in its band gains nothing from the move and is left to fitLabel. At most kLabelRoomLimit.
int labelRoomNeeded(const QList<QLabel*>& labels, const QList<QWidget*>& boxes, const QList<const QWidget*>& fixed,
                    const QFont& labelFont);

// Label, visibility, width and place of slot n, the box and label `shift` pixels right of the
// stored place (the room made for labels). A width that is not a whole number from 0 up, or a
// place that is not a number, leaves the box as it was.
void layoutSlot(const Settings& settings, const settings::SlotKeys& keys, int n, QLabel* label, QWidget* box,
                const QFont& measureFont, int shift = 0);

// Moves a frame to the place stored under its slot number, SlotKeys::kIndexFrame or kRecordsFrame.
void placeFrame(const Settings& settings, const settings::SlotKeys& keys, int slot, QWidget* frame);

// Fills the field chooser of a window from its visible slots 0 to lastSlot (a setting without a
// row counts as hidden); the entries' item data are the slot numbers.
void buildFieldList(App& app, IndexPanel* panel, const settings::SlotKeys& keys, int lastSlot);

// The settings of the data file, read through GetVariable.
Settings fromStore(App& app);
// The default settings, for the layout that the windows show before a data file is opened.
Settings fromDefaults();

} // namespace slotlayout
