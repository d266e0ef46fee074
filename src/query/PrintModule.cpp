// The print module (avilog32-print.so): the printing of reports of ReportPrint.h, with Qt
// PrintSupport, loaded at the first print, preview or use of the printer (see PrintFunctions.h).

#include "PrintFunctions.h"
#include "core/engine/CellText.h"
#include "core/engine/Dates.h"
#include "core/engine/EngineError.h"

#include <QFile>
#include <QFontMetricsF>
#include <QLabel>
#include <QLayout>
#include <QMarginsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScopeGuard>

#include <cmath>
#include <exception>

namespace reportprint {

namespace {

// The program's printer starts with these margins; the print dialog's page setup may change them.
constexpr double kDefaultMarginMm = 10.0;
// Lines above the records of a page (the title, an empty line, the header) and below them (an
// empty line, the footer).
constexpr qint64 kLinesAbove = 3;
constexpr qint64 kLinesBelow = 2;

// What the page layout needs, in the printer's device units, from the left edge of the page
// layout's paint area (inside its margins).
struct Layout {
    qint64 charW = 0;
    qint64 charH = 0;
    QList<qint64> tabStops;   // where the column after field i starts
    QList<qint64> starts;     // where field i starts
    QList<qint64> rightEdges; // where a number in field i ends
};

qint64 whole(double value)
{
    return qint64(std::llround(value));
}

qint64 digitsWidth(const QFontMetricsF& metrics, qint64 chars)
{
    return whole(metrics.horizontalAdvance(QString(qsizetype(chars), QLatin1Char('6'))));
}

// The tab stops of the report: every column is one digit "6" wider than its field's characters,
// and the first five "X" more. They are accumulated in a 64-bit number, so any
// number of wide fields only makes the line too wide for the paper, never a wrong position.
Layout layoutFor(const QFontMetricsF& metrics, const QList<qint64>& colChars)
{
    Layout layout;
    layout.charW = whole(metrics.horizontalAdvance(QStringLiteral("X")));
    layout.charH = whole(metrics.height());
    qint64 v = 5 * layout.charW;
    qint64 start = 0;
    for (qint64 chars : colChars) {
        layout.starts << start;
        layout.rightEdges << start + digitsWidth(metrics, chars);
        v += digitsWidth(metrics, chars + 1);
        layout.tabStops << v;
        start = v;
    }
    return layout;
}

qint64 lineEnd(const Layout& layout)
{
    return layout.tabStops.isEmpty() ? 5 * layout.charW : layout.tabStops.last();
}

// The width of the paint area of `target`'s page turned to `orientation`, in device units.
qint64 paintWidth(const QPrinter& target, QPageLayout::Orientation orientation)
{
    QPageLayout page = target.pageLayout();
    page.setOrientation(orientation);
    return page.paintRectPixels(target.resolution()).width();
}

// The widest line, up to the last tab stop, and 10 twips to spare must fit the page.
bool fitsWidth(const QPrinter& target, const Layout& layout, qint64 width)
{
    return lineEnd(layout) + 10.0 * target.resolution() / 1440.0 < width;
}

bool fitsPage(QPrinter& target, const QFont& font, const QList<qint64>& colChars, QPageLayout::Orientation orientation)
{
    return fitsWidth(target, layoutFor(QFontMetricsF(font, &target), colChars), paintWidth(target, orientation));
}

bool fitsPaper(QPrinter& target, const QFont& font, const QList<qint64>& colChars)
{
    return fitsPage(target, font, colChars, target.pageLayout().orientation());
}

// Landscape is the way out for a report too wide for a portrait page that fits the page turned.
bool landscapeHelps(QPrinter& target, const QFont& font, const QList<qint64>& colChars)
{
    return target.pageLayout().orientation() == QPageLayout::Portrait
           && fitsPage(target, font, colChars, QPageLayout::Landscape);
}

// A report too wide for the page as it stands that fits it turned is turned to landscape; true
// when it was.
bool turnWhereItHelps(QPrinter& target, const QFont& font, const QList<qint64>& colChars)
{
    if (fitsPaper(target, font, colChars) || !landscapeHelps(target, font, colChars))
        return false;
    target.setPageOrientation(QPageLayout::Landscape);
    return true;
}

// The document is given up: nothing of it may reach the printer, and a PDF file is not left half
// written.
void abortDocument(QPrinter& target, QPainter& painter)
{
    target.abort();
    if (painter.isActive())
        painter.end();
    if (target.outputFormat() == QPrinter::PdfFormat && !target.outputFileName().isEmpty())
        QFile::remove(target.outputFileName());
}

// The program's printer: the one the print dialog chose last.
QPrinter& programPrinter()
{
    static QPrinter thePrinter(QPrinter::HighResolution);
    static const bool laidOut = [] {
        thePrinter.setPageMargins(QMarginsF(kDefaultMarginMm, kDefaultMarginMm, kDefaultMarginMm, kDefaultMarginMm),
                                  QPageLayout::Millimeter);
        return true;
    }();
    Q_UNUSED(laidOut);
    return thePrinter;
}

// render of ReportPrint.h.
Outcome renderPages(QPrinter& target, const QFont& font, const Title& title, Rows& rows, const QList<qint64>& colChars)
{
    QFont plain = font;
    plain.setUnderline(false);
    const QFontMetricsF metrics(plain, &target);
    const Layout layout = layoutFor(metrics, colChars);
    const qint64 pageWidth = target.width();
    const qint64 pageHeight = target.height();
    if (!fitsWidth(target, layout, pageWidth))
        return Outcome::TooWide;
    const qint64 perPage = layout.charH > 0 ? pageHeight / layout.charH - kLinesAbove - kLinesBelow : 0;
    if (perPage < 1)
        throw engine::EngineError(QStringLiteral(
            "The printer font is too large for the page: not one record fits under the title and the header. "
            "Choose a smaller printer font."));
    const int fields = int(colChars.size());

    // The number of pages goes into every footer, so it is known before the first page.
    const qint64 records = rows.rewind();
    const qint64 pages = qMax<qint64>(1, (records + perPage - 1) / perPage);
    // A column whose first value is a number has its name right-aligned over the numbers.
    QList<bool> numeric(fields, false);
    if (!rows.atEnd())
        for (int i = 0; i < fields; ++i)
            numeric[i] = rows.value(i).isNumber();

    QPainter painter;
    if (!painter.begin(&target))
        throw engine::EngineError(
            QStringLiteral("The printer could not start the report. Check the printer and try again."));
    try {
        painter.setFont(plain);
        QFont underlined = plain;
        underlined.setUnderline(true);
        const double ascent = metrics.ascent();
        qint64 y = 0;
        auto print = [&](double x, const QString& text) { painter.drawText(QPointF(x, y + ascent), text); };
        auto printRight = [&](double right, const QString& text) {
            print(right - metrics.horizontalAdvance(text), text);
        };
        auto printCentred = [&](const QString& text) {
            print((pageWidth - metrics.horizontalAdvance(text)) / 2, text);
        };

        // The title in three parts, each kept within a third of the line: the query at the left,
        // the data file in the middle, the date at the right.
        const double third = double(pageWidth) / 3 - layout.charW;
        auto fitted = [&](const QString& text) { return metrics.elidedText(text, Qt::ElideRight, third); };
        const QString query = fitted(title.query);
        const QString dataFile = fitted(title.dataFile);
        // As the file keeps dates: after 2029 with four year digits, which two would not give back.
        const QString date = engine::dates::storedDate(title.printed);

        for (qint64 page = 1; page <= pages; ++page) {
            if (page > 1 && !target.newPage())
                throw engine::EngineError(
                    QStringLiteral("The printer could not start a new page. Check the printer and try again."));
            y = 0;
            print(0, query);
            printCentred(dataFile);
            printRight(pageWidth, date);
            y += 2 * layout.charH; // the title and an empty line

            painter.setFont(underlined);
            for (int i = 0; i < fields; ++i) {
                if (numeric[i])
                    printRight(layout.rightEdges[i], rows.fieldName(i));
                else
                    print(layout.starts[i], rows.fieldName(i));
            }
            painter.setFont(plain);
            y += layout.charH;

            for (qint64 line = 0; line < perPage && !rows.atEnd(); ++line) {
                for (int i = 0; i < fields; ++i) {
                    const engine::Value value = rows.value(i);
                    if (value.isNumber())
                        printRight(layout.rightEdges[i], engine::cellText(value));
                    else
                        print(layout.starts[i], engine::cellText(value)); // a Null prints as nothing
                }
                y += layout.charH;
                rows.next();
            }

            y = pageHeight - layout.charH;
            printCentred(QStringLiteral("Page %1 of %2").arg(page).arg(pages));
        }
        if (!painter.end())
            throw engine::EngineError(
                QStringLiteral("The printer could not finish the report. Check the printer and try again."));
    } catch (...) {
        abortDocument(target, painter);
        throw;
    }
    return Outcome::Printed;
}

// Renders and tells what went wrong, as every print command reports it.
Outcome renderReported(QPrinter& target, const Job& job)
{
    try {
        const QFont font = job.font();
        const Outcome outcome = renderPages(target, font, job.title(), job.rows, job.colChars);
        if (outcome == Outcome::TooWide)
            job.tooWide(landscapeHelps(target, font, job.colChars));
        return outcome;
    } catch (const std::exception& error) {
        job.failed(error);
        return Outcome::Failed;
    }
}

void reportFailure(const Job& job, const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        job.failed(error);
    }
}

Outcome printJob(QWidget* parent, const Job& job)
{
    QPrintDialog dialog(&programPrinter(), parent);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setWindowTitle(QStringLiteral("Print Report"));
    if (dialog.exec() != QDialog::Accepted)
        return Outcome::Cancelled;
    // Columns too wide for a portrait page go out on landscape pages; the printer keeps the
    // orientation chosen in the dialog for the reports that follow.
    const QPageLayout::Orientation chosen = programPrinter().pageLayout().orientation();
    bool turned = false;
    try {
        turned = turnWhereItHelps(programPrinter(), job.font(), job.colChars);
    } catch (const std::exception& error) {
        job.failed(error);
        return Outcome::Failed;
    }
    const Outcome outcome = renderReported(programPrinter(), job);
    if (turned)
        programPrinter().setPageOrientation(chosen);
    return outcome;
}

Outcome previewJob(QWidget* parent, const Job& job)
{
    // The width is checked first, so a report that cannot be printed shows no empty preview; one
    // that fits the page turned is shown turned, and the preview says so under the pages.
    const QPageLayout::Orientation chosen = programPrinter().pageLayout().orientation();
    bool turned = false;
    try {
        const QFont font = job.font();
        turned = turnWhereItHelps(programPrinter(), font, job.colChars);
        if (!turned && !fitsPaper(programPrinter(), font, job.colChars)) {
            job.tooWide(false);
            return Outcome::TooWide;
        }
    } catch (const std::exception& error) {
        job.failed(error);
        return Outcome::Failed;
    }

    QPrintPreviewDialog dialog(&programPrinter(), parent);
    dialog.setObjectName(QStringLiteral("PrintPreview"));
    dialog.setWindowTitle(QStringLiteral("Print Preview"));
    if (turned && dialog.layout()) {
        auto* note = new QLabel(job.turnedNote, &dialog);
        note->setObjectName(QStringLiteral("lblTurned"));
        note->setWordWrap(true);
        note->setMargin(6);
        dialog.layout()->addWidget(note);
    }
    const auto restore = qScopeGuard([&] {
        // The next report starts from the orientation chosen in the print dialog, unless the
        // user turned the page in the preview.
        if (turned && programPrinter().pageLayout().orientation() == QPageLayout::Landscape)
            programPrinter().setPageOrientation(chosen);
    });
    // What the last rendering gave: the preview renders again whenever the user turns the page,
    // and its Print renders once more on the printer.
    Outcome rendered = Outcome::Cancelled;
    std::exception_ptr failure;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
        try {
            failure = nullptr;
            rendered = renderPages(*target, job.font(), job.title(), job.rows, job.colChars);
        } catch (const std::exception&) {
            rendered = Outcome::Failed;
            failure = std::current_exception();
        }
    });
    const bool printed = dialog.exec() == QDialog::Accepted;
    if (failure) {
        reportFailure(job, failure);
        return Outcome::Failed;
    }
    if (!printed)
        return Outcome::Cancelled;
    if (rendered == Outcome::TooWide) {
        // Printed from the preview turned to a page too narrow: nothing went out.
        try {
            job.tooWide(landscapeHelps(programPrinter(), job.font(), job.colChars));
        } catch (const std::exception& error) {
            job.failed(error);
            return Outcome::Failed;
        }
        return Outcome::TooWide;
    }
    return Outcome::Printed;
}

} // namespace

} // namespace reportprint

extern "C" Q_DECL_EXPORT const PrintFunctions* avilog32PrintFunctions()
{
    static const PrintFunctions functions{
        .size = sizeof(PrintFunctions),
        .printer = &reportprint::programPrinter,
        .render = &reportprint::renderPages,
        .printWithDialog = &reportprint::printJob,
        .preview = &reportprint::previewJob,
    };
    return &functions;
}
