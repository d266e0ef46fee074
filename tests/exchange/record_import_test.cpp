/*
 * Exercises the import of bird sightings from CSV into a data file: SITLOG holds one site record
 * per checklist or outing, BIRDS the birds linked to it by LINK, and EBIRD_SITE and EBIRD_BIRD the
 * eBird values no slot takes. Each test writes its input through a Fixture. Then detectImportFile
 * learns format, separator, header and encoding; analyseImport finds errors, unmatched names and
 * duplicates without writing; and importRecords writes and returns a report. f.import runs that
 * path in one call. Choices made between analysis and import travel in ImportOptions, and some are
 * remembered in the store for later imports.
 */
#include "ImportTestKit.h"

#include "core/csv/Csv.h"
#include "core/engine/Dates.h"
#include "core/exchange/CsvExport.h"
#include "core/exchange/EbirdExport.h"
#include "core/exchange/SpeciesMatch.h"
#include "core/exchange/ZipEntry.h"
#include "datagen/DataGenerator.h"
#include "support/DiskLimit.h"
#include "support/FullDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using exchange::ImportFormat;
using exchange::MatchKind;
using itest::Fixture;

namespace {

// Two checklists of a download: S1 with three species (one a spuh), S2 with one; S1's location is
// longer than a field.
const QString kLongLocation = QStringLiteral("Jordan Lake State Recreation Area, Ebenezer Church, boat ramp");
// The sample eBird download, header first: rows 1 to 3 are checklist S1 (a Northern Cardinal
// counted 2 and singing, a Carolina Wren counted X with breeding code FL, and the spuh swift sp.),
// row 4 is S2 (a Rock Dove (Feral Pigeon) of 12 with media ML123). Tests index this list directly,
// so row n is file line n + 1. Each row has 23 fields; the count is column 5 and the date column
// 12, as the bad-input sentences expect.
QStringList downloadRows()
{
    // The location and checklist comments stand in double quotes because they hold commas; without
    // them each comma would start another field and the row would no longer have 23 fields. S2's
    // time "3:04 AM" has a one-digit hour, which the import stores as "03:04".
    return {
        itest::kDownloadHeader,
        QStringLiteral("S1,Northern Cardinal,Cardinalis cardinalis,30000,2,US-NC,Chatham,L1,\"%1\",35.7,-79.0,"
                       "2021-05-03,06:08 PM,Traveling,45,1,2.5,,1,,singing,\"Windy, cold\",")
            .arg(kLongLocation),
        QStringLiteral("S1,Carolina Wren,Thryothorus ludovicianus,31000,X,US-NC,Chatham,L1,\"%1\",35.7,-79.0,"
                       "2021-05-03,06:08 PM,Traveling,45,1,2.5,,1,FL,,\"Windy, cold\",")
            .arg(kLongLocation),
        QStringLiteral("S1,swift sp.,Apodidae sp.,9000,1,US-NC,Chatham,L1,\"%1\",35.7,-79.0,"
                       "2021-05-03,06:08 PM,Traveling,45,1,2.5,,1,,,\"Windy, cold\",")
            .arg(kLongLocation),
        QStringLiteral(
            "S2,Rock Dove (Feral Pigeon),Columba livia (Feral Pigeon),100,12,US-NC,Wake,L2,Raleigh,35.8,-78.6,"
            "2021-05-04,3:04 AM,Stationary,10,0,,,2,,,,ML123"),
    };
}

// Rows of eBird's Record Format, which has no header and 19 fields, among them the date in field
// 9, the country in 12 and the distance in miles in 17. The cardinal and the wren share date, time
// and place, so they form one outing. The Mallard on 5/4/2021, with no coordinates and a date
// without leading zeros, forms a second.
QStringList recordRows()
{
    return {
        QStringLiteral("Northern Cardinal,Cardinalis,cardinalis,2,singing,Raleigh,35.8,-78.6,05/03/2021,07:30,NC,US,"
                       "Traveling,1,45,Y,1.5,,Nice morning"),
        QStringLiteral("Carolina Wren,Thryothorus,ludovicianus,X,,Raleigh,35.8,-78.6,05/03/2021,07:30,NC,US,"
                       "Traveling,1,45,Y,1.5,,Nice morning"),
        QStringLiteral("Mallard,Anas,platyrhynchos,4,,Durham,,,5/4/2021,18:00,NC,US,Incidental,1,,N,,,"),
    };
}

} // namespace

// ---- format detection

TEST(ImportDetect, FormatsAreToldByHeaderAndShape)
{
    Fixture f;
    // The same rows under a 21-column header of an older download; only detection is checked here,
    // so the rows' 23 fields need not fit it.
    QStringList old21 = downloadRows();
    old21[0] = QStringLiteral("Submission ID,Common Name,Scientific Name,Taxonomic Order,Count,State/Province,County,"
                              "Location,Latitude,Longitude,Date,Time,Protocol,Duration (Min),All Obs Reported,"
                              "Distance Traveled (km),Area Covered (ha),Number of Observers,Breeding Code,"
                              "Species Comments,Checklist Comments");
    // Each case gives a file name, its lines, and the format and header flag detection must
    // report. "reordered" shows columns found by name in any order and case, and "noid" that a
    // download needs no Submission ID. The Record Format rows show a file without a header is
    // still recognised, and "generic" that unknown headings fall to the generic format.
    const struct {
        const char* name;
        QStringList lines;
        ImportFormat format;
        bool header;
    } cases[] = {
        {"download23.csv", downloadRows(), ImportFormat::EbirdDownload, true},
        {"download21.csv", old21, ImportFormat::EbirdDownload, true},
        {"reordered.csv",
         {QStringLiteral("date,LOCATION,common name,count,submission id"),
          QStringLiteral("2021-05-03,Here,Mallard,2,S9")},
         ImportFormat::EbirdDownload,
         true},
        {"noid.csv",
         {QStringLiteral("Common Name,Scientific Name,Count,Location,Date"),
          QStringLiteral("Mallard,Anas platyrhynchos,2,Here,2021-05-03")},
         ImportFormat::EbirdDownload,
         true},
        {"record.csv", recordRows(), ImportFormat::EbirdRecord, false},
        {"generic.csv",
         {QStringLiteral("When,Where,Bird,How many"), QStringLiteral("2021-05-03,Here,Mallard,2")},
         ImportFormat::Generic,
         true},
    };
    for (const auto& c : cases) {
        const exchange::ImportFile file = exchange::detectImportFile(
            f.writeLines(QString::fromLatin1(c.name), c.lines));
        // The case name and the detection error go into the failure text, so a failing row of the
        // table can be told from the others.
        EXPECT_TRUE(file.error.isEmpty()) << c.name << " " << file.error.toStdString();
        EXPECT_EQ(file.format, c.format) << c.name;
        EXPECT_EQ(file.hasHeader, c.header) << c.name;
    }
}

// The separator is found from the first line: the one of comma, semicolon and tab that stands most
// often outside quotes.
TEST(ImportDetect, SeparatorIsFoundFromTheFirstLine)
{
    // Worked cases: in "\"Art; Name\";Datum,Jahr;Ort;Zahl" three semicolons and one comma stand
    // outside quotes, so ';' wins and "Datum,Jahr" stays one field. In "\"a;b;c;d\",Date,Place"
    // the three semicolons are inside quotes and the two commas win. A single heading with no
    // separator at all falls back to ','.
    const struct {
        const char* text;
        char separator;
        QStringList header;
    } cases[] = {
        {"Art;Datum;Ort\r\nMallard;2021-05-03;Pond\r\n", ';', {"Art", "Datum", "Ort"}},
        {"Species\tDate\tPlace\r\nMallard\t2021-05-03\tPond\r\n", '\t', {"Species", "Date", "Place"}},
        {"Species,Date,Place\r\nMallard,2021-05-03,Pond\r\n", ',', {"Species", "Date", "Place"}},
        {"\"Art; Name\";Datum,Jahr;Ort;Zahl\r\n", ';', {"Art; Name", "Datum,Jahr", "Ort", "Zahl"}},
        {"\"a;b;c;d\",Date,Place\r\n", ',', {"a;b;c;d", "Date", "Place"}},
        {"Species\r\nMallard\r\n", ',', {"Species"}},
    };
    Fixture f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const exchange::ImportFile file = exchange::detectImportFile(
            f.write(QStringLiteral("s.csv"), QByteArray(c.text)));
        EXPECT_EQ(file.separator, c.separator);
        EXPECT_EQ(file.header, c.header);
    }
    // A separator the user chooses stands.
    const exchange::ImportFile chosen = exchange::detectImportFile(f.write(QStringLiteral("s.csv"), "a;b,c\r\n"),
                                                                   csv::Encoding::Detect, ',');
    EXPECT_EQ(chosen.header, (QStringList{"a;b", "c"}));
}

