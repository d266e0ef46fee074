#include "ConfigCommands.h"

#include "ConfigureDialog.h"
#include "PickListEditor.h"
#include "core/engine/Recordset.h"
#include "gui/App.h"
#include "gui/Messages.h"

#include <QComboBox>

#include <stdexcept>

namespace config {

const settings::SlotKeys& slotKeys(Side side)
{
    return side == Side::Site ? settings::SlotKeys::site() : settings::SlotKeys::bird();
}

QList<PickEntry> readPickList(App& app, const QString& key)
{
    QList<PickEntry> entries;
    if (!app.VarsRs)
        throw std::runtime_error("The pick lists cannot be read because no data file is open.");
    engine::Recordset& store = *app.VarsRs;
    store.Seek(QStringLiteral("="), engine::Value(key));
    if (store.NoMatch())
        return entries;
    // Rows of one key follow each other in the index; the first other key ends the list. The
    // index ignores letter case, and so does this comparison.
    for (; !store.Eof(); store.MoveNext()) {
        if (store.Fields(QStringLiteral("VAR")).toText().compare(key, Qt::CaseInsensitive) != 0)
            break;
        entries.append(
            {store.Fields(QStringLiteral("RECNO")).toInteger(), store.Fields(QStringLiteral("VAL")).toText()});
    }
    return entries;
}

void showConfigure(App& app, ConfigurableWindow& window, Side side, QWidget* parent)
{
    ConfigureDialog dialog(app, window, side, parent);
    dialog.exec();
}

void showPickLists(App& app, Side side, QWidget* parent)
{
    PickListEditor editor(app, side, parent);
    const settings::SlotKeys& keys = slotKeys(side);
    for (int n = 0; n <= keys.lastSlot(); ++n) {
        // Both flags as numbers, combined bit by bit: "-1" and "-1" offer a list, a missing row
        // offers none.
        const qint64 visible = app.GetVariable(keys.visible(n)).toInteger();
        const qint64 pick = app.GetVariable(keys.pick(n)).toInteger();
        if ((visible & pick) != 0)
            editor.addSlot(app.GetVariable(keys.name(n)).toText(), n);
    }
    if (editor.slotBox()->count() == 0) {
        showMessage(parent, QStringLiteral("Nothing configured for pick lists"), QStringLiteral("Error"));
        return;
    }
    editor.selectFirstSlot();
    editor.exec();
}

} // namespace config
