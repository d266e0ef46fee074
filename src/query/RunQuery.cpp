#include "QueryCommands.h"

#include "ReportWindow.h"
#include "SavedQueries.h"
#include "core/engine/Database.h"
#include "core/engine/Recordset.h"
#include "gui/App.h"
#include "gui/Hourglass.h"
#include "gui/Messages.h"

#include <exception>

namespace query {

namespace {

// Opens ReportRs from the statement of `text` (its remark lines up to the last "#" left out) and
// shows the report window modally, under the name of the saved query (empty for unsaved text).
// Failures are thrown.
void showReport(App& app, QWidget* parent, const QString& text, const QString& name)
{
    const QString statement = savedqueries::statement(text);
    // The engine opens only statements that return records: an action statement is refused
    // before it runs, so it changes nothing.
    ToggleHourglass();
    app.ReportRs = app.DataDb->OpenRecordset(statement);
    ReportWindow window(app, parent);
    window.QueryName = name;
    window.load();
    ToggleHourglass();
    window.exec();
}

} // namespace

void runQuery(App& app, QWidget* parent)
{
    if (askSavedQueryName(app, parent, QStringLiteral("Query")) == 0)
        return;

    try {
        // A name that matches no saved query leaves QueryRs on no row, and reading fails.
        const QString text = savedqueries::text(*app.QueryRs);
        showReport(app, parent, text, app.QueryRs->Fields(QStringLiteral("NAME")).toText());
    } catch (const std::exception& error) {
        // showError switches the hourglass off.
        showError(parent, failureText(error));
    }
}

void runQueryText(App& app, QWidget* parent, const QString& text)
{
    try {
        showReport(app, parent, text, QString());
    } catch (const std::exception& error) {
        showError(parent, failureText(error));
    }
}

} // namespace query
