#include "QueryCommands.h"

#include "QueryNameDialog.h"
#include "QueryWizard.h"
#include "SqlEditor.h"
#include "core/gui/App.h"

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
    return app.QueryDialogArgs.Result.toInt();
}
