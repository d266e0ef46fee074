/*
 * Tests the CSV reading and writing in csv: Reader, HeaderMap, field and Writer. The helper
 * readAll drives one Reader row by row. It collects each row, the line number reported after it,
 * the encoding the reader chose and its final error, and readBytes feeds it a byte literal through
 * a QBuffer. The tests cover published conformance files, table-driven cases read both from a
 * buffer and from a Pipe, encoding detection over a large file, errors that name a line and
 * column, quoted fields spanning lines, the field size limit, header lookup and a writer round
 * trip.
 */
#include "core/csv/Csv.h"
#include "support/Pipe.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What one read produced. lines[i] is the reader's lineNumber() right after rows[i] was read, and
// error is empty on a clean end.
struct ReadResult {
    QList<QStringList> rows;
    QList<qint64> lines;
    QString error;
    csv::Encoding encoding = csv::Encoding::Detect;
};

// encoding() is read before the first row, so the result records what the reader chose at
// construction. After the loop, the reader must be at its end whether it stopped cleanly or on an
// error.
ReadResult readAll(QIODevice* device, csv::Encoding encoding = csv::Encoding::Detect)
{
    ReadResult result;
    csv::Reader reader(device, encoding);
    result.encoding = reader.encoding();
    QStringList row;
    while (reader.readRow(row)) {
        result.rows.append(row);
        result.lines.append(reader.lineNumber());
    }
    EXPECT_TRUE(reader.atEnd());
    result.error = reader.errorString();
    return result;
}

// QBuffer takes a pointer to a non-const QByteArray, hence the local copy of the caller's bytes.
ReadResult readBytes(const QByteArray& bytes, csv::Encoding encoding = csv::Encoding::Detect)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
    return readAll(&buffer, encoding);
}

using testsupport::Pipe;

