#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class App;
class QComboBox;
class QWidget;

// What the site window and the bird window share while a record is added or edited: cutting texts
// to their fields, reading pick lists, the number check, and placing the aids over a field box.
namespace recordedit {

// The entries of the pick list under `key` ("f1-list3", "f4-list2"), in the order of the settings
// index: the rows of VarsRs found by Seek "=" on the key and the rows after it with the same key.
QStringList readPickList(App& app, const QString& key);

// A number as the user's number settings read it, or None. Surrounding blanks are allowed; an empty
// text, and texts that stand for no finite number, are not numbers.
std::optional<double> readNumber(const QString& text);

// A pick-list combo named `name` in a record window's edit area: editable, with its What's This
// text, hidden. The windows build one when a slot first offers its pick list.
QComboBox* makePickCombo(QWidget* area, const QString& name);

// A field box or combo (its line) takes no more than `size` characters, counted as the data file
// counts them; typing or pasting past the end is cut there, where the user sees it. 0: no limit.
void limitLength(QWidget* box, int size);

// Lays a pick-list combo over a field box: the box's left, top and width, its own height; it takes
// the box's text and the pick list's entries, and is shown above the box.
void showComboOver(QComboBox* combo, QWidget* box, const QString& text, const QStringList& entries);

} // namespace recordedit
