/*
 * Builds the Qt Charts pictures of the Lists window: bars for species per year and for records per
 * month, and a stepped line for the growth of the life list. Each builder returns a new QChart,
 * which a chart view takes over through chartView or setChart. drawChart renders a view, enlarging
 * it first when it is too small, into an SVG generator or a white PNG image that is written to a
 * device.
 */
#include "ListCharts.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QImage>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QSvgGenerator>
#include <QValueAxis>

#include <algorithm>

namespace listcharts {

namespace {

constexpr int kMinWidth = 640;
constexpr int kMinHeight = 400;

// The legend is hidden because each chart has a single series. Animation is off, so a chart
// rendered straight after it is set already shows its final figures.
QChart* newChart(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

QValueAxis* countAxis(QChart* chart, qint64 largest, const QString& title)
{
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setLabelFormat(QStringLiteral("%d"));
    // The top of the axis is at least 1, so an empty or all-zero chart still gets a range with
    // some height; applyNiceNumbers then rounds the ends to tidy tick values.
    axis->setRange(0, double(std::max<qint64>(largest, 1)));
    axis->applyNiceNumbers();
    chart->addAxis(axis, Qt::AlignLeft);
    return axis;
}

// Bars over named categories; nothing to show gives the empty chart.
QChart* barChart(const QString& title, const QStringList& categories, const QList<qint64>& values,
                 const QString& countTitle)
{
    // all_of is true on an empty list, so no values and all-zero values both take the empty title.
    const bool empty = std::all_of(values.cbegin(), values.cend(), [](qint64 v) { return v == 0; });
    QChart* chart = newChart(empty ? emptyText() : title);
    auto* set = new QBarSet(countTitle);
    for (const qint64 value : values)
        *set << double(value);
    auto* series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto* axisX = new QBarCategoryAxis;
    axisX->append(categories);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    series->attachAxis(
        countAxis(chart, values.isEmpty() ? 0 : *std::max_element(values.cbegin(), values.cend()), countTitle));
    return chart;
}

} // namespace

QString emptyText()
{
    return QStringLiteral("No bird record has a date yet: the chart fills in as dated records are kept.");
}

QChart* yearsChart(const QList<lists::YearCount>& years)
{
    QStringList categories;
    QList<qint64> values;
    for (const lists::YearCount& year : years) {
        categories << QString::number(year.year);
        values << year.species;
    }
    return barChart(QStringLiteral("Species per year"), categories, values, QStringLiteral("Species"));
}

QChart* lifeChart(const QList<lists::GrowthPoint>& growth)
{
    // With no growth points, the chart keeps the empty title and an empty series.
    QChart* chart = newChart(growth.isEmpty() ? emptyText() : QStringLiteral("The life list over the years"));
    auto* series = new QLineSeries;
    // A step at each date on which new species were first seen.
    int species = 0;
    for (const lists::GrowthPoint& point : growth) {
        // Dates become milliseconds at local midnight, the x values a QDateTimeAxis expects.
        const double at = double(QDateTime(point.date, QTime(0, 0)).toMSecsSinceEpoch());
        // Two points per date give a vertical rise: with (date A, 3) and (date B, 7), the series
        // is (A,0), (A,3), (B,3), (B,7).
        series->append(at, species);
        species = point.species;
        series->append(at, species);
    }
    chart->addSeries(series);
    auto* axisX = new QDateTimeAxis;
    axisX->setFormat(QStringLiteral("yyyy"));
    axisX->setTitleText(QStringLiteral("First seen"));
    if (!growth.isEmpty()) {
        const QDate first = growth.constFirst().date;
        // Keeps at least a month between the ends, so a log whose first and last dates are the
        // same day still gets an axis with some width.
        const QDate last = std::max(growth.constLast().date, first.addMonths(1));
        axisX->setRange(QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(0, 0)));
    }
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    // After the loop, `species` holds the final life-list count, which sets the height of the
    // axis.
    series->attachAxis(countAxis(chart, species, QStringLiteral("Species")));
    return chart;
}

QChart* monthsChart(const QList<qint64>& months)
{
    QStringList categories;
    // Month names are always English short names, Jan to Dec, whatever the system locale.
    const QLocale english(QLocale::English);
    for (int m = 1; m <= 12; ++m)
        categories << english.monthName(m, QLocale::ShortFormat);
    return barChart(QStringLiteral("Bird records per month"), categories, months, QStringLiteral("Records"));
}

QChartView* chartView(const QString& objectName, QChart* chart, QWidget* parent)
{
    auto* view = new QChartView(chart, parent);
    view->setObjectName(objectName);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

void setChart(QChartView* view, QChart* chart)
{
    // QChartView::setChart releases the old chart without deleting it, so it is deleted here once
    // the view no longer shows it.
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
}

bool drawChart(QChartView* view, QIODevice& file, bool svg)
{
    // A view on a page not shown yet has no size of its own: it is drawn at the smallest size.
    if (view->width() < kMinWidth || view->height() < kMinHeight) {
        // expandedTo raises only the side that is too small: 800 x 300 becomes 800 x 400.
        view->resize(view->size().expandedTo(QSize(kMinWidth, kMinHeight)));
        // Delivers the pending resize and layout events, so render draws at the new size.
        QApplication::sendPostedEvents();
    }
    const QSize size = view->size();
    if (svg) {
        QSvgGenerator generator;
        generator.setOutputDevice(&file);
        generator.setSize(size);
        // A view box equal to the size maps one pixel to one SVG unit.
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setTitle(view->chart()->title());
        QPainter painter(&generator);
        view->render(&painter);
        // end reports whether the painter, and so the writing through the generator, succeeded.
        return painter.end();
    }
    QImage image(size, QImage::Format_ARGB32);
    // Fills the image with white first, so the PNG gets an opaque background rather than whatever
    // the new image held.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    view->render(&painter);
    painter.end();
    return image.save(&file, "PNG");
}

} // namespace listcharts
