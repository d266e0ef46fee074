/*
 * Tests the engine's data rules against a temporary data file. Each test gets a fixture that
 * writes two SITLOG rows and three BIRDS rows straight into the file, then opens a Database on
 * that path. The tests act through Database and Recordset. They check the outcome through the
 * engine and also directly through the file helper's count, query and scalar, so a value the
 * engine keeps in memory cannot hide what was really written. They cover cascading deletes, the
 * site link rule, size and number checks, null against empty text, value types, chunked text,
 * transactions, statement execution and the wording of failures.
 */
#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"
#include "support/EngineErrorOf.h"
#include "support/TempDataFile.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

using engine::EngineError;
using engine::Recordset;
using engine::Value;
using testsupport::engineErrorOf;

namespace {

// Fixture shared by every test below; each test starts from the same five seeded rows in a fresh
// file.
class DataRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The rows go in through the file helper before the engine opens the file, so the engine
        // meets them as already stored data. Robin and Wren carry LINK 1 and Jay LINK 2, which the
        // later counts depend on.
        m_file.exec("INSERT INTO SITLOG (f0) VALUES ('01/02/97');"
                    "INSERT INTO SITLOG (f0) VALUES ('03/04/97');"
                    "INSERT INTO BIRDS (LINK, f0) VALUES (1, 'Robin');"
                    "INSERT INTO BIRDS (LINK, f0) VALUES (1, 'Wren');"
                    "INSERT INTO BIRDS (LINK, f0) VALUES (2, 'Jay')");
        m_db = engine::OpenDatabase(m_file.path());
    }

    // Declared before m_db, so m_db is destroyed first and the database is released before the
    // temporary file goes.
    testsupport::TempDataFile m_file;
    std::shared_ptr<engine::Database> m_db;
};

// A fresh recordset stands on its first record, so Delete removes RECNO 1, and the relation
// removes Robin and Wren with it.
TEST_F(DataRules, DeletingASiteRecordDeletesItsBirds)
{
    auto sites = m_db->OpenRecordset(QStringLiteral("SITLOG"));
    sites->Delete(); // RECNO 1
    EXPECT_EQ(m_file.count("SITLOG"), 1);
    // Only Jay, linked to the remaining site, survives the first delete.
    EXPECT_EQ(m_file.query("SELECT f0 FROM BIRDS"), (QList<QVariantList>{{"Jay"}}));

    m_db->Execute(QStringLiteral("delete from SITLOG"));
    // RecordsAffected counts the rows the statement named, not the bird row the cascade removed
    // with them.
    EXPECT_EQ(m_db->RecordsAffected(), 1); // the site record; its bird went with it
    EXPECT_EQ(m_file.count("BIRDS"), 0);
}

// The same sentence is expected from AddNew, Edit and a plain UPDATE, so every write path checks
// the link.
TEST_F(DataRules, ABirdRecordMustBelongToAnExistingSiteRecord)
{
    const QString message = QStringLiteral(
        "A bird record must belong to an existing site record (relation relDeleteBirds).");
    // The parameter filters the recordset to LINK 2, so it holds only Jay; RecordCount stays 1
    // once the refused AddNew is cancelled.
    auto birds = m_db->OpenRecordset(QStringLiteral("select * from BIRDS where LINK = ?"), {Value(2)});
    birds->AddNew();
    // No site has RECNO 99, so the Update below is refused.
    birds->SetField(QStringLiteral("LINK"), Value(99));
    birds->SetField(QStringLiteral("f0"), Value("Stray"));
    EXPECT_EQ(engineErrorOf([&] { birds->Update(); }), message);
    EXPECT_EQ(birds->editMode(), Recordset::EditMode::Add); // still adding: the caller may cancel
    birds->CancelUpdate();
    EXPECT_EQ(birds->RecordCount(), 1);

    // Edit works on Jay, the only row of this recordset; moving it to a missing site 7 is refused
    // like the new row.
    birds->Edit();
    birds->SetField(QStringLiteral("LINK"), Value(7));
    EXPECT_EQ(engineErrorOf([&] { birds->Update(); }), message);
    // An UPDATE over all rows is refused as a whole, not row by row.
    EXPECT_EQ(engineErrorOf([&] { m_db->Execute(QStringLiteral("UPDATE BIRDS SET LINK = 5")); }), message);
    // All three birds still point at sites 1 or 2, so neither the failed edit nor the failed
    // statement wrote anything.
    EXPECT_EQ(m_file.scalar("SELECT count(*) FROM BIRDS WHERE LINK IN (1, 2)").toInt(), 3);
}

