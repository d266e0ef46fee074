#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class QIODevice;

// Comma-separated text as spreadsheets and eBird write it (RFC 4180): fields separated by commas,
// rows by CR, LF or CRLF; a field in double quotes may hold commas, line breaks and doubled quotes.
namespace csv {

// How the bytes of a file become text. Detect: a UTF-8 byte order mark, else UTF-8 when every byte
// sequence of the file is valid UTF-8, else Windows-1252 (what spreadsheets on Windows save).
enum class Encoding { Detect, Utf8, Windows1252 };

// The name shown to the user: "UTF-8", "Windows-1252", "detect".
QString encodingName(Encoding encoding);

// The separator of a file's fields as the first line shows it: of comma, semicolon and tab, the one
// that stands most often outside quotes (a spreadsheet saved in a language that writes decimal
// commas separates with semicolons); a comma when none does.
char detectSeparator(const QByteArray& start);

// The longest field the reader accepts, in bytes; a longer one is an error, not a slow read.
constexpr qint64 kMaxFieldBytes = 10 * 1024 * 1024;

// Reads rows one at a time from a device that is open for reading; only the row being read and a
// block of the file are held in memory. A blank line is no row. Line breaks inside quoted fields
// are kept as they are in the file. Rows are returned as they stand: a short row is not padded
// (see field()).
class Reader {
public:
    // With Detect on a device that can seek (a file), the whole file is checked once for valid
    // UTF-8 before the first row, and the device is put back where it was; on a sequential device
    // the first block decides and a later invalid sequence stops the reading with an error.
    // `separator` stands between fields: a comma, or a semicolon or tab (detectSeparator).
    explicit Reader(QIODevice* device, Encoding encoding = Encoding::Detect, char separator = ',');

    // The next row into `row`; false at the end of the file or on an error (see errorString()).
    bool readRow(QStringList& row);

    // The line of the file (1-based, every CR, LF or CRLF counted, also inside quotes) where the
    // row last read began.
    qint64 lineNumber() const { return m_rowLine; }

    // Where the first quoted field of the row last read that holds a line break began (line 0 when
    // none did): a quote left open swallows the lines after it up to the next quote, so a row whose
    // field count is wrong is best explained by it.
    struct Position {
        qint64 line = 0;
        qint64 column = 0;
    };
    Position quoteOverLines() const { return m_quoteOverLines; }

    // True when no more rows can be read: the end of the file, or an error.
    bool atEnd() const;

    // Empty when reading went well; otherwise a sentence naming the line and column.
    QString errorString() const { return m_error; }

    // Utf8 or Windows1252: what the bytes are read as (Detect is resolved when the reader is made).
    Encoding encoding() const { return m_encoding; }

    // True when the file began with a UTF-8 byte order mark.
    bool hadByteOrderMark() const { return m_hadBom; }

private:
    // The stages of readRow: a run of plain bytes inside a field taken at once, else one byte (its
    // line and column counted) through the state of the row, and the end of the input.
    struct RowState;
    enum class Step { Next, RowDone, Failed };
    bool takeFieldRun(const RowState& at);
    char nextByte(qint64& line, qint64& column);
    Step takeByte(RowState& at, char c, qint64 line, qint64 column, QStringList& row);
    bool endOfInput(const RowState& at, QStringList& row);
    bool fieldFits(const RowState& at);
    bool endField(const RowState& at, QStringList& row);
    Step endRow(const RowState& at, QStringList& row);

    bool fill();
    void skipLineBreaks();
    QString decode(const QByteArray& bytes, qint64 line, qint64 column);
    void fail(qint64 line, qint64 column, const QString& what);

    QIODevice* m_device;
    Encoding m_encoding;
    char m_separator;
    bool m_checkFields = false; // UTF-8 not yet confirmed for the whole file: check each field
    bool m_mixed = false;       // UTF-8 with some bytes that are not
    bool m_hadBom = false;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_eof = false;
    QString m_error;
    qint64 m_line = 1;      // where the next byte is
    qint64 m_column = 1;    // in characters
    bool m_afterCr = false; // the last byte was a CR: an LF now ends the same line break
    qint64 m_rowLine = 0;
    Position m_quoteOverLines;
    QByteArray m_field;
};

// The value at `column` of a row, or an empty text when the row is shorter (files leave trailing
// empty fields off) or the column is -1.
inline QString field(const QStringList& row, int column)
{
    return column >= 0 && column < row.size() ? row.at(column) : QString();
}

// Finds columns by their header name, ignoring letter case and surrounding spaces.
class HeaderMap {
public:
    explicit HeaderMap(const QStringList& header);

    // The column of the first of the names that the header holds (the name, then its aliases);
    // -1 if none. When the header repeats a name, its first column.
    int column(const QStringList& nameAndAliases) const;

    int columnCount() const { return m_count; }

private:
    static QString key(const QString& name);
    QHash<QString, int> m_columns;
    int m_count = 0;
};

// What a cell that a spreadsheet would take for a formula becomes.
enum class Formulas {
    Keep,  // as given: files other programs read as data (eBird's upload)
    Defuse // a leading apostrophe: files meant for spreadsheets
};

// True when a spreadsheet would read `value` as a formula (or its start as one): it starts with
// = + - @, a tab or a CR and is not a plain number ("-79.05" stays a number).
bool looksLikeFormula(const QString& value);

// Writes rows as UTF-8 with CRLF line ends; a field is quoted when it holds a comma, a double quote,
// a CR or an LF, its quotes doubled. With Formulas::Defuse, a field that looksLikeFormula() gets a
// leading apostrophe, so that a spreadsheet shows it as text instead of running it (a name such as
// =HYPERLINK("http://x","y") from an imported file).
class Writer {
public:
    // `device` is open for writing; with `withBom`, a UTF-8 byte order mark goes first (spreadsheets
    // then read accents right).
    Writer(QIODevice* device, bool withBom, Formulas formulas = Formulas::Keep);

    void writeRow(const QStringList& row);

    // False once a write failed (a full disk, a device that was closed).
    bool ok() const { return m_ok; }

    // The bytes written so far, the byte order mark included.
    qint64 bytesWritten() const { return m_bytes; }

    // The bytes that `row` takes as a line of the file, its CRLF included.
    static qint64 rowBytes(const QStringList& row, Formulas formulas = Formulas::Keep);

private:
    static void appendRow(QByteArray& line, const QStringList& row, Formulas formulas);
    QIODevice* m_device;
    Formulas m_formulas;
    QByteArray m_line;
    bool m_ok = true;
    qint64 m_bytes = 0;
};

} // namespace csv
