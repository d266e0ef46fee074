#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"
#include "support/TempDataFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using engine::EngineError;
using engine::Recordset;
using engine::Value;

namespace {

// Ten site records, f0 "site 01" to "site 10", f1 alternating "even"/"odd"; site 3 has two birds.
class Dynaset : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString sql;
        for (int i = 1; i <= 10; ++i)
            sql += QStringLiteral("INSERT INTO SITLOG (f0, f1) VALUES ('site %1', '%2');")
                       .arg(i, 2, 10, QLatin1Char('0'))
                       .arg(i % 2 ? QStringLiteral("odd") : QStringLiteral("even"));
        sql += "INSERT INTO BIRDS (LINK, f0, f4) VALUES (3, 'Robin', 2);"
               "INSERT INTO BIRDS (LINK, f0, f4) VALUES (3, 'Wren', 1)";
        m_file.exec(sql);
        m_db = engine::OpenDatabase(m_file.path());
    }

    std::unique_ptr<Recordset> open(const QString& sql, const QList<Value>& params = {})
    {
        return m_db->OpenRecordset(sql, params);
    }

    static qint64 recno(const Recordset& rs) { return rs.Fields(QStringLiteral("RECNO")).toInteger(); }

    testsupport::TempDataFile m_file;
    std::shared_ptr<engine::Database> m_db;
};

// Adds `count` site records whose f0 is `f0` (an SQL expression of i, 1 to count).
void addSites(const testsupport::TempDataFile& file, int count, const char* f0)
{
    file.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                             "INSERT INTO SITLOG (f0) SELECT %2 FROM n")
                  .arg(count)
                  .arg(QLatin1String(f0)));
}

