#pragma once

#include "ReportPrint.h"

#include <QFont>
#include <QList>
#include <QString>

#include <cstddef>
#include <exception>
#include <functional>

class QPrinter;
class QWidget;

namespace reportprint {

// A print or preview as the print module carries it out. The font and title are asked for when
// the pages are laid out (after the dialog, and again whenever the preview lays them out anew).
// What the user is told is shown by the program: a report too wide for the paper (tooWideText) in
// a "Printer Error" box, a failure in an "Error" box; the preview's note is turnedText().
struct Job {
    std::function<QFont()> font;
    std::function<Title()> title;
    Rows& rows;
    QList<qint64> colChars;
    std::function<void(bool landscapeWouldFit)> tooWide;
    std::function<void(const std::exception& error)> failed;
    QString turnedNote;
};

} // namespace reportprint

// The printing of reports comes with the print module (PrintModule.cpp), which links Qt
// PrintSupport: the program loads it at the first print, preview or use of the printer, so that a
// start does not load that library. The functions are those of ReportPrint.h.
struct PrintFunctions {
    std::size_t size; // sizeof(PrintFunctions) as the module was built
    QPrinter& (*printer)();
    reportprint::Outcome (*render)(QPrinter& target, const QFont& font, const reportprint::Title& title,
                                   reportprint::Rows& rows, const QList<qint64>& colChars);
    reportprint::Outcome (*printWithDialog)(QWidget* parent, const reportprint::Job& job);
    reportprint::Outcome (*preview)(QWidget* parent, const reportprint::Job& job);
};

// The print module's functions, loaded at the first call; null when the module cannot be loaded,
// with `error` (if given) a sentence saying so.
const PrintFunctions* printFunctions(QString* error = nullptr);