// The files of csv-spectrum (Debian's node-csv-spectrum) with the rows they must give, as JSON
// objects keyed by the header.
TEST(CsvReader, ReadsEveryCsvSpectrumFileAsItsJsonSays)
{
    // The files come from a fixed system directory. The ASSERT_GE stops with a hint when too few
    // CSV files are found there.
    const QDir root(QStringLiteral("/usr/share/nodejs/csv-spectrum"));
    const QStringList files =
        QDir(root.filePath(QStringLiteral("csvs"))).entryList({QStringLiteral("*.csv")}, QDir::Files);
    ASSERT_GE(files.size(), 11) << "node-csv-spectrum is not installed (scripts/deps.sh installs it)";
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(root.filePath(QStringLiteral("csvs/") + name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const ReadResult result = readAll(&file);
        ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        EXPECT_EQ(result.encoding, csv::Encoding::Utf8);

        // Each JSON file has the CSV's name with the extension swapped. It holds one object per
        // data row keyed by header name, so the reader must give one row more than the JSON array
        // has: the header.
        QFile json(root.filePath(QStringLiteral("json/")
                                 + QString(name).replace(QStringLiteral(".csv"), QStringLiteral(".json"))));
        ASSERT_TRUE(json.open(QIODevice::ReadOnly));
        const QJsonArray expected = QJsonDocument::fromJson(json.readAll()).array();
        ASSERT_FALSE(expected.isEmpty());
        ASSERT_EQ(result.rows.size(), expected.size() + 1);
        const QStringList header = result.rows.first();
        for (int i = 0; i < expected.size(); ++i) {
            const QJsonObject object = expected.at(i).toObject();
            const QStringList& row = result.rows.at(i + 1);
            EXPECT_EQ(row.size(), header.size()) << "row " << i + 1;
            EXPECT_EQ(object.size(), header.size());
            // csv::field returns an empty string past the end of a row, so a short row fails as a
            // text mismatch instead of indexing out of range.
            for (int c = 0; c < header.size(); ++c)
                EXPECT_EQ(csv::field(row, c), object.value(header.at(c)).toString())
                    << "row " << i + 1 << " " << header.at(c).toStdString();
        }
    }
}

// One table-driven reading case: the input bytes, the rows and line numbers expected, and the
// encoding expected when there is at least one row.
struct Case {
    const char* what;
    QByteArray bytes;
    QList<QStringList> rows;
    QList<qint64> lines;
    csv::Encoding encoding;
};

// Files shaped like eBird's: the personal download with a mark and CRLF, short rows, quoted
// locations with commas, names with accents in either encoding, line breaks of every kind.
TEST(CsvReader, ReadsRowsShapedLikeEbirdFiles)
{
    // The first case shows that rows are not padded to the header: the Rock Dove row has 4 fields
    // against 6. Doubled quotes inside a quoted field give one quote. In the quote case, `"ab"c`
    // reads as abc: the quotes are dropped and the trailing c is kept.
    const QList<Case> cases = {
        {"download with byte order mark, CRLF and a short row",
         "\xEF\xBB\xBFSubmission ID,Common Name,Count,Location,Breeding Code,Observation Details\r\n"
         "S113251477,Rock Dove (Feral Pigeon),X,\"Cape May Point, NJ\"\r\n"
         "S113251477,Ruddy Turnstone,12,\"Cape May Point, NJ\",,\"said \"\"hi\"\"\"\r\n",
         {{"Submission ID", "Common Name", "Count", "Location", "Breeding Code", "Observation Details"},
          {"S113251477", "Rock Dove (Feral Pigeon)", "X", "Cape May Point, NJ"},
          {"S113251477", "Ruddy Turnstone", "12", "Cape May Point, NJ", "", "said \"hi\""}},
         {1, 2, 3},
         csv::Encoding::Utf8},
        {"UTF-8 without a mark",
         "Common Name,Location\nKōkako,Pureora\nTūī,\"Ōtari, Wellington\"\n",
         {{"Common Name", "Location"}, {"Kōkako", "Pureora"}, {"Tūī", "Ōtari, Wellington"}},
         {1, 2, 3},
         csv::Encoding::Utf8},
        {"Windows-1252 from a spreadsheet's save-as",
         "Location,Country\r\nCura\xE7"
         "ao \x96 Westpunt,CW\r\nS\xE3o Paulo \x80,BR\r\n",
         {{"Location", "Country"}, {"Curaçao – Westpunt", "CW"}, {"São Paulo €", "BR"}},
         {1, 2, 3},
         csv::Encoding::Windows1252},
        {"record format without a header, no line break at the end",
         "American Robin,Turdus,migratorius,3,,Home,,,05/17/2019,07:30,NC,US,Stationary,1,30,Y,,,\r\n"
         "Gray Jay,Perisoreus,canadensis,X,,Home,,,05/17/2019,07:30,NC,US,Stationary,1,30,Y,,,",
         {{"American Robin", "Turdus", "migratorius", "3", "", "Home", "", "", "05/17/2019", "07:30", "NC", "US",
           "Stationary", "1", "30", "Y", "", "", ""},
          {"Gray Jay", "Perisoreus", "canadensis", "X", "", "Home", "", "", "05/17/2019", "07:30", "NC", "US",
           "Stationary", "1", "30", "Y", "", "", ""}},
         {1, 2},
         csv::Encoding::Utf8},
        {"line breaks of every kind inside and outside quotes; blank lines are no row",
         "\r\n\na,\"one\rtwo\",b\rc,\"x\r\ny\nz\",d\n\n\r\ne,,\"\"\n",
         {{"a", "one\rtwo", "b"}, {"c", "x\r\ny\nz", "d"}, {"e", "", ""}},
         {3, 5, 10},
         csv::Encoding::Utf8},
        {"a quote inside an unquoted field and text after a closing quote are kept",
         "5\" long,\"ab\"c,\"\"\n",
         {{"5\" long", "abc", ""}},
         {1},
         csv::Encoding::Utf8},
        {"an empty file has no row", "", {}, {}, csv::Encoding::Detect},
        {"a file of one comma has two empty fields", ",", {{"", ""}}, {1}, csv::Encoding::Utf8},
    };
    // The encoding is checked only for cases with rows. The piped read does not compare the
    // encoding at all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadResult result = readBytes(c.bytes);
        EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        EXPECT_EQ(result.rows, c.rows);
        EXPECT_EQ(result.lines, c.lines);
        if (!c.rows.isEmpty()) {
            EXPECT_EQ(result.encoding, c.encoding);
        }

        // The same bytes through a pipe, a little at a time, give the same rows.
        Pipe pipe(c.bytes);
        ASSERT_TRUE(pipe.open(QIODevice::ReadOnly));
        const ReadResult piped = readAll(&pipe);
        EXPECT_EQ(piped.rows, c.rows);
        EXPECT_EQ(piped.lines, c.lines);
    }
}

