#pragma once

#include "widgets/IndexPanel.h"

#include <QString>

class App;
class QWidget;

// The entry points of the reference species list (the BIRDS table of the reference file RefDb).
namespace reference {

// The reference list editor Form5, shown modally over `parent` (the site window's "&Birds").
void showReferenceEditor(App& app, QWidget* parent);

// The Species Language dialog, shown modally over `parent` (the site window's "Species Lan&guage...",
// while no data file is open): rewrites BIRDS.XXX in another language of the species data.
void showLanguageDialog(App& app, QWidget* parent);

// Update Species Names, shown modally over `parent` (the site window's "&Update Species Names...",
// with a data file open). Returns the number of bird records it changed.
qint64 showUpdateNamesDialog(App& app, QWidget* parent);

class BirdPicker;
// The bird-name picker Form8 for the "..." button cmd(i) of the bird window: i 0 lists English
// names, 1 Latin names (PickerField). It stands under the box Text1(i) of `birdWindow`, is shown
// without blocking, and writes a chosen species into Text1(0) and Text1(1) of that window. Returns
// the picker, which deletes itself when it closes; null when no reference file is open.
BirdPicker* showBirdPicker(App& app, QWidget* birdWindow, int i);

// The statements over the reference list. A filter text is bound as a LIKE pattern, so a quote in
// it simply matches and the engine's wildcards keep their meaning. The filter compares the search
// keys of name and text (engine::searchKey), so accents and apostrophes need not be typed;
// with byEnglishName its matches come in stored order, the collation order of the list's language.
IndexPanel::Statement wholeList();
IndexPanel::Statement filter(const QString& column, const QString& text, bool byEnglishName);
// The picker's filter: the entries whose whole name is the typed text come first (so that "rock
// pigeon" puts Rock Pigeon before White-quilled Rock Pigeon), then the other matches in stored order.
IndexPanel::Statement pickerFilter(const QString& column, const QString& text);

// The longest name the editor stores; a longer one is cut, a blank one stored as "EMPTY".
constexpr int kNameLength = 36;
QString storedName(const QString& typed);

} // namespace reference
