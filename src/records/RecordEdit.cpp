#include "RecordEdit.h"

#include "config/ConfigCommands.h"
#include "core/engine/Recordset.h"
#include "core/gui/App.h"
#include "core/gui/WhatsThis.h"

#include <QComboBox>
#include <QLocale>

#include <cmath>
#include <stdexcept>

namespace recordedit {

QStringList readPickList(App& app, const QString& key)
{
    QStringList entries;
    for (const config::PickEntry& entry : config::readPickList(app, key))
        entries << entry.text;
    return entries;
}

std::optional<double> readNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double number = QLocale().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

QComboBox* makePickCombo(QWidget* area, const QString& name)
{
    auto* combo = new QComboBox(area);
    combo->setObjectName(name);
    combo->setEditable(true);
    // Built after the window gave its controls their What's This texts.
    combo->setWhatsThis(whatsthis::text(area->window()->objectName(), name));
    combo->hide();
    return combo;
}

void showComboOver(QComboBox* combo, QWidget* box, const QString& text, const QStringList& entries)
{
    combo->setGeometry(box->x(), box->y(), box->width(), combo->height());
    combo->addItems(entries);
    // Adding entries selects the first; the combo starts from what the box shows.
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
    combo->raise();
    combo->show();
}

} // namespace recordedit