TEST_F(DataRules, TextLongerThanItsFieldIsRefusedAndNothingIsWritten)
{
    // One field to test: its table, its name and the largest number of characters it accepts.
    struct Case {
        const char* table;
        const char* field;
        int size;
    };
    const Case cases[] = {{"SITLOG", "f0", 40}, {"SITLOG", "f8", 255}, {"BIRDS", "f5", 255},
                          {"VARS", "VAR", 20},  {"VARS", "VAL", 40},   {"QUERY", "NAME", 40}};
    // Each case adds one row of exactly the size, which must succeed, then tries one character
    // more, which must fail and leave the table one row larger than before.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.field);
        const QString table = QString::fromLatin1(c.table);
        const QString field = QString::fromLatin1(c.field);
        const qint64 before = m_file.count(table);
        auto rs = m_db->OpenRecordset(table);
        rs->AddNew();
        // A bird row needs an existing site, or the relation's message would come before the size
        // check.
        if (table == QLatin1String("BIRDS"))
            rs->SetField(QStringLiteral("LINK"), Value(1));
        rs->SetField(field, Value(QString(c.size, QChar(0x00e4)))); // exactly the size, in letters not bytes
        rs->Update();
        rs->AddNew();
        if (table == QLatin1String("BIRDS"))
            rs->SetField(QStringLiteral("LINK"), Value(1));
        // Plain ASCII one character over the limit, so the refusal hangs on the character count
        // alone.
        rs->SetField(field, Value(QString(c.size + 1, QLatin1Char('x'))));
        EXPECT_EQ(engineErrorOf([&] { rs->Update(); }),
                  QStringLiteral("The text for field %1 of table %2 is longer than its %3 characters.")
                      .arg(field, table)
                      .arg(c.size));
        EXPECT_EQ(rs->editMode(), Recordset::EditMode::Add);
        rs->CancelUpdate();
        // Only the exactly-sized row was stored; the refused one was cancelled and left no trace.
        EXPECT_EQ(m_file.count(table), before + 1);
    }

    // An Edit that fails keeps the row as it was.
    auto sites = m_db->OpenRecordset(QStringLiteral("select * from SITLOG"));
    // The edit sets a valid f1 and an f2 of 41 characters, more than f2 accepts. The whole update
    // fails, so f1 is not written either and still reads as null.
    sites->Edit();
    sites->SetField(QStringLiteral("f1"), Value("fine"));
    sites->SetField(QStringLiteral("f2"), Value(QString(41, QLatin1Char('y'))));
    EXPECT_THROW(sites->Update(), EngineError);
    EXPECT_EQ(sites->editMode(), Recordset::EditMode::Edit);
    sites->CancelUpdate();
    EXPECT_TRUE(m_file.scalar("SELECT f1 FROM SITLOG WHERE RECNO = 1").isNull());
}

// f4 accepts numbers only. A failed Update keeps the edit open, so the same Edit can be corrected
// and saved.
TEST_F(DataRules, TheNumberFieldTakesOnlyNumbers)
{
    auto birds = m_db->OpenRecordset(QStringLiteral("BIRDS"));
    birds->Edit();
    birds->SetField(QStringLiteral("f4"), Value("many"));
    EXPECT_EQ(engineErrorOf([&] { birds->Update(); }), QStringLiteral("Field f4 of table BIRDS takes a number."));
    birds->SetField(QStringLiteral("f4"), Value("12")); // a text that is a number is stored as one
    birds->Update();
    // The text "12" comes back as the number 12.0, and its text form has no decimal part.
    EXPECT_EQ(birds->Fields(QStringLiteral("f4")), Value(12.0));
    EXPECT_EQ(birds->Fields(QStringLiteral("f4")).toText(), QStringLiteral("12"));
}

