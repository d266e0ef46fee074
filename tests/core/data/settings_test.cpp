/*
 * Tests the settings store kept in the VARS table of a data file. It covers the 120 default rows
 * computed from screen metrics, writing them into a new file, and reading and changing single keys
 * with GetVariable and PutVariable. The fixture creates the file through the schema and opens VARS
 * with index IVAR. It routes every reported failure into a list, so tests can check the title and
 * text passed to the failure handler. Separate plain SQLite connections read the raw rows back in
 * RECNO order, which shows both stored values and stored order. Failure cases expect an
 * engine::EngineError to reach the caller even when a handler is installed, and expect the table
 * and the transaction state to be left as before.
 */
#include "core/data/Schema.h"
#include "core/data/Settings.h"
#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/EngineError.h"
#include "core/engine/Recordset.h"

#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A new data file with VARS opened as the program opens it: table-type, current index IVAR.
class SettingsStore : public ::testing::Test {
protected:
    // The steps run in a fixed order: file, database, recordset, then the IVAR index. Every test
    // starts from an empty VARS already on that index, the state the class comment describes.
    void SetUp() override
    {
        // Every file a test touches lives in this temporary directory, so a failure to create it
        // stops the test before any path is built.
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("settings.mdb"));
        schema::createDataFile(m_path);
        m_db = engine::OpenDatabase(m_path);
        m_vars = m_db->OpenRecordset(QStringLiteral("VARS"));
        m_vars->SetIndex(QStringLiteral("IVAR"));
        // The handler only records each title and text and returns. The tests that still expect a
        // throw show that returning from the handler does not stop the error reaching the caller.
        settings::setFailureHandler([this](const QString& title, const QString& text) {
            m_failures.append({title, text});
        });
    }

    void TearDown() override
    {
        // The handler is held by the settings code beyond this fixture and captures this fixture's
        // pointer. Clearing it before the fixture is destroyed keeps a later test from calling
        // into a dead object.
        settings::setFailureHandler(nullptr);
        // Either pointer may already be null, because ClosedStoreIsReportedUnderEachTitle resets
        // m_vars itself.
        if (m_vars)
            m_vars->Close();
        if (m_db)
            m_db->Close();
    }

    // Plain SQL on the file, beside the engine.
    void runSql(const QString& statement) const
    {
        // A fresh connection name for each call keeps these short-lived connections apart in Qt's
        // connection registry.
        const QString name = QUuid::createUuid().toString();
        {
            QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            sql.setDatabaseName(m_path);
            // An ASSERT in a void helper returns only from runSql, not from the calling test,
            // which then goes on with the statement not run.
            ASSERT_TRUE(sql.open());
            QSqlQuery query(sql);
            // The statement text is printed when it fails.
            ASSERT_TRUE(query.exec(statement)) << statement.toStdString();
        }
        // The inner scope has already destroyed the QSqlDatabase and QSqlQuery, which Qt needs
        // before it removes a connection without warning that it is still in use.
        QSqlDatabase::removeDatabase(name);
    }

    // The rows of VARS in the order they were written.
    QList<QPair<QString, QString>> storedRows() const
    {
        const QString name = QUuid::createUuid().toString();
        QList<QPair<QString, QString>> rows;
        {
            QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            sql.setDatabaseName(m_path);
            // EXPECT rather than ASSERT, because this helper returns a value; if the open fails,
            // the list comes back empty and the caller's comparison fails.
            EXPECT_TRUE(sql.open());
            // With ORDER BY RECNO, a row changed in place keeps its position, while a delete and
            // re-add would move the key to the end.
            QSqlQuery query(QStringLiteral("SELECT VAR, VAL FROM VARS ORDER BY RECNO"), sql);
            while (query.next())
                rows.append({query.value(0).toString(), query.value(1).toString()});
        }
        QSqlDatabase::removeDatabase(name);
        return rows;
    }

    QTemporaryDir m_dir;
    QString m_path;
    // The recordset is closed before the database in TearDown, and reopening replaces both in
    // FailedDefaultsLeaveTheStoreEmpty.
    std::shared_ptr<engine::Database> m_db;
    std::unique_ptr<engine::Recordset> m_vars;
    // Each reported failure as a title and text pair, in the order reported.
    QList<QPair<QString, QString>> m_failures;
};

// The fields are screen width and height followed by the bird window's width and height, as the
// traced f4 values below show.
const settings::ScreenMetrics kScreen{19200, 14400, 6300, 3495}; // 1280 x 960 pixels at 15 twips

