/*
 * Loads the charts module on demand and writes a chart view to a picture file. The first function
 * hands back the module's table of functions, or a sentence explaining why the table is missing.
 * saveChart takes that table, draws through it into a QSaveFile, and commits the file only when
 * the whole drawing succeeded.
 */
#include "ChartFunctions.h"

#include "core/data/ProgramModule.h"
#include "core/engine/Sentences.h"
#include "gui/ReportFile.h"

#include <QSaveFile>

const ChartFunctions* chartFunctions(QString* error)
{
    // The module's file name comes from a build-time macro, as does its build mark, and the
    // exported symbol is looked up under the name "avilog32ChartFunctions".
    const QString name = QStringLiteral(AVILOG32_CHARTS_MODULE_NAME);
    return programmodule::keptTable<ChartFunctions>(
        name, QStringLiteral(AVILOG32_CHARTS_MODULE_BUILT), "avilog32ChartFunctions",
        [&name](const QString& why) {
            // Wraps the loader's reason into a whole sentence that names the module file.
            return QStringLiteral("Avilog32 cannot draw the charts: its charts module %1 %2.").arg(name, why);
        },
        error);
}

namespace listcharts {

bool saveChart(QWidget* view, const QString& path, QString* error)
{
    // Nothing reaches `path` until the commit, and a QSaveFile destroyed without a commit discards
    // what it wrote.
    QSaveFile file(path);
    QString why;
    const ChartFunctions* charts = chartFunctions(&why);
    // Each step runs only if every step before it succeeded, so draw is never called through a
    // null table.
    bool ok = charts && file.open(QIODevice::WriteOnly);
    ok = ok && charts->draw(view, file, path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive));
    ok = ok && reportfile::commitWhole(file);
    if (!ok && error)
        *error = QStringLiteral("The chart could not be saved as %1: %2")
                     .arg(path, charts ? sentences::deviceFailure(file) : why);
    return ok;
}

} // namespace listcharts
