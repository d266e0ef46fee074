// The pieces of sentences that depend on a number or on the system.

#include "core/engine/Sentences.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using sentences::counted;
using sentences::plural;

TEST(Sentences, OneAndManyByTable)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct {
        qint64 count;
        const char* one;
        const char* many;
        const char* expected;
    } cases[] = {
        {0, "record was refused", "records were refused", "0 records were refused"},
        {1, "record was refused", "records were refused", "1 record was refused"},
        {2, "record was refused", "records were refused", "2 records were refused"},
        {-1, "row", "rows", "-1 rows"},
        {11, "entry", "entries", "11 entries"},
        {21, "row was written", "rows were written", "21 rows were written"},
        {1234, "species", "species", "1,234 species"},
        {10000000000LL, "row", "rows", "10,000,000,000 rows"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(counted(c.count, QString::fromUtf8(c.one), QString::fromUtf8(c.many)).toStdString(), c.expected);
    }
    EXPECT_EQ(plural(1, "its", "their").toStdString(), "its");
    EXPECT_EQ(plural(0, "its", "their").toStdString(), "their");
    // The number is written as the user's language writes it.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(counted(1234, "Zeile", "Zeilen").toStdString(), "1.234 Zeilen");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

TEST(Sentences, AFailureWithoutAReasonSaysWhatToTry)
{
    // A device no reason was set on reports "Unknown error": that never reaches a sentence.
    QBuffer quiet;
    ASSERT_EQ(quiet.errorString(), "Unknown error");
    const QString general = sentences::deviceFailure(quiet);
    EXPECT_FALSE(general.contains("Unknown error", Qt::CaseInsensitive));
    EXPECT_TRUE(general.contains("disk is not full")) << general.toStdString();
    EXPECT_EQ(sentences::failureReason("Unknown error"), general);
    EXPECT_EQ(sentences::failureReason(""), general);
    EXPECT_EQ(sentences::failureReason("No space left on device"), "No space left on device");

    // The system's own reason is kept.
    QTemporaryDir dir;
    QFile missing(dir.filePath("no-folder/x.csv"));
    ASSERT_FALSE(missing.open(QIODevice::WriteOnly));
    EXPECT_EQ(sentences::deviceFailure(missing), missing.errorString());
    EXPECT_NE(missing.errorString(), "Unknown error");

    // A file that failed without a reason: what kind of failure, and what to do.
    QFile written(dir.filePath("y.csv"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly | QIODevice::WriteOnly));
    written.close();
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.write("x"), -1); // not open for writing: an error without a file error code
    const QString text = sentences::deviceFailure(written);
    EXPECT_FALSE(text.contains("Unknown error", Qt::CaseInsensitive)) << text.toStdString();
}