// RECNO 1 gets an empty text in f1 and a null in f2; the recordset and the file's own column types
// must both keep them apart.
TEST_F(DataRules, NullDiffersFromAnEmptyText)
{
    auto sites = m_db->OpenRecordset(QStringLiteral("select * from SITLOG"));
    sites->Edit();
    sites->SetField(QStringLiteral("f1"), Value(QString()));
    sites->SetField(QStringLiteral("f2"), Value());
    sites->Update();
    EXPECT_TRUE(sites->Fields(QStringLiteral("f1")).isText());
    EXPECT_EQ(sites->Fields(QStringLiteral("f1")).toText(), QString());
    EXPECT_TRUE(sites->Fields(QStringLiteral("f2")).isNull());
    // typeof is asked of the file directly, so the check does not rest on the engine's own reading
    // of the row.
    EXPECT_EQ(m_file.scalar("SELECT typeof(f1) || ',' || typeof(f2) FROM SITLOG WHERE RECNO = 1").toString(),
              QStringLiteral("text,null"));

    // RECNO 1 now has '' in f1 and RECNO 2 never had f1 set, so each query finds exactly one row.
    auto empty = m_db->OpenRecordset(QStringLiteral("select * from SITLOG where f1 = ''"));
    auto null = m_db->OpenRecordset(QStringLiteral("select * from SITLOG where f1 is null"));
    EXPECT_EQ(empty->RecordCount(), 1);
    EXPECT_EQ(null->RecordCount(), 1);
}

// Bound values of three kinds: a real for f4, an integer for f3 and an integer for RECNO in the
// WHERE clause.
TEST_F(DataRules, ValuesKeepTheirTypes)
{
    m_db->Execute(QStringLiteral("UPDATE BIRDS SET f4 = ?, f3 = ? WHERE RECNO = ?"), {Value(2.5), Value(7), Value(1)});
    EXPECT_EQ(m_db->RecordsAffected(), 1);
    auto rs = m_db->OpenRecordset(QStringLiteral("select RECNO, LINK, f0, f3, f4, f5 from BIRDS where RECNO = 1"));
    // The field is asked for as "recno", so names are matched without regard to case.
    EXPECT_TRUE(rs->Fields(QStringLiteral("recno")).isInteger());
    EXPECT_EQ(rs->Fields(QStringLiteral("f4")), Value(2.5));
    // The integer 7 bound to the text field f3 is read back as the text "7".
    EXPECT_EQ(rs->Fields(QStringLiteral("f3")), Value("7")); // a text field holds text
    EXPECT_EQ(rs->Fields(QStringLiteral("f0")), Value("Robin"));
    EXPECT_TRUE(rs->Fields(QStringLiteral("f5")).isNull());

    // A quote in a bound value is just a character.
    m_db->Execute(QStringLiteral("UPDATE SITLOG SET f1 = ? WHERE RECNO = 2"), {Value("O'Brien's pond")});
    // The search text differs in letter case from the stored one and still finds it, while its
    // quotes are matched as plain characters.
    auto found = m_db->OpenRecordset(QStringLiteral("select * from SITLOG where f1 = ?"), {Value("o'brien's POND")});
    EXPECT_EQ(found->RecordCount(), 1);
}

