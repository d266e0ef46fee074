/*
 * Checks engine::Value, the engine's field value, kind by kind. A default-built value is null, and
 * a value built from a QString is text even when the string is empty. Each kind has a fixed
 * reading as text, as a double and as an integer. A value keeps both its contents and its kind
 * through a trip out to QVariant and back.
 */
#include "core/engine/Value.h"

#include <gtest/gtest.h>

TEST(Value, NullDiffersFromEmptyText)
{
    EXPECT_TRUE(engine::Value().isNull());
    // An empty QString still gives a text value, so this test only gets null from the default
    // constructor.
    EXPECT_FALSE(engine::Value(QString()).isNull());
}

TEST(Value, PlainTextOfEachKind)
{
    struct Case {
        engine::Value value;
        const char* text;
        double number;
        qint64 integer;
    };
    // Each row gives a value with the text, double and integer it should read as. In these rows
    // 2.5 reads as integer 3 and 3.75 as 4. Text with spaces around digits still reads as a
    // number. 9007199254740993 keeps its exact digits as text and as an integer, while its double
    // is the nearest one a double holds, 9007199254740992. Text that is not a number, and 1e20,
    // read as integer 0.
    const Case cases[] = {
        {engine::Value(), "", 0, 0},
        {engine::Value(QString()), "", 0, 0},
        {engine::Value(100.0), "100", 100, 100},
        {engine::Value(-1), "-1", -1, -1},
        {engine::Value(2.5), "2.5", 2.5, 3},
        {engine::Value(qint64(9007199254740993)), "9007199254740993", 9007199254740992.0, 9007199254740993},
        {engine::Value(0.1), "0.1", 0.1, 0},
        {engine::Value(1e20), "1e+20", 1e20, 0},
        {engine::Value(" 42 "), " 42 ", 42, 42},
        {engine::Value("3.75"), "3.75", 3.75, 4},
        {engine::Value("Robin"), "Robin", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value.toText(), QString::fromLatin1(c.text));
        EXPECT_DOUBLE_EQ(c.value.toDouble(), c.number);
        EXPECT_EQ(c.value.toInteger(), c.integer);
    }
}

TEST(Value, VariantsRoundTrip)
{
    EXPECT_TRUE(engine::Value::fromVariant(QVariant()).isNull());
    // A QVariant typed as QString but holding nothing also comes back null, unlike
    // Value(QString()).
    EXPECT_TRUE(engine::Value::fromVariant(QVariant(QMetaType::fromType<QString>())).isNull());
    EXPECT_EQ(engine::Value::fromVariant(QVariant(7)), engine::Value(7));
    EXPECT_EQ(engine::Value::fromVariant(QVariant(2.5)), engine::Value(2.5));
    EXPECT_EQ(engine::Value::fromVariant(QVariant(QStringLiteral("x"))), engine::Value("x"));
    EXPECT_EQ(engine::Value::fromVariant(QVariant(true)), engine::Value(-1)); // the program's True
    // Null, empty text, an integer and a double each come back equal after toVariant and then
    // fromVariant.
    for (const engine::Value& value : {engine::Value(), engine::Value(""), engine::Value(5), engine::Value(0.5)})
        EXPECT_EQ(engine::Value::fromVariant(value.toVariant()), value);
    EXPECT_FALSE(engine::Value(1) == engine::Value(1.0)); // an integer is not a double
}
