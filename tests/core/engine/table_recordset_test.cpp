#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineError.h"
#include "core/engine/PendingEdit.h"
#include "core/engine/Recordset.h"
#include "support/TempDataFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using engine::EngineError;
using engine::Recordset;
using engine::Value;

namespace {

// A data file with a few site records whose f1 values repeat, differ only in letter case, or are
// Null, so that index order, ties and Nulls all show.
class TableRecordset : public ::testing::Test {
protected:
    void SetUp() override
    {
        // RECNO:        1        2       3      4      5        6
        m_file.exec("INSERT INTO SITLOG (f1, f0) VALUES ('pine', 'a');"
                    "INSERT INTO SITLOG (f1, f0) VALUES (NULL, 'b');"
                    "INSERT INTO SITLOG (f1, f0) VALUES ('Alder', 'c');"
                    "INSERT INTO SITLOG (f1, f0) VALUES ('oak', 'd');"
                    "INSERT INTO SITLOG (f1, f0) VALUES ('alder', 'e');"
                    "INSERT INTO SITLOG (f1, f0) VALUES (NULL, 'f')");
        m_db = engine::OpenDatabase(m_file.path());
        m_rs = m_db->OpenRecordset(QStringLiteral("sitlog"));
    }

    // The RECNOs from the current row to the end.
    QList<qint64> walk()
    {
        QList<qint64> keys;
        while (!m_rs->Eof()) {
            keys << m_rs->Fields(QStringLiteral("RECNO")).toInteger();
            m_rs->MoveNext();
        }
        return keys;
    }

    testsupport::TempDataFile m_file;
    std::shared_ptr<engine::Database> m_db;
    std::unique_ptr<Recordset> m_rs;
};

TEST_F(TableRecordset, OrderFollowsTheIndexWithTiesInRecnoOrderAndNullsFirst)
{
    EXPECT_EQ(m_rs->type(), Recordset::Type::Table);
    EXPECT_EQ(walk(), (QList<qint64>{1, 2, 3, 4, 5, 6})); // RECNO order before an index is set

    m_rs->SetIndex(QStringLiteral("If1"));
    m_rs->MoveFirst();
    EXPECT_EQ(walk(), (QList<qint64>{2, 6, 3, 5, 4, 1}));

    m_rs->MoveLast();
    QList<qint64> backwards;
    while (!m_rs->Bof()) {
        backwards << m_rs->Fields(0).toInteger();
        m_rs->MovePrevious();
    }
    EXPECT_EQ(backwards, (QList<qint64>{1, 4, 5, 3, 6, 2}));
}

TEST_F(TableRecordset, SeekFindsTheFirstRowInIndexOrder)
{
    m_rs->SetIndex(QStringLiteral("if1")); // index names in any letter case
    EXPECT_EQ(m_rs->Index(), QStringLiteral("if1"));

    struct Case {
        const char* comparison;
        Value key;
        qint64 found; // -1: NoMatch
    };
    const Case cases[] = {
        {"=", Value("ALDER"), 3}, // NOCASE, the first of the two in RECNO order
        {"=", Value("oak"), 4},   {"=", Value("elm"), -1},   {"=", Value(), 2}, // Null keys are found by "=" only
        {">", Value(), -1},       {">=", Value("b"), 4},     {">", Value("alder"), 4},
        {"<", Value("oak"), 5}, // backwards from the end: the last alder
        {"<=", Value("oak"), 4},  {"<", Value("alder"), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.comparison) + " " + c.key.toText().toStdString());
        m_rs->Seek(QString::fromLatin1(c.comparison), c.key);
        if (c.found < 0) {
            EXPECT_TRUE(m_rs->NoMatch());
            EXPECT_TRUE(m_rs->Eof());
            EXPECT_THROW(m_rs->Fields(QStringLiteral("f1")), EngineError);
            EXPECT_THROW(m_rs->MoveNext(), EngineError);
        } else {
            EXPECT_FALSE(m_rs->NoMatch());
            EXPECT_FALSE(m_rs->Eof());
            EXPECT_EQ(m_rs->Fields(QStringLiteral("RECNO")).toInteger(), c.found);
        }
    }

    // MoveNext from a found row walks on in index order.
    m_rs->Seek(QStringLiteral("="), Value("alder"));
    EXPECT_EQ(walk(), (QList<qint64>{3, 5, 4, 1}));
}

