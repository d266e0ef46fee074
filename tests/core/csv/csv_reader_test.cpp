#include "core/csv/Csv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ReadResult {
    QList<QStringList> rows;
    QList<qint64> lines;
    QString error;
    csv::Encoding encoding = csv::Encoding::Detect;
};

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

ReadResult readBytes(const QByteArray& bytes, csv::Encoding encoding = csv::Encoding::Detect)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
    return readAll(&buffer, encoding);
}

// A device that cannot seek, as a pipe: the reader cannot look at the whole file first.
class Pipe : public QIODevice {
public:
    explicit Pipe(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        const qint64 n = qMin<qint64>(qMin<qint64>(max, 1000), m_bytes.size() - m_at);
        memcpy(data, m_bytes.constData() + m_at, n);
        m_at += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_at = 0;
};

// The files of csv-spectrum (Debian's node-csv-spectrum) with the rows they must give, as JSON
// objects keyed by the header.
TEST(CsvReader, ReadsEveryCsvSpectrumFileAsItsJsonSays)
{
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
            for (int c = 0; c < header.size(); ++c)
                EXPECT_EQ(csv::field(row, c), object.value(header.at(c)).toString())
                    << "row " << i + 1 << " " << header.at(c).toStdString();
        }
    }
}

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

// The whole file decides the encoding: one Windows-1252 byte far past the first block makes every
// row Windows-1252, also those read before it.
TEST(CsvReader, DetectsTheEncodingFromTheWholeFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("late.csv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Location\r\nM\xC3\xBCnster\r\n"); // "Münster" in UTF-8 bytes, read as Windows-1252
    for (int i = 0; i < 40000; ++i)
        file.write("Plain place name number something\r\n");
    file.write("Z\xFCrich\r\n");
    file.close();

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    csv::Reader reader(&file);
    EXPECT_EQ(reader.encoding(), csv::Encoding::Windows1252);
    QStringList row;
    ASSERT_TRUE(reader.readRow(row));
    ASSERT_TRUE(reader.readRow(row));
    EXPECT_EQ(row, QStringList{QStringLiteral("MÃ¼nster")});
    qint64 count = 2;
    QStringList last;
    while (reader.readRow(row)) {
        ++count;
        last = row;
    }
    EXPECT_TRUE(reader.errorString().isEmpty());
    EXPECT_EQ(last, QStringList{QStringLiteral("Zürich")});
    EXPECT_EQ(reader.lineNumber(), 40003);
    EXPECT_EQ(count, 40003);

    // The user's choice wins over the detection.
    ASSERT_TRUE(file.seek(0));
    csv::Reader forced(&file, csv::Encoding::Utf8);
    ASSERT_TRUE(forced.readRow(row));
    ASSERT_TRUE(forced.readRow(row));
    EXPECT_EQ(row, QStringList{QStringLiteral("Münster")});
    while (forced.readRow(row)) {
    }
    EXPECT_EQ(forced.errorString().toStdString(),
              "Line 40003, column 1: the text is not valid UTF-8; read the file as Windows-1252.");
}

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
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadResult result = readBytes(c.bytes, c.encoding);
        EXPECT_EQ(result.rows.size(), c.goodRows);
        EXPECT_EQ(result.error.toStdString(), c.error);
    }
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
    EXPECT_EQ(csv::field({QStringLiteral("a")}, 3), QString());
    EXPECT_EQ(csv::field({QStringLiteral("a")}, -1), QString());
}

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
