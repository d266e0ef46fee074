#include "QueryCommands.h"

#include "ReportWindow.h"
#include "SavedQueries.h"
#include "core/engine/Database.h"
#include "core/engine/Recordset.h"
#include "core/gui/App.h"
#include "core/gui/Hourglass.h"
#include "core/gui/Messages.h"

#include <exception>

void runQuery(App& app, QWidget* parent)
{
    if (askSavedQueryName(app, parent, QStringLiteral("Query")) == 0)
        return;

    try {
        // A name that matches no saved query leaves QueryRs on no row, and reading fails.
        const QString statement = savedqueries::statement(savedqueries::text(*app.QueryRs));
        const QString name = app.QueryRs->Fields(QStringLiteral("NAME")).toText();
        // The engine opens only statements that return records: an action statement saved by hand
        // is refused before it runs, so it changes nothing.
        ToggleHourglass();
        app.ReportRs = app.DataDb->OpenRecordset(statement);
        ReportWindow window(app, parent);
        window.QueryName = name;
        window.load();
        ToggleHourglass();
        window.exec();
    } catch (const std::exception& error) {
        // showError switches the hourglass off.
        showError(parent, failureText(error));
    }
}
