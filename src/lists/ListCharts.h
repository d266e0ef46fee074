#pragma once

#include "core/lists/BirdLists.h"

#include <QList>
#include <QString>

class QChart;
class QChartView;
class QIODevice;
class QWidget;

// The pictures of a birding life, drawn with Qt Charts from the figures of core/lists (built into the
// charts module, ChartFunctions.h, and into the tests): species per
// year (bars), the life list's growth (a line climbing at each new species) and the bird records
// of each month. A log without dated records gives an empty chart whose title says why.
namespace listcharts {

// The title of a chart with nothing to show.
QString emptyText();

QChart* yearsChart(const QList<lists::YearCount>& years);
QChart* lifeChart(const QList<lists::GrowthPoint>& growth);
QChart* monthsChart(const QList<qint64>& months);

// A chart view (antialiased) showing `chart`, which it takes over.
QChartView* chartView(const QString& objectName, QChart* chart, QWidget* parent);
// Replaces the chart a view shows.
void setChart(QChartView* view, QChart* chart);

// Draws the view's chart into `file` as SVG, or else PNG, at the size the view has (at least
// 640 x 400); false when it could not be written. Saving it as a file: listcharts::saveChart
// (ChartFunctions.h).
bool drawChart(QChartView* view, QIODevice& file, bool svg);

} // namespace listcharts
