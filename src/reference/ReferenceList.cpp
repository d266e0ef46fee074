#include "ReferenceList.h"

#include "BirdPicker.h"
#include "LanguageDialog.h"
#include "ReferenceEditor.h"
#include "UpdateNamesDialog.h"

#include "core/engine/SearchKey.h"
#include "gui/App.h"
#include "gui/Messages.h"

namespace reference {

namespace {

// The editor and the picker open only with the reference file; the site window opens it with every
// data file, so its absence means the file could not be read.
bool referenceFileOpen(App& app, QWidget* parent)
{
    if (app.RefDb)
        return true;
    showError(parent, QStringLiteral("The reference list %1 is not open. Open a data file first; the file must "
                                     "be in the program's folder.")
                          .arg(app.referenceFilePath()));
    return false;
}

} // namespace

void showReferenceEditor(App& app, QWidget* parent)
{
    if (!referenceFileOpen(app, parent))
        return;
    ReferenceEditor editor(app, parent);
    editor.exec();
}

void showLanguageDialog(App& app, QWidget* parent)
{
    LanguageDialog dialog(app, parent);
    if (dialog.loaded())
        dialog.exec();
}

qint64 showUpdateNamesDialog(App& app, QWidget* parent)
{
    if (!app.DataDb || !referenceFileOpen(app, parent))
        return 0;
    UpdateNamesDialog dialog(app, parent);
    dialog.exec();
    return dialog.recordsChanged();
}

BirdPicker* showBirdPicker(App& app, QWidget* birdWindow, int i)
{
    if (!referenceFileOpen(app, birdWindow))
        return nullptr;
    app.PickerField = i == 1 ? QStringLiteral("LATIN") : QStringLiteral("ENGLISH");
    auto* picker = new BirdPicker(app, birdWindow);
    picker->placeUnder(i);
    picker->show();
    picker->activateWindow();
    picker->raise();
    return picker;
}

IndexPanel::Statement wholeList()
{
    return {QStringLiteral("select * from BIRDS"), {}};
}

IndexPanel::Statement filter(const QString& column, const QString& text, bool byEnglishName)
{
    // The column comes from a fixed list of two names, never from typed text.
    const QString field = column == QLatin1String("LATIN") ? QStringLiteral("LATIN") : QStringLiteral("ENGLISH");
    // Both sides compared without accents and apostrophes: "nandu" finds "Ñandú", "iiwi" "ʻIʻiwi".
    QString sql = QStringLiteral("select * from BIRDS where SearchKey([%1]) like ?").arg(field);
    // The list is stored in the collation order of its language, so entry order is name order.
    if (byEnglishName)
        sql += QStringLiteral(" ORDER BY RECNO");
    return {sql, {engine::Value(QLatin1Char('*') + engine::searchKey(text) + QLatin1Char('*'))}};
}

IndexPanel::Statement pickerFilter(const QString& column, const QString& text)
{
    IndexPanel::Statement statement = filter(column, text, false);
    const QString field = column == QLatin1String("LATIN") ? QStringLiteral("LATIN") : QStringLiteral("ENGLISH");
    statement.sql += QStringLiteral(" ORDER BY IIf(SearchKey([%1]) like ?, 0, 1), RECNO").arg(field);
    statement.params << engine::Value(engine::searchKey(text));
    return statement;
}

QString storedName(const QString& typed)
{
    if (typed.isEmpty())
        return QStringLiteral("EMPTY");
    return typed.left(kNameLength);
}

} // namespace reference