TEST_F(TableRecordset, SeekNeedsAnIndexAndIndexNamesMustExist)
{
    EXPECT_THROW(m_rs->Seek(QStringLiteral("="), Value("oak")), EngineError);
    try {
        m_rs->SetIndex(QStringLiteral("If9"));
        FAIL() << "no error for a missing index";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("Table SITLOG has no index If9."));
    }
}

TEST_F(TableRecordset, StaysCurrentWithTheTable)
{
    m_rs->SetIndex(QStringLiteral("If1"));
    m_rs->Seek(QStringLiteral("="), Value("oak"));
    EXPECT_EQ(m_rs->RecordCount(), 6);

    // Rows added and changed elsewhere are seen at once.
    m_db->Execute(QStringLiteral("INSERT INTO SITLOG (f1) VALUES ('maple')"));
    m_db->Execute(QStringLiteral("UPDATE SITLOG SET f0 = 'changed' WHERE RECNO = 4"));
    EXPECT_EQ(m_rs->RecordCount(), 7);
    EXPECT_EQ(m_rs->Fields(QStringLiteral("f0")).toText(), QStringLiteral("changed"));
    m_rs->MovePrevious();
    EXPECT_EQ(m_rs->Fields(QStringLiteral("f1")).toText(), QStringLiteral("maple"));
}

TEST_F(TableRecordset, ASeekSeesWhatAnotherProgramWrote)
{
    // The settings are read this way: Seek, then the field. A row kept from before must not hide
    // a change that another program (here, another connection) made meanwhile.
    m_rs->SetIndex(QStringLiteral("If1"));
    for (const char* value : {"first change", "second change"}) {
        SCOPED_TRACE(value);
        m_rs->Seek(QStringLiteral("="), Value("oak"));
        ASSERT_FALSE(m_rs->NoMatch());
        const QString before = m_rs->Fields(QStringLiteral("f0")).toText();
        m_file.exec(QStringLiteral("UPDATE SITLOG SET f0 = '%1' WHERE RECNO = 4").arg(QLatin1String(value)));
        EXPECT_EQ(m_rs->Fields(QStringLiteral("f0")).toText(), before); // no statement ran: the row as read
        m_rs->Seek(QStringLiteral("="), Value("oak"));
        EXPECT_EQ(m_rs->Fields(QStringLiteral("f0")).toText(), QLatin1String(value));
    }
}

TEST_F(TableRecordset, AddNewKeepsTheCurrentRowAndNeverReusesRecno)
{
    m_rs->SetIndex(QStringLiteral("If1"));
    m_rs->Seek(QStringLiteral("="), Value("oak"));
    const engine::Position before = m_rs->Bookmark();

    // Delete the last row, then add: the new RECNO is 7, not 6.
    m_db->Execute(QStringLiteral("DELETE FROM SITLOG WHERE RECNO = 6"));
    m_rs->AddNew();
    m_rs->SetField(QStringLiteral("f1"), Value("birch"));
    EXPECT_EQ(m_rs->editMode(), Recordset::EditMode::Add);
    m_rs->Update();
    EXPECT_EQ(m_rs->editMode(), Recordset::EditMode::None);
    EXPECT_EQ(m_rs->LastModified().key, 7);
    EXPECT_EQ(m_rs->Bookmark(), before);
    EXPECT_EQ(m_rs->Fields(QStringLiteral("f1")).toText(), QStringLiteral("oak"));
    EXPECT_EQ(m_file.scalar("SELECT f1 FROM SITLOG WHERE RECNO = 7").toString(), QStringLiteral("birch"));

    m_rs->SetBookmark(m_rs->LastModified());
    EXPECT_EQ(m_rs->Fields(QStringLiteral("f1")).toText(), QStringLiteral("birch"));
    m_rs->MoveNext(); // index order from the new row
    EXPECT_EQ(m_rs->Fields(QStringLiteral("f1")).toText(), QStringLiteral("oak"));

    m_rs->AddNew();
    EXPECT_THROW(m_rs->SetField(QStringLiteral("RECNO"), Value(100)), EngineError);
    m_rs->CancelUpdate();
}