TEST(ImportDetect, ZipOfTheDownloadIsReadLikeTheCsvInside)
{
    Fixture f;
    const QString csv = f.writeLines(QStringLiteral("MyEBirdData.csv"), downloadRows());
    // "-9" compresses the entry with deflate, "-0" stores its bytes unchanged; the stored archive
    // is reused below because its CSV text can be found and edited in the raw bytes.
    for (const char* method : {"-9", "-0"}) { // deflated and stored
        const QString zip = f.file.filePath(QStringLiteral("ebird%1.zip").arg(QLatin1String(method)));
        QProcess zipper;
        // Running zip in the CSV's own directory makes the entry's name the bare file name, which
        // file.entry is compared with.
        zipper.setWorkingDirectory(QFileInfo(csv).absolutePath());
        zipper.start(QStringLiteral("zip"),
                     {QString::fromLatin1(method), QStringLiteral("-q"), zip, QStringLiteral("MyEBirdData.csv")});
        // The test relies on an external zip program; if it does not finish, or exits with a
        // non-zero code, the case stops here.
        ASSERT_TRUE(zipper.waitForFinished()) << method;
        ASSERT_EQ(zipper.exitCode(), 0) << method;
        const exchange::ImportFile file = exchange::detectImportFile(zip);
        ASSERT_TRUE(file.error.isEmpty()) << file.error.toStdString();
        EXPECT_EQ(file.format, ImportFormat::EbirdDownload);
        EXPECT_EQ(file.entry, QStringLiteral("MyEBirdData.csv")); // named on the summary page
        EXPECT_EQ(file.encoding, csv::Encoding::Utf8);
        exchange::ImportAnalysis analysis = exchange::analyseImport(file, *f.db, *f.store, f.matcher,
                                                                    itest::testOptions());
        EXPECT_TRUE(analysis.error.isEmpty()) << analysis.error.toStdString();
        // Four data rows, the header not counted, in the two checklists S1 and S2, the same as for
        // the plain CSV.
        EXPECT_EQ(analysis.rows, 4) << method;
        EXPECT_EQ(analysis.checklists, 2) << method;
    }

    // A changed byte of the stored entry (a count 2 that reads 9) fails the CRC: nothing is imported.
    const QString damaged = f.file.filePath(QStringLiteral("ebird-0.zip"));
    QFile zip(damaged);
    ASSERT_TRUE(zip.open(QIODevice::ReadWrite));
    QByteArray bytes = zip.readAll();
    // indexOf returns the first match, the cardinal's count 2 followed by its state; the pigeon's
    // ",12,US-NC" does not match because a 1 stands before its 2. So at + 1 is the '2' to
    // overwrite.
    const qsizetype at = bytes.indexOf(",2,US-NC");
    ASSERT_GT(at, 0);
    bytes[at + 1] = '9';
    // Writing the whole buffer back from offset 0 keeps the archive's length and layout; only the
    // entry data now differs from what its stored CRC covers.
    zip.seek(0);
    zip.write(bytes);
    zip.close();
    const exchange::ImportFile file = exchange::detectImportFile(damaged);
    exchange::ImportAnalysis analysis = exchange::analyseImport(file, *f.db, *f.store, f.matcher, itest::testOptions());
    // The analysis reports the archive as damaged instead of reading the changed count.
    EXPECT_TRUE(analysis.error.contains(QStringLiteral("damaged"))) << analysis.error.toStdString();
}

// ---- a disk that takes no more

// An import the disk cannot take fails as a whole, and the data file on disk is whole again before
// the failure is told: no hot journal beside it, so a copy of the file alone holds what it held.
TEST(ImportDiskFull, TheDataFileOnDiskIsWholeBeforeTheFailureIsTold)
{
    // A full disk, and a file-size limit (which SQLite is told as an I/O error instead), with enough
    // rows that SQLite writes changed pages into the file before the end (when its cache is full),
    // so that the journal must undo them.
    QStringList lines{itest::kDownloadHeader};
    // The cardinal's row, long location and comments included, so that 30000 copies fill many
    // pages.
    const QString row = downloadRows().at(1);
    // Three rows per ID: i = 0 to 2 become S10, i = 3 becomes S11, and the last, i = 29999,
    // S10009. That makes 10000 checklists whose IDs differ from S1 and S2 of small.csv, so none is
    // held as a duplicate.
    for (int i = 0; i < 30000; ++i)
        lines << QString(row).replace(QStringLiteral("S1,"), QStringLiteral("S%1,").arg(i / 3 + 10));
    // fullDisk picks the emulated full disk with 1 MiB free; otherwise a file-size limit of the
    // data file's size plus 16 KiB applies.
    const struct {
        bool fullDisk;
        qint64 room; // bytes the disk takes
    } cases[] = {{true, 1024 * 1024}, {false, 16 * 1024}};
    for (const auto [fullDisk, room] : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1, %2 bytes").arg(fullDisk ? "full disk" : "file-size limit").arg(room).toStdString());
        // The emulated disk starts with the largest qint64 as its room, so the fixture and the
        // small import are written normally; the room shrinks only inside the try.
        std::optional<testsupport::FullDisk> disk;
        if (fullDisk)
            disk.emplace(std::numeric_limits<qint64>::max());
        Fixture f;
        const exchange::ImportFile file = exchange::detectImportFile(f.writeLines(QStringLiteral("big.csv"), lines));
        ASSERT_TRUE(file.error.isEmpty()) << file.error.toStdString();
        // Records the file held before.
        exchange::importRecords(exchange::detectImportFile(f.writeLines(QStringLiteral("small.csv"), downloadRows())),
                                *f.db, *f.store, f.matcher, itest::testOptions());
        // The BIRDS count after the small import, which the copied file must still show after the
        // failed big import.
        const QVariantList before = f.file.query(QStringLiteral("SELECT count(*) FROM BIRDS")).value(0);
        // The file's size before the big import; the file-size limit is set relative to it.
        const qint64 size = QFileInfo(f.file.path()).size();
        try {
            // Declared inside the try, so the limit ends when the block is left, by the throw or
            // otherwise, before the journal and copy checks run.
            std::optional<testsupport::DiskLimit> limit;
            if (fullDisk)
                testsupport::FullDisk::setFreeBytes(room);
            else
                limit.emplace(size + room);
            exchange::importRecords(file, *f.db, *f.store, f.matcher, itest::testOptions());
            // Reached only if importRecords returned without throwing.
            FAIL() << "the disk took more than it has";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("disk"))) << e.what();
        }
        // Room is given back before the checks, since copying the data file needs disk space.
        testsupport::FullDisk::setFreeBytes(std::numeric_limits<qint64>::max());
        // SQLite's rollback journal is named as the database path plus "-journal".
        EXPECT_FALSE(QFileInfo::exists(f.file.path() + QStringLiteral("-journal")));
        const QString backup = f.file.filePath(QStringLiteral("backup.mdb"));
        // The copy is opened instead of the fixture's connection, so the check reads only the
        // bytes on disk.
        ASSERT_TRUE(QFile::copy(f.file.path(), backup));
        EXPECT_EQ(f.file.queryFile(backup, QStringLiteral("PRAGMA integrity_check")).value(0).value(0).toString(),
                  QStringLiteral("ok"));
        // The copy holds exactly the birds of small.csv: none of the 30000 rows remain.
        EXPECT_EQ(f.file.queryFile(backup, QStringLiteral("SELECT count(*) FROM BIRDS")).value(0), before);
    }
}

// ---- bad input: a sentence naming line and column, and nothing written

TEST(ImportBadInput, EachFaultIsNamedAndNothingIsWritten)
{
    // The rows with one of them changed, as the bytes of a file.
    const auto changed = [](QStringList rows, int row, const QString& from, const QString& to) {
        // rows is taken by value, so each case edits its own copy of the sample; rows are joined
        // with CRLF, and the last one ends with one too.
        rows[row].replace(from, to);
        return (rows.join("\r\n") + "\r\n").toUtf8();
    };
    // Counts no flock can have, or no number at all, that a number reader would still take.
    const auto withCount = [&changed](const char* count) {
        return changed(downloadRows(), 4, QStringLiteral(",12,"), QStringLiteral(",%1,").arg(QLatin1String(count)));
    };
    const QByteArray big = "Submission ID,Common Name,Count,Location,Date\r\nS1,Mallard,1,\""
                           + QByteArray(10 * 1024 * 1024 + 10, 'a') + "\",2021-05-03\r\n";
    const struct {
        const char* name;
        QByteArray bytes;
        // Each part must appear somewhere in the error sentence; their order is not checked.
        QStringList wanted; // parts of the sentence
    } cases[] = {
        {"empty.csv", QByteArray(), {"Line 1", "empty"}},
        {"headeronly.csv", (itest::kDownloadHeader + "\r\n").toUtf8(), {"Line 2", "no records"}},
        {"nodate.csv", "Submission ID,Common Name,Count,Location\r\nS1,Mallard,1,Here\r\n", {"Line 1", "\"Date\""}},
        {"baddate.csv",
         changed(downloadRows(), 3, "2021-05-03", "2021-02-30"),
         {"Line 4", "column 12", "2021-02-30", "not a date"}},
        {"oldyear.csv",
         changed(downloadRows(), 4, "2021-05-04", "1799-05-04"),
         {"Line 5", "column 12", "1800 to 2100"}},
        {"badcount.csv", withCount("a dozen"), {"Line 5", "column 5", "a dozen"}},
        {"exponent.csv", withCount("1e20"), {"Line 5", "column 5", "1e20"}},
        {"hugecount.csv", withCount("99999999999999999999999"), {"Line 5", "99999999999999999999999"}},
        {"infinite.csv", withCount("inf"), {"Line 5", "\"inf\""}},
        {"negative.csv", withCount("-3"), {"Line 5", "\"-3\""}},
        // A Record Format file whose first row has a day that does not exist: its date, not a header.
        {"recordbadday.csv", changed(recordRows(), 0, "05/03/2021", "02/30/2023"), {"Line 1", "02/30/2023"}},
        {"quote.csv",
         (itest::kDownloadHeader + "\r\nS1,Mallard,Anas platyrhynchos,1,2,US-NC,,,\"Open quote,1,2\r\n").toUtf8(),
         {"3"}},
        // A comment whose closing quote is missing takes the lines after it into itself up to the
        // next quote; an unquoted comma moves the later columns along.
        {"openquote.csv",
         changed(downloadRows(), 1, ",singing,\"Windy, cold\",", ",singing,\"Windy, cold,"),
         {"Line 2:", "where the header has 23", "The quoted field that begins at line 2, column 195",
          "closing quote may be missing", "Nothing was imported"}},
        {"unquotedcomma.csv",
         changed(downloadRows(), 4, ",Raleigh,", ",Raleigh, Wake Co.,"),
         {"Line 5:", "this row has 24 fields, where the header has 23", "must stand in double quotes"}},
        {"recordcomma.csv",
         changed(recordRows(), 1, ",Nice morning", ",Nice, sunny morning"),
         {"Line 2:", "20 fields, where eBird's Record Format has 19"}},
        {"onefield.csv", "Date,Place\r\n05/03/2021\r\n", {"Line 2: this row has 1 field, where the header has 2"}},
        {"recordshort.csv",
         changed(recordRows(), 2, ",,,5/4/2021,18:00,NC,US,Incidental,1,,N,,,", ",,"),
         {"Line 3:", "8 fields", "at least 9"}},
        {"binary.csv",
         QByteArray("Submission ID,Common Name,Location,Date\r\nS1,Mal\0lard,Here,2021-05-03\r\n", 70),
         {"2"}},
        {"big.csv", big, {"2"}},
    };
    // Each case takes a fresh fixture, so the byte comparison sees only that case's effects.
    for (const auto& c : cases) {
        Fixture f;
        const QString path = f.write(QString::fromLatin1(c.name), c.bytes);
        // Closing before reading the bytes makes them the file as it stands on disk; the fixture
        // is reopened for the import.
        f.close();
        const QByteArray before = testsupport::TempDataFile::bytes(f.file.path());
        f.open();
        const exchange::ImportFile file = exchange::detectImportFile(path);
        const exchange::ImportAnalysis analysis = exchange::analyseImport(file, *f.db, *f.store, f.matcher,
                                                                          itest::testOptions());
        // ASSERT rather than EXPECT: with no error sentence the parts below would have nothing to
        // be found in.
        ASSERT_FALSE(analysis.error.isEmpty()) << c.name;
        for (const QString& part : c.wanted)
            EXPECT_TRUE(analysis.error.contains(part))
                << c.name << ": " << part.toStdString() << " in " << analysis.error.toStdString();
        // importRecords must refuse the same file by throwing, not only analyseImport report it,
        // so a caller that skips the analysis still writes nothing.
        EXPECT_THROW(exchange::importRecords(file, *f.db, *f.store, f.matcher, itest::testOptions()), std::exception)
            << c.name;
        f.close();
        // The data file must be byte for byte what it was before the attempt.
        EXPECT_EQ(testsupport::TempDataFile::bytes(f.file.path()), before) << c.name;
    }
}