// Each piece is 7 bytes in UTF-8 (1 + 1 + 2 + 3), so 12,000 appended pieces make 84,000 bytes.
TEST_F(DataRules, ChunksAreCutAtACharacterBoundary)
{
    // "é" takes two bytes and "€" three: 64,000 bytes end inside a character at some offsets.
    const QString piece = QStringLiteral("ab\u00e9\u20ac");
    QString text;
    auto query = m_db->OpenRecordset(QStringLiteral("QUERY"));
    query->AddNew();
    query->SetField(QStringLiteral("NAME"), Value("long"));
    for (int i = 0; i < 12000; ++i) { // 84,000 bytes in 12,000 chunks
        query->AppendChunk(QStringLiteral("SQL"), piece);
        text += piece;
    }
    query->Update();
    // Moves the recordset back to the row just added, so GetChunk reads that row.
    query->SetBookmark(query->LastModified());
    const QByteArray utf8 = text.toUtf8();
    ASSERT_EQ(utf8.size(), 84000);

    // Offset 3 falls on the second byte of "é" and 63999 lies deep in the text; each chunk must
    // still decode without replacement characters.
    for (qint64 offset : {0, 1, 3, 4, 63999}) {
        SCOPED_TRACE(offset);
        const QString chunk = query->GetChunk(QStringLiteral("SQL"), offset, 64000);
        const QByteArray bytes = chunk.toUtf8();
        // What remains after the offset caps a chunk: at offset 63999 only 20,001 bytes are left.
        const qint64 available = qMin<qint64>(64000, utf8.size() - offset);
        EXPECT_LE(bytes.size(), available);
        // A cut may stop short by fewer than three bytes, the most that a partly covered
        // three-byte character leaves out.
        EXPECT_GT(bytes.size(), available - 3);
        EXPECT_FALSE(chunk.contains(QChar::ReplacementCharacter));
        EXPECT_TRUE(utf8.mid(offset).contains(bytes)); // a whole run of the text
        EXPECT_TRUE(text.contains(chunk));
    }
    EXPECT_EQ(query->GetChunk(QStringLiteral("SQL"), 0, 64000),
              QString::fromUtf8(utf8.left(63998))); // 9,142 pieces of 7 bytes, "ab", "é"
    // An offset at the end of the text yields an empty text, not a failure.
    EXPECT_EQ(query->GetChunk(QStringLiteral("SQL"), 84000, 10), QString());
    // A short text field is returned whole when it is smaller than the chunk asked for.
    EXPECT_EQ(query->GetChunk(QStringLiteral("NAME"), 0, 64000), QStringLiteral("long"));

    // AppendChunk while editing adds to the stored text.
    query->Edit();
    query->AppendChunk(QStringLiteral("SQL"), QStringLiteral("!"));
    query->Update();
    EXPECT_TRUE(query->Fields(QStringLiteral("SQL")).toText().endsWith(QStringLiteral("\u20ac!")));
    EXPECT_THROW(query->AppendChunk(QStringLiteral("SQL"), QStringLiteral("?")), EngineError); // not editing
}

