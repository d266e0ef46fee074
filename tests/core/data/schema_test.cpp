#include "core/data/Schema.h"
#include "core/engine/Engine.h"
#include "support/TempDataFile.h"

#include <gtest/gtest.h>

namespace {

// The schema of a new data file, read back with plain SQL.
class NewDataFile : public ::testing::Test {
protected:
    // Runs sql with the bound values on the fixture's file and collects field index of every row
    // as text. A row without that field gives an empty string, because QList::value returns a null
    // QVariant.
    QStringList column(const QString& sql, int index = 0, const QVariantList& values = {}) const
    {
        QStringList result;
        for (const QVariantList& row : m_file.query(sql, values))
            result << row.value(index).toString();
        return result;
    }

    testsupport::TempDataFile m_file;
};

TEST_F(NewDataFile, HasTheFourTablesWithTheirFieldsInOrder)
{
    // ORDER BY rowid gives the order in which the tables were created. The NOT LIKE filter drops
    // SQLite's internal tables, such as sqlite_sequence, which AUTOINCREMENT adds.
    EXPECT_EQ(column("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY rowid"),
              (QStringList{"SITLOG", "BIRDS", "VARS", "QUERY", "EBIRD_SITE", "EBIRD_BIRD"}));
    struct Table {
        const char* name;
        QStringList fields;
        QStringList types;
    };
    const Table tables[] = {
        {"SITLOG",
         {"RECNO", "f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8"},
         {"INTEGER", "TEXT", "TEXT", "TEXT", "TEXT", "TEXT", "TEXT", "TEXT", "TEXT", "TEXT"}},
        {"BIRDS",
         {"RECNO", "LINK", "f0", "f1", "f2", "f3", "f4", "f5"},
         {"INTEGER", "INTEGER", "TEXT", "TEXT", "TEXT", "TEXT", "REAL", "TEXT"}},
        {"VARS", {"RECNO", "VAR", "VAL"}, {"INTEGER", "TEXT", "TEXT"}},
        {"QUERY", {"RECNO", "NAME", "SQL"}, {"INTEGER", "TEXT", "TEXT"}},
    };
    for (const Table& t : tables) {
        SCOPED_TRACE(t.name);
        const QString info =
            QStringLiteral("SELECT name, type, pk FROM pragma_table_info('%1') ORDER BY cid").arg(t.name);
        EXPECT_EQ(column(info, 0), t.fields);
        EXPECT_EQ(column(info, 1), t.types);
        // pk is 1 for a primary-key column and 0 for the others. Joined in cid order, VARS must
        // give "100", so RECNO is both first and the only key column.
        EXPECT_EQ(column(info, 2).join(""), QStringLiteral("1") + QString(t.fields.size() - 1, QLatin1Char('0')));
        // RECNO is numbered by the engine and never reused.
        EXPECT_TRUE(column("SELECT sql FROM sqlite_master WHERE name = ?", 0, {t.name})
                        .value(0)
                        .contains(QStringLiteral("RECNO INTEGER PRIMARY KEY AUTOINCREMENT")));
    }
    EXPECT_EQ(m_file.scalar("PRAGMA application_id").toInt(), engine::kApplicationId);
    EXPECT_EQ(m_file.scalar("PRAGMA user_version").toInt(), engine::kSchemaVersion);
    for (const char* table : {"SITLOG", "BIRDS", "VARS", "QUERY"})
        EXPECT_EQ(m_file.count(table), 0) << table;
}

TEST_F(NewDataFile, HasTheIndexesUnderTheirNames)
{
    struct Index {
        const char* name;
        const char* field;
        bool unique;
    };
    const QList<std::pair<const char*, QList<Index>>> tables{
        {"SITLOG",
         {{"IRECNO", "RECNO", true},
          {"If0", "", false},
          {"If1", "f1", false},
          {"If2", "f2", false},
          {"If3", "f3", false},
          {"If4", "f4", false},
          {"If5", "f5", false},
          {"If6", "f6", false},
          {"If7", "f7", false}}},
        {"BIRDS",
         {{"IRECNO", "RECNO", true},
          {"ILINK", "LINK", false},
          {"If0", "f0", false},
          {"If1", "f1", false},
          {"If2", "f2", false}}},
        {"VARS", {{"IRECNO", "RECNO", true}, {"IVAR", "VAR", false}}},
        {"QUERY", {{"IRECNO", "RECNO", true}, {"INAME", "NAME", false}}},
    };
    for (const auto& [table, indexes] : tables) {
        SCOPED_TRACE(table);
        QStringList expected;
        for (const Index& index : indexes) {
            const QString name = QStringLiteral("%1_%2").arg(table, index.name);
            expected << name;
            // The index must cover exactly one column. For SITLOG_If0 that is one row with a Null
            // name, which matches {""}.
            EXPECT_EQ(column("SELECT name FROM pragma_index_info(?)", 0, {name}), QStringList{index.field})
                << index.name;
            EXPECT_EQ(
                m_file.scalar("SELECT \"unique\" FROM pragma_index_list(?) WHERE name = ?", {table, name}).toBool(),
                index.unique)
                << index.name;
        }
        // The expected names must equal the file's indexes in creation order. This also fails if
        // the file has any index that is not listed.
        EXPECT_EQ(
            column("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? ORDER BY rowid", 0, {table}),
            expected);
    }
    // The date's index is on the date's sortable key, not on the stored text.
    EXPECT_EQ(m_file.scalar("SELECT sql FROM sqlite_master WHERE name = 'SITLOG_If0'").toString(),
              engine::siteDateIndexStatement());
}

// What eBird knows of a record is kept beside it, keyed by its RECNO, and goes with it.
TEST_F(NewDataFile, HasTheEbirdTablesBesideTheRecords)
{
    EXPECT_EQ(column("SELECT name FROM pragma_table_info('EBIRD_SITE') ORDER BY cid"),
              (QStringList{"SITE", "CHECKLIST_ID", "LOCATION_ID", "LATITUDE", "LONGITUDE", "PROTOCOL", "DURATION",
                           "DISTANCE", "AREA", "OBSERVERS", "COMPLETE", "COMMENTS"}));
    EXPECT_EQ(column("SELECT name FROM pragma_table_info('EBIRD_BIRD') ORDER BY cid"),
              (QStringList{"BIRD", "DETAILS", "BREEDING_CODE", "MEDIA"}));
    // With ON DELETE CASCADE, deleting a SITLOG record also removes its EBIRD_SITE row, as long as
    // foreign keys are enforced on the connection.
    EXPECT_EQ(m_file.query("SELECT \"table\", \"from\", \"to\", on_delete FROM pragma_foreign_key_list('EBIRD_SITE')"),
              (QList<QVariantList>{{"SITLOG", "SITE", "RECNO", "CASCADE"}}));
    EXPECT_EQ(m_file.query("SELECT \"table\", \"from\", \"to\", on_delete FROM pragma_foreign_key_list('EBIRD_BIRD')"),
              (QList<QVariantList>{{"BIRDS", "BIRD", "RECNO", "CASCADE"}}));
}

TEST_F(NewDataFile, HasTheCascadingRelationAndTheFieldRules)
{
    EXPECT_EQ(m_file.query("SELECT \"table\", \"from\", \"to\", on_delete FROM pragma_foreign_key_list('BIRDS')"),
              (QList<QVariantList>{{"SITLOG", "LINK", "RECNO", "CASCADE"}}));
    EXPECT_TRUE(m_file.scalar("SELECT sql FROM sqlite_master WHERE name = 'BIRDS'")
                    .toString()
                    .contains(QStringLiteral(
                        "CONSTRAINT relDeleteBirds FOREIGN KEY (LINK) REFERENCES SITLOG (RECNO) ON DELETE CASCADE")));
    // Text compares and sorts regardless of letter case.
    for (const char* table : {"SITLOG", "BIRDS", "VARS", "QUERY"}) {
        const QString sql = m_file.scalar("SELECT sql FROM sqlite_master WHERE name = ?", {table}).toString();
        for (const QVariantList& row :
             m_file.query(QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(table))) {
            // row[1] is the declared type, so only TEXT columns are checked. The test is a
            // substring match on the CREATE statement, so it needs the exact spelling "name TEXT
            // COLLATE NOCASE".
            if (row[1].toString() == QLatin1String("TEXT")) {
                EXPECT_TRUE(sql.contains(row[0].toString() + QStringLiteral(" TEXT COLLATE NOCASE"))) << table;
            }
        }
    }
    // The sizes: 40 letters fit into f0, 41 do not (plain SQL checks the rules as well).
    m_file.exec("INSERT INTO SITLOG (f0) VALUES ('" + QString(40, QLatin1Char('x')) + "')");
    // Each of these inserts must be refused. 41 letters in f0, 256 in f8 and 21 in VAR are all
    // rejected by the file's own table definitions.
    EXPECT_ANY_THROW(m_file.exec("INSERT INTO SITLOG (f0) VALUES ('" + QString(41, QLatin1Char('x')) + "')"));
    EXPECT_ANY_THROW(m_file.exec("INSERT INTO SITLOG (f8) VALUES ('" + QString(256, QLatin1Char('x')) + "')"));
    EXPECT_ANY_THROW(m_file.exec("INSERT INTO VARS (VAR) VALUES ('" + QString(21, QLatin1Char('x')) + "')"));
    m_file.exec("INSERT INTO QUERY (SQL) VALUES ('" + QString(70000, QLatin1Char('x')) + "')"); // a memo
    // Without a rule in the table, SQLite would keep 'many' as text in a REAL column. The throw
    // shows that BIRDS.f4 refuses text that is not a number.
    EXPECT_ANY_THROW(m_file.exec("INSERT INTO BIRDS (f4) VALUES ('many')"));
    m_file.exec("INSERT INTO SITLOG (f1) VALUES ('')"); // an empty text is allowed
    // Two rows: the 40-letter f0 and the empty f1. None of the refused inserts left a row.
    EXPECT_EQ(m_file.count("SITLOG"), 2);
}

} // namespace