TEST(DefaultSettings, HasTheRowsInWritingOrder)
{
    const auto rows = settings::defaultSettings(kScreen);
    // 120 rows in total. The f1 window has 63 rows at positions 0 to 62: lock, nine slots of six
    // properties, two frames of top and left, and four window keys. The f4 window has 45 rows at
    // 63 to 107: lock, six slots of six, two frames, four window keys. Then come four rows each
    // for f9 and f11 and four font rows.
    ASSERT_EQ(rows.size(), 120);

    QSet<QString> keys;
    for (const auto& row : rows)
        keys.insert(row.first);
    // A duplicated key would collapse in the set, so this catches two rows sharing a key even when
    // the row count is right.
    EXPECT_EQ(keys.size(), 120) << "every key has exactly one default row";

    struct Expected {
        int position;
        const char* key;
        const char* value;
    };
    // Only sampled positions are pinned here. The full sequence is compared against the stored
    // dump in the next test.
    const Expected expected[] = {
        {0, "f1-lock", "1"},          {1, "f1-0name", "Date"},     {2, "f1-0visible", "-1"},
        {3, "f1-0width", "8"},        {4, "f1-0pick", "0"},        {5, "f1-0top", "0"},
        {6, "f1-0left", "3800"},      {7, "f1-1name", "f1-1"},     {9, "f1-1width", "23"},
        {49, "f1-8name", "f1-8"},     {51, "f1-8width", "23"},     {52, "f1-8pick", "0"},
        {53, "f1-8top", "3200"},      {54, "f1-8left", "3800"},    {55, "f1-10top", "100"},
        {57, "f1-11top", "2700"},     {58, "f1-11left", "100"},    {61, "f1-height", "4500"},
        {62, "f1-width", "6195"},     {63, "f4-lock", "1"},        {64, "f4-0name", "English"},
        {66, "f4-0width", "24"},      {68, "f4-0top", "100"},      {69, "f4-0left", "3900"},
        {70, "f4-1name", "Latin"},    {76, "f4-2name", "f4-2"},    {88, "f4-4name", "Number"},
        {92, "f4-4top", "1700"},      {99, "f4-5left", "3900"},    {102, "f4-11top", "2700"},
        {103, "f4-11left", "3300"},   {104, "f4-top", "10805"},                             // 14400 - 3495 - 100
        {105, "f4-left", "12800"},                                                          // 19200 - 6300 - 100
        {106, "f4-height", "4185"},   {107, "f4-width", "6420"},   {108, "f9-top", "5050"}, // 14400 / 2 - 2150
        {109, "f9-left", "6000"},                                                           // 19200 / 2 - 3600
        {110, "f9-height", "4300"},   {111, "f9-width", "7200"},   {112, "f11-top", "5050"},
        {113, "f11-left", "6000"},    {114, "f11-height", "4300"}, {115, "f11-width", "7200"},
        {116, "fontName", "Courier"}, {117, "fontSize", "6"},      {118, "fontBold", "False"},
        {119, "fontItalic", "False"},
    };
    for (const Expected& e : expected) {
        // Names the key of a failing comparison.
        SCOPED_TRACE(e.key);
        EXPECT_EQ(rows.at(e.position).first, QLatin1String(e.key));
        EXPECT_EQ(rows.at(e.position).second, QLatin1String(e.value));
    }
}

// The settings rows of a data file that Avilog32 created on 2026-12-14 (screen 1280 x 960 pixels,
// kScreen), dumped from its table VARS in writing order, one "key<TAB>value" line a row. Data files
// written before must keep reading the same: the keys and values are pinned to the byte.
QList<QPair<QString, QString>> rowsWrittenOn20261214()
{
    // The path comes from a compile-time macro that names the test data folder.
    QFile file(QStringLiteral(AVILOG32_TEST_DATA_DIR "/settings_rows_2026-12-14.tsv"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QList<QPair<QString, QString>> rows;
    // A trailing newline yields an empty last piece, which is skipped.
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split('\t');
        // value(n) returns an empty array for a missing field, so a line without a tab still
        // yields a row and the count or content checks flag it.
        EXPECT_EQ(fields.size(), 2) << line.toStdString();
        rows.append({QString::fromUtf8(fields.value(0)), QString::fromUtf8(fields.value(1))});
    }
    return rows;
}

TEST(DefaultSettings, AreTheRowsOfADataFileWrittenBefore)
{
    const auto written = rowsWrittenOn20261214();
    ASSERT_EQ(written.size(), 120);
    const auto rows = settings::defaultSettings(kScreen);
    ASSERT_EQ(rows.size(), written.size());
    // The comparison is row by row as std::string, so a mismatch prints both texts, and
    // SCOPED_TRACE gives the row index.
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].first.toStdString(), written[i].first.toStdString());
        EXPECT_EQ(rows[i].second.toStdString(), written[i].second.toStdString());
    }
}