TEST(ImportBadInput, EmptyFieldsPastTheLastColumnLoseNothingAndAreRead)
{
    // Spreadsheets write a row's empty cells past the header's last column as separators.
    QStringList rows = downloadRows();
    // Starting at 1 skips the header: each data row gets two empty fields, 25 where the header has
    // 23.
    for (int r = 1; r < rows.size(); ++r)
        rows[r] += QStringLiteral(",,");
    QStringList records = recordRows();
    // The Record Format row gets a field of one space and an empty one, 21 where the format has
    // 19; it is read as well.
    records[0] += QStringLiteral(", ,");
    for (const QStringList& lines : {rows, records}) {
        Fixture f;
        exchange::ImportAnalysis analysis;
        const exchange::ImportReport report = f.import(f.writeLines(QStringLiteral("wide.csv"), lines),
                                                       itest::testOptions(), &analysis);
        EXPECT_TRUE(analysis.error.isEmpty()) << analysis.error.toStdString();
        // rowsRead counts data rows only: 4 of the 5 download lines, the header left out, and all
        // 3 Record Format lines, which have no header.
        EXPECT_EQ(report.rowsRead, lines.size() - (lines == rows ? 1 : 0));
    }
}

// ---- conversions and where each column goes

TEST(ImportDownload, ChecklistsBecomeSiteRecordsWithTheirValuesConverted)
{
    Fixture f;
    exchange::ImportAnalysis analysis;
    exchange::ImportReport preview;
    // preview receives a second report alongside the import's, so the cuts of both can be compared
    // below.
    const exchange::ImportReport report = f.import(f.writeLines(QStringLiteral("d.csv"), downloadRows()),
                                                   itest::testOptions(), &analysis, {}, &preview);
    EXPECT_EQ(analysis.checklists, 2);
    EXPECT_EQ(analysis.rows, 4);
    EXPECT_EQ(report.sitesAdded, 2);
    EXPECT_EQ(report.birdsAdded, 4);
    // The swift matches no species and is kept under the name given.
    EXPECT_EQ(report.keptUnmatched, 1); // swift sp.
    // Taxonomic Order has neither a slot nor an eBird table column, so the analysis lists it among
    // the columns not kept.
    ASSERT_TRUE(analysis.notKept.join(QString()).contains(QStringLiteral("Taxonomic Order")));

    const auto sites = f.file.query(
        QStringLiteral("SELECT f0, f1, f2, f3, f4, f5, f6, f7, f8 FROM SITLOG ORDER BY RECNO"));
    ASSERT_EQ(sites.size(), 2);
    // Worked slots: 2021-05-03 stored as 05/03/21, and the 61-character location cut to its first
    // 40. Then come the state code US-NC, 06:08 PM as 18:08 and the Submission ID S1. The country
    // US appears in the row only as the prefix of US-NC, then the protocol, and Y from All Obs
    // Reported 1.
    const QStringList s1{"05/03/21", kLongLocation.left(40), "US-NC", "18:08", "S1", "US", "Traveling", "Y"};
    for (int n = 0; n < s1.size(); ++n)
        EXPECT_EQ(sites[0][n].toString(), s1[n]) << "slot " << n;
    // The note: the checklist comments first, then what neither a slot nor the eBird table holds.
    EXPECT_EQ(sites[0][8].toString(), QStringLiteral("Windy, cold; County: Chatham"));
    // EBIRD_SITE keeps what the slots do not: COMPLETE is Y or N from 1 or 0, and S2, with no
    // distance or comments, keeps empty texts for them.
    EXPECT_EQ(itest::texts(f.file.query(
                  QStringLiteral("SELECT CHECKLIST_ID, LOCATION_ID, LATITUDE, LONGITUDE, PROTOCOL, DURATION, "
                                 "DISTANCE, OBSERVERS, COMPLETE, COMMENTS FROM EBIRD_SITE ORDER BY SITE"))),
              (QList<QStringList>{{"S1", "L1", "35.7", "-79.0", "Traveling", "45", "2.5", "1", "Y", "Windy, cold"},
                                  {"S2", "L2", "35.8", "-78.6", "Stationary", "10", "", "2", "N", ""}}));
    EXPECT_EQ(sites[1][0].toString(), "05/04/21");
    // S2's "3:04 AM" gets a leading zero in the stored 24-hour form.
    EXPECT_EQ(sites[1][3].toString(), "03:04");
    EXPECT_EQ(sites[1][7].toString(), "N");

    // The location cut is listed once, for its checklist, in the preview as in the import.
    ASSERT_EQ(preview.cuts.size(), 1);
    EXPECT_EQ(preview.cuts[0].line, 2);
    // Kept and lost together give back the whole location: 40 characters kept, 21 lost.
    EXPECT_EQ(preview.cuts[0].kept + preview.cuts[0].lost, kLongLocation);
    EXPECT_EQ(report.cuts.size(), 1);

    const auto birds = f.file.query(QStringLiteral("SELECT f0, f1, f2, f4, f5 FROM BIRDS ORDER BY RECNO"));
    ASSERT_EQ(birds.size(), 4);
    EXPECT_EQ(birds[0][0].toString(), "Northern Cardinal");
    EXPECT_EQ(birds[0][3].toDouble(), 2.0);
    EXPECT_EQ(birds[0][4].toString(), "singing");
    EXPECT_EQ(birds[1][2].toString(), "FL");          // breeding code
    // X means present but not counted, and is stored as a count of 0.
    EXPECT_EQ(birds[1][3].toDouble(), 0.0);           // X
    EXPECT_EQ(birds[2][0].toString(), "swift sp.");   // kept as given
    // Matched by the scientific name with its parenthetical form dropped, so "Columba livia (Feral
    // Pigeon)" becomes Rock Pigeon, Columba livia; the English name the file gave stays readable
    // in f5.
    EXPECT_EQ(birds[3][0].toString(), "Rock Pigeon"); // by its Latin name
    EXPECT_EQ(birds[3][1].toString(), "Columba livia");
    EXPECT_TRUE(birds[3][4].toString().contains(QStringLiteral("Rock Dove (Feral Pigeon)")));
    // EBIRD_BIRD has rows only for birds 1, 2 and 4; the swift, bird 3, has no details, breeding
    // code or media, so it gets none.
    EXPECT_EQ(itest::texts(f.file.query(
                  QStringLiteral("SELECT BIRD, DETAILS, BREEDING_CODE, MEDIA FROM EBIRD_BIRD ORDER BY BIRD"))),
              (QList<QStringList>{{"1", "singing", "", ""}, {"2", "", "FL", ""}, {"4", "", "", "ML123"}}));
}

TEST(ImportRecordFormat, RowsGroupIntoOutingsAndUnitsAreConverted)
{
    Fixture f;
    const exchange::ImportReport report = f.import(f.writeLines(QStringLiteral("r.csv"), recordRows()));
    // Two outings from three rows: the cardinal and the wren share date, time and location.
    EXPECT_EQ(report.sitesAdded, 2);
    EXPECT_EQ(report.birdsAdded, 3);
    const auto sites = f.file.query(QStringLiteral("SELECT f0, f1, f2, f3, f5, f6, f7, f8 FROM SITLOG ORDER BY RECNO"));
    ASSERT_EQ(sites.size(), 2);
    EXPECT_EQ(sites[0][0].toString(), "05/03/21");
    EXPECT_EQ(sites[0][1].toString(), "Raleigh");
    EXPECT_EQ(sites[0][2].toString(), "NC");
    EXPECT_EQ(sites[0][3].toString(), "07:30");
    EXPECT_EQ(sites[0][4].toString(), "US");
    // 1.5 miles in kilometres, kept in the eBird table as no slot holds the distance.
    EXPECT_EQ(f.file.scalar(QStringLiteral("SELECT DISTANCE FROM EBIRD_SITE WHERE SITE = 1")).toString(), "2.414");
    EXPECT_EQ(sites[0][7].toString(), QStringLiteral("Nice morning"));
    // 5/4/2021, written without leading zeros, is stored in the same form as 05/03/2021.
    EXPECT_EQ(sites[1][0].toString(), "05/04/21");
    // Index 6 is f7, because f4 is left out of this SELECT; it holds the Mallard outing's N.
    EXPECT_EQ(sites[1][6].toString(), "N");
}

