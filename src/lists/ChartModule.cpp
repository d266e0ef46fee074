// The charts module (avilog32-charts.so): the charts of ListCharts.h handed to the Lists window, which
// loads this module when it is first opened (see ChartFunctions.h).

#include "ChartFunctions.h"
#include "ListCharts.h"

#include <QChartView>

namespace {

// Valid only for widgets made by this module's `view` function, which are always QChartViews.
QChartView* chartViewOf(QWidget* view)
{
    return static_cast<QChartView*>(view);
}

} // namespace

// extern "C" keeps the symbol name unmangled, so the loader can find it by that plain name.
extern "C" Q_DECL_EXPORT const ChartFunctions* avilog32ChartFunctions()
{
    // A function-local static table, built once and never freed, so the pointer returned stays
    // valid for as long as the module stays loaded.
    static const ChartFunctions functions{
        .size = sizeof(ChartFunctions),
        .view = [](const QString& objectName, QWidget* parent) -> QWidget* {
            // A new view starts with the years chart of no figures, which is titled with emptyText
            // until figures arrive.
            return listcharts::chartView(objectName, listcharts::yearsChart({}), parent);
        },
        .showYears =
            [](QWidget* view, const QList<lists::YearCount>& years) {
                // Each show function builds a fresh chart, and setChart deletes the one it
                // replaces.
                listcharts::setChart(chartViewOf(view), listcharts::yearsChart(years));
            },
        .showLife =
            [](QWidget* view, const QList<lists::GrowthPoint>& growth) {
                listcharts::setChart(chartViewOf(view), listcharts::lifeChart(growth));
            },
        .showMonths =
            [](QWidget* view, const QList<qint64>& months) {
                listcharts::setChart(chartViewOf(view), listcharts::monthsChart(months));
            },
        .draw = [](QWidget* view, QIODevice& file,
                   bool svg) { return listcharts::drawChart(chartViewOf(view), file, svg); },
    };
    return &functions;
}
