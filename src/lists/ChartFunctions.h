#pragma once

#include "core/lists/BirdLists.h"

#include <QList>
#include <QString>

#include <cstddef>

class QIODevice;
class QWidget;

// The charts of the Lists window come with the charts module (ChartModule.cpp), which links Qt Charts
// and Qt Svg: the program loads it when the Lists window is first opened, so that a start does not
// load those libraries (nor OpenGL, which Qt Charts needs). The views it makes are QChartViews,
// handed over as widgets.
struct ChartFunctions {
    std::size_t size; // sizeof(ChartFunctions) as the module was built
    // A chart view named `objectName` on `parent`.
    QWidget* (*view)(const QString& objectName, QWidget* parent);
    // The view shows a new chart of the figures.
    void (*showYears)(QWidget* view, const QList<lists::YearCount>& years);
    void (*showLife)(QWidget* view, const QList<lists::GrowthPoint>& growth);
    void (*showMonths)(QWidget* view, const QList<qint64>& months);
    // Draws the view's chart into `file` as SVG, or else PNG, at the view's size (at least
    // 640 x 400); false when it could not be written.
    bool (*draw)(QWidget* view, QIODevice& file, bool svg);
};

// The charts module's functions, loaded at the first call; null when the module cannot be loaded,
// with `error` (if given) a sentence saying so.
const ChartFunctions* chartFunctions(QString* error = nullptr);

namespace listcharts {

// Writes the chart of `view` (made by the charts module) as a picture: SVG for a path ending in
// ".svg" (letter case ignored), else PNG. False, with `error` a sentence, when the file could not be
// written; no file is left then.
bool saveChart(QWidget* view, const QString& path, QString* error);

} // namespace listcharts
