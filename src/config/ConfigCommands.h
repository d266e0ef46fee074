#pragma once

#include "core/data/SlotKeys.h"

#include <QList>
#include <QString>

class App;
class QWidget;

namespace config {

class ConfigurableWindow;

// Which record window a command serves: the site window (settings "f1-", slots 0 to 8) or the bird
// window ("f4-", slots 0 to 5).
enum class Side { Site, Bird };

// The settings keys of that window's slots. Its lastListed() is the last slot the field chooser
// offers when a data file is opened (7 or 4): one of the slots up to it must stay visible, or the
// file would open without a field to list. Its list(n) is the key of slot n's pick list.
const settings::SlotKeys& slotKeys(Side side);

// The entries of a pick list, in the order the settings index gives them. Throws on a failure of
// the engine. Leaves the settings table on its index IVAR.
struct PickEntry {
    qint64 recno = 0;
    QString text;
};
QList<PickEntry> readPickList(App& app, const QString& key);

// The at most 40 characters a settings value can hold: a longer text is cut to its first 40.
constexpr int kValueCharacters = 40;

// The "Configure" item of a record window's File menu: shows the Configure dialog (Form2 for the
// site window, Form6 for the bird window) modally. OK stores the settings and applies them to
// `window` at once; Cancel and the close box store nothing.
void showConfigure(App& app, ConfigurableWindow& window, Side side, QWidget* parent);

// The pick-list item of a record window's File menu: opens the pick-list editor (Form3 for the
// site window, Form7 for the bird window) on the slots that are visible and offer a pick list, or
// says "Nothing configured for pick lists" when there is none.
void showPickLists(App& app, Side side, QWidget* parent);

} // namespace config
