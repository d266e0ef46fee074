#pragma once

#include <QFont>
#include <QList>
#include <QString>

class App;
class QPrinter;
class QWidget;

namespace engine {
class Recordset;
}

// Printing of a query result: the one place where the program talks to the printer. The whole
// result, every field and every record, goes out as a columnar list in the report font that the
// data file keeps under "fontName", "fontSize", "fontBold" and "fontItalic": the date and an
// underlined header of field names on the first page, then one line per record, page after page.
namespace reportprint {

// The program's printer: the one the print dialog chose last, used by the next print. A test may
// point it at a PDF file.
QPrinter& printer();

// The report font of the open data file.
QFont storedFont(App& app);
// Stores a font chosen in the font dialog as the report font of the open data file.
void storeFont(App& app, const QFont& font);
// A point size as it is stored: the shortest decimal text of the single-precision number ("8",
// "10.5").
QString sizeText(double pointSize);

// The message when the widest line does not fit the paper.
QString tooWideText();

enum class Outcome {
    Printed,
    Cancelled, // the user closed the dialog without printing
    TooWide,   // "Text too wide for paper." was shown and nothing was printed
    Failed,    // the error was shown in an "Error" box; nothing was sent
};

// Print of the report window: the print dialog ("Print Report"), then the whole result of `rs` on
// the chosen printer. `colChars` are the character widths of the result fields. Every message is
// shown here, over `parent`.
Outcome printWithDialog(App& app, QWidget* parent, engine::Recordset& rs, const QList<qint64>& colChars);

// Print Preview: the same pages in Qt's preview dialog, from which the user may print them.
Outcome preview(App& app, QWidget* parent, engine::Recordset& rs, const QList<qint64>& colChars);

// Prints without a dialog on `target`, for both of the above: TooWide when the widest line does
// not fit the page (nothing is printed and no message shown). Any failure after the document was
// begun aborts it (a PDF file is removed) and is thrown.
Outcome render(QPrinter& target, const QFont& font, engine::Recordset& rs, const QList<qint64>& colChars);

} // namespace reportprint
