#pragma once

#include <QDate>
#include <QFont>
#include <QList>
#include <QString>

class App;
class QPrinter;
class QWidget;

namespace engine {
class Recordset;
class Value;
}

// Printing of a query result: the one place where the program talks to the printer. The whole
// result, every field and every record, goes out as a columnar list in the report font that the
// data file keeps under "fontName", "fontSize", "fontBold" and "fontItalic", inside the margins of
// the printer's page layout. Every page carries a title line (the saved query, the data file and
// the print date), the underlined header of field names, as many records as fit, and the footer
// "Page n of N". Numbers stand right-aligned in their column, texts left-aligned.
//
// The printing itself is done by the print module (PrintFunctions.h), loaded at the first call of
// printer(), render, printWithDialog or preview: the first two throw an EngineError when it cannot
// be loaded, the two others say so in an "Error" box and give Failed.
namespace reportprint {

// What a report prints, read from the first row to the last: the result of a query, or rows the
// program made (a list of species).
class Rows {
public:
    virtual ~Rows() = default;
    virtual int fieldCount() = 0;
    virtual QString fieldName(int field) = 0;
    // Goes back to the first row and gives the number of rows.
    virtual qint64 rewind() = 0;
    virtual bool atEnd() = 0;
    // A field of the row the reading stands on; a number prints right-aligned in its column.
    virtual engine::Value value(int field) = 0;
    virtual void next() = 0;
};

// A record set's rows, every field.
class RecordsetRows : public Rows {
public:
    explicit RecordsetRows(engine::Recordset& rs) : m_rs(rs) {}
    int fieldCount() override;
    QString fieldName(int field) override;
    qint64 rewind() override;
    bool atEnd() override;
    engine::Value value(int field) override;
    void next() override;

private:
    engine::Recordset& m_rs;
};

// The program's printer: the one the print dialog chose last, used by the next print and preview.
// It starts with margins of 10 mm on every side. A test may point it at a PDF file.
QPrinter& printer();

// The report font of the open data file.
QFont storedFont(App& app);
// Stores a font chosen in the font dialog as the report font of the open data file.
void storeFont(App& app, const QFont& font);
// A point size as it is stored: the shortest decimal text of the single-precision number ("8",
// "10.5").
QString sizeText(double pointSize);

// The note of Print Preview when it turned the page for a report too wide for portrait.
QString turnedText();

// The message when the widest line does not fit the paper. It advises landscape only when the
// printer is set to portrait and the lines would fit the page turned.
QString tooWideText(bool landscapeWouldFit);

// What the title line of every page names.
struct Title {
    QString query;    // the saved query's name; may be empty
    QString dataFile; // the data file's name, without its folder
    QDate printed;
};
// The title of a report of the saved query `query` printed today from the open data file.
Title titleFor(const App& app, const QString& query);

enum class Outcome {
    Printed,
    Cancelled, // the user closed the dialog without printing
    TooWide,   // "Text too wide for paper." was shown and nothing was printed
    Failed,    // the error was shown in an "Error" box; nothing was sent
};

// Print of the report window: the print dialog ("Print Report"), then the whole result of `rs` on
// the chosen printer, in the orientation chosen there; a report too wide for a portrait page that
// fits the page turned is printed on landscape pages. `colChars` are the character widths of the
// result fields; `query` names the saved query in the title. Every message is shown here, over
// `parent`.
Outcome printWithDialog(App& app, QWidget* parent, engine::Recordset& rs, const QList<qint64>& colChars,
                        const QString& query);
// The same for any rows; `query` is the title line's left part.
Outcome printWithDialog(App& app, QWidget* parent, Rows& rows, const QList<qint64>& colChars, const QString& query);

// Print Preview: the same pages in Qt's preview dialog, from which the user may turn the page or
// print them. A report too wide for the printer's orientation that fits the page turned is shown
// turned to landscape, with a note under the pages that says so (lblTurned); only a report too
// wide for either gets the "Text too wide" message, and no preview.
Outcome preview(App& app, QWidget* parent, engine::Recordset& rs, const QList<qint64>& colChars, const QString& query);
Outcome preview(App& app, QWidget* parent, Rows& rows, const QList<qint64>& colChars, const QString& query);

// Prints without a dialog on `target`, for both of the above: TooWide when the widest line does
// not fit the page (nothing is printed and no message shown). A page too short for the title, the
// header, one record and the footer, and any failure after the document was begun, is thrown; a
// begun document is aborted first (a PDF file is removed).
Outcome render(QPrinter& target, const QFont& font, const Title& title, engine::Recordset& rs,
               const QList<qint64>& colChars);
Outcome render(QPrinter& target, const QFont& font, const Title& title, Rows& rows, const QList<qint64>& colChars);

} // namespace reportprint