// A column that neither a slot nor the eBird table holds goes to the note after the comments, unless
// its value is the data file's default for its role (what an export writes again for it).
TEST(ImportRecordFormat, ValuesEqualToTheDefaultsAreNotNoted)
{
    // Only the location (slot 1) and the comments (slot 8) get slots, so country, protocol,
    // observers and completeness have none. The default country US and default complete true are
    // what the values are compared with.
    exchange::FieldRoles roles;
    roles.setSiteRole(1, exchange::Role::Location);
    roles.setSiteRole(8, exchange::Role::Comments);
    roles.setDefaultCountry(QStringLiteral("US"));
    roles.setDefaultComplete(true);
    // Worked cases: lower-case values equal the defaults too. In "CA,Traveling,3,N" only the
    // country is noted, because protocol, observers and completeness have EBIRD_SITE columns.
    // Empty fields note nothing.
    const struct {
        const char* columns; // Country Code, Protocol, Number of Observers, All observations reported?
        const char* note;
    } cases[] = {
        {"US,Historical,1,Y", "Seen"},
        {"us,historical,1,y", "Seen"},
        {"CA,Traveling,3,N", "Seen; Country Code: CA"},
        {",,,", "Seen"},
    };
    for (const auto& c : cases) {
        Fixture f;
        exchange::ImportOptions options;
        exchange::useRoles(options, roles);
        const QStringList values = QString::fromLatin1(c.columns).split(QLatin1Char(','));
        // Country, protocol, observers and completeness are fields 12, 13, 14 and 16 of the 19.
        // The line fills those and leaves the rest empty except the location Pond, the date and
        // the comment Seen.
        const QString line = QStringLiteral("Mallard,Anas,platyrhynchos,2,,Pond,,,05/03/2021,,,%1,%2,%3,,%4,,,Seen")
                                 .arg(values[0], values[1], values[2], values[3]);
        f.import(f.writeLines(QStringLiteral("r.csv"), {line}), options);
        // f8 is the comments slot set in roles; a noted column follows the comment after "; ".
        EXPECT_EQ(f.file.scalar(QStringLiteral("SELECT f8 FROM SITLOG")).toString(), QString::fromLatin1(c.note))
            << c.columns;
    }
}

TEST(ImportValues, TimesAndCountsTable)
{
    // Each case: the Time field, what slot 3 must hold, the Count field, and the count expected in
    // BIRDS f4, an invalid QVariant standing for NULL. Worked: 12:15 AM is 00:15 and 12:15 PM
    // stays 12:15; 14:05 stays; "dawn", not a time, is kept as given. Both X and x count 0, and an
    // empty count stays NULL.
    const struct {
        const char* time;
        const char* stored;
        const char* count;
        QVariant number;
    } cases[] = {
        {"06:08 PM", "18:08", "X", 0.0},   {"3:04 PM", "15:04", "x", 0.0},     {"12:15 AM", "00:15", "7", 7.0},
        {"12:15 PM", "12:15", "2.5", 2.5}, {"14:05", "14:05", "", QVariant()}, {"dawn", "dawn", "0", 0.0},
    };
    Fixture f;
    QStringList lines{QStringLiteral("Submission ID,Common Name,Count,Location,Date,Time")};
    int i = 0;
    // Each case gets its own ID, S1 to S6, hence its own site, so site order matches case order.
    for (const auto& c : cases)
        lines << QStringLiteral("S%1,Mallard,%2,Here,2021-05-03,%3")
                     .arg(++i)
                     .arg(QLatin1String(c.count), QLatin1String(c.time));
    f.import(f.writeLines(QStringLiteral("t.csv"), lines));
    const auto rows = f.file.query(
        QStringLiteral("SELECT s.f3, b.f4 FROM SITLOG s JOIN BIRDS b ON b.LINK = s.RECNO ORDER BY s.RECNO"));
    // One bird per site, so the join yields one row per case.
    ASSERT_EQ(rows.size(), int(std::size(cases)));
    for (int n = 0; n < rows.size(); ++n) {
        EXPECT_EQ(rows[n][0].toString(), QLatin1String(cases[n].stored)) << cases[n].time;
        EXPECT_EQ(rows[n][1].isNull(), !cases[n].number.isValid()) << cases[n].count;
        if (cases[n].number.isValid()) {
            EXPECT_EQ(rows[n][1].toDouble(), cases[n].number.toDouble()) << cases[n].count;
        }
    }
}

// ---- names

TEST(ImportNames, MatchingTable)
{
    // A matcher over the kit's reference list alone, with no data file involved.
    const exchange::SpeciesMatcher matcher(itest::referenceSpecies());
    // Worked cases: "Mallard" with Cardinalis cardinalis matches Northern Cardinal by its
    // scientific name, while the unknown "Anas undescribed" falls back to the English name. A
    // bracketed group or a third name still reaches the species. Grey Fantail and Eastern
    // Cattle-Egret stay unmatched but carry a suggestion. Spuhs, slashes and hybrids are
    // NotSpecies with none.
    const struct {
        const char* english;
        const char* latin;
        MatchKind kind;
        const char* species; // matched (or suggested) English name
    } cases[] = {
        // The scientific name is tried first, then the English name.
        {"Australian Magpie", "Gymnorhina tibicen", MatchKind::Latin, "Australian Magpie"},
        {"Mallard", "Cardinalis cardinalis", MatchKind::Latin, "Northern Cardinal"},
        {"Mallard", "Anas undescribed", MatchKind::English, "Mallard"},
        {"australian magpie", "", MatchKind::English, "Australian Magpie"},
        {"Rock Dove (Feral Pigeon)", "Columba livia (Feral Pigeon)", MatchKind::Latin, "Rock Pigeon"},
        {"Australian Golden Whistler", "Pachycephala pectoralis [pectoralis Group]", MatchKind::Latin,
         "Golden Whistler"},
        {"Blue-headed Wagtail", "Motacilla flava flava", MatchKind::Latin, "Western Yellow Wagtail"},
        {"Black-bellied Whistling-Duck", "Dendrocygna autumnalis", MatchKind::Latin, "Black-bellied Whistling Duck"},
        {"Grey Fantail", "Rhipidura albiscapa", MatchKind::Unmatched, "Gray Fantail"},
        {"Eastern Cattle-Egret", "Ardea coromanda", MatchKind::Unmatched, "Eastern Cattle Egret"},
        {"swift sp.", "Apodidae sp.", MatchKind::NotSpecies, ""},
        {"Egretta/Ardea sp.", "Egretta/Ardea sp.", MatchKind::NotSpecies, ""},
        {"Muscovy Duck x Mallard (hybrid)", "Cairina moschata x Anas platyrhynchos", MatchKind::NotSpecies, ""},
        {"Mallard x Pacific Black Duck (hybrid)", "", MatchKind::NotSpecies, ""},
        {"Pink Robin", "Petroica rodinogaster", MatchKind::Unmatched, ""},
    };
    for (const auto& c : cases) {
        const exchange::NameMatch m = matcher.match(QString::fromUtf8(c.english), QString::fromUtf8(c.latin));
        EXPECT_EQ(m.kind, c.kind) << c.english;
        // For a result that is not a match the suggestion is compared; it is empty when none is
        // offered, as for Pink Robin and every NotSpecies case.
        const QString name = m.matched() ? m.species.english : m.suggestion.english;
        EXPECT_EQ(name, QString::fromUtf8(c.species)) << c.english;
    }
    // A remembered alias applies to a name neither name matches, even one that is not one species;
    // a name the list holds comes before it.
    const exchange::NameMatch alias = matcher.match(QStringLiteral("swift sp."), QStringLiteral("Apodidae sp."),
                                                    QStringLiteral("Columba livia"));
    // The third argument is a remembered alias; it turns the swift, otherwise NotSpecies, into
    // Rock Pigeon.
    EXPECT_EQ(alias.kind, MatchKind::Alias);
    EXPECT_EQ(alias.species.english, "Rock Pigeon");
    const exchange::NameMatch listed = matcher.match(QStringLiteral("Mallard"), QString(),
                                                     QStringLiteral("Columba livia"));
    // Mallard is on the list, so the English match wins and the alias is ignored.
    EXPECT_EQ(listed.kind, MatchKind::English);
    EXPECT_EQ(listed.species.english, "Mallard");

    // With the taxonomy's spuhs, slashes and hybrids on the list, they match by their scientific name;
    // a hybrid's binomial never stands for its first parent.
    const exchange::SpeciesMatcher world({
        {"Muscovy Duck", "Cairina moschata", {"musduc", "species", 10, {}, {}, {}}},
        {"Mallard", "Anas platyrhynchos", {"mallar3", "species", 20, {}, {}, {}}},
        {"swift sp.", "Apodidae sp.", {"swift1", "spuh", 30, {}, {}, {}}},
    });
    // swift sp. is on this list with the category spuh, so it matches by its scientific name and
    // carries the taxon code swift1.
    const exchange::NameMatch spuh = world.match(QStringLiteral("swift sp."), QStringLiteral("Apodidae sp."));
    EXPECT_EQ(spuh.kind, MatchKind::Latin);
    EXPECT_EQ(spuh.species.taxon.code, "swift1");
    // Both parents are on the list, yet the hybrid stays NotSpecies and is not taken for the
    // Muscovy Duck through "Cairina moschata".
    const exchange::NameMatch hybrid = world.match(QStringLiteral("Muscovy Duck x Mallard (hybrid)"),
                                                   QStringLiteral("Cairina moschata x Anas platyrhynchos"));
    EXPECT_EQ(hybrid.kind, MatchKind::NotSpecies);
}