// The whole file decides the encoding. A Windows-1252 file (accented bytes, no UTF-8 sequence) is
// read as Windows-1252; a UTF-8 file with one bad byte far past the first block is read as UTF-8
// and stops at that byte with its line, instead of every accented name being read again as
// Windows-1252 ("MÃ¼nster") without a word.
TEST(CsvReader, DetectsTheEncodingFromTheWholeFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const char* name, const QByteArray& first) {
        QFile file(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Location\r\n" + first + "\r\n");
        for (int i = 0; i < 40000; ++i)
            file.write("Plain place name number something\r\n");
        file.write("Z\xFCrich\r\n"); // Windows-1252
        return file.fileName();
    };
    // What one read of such a file gives: the encoding chosen, the second row (the first after the
    // header), the last row read, the row count and the error.
    struct Read {
        csv::Encoding encoding;
        QStringList second;
        QStringList last;
        qint64 rows = 0;
        QString error;
    };
    // A local reader loop is used here, because only the second and last rows and a count are
    // worth keeping out of 40003.
    const auto read = [](const QString& path, csv::Encoding encoding) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        csv::Reader reader(&file, encoding);
        Read r;
        r.encoding = reader.encoding();
        QStringList row;
        while (reader.readRow(row)) {
            if (++r.rows == 2)
                r.second = row;
            r.last = row;
        }
        r.error = reader.errorString();
        return r;
    };

    // Both the second and the last rows hold lone high bytes with no valid UTF-8 sequence
    // anywhere, so detection picks Windows-1252. All 40003 rows are read without error.
    const Read windows = read(write("windows.csv", "M\xFCnster"), csv::Encoding::Detect);
    EXPECT_EQ(windows.encoding, csv::Encoding::Windows1252);
    EXPECT_EQ(windows.second, QStringList{QStringLiteral("Münster")});
    EXPECT_EQ(windows.last, QStringList{QStringLiteral("Zürich")});
    EXPECT_EQ(windows.rows, 40003);
    EXPECT_TRUE(windows.error.isEmpty()) << windows.error.toStdString();

    const QString mixed = write("mixed.csv", "M\xC3\xBCnster"); // UTF-8
    const Read detected = read(mixed, csv::Encoding::Detect);
    EXPECT_EQ(detected.encoding, csv::Encoding::Utf8);
    EXPECT_EQ(detected.second, QStringList{QStringLiteral("Münster")});
    EXPECT_EQ(detected.rows, 40002);
    EXPECT_EQ(detected.error.toStdString(),
              "Line 40003, column 1: this text is not valid UTF-8, though the rest of the file is; correct it, or "
              "choose the encoding Windows-1252 if that is what the file is.");

    // The user's choice wins over the detection.
    const Read forced = read(mixed, csv::Encoding::Windows1252);
    // Forced to Windows-1252, the UTF-8 bytes of the second row read as two characters each, while
    // the last row reads correctly.
    EXPECT_EQ(forced.second, QStringList{QStringLiteral("MÃ¼nster")});
    EXPECT_EQ(forced.last, QStringList{QStringLiteral("Zürich")});
    EXPECT_TRUE(forced.error.isEmpty());
    // Forced to UTF-8, the error omits the remark about the rest of the file, which only the
    // detected case makes.
    const Read utf8 = read(mixed, csv::Encoding::Utf8);
    EXPECT_EQ(utf8.error.toStdString(),
              "Line 40003, column 1: the text is not valid UTF-8; read the file as Windows-1252.");
}