TEST_F(DataRules, TransactionsCommitOrRollBackAsAWhole)
{
    // BeginTrans and CommitTrans bracket an outer transaction, and an engine::Transaction object
    // opens a nested one inside it.
    m_db->BeginTrans();
    EXPECT_TRUE(m_db->inTransaction());
    m_db->Execute(QStringLiteral("INSERT INTO SITLOG (f0) VALUES ('kept')"));
    {
        // The object is destroyed without commit, so only its own insert is undone and the outer
        // transaction goes on.
        engine::Transaction inner(*m_db); // nested: rolled back alone
        m_db->Execute(QStringLiteral("INSERT INTO SITLOG (f0) VALUES ('dropped')"));
    }
    m_db->CommitTrans();
    EXPECT_FALSE(m_db->inTransaction());
    // RECNO above 2 skips the two seeded rows, leaving only what this test added.
    EXPECT_EQ(m_file.query("SELECT f0 FROM SITLOG WHERE RECNO > 2"), (QList<QVariantList>{{"kept"}}));

    auto sites = m_db->OpenRecordset(QStringLiteral("select * from SITLOG where RECNO = 1"));
    EXPECT_EQ(sites->Fields(QStringLiteral("f0")).toText(), QStringLiteral("01/02/97"));
    try {
        engine::Transaction transaction(*m_db);
        m_db->Execute(QStringLiteral("UPDATE SITLOG SET f0 = 'changed' WHERE RECNO = 1"));
        // The recordset was opened before the transaction, and it still sees the change made
        // inside it.
        EXPECT_EQ(sites->Fields(QStringLiteral("f0")).toText(), QStringLiteral("changed"));
        m_db->Execute(QStringLiteral("INSERT INTO BIRDS (LINK) VALUES (404)")); // fails: all of it goes
        transaction.commit();
    } catch (const EngineError&) {
    }
    EXPECT_EQ(sites->Fields(QStringLiteral("f0")).toText(), QStringLiteral("01/02/97")); // not a stale value
    EXPECT_EQ(m_file.scalar("SELECT f0 FROM SITLOG WHERE RECNO = 1").toString(), QStringLiteral("01/02/97"));
    // After the rollback no transaction is open, so a CommitTrans has nothing to commit and
    // throws.
    EXPECT_THROW(m_db->CommitTrans(), EngineError);
}

TEST_F(DataRules, ExecuteRunsTheProgramsStatementsOneAtATime)
{
    // The same text again and again, and more texts than the engine keeps prepared.
    engine::Transaction transaction(*m_db);
    // Each round binds new values to one fixed INSERT text and builds a new UPDATE text, so 150
    // distinct UPDATE texts pass through Execute.
    for (int i = 0; i < 150; ++i) {
        m_db->Execute(QStringLiteral("INSERT INTO VARS (VAR, VAL) VALUES (?, ?)"),
                      {Value(QStringLiteral("k%1").arg(i)), Value(i)});
        m_db->Execute(QStringLiteral("UPDATE VARS SET VAL = VAL || '+%1' WHERE VAR = 'k%1'").arg(i));
    }
    m_db->Execute(QStringLiteral("UPDATE VARS SET VAL = VAL || '!' WHERE VAR = 'k0'"));
    m_db->Execute(QStringLiteral("UPDATE VARS SET VAL = VAL || '+0' WHERE VAR = 'k0'")); // prepared long ago
    transaction.commit();
    EXPECT_EQ(m_file.count("VARS"), 150);
    // k0 went from "0" to "0+0" in the loop, then got "!" and "+0", giving "0+0!+0".
    EXPECT_EQ(m_file.scalar("SELECT VAL FROM VARS WHERE VAR = 'k0'").toString(), QStringLiteral("0+0!+0"));
    EXPECT_EQ(m_file.scalar("SELECT VAL FROM VARS WHERE VAR = 'k149'").toString(), QStringLiteral("149+149"));

    // The old engine's "delete * from" runs, and the relation takes the birds along.
    m_db->Execute(QStringLiteral("delete * from SITLOG where RECNO = 1"));
    // Site 1 holds Robin and Wren; deleting it leaves only Jay among the birds.
    EXPECT_EQ(m_db->RecordsAffected(), 1);
    EXPECT_EQ(m_file.count("BIRDS"), 1);

    // The two-statement text is refused before either statement runs, so VARS still has its 150
    // rows.
    EXPECT_EQ(engineErrorOf([&] { m_db->Execute(QStringLiteral("DELETE FROM VARS; DELETE FROM QUERY")); }),
              QStringLiteral("Only one statement can be run at a time; the text holds more than one."));
    EXPECT_EQ(m_file.count("VARS"), 150);
    // One placeholder with no values given is refused with a count of both.
    EXPECT_EQ(engineErrorOf([&] { m_db->Execute(QStringLiteral("DELETE FROM VARS WHERE VAR = ?")); }),
              QStringLiteral("The statement takes 1 value, but 0 were given."));
}