TEST(ImportNames, ChoicesAreAppliedAndRemembered)
{
    Fixture f;
    const QStringList lines{QStringLiteral("Submission ID,Common Name,Scientific Name,Count,Location,Date"),
                            QStringLiteral("S1,Grey Fantail,Rhipidura albiscapa,1,Here,2021-05-03"),
                            QStringLiteral("S1,Pink Robin,Petroica rodinogaster,1,Here,2021-05-03"),
                            QStringLiteral("S1,Eastern Cattle-Egret,Ardea coromanda,3,Here,2021-05-03"),
                            QStringLiteral("S2,Grey Fantail,Rhipidura albiscapa,2,There,2021-05-04")};
    const QString path = f.writeLines(QStringLiteral("n.csv"), lines);
    const exchange::ImportFile file = exchange::detectImportFile(path);
    exchange::ImportOptions options = itest::testOptions();
    exchange::ImportAnalysis analysis = exchange::analyseImport(file, *f.db, *f.store, f.matcher, options);
    // Rows are grouped by name, so three entries cover four rows; the fantail's entry counts two
    // rows.
    ASSERT_EQ(analysis.unmatched.size(), 3);
    EXPECT_EQ(analysis.unmatched[0].rows, 2);
    EXPECT_EQ(analysis.unmatched[0].lines, (QList<qint64>{2, 5}));
    EXPECT_EQ(analysis.unmatched[0].suggestion.english, "Gray Fantail");

    using Kind = exchange::NameChoice::Kind;
    options.names[analysis.unmatched[0].key] = {Kind::Species, {"Gray Fantail", "Rhipidura fuliginosa"}};
    options.names[analysis.unmatched[1].key] = {Kind::Keep, {}};
    options.names[analysis.unmatched[2].key] = {Kind::Skip, {}};
    const exchange::ImportReport report = exchange::importRecords(file, *f.db, *f.store, f.matcher, options);
    // Three birds: both fantails as Gray Fantail and the robin as given; the egret's row is
    // rejected.
    EXPECT_EQ(report.birdsAdded, 3);
    EXPECT_EQ(report.keptUnmatched, 1);
    ASSERT_EQ(report.rejected.size(), 1);
    EXPECT_EQ(report.rejected[0].line, 4);
    const auto birds = f.file.query(QStringLiteral("SELECT f0, f1 FROM BIRDS ORDER BY RECNO"));
    ASSERT_EQ(birds.size(), 3);
    EXPECT_EQ(birds[0][0].toString(), "Gray Fantail");
    EXPECT_EQ(birds[1][0].toString(), "Pink Robin");
    EXPECT_EQ(birds[2][1].toString(), "Rhipidura fuliginosa");

    // The next import of names like these needs no choices: the alias matches, keep and skip stand.
    const QString next = f.writeLines(
        QStringLiteral("n2.csv"), {lines[0], QStringLiteral("S3,Grey Fantail,Rhipidura albiscapa,1,Else,2021-05-05"),
                                   QStringLiteral("S3,Pink Robin,Petroica rodinogaster,1,Else,2021-05-05"),
                                   QStringLiteral("S3,Eastern Cattle-Egret,Ardea coromanda,3,Else,2021-05-05")});
    const exchange::ImportFile file2 = exchange::detectImportFile(next);
    // Fresh options hold no name choices, so anything applied below comes from the store.
    exchange::ImportOptions fresh = itest::testOptions();
    analysis = exchange::analyseImport(file2, *f.db, *f.store, f.matcher, fresh);
    // Only the robin and the egret are still unmatched before remembered choices are loaded.
    ASSERT_EQ(analysis.unmatched.size(), 2); // the fantail is matched by its alias
    // Needs the analysis's unmatched list, so it runs after analyseImport; it fills fresh with the
    // Keep and Skip remembered from the first import.
    exchange::loadRememberedChoices(*f.store, file2, fresh, analysis.unmatched);
    const exchange::ImportReport second = exchange::importRecords(file2, *f.db, *f.store, f.matcher, fresh);
    // The fantail and the robin are added; the egret is rejected again.
    EXPECT_EQ(second.birdsAdded, 2);
    EXPECT_EQ(second.rejected.size(), 1);
}

// ---- duplicates

TEST(ImportDuplicates, ImportingTheSameFileTwiceAddsNothing)
{
    // record = true uses the Record Format rows, which carry no checklist ID, so duplicates must
    // be found another way.
    for (const bool record : {false, true}) {
        Fixture f;
        const QString path = f.writeLines(QStringLiteral("twice.csv"), record ? recordRows() : downloadRows());
        const exchange::ImportReport first = f.import(path);
        EXPECT_GT(first.birdsAdded, 0);
        // Counts after the first import, which the second import must leave unchanged.
        const qint64 sites = f.count("SITLOG"), birds = f.count("BIRDS");
        exchange::ImportAnalysis analysis;
        const exchange::ImportReport second = f.import(path, itest::testOptions(), &analysis);
        EXPECT_EQ(second.sitesAdded + second.birdsAdded, 0) << record;
        EXPECT_EQ(f.count("SITLOG"), sites);
        EXPECT_EQ(f.count("BIRDS"), birds);
        if (record) {
            // Without IDs, both outings come back as possible duplicates with their date and
            // location, and nothing is added.
            EXPECT_EQ(analysis.possibleDuplicates.size(), 2); // shown to the user, left out unless asked
            EXPECT_EQ(analysis.possibleDuplicates[0].date, "05/03/21");
            EXPECT_EQ(analysis.possibleDuplicates[0].location, "Raleigh");
        } else {
            // Downloads are recognised by ID: both checklists count as already held.
            EXPECT_EQ(analysis.heldChecklists, 2);
        }
    }
}

TEST(ImportDuplicates, HeldChecklistGetsOnlyItsMissingBirdsWhenAsked)
{
    Fixture f;
    QStringList rows = downloadRows();
    // takeAt(2) removes the wren, so the first import holds S1 with the cardinal and swift and S2
    // with the pigeon: 3 birds.
    const QString wren = rows.takeAt(2);
    f.import(f.writeLines(QStringLiteral("first.csv"), rows));
    EXPECT_EQ(f.count("BIRDS"), 3);
    exchange::ImportOptions options = itest::testOptions();
    // addMissingBirds lets a held checklist take the birds it does not have yet.
    options.addMissingBirds = true;
    rows.insert(2, wren);
    const exchange::ImportReport report = f.import(f.writeLines(QStringLiteral("all.csv"), rows), options);
    EXPECT_EQ(report.sitesAdded, 0);
    // Only the wren is new; no second S1 site is made, and the wren links to site 1.
    EXPECT_EQ(report.birdsAdded, 1);
    EXPECT_EQ(f.count("SITLOG"), 2);
    EXPECT_EQ(
        f.file.scalar(QStringLiteral("SELECT count(*) FROM BIRDS WHERE f0 = 'Carolina Wren' AND LINK = 1")).toInt(), 1);
}

TEST(ImportDuplicates, ChecklistIdWithoutSlotIsKeptInTheEbirdTableAndStillFound)
{
    Fixture f;
    exchange::ImportOptions options = itest::testOptions();
    // Returning -1 for the checklist ID gives it no site slot; every other role keeps its test
    // slot.
    options.siteSlotOf = [](exchange::Role role) {
        return role == exchange::Role::ChecklistId ? -1 : itest::testSiteSlot(role);
    };
    const QString path = f.writeLines(QStringLiteral("d.csv"), downloadRows());
    f.import(path, options);
    EXPECT_EQ(f.file.scalar(QStringLiteral("SELECT CHECKLIST_ID FROM EBIRD_SITE WHERE SITE = 2")).toString(), "S2");
    // With no slot, the ID is not pushed into the note either.
    EXPECT_FALSE(f.file.scalar(QStringLiteral("SELECT f8 FROM SITLOG WHERE RECNO = 2"))
                     .toString()
                     .contains(QStringLiteral("Submission ID")));
    // The reimport adds nothing, so held checklists are found through EBIRD_SITE when the ID has
    // no slot.
    const exchange::ImportReport again = f.import(path, options);
    EXPECT_EQ(again.sitesAdded + again.birdsAdded, 0);
}

// ---- one transaction

TEST(ImportTransaction, CancelPartWayLeavesTheFileByteIdentical)
{
    Fixture f;
    QStringList lines{itest::kDownloadHeader};
    // 6000 rows, three per ID from S0 to S1999, with counts cycling 0 to 6 by i % 7. %1 stands
    // twice, so the first arg fills both the ID and "Pond %1".
    for (int i = 0; i < 6000; ++i)
        lines << QStringLiteral("S%1,Mallard,Anas platyrhynchos,,%2,US-NC,,,Pond %1,,,2021-05-03,,,,,,,,,,,")
                     .arg(i / 3)
                     .arg(i % 7);
    const QString path = f.writeLines(QStringLiteral("big.csv"), lines);
    // small.csv is imported first, so the compared file holds records the cancel must not touch.
    f.import(f.writeLines(QStringLiteral("small.csv"), downloadRows()));
    f.close();
    const QByteArray before = testsupport::TempDataFile::bytes(f.file.path());
    f.open();
    int calls = 0;
    // Throws on the second call with a fraction under 1, that is part way through; a call
    // reporting 1.0 never counts.
    const engine::Progress cancel = [&calls](double fraction) {
        if (fraction < 1.0 && ++calls == 2)
            throw std::runtime_error("Cancelled");
    };
    // cache_size before the import, to compare with afterwards.
    const qint64 cache = f.db->sqliteValue(QStringLiteral("PRAGMA cache_size")).toInteger();
    EXPECT_THROW(f.import(path, itest::testOptions(), nullptr, cancel), std::runtime_error);
    // Exactly two progress calls: the import stops at the throw.
    EXPECT_EQ(calls, 2);
    // The import's larger page cache ends with it.
    EXPECT_EQ(f.db->sqliteValue(QStringLiteral("PRAGMA cache_size")).toInteger(), cache);
    f.close();
    EXPECT_EQ(testsupport::TempDataFile::bytes(f.file.path()), before);
}

