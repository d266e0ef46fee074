/*
 * Tests datagen::generateDataFile. SetUp writes a small species reference file into a temporary
 * directory. Each test then generates a small data file and reads it back with plain SQLite
 * through rows and single, checking counts, the links from BIRDS to SITLOG, the field contents,
 * sameness for equal seeds, the built-in species list when no reference is given, and that
 * failures leave no new file behind.
 */
#include "core/data/SpeciesList.h"
#include "core/engine/Dates.h"
#include "core/engine/Engine.h"
#include "datagen/DataGenerator.h"

#include <QDate>
#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTime>
#include <QUuid>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Runs a query on a file with plain SQL and gives each row as one text, fields joined by "|".
QStringList rows(const QString& path, const QString& statement)
{
    // A fresh UUID gives each call its own connection name, so calls never share a connection. The
    // inner scope destroys the query and the database handle before removeDatabase, which Qt
    // requires for a clean removal.
    const QString name = QUuid::createUuid().toString();
    QStringList result;
    {
        QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        sql.setDatabaseName(path);
        // The file is opened read-only, so the checks cannot change what they inspect.
        sql.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        EXPECT_TRUE(sql.open());
        QSqlQuery query(sql);
        EXPECT_TRUE(query.exec(statement)) << statement.toStdString();
        while (query.next()) {
            QStringList fields;
            for (int i = 0; i < query.record().count(); ++i)
                fields << query.value(i).toString();
            result << fields.join(QLatin1Char('|'));
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

QString single(const QString& path, const QString& statement)
{
    const QStringList result = rows(path, statement);
    // A wrong row count comes back as text such as "<0 rows>", so the failure message shows it
    // instead of an empty or merged value.
    return result.size() == 1 ? result.first() : QStringLiteral("<%1 rows>").arg(result.size());
}

class DataGenerator : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_reference = m_dir.filePath(QStringLiteral("BIRDS.XXX"));
        // Five species, one of them with a non-ASCII name, make up the reference. Every generated
        // bird must come from this list.
        species::writeReferenceFile({{"Barn Owl", "Tyto alba"},
                                     {"Brünnich's Guillemot", "Uria lomvia"},
                                     {"Osprey", "Pandion haliaetus"},
                                     {"Robin", "Erithacus rubecula"},
                                     {"Wren", "Troglodytes troglodytes"}},
                                    m_reference);
    }

    // Twenty sites with three birds each give 60 bird records.
    datagen::Options smallFile(quint64 seed) const
    {
        datagen::Options options;
        options.sites = 20;
        options.birdsPerSite = 3;
        options.referencePath = m_reference;
        options.seed = seed;
        return options;
    }

    QString path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

    QTemporaryDir m_dir;
    QString m_reference;
};

TEST_F(DataGenerator, WritesLinkedRecordsOfTheReferenceSpecies)
{
    datagen::Options options = smallFile(7);
    // With seven sites per transaction, the 20 sites are written as 7, 7 and 6. Progress reports
    // the running total after each transaction: 7, 14, 20.
    options.sitesPerTransaction = 7;
    QList<qint64> progress;
    options.progress = [&progress](qint64 written) { progress.append(written); };

    const datagen::Result result = datagen::generateDataFile(path("small.mdb"), options);
    EXPECT_EQ(result.sites, 20);
    EXPECT_EQ(result.birds, 60);
    EXPECT_EQ(result.species, 5);
    EXPECT_EQ(progress, (QList<qint64>{7, 14, 20})) << "one transaction per seven site records";

    const QString file = path("small.mdb");
    EXPECT_EQ(single(file, "SELECT count(*), min(RECNO), max(RECNO) FROM SITLOG"), "20|1|20");
    EXPECT_EQ(single(file, "SELECT count(*) FROM BIRDS"), "60");
    // Every bird's LINK must be the RECNO of an existing site.
    EXPECT_EQ(single(file, "SELECT count(*) FROM BIRDS WHERE LINK NOT IN (SELECT RECNO FROM SITLOG)"), "0");
    // All 20 sites have exactly three birds.
    EXPECT_EQ(single(file, "SELECT count(*) FROM (SELECT LINK FROM BIRDS GROUP BY LINK HAVING count(*) = 3)"), "20");
    // 60 distinct LINK and species pairs among 60 birds means no species repeats within a site.
    EXPECT_EQ(single(file, "SELECT count(*) FROM (SELECT DISTINCT LINK, f0 FROM BIRDS)"), "60")
        << "a site's birds are different species";
    EXPECT_EQ(single(file, "SELECT count(*) FROM VARS"), "0") << "the program writes the settings itself";
    EXPECT_EQ(single(file, "SELECT min(f4) >= 1 AND max(f4) <= 50 FROM BIRDS"), "1");

    const QSet<QString> reference{"Barn Owl|Tyto alba", "Brünnich's Guillemot|Uria lomvia", "Osprey|Pandion haliaetus",
                                  "Robin|Erithacus rubecula", "Wren|Troglodytes troglodytes"};
    for (const QString& bird : rows(file, "SELECT DISTINCT f0, f1 FROM BIRDS"))
        EXPECT_TRUE(reference.contains(bird)) << bird.toStdString();

    for (const QString& site : rows(file, "SELECT f0, f1, f4, f6 FROM SITLOG")) {
        const QStringList fields = site.split(QLatin1Char('|'));
        // The stored form, read back by the program as a date of the generated years.
        const auto date = engine::dates::parseUserDate(fields[0]);
        ASSERT_TRUE(date.has_value()) << site.toStdString();
        EXPECT_EQ(fields[0].size(), date->year() < 2030 ? 8 : 10);
        EXPECT_EQ(engine::dates::storedDate(*date), fields[0]);
        EXPECT_TRUE(date->year() >= 2026 && date->year() <= 2033) << site.toStdString();
        EXPECT_FALSE(fields[1].isEmpty());
        EXPECT_FALSE(fields[2].isEmpty());
        EXPECT_TRUE(QTime::fromString(fields[3], QStringLiteral("HH:mm")).isValid()) << site.toStdString();
    }
}

// Equal seeds must give identical files, and a different seed a different one. Each dump holds 20
// site rows plus 60 bird rows, 80 in all.
TEST_F(DataGenerator, SameSeedSameFile)
{
    datagen::generateDataFile(path("a.mdb"), smallFile(42));
    datagen::generateDataFile(path("b.mdb"), smallFile(42));
    datagen::generateDataFile(path("c.mdb"), smallFile(43));

    auto dump = [](const QString& file) {
        return rows(file, "SELECT * FROM SITLOG ORDER BY RECNO") + rows(file, "SELECT * FROM BIRDS ORDER BY RECNO");
    };
    EXPECT_EQ(dump(path("a.mdb")).size(), 80);
    EXPECT_EQ(dump(path("a.mdb")), dump(path("b.mdb")));
    EXPECT_NE(dump(path("a.mdb")), dump(path("c.mdb")));
}

// With referencePath cleared, the generator falls back to its own species list, which has more
// than the five reference species. No bird may have an empty common or scientific name.
TEST_F(DataGenerator, BuiltInSpeciesWithoutReference)
{
    datagen::Options options = smallFile(1);
    options.referencePath.clear();
    const datagen::Result result = datagen::generateDataFile(path("builtin.mdb"), options);
    EXPECT_GT(result.species, 10);
    EXPECT_EQ(single(path("builtin.mdb"), "SELECT count(*) FROM BIRDS WHERE f0 = '' OR f1 = ''"), "0");
}

// Checks three failures in turn: an existing target file, a reference path that is not a reference
// file, and a progress callback that throws.
TEST_F(DataGenerator, FailuresLeaveNoNewFile)
{
    // An existing file is never overwritten.
    {
        QFile existing(path("existing.mdb"));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("keep me");
    }
    // Generating onto an existing file must throw and leave its content untouched.
    EXPECT_ANY_THROW(datagen::generateDataFile(path("existing.mdb"), smallFile(1)));
    QFile existing(path("existing.mdb"));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), "keep me");

    // A reference file that is not one: nothing is created.
    datagen::Options options = smallFile(1);
    // The reference path points at the "keep me" file, which is not a reference file. The call
    // must throw before new.mdb is created.
    options.referencePath = path("existing.mdb");
    EXPECT_ANY_THROW(datagen::generateDataFile(path("new.mdb"), options));
    EXPECT_FALSE(QFile::exists(path("new.mdb")));

    // A failure while filling removes the half-filled file.
    options = smallFile(1);
    // The exception thrown from progress reaches the caller unchanged as std::runtime_error, and
    // the partly written file is deleted.
    options.progress = [](qint64) { throw std::runtime_error("stopped"); };
    EXPECT_THROW(datagen::generateDataFile(path("stopped.mdb"), options), std::runtime_error);
    EXPECT_FALSE(QFile::exists(path("stopped.mdb")));
}

} // namespace
