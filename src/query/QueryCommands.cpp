/*
 * Carries out the Reports menu query commands. The editor and the wizard run as modal dialogs. The
 * name prompts pass their caption to the Query Name dialog and read its answer back from
 * App::QueryDialogArgs, which the dialog fills before it closes.
 */
#include "QueryCommands.h"

#include "QueryNameDialog.h"
#include "QueryWizard.h"
#include "SqlEditor.h"
#include "core/engine/Recordset.h"
#include "gui/App.h"
#include "gui/Messages.h"

#include <exception>

namespace query {

void showSqlEditor(App& app, QWidget* parent)
{
    SqlEditor editor(app, parent);
    editor.exec();
}

void showQueryWizard(App& app, QWidget* parent)
{
    QueryWizard wizard(app, parent);
    wizard.exec();
}

int askQueryName(App& app, QWidget* parent, const QString& caption)
{
    app.QueryDialogArgs.Caption = caption;
    QueryNameDialog dialog(app, parent);
    dialog.exec();
    // load sets Result to "0" first, so any way out other than OK yields 0 here.
    return app.QueryDialogArgs.Result.toInt();
}

int askSavedQueryName(App& app, QWidget* parent, const QString& caption)
{
    try {
        // Counting first means the dialog never opens on an empty query table; a throwing count is
        // also answered with 0.
        if (app.QueryRs->RecordCount() <= 0) {
            showMessage(parent, QStringLiteral("No queries found"), QStringLiteral("Query Error"));
            return 0;
        }
    } catch (const std::exception& error) {
        showError(parent, failureText(error));
        return 0;
    }
    return askQueryName(app, parent, caption);
}

} // namespace query