// ---- generic CSV

TEST(ImportGeneric, MappedColumnsGoToTheirSlotsAndTheMappingIsRemembered)
{
    Fixture f;
    // Two outings: 5/3/2021 at Pond with two birds, and 5/4/2021 at Wood with one counted X.
    const QStringList lines{
        QStringLiteral("When,Where,Bird,How many,Weather"), QStringLiteral("5/3/2021,Pond,Mallard,2,sunny"),
        QStringLiteral("5/3/2021,Pond,Carolina Wren,1,rain later"), QStringLiteral("5/4/2021,Wood,Mallard,X,")};
    const QString path = f.writeLines(QStringLiteral("g.csv"), lines);
    const exchange::ImportFile file = exchange::detectImportFile(path);
    ASSERT_EQ(file.format, ImportFormat::Generic);
    exchange::ImportOptions options = itest::testOptions();
    // Site slot 0 (the date) from column 0, When; slot 1 from Where; bird slot 0 from Bird; bird
    // slot 4 (the count) from How many. Weather stays unmapped.
    options.mapping.site[0] = 0;
    options.mapping.site[1] = 1;
    options.mapping.bird[0] = 2;
    options.mapping.bird[4] = 3;
    const exchange::ImportAnalysis analysis = exchange::analyseImport(file, *f.db, *f.store, f.matcher, options);
    ASSERT_TRUE(analysis.error.isEmpty()) << analysis.error.toStdString();
    EXPECT_EQ(analysis.checklists, 2);
    const exchange::ImportReport report = exchange::importRecords(file, *f.db, *f.store, f.matcher, options);
    EXPECT_EQ(report.sitesAdded, 2);
    EXPECT_EQ(report.birdsAdded, 3);
    const auto birds = f.file.query(QStringLiteral(
        "SELECT s.f0, s.f1, b.f0, b.f1, b.f4, b.f5 FROM SITLOG s JOIN BIRDS b ON b.LINK = s.RECNO ORDER BY b.RECNO"));
    ASSERT_EQ(birds.size(), 3);
    EXPECT_EQ(birds[0][0].toString(), "05/03/21");
    // The Mallard is matched by its English name, so f1 gets Anas platyrhynchos though no column
    // gave it.
    EXPECT_EQ(birds[0][3].toString(), "Anas platyrhynchos");  // matched by the English name
    // An unmapped column goes into the bird's note as "heading: value".
    EXPECT_EQ(birds[1][5].toString(), "Weather: rain later"); // no slot: kept in the note
    // X in a generic file is read as a count of 0, as in a download.
    EXPECT_EQ(birds[2][4].toDouble(), 0.0);

    // Headings are found by name in any order and case: "when" at index 1 maps site slot 0 to 1,
    // and "Bird" at 0 maps bird slot 0 to 0. Bird slot 1, never mapped, stays -1.
    const exchange::ColumnMapping remembered = exchange::rememberedMapping(
        *f.store, QStringList{"Bird", "when", "Where", "How many"});
    EXPECT_EQ(remembered.site[0], 1);
    EXPECT_EQ(remembered.site[1], 2);
    EXPECT_EQ(remembered.bird[0], 0);
    EXPECT_EQ(remembered.bird[4], 3);
    EXPECT_EQ(remembered.bird[1], -1);
}

// ---- the report

TEST(ImportReport, RowsForSavingListCountsCutsAndRejections)
{
    exchange::ImportReport report;
    // The report is filled by hand; reportRows reads only the report, no data file.
    report.rowsRead = 5;
    report.birdsAdded = 4;
    report.cuts.append({2, QStringLiteral("f1-1"), QStringLiteral("kept"), QStringLiteral("lost")});
    report.rejected.append({4, QStringLiteral("the name \"X\" was skipped")});
    const QList<QStringList> rows = exchange::reportRows(report);
    // The first row holds the headings of the saved table.
    EXPECT_EQ(rows[0], (QStringList{"What", "Line", "Field", "Detail"}));
    EXPECT_TRUE(rows.contains(QStringList{"Rows read", "", "", "5"}));
    EXPECT_TRUE(rows.contains(QStringList{"Rejected", "4", "", "the name \"X\" was skipped"}));
    // A cut row gives the line, the field, and both the kept and the lost text in quotes.
    EXPECT_TRUE(rows.contains(QStringList{"Cut", "2", "f1-1", "kept \"kept\", left out \"lost\""}));
}

// ---- round trip