TEST(DefaultSettings, FollowTheScreenAndTheBirdWindowSize)
{
    // Looks a key up in a freshly computed default list. The sentinel makes an absent key fail
    // visibly instead of matching an empty value.
    auto value = [](const settings::ScreenMetrics& metrics, const QString& key) {
        for (const auto& row : settings::defaultSettings(metrics))
            if (row.first == key)
                return row.second;
        return QStringLiteral("<missing>");
    };

    // A bird window resized by the previous data file moves the default corner position with it.
    const settings::ScreenMetrics resized{19200, 14400, 9000, 6000};
    // Traced: top is 14400 - 6000 - 100 = 8300 and left is 19200 - 9000 - 100 = 10100.
    EXPECT_EQ(value(resized, "f4-top"), "8300");
    EXPECT_EQ(value(resized, "f4-left"), "10100");
    EXPECT_EQ(value(resized, "f4-height"), "4185") << "the stored size is the default, not the current one";

    // An odd screen size: half a twip is dropped, the text stays a whole number.
    const settings::ScreenMetrics odd{19215, 14415, 6300, 3495};
    // 14415 / 2 - 2150 = 5057.5 and 19215 / 2 - 3600 = 6007.5, each written without the half.
    EXPECT_EQ(value(odd, "f9-top"), "5057");
    EXPECT_EQ(value(odd, "f9-left"), "6007");
    EXPECT_EQ(value(odd, "f11-top"), "5057");

    // A screen smaller than the bird window gives a negative position, written with its sign.
    const settings::ScreenMetrics tiny{4000, 3000, 6300, 3495};
    // 3000 - 3495 - 100 = -595 and 4000 - 6300 - 100 = -2400; the position is not clamped to the
    // screen.
    EXPECT_EQ(value(tiny, "f4-top"), "-595");
    EXPECT_EQ(value(tiny, "f4-left"), "-2400");
}

TEST_F(SettingsStore, WritesTheDefaultsInOrderAndReadsThemBack)
{
    // After the write the test requires no open transaction and no reported failure.
    settings::writeDefaultSettings(*m_db, *m_vars, kScreen);

    const auto defaults = settings::defaultSettings(kScreen);
    EXPECT_EQ(m_vars->RecordCount(), 120);
    // Comparing the raw rows in RECNO order with defaultSettings checks the values and the writing
    // order at once.
    EXPECT_EQ(storedRows(), defaults);
    // Each key is then read back through the recordset with GetVariable.
    for (const auto& [key, value] : defaults)
        EXPECT_EQ(settings::GetVariable(*m_vars, key).toText(), value) << key.toStdString();
    EXPECT_FALSE(m_db->inTransaction());
    EXPECT_TRUE(m_failures.isEmpty());
}

TEST_F(SettingsStore, MissingKeyIsNull)
{
    // On an empty table a missing key yields Null, without a report.
    EXPECT_TRUE(settings::GetVariable(*m_vars, QStringLiteral("f1-lock")).isNull()) << "empty store";
    settings::PutVariable(*m_vars, QStringLiteral("f1-lock"), QStringLiteral("0"));
    EXPECT_TRUE(settings::GetVariable(*m_vars, QStringLiteral("f1-3width")).isNull());
    // isTrue of Null is false, so a slot flag without a row reads as off.
    EXPECT_FALSE(settings::isTrue(settings::GetVariable(*m_vars, QStringLiteral("f1-3visible"))));

    // An empty value is a value, not Null.
    settings::PutVariable(*m_vars, QStringLiteral("f1-3name"), QString());
    // An empty QString is stored as empty text that reads back non-Null, so a cleared value stays
    // distinct from a key never written.
    const engine::Value empty = settings::GetVariable(*m_vars, QStringLiteral("f1-3name"));
    EXPECT_FALSE(empty.isNull());
    EXPECT_EQ(empty.toText(), QString());
}

