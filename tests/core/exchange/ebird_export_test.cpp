/*
 * Tests the export of sightings to eBird's record format. The value rules in exchange::ebird turn
 * counts, times, distances, areas, yes/no fields and names into that format, and read counts back
 * from a file. exportToEbird groups bird records by site into checklists and writes one row per
 * bird. A fixture builds a data file and a reference file, and maps site and bird slots to roles.
 * The tests cover the columns of a row, and which sites are refused or left out. They also cover
 * choosing by date range or by records, splitting into files between checklists, and that a split
 * set is written whole or not at all.
 */
#include "core/csv/Csv.h"
#include "core/data/Schema.h"
#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/exchange/EbirdExport.h"
#include "support/DiskLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using exchange::EbirdExportOptions;
using exchange::ExportOutcome;
using exchange::FieldRoles;
using exchange::Role;
namespace ebird = exchange::ebird;

namespace {

TEST(EbirdValues, FollowTheRecordFormatsRules)
{
    struct Case {
        QString (*rule)(const QString&);
        const char* in;
        const char* out;
    };
    // count gives X for zero, empty text, words and any value above 1000000000; 3.0 becomes 3.
    // time24 gives 24-hour hh:mm, with 12 AM as 00 and 12 PM as 12, and gives empty text for words
    // or hour 25. kmToMiles divides by 1.609344 and keeps three decimals, so 5 km gives 3.107.
    // yesNo takes Y, 1 and -1 as Y, and no or 0 as N.
    const QList<Case> cases = {
        {ebird::clean, "say \"hi\"\r\nthen\tgo", "say 'hi'  then go"},
        {ebird::count, "0", "X"},
        {ebird::count, "", "X"},
        {ebird::count, "many", "X"},
        {ebird::count, "12", "12"},
        {ebird::count, "3.0", "3"},
        {ebird::count, "1000000000", "1000000000"},
        {ebird::count, "1000000001", "X"}, // no count: never -9223372036854775808
        {ebird::count, "1e20", "X"},
        {ebird::count, "inf", "X"},
        {ebird::time24, "18:08", "18:08"},
        {ebird::time24, "6:08 PM", "18:08"},
        {ebird::time24, "06:08 am", "06:08"},
        {ebird::time24, "12:15 AM", "00:15"},
        {ebird::time24, "12:15 PM", "12:15"},
        {ebird::time24, "0705", "07:05"},
        {ebird::time24, "morning", ""},
        {ebird::time24, "25:00", ""},
        {ebird::kmToMiles, "1.609344", "1"},
        {ebird::kmToMiles, "5", "3.107"},
        {ebird::kmToMiles, "far", ""},
        {ebird::hectaresToAcres, "1", "2.471"},
        {ebird::hectaresToAcres, "", ""},
        {ebird::yesNo, "Y", "Y"},
        {ebird::yesNo, "1", "Y"},
        {ebird::yesNo, "-1", "Y"},
        {ebird::yesNo, "no", "N"},
        {ebird::yesNo, "0", "N"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rule(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;

    // The counts a file may give, as the import reads them: digits with at most one point.
    const QList<std::pair<const char*, std::optional<double>>> counts = {
        {"X", 0.0},
        {" x ", 0.0},
        {"7", 7.0},
        {" 12 ", 12.0},
        {"2.5", 2.5},
        {".5", 0.5},
        {"5.", 5.0},
        {"0", 0.0},
        {"1000000000", 1e9},
        {"1000000001", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
        {"+3", std::nullopt},
        {"-3", std::nullopt},
        {"1e5", std::nullopt},
        {"0x10", std::nullopt},
        {"nan", std::nullopt},
        {"1 000", std::nullopt},
        {"1,5", std::nullopt},
        {"\xef\xbc\x97", std::nullopt}, // a full-width 7
        {"XX", std::nullopt},
    };
    // countFromFile takes X in either case, spaces trimmed, as 0. It takes plain digits with at
    // most one point as their value. Signs, exponents, hex, separators, full-width digits, empty
    // text and values above 1000000000 give no value.
    for (const auto& [text, number] : counts)
        EXPECT_EQ(ebird::countFromFile(QString::fromUtf8(text)), number) << text;

    struct Name {
        const char* latin;
        const char* genus;
        const char* species;
    };
    const QList<Name> names = {
        {"Turdus migratorius", "Turdus", "migratorius"},
        {"Columba livia (Feral Pigeon)", "Columba", "livia"},
        {"Pachycephala pectoralis [pectoralis Group]", "Pachycephala", "pectoralis"},
        {"Motacilla alba alba", "Motacilla", "alba"},
        {"Apus", "", ""},
        {"", "", ""},
    };
    // genusAndSpecies takes the first two words of the Latin name and ignores anything after them,
    // such as a third word, parentheses or brackets. A single word or an empty name gives two
    // empty strings.
    for (const Name& n : names) {
        const auto [genus, species] = ebird::genusAndSpecies(QString::fromUtf8(n.latin));
        EXPECT_EQ(genus, QString::fromUtf8(n.genus)) << n.latin;
        EXPECT_EQ(species, QString::fromUtf8(n.species)) << n.latin;
    }
    QString country;
    // stateCode splits "US-NC" at the hyphen and passes the country back through the pointer. Text
    // with no hyphen comes back as it is, and the pointer may be left out.
    EXPECT_EQ(ebird::stateCode(QStringLiteral("US-NC"), &country), QStringLiteral("NC"));
    EXPECT_EQ(country, QStringLiteral("US"));
    EXPECT_EQ(ebird::stateCode(QStringLiteral("NSW")), QStringLiteral("NSW"));
}

// A data file with labelled slots: 1 location, 2 state, 3 time, 4 duration, 5 distance,
// 6 checklist ID, 8 comments; bird slot 5 comments.
class EbirdExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("log.mdb"));
        schema::createDataFile(m_path);
        m_db = engine::OpenDatabase(m_path);
        // The reference file lists Gray Jay with its Latin name, so a bird record that has no
        // Latin can take it from there.
        m_refPath = m_dir.filePath(QStringLiteral("BIRDS.XXX"));
        auto ref = engine::CreateDatabase(m_refPath, engine::FileKind::ReferenceFile);
        schema::createReferenceSchema(*ref);
        ref->Execute(QStringLiteral("INSERT INTO BIRDS (ENGLISH, LATIN) VALUES ('Gray Jay', 'Perisoreus canadensis')"));
        ref->Close();
        m_ref = engine::OpenDatabase(m_refPath, engine::FileKind::ReferenceFile);
        m_roles.setSiteRole(1, Role::Location);
        m_roles.setSiteRole(2, Role::State);
        m_roles.setSiteRole(3, Role::Time);
        m_roles.setSiteRole(4, Role::Duration);
        m_roles.setSiteRole(5, Role::Distance);
        m_roles.setSiteRole(6, Role::ChecklistId);
        m_roles.setSiteRole(8, Role::Comments);
        m_roles.setBirdRole(5, Role::Comments);
        // The default protocol and country fill rows whose site does not give them. In the test
        // below, Old Farm has no state and gets CA.
        m_roles.setDefaultProtocol(QStringLiteral("Traveling"));
        m_roles.setDefaultCountry(QStringLiteral("CA"));
    }
    void TearDown() override
    {
        m_db->Close();
        m_ref->Close();
    }

    // Stores up to nine site fields F0 to F8, with empty ones as null. It returns the new record's
    // RECNO by reading the largest one, and the callback returns false to stop after that single
    // row.
    qint64 addSite(const QStringList& fields)
    {
        QList<engine::Value> values;
        for (int i = 0; i < 9; ++i)
            values << (fields.value(i).isEmpty() ? engine::Value::null() : engine::Value(fields.value(i)));
        m_db->Execute(QStringLiteral(
                          "INSERT INTO SITLOG (F0, F1, F2, F3, F4, F5, F6, F7, F8) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      values);
        qint64 recno = 0;
        m_db->ForEachRow(QStringLiteral("SELECT Max(RECNO) FROM SITLOG"), {}, [&recno](const QList<engine::Value>& v) {
            recno = v.at(0).toInteger();
            return false;
        });
        return recno;
    }
    // Links the bird to its site through LINK and puts the number in F4 as given. Empty Latin and
    // comments are stored as null.
    void addBird(qint64 site, const QString& english, const QString& latin, const engine::Value& number,
                 const QString& comments = QString())
    {
        m_db->Execute(QStringLiteral("INSERT INTO BIRDS (LINK, F0, F1, F4, F5) VALUES (?, ?, ?, ?, ?)"),
                      {engine::Value(site), engine::Value(english),
                       latin.isEmpty() ? engine::Value::null() : engine::Value(latin), number,
                       comments.isEmpty() ? engine::Value::null() : engine::Value(comments)});
    }

    // 30 checklists of 5 to 11 birds, each at a place of its own.
    void addThirtyChecklists()
    {
        // Site s has 5 + s % 7 birds, so 5 to 11. Its day is s % 28 + 1, so sites 0 and 28 share
        // 05/01/19 but differ in place.
        for (int s = 0; s < 30; ++s) {
            const qint64 site = addSite({QStringLiteral("05/%1/19").arg(s % 28 + 1), QStringLiteral("Place %1").arg(s),
                                         "", "", "", "", "", "", ""});
            for (int b = 0; b < 5 + s % 7; ++b)
                addBird(site, QStringLiteral("Bird %1").arg(b), "Genus species", engine::Value(double(b)));
        }
    }

    static QByteArray bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The test fails if the file cannot be opened or the CSV reader reports an error.
    static QList<QStringList> rows(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        csv::Reader reader(&file);
        QList<QStringList> all;
        QStringList row;
        while (reader.readRow(row))
            all << row;
        EXPECT_TRUE(reader.errorString().isEmpty());
        return all;
    }

    QTemporaryDir m_dir;
    QString m_path;
    QString m_refPath;
    std::shared_ptr<engine::Database> m_db;
    std::shared_ptr<engine::Database> m_ref;
    FieldRoles m_roles;
};

TEST_F(EbirdExportTest, WritesOneRowPerBirdInTheRecordFormat)
{
    // Slots: F1 location with a comma and quotes, F2 US-NC, F3 time 6:08 PM, F4 duration 45, F5
    // distance 5 km, and F8 comments with a CRLF inside.
    const qint64 pond = addSite(
        {"05/17/19", "Pond, \"east\" side", "US-NC", "6:08 PM", "45", "5", "", "", "windy\r\nand cold"});
    addBird(pond, "American Robin", "Turdus migratorius", engine::Value(3.0), "on the \"lawn\"");
    addBird(pond, "Gray Jay", "", engine::Value(0.0));                                  // Latin from the reference list
    addBird(pond, "swift sp.", "", engine::Value::null());                              // no Latin anywhere
    const qint64 old = addSite({"07/04/1931", "Old Farm", "", "", "", "", "", "", ""}); // no effort: Historical
    addBird(old, "Gray Jay", "Perisoreus canadensis", engine::Value(2.0));

    const QString out = m_dir.filePath(QStringLiteral("ebird.csv"));
    // The reference database is passed so a missing Latin name can be looked up.
    const auto result = exchange::exportToEbird(*m_db, m_ref.get(), m_roles, out, EbirdExportOptions{});
    ASSERT_EQ(result.state, ExportOutcome::State::Done) << result.error.toStdString();
    // Two sites with birds make two checklists, and their four birds make four rows.
    EXPECT_EQ(result.checklists, 2);
    EXPECT_EQ(result.rows, 4);
    EXPECT_EQ(result.files, QStringList{out});

    const QByteArray file = bytes(out);
    // The file begins without a UTF-8 byte order mark.
    EXPECT_FALSE(file.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(file.contains('"') && !file.contains("\"Pond, 'east' side\"")); // only whole fields with commas
    // Four CRLFs and four newlines in all: each row ends in CRLF, and the CRLF inside the comment
    // has become two spaces.
    EXPECT_EQ(file.count("\r\n"), 4);
    EXPECT_EQ(file.count('\n'), 4);
    const QList<QStringList> got = rows(out);
    ASSERT_EQ(got.size(), 4);
    // The time is 18:08 from 6:08 PM. NC and US are split from US-NC. The protocol is the default,
    // Traveling. The distance is 3.107 miles from 5 km. Double quotes become single quotes, and
    // the two-digit year 19 is written as 2019.
    EXPECT_EQ(got.at(0), (QStringList{"American Robin", "Turdus", "migratorius", "3", "on the 'lawn'",
                                      "Pond, 'east' side", "", "", "05/17/2019", "18:08", "NC", "US", "Traveling", "1",
                                      "45", "N", "3.107", "", "windy  and cold"}));
    // The Latin comes from the reference file, and the count of 0 is written as X.
    EXPECT_EQ(got.at(1).mid(0, 4), (QStringList{"Gray Jay", "Perisoreus", "canadensis", "X"}));
    EXPECT_EQ(got.at(2).mid(0, 4), (QStringList{"swift sp.", "", "", "X"}));
    // With no time, duration or distance the protocol is Historical. The default country CA fills
    // the country column, and a four-digit year stays as it is.
    EXPECT_EQ(got.at(3), (QStringList{"Gray Jay", "Perisoreus", "canadensis", "2", "", "Old Farm", "", "", "07/04/1931",
                                      "", "", "CA", "Historical", "1", "", "N", "", "", ""}));
    for (const QStringList& row : got)
        EXPECT_EQ(row.size(), 19);
}

TEST_F(EbirdExportTest, RefusesRecordsWithoutLocationOrDateAndLeavesOutUploadedOnes)
{
    const qint64 noPlace = addSite({"05/17/19", "", "", "", "", "", "", "", ""});
    addBird(noPlace, "American Robin", "", engine::Value(1.0));
    const qint64 badDate = addSite({"13/45/19", "Pond", "", "", "", "", "", "", ""});
    addBird(badDate, "American Robin", "", engine::Value(1.0));
    // Slot 6 is the checklist ID, so this record counts as already uploaded and is left out unless
    // asked for.
    const qint64 uploaded = addSite({"05/18/19", "Pond", "", "", "", "", "S113251477", "", ""});
    addBird(uploaded, "American Robin", "", engine::Value(1.0));
    const qint64 good = addSite({"05/19/19", "Pond", "", "", "", "", "", "", ""});
    addBird(good, "American Robin", "", engine::Value(1.0));
    // A site with no bird records is refused, as the third entry below shows.
    addSite({"05/20/19", "Pond", "", "", "", "", "", "", ""}); // no birds

    const QString out = m_dir.filePath(QStringLiteral("ebird.csv"));
    auto result = exchange::exportToEbird(*m_db, m_ref.get(), m_roles, out, EbirdExportOptions{});
    ASSERT_EQ(result.state, ExportOutcome::State::Done) << result.error.toStdString();
    EXPECT_EQ(result.checklists, 1);
    EXPECT_EQ(result.submittedLeftOut, 1);
    // The site with no place, the one with a bad date and the birdless one are refused. The
    // uploaded one is counted as left out instead.
    ASSERT_EQ(result.refused.size(), 3);
    EXPECT_EQ(result.refused.at(0).recno, noPlace);
    EXPECT_EQ(result.refused.at(0).why, QStringLiteral("no location"));
    EXPECT_EQ(result.refused.at(1).recno, badDate);
    EXPECT_EQ(result.refused.at(1).why, QStringLiteral("the date \"13/45/19\" is not a date"));
    EXPECT_EQ(result.refused.at(2).why, QStringLiteral("no bird records"));

    // Asked for, the uploaded record goes too; a date range or a list of records choose.
    EbirdExportOptions options;
    options.includeSubmitted = true;
    // The range of 18 to 19 May, with uploaded records included, picks the uploaded site and the
    // good one, which makes 2.
    options.scope = EbirdExportOptions::Scope::DateRange;
    options.from = QDate(2019, 5, 18);
    options.to = QDate(2019, 5, 19);
    result = exchange::exportToEbird(*m_db, m_ref.get(), m_roles, out, options);
    EXPECT_EQ(result.checklists, 2);
    options.scope = EbirdExportOptions::Scope::Records;
    // Only the listed record is chosen, so none of the bad sites are looked at and nothing is
    // refused.
    options.records = {good};
    result = exchange::exportToEbird(*m_db, m_ref.get(), m_roles, out, options);
    EXPECT_EQ(result.checklists, 1);
    EXPECT_TRUE(result.refused.isEmpty());
}

// A set of files is all or nothing: when the disk takes no more part way through any file of the
// set, none of it is left and the files of the same names are as they were.
TEST_F(EbirdExportTest, ASplitSetIsWrittenWholeOrNotAtAll)
{
    addThirtyChecklists();
    EbirdExportOptions options;
    options.maxFileBytes = 2000;
    const QString out = m_dir.filePath(QStringLiteral("eb.csv"));
    // Removes every eb* file, then writes fresh old eb.csv and eb-2.csv. This lets each try check
    // that those two files come through untouched.
    const auto reset = [&] {
        for (const QString& name : QDir(m_dir.path()).entryList({QStringLiteral("eb*")}, QDir::Files | QDir::Hidden))
            QFile::remove(m_dir.filePath(name));
        for (const char* name : {"eb.csv", "eb-2.csv"}) {
            QFile file(m_dir.filePath(QLatin1String(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("old ") + name);
        }
    };
    reset();
    const auto done = exchange::exportToEbird(*m_db, m_ref.get(), m_roles, out, options);
    ASSERT_EQ(done.state, ExportOutcome::State::Done) << done.error.toStdString();
    // A 2000-byte limit spreads the thirty checklists over more than three files.
    ASSERT_GT(done.files.size(), 3);
    qint64 largest = 0;
    for (const QString& file : done.files)
        largest = qMax<qint64>(largest, bytes(file).size());

    // Every 100 bytes up to the largest file (each file of the set is smaller than the file's buffer
    // of 16 KB, so its one write comes at its end), and a byte short of it.
    QList<qint64> rooms;
    // Each of these rooms is smaller than the largest file, so the set can never be finished.
    for (qint64 room = 0; room < largest; room += 100)
        rooms << room;
    rooms << largest - 1;
    for (const qint64 room : rooms) {
        SCOPED_TRACE(room);
        reset();
        exchange::EbirdExportResult result;
        {
            testsupport::DiskLimit limit(room);
            result = exchange::exportToEbird(*m_db, m_ref.get(), m_roles, out, options);
        }
        EXPECT_EQ(result.state, ExportOutcome::State::Failed);
        EXPECT_TRUE(result.error.contains(QStringLiteral("Nothing was written"))) << result.error.toStdString();
        // Only the two old files remain: no new part of the set and no temporary file, hidden or
        // not.
        EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("eb*")}, QDir::Files | QDir::Hidden),
                  (QStringList{"eb-2.csv", "eb.csv"}));
        EXPECT_EQ(bytes(out), QByteArray("old eb.csv"));
        EXPECT_EQ(bytes(m_dir.filePath(QStringLiteral("eb-2.csv"))), QByteArray("old eb-2.csv"));
    }
}

TEST_F(EbirdExportTest, SplitsFilesBetweenChecklistsNeverInsideOne)
{
    addThirtyChecklists();
    EbirdExportOptions options;
    options.maxFileBytes = 2000;
    const QString out = m_dir.filePath(QStringLiteral("ebird.csv"));
    const auto result = exchange::exportToEbird(*m_db, m_ref.get(), m_roles, out, options);
    ASSERT_EQ(result.state, ExportOutcome::State::Done) << result.error.toStdString();
    ASSERT_GT(result.files.size(), 3);
    // The second file takes the destination's name with -2 before the extension.
    EXPECT_EQ(result.files.at(1), m_dir.filePath(QStringLiteral("ebird-2.csv")));
    qint64 total = 0;
    QSet<QString> seen;
    for (const QString& file : result.files) {
        EXPECT_LE(bytes(file).size(), 2000) << file.toStdString();
        QSet<QString> here;
        for (const QStringList& row : rows(file)) {
            // Column 5 is the location. Each checklist here has a place of its own, so the
            // location stands for the checklist.
            here.insert(row.at(5));
            ++total;
        }
        // No checklist (here: its location) runs on from one file into another.
        EXPECT_FALSE(here.intersects(seen)) << file.toStdString();
        seen.unite(here);
    }
    EXPECT_EQ(total, result.rows);
    // All thirty checklists were written, each into exactly one file.
    EXPECT_EQ(seen.size(), 30);
}

} // namespace