// Site and bird records written out in the shape of eBird's download (as eBird gives them back:
// 12-hour times, ISO dates, X for a count of 0, the checklist ID) and imported into a new data
// file come back as they were; the checklist ID lands in its slot.
TEST(ImportRoundTrip, DownloadShapeBringsBackTheSameRecords)
{
    Fixture source;
    const QList<species::Species> names = itest::referenceSpecies();
    // What each site record puts in slots 0, 1, 2, 3 and 8.
    struct Site {
        QDate date;
        QString location, state, time, note;
    };
    // 1931 and 2029 are stored with two year digits and must come back in their own century. The
    // accents and the comma in "Pond, north shore" test UTF-8 and quoting.
    const QList<Site> sites{{QDate(2021, 5, 3), "Pond, north shore", "US-NC", "18:08", "Windy"},
                            {QDate(1931, 1, 2), "Wood", "US-NC", "00:15", ""},
                            {QDate(2029, 12, 31), QStringLiteral("Étang de Thau"), "FR-OCC", "12:00", "Accents: é, ü"}};
    for (int s = 0; s < sites.size(); ++s) {
        source.db->Execute(QStringLiteral("INSERT INTO SITLOG (f0, f1, f2, f3, f8) VALUES (?, ?, ?, ?, ?)"),
                           {engine::dates::storedDate(sites[s].date), sites[s].location, sites[s].state, sites[s].time,
                            sites[s].note});
        for (int b = 0; b < 3; ++b) {
            // Bird b of site s takes entry (s * 3 + b) modulo the list's size, so the names cycle
            // through the reference list.
            const species::Species& sp = names[(s * 3 + b) % names.size()];
            source.db->Execute(QStringLiteral("INSERT INTO BIRDS (LINK, f0, f1, f4, f5) VALUES (?, ?, ?, ?, ?)"),
                               {qint64(s + 1), sp.english, sp.latin, double(b * 2),
                                b == 1 ? QStringLiteral("perched, calling") : QString()});
        }
    }

    // The download: one row per bird.
    QFile out(source.file.filePath(QStringLiteral("MyEBirdData.csv")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    {
        csv::Writer writer(&out, true);
        writer.writeRow(itest::kDownloadHeader.split(QLatin1Char(',')));
        const auto rows = source.file.query(
            QStringLiteral("SELECT s.RECNO, s.f0, s.f1, s.f2, s.f3, s.f8, b.f0, b.f1, b.f4, b.f5 "
                           "FROM SITLOG s JOIN BIRDS b ON b.LINK = s.RECNO ORDER BY b.RECNO"));
        for (const QVariantList& r : rows) {
            // Parses the stored date back to a QDate for the ISO form of column 11.
            const QDate date = *engine::dates::parseUserDate(r[1].toString());
            const QTime time = QTime::fromString(r[4].toString(), QStringLiteral("HH:mm"));
            // 23 empty fields, filled only where the import reads. That is 0 with S plus RECNO, 1
            // and 2 the names, 4 the count, 5 the state, 8 the location, 11 the date, 12 the time,
            // 20 species comments and 21 checklist comments.
            QStringList row(23);
            row[0] = QStringLiteral("S%1").arg(r[0].toLongLong());
            row[1] = r[6].toString();
            row[2] = r[7].toString();
            // A count of 0 is written as X, which the import reads back as 0.
            row[4] = r[8].toDouble() == 0 ? QStringLiteral("X") : QString::number(r[8].toDouble());
            row[5] = r[3].toString();
            row[8] = r[2].toString();
            row[11] = date.toString(Qt::ISODate);
            // The English locale keeps AM and PM untranslated: 18:08 becomes "06:08 PM", 00:15
            // "12:15 AM".
            row[12] = QLocale(QLocale::English).toString(time, QStringLiteral("hh:mm AP"));
            row[20] = r[9].toString();
            row[21] = r[5].toString();
            writer.writeRow(row);
        }
        // ok is checked before the writer goes out of scope and the file is closed.
        ASSERT_TRUE(writer.ok());
    }
    out.close();

    Fixture target;
    const exchange::ImportReport report = target.import(out.fileName());
    EXPECT_EQ(report.sitesAdded, 3);
    EXPECT_EQ(report.birdsAdded, 9);
    // No cuts, as every text fits its slot.
    EXPECT_TRUE(report.cuts.isEmpty());
    const QString records = QStringLiteral("SELECT s.f0, s.f1, s.f2, s.f3, s.f8, b.f0, b.f1, b.f4, b.f5 FROM SITLOG s "
                                           "JOIN BIRDS b ON b.LINK = s.RECNO ORDER BY b.RECNO");
    const auto before = source.file.query(records);
    const auto after = target.file.query(records);
    ASSERT_EQ(after.size(), before.size());
    // Compared as text, so a count 2 and 2.0 agree, and a NULL equals an empty string.
    for (int i = 0; i < before.size(); ++i) {
        for (int c = 0; c < before[i].size(); ++c)
            EXPECT_EQ(after[i][c].toString(), before[i][c].toString()) << "row " << i << " column " << c;
    }
    // The ID is kept in its slot, so the same download a second time adds nothing.
    EXPECT_EQ(target.file.scalar(QStringLiteral("SELECT f4 FROM SITLOG WHERE RECNO = 3")).toString(), "S3");
    const exchange::ImportReport again = target.import(out.fileName());
    EXPECT_EQ(again.sitesAdded + again.birdsAdded, 0);
}

// A generated data file exported in eBird's Record Format (split into several files, as eBird takes
// at most a set size per file) and imported into a new data file: every value the format has a
// column for comes back, in the same records, and the slots it has none for are exactly those
// recordFormatLeavesOut lists. The checklist comments and the species comments go through the notes.
TEST(ImportRoundTrip, RecordFormatBringsBackWhatItCanHold)
{
    testsupport::TempDataFile source(QStringLiteral("generated.mdb"), false);
    datagen::Options generate;
    generate.sites = 300;
    generate.birdsPerSite = 10;
    generate.seed = 16;
    datagen::generateDataFile(source.path(), generate);

    // The generated file: date, locality, region, weather, observers' names, habitat, time, wind,
    // note; the birds: names, sex and age, behaviour, number, note.
    using exchange::Role;
    exchange::FieldRoles roles;
    roles.setSiteRole(1, Role::Location);
    roles.setSiteRole(2, Role::State);
    roles.setSiteRole(6, Role::Time);
    roles.setSiteRole(8, Role::Comments);
    roles.setBirdRole(5, Role::Comments);
    // Slots with no Record Format column for their role are left out: site slots 3, 4, 5 and 7,
    // and bird slots 2 and 3.
    const exchange::SlotsLeftOut leftOut = exchange::recordFormatLeavesOut(roles);
    EXPECT_EQ(leftOut.site, (QList<int>{3, 4, 5, 7}));
    EXPECT_EQ(leftOut.bird, (QList<int>{2, 3}));

    exchange::EbirdExportOptions exportOptions;
    // 60000 bytes per file force the 3000 rows into more than three files.
    exportOptions.maxFileBytes = 60000;
    exchange::EbirdExportResult exported;
    {
        auto db = engine::OpenDatabase(source.path());
        exported = exchange::exportToEbird(*db, nullptr, roles, source.filePath(QStringLiteral("ebird.csv")),
                                           exportOptions);
        db->Close();
    }
    ASSERT_EQ(exported.state, exchange::ExportOutcome::State::Done) << exported.error.toStdString();
    EXPECT_EQ(exported.checklists, 300);
    EXPECT_EQ(exported.rows, 3000);
    ASSERT_GT(exported.files.size(), 3);

    // The target knows the generated file's species, so that every name is matched.
    Fixture target;
    QList<species::Species> names;
    for (const QVariantList& r : source.query(QStringLiteral("SELECT DISTINCT f0, f1 FROM BIRDS")))
        names.append({r[0].toString(), r[1].toString()});
    // A matcher over the source's own names, so every exported name finds its species.
    target.matcher = exchange::SpeciesMatcher(names);
    exchange::ImportOptions options;
    exchange::useRoles(options, roles); // the defaults the export wrote are not noted again
    qint64 sitesAdded = 0, birdsAdded = 0;
    // Each exported file is imported on its own, and the counts are summed.
    for (const QString& path : exported.files) {
        exchange::ImportAnalysis analysis;
        const exchange::ImportReport report = target.import(path, options, &analysis);
        EXPECT_TRUE(analysis.unmatched.isEmpty()) << path.toStdString();
        EXPECT_TRUE(report.cuts.isEmpty()) << path.toStdString();
        EXPECT_TRUE(report.rejected.isEmpty()) << path.toStdString();
        sitesAdded += report.sitesAdded;
        birdsAdded += report.birdsAdded;
    }
    EXPECT_EQ(sitesAdded, 300); // no checklist was split between two files
    EXPECT_EQ(birdsAdded, 3000);

    const QString sites = QStringLiteral("SELECT RECNO, f0, f1, f2, f3, f4, f5, f6, f7, f8 FROM SITLOG ORDER BY RECNO");
    const QString birds = QStringLiteral("SELECT LINK, f0, f1, f2, f3, f4, f5 FROM BIRDS ORDER BY RECNO");
    const auto compare = [](const QList<QVariantList>& before, const QList<QVariantList>& after, const QList<int>& lost,
                            const char* table) {
        ASSERT_EQ(after.size(), before.size()) << table;
        for (int i = 0; i < before.size(); ++i) {
            // Column 0 is RECNO or LINK; slot n is column n + 1.
            for (int c = 0; c < before[i].size(); ++c) {
                // For example, site slot 3 is column 4 and must come back empty; column 0 is never
                // treated as a slot.
                if (c > 0 && lost.contains(c - 1))
                    EXPECT_TRUE(after[i][c].toString().isEmpty()) << table << " row " << i << " slot " << c - 1;
                else
                    EXPECT_EQ(after[i][c].toString(), before[i][c].toString())
                        << table << " row " << i << " column " << c;
            }
        }
    };
    compare(source.query(sites), target.file.query(sites), leftOut.site, "SITLOG");
    compare(source.query(birds), target.file.query(birds), leftOut.bird, "BIRDS");
}

// Every column of eBird's Record Format, from the format's table: a site record holds a sample in
// the slot of each column's role, goes out through the export and comes back through the import
// into a new data file, and each slot holds what the import keeps of it (quotes and line breaks
// made plain, the time as HH:MM, miles and acres back to km and hectares). The site slots are too
// few for every role at once, so the roles go through in groups; the location is in each, as a
// record without one is not exported. A slot that holds no role stays empty.
TEST(ImportRoundTrip, EveryRecordFormatColumnComesBack)
{
    using exchange::Role;
    namespace ebird = exchange::ebird;
    struct Sample {
        QString value; // in the data file
        QString back;  // in the data file the import writes
    };
    // Worked samples: the location's double quotes come back single, the time "1808" as "18:08",
    // "yes" for completeness as Y, and the CRLF inside the comments as two spaces.
    const QHash<Role, Sample> siteSamples{
        {Role::Location, {"Pond, \"north\" shore", "Pond, 'north' shore"}},
        {Role::Latitude, {"35.9132", "35.9132"}},
        {Role::Longitude, {"-79.0558", "-79.0558"}},
        {Role::Time, {"1808", "18:08"}},
        {Role::State, {"NC", "NC"}},
        {Role::Country, {"US", "US"}},
        {Role::Protocol, {"Incidental", "Incidental"}},
        {Role::Observers, {"2", "2"}},
        {Role::Duration, {"45", "45"}},
        {Role::Complete, {"yes", "Y"}},
        {Role::Distance, {"5", "5"}},
        {Role::Area, {"1", "1"}},
        {Role::Comments, {"Windy\r\nand wet", "Windy  and wet"}},
    };
    const Sample speciesComment{"sang \"teakettle\"", "sang 'teakettle'"};

    QList<Role> others; // the checklist roles of the table, but the location
    bool birdComments = false;
    // Walks the format's columns: those with no role are skipped, the one at row level must be the
    // species comments, and each checklist column must have a sample.
    for (const ebird::RecordColumn& column : ebird::recordColumns()) {
        if (column.role == Role::None)
            continue;
        if (column.level == exchange::ebird::Level::Row) {
            EXPECT_EQ(column.role, Role::Comments) << column.name.toStdString();
            birdComments = true;
            continue;
        }
        ASSERT_TRUE(siteSamples.contains(column.role)) << "no sample for " << column.name.toStdString();
        if (column.role != Role::Location)
            others << column.role;
    }
    ASSERT_TRUE(birdComments);

    // kSiteSlots is 9 here, since the SELECT of f0 to f8 below must return that many values, so 7
    // slots are free per group. Twelve roles, for example, would run as groups of 7 and 5.
    constexpr int kFreeSlots = exchange::FieldRoles::kSiteSlots - 2; // slot 0 is the date, slot 1 the location
    for (qsizetype first = 0; first < others.size(); first += kFreeSlots) {
        // mid takes at most kFreeSlots roles, so the last group may be shorter.
        const QList<Role> group = others.mid(first, kFreeSlots);
        SCOPED_TRACE(first);
        exchange::FieldRoles roles;
        roles.setSiteRole(1, Role::Location);
        // The group's roles fill slots 2 onward, in order.
        for (int n = 0; n < group.size(); ++n)
            roles.setSiteRole(2 + n, group[n]);
        roles.setBirdRole(5, Role::Comments);

        Fixture source;
        // The date, then each slot's sample, or NULL where the slot holds no role.
        QList<engine::Value> site{QStringLiteral("05/03/21")};
        for (int slot = 1; slot < exchange::FieldRoles::kSiteSlots; ++slot) {
            const Role role = roles.siteRole(slot);
            site << (role == Role::None ? engine::Value() : engine::Value(siteSamples[role].value));
        }
        source.db->Execute(
            QStringLiteral(
                "INSERT INTO SITLOG (f0, f1, f2, f3, f4, f5, f6, f7, f8) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            site);
        // One bird, counted 3, whose comment carries the quotes.
        source.db->Execute(
            QStringLiteral("INSERT INTO BIRDS (LINK, f0, f1, f4, f5) VALUES (1, ?, ?, 3, ?)"),
            {QStringLiteral("Carolina Wren"), QStringLiteral("Thryothorus ludovicianus"), speciesComment.value});
        const QString path = source.file.filePath(QStringLiteral("ebird.csv"));
        const exchange::EbirdExportResult exported = exchange::exportToEbird(*source.db, nullptr, roles, path, {});
        // One row, the single bird; the error text shows why the export gave none.
        ASSERT_EQ(exported.rows, 1) << exported.error.toStdString();

        Fixture target;
        exchange::ImportOptions options;
        exchange::useRoles(options, roles);
        const exchange::ImportReport report = target.import(path, options);
        ASSERT_EQ(report.sitesAdded, 1);
        const QVariantList back =
            target.file.query(QStringLiteral("SELECT f0, f1, f2, f3, f4, f5, f6, f7, f8 FROM SITLOG")).value(0);
        ASSERT_EQ(back.size(), exchange::FieldRoles::kSiteSlots);
        EXPECT_EQ(back[0].toString(), "05/03/21");
        for (int slot = 1; slot < exchange::FieldRoles::kSiteSlots; ++slot) {
            const Role role = roles.siteRole(slot);
            // A slot with no role must stay empty; every other slot holds its sample's imported
            // form.
            EXPECT_EQ(back[slot].toString(), role == Role::None ? QString() : siteSamples[role].back)
                << "site slot " << slot << ", " << exchange::roleKey(role).toStdString();
        }
        const QVariantList bird = target.file.query(QStringLiteral("SELECT f0, f1, f4, f5 FROM BIRDS")).value(0);
        // The count comes back as the number 3.0, and the species comment with its quotes made
        // single.
        EXPECT_EQ(bird, (QVariantList{"Carolina Wren", "Thryothorus ludovicianus", 3.0, speciesComment.back}));
    }
}

namespace {

// Writes each cut as "line column: kept|lost", so two cut lists can be compared as one text per
// cut.
QStringList cutTexts(const QList<exchange::Cut>& cuts)
{
    QStringList texts;
    for (const exchange::Cut& cut : cuts)
        texts << QStringLiteral("%1 %2: %3|%4").arg(cut.line).arg(cut.column, cut.kept, cut.lost);
    return texts;
}

} // namespace

TEST(ImportCuts, ALongTextLostIsListedByItsStartAndHowMuchMoreThereWas)
{
    // A location of 100,000 characters: its cut lists 200 of the 99,960 lost, not all of them.
    const QString location = QString(100000, QLatin1Char('w'));
    QStringList lines = downloadRows();
    lines[4].replace(QStringLiteral(",Raleigh,"), QStringLiteral(",%1,").arg(location));
    Fixture f;
    exchange::ImportReport preview;
    const exchange::ImportReport report = f.import(f.writeLines(QStringLiteral("huge.csv"), lines),
                                                   itest::testOptions(), nullptr, {}, &preview);
    ASSERT_EQ(report.cuts.size(), 2);
    const exchange::Cut& cut = report.cuts[1];
    EXPECT_EQ(cut.line, 5);
    EXPECT_EQ(cut.kept, location.left(40));
    // 99,960 lost minus the 200 shown leaves 99,760, written with the current locale's digit
    // grouping.
    EXPECT_EQ(cut.lost, location.left(200) + QStringLiteral("... (%1 more characters)").arg(QLocale().toString(99760)));
    // The preview lists the same cuts, in the same order and words.
    EXPECT_EQ(cutTexts(preview.cuts), cutTexts(report.cuts));
}

TEST(ImportCuts, NamesKeptAsGivenAreCutAlikeInPreviewAndImportAndAReimportCutsNothing)
{
    const QString english = QStringLiteral("Very long-named Hybrid Duck of the Southern Marshes"); // 51
    const QString latin = QStringLiteral("Anas platyrhynchos x Dendrocygna autumnalis hyb.");      // 48
    QStringList lines = downloadRows();
    for (const char* id : {"S1", "S2"})
        lines << QStringLiteral(
                     "%1,%2,%3,,1,US-NC,Wake,L2,Raleigh,35.8,-78.6,2021-05-04,3:04 AM,Stationary,10,0,,,2,,,,")
                     .arg(QLatin1String(id), english, latin);
    Fixture f;
    const QString path = f.writeLines(QStringLiteral("long.csv"), lines);
    exchange::ImportOptions options = itest::testOptions();
    exchange::NameChoice keep;
    keep.kind = exchange::NameChoice::Kind::Keep;
    // The Keep choice is keyed by both names together, so it applies to both rows.
    options.names.insert(exchange::nameKey(english, latin), keep);

    exchange::ImportReport preview;
    const exchange::ImportReport report = f.import(path, options, nullptr, {}, &preview);
    // The location once, and both names on each of the two rows that keep them.
    EXPECT_EQ(cutTexts(report.cuts),
              (QStringList{QStringLiteral("2 %1: %2|%3")
                               .arg(report.cuts.value(0).column, kLongLocation.left(40), kLongLocation.mid(40)),
                           QStringLiteral("6 English: %1|%2").arg(english.left(40), english.mid(40)),
                           QStringLiteral("6 Latin: %1|%2").arg(latin.left(40), latin.mid(40)),
                           QStringLiteral("7 English: %1|%2").arg(english.left(40), english.mid(40)),
                           QStringLiteral("7 Latin: %1|%2").arg(latin.left(40), latin.mid(40))}));
    EXPECT_EQ(cutTexts(preview.cuts), cutTexts(report.cuts));
    EXPECT_EQ(preview.sitesAdded, report.sitesAdded);
    EXPECT_EQ(preview.birdsAdded, report.birdsAdded);
    // Both rows are stored under the 40-character English name.
    EXPECT_EQ(f.file.scalar(QStringLiteral("select count(*) from BIRDS where f0 = ?"), {english.left(40)}).toInt(), 2);

    // Again, with or without the missing birds: nothing is added, so nothing is cut.
    for (const bool addMissing : {false, true}) {
        SCOPED_TRACE(addMissing);
        // With addMissingBirds on, the long-named birds stored under their cut names must still
        // count as present, or they would be added and cut again.
        options.addMissingBirds = addMissing;
        exchange::ImportReport again;
        const exchange::ImportReport second = f.import(path, options, nullptr, {}, &again);
        EXPECT_EQ(second.sitesAdded + second.birdsAdded, 0);
        EXPECT_TRUE(second.cuts.isEmpty()) << cutTexts(second.cuts).join('\n').toStdString();
        EXPECT_TRUE(again.cuts.isEmpty());
    }
}

// ---- dates of every century: exported to eBird and to a spreadsheet, and imported back

TEST(ImportDates, EveryYearGoesOutWithFourDigitsAndComesBackInTheStoredForm)
{
    // 1800 and 2100 are the ends of the accepted years, as the oldyear case shows; 1929 and 1930,
    // 2029 and 2030 lie on either side of the two-digit window.
    const int years[] = {2100, 1929, 2030, 1999, 1800, 2029, 2000, 1930};
    Fixture from;
    for (int year : years) {
        // Each site's location names its year, so the spreadsheet lines can be found by place.
        from.db->Execute(QStringLiteral("INSERT INTO SITLOG (f0, f1) VALUES (?, ?)"),
                         {engine::dates::storedDate(QDate(year, 5, 18)), QStringLiteral("Pond %1").arg(year)});
        // lastInsertKey is the site just inserted, so each site gets one Mallard.
        from.db->Execute(QStringLiteral("INSERT INTO BIRDS (LINK, f0, f1, f4) VALUES (?, 'Mallard', "
                                        "'Anas platyrhynchos', 2)"),
                         {engine::Value(from.db->lastInsertKey())});
    }
    exchange::FieldRoles roles;
    // Only the location has a role; the export needs one to write a record.
    roles.setSiteRole(itest::testSiteSlot(exchange::Role::Location), exchange::Role::Location);

    // eBird's Record Format has four year digits; a date range takes both stored forms.
    auto datesOf = [](const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList dates;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                dates << QString::fromUtf8(line).split(QLatin1Char(',')).value(8);
        }
        return dates;
    };
    const QString all = from.file.filePath(QStringLiteral("all.csv"));
    auto result = exchange::exportToEbird(*from.db, nullptr, roles, all, exchange::EbirdExportOptions{});
    ASSERT_EQ(result.state, exchange::ExportOutcome::State::Done) << result.error.toStdString();
    // Every year goes out with four digits, in the order the sites were added.
    EXPECT_EQ(datesOf(all), (QStringList{"05/18/2100", "05/18/1929", "05/18/2030", "05/18/1999", "05/18/1800",
                                         "05/18/2029", "05/18/2000", "05/18/1930"}));
    exchange::EbirdExportOptions range;
    // 1929-01-01 to 2030-12-31 keeps 1929, 2030, 1999, 2029, 2000 and 1930, 6 of 8, dropping 1800
    // and 2100. It therefore compares stored dates of both forms as dates.
    range.scope = exchange::EbirdExportOptions::Scope::DateRange;
    range.from = QDate(1929, 1, 1);
    range.to = QDate(2030, 12, 31);
    const QString some = from.file.filePath(QStringLiteral("range.csv"));
    result = exchange::exportToEbird(*from.db, nullptr, roles, some, range);
    ASSERT_EQ(result.state, exchange::ExportOutcome::State::Done) << result.error.toStdString();
    EXPECT_EQ(datesOf(some).size(), 6);

    // The spreadsheet export writes the dates as the file keeps them.
    const QString sheet = from.file.filePath(QStringLiteral("sheet.csv"));
    // Headings for the 9 site slots and the 6 bird slots.
    const QStringList siteLabels{"Date", "Place", "3", "4", "5", "6", "7", "8", "9"};
    const QStringList birdLabels{"English", "Latin", "3", "4", "Number", "6"};
    ASSERT_EQ(exchange::exportJoinedRecords(*from.db, siteLabels, birdLabels, sheet).state,
              exchange::ExportOutcome::State::Done);
    QFile sheetFile(sheet);
    ASSERT_TRUE(sheetFile.open(QIODevice::ReadOnly));
    const QString sheetText = QString::fromUtf8(sheetFile.readAll());
    // The sheet writes what the file stores: 1930 as "05/18/30", 1800 and 2100 with four digits.
    for (const char* stored : {"05/18/1800,Pond 1800", "05/18/30,Pond 1930", "05/18/2100,Pond 2100"})
        EXPECT_TRUE(sheetText.contains(QLatin1String(stored))) << stored;

    // Imported into another file, every date is stored as the site window stores it.
    Fixture into;
    into.import(all);
    QStringList stored;
    for (const QVariantList& row : into.file.query(QStringLiteral("SELECT f0 FROM SITLOG ORDER BY RECNO")))
        stored << row.value(0).toString();
    // The import stores 1930 to 2029 with two digits (99, 29, 00, 30) and every other year, 1929
    // and 2030 included, with four.
    EXPECT_EQ(stored, (QStringList{"05/18/2100", "05/18/1929", "05/18/2030", "05/18/99", "05/18/1800", "05/18/29",
                                   "05/18/00", "05/18/30"}));
}
