/*
 * Tests SlotKeys and WindowKeys, which build the VARS key texts for the site (f1) and bird (f4)
 * windows and the window keys of the SQL editor (f9) and report window (f11). All built keys are
 * compared as a set with the non-font keys of the pinned settings dump, then pinned text by text.
 * The flag and name helpers take a Reader, a function from key to engine::Value. Here it is built
 * over a QHash, so they are checked without a database. The last tests pin numberValue and
 * flagText, which read stored numbers and write stored flags.
 */
#include "core/data/Settings.h"
#include "core/data/SlotKeys.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace {

using settings::SlotKeys;
using settings::WindowKeys;

// The settings rows of a data file that Avilog32 created on 2026-12-14, in writing order (see
// settings_test): the key texts that every file written before holds.
QList<QPair<QString, QString>> rowsWrittenOn20261214()
{
    // Lines without exactly one tab, including the empty last piece, are skipped without a check;
    // the size check in the test catches a short read.
    QFile file(QStringLiteral(AVILOG32_TEST_DATA_DIR "/settings_rows_2026-12-14.tsv"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    QList<QPair<QString, QString>> rows;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 2)
            rows.append({QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1])});
    }
    return rows;
}

// Every key that the descriptions build for the catalogue, each once.
QStringList everyBuiltKey()
{
    QStringList keys;
    // Each window gives its lock key, six properties for each of count() slots, and top and left
    // for two frames. With the four windows' four keys below, the total is 1 + 54 + 4 = 59 for
    // site, 1 + 36 + 4 = 41 for bird and 16 more, 116 in all.
    for (const SlotKeys* slots : {&SlotKeys::site(), &SlotKeys::bird()}) {
        keys << slots->lock();
        for (int n = 0; n < slots->count(); ++n) {
            keys << slots->name(n) << slots->visible(n) << slots->width(n) << slots->pick(n) << slots->top(n)
                 << slots->left(n);
        }
        // The two frame positions go through the same top and left builders as the slots, with a
        // frame constant in place of a slot number.
        for (int frame : {SlotKeys::kIndexFrame, SlotKeys::kRecordsFrame})
            keys << slots->top(frame) << slots->left(frame);
    }
    // The two SlotKeys objects are cast to WindowKeys pointers, so all four windows go through one
    // list and the same four builders.
    for (const WindowKeys* window :
         {static_cast<const WindowKeys*>(&SlotKeys::site()), static_cast<const WindowKeys*>(&SlotKeys::bird()),
          &WindowKeys::sqlEditor(), &WindowKeys::reportWindow()}) {
        keys << window->top() << window->left() << window->width() << window->height();
    }
    return keys;
}

// The keys built here are exactly the window and slot keys of a file written before: none is
// missing (a wrong slot count, prefix or property word would build a key the file does not
// have) and none is left over (a key the program no longer reads).
TEST(SlotKeys, BuildExactlyTheKeysOfADataFileWrittenBefore)
{
    QSet<QString> written;
    for (const auto& [key, value] : rowsWrittenOn20261214()) {
        // The font rows are left out because no slot or window builder produces them.
        if (!key.startsWith(QLatin1String("font")))
            written.insert(key);
    }
    ASSERT_EQ(written.size(), 116); // 120 rows less the four of the printer font

    const QStringList built = everyBuiltKey();
    // Equal sizes of the list and its set mean no duplicates. The two loops then check inclusion
    // both ways, which together give set equality.
    EXPECT_EQ(built.size(), QSet<QString>(built.begin(), built.end()).size()) << "no key is built twice";
    for (const QString& key : built)
        EXPECT_TRUE(written.contains(key)) << key.toStdString() << " is not a key of the file";
    for (const QString& key : written)
        EXPECT_TRUE(built.contains(key)) << key.toStdString() << " is built by no function";
}