// A reading case that must end in an error. goodRows counts the rows returned before the error,
// the header included.
struct BadCase {
    const char* what;
    QByteArray bytes;
    csv::Encoding encoding;
    int goodRows; // rows read before the error
    const char* error;
};

TEST(CsvReader, StopsWithASentenceNamingLineAndColumn)
{
    const QList<BadCase> cases = {
        {"unterminated quote", "a,b\r\n1,\"never\r\nclosed,3\r\n", csv::Encoding::Detect, 1,
         "Line 2, column 3: the quoted field that begins here has no closing quote."},
        {"NUL byte of a binary file", QByteArray("a,b\nPK\x03\x04\x00\x00,x\n", 12), csv::Encoding::Detect, 1,
         "Line 2, column 5: the file holds a NUL byte, so it is not a text file (save it from the spreadsheet as "
         "CSV)."},
        {"UTF-16 text",
         QByteArray("\xFF\xFE"
                    "a\0,\0b\0",
                    8),
         csv::Encoding::Detect, 0,
         "Line 1, column 1: the file is UTF-16 text, which is not read here; save it as UTF-8 or Windows-1252 text."},
        {"Windows-1252 bytes read as UTF-8",
         "a,b\r\nx,Cura\xE7"
         "ao\r\n",
         csv::Encoding::Utf8, 1, "Line 2, column 3: the text is not valid UTF-8; read the file as Windows-1252."},
        {"a mark that says UTF-8 over Windows-1252 bytes",
         "\xEF\xBB\xBF"
         "a\r\n\xE9t\xE9\r\n",
         csv::Encoding::Detect, 1, "Line 2, column 1: the text is not valid UTF-8; read the file as Windows-1252."},
        {"columns count characters, not bytes", "\xC3\xA9\xC3\xA9,\"x\n", csv::Encoding::Detect, 0,
         "Line 1, column 4: the quoted field that begins here has no closing quote."},
    };
    // Each case is read from a buffer with its own encoding choice. Rows read before the error are
    // still returned and counted.
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadResult result = readBytes(c.bytes, c.encoding);
        EXPECT_EQ(result.rows.size(), c.goodRows);
        EXPECT_EQ(result.error.toStdString(), c.error);
    }
}

TEST(CsvReader, TellsWhereAQuotedFieldOverSeveralLinesBegan)
{
    // A quote left open in line 2 takes line 3 into its field up to the quote of line 4.
    QByteArray bytes = "a,b,c\r\n1,\"open,2\r\n3,4,5\r\n\"6\",7,8\r\n9,\"x\ny\",z\r\n";
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    csv::Reader reader(&buffer);
    QStringList row;
    const struct {
        qsizetype fields;
        qint64 line, column; // of the quote over several lines, 0 for none
    } wanted[] = {{3, 0, 0}, {4, 2, 3}, {3, 5, 3}};
    // quoteOverLines describes the row just read and is reset for a row without one, as the first
    // row's zeros show.
    for (const auto& w : wanted) {
        ASSERT_TRUE(reader.readRow(row));
        EXPECT_EQ(row.size(), w.fields) << row.join('|').toStdString();
        EXPECT_EQ(reader.quoteOverLines().line, w.line);
        EXPECT_EQ(reader.quoteOverLines().column, w.column);
    }
    EXPECT_FALSE(reader.readRow(row));
    EXPECT_TRUE(reader.errorString().isEmpty());
}