TEST_F(DataRules, FailuresAreSentencesNamingWhatFailed)
{
    // Errors about the data file name it in this form, with its path in double quotes.
    const QString file = QStringLiteral("the data file \"%1\"").arg(m_file.path());
    struct Case {
        const char* sql;
        QString message;
    };
    const Case cases[] = {
        {"select * from NESTS", QStringLiteral("There is no table NESTS in ") + file + "."},
        {"select wingspan from BIRDS",
         QStringLiteral("The statement names a field wingspan that its tables in ") + file + " do not have."},
        {"select * form BIRDS", QStringLiteral("The statement could not be read: near \"form\": syntax error.")},
        {"select * from BIRDS where", QStringLiteral("The statement could not be read: it ends too early.")},
        {"NESTS", QStringLiteral("There is no table NESTS in ") + file + "."},
        // A misspelt bracketed name is a missing field, never a text that quietly matches nothing.
        {"select * from BIRDS where [wingspan] = 'x'",
         QStringLiteral("The statement names a field wingspan that its tables in ") + file + " do not have."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // OpenRecordset takes a statement or a bare table name ("NESTS"), and both are checked for
        // the same missing table.
        EXPECT_EQ(engineErrorOf([&] { m_db->OpenRecordset(QString::fromLatin1(c.sql)); }).toStdString(),
                  c.message.toStdString());
    }
    EXPECT_EQ(engineErrorOf([&] { m_db->Execute(QStringLiteral("UPDATE NESTS SET x = 1")); }),
              QStringLiteral("There is no table NESTS in ") + file + ".");
    auto sites = m_db->OpenRecordset(QStringLiteral("SITLOG"));
    EXPECT_EQ(engineErrorOf([&] { sites->Fields(QStringLiteral("f9")); }),
              QStringLiteral("There is no field f9 in table SITLOG."));
    EXPECT_EQ(engineErrorOf([&] { sites->SetField(QStringLiteral("f1"), Value("x")); }),
              QStringLiteral("Field f1 of table SITLOG can only be set after AddNew or Edit."));
    sites->AddNew();
    // The message names the field as RECNO though it was asked for as "recno", so it uses the
    // stored spelling.
    EXPECT_EQ(engineErrorOf([&] { sites->SetField(QStringLiteral("recno"), Value(5)); }),
              QStringLiteral("Field RECNO of table SITLOG is numbered by the engine and cannot be set."));
}

TEST_F(DataRules, AFileHeldByAnotherProgramIsReportedAsInUse)
{
    // Another program holds the write lock; a write waits a moment and then gives up.
    testsupport::TempDataFile::PlainLock lock(m_file.path());
    try {
        m_db->Execute(QStringLiteral("DELETE FROM BIRDS"));
        // Reached only if Execute returned normally, which would mean it wrote through the lock.
        FAIL() << "wrote through another program's lock";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.text(),
                  QStringLiteral("The data file \"%1\" is in use by another program: try again when it is free.")
                      .arg(m_file.path()));
    }
}

TEST_F(DataRules, AReadOnlyFileIsReportedAndNotChanged)
{
    // The engine's handle is closed before the permissions change, so the file is reopened
    // afterwards under the new ones.
    m_db->Close();
    QFile::setPermissions(m_file.path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    QFile probe(m_file.path());
    // If the file can still be opened for writing, the read-only case cannot be produced here and
    // the test is skipped.
    if (probe.open(QIODevice::ReadWrite)) // the superuser writes anyway
        GTEST_SKIP() << "read-only files are writable for this user";
    auto db = engine::OpenDatabase(m_file.path());
    auto birds = db->OpenRecordset(QStringLiteral("select * from BIRDS"));
    // Reading a read-only file still works: all three birds are there.
    EXPECT_EQ(birds->RecordCount(), 3);
    try {
        birds->Delete();
        FAIL() << "deleted in a read-only file";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.text(),
                  QStringLiteral("The data file \"%1\" is read-only: nothing was changed.").arg(m_file.path()));
    }
}

} // namespace