TEST_F(SettingsStore, PutVariableChangesTheExistingRow)
{
    settings::writeDefaultSettings(*m_db, *m_vars, kScreen);
    const auto before = storedRows();

    settings::PutVariable(*m_vars, QStringLiteral("f1-3width"), QStringLiteral("31"));
    settings::PutVariable(*m_vars, QStringLiteral("F1-3NAME"), QStringLiteral("Locality")); // keys ignore case

    const auto after = storedRows();
    ASSERT_EQ(after.size(), 120) << "the table does not grow";
    EXPECT_EQ(settings::GetVariable(*m_vars, QStringLiteral("f1-3width")).toText(), "31");
    EXPECT_EQ(settings::GetVariable(*m_vars, QStringLiteral("f1-3name")).toText(), "Locality");
    // Only those two rows changed, in place.
    for (int i = 0; i < before.size(); ++i) {
        // Rows are matched by position. Unchanged keys keep identical rows and the two edited keys
        // differ at their old positions, which shows the edits happened in place.
        if (before[i].first == "f1-3width" || before[i].first == "f1-3name")
            EXPECT_NE(after[i].second, before[i].second);
        else
            EXPECT_EQ(after[i], before[i]);
    }

    // A new key adds a row.
    settings::PutVariable(*m_vars, QStringLiteral("f9-lock"), QStringLiteral("1"));
    // A key without a row is appended, taking the count from 120 to 121.
    EXPECT_EQ(storedRows().size(), 121);
}

TEST_F(SettingsStore, PutVariableOfTheFirstOfSeveralRows)
{
    // Pick-list keys have several rows; PutVariable changes the first in index order.
    for (const char* entry : {"Marsh", "Wood", "Lake"}) {
        // The rows are added straight through the recordset with AddNew, SetField and Update to
        // give one key three rows, which PutVariable does not do for a key that already has a row.
        m_vars->AddNew();
        m_vars->SetField(QStringLiteral("VAR"), QStringLiteral("f1-list5"));
        m_vars->SetField(QStringLiteral("VAL"), QString::fromLatin1(entry));
        m_vars->Update();
    }
    // The row GetVariable returns among the three is read here rather than assumed, because the
    // test only pins that PutVariable changes that same row.
    const QString first = settings::GetVariable(*m_vars, QStringLiteral("f1-list5")).toText();
    settings::PutVariable(*m_vars, QStringLiteral("f1-list5"), QStringLiteral("Heath"));

    const auto rows = storedRows();
    ASSERT_EQ(rows.size(), 3);
    int changed = 0;
    for (const auto& row : rows)
        changed += row.second == "Heath";
    EXPECT_EQ(changed, 1);
    // Exactly one row now holds Heath, and no row still has the value GetVariable returned before,
    // so the row read and the row changed are the same.
    EXPECT_FALSE(rows.contains(QPair<QString, QString>("f1-list5", first)));
}