TEST_F(Dynaset, CountsAndOrderOfOneTableQueries)
{
    struct Case {
        const char* sql;
        QList<Value> params;
        QList<qint64> recnos;
    };
    const Case cases[] = {
        {"select * from SITLOG", {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"SELECT * FROM sitlog WHERE f1 = ?", {Value("ODD")}, {1, 3, 5, 7, 9}}, // NOCASE
        {"select * from SITLOG where f1 = 'even' ORDER BY f0 DESC;", {}, {10, 8, 6, 4, 2}},
        {"select * from SITLOG ORDER BY f1", {}, {2, 4, 6, 8, 10, 1, 3, 5, 7, 9}}, // ties in RECNO order
        {"select * from SITLOG where f0 = 'none'", {}, {}},
        // Found through the index of f1, which lists the even records first: still in RECNO order.
        {"select * from SITLOG where f1 like '?*'", {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        // Texts that read like the statement's own punctuation stay texts.
        {"select * from [SITLOG] where f1 <> ';'", {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"select * from SITLOG where f0 > '(' and f1 = 'odd' order by f0 desc", {}, {9, 7, 5, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        auto rs = open(QString::fromLatin1(c.sql), c.params);
        EXPECT_EQ(rs->type(), Recordset::Type::Dynaset);
        EXPECT_TRUE(rs->updatable());
        EXPECT_EQ(rs->RecordCount(), c.recnos.size());
        QList<qint64> seen;
        for (; !rs->Eof(); rs->MoveNext())
            seen << recno(*rs);
        EXPECT_EQ(seen, c.recnos);
        EXPECT_EQ(rs->Bof(), c.recnos.isEmpty());
    }
}

TEST_F(Dynaset, MoveBySignedCountsBofEofAndBookmarks)
{
    auto rs = open(QStringLiteral("select * from SITLOG"));
    EXPECT_FALSE(rs->Bof());
    EXPECT_EQ(recno(*rs), 1); // opened on the first row

    struct Step {
        qint64 rows;
        qint64 recno; // 0: BOF, 11: EOF
    };
    const Step steps[] = {{4, 5}, {-2, 3}, {0, 3}, {7, 10}, {1, 11}, {-1, 10}, {-20, 0}, {1, 1}, {30, 11}, {-10, 1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.rows);
        rs->Move(step.rows);
        EXPECT_EQ(rs->Bof(), step.recno == 0);
        EXPECT_EQ(rs->Eof(), step.recno == 11);
        if (step.recno > 0 && step.recno < 11)
            EXPECT_EQ(recno(*rs), step.recno);
        else
            EXPECT_THROW(rs->Fields(0), EngineError);
    }

    rs->MoveLast();
    rs->MoveNext();
    EXPECT_THROW(rs->MoveNext(), EngineError);
    rs->MoveFirst();
    rs->MovePrevious();
    EXPECT_THROW(rs->MovePrevious(), EngineError);

    rs->Move(6);
    const engine::Position mark = rs->Bookmark();
    rs->MoveFirst();
    rs->SetBookmark(mark);
    EXPECT_EQ(recno(*rs), 6);
}

TEST_F(Dynaset, ReadsRowsOnlyWhereTheCursorStands)
{
    testsupport::TempDataFile big;
    addSites(big, 5000, "'row ' || i");
    auto db = engine::OpenDatabase(big.path());
    auto rs = db->OpenRecordset(QStringLiteral("select * from SITLOG order by f0"));
    EXPECT_EQ(rs->RecordCount(), 5000);
    EXPECT_EQ(rs->rowsRead(), 0);

    // A redraw of six rows in the middle reads six rows, and moving there reads none.
    rs->Move(2500);
    const engine::Position mark = rs->Bookmark();
    for (int i = 0; i < 6; ++i) {
        EXPECT_FALSE(rs->Fields(QStringLiteral("f0")).isNull());
        EXPECT_TRUE(rs->Fields(QStringLiteral("f1")).isNull()); // the same row again: no new read
        rs->MoveNext();
    }
    rs->SetBookmark(mark);
    EXPECT_EQ(rs->rowsRead(), 6);
    rs->MoveLast();
    EXPECT_EQ(rs->rowsRead(), 6);
}

TEST_F(Dynaset, AWalkReadsAheadYetSeesChangesAndDeletions)
{
    testsupport::TempDataFile big;
    addSites(big, 1000, "printf('row %04d', i)");
    auto db = engine::OpenDatabase(big.path());
    auto rs = db->OpenRecordset(QStringLiteral("select * from SITLOG order by f0 desc"));
    auto other = db->OpenRecordset(QStringLiteral("select * from SITLOG where f0 in ('row 0570', 'row 0300')"));

    // Forward from the first row: a row ahead of the walk is deleted and another changed through
    // another recordset while the walk stands at row index 400; both show when the walk gets there.
    QStringList seen;
    int deletedAt = -1;
    for (int index = 0; !rs->Eof(); rs->MoveNext(), ++index) {
        if (index == 400) {
            other->Delete(); // 'row 0300' is index 700
            other->MoveNext();
            other->Edit();
            other->SetField(QStringLiteral("f1"), Value("changed")); // 'row 0570' is index 430
            other->Update();
        }
        try {
            const QString f0 = rs->Fields(QStringLiteral("f0")).toText();
            seen << f0 + rs->Fields(QStringLiteral("f1")).toText();
        } catch (const EngineError& error) {
            EXPECT_EQ(error.text(), QStringLiteral("The record has been deleted."));
            deletedAt = index;
        }
    }
    EXPECT_EQ(deletedAt, 700);
    ASSERT_EQ(seen.size(), 999);
    EXPECT_EQ(seen.first(), QStringLiteral("row 1000"));
    EXPECT_EQ(seen[430], QStringLiteral("row 0570changed"));
    EXPECT_EQ(seen[699] + seen[700], QStringLiteral("row 0301row 0299")); // the deleted row left no entry
    EXPECT_EQ(seen.last(), QStringLiteral("row 0001"));
    // Each row once, and some read ahead again after the two changes forgot them.
    const qint64 forward = rs->rowsRead();
    EXPECT_LE(forward, 1500);

    // Backward from the end reads each row again, in batches, and gives the same rows.
    QStringList back;
    rs->MoveLast();
    for (int index = 999; !rs->Bof(); rs->MovePrevious(), --index) {
        if (index == 700)
            continue; // the deleted row's key is still in the list
        back.prepend(rs->Fields(QStringLiteral("f0")).toText() + rs->Fields(QStringLiteral("f1")).toText());
    }
    EXPECT_EQ(back, seen);
    EXPECT_LE(rs->rowsRead() - forward, 1500);

    // Rows spread thinly over the table are read ahead by their keys, and only they are read.
    auto sparse = db->OpenRecordset(QStringLiteral("select * from SITLOG where RECNO % 7 = 0 order by RECNO desc"));
    QList<qint64> keys;
    for (; !sparse->Eof(); sparse->MoveNext())
        keys << sparse->Fields(QStringLiteral("RECNO")).toInteger();
    ASSERT_EQ(keys.size(), 142);
    EXPECT_EQ(keys.first(), 994);
    EXPECT_EQ(keys.last(), 7);
    EXPECT_EQ(sparse->rowsRead(), 142);
}

TEST_F(Dynaset, ARowDeletedThroughAnotherRecordsetIsReported)
{
    auto sites = open(QStringLiteral("select * from SITLOG"));
    auto other = open(QStringLiteral("select * from SITLOG where RECNO = 3"));
    auto birds = open(QStringLiteral("select * from BIRDS where LINK = 3"));
    sites->Move(2);
    EXPECT_EQ(sites->Fields(QStringLiteral("f0")).toText(), QStringLiteral("site 03"));
    EXPECT_EQ(birds->Fields(QStringLiteral("f0")).toText(), QStringLiteral("Robin"));

    other->Delete(); // the cascade removes the two birds as well
    EXPECT_EQ(m_file.count("BIRDS"), 0);
    for (Recordset* rs : {sites.get(), birds.get()}) {
        try {
            rs->Fields(0);
            FAIL() << "a deleted row was read";
        } catch (const EngineError& e) {
            EXPECT_EQ(e.text(), QStringLiteral("The record has been deleted."));
        }
    }
    sites->MoveNext();
    EXPECT_EQ(recno(*sites), 4);
}

TEST_F(Dynaset, AddNewEditAndDelete)
{
    auto rs = open(QStringLiteral("select * from SITLOG where f1 = 'odd'"));
    rs->Move(1);
    EXPECT_EQ(recno(*rs), 3);

    rs->AddNew();
    rs->SetField(QStringLiteral("F0"), Value("new site")); // field names in any letter case
    rs->SetField(QStringLiteral("f1"), Value("even"));     // joins the list though it does not match
    rs->Update();
    EXPECT_EQ(recno(*rs), 3); // the current row stays
    EXPECT_EQ(rs->RecordCount(), 6);
    EXPECT_EQ(rs->LastModified().key, 11);
    rs->MoveLast();
    EXPECT_EQ(recno(*rs), 11);
    EXPECT_EQ(rs->Fields(QStringLiteral("f0")).toText(), QStringLiteral("new site"));

    rs->MoveFirst();
    rs->Edit();
    rs->SetField(QStringLiteral("f2"), Value("edited"));
    rs->Update();
    EXPECT_EQ(rs->LastModified().key, 1);
    EXPECT_EQ(m_file.scalar("SELECT f2 FROM SITLOG WHERE RECNO = 1").toString(), QStringLiteral("edited"));
    EXPECT_EQ(m_file.scalar("SELECT f0 FROM SITLOG WHERE RECNO = 1").toString(), QStringLiteral("site 01"));

    rs->Move(1);
    rs->Delete();
    EXPECT_EQ(rs->RecordCount(), 5);
    EXPECT_THROW(rs->Fields(0), EngineError); // no current row until a move
    rs->MoveNext();
    EXPECT_EQ(recno(*rs), 5);
    EXPECT_EQ(m_file.scalar("SELECT count(*) FROM SITLOG WHERE RECNO = 3").toInt(), 0);

    // RECNO is never reused: delete the newest row and add again.
    rs->MoveLast();
    rs->Delete();
    rs->AddNew();
    rs->Update();
    EXPECT_EQ(rs->LastModified().key, 12);
}

TEST_F(Dynaset, BookmarksFindTheirRowAfterRowsBeforeItLeft)
{
    auto rs = open(QStringLiteral("select * from SITLOG order by f0 desc"));
    rs->Move(6); // site 04
    const engine::Position mark = rs->Bookmark();
    EXPECT_EQ(mark.key, 4);
    EXPECT_EQ(mark.hint, 6);
    rs->MoveFirst();
    rs->Delete(); // site 10
    rs->MoveNext();
    rs->Delete(); // site 09
    rs->MoveLast();
    rs->SetBookmark(mark); // two rows nearer the front now
    EXPECT_EQ(rs->Fields(QStringLiteral("f0")).toText(), QStringLiteral("site 04"));
    EXPECT_EQ(rs->Bookmark().hint, 4);
    rs->Delete();
    EXPECT_THROW(rs->SetBookmark(mark), EngineError); // the row has left the list
}

TEST_F(Dynaset, OtherStatementsGiveAReadOnlySnapshot)
{
    auto rs = open(QStringLiteral("SELECT SITLOG.f0 AS Site, BIRDS.f0 AS Bird, BIRDS.f4 * 2 AS Twice "
                                  "FROM SITLOG INNER JOIN BIRDS ON SITLOG.RECNO = BIRDS.LINK ORDER BY BIRDS.f0 DESC"));
    EXPECT_FALSE(rs->updatable());
    EXPECT_EQ(rs->RecordCount(), 2);
    ASSERT_EQ(rs->FieldCount(), 3);
    EXPECT_EQ(rs->FieldName(0), QStringLiteral("Site"));
    EXPECT_EQ(rs->FieldName(2), QStringLiteral("Twice"));
    EXPECT_EQ(rs->Fields(QStringLiteral("bird")).toText(), QStringLiteral("Wren"));
    EXPECT_EQ(rs->Fields(2).toDouble(), 2.0);
    rs->MoveNext();
    EXPECT_EQ(rs->Fields(1).toText(), QStringLiteral("Robin"));
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());

    for (auto change : {&Recordset::AddNew, &Recordset::Edit, &Recordset::Delete}) {
        rs->MoveFirst();
        try {
            ((*rs).*change)();
            FAIL() << "a snapshot was changed";
        } catch (const EngineError& e) {
            EXPECT_EQ(e.text(), QStringLiteral("This query's result cannot be changed."));
        }
    }

    auto count = open(QStringLiteral("select count(*) as n from BIRDS where f4 > ?"), {Value(1)});
    EXPECT_EQ(count->Fields(QStringLiteral("N")).toInteger(), 1);

    // A snapshot keeps its records while the table changes.
    m_db->Execute(QStringLiteral("DELETE FROM BIRDS"));
    rs->MoveLast();
    EXPECT_EQ(rs->Fields(QStringLiteral("Bird")).toText(), QStringLiteral("Robin"));
    EXPECT_EQ(count->Fields(0).toInteger(), 1);

    // One made inside a transaction that is rolled back loses its records, and says so.
    m_db->BeginTrans();
    auto undone = open(QStringLiteral("select f0 as Site from SITLOG where RECNO < 3"));
    m_db->Rollback();
    EXPECT_EQ(undone->RecordCount(), 2);
    try {
        undone->Fields(0);
        FAIL() << "read a record that was rolled back";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.text(),
                  QStringLiteral("The records of this query were undone by a rollback; open the query again."));
    }
}

// A result too large to keep in memory goes to a temporary table; both keep the rows in statement
// order, every field of them, when the table changes afterwards.
TEST_F(Dynaset, ASnapshotOfAnySizeIsAFixedCopyInStatementOrder)
{
    // 2,500 rows of 2,000 characters take more than a snapshot keeps in memory.
    addSites(m_file, 2500, "'long ' || i");
    const QString fields = QStringLiteral("select f0 & ' ' & String(2000, 'x') as Name, RECNO * 2 as Twice ");
    for (const QString& sql :
         QStringList{fields + QStringLiteral("from SITLOG where RECNO > 10 order by RECNO desc"),
                     fields + QStringLiteral("from SITLOG where RECNO between 11 and 20 order by RECNO desc")}) {
        SCOPED_TRACE(sql.toStdString());
        auto rs = open(sql);
        const qint64 count = rs->RecordCount();
        const qint64 first = 10 + count;
        m_db->Execute(QStringLiteral("UPDATE SITLOG SET f0 = 'changed'"));
        qint64 expected = first;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext(), --expected) {
            ASSERT_TRUE(rs->Fields(0).toText().startsWith(QStringLiteral("long %1 x").arg(expected - 10)));
            ASSERT_EQ(rs->Fields(QStringLiteral("twice")).toInteger(), 2 * expected);
        }
        EXPECT_EQ(expected, 10);
        rs->MoveLast();
        rs->Move(-(count - 1));
        EXPECT_EQ(rs->Fields(1).toInteger(), 2 * first);
        m_db->Execute(QStringLiteral("UPDATE SITLOG SET f0 = 'long ' || (RECNO - 10) WHERE RECNO > 10"));
    }
}

// TOP n limits its own member of a UNION; an ORDER BY after the last member orders the whole union.
TEST_F(Dynaset, TopLimitsItsUnionMemberWhileOrderByOrdersTheWholeUnion)
{
    struct Case {
        const char* sql;
        QStringList rows; // the first field, in order
    };
    const Case cases[] = {
        {"select f1 from SITLOG where RECNO <= 3 union all select top 2 f0 from SITLOG order by 1 desc",
         {"site 02", "site 01", "odd", "odd", "even"}},
        {"select top 2 f0 from SITLOG union all select f1 from SITLOG where RECNO <= 3 order by 1 desc",
         {"site 02", "site 01", "odd", "odd", "even"}},
        {"select top 1 f0 from SITLOG union all select top 2 f0 from SITLOG where RECNO > 5 order by f0 desc;",
         {"site 07", "site 06", "site 01"}},
        {"select f1 from SITLOG where RECNO <= 3 union all select top 2 f0 from SITLOG",
         {"odd", "even", "odd", "site 01", "site 02"}},
        {"select top 2 f0 from SITLOG order by f0 desc", {"site 10", "site 09"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        auto rs = open(QString::fromLatin1(c.sql));
        QStringList rows;
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            rows << rs->Fields(0).toText();
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(Dynaset, OpenRecordsetRefusesStatementsThatChangeTheFile)
{
    for (const char* sql :
         {"delete * from SITLOG", "DELETE FROM SITLOG", "update SITLOG set f0 = 'x'",
          "insert into SITLOG (f0) values ('x')", "drop table BIRDS", "WITH x AS (SELECT 1) DELETE FROM SITLOG"}) {
        SCOPED_TRACE(sql);
        try {
            open(QString::fromLatin1(sql));
            FAIL() << "an action statement was opened";
        } catch (const EngineError& e) {
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("Only a query that returns records can be opened")))
                << e.text().toStdString();
        }
    }
    EXPECT_EQ(m_file.count("SITLOG"), 10);
    EXPECT_EQ(m_file.count("BIRDS"), 2);
}

} // namespace

// Two copies of the program on one file: the second connection changes or deletes a record after the
// first read it. EditIfUnchanged writes only over the row as it was read, compared in the write
// itself; Reread sees the other connection's change although nothing ran on the first connection
// since it read the row.
TEST_F(Dynaset, EditIfUnchangedWritesOnlyOverTheRowAsItWasRead)
{
    const struct {
        const char* other; // what the other copy runs on site 04 (f0 'site 04', f1 'even')
        std::optional<EngineError::Cause> refused;
    } cases[] = {
        {"UPDATE SITLOG SET f2 = 'windy' WHERE RECNO = 4", EngineError::Cause::Changed},
        {"UPDATE SITLOG SET f1 = 'EVEN' WHERE RECNO = 4", EngineError::Cause::Changed}, // letter case counts
        {"UPDATE SITLOG SET f2 = '' WHERE RECNO = 4", EngineError::Cause::Changed},     // Null to empty
        {"DELETE FROM SITLOG WHERE RECNO = 4", EngineError::Cause::Deleted},
        {"UPDATE SITLOG SET f1 = 'even' WHERE RECNO = 4", std::nullopt}, // written, but the same
        {"UPDATE SITLOG SET f2 = 'windy' WHERE RECNO = 5", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.other);
        m_file.exec(QStringLiteral("DELETE FROM SITLOG WHERE RECNO = 4;"
                                   "INSERT INTO SITLOG (RECNO, f0, f1) VALUES (4, 'site 04', 'even')"));
        auto rs = open(QStringLiteral("select * from SITLOG where RECNO = 4"));
        const std::optional<QList<Value>> asRead = rs->Reread();
        ASSERT_TRUE(asRead.has_value());
        EXPECT_EQ(rs->Fields(QStringLiteral("f1")).toText(), QStringLiteral("even"));

        auto other = engine::OpenDatabase(m_file.path());
        other->Execute(QString::fromLatin1(c.other));
        other->Close();

        rs->EditIfUnchanged(*asRead);
        rs->SetField(QStringLiteral("f7"), Value(QStringLiteral("mine")));
        if (!c.refused) {
            rs->Update();
            EXPECT_EQ(m_file.scalar(QStringLiteral("select f7 from SITLOG where RECNO = 4")).toString(), "mine");
            continue;
        }
        try {
            rs->Update();
            ADD_FAILURE() << "written over the other copy's change";
        } catch (const EngineError& error) {
            EXPECT_EQ(error.cause(), *c.refused) << error.text().toStdString();
        }
        EXPECT_EQ(rs->editMode(), Recordset::EditMode::Edit) << "the edit stays pending";
        rs->CancelUpdate();
        EXPECT_FALSE(m_file.scalar(QStringLiteral("select count(*) from SITLOG where f7 = 'mine'")).toBool());
        const std::optional<QList<Value>> now = rs->Reread();
        EXPECT_EQ(now.has_value(), *c.refused == EngineError::Cause::Changed);
        if (!now)
            continue;
        // Read again, the record is written over as the other copy left it.
        EXPECT_NE(*now, *asRead);
        rs->EditIfUnchanged(*now);
        rs->SetField(QStringLiteral("f7"), Value(QStringLiteral("mine")));
        rs->Update();
        const QList<QVariantList> row = m_file.query(QStringLiteral("select f1, f2, f7 from SITLOG where RECNO = 4"));
        ASSERT_EQ(row.size(), 1);
        EXPECT_EQ(row[0][0].toString() + u'|' + row[0][1].toString(),
                  now->value(2).toText() + u'|' + now->value(3).toText());
        EXPECT_EQ(row[0][2].toString(), "mine");
    }
    // A field count that is not the table's is refused before anything is written.
    auto rs = open(QStringLiteral("select * from SITLOG where RECNO = 5"));
    EXPECT_THROW(rs->EditIfUnchanged({Value(qint64(5))}), EngineError);
}