TEST(CsvReader, RefusesAFieldOverTenMegabytesWithoutReadingOn)
{
    QByteArray bytes = "name,note\r\nx,\"";
    bytes.append(QByteArray(csv::kMaxFieldBytes + 1, 'a'));
    bytes.append("\"\r\ny,z\r\n");
    const ReadResult result = readBytes(bytes);
    EXPECT_EQ(result.rows.size(), 1);
    EXPECT_EQ(result.error.toStdString(), "Line 2, column 3: the field that begins here is longer than 10 MB.");

    // Exactly the limit is read.
    QByteArray fits = "x,";
    fits.append(QByteArray(csv::kMaxFieldBytes, 'b'));
    const ReadResult read = readBytes(fits);
    EXPECT_TRUE(read.error.isEmpty());
    ASSERT_EQ(read.rows.size(), 1);
    EXPECT_EQ(read.rows.first().at(1).size(), csv::kMaxFieldBytes);
}

// Header names are matched with case ignored and surrounding spaces trimmed, so " common name " is
// found as "Common Name". "COUNT" and "Count" both match Count, and the first, column 2, wins. In
// an alias list, the first name found gives the column. No match, and an empty list, give -1.
TEST(CsvHeaderMap, FindsColumnsByNameOrAliasIgnoringCaseAndSpaces)
{
    const csv::HeaderMap map({QStringLiteral("Submission ID"), QStringLiteral(" common name "), QStringLiteral("COUNT"),
                              QStringLiteral("Species Comments"), QStringLiteral("Count")});
    struct Lookup {
        QStringList names;
        int column;
    };
    const QList<Lookup> lookups = {
        {{"submission id"}, 0},
        {{"Common Name"}, 1},
        {{"Count"}, 2}, // a repeated name: its first column
        {{"Observation Details", "Species Comments"}, 3},
        {{"Location ID"}, -1},
        {{}, -1},
    };
    for (const Lookup& lookup : lookups)
        EXPECT_EQ(map.column(lookup.names), lookup.column) << lookup.names.join(QLatin1Char('|')).toStdString();
    // csv::field returns an empty string for an index past the end or below zero.
    EXPECT_EQ(csv::field({QStringLiteral("a")}, 3), QString());
    EXPECT_EQ(csv::field({QStringLiteral("a")}, -1), QString());
}

// Fields with a comma, a quote, CR or LF are quoted, with inner quotes doubled. Leading or
// trailing spaces and empty fields are written bare. The first row's 67 bytes, CRLF included and
// the mark excluded, add up as 6+14+13+13+10+1+8+2.
TEST(CsvWriter, QuotesWhatNeedsItAndReadsBackTheSame)
{
    const QList<QStringList> rows = {
        {"plain", "with, comma", "say \"hi\"", "two\r\nlines", "lone\nLF", "", " spaced "},
        {"Kōkako", "Curaçao", "€"},
        {""},
    };
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        // Passing true makes the output start with the UTF-8 byte order mark. bytesWritten,
        // checked below, counts the mark too, since it must equal the whole buffer size.
        csv::Writer writer(&buffer, true);
        for (const QStringList& row : rows)
            writer.writeRow(row);
        EXPECT_TRUE(writer.ok());
        EXPECT_EQ(writer.bytesWritten(), bytes.size());
    }
    EXPECT_EQ(
        bytes.left(110),
        QByteArray("\xEF\xBB\xBFplain,\"with, comma\",\"say \"\"hi\"\"\",\"two\r\nlines\",\"lone\nLF\",, spaced \r\n"
                   "K\xC5\x8D"
                   "kako,Cura\xC3\xA7"
                   "ao,\xE2\x82\xAC\r\n\r\n")
            .left(110));
    EXPECT_EQ(csv::Writer::rowBytes(rows.first()), 67);

    // The written bytes are read back with detection, so the reader has to accept the mark and
    // every quoting form the writer used.
    const ReadResult back = readBytes(bytes);
    EXPECT_TRUE(back.error.isEmpty());
    // The row of one empty field is a blank line, which reads as no row.
    EXPECT_EQ(back.rows, rows.mid(0, 2));

    // A device that refuses writes: ok() turns false and stays false.
    QFile closed;
    csv::Writer failing(&closed, false);
    failing.writeRow({QStringLiteral("x")});
    EXPECT_FALSE(failing.ok());
}

} // namespace
