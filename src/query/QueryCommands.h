#pragma once

#include <QString>

class App;
class QWidget;

namespace query {

// The query commands of the site window's Reports menu, and the Query Name dialog as every query
// command uses it. All of them need an open data file (App::QueryRs).

// Edit Query (mREdit): shows the SQL editor modally.
void showSqlEditor(App& app, QWidget* parent);

// Query Wizard (mRWizard): shows the query wizard modally.
void showQueryWizard(App& app, QWidget* parent);

// Asks for the name of a saved query: sets QueryDialogArgs.Caption, shows the Query Name dialog
// modally and returns the numeric value of QueryDialogArgs.Result: 0 the user gave up, 1 a name
// that matches no saved query, 2 a name that matches one, on which QueryRs then stands.
// QueryDialogArgs.Name holds the name for 1 and 2.
int askQueryName(App& app, QWidget* parent, const QString& caption);

// Asks for the name of a saved query to read, as askQueryName does; with no saved query it says
// "No queries found" in a "Query Error" box instead, and a failure to count them in an "Error"
// box, and returns 0.
int askSavedQueryName(App& app, QWidget* parent, const QString& caption);

// Run Query (mRQuer): asks for a saved query ("Query"), opens App::ReportRs from its statement
// (the remark lines up to the last "#" left out) and shows the result in the Query Report window
// modally. Only a statement that returns records runs; any failure is shown in an "Error" box and
// no report window stays open.
void runQuery(App& app, QWidget* parent);

// Run of the SQL editor: runs `text` as Run Query runs the text of a saved query, with the same
// report window and the same "Error" box on failure.
void runQueryText(App& app, QWidget* parent, const QString& text);

} // namespace query
