/*
 * Provides the report-printing entry points by handing the work to a print module that is loaded
 * on first use, and keeps the report font in the open data file's variables. Each Recordset
 * overload wraps the record set in a RecordsetRows adapter and forwards to its Rows overload.
 * printWithDialog and preview build a Job whose callbacks read the font and title only when the
 * module asks, and whose messages appear over the parent; when the module is missing they show an
 * error box. printer and render throw an EngineError instead.
 */
#include "ReportPrint.h"

#include "PrintFunctions.h"
#include "core/data/ProgramModule.h"
#include "core/data/Settings.h"
#include "core/engine/Dates.h"
#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"
#include "gui/App.h"
#include "gui/Messages.h"

#include <QDate>
#include <QFileInfo>

#include <charconv>
#include <exception>
#include <optional>

// Gives the print module's function table, or null with the reason in `error`; the lambda turns
// keptTable's short reason into the full message that names the module.
const PrintFunctions* printFunctions(QString* error)
{
    const QString name = QStringLiteral(AVILOG32_PRINT_MODULE_NAME);
    return programmodule::keptTable<PrintFunctions>(
        name, QStringLiteral(AVILOG32_PRINT_MODULE_BUILT), "avilog32PrintFunctions",
        [&name](const QString& why) {
            return QStringLiteral("Avilog32 cannot print: its print module %1 %2.").arg(name, why);
        },
        error);
}

