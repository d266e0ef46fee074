// A function of two texts that the program's own statements call by name: the texts as the file
// holds them, its life bound to the object that added it, a failure as the statement's error.

#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineError.h"
#include "core/engine/PairFunction.h"
#include "support/TempDataFile.h"

#include <gtest/gtest.h>

#include <stdexcept>

using engine::Value;

namespace {

// Gives each test three BIRDS rows, a plain pair, one with a Null f1 and one with an empty f0, and
// an open Database; TearDown closes it only if the test did not.
class PairFunctionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file.exec(QStringLiteral("INSERT INTO BIRDS (LINK, f0, f1) VALUES (1, 'Mallard', 'Anas platyrhynchos');"
                                 "INSERT INTO BIRDS (LINK, f0, f1) VALUES (1, 'Grünling', NULL);"
                                 "INSERT INTO BIRDS (LINK, f0, f1) VALUES (2, '', 'Anas platyrhynchos')"));
        db = engine::OpenDatabase(file.path());
    }
    void TearDown() override
    {
        if (db->isOpen())
            db->Close();
    }

    // Collects the first column of every row; the callback returns true to go on to the next row.
    QList<Value> column(const QString& sql)
    {
        QList<Value> values;
        db->forEachSqliteRow(sql, {}, [&values](const QList<Value>& row) {
            values << row.at(0);
            return true;
        });
        return values;
    }

    testsupport::TempDataFile file;
    std::shared_ptr<engine::Database> db;
};

TEST_F(PairFunctionTest, GetsBothTextsAsTheFileHoldsThem)
{
    QStringList seen;
    const auto function = engine::PairFunction::add(*db, [&seen](QByteArrayView first, QByteArrayView second) {
        seen << QString::fromUtf8(first) + QLatin1Char('|') + QString::fromUtf8(second);
        // Both byte lengths are kept in one number: "Mallard" (7) and "Anas platyrhynchos" (18)
        // give 7018; "Grünling" is 9 bytes, and a Null second text is empty, giving 9000; an empty
        // first with 18 gives 18.
        return qint64(first.size() * 1000 + second.size());
    });
    // UTF-8 bytes (ü is two), a Null as an empty text, a number as its text.
    EXPECT_EQ(column(QStringLiteral("SELECT %1(f0, f1) FROM BIRDS ORDER BY RECNO").arg(function->name())),
              (QList<Value>{Value(qint64(7018)), Value(qint64(9000)), Value(qint64(18))}));
    EXPECT_EQ(seen, (QStringList{"Mallard|Anas platyrhynchos", "Grünling|", "|Anas platyrhynchos"}));
    // The number 12 arrives as the text "12", two bytes, and 'x' is one: 2 * 1000 + 1 = 2001.
    EXPECT_EQ(column(QStringLiteral("SELECT %1(12, 'x')").arg(function->name())), QList<Value>{Value(qint64(2001))});
}

TEST_F(PairFunctionTest, LivesAsLongAsItsObject)
{
    auto first = engine::PairFunction::add(*db, [](QByteArrayView, QByteArrayView) { return qint64(1); });
    auto second = engine::PairFunction::add(*db, [](QByteArrayView, QByteArrayView) { return qint64(2); });
    // Each add gets a name of its own, so two functions can live on one connection.
    ASSERT_NE(first->name(), second->name());
    const QString sql = QStringLiteral("SELECT %1('a', 'b'), %2('a', 'b')").arg(first->name(), second->name());
    // sqliteValue gives the first column, the first function's 1.
    EXPECT_EQ(db->sqliteValue(sql), Value(qint64(1)));

    const QString name = first->name();
    // Dropping the object removes its function, so its name fails while the other still answers.
    first.reset();
    EXPECT_THROW(db->sqliteValue(QStringLiteral("SELECT %1('a', 'b')").arg(name)), engine::EngineError);
    EXPECT_EQ(db->sqliteValue(QStringLiteral("SELECT %1('a', 'b')").arg(second->name())), Value(qint64(2)));

    // The file closed first takes the function with it; the object then goes quietly.
    db->Close();
    // The function left with the closed file, and the object's release must not throw.
    second.reset();
}

TEST_F(PairFunctionTest, AFailureFailsTheStatementWithItsMessage)
{
    const auto function = engine::PairFunction::add(*db, [](QByteArrayView first, QByteArrayView) -> qint64 {
        // Only the third row has an empty f0, so the statement fails part way through its rows.
        if (first.isEmpty())
            throw std::runtime_error("No English name.");
        return 0;
    });
    try {
        column(QStringLiteral("SELECT %1(f0, f1) FROM BIRDS").arg(function->name()));
        FAIL() << "the statement ran";
    } catch (const engine::EngineError& error) {
        // The text of the thrown exception must appear in the engine's error.
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("No English name."))) << error.what();
    }
    // The file reads on.
    EXPECT_EQ(db->sqliteValue(QStringLiteral("SELECT count(*) FROM BIRDS")), Value(qint64(3)));
}

TEST(PairFunction, ClosedFileIsAnError)
{
    testsupport::TempDataFile file;
    auto db = engine::OpenDatabase(file.path());
    db->Close();
    // Adding a function needs an open file.
    EXPECT_THROW(engine::PairFunction::add(*db, [](QByteArrayView, QByteArrayView) { return qint64(0); }),
                 engine::EngineError);
}

} // namespace