// The key texts, and what stands beside them, pinned one by one.
TEST(SlotKeys, KeyTexts)
{
    const SlotKeys& site = SlotKeys::site();
    const SlotKeys& bird = SlotKeys::bird();
    // Each case pairs a built key with its text. Converting to std::string makes a mismatch print
    // both.
    const struct {
        QString built;
        const char* text;
    } cases[] = {
        {site.name(0), "f1-0name"},
        {site.visible(3), "f1-3visible"},
        {site.width(8), "f1-8width"},
        {site.pick(7), "f1-7pick"},
        {site.top(2), "f1-2top"},
        {site.left(2), "f1-2left"},
        {site.top(10), "f1-10top"},
        {site.left(11), "f1-11left"},
        {site.lock(), "f1-lock"},
        {site.top(), "f1-top"},
        {site.height(), "f1-height"},
        {site.width(), "f1-width"},
        {site.list(3), "f1-list3"},
        {site.slotText(3), "f1-3"},
        {bird.name(5), "f4-5name"},
        {bird.visible(0), "f4-0visible"},
        {bird.pick(4), "f4-4pick"},
        {bird.list(2), "f4-list2"},
        {bird.lock(), "f4-lock"},
        {bird.left(), "f4-left"},
        {bird.slotText(0), "f4-0"},
        {WindowKeys::sqlEditor().top(), "f9-top"},
        {WindowKeys::sqlEditor().width(), "f9-width"},
        {WindowKeys::reportWindow().left(), "f11-left"},
        {WindowKeys::reportWindow().height(), "f11-height"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.built.toStdString(), c.text);

    // For both windows, lastSlot() is count() - 1 and lastListed() one less again: 9, 8, 7 for
    // site and 6, 5, 4 for bird.
    EXPECT_EQ(site.count(), 9);
    EXPECT_EQ(site.lastSlot(), 8);
    EXPECT_EQ(site.lastListed(), 7);
    EXPECT_EQ(bird.count(), 6);
    EXPECT_EQ(bird.lastSlot(), 5);
    EXPECT_EQ(bird.lastListed(), 4);
}

// Settings held in a table, read as GetVariable reads them: a key without a row is Null.
settings::Reader readerOf(const QHash<QString, engine::Value>& rows)
{
    // The hash is captured by value, so the reader outlives the caller's hash. A key without an
    // entry returns engine::Value::null(), as GetVariable does for a key without a row.
    return [rows](const QString& key) { return rows.value(key, engine::Value::null()); };
}

TEST(SlotKeys, VisibilityAndPickListsFollowTheFlagsAsTheyAreStored)
{
    // The cases show a slot is visible when its visible flag reads true by isTrue. It offers a
    // pick list only when both flags read true, so a hidden slot never offers one, and "yes" or
    // empty text counts as false.
    const struct {
        const char* visible; // nullptr: no row
        const char* pick;
        bool isVisible;
        bool offersPickList;
    } cases[] = {
        {"-1", "-1", true, true},    {"-1", "0", true, false},      {"0", "-1", false, false},
        {"0", "0", false, false},    {nullptr, "-1", false, false}, {"-1", nullptr, true, false},
        {"1", "1", true, true},      {"True", "-1", true, true},    {"", "-1", false, false},
        {"yes", "-1", false, false},
    };
    const SlotKeys& bird = SlotKeys::bird();
    // Only slot 3 of the bird window has rows, so slot 2 and the site window's slot 3 must read as
    // not visible.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.visible ? c.visible : "(no row)") + " / " + (c.pick ? c.pick : "(no row)"));
        QHash<QString, engine::Value> rows;
        if (c.visible)
            rows.insert(QStringLiteral("f4-3visible"), engine::Value(QString::fromLatin1(c.visible)));
        if (c.pick)
            rows.insert(QStringLiteral("f4-3pick"), engine::Value(QString::fromLatin1(c.pick)));
        const settings::Reader read = readerOf(rows);
        EXPECT_EQ(bird.isVisible(read, 3), c.isVisible);
        EXPECT_EQ(bird.offersPickList(read, 3), c.offersPickList);
        EXPECT_FALSE(bird.isVisible(read, 2)) << "another slot's flag is not read";
        EXPECT_FALSE(SlotKeys::site().isVisible(read, 3)) << "the other window's flag is not read";
    }
}

TEST(SlotKeys, NamesAreTheLabelsOfEverySlotInOrder)
{
    QHash<QString, engine::Value> rows;
    rows.insert(QStringLiteral("f4-0name"), engine::Value(QStringLiteral("English")));
    rows.insert(QStringLiteral("f4-5name"), engine::Value(QStringLiteral("Notes")));
    rows.insert(QStringLiteral("f1-0name"), engine::Value(QStringLiteral("Date")));
    // One entry per slot in slot order, with an empty string where no name row exists, so the list
    // has count() entries: 6 here, 9 for the site window.
    const QStringList names = SlotKeys::bird().names(readerOf(rows));
    EXPECT_EQ(names, QStringList({QStringLiteral("English"), QString(), QString(), QString(), QString(),
                                  QStringLiteral("Notes")}));
    EXPECT_EQ(SlotKeys::site().names(readerOf(rows)).size(), 9);
}

TEST(SettingsValues, NumberValueReadsPositionsSizesAndWidths)
{
    const struct {
        engine::Value value;
        std::optional<double> number;
    } cases[] = {
        {engine::Value(QStringLiteral("100")), 100},
        {engine::Value(QStringLiteral("-595")), -595},
        {engine::Value(QStringLiteral("2.5")), 2.5},
        {engine::Value(QStringLiteral(" 24 ")), 24},
        {engine::Value(QStringLiteral("0")), 0},
        {engine::Value(qint64(3800)), 3800},
        {engine::Value(1.5), 1.5},
        {engine::Value::null(), std::nullopt},
        {engine::Value(QString()), std::nullopt},
        {engine::Value(QStringLiteral("wide")), std::nullopt},
        {engine::Value(QStringLiteral("12px")), std::nullopt},
        {engine::Value(QStringLiteral("1,000")), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toText().toStdString());
        // Text is trimmed before conversion, so " 24 " gives 24. Text with any other character, a
        // thousands separator, empty text or Null gives no number. Integer and double values come
        // back as numbers.
        EXPECT_EQ(settings::numberValue(c.value), c.number);
    }
}

TEST(SettingsValues, FlagTextIsWhatTheSlotFlagsStore)
{
    // Flags are written as -1 and 0, and isTrue reads each back as the truth value it came from.
    EXPECT_EQ(settings::flagText(true).toStdString(), "-1");
    EXPECT_EQ(settings::flagText(false).toStdString(), "0");
    EXPECT_TRUE(settings::isTrue(engine::Value(settings::flagText(true))));
    EXPECT_FALSE(settings::isTrue(engine::Value(settings::flagText(false))));
}

} // namespace