TEST_F(TableRecordset, EditAndDeleteTheCurrentRow)
{
    m_rs->SetIndex(QStringLiteral("If1"));
    m_rs->Seek(QStringLiteral("="), Value("oak"));
    m_rs->Edit();
    m_rs->SetField(QStringLiteral("f1"), Value("aspen"));
    EXPECT_EQ(m_rs->Fields(QStringLiteral("f1")).toText(), QStringLiteral("aspen")); // the pending value
    m_rs->Update();
    EXPECT_EQ(m_rs->LastModified().key, 4);
    // The row stays current and the order around it follows its new value.
    EXPECT_EQ(m_rs->Fields(QStringLiteral("RECNO")).toInteger(), 4);
    m_rs->MovePrevious();
    EXPECT_EQ(m_rs->Fields(QStringLiteral("RECNO")).toInteger(), 5);

    m_rs->Delete();
    EXPECT_THROW(m_rs->Fields(QStringLiteral("f1")), EngineError); // no current row
    m_rs->MoveNext();                                              // goes on from the deleted row's place
    EXPECT_EQ(m_rs->Fields(QStringLiteral("RECNO")).toInteger(), 4);
    EXPECT_EQ(m_file.count("SITLOG"), 5);
    EXPECT_EQ(m_rs->RecordCount(), 5);
}

TEST_F(TableRecordset, MoveBySignedCountsStopsAtBofAndEof)
{
    m_rs->SetIndex(QStringLiteral("If1"));
    m_rs->MoveFirst();
    m_rs->Move(3);
    EXPECT_EQ(m_rs->Fields(0).toInteger(), 5);
    m_rs->Move(-2);
    EXPECT_EQ(m_rs->Fields(0).toInteger(), 6);
    m_rs->Move(-5);
    EXPECT_TRUE(m_rs->Bof());
    EXPECT_FALSE(m_rs->Eof());
    EXPECT_THROW(m_rs->MovePrevious(), EngineError);
    m_rs->Move(2);
    EXPECT_EQ(m_rs->Fields(0).toInteger(), 6);
    m_rs->Move(10);
    EXPECT_TRUE(m_rs->Eof());
    EXPECT_THROW(m_rs->MoveNext(), EngineError);
    m_rs->Move(-1);
    EXPECT_EQ(m_rs->Fields(0).toInteger(), 1);
}

TEST(TableRecordsetEmpty, AnEmptyTableIsAtBothEnds)
{
    testsupport::TempDataFile file;
    auto db = engine::OpenDatabase(file.path());
    auto vars = db->OpenRecordset(QStringLiteral("VARS"));
    vars->SetIndex(QStringLiteral("IVAR"));
    EXPECT_TRUE(vars->Bof());
    EXPECT_TRUE(vars->Eof());
    EXPECT_EQ(vars->RecordCount(), 0);
    vars->MoveFirst(); // not an error
    vars->MoveLast();
    EXPECT_TRUE(vars->Eof());
    EXPECT_THROW(vars->MoveNext(), EngineError);
    vars->Seek(QStringLiteral("="), Value("f0-0name"));
    EXPECT_TRUE(vars->NoMatch());
}

} // namespace

TEST_F(TableRecordset, APendingEditGoesWithItsGuardAndAFinishedOneStays)
{
    // A write that fails half-way: the exception ends the guard's scope with the row still pending.
    const auto failHalfWay = [&](bool adding) {
        try {
            engine::PendingEdit pending(*m_rs);
            if (adding)
                m_rs->AddNew();
            else
                m_rs->Edit();
            m_rs->SetField(QStringLiteral("f0"), Value("half-written"));
            throw std::runtime_error("the write failed");
        } catch (const std::runtime_error&) {
        }
    };
    m_rs->MoveFirst();
    for (const bool adding : {true, false}) {
        failHalfWay(adding);
        EXPECT_EQ(m_rs->editMode(), Recordset::EditMode::None) << adding;
    }
    // Nothing pending is written by a later Update either.
    {
        engine::PendingEdit pending(*m_rs);
        m_rs->AddNew();
        m_rs->SetField(QStringLiteral("f0"), Value("written"));
        m_rs->Update();
    }
    EXPECT_EQ(m_file.count("SITLOG"), 7);
    EXPECT_EQ(m_file.scalar("SELECT COUNT(*) FROM SITLOG WHERE f0 = 'half-written'").toInt(), 0);
    EXPECT_EQ(m_file.scalar("SELECT COUNT(*) FROM SITLOG WHERE f0 = 'written'").toInt(), 1);

    // A cancel that cannot be made (the file was closed under the row) is swallowed; so is no recordset.
    m_rs->AddNew();
    m_db->Close();
    EXPECT_THROW(m_rs->CancelUpdate(), EngineError);
    EXPECT_NO_THROW(engine::PendingEdit(*m_rs).cancel());
    EXPECT_NO_THROW(engine::PendingEdit(nullptr).cancel());
}
