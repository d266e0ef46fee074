#include "RecordEdit.h"

#include "core/engine/Recordset.h"
#include "core/gui/App.h"

#include <QComboBox>
#include <QLocale>

#include <cmath>
#include <stdexcept>

namespace recordedit {

QString firstCharacters(const QString& text, int count)
{
    qsizetype end = 0;
    for (int n = 0; n < count && end < text.size(); ++n)
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate()) ? 2 : 1;
    return text.left(end);
}

QStringList readPickList(App& app, const QString& key)
{
    if (!app.VarsRs)
        throw std::runtime_error("The pick lists cannot be read because no data file is open.");
    engine::Recordset& store = *app.VarsRs;
    QStringList entries;
    store.Seek(QStringLiteral("="), engine::Value(key));
    if (store.NoMatch())
        return entries;
    // The key column ignores letter case, as the settings index does.
    while (!store.Eof() && store.Fields(QStringLiteral("VAR")).toText().compare(key, Qt::CaseInsensitive) == 0) {
        entries << store.Fields(QStringLiteral("VAL")).toText();
        store.MoveNext();
    }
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
