#include "ReportPrint.h"

#include "core/data/Settings.h"
#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"
#include "core/gui/App.h"
#include "core/gui/Messages.h"

#include <QDate>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <charconv>
#include <cmath>
#include <exception>
#include <optional>

namespace reportprint {

namespace {

const QString kDefaultFace = QStringLiteral("Courier");
constexpr double kDefaultSize = 6.0;

// What the page layout needs, in the printer's device units.
struct Layout {
    qint64 charW = 0;
    qint64 charH = 0;
    QList<qint64> tabStops; // where the column after field i starts
    qint64 leftMargin = 0;
};

qint64 whole(double value)
{
    return qint64(std::llround(value));
}

// Tab stops are accumulated in a 64-bit number, so any number of wide fields only makes the line
// too wide for the paper, never a wrong position.
Layout layoutFor(const QFontMetricsF& metrics, const QList<qint64>& colChars)
{
    Layout layout;
    layout.charW = whole(metrics.horizontalAdvance(QStringLiteral("X")));
    layout.charH = whole(metrics.height());
    layout.leftMargin = 5 * layout.charW;
    qint64 v = 10 * layout.charW;
    for (qint64 chars : colChars) {
        v += whole(metrics.horizontalAdvance(QString(qsizetype(chars + 1), QLatin1Char('6'))));
        layout.tabStops << v;
    }
    return layout;
}

// The widest line, up to the last tab stop, and 10 twips to spare must fit the page.
bool fitsPaper(QPrinter& target, const QFont& font, const QList<qint64>& colChars)
{
    const Layout layout = layoutFor(QFontMetricsF(font, &target), colChars);
    const qint64 lineEnd = layout.tabStops.isEmpty() ? 10 * layout.charW : layout.tabStops.last();
    return lineEnd + 10.0 * target.resolution() / 1440.0 < target.width();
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

} // namespace

QPrinter& printer()
{
    static QPrinter thePrinter(QPrinter::HighResolution);
    return thePrinter;
}

QFont storedFont(App& app)
{
    const QString face = app.GetVariable(QStringLiteral("fontName")).toText();
    const std::optional<double> size = app.numberVariable(QStringLiteral("fontSize"));
    QFont font(face.isEmpty() ? kDefaultFace : face);
    font.setPointSizeF(size && *size > 0 ? *size : kDefaultSize);
    font.setBold(settings::isTrue(app.GetVariable(QStringLiteral("fontBold"))));
    font.setItalic(settings::isTrue(app.GetVariable(QStringLiteral("fontItalic"))));
    return font;
}

void storeFont(App& app, const QFont& font)
{
    auto flag = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    app.PutVariable(QStringLiteral("fontName"), font.family());
    app.PutVariable(QStringLiteral("fontSize"), sizeText(font.pointSizeF()));
    app.PutVariable(QStringLiteral("fontBold"), flag(font.bold()));
    app.PutVariable(QStringLiteral("fontItalic"), flag(font.italic()));
}

QString sizeText(double pointSize)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, float(pointSize));
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString tooWideText()
{
    return QStringLiteral("Text too wide for paper.\r\n\r\n"
                          "Too many fields to print.  Try setting the printer \r\n"
                          "to portrait, reconfigure the width of the fields, \r\n"
                          "changing the font, or removing some fields.");
}

Outcome render(QPrinter& target, const QFont& font, engine::Recordset& rs, const QList<qint64>& colChars)
{
    QFont plain = font;
    plain.setUnderline(false);
    if (!fitsPaper(target, plain, colChars))
        return Outcome::TooWide;
    const Layout layout = layoutFor(QFontMetricsF(plain, &target), colChars);
    const int fields = int(colChars.size());

    QPainter painter;
    if (!painter.begin(&target))
        throw engine::EngineError(QStringLiteral("The printer could not start the report. Check the printer and try again."));
    try {
        painter.setFont(plain);
        const double ascent = painter.fontMetrics().ascent();
        const qint64 pageHeight = target.height();
        qint64 y = 5 * layout.charH;
        auto print = [&](qint64 x, const QString& text) { painter.drawText(QPointF(x, y + ascent), text); };
        auto columnStart = [&](int i) { return i == 0 ? layout.leftMargin : layout.tabStops[i - 1]; };

        print(layout.leftMargin, QDate::currentDate().toString(QStringLiteral("MM/dd/yy")));
        y += 2 * layout.charH; // the date line and an empty line

        QFont underlined = plain;
        underlined.setUnderline(true);
        painter.setFont(underlined);
        for (int i = 0; i < fields; ++i)
            print(columnStart(i), rs.FieldName(i));
        painter.setFont(plain);
        y += layout.charH;

        rs.MoveFirst();
        while (!rs.Eof()) {
            for (int i = 0; i < fields; ++i)
                print(columnStart(i), rs.Fields(i).toText()); // a Null prints as nothing
            y += layout.charH;
            rs.MoveNext();
            // A full page goes out only when another record follows, so no empty page ends the report.
            if (y + 5 * layout.charH >= pageHeight && !rs.Eof()) {
                if (!target.newPage())
                    throw engine::EngineError(QStringLiteral("The printer could not start a new page. Check the printer and try again."));
                y = 0;
            }
        }
        if (!painter.end())
            throw engine::EngineError(QStringLiteral("The printer could not finish the report. Check the printer and try again."));
    } catch (...) {
        abortDocument(target, painter);
        throw;
    }
    return Outcome::Printed;
}

namespace {

// Renders and shows what went wrong, as every print command reports it.
Outcome renderReported(App& app, QWidget* parent, QPrinter& target, engine::Recordset& rs,
                       const QList<qint64>& colChars)
{
    try {
        const Outcome outcome = render(target, storedFont(app), rs, colChars);
        if (outcome == Outcome::TooWide)
            showMessage(parent, tooWideText(), QStringLiteral("Printer Error"));
        return outcome;
    } catch (const std::exception& error) {
        showError(parent, failureText(error));
        return Outcome::Failed;
    }
}

} // namespace

Outcome printWithDialog(App& app, QWidget* parent, engine::Recordset& rs, const QList<qint64>& colChars)
{
    QPrintDialog dialog(&printer(), parent);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setWindowTitle(QStringLiteral("Print Report"));
    if (dialog.exec() != QDialog::Accepted)
        return Outcome::Cancelled;
    return renderReported(app, parent, printer(), rs, colChars);
}

Outcome preview(App& app, QWidget* parent, engine::Recordset& rs, const QList<qint64>& colChars)
{
    // The width is checked first, so a report that cannot be printed shows no empty preview.
    try {
        if (!fitsPaper(printer(), storedFont(app), colChars)) {
            showMessage(parent, tooWideText(), QStringLiteral("Printer Error"));
            return Outcome::TooWide;
        }
    } catch (const std::exception& error) {
        showError(parent, failureText(error));
        return Outcome::Failed;
    }

    QPrintPreviewDialog dialog(&printer(), parent);
    dialog.setObjectName(QStringLiteral("PrintPreview"));
    dialog.setWindowTitle(QStringLiteral("Print Preview"));
    Outcome outcome = Outcome::Cancelled;
    QString failure;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
        try {
            render(*target, storedFont(app), rs, colChars);
        } catch (const std::exception& error) {
            failure = failureText(error);
        }
    });
    if (dialog.exec() == QDialog::Accepted)
        outcome = Outcome::Printed;
    if (!failure.isEmpty()) {
        showError(parent, failure);
        return Outcome::Failed;
    }
    return outcome;
}

} // namespace reportprint