TEST_F(SettingsStore, TooLongValueIsReportedAndNothingIsWritten)
{
    settings::writeDefaultSettings(*m_db, *m_vars, kScreen);
    const auto before = storedRows();
    // One character more than the 40 that fit, as the end of this test shows.
    const QString tooLong(41, QLatin1Char('x'));

    struct Case {
        const char* what;
        QString key;
    };
    // Both the change of an existing row and the adding of a new one must refuse the value and
    // leave the table untouched.
    const Case cases[] = {
        {"existing key", QStringLiteral("f1-3name")},
        {"new key", QStringLiteral("f1-list3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so each case must report exactly once.
        m_failures.clear();
        EXPECT_THROW(settings::PutVariable(*m_vars, c.key, tooLong), engine::EngineError)
            << "a handler that returns does not swallow the error";
        ASSERT_EQ(m_failures.size(), 1);
        EXPECT_EQ(m_failures[0].first, "Put Variable");
        EXPECT_FALSE(m_failures[0].second.isEmpty()) << "the engine's text is shown";
        // No edit is left open, so the next PutVariable starts from a recordset not in the middle
        // of an edit, which the last part of this test relies on.
        EXPECT_EQ(m_vars->editMode(), engine::Recordset::EditMode::None) << "the refused row is not left pending";
        EXPECT_EQ(storedRows(), before);
    }

    // The store keeps working after the failure, and 40 characters fit.
    const QString longest(40, QLatin1Char('y'));
    settings::PutVariable(*m_vars, QStringLiteral("f1-3name"), longest);
    EXPECT_EQ(settings::GetVariable(*m_vars, QStringLiteral("f1-3name")).toText(), longest);
    // Still 120 rows, because the 40-character value replaced f1-3name in place.
    EXPECT_EQ(storedRows().size(), 120);
}

TEST_F(SettingsStore, TooLongKeyIsReported)
{
    // A 21-character key is refused and reported under the same title as an overlong value.
    EXPECT_THROW(settings::PutVariable(*m_vars, QString(21, QLatin1Char('k')), QStringLiteral("1")),
                 engine::EngineError);
    ASSERT_EQ(m_failures.size(), 1);
    EXPECT_EQ(m_failures[0].first, "Put Variable");
    // The store started empty and stays empty.
    EXPECT_TRUE(storedRows().isEmpty());
}

TEST_F(SettingsStore, FailureWithoutHandlerIsThrownToTheCaller)
{
    // With no handler set, nothing is reported, the error still reaches the caller and nothing is
    // written.
    settings::setFailureHandler(nullptr);
    EXPECT_THROW(settings::PutVariable(*m_vars, QStringLiteral("f1-0name"), QString(41, QLatin1Char('x'))),
                 engine::EngineError);
    EXPECT_TRUE(storedRows().isEmpty());
}

TEST_F(SettingsStore, ClosedStoreIsReportedUnderEachTitle)
{
    // With the recordset closed, both calls fail, and each reports under its own title before
    // throwing.
    m_vars->Close();
    EXPECT_THROW(settings::GetVariable(*m_vars, QStringLiteral("f1-lock")), engine::EngineError);
    EXPECT_THROW(settings::PutVariable(*m_vars, QStringLiteral("f1-lock"), QStringLiteral("0")), engine::EngineError);
    ASSERT_EQ(m_failures.size(), 2);
    EXPECT_EQ(m_failures[0].first, "Get Variable");
    EXPECT_EQ(m_failures[1].first, "Put Variable");
    // The closed recordset is released, so TearDown does not close it a second time.
    m_vars.reset();
}

TEST_F(SettingsStore, FailedDefaultsLeaveTheStoreEmpty)
{
    // A file that refuses the 64th default row (f4-lock): the defaults are all or nothing, so the
    // next open finds an empty store and writes them again rather than taking half as complete.
    m_vars->Close();
    m_db->Close();
    // The trigger is added with plain SQL while the engine has the file closed, and the file is
    // then reopened. It fires on the 64th row, after 63 rows went in, so those rows must be rolled
    // back.
    runSql(QStringLiteral("CREATE TRIGGER refuse AFTER INSERT ON VARS WHEN NEW.VAR = 'f4-lock' "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    m_db = engine::OpenDatabase(m_path);
    m_vars = m_db->OpenRecordset(QStringLiteral("VARS"));
    m_vars->SetIndex(QStringLiteral("IVAR"));

    // No handler, so the EngineError comes straight to the test.
    settings::setFailureHandler(nullptr);
    EXPECT_THROW(settings::writeDefaultSettings(*m_db, *m_vars, kScreen), engine::EngineError);
    // Afterwards no transaction is open, and both the recordset count and the raw table show zero
    // rows.
    EXPECT_FALSE(m_db->inTransaction());
    EXPECT_EQ(m_vars->RecordCount(), 0);
    EXPECT_TRUE(storedRows().isEmpty());
}

TEST(SettingsValues, NumberTextAndFlags)
{
    struct NumberCase {
        double value;
        const char* text;
    };
    // Whole numbers, negatives and zero print without a decimal point; 2.5 keeps its fraction.
    const NumberCase numbers[] = {{100, "100"}, {-1, "-1"}, {0, "0"}, {6195, "6195"}, {2.5, "2.5"}, {-2400, "-2400"}};
    for (const NumberCase& c : numbers)
        EXPECT_EQ(settings::numberText(c.value), QLatin1String(c.text)) << c.value;

    struct FlagCase {
        engine::Value value;
        bool expected;
    };
    // True: the texts -1, 1, True, true and -1 with surrounding blanks, and the number -1. False:
    // 0, False, empty text, Null, non-numeric text and the number 0.
    const FlagCase flags[] = {
        {engine::Value("-1"), true},     {engine::Value("1"), true},    {engine::Value("True"), true},
        {engine::Value("true"), true},   {engine::Value(-1), true},     {engine::Value("0"), false},
        {engine::Value("False"), false}, {engine::Value(""), false},    {engine::Value(), false},
        {engine::Value("abc"), false},   {engine::Value(" -1 "), true}, {engine::Value(0.0), false},
    };
    for (const FlagCase& c : flags)
        EXPECT_EQ(settings::isTrue(c.value), c.expected) << "'" << c.value.toText().toStdString() << "'";
}

} // namespace