namespace reportprint {

namespace {

// Used when the data file stores no face name.
const QString kDefaultFace = QStringLiteral("Courier");
// Used when the stored size is missing or not above zero.
constexpr double kDefaultSize = 6.0;

// The print module's functions; when it cannot be loaded, an "Error" box over `parent` says so.
const PrintFunctions* loadedOrShown(QWidget* parent)
{
    QString why;
    const PrintFunctions* print = printFunctions(&why);
    if (!print)
        showError(parent, why);
    return print;
}

// The print module's functions; when it cannot be loaded, that is thrown.
const PrintFunctions& loadedOrThrown()
{
    QString why;
    const PrintFunctions* print = printFunctions(&why);
    if (!print)
        throw engine::EngineError(why);
    return *print;
}

// A print command of the open data file: the report font stored in it, the title of `query`, and
// the messages shown over `parent`.
Job jobFor(App& app, QWidget* parent, Rows& rows, const QList<qint64>& colChars, const QString& query)
{
    // The font and title are callbacks, so they are read only when the print module calls them.
    // `query` is captured by copy, while `app` and `parent` are held by reference or pointer, so
    // the Job must not outlive them.
    return Job{
        .font = [&app] { return storedFont(app); },
        .title = [&app, query] { return titleFor(app, query); },
        .rows = rows,
        .colChars = colChars,
        .tooWide =
            [parent](bool landscapeWouldFit) {
                // A report too wide for the paper is reported under the caption "Printer Error",
                // not in the "Error" box that `failed` uses.
                showMessage(parent, tooWideText(landscapeWouldFit), QStringLiteral("Printer Error"));
            },
        .failed = [parent](const std::exception& error) { showError(parent, failureText(error)); },
        .turnedNote = turnedText(),
    };
}

} // namespace

// Loading the module here means the first call may throw an EngineError.
QPrinter& printer()
{
    return loadedOrThrown().printer();
}

QFont storedFont(App& app)
{
    // A missing or empty "fontName" falls back to Courier, and a "fontSize" of 0, below 0 or
    // unreadable falls back to 6 points; for example, a stored "10.5" gives 10.5 pt.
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
    // The flags are written as the words "True" and "False".
    auto flag = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    app.PutVariable(QStringLiteral("fontName"), font.family());
    app.PutVariable(QStringLiteral("fontSize"), sizeText(font.pointSizeF()));
    app.PutVariable(QStringLiteral("fontBold"), flag(font.bold()));
    app.PutVariable(QStringLiteral("fontItalic"), flag(font.italic()));
}

QString sizeText(double pointSize)
{
    char buffer[32];
    // Converting to float first gives the shortest text for the single-precision value, so 10.5
    // gives "10.5" and 8.0 gives "8" rather than a long double expansion; 32 chars hold any float.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, float(pointSize));
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString tooWideText(bool landscapeWouldFit)
{
    // The landscape advice is added only when the turned page would fit; each text breaks its
    // lines with CR LF.
    if (landscapeWouldFit)
        return QStringLiteral("Text too wide for paper.\r\n\r\n"
                              "Too many fields to print.  Try setting the printer \r\n"
                              "to landscape, reconfigure the width of the fields, \r\n"
                              "changing the font, or removing some fields.");
    return QStringLiteral("Text too wide for paper.\r\n\r\n"
                          "Too many fields to print, even in landscape.  Try \r\n"
                          "reconfiguring the width of the fields, changing \r\n"
                          "the font, or removing some fields.");
}

Title titleFor(const App& app, const QString& query)
{
    // Only the file name of DataFilePath is used, without its folder, and the date is the day of
    // printing.
    return Title{query, QFileInfo(app.DataFilePath).fileName(), engine::dates::today()};
}

int RecordsetRows::fieldCount()
{
    return m_rs.FieldCount();
}

QString RecordsetRows::fieldName(int field)
{
    return m_rs.FieldName(field);
}

qint64 RecordsetRows::rewind()
{
    // The count is taken while on the last record. MoveFirst then leaves the reading on row one,
    // as Rows::rewind promises.
    m_rs.MoveLast();
    const qint64 records = m_rs.RecordCount();
    m_rs.MoveFirst();
    return records;
}

bool RecordsetRows::atEnd()
{
    return m_rs.Eof();
}

engine::Value RecordsetRows::value(int field)
{
    return m_rs.Fields(field);
}

void RecordsetRows::next()
{
    m_rs.MoveNext();
}

Outcome render(QPrinter& target, const QFont& font, const Title& title, engine::Recordset& rs,
               const QList<qint64>& colChars)
{
    // The adapter lives only for this call, so the record set is read in place and its position is
    // left wherever the render ends.
    RecordsetRows rows(rs);
    return render(target, font, title, rows, colChars);
}

Outcome render(QPrinter& target, const QFont& font, const Title& title, Rows& rows, const QList<qint64>& colChars)
{
    // Throws when the print module cannot be loaded, before anything is printed.
    return loadedOrThrown().render(target, font, title, rows, colChars);
}

Outcome printWithDialog(App& app, QWidget* parent, engine::Recordset& rs, const QList<qint64>& colChars,
                        const QString& query)
{
    RecordsetRows rows(rs);
    return printWithDialog(app, parent, rows, colChars, query);
}

Outcome printWithDialog(App& app, QWidget* parent, Rows& rows, const QList<qint64>& colChars, const QString& query)
{
    const PrintFunctions* print = loadedOrShown(parent);
    // Failed is returned after the "Error" box when the module is missing; otherwise the outcome
    // is the print module's.
    return print ? print->printWithDialog(parent, jobFor(app, parent, rows, colChars, query)) : Outcome::Failed;
}

QString turnedText()
{
    return QStringLiteral("The page is turned to landscape: the columns of the report do not fit across a portrait "
                          "page.");
}

Outcome preview(App& app, QWidget* parent, engine::Recordset& rs, const QList<qint64>& colChars, const QString& query)
{
    RecordsetRows rows(rs);
    return preview(app, parent, rows, colChars, query);
}

Outcome preview(App& app, QWidget* parent, Rows& rows, const QList<qint64>& colChars, const QString& query)
{
    const PrintFunctions* print = loadedOrShown(parent);
    return print ? print->preview(parent, jobFor(app, parent, rows, colChars, query)) : Outcome::Failed;
}

} // namespace reportprint
