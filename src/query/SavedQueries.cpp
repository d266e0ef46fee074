/*
 * Reads and writes saved queries through the row QueryRs stands on. text reads a row's SQL text,
 * and statement cuts off its remark lines. saveAs asks for a name and confirms an overwrite. It
 * then edits the current row or adds a new one, sets NAME, appends the text chunks in order and
 * calls Update.
 */
#include "SavedQueries.h"

#include "QueryCommands.h"
#include "core/engine/PendingEdit.h"
#include "core/engine/Recordset.h"
#include "gui/App.h"
#include "gui/Messages.h"

#include <exception>

namespace savedqueries {

namespace {

const QString kNameField = QStringLiteral("NAME");
const QString kTextField = QStringLiteral("SQL");

} // namespace

QString text(const engine::Recordset& queries)
{
    return queries.GetChunk(kTextField, 0, kReadLimit);
}

QString statement(const QString& text)
{
    // Everything after the last "#" is the statement. For "# q\r\n#\r\nSELECT x" the result is
    // "\r\nSELECT x"; a text with no "#" comes back whole.
    const qsizetype lastRemark = text.lastIndexOf(QLatin1Char('#'));
    return lastRemark < 0 ? text : text.mid(lastRemark + 1);
}

SaveOutcome saveAs(App& app, QWidget* parent, const TextFor& textFor)
{
    const int result = query::askQueryName(app, parent, QStringLiteral("Save Query As ..."));
    if (result == 0)
        return SaveOutcome::NotSaved;
    if (result == 2) {
        const auto answer = showMessage(parent, QStringLiteral("Overwrite exisiting record?"),
                                        QStringLiteral("Overwrite Record"), QMessageBox::Ok | QMessageBox::Cancel);
        if (answer != QMessageBox::Ok)
            return SaveOutcome::NotSaved;
    }

    engine::Recordset& queries = *app.QueryRs;
    try {
        // The pending row goes on failure, so no half-written query stays behind for the next write.
        engine::PendingEdit pending(queries);
        // Result 2 is the case just confirmed as an overwrite, so the current row is edited; any
        // other accepted result adds a new row.
        if (result == 2) {
            queries.Edit();
            // An overwrite writes the text afresh: the chunks must not add to the old one.
            queries.SetField(kTextField, QString());
        } else {
            queries.AddNew();
        }
        const QString name = app.QueryDialogArgs.Name;
        queries.SetField(kNameField, name);
        for (const QString& chunk : textFor(name))
            queries.AppendChunk(kTextField, chunk);
        queries.Update();
    } catch (const std::exception& error) {
        showError(parent, failureText(error));
        return SaveOutcome::Failed;
    }
    return SaveOutcome::Saved;
}

} // namespace savedqueries
