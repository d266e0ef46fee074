#include "MaintenanceTestKit.h"
#include "core/engine/EngineError.h"
#include "maintenance/DataFileCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using testsupport::TempDataFile;

namespace {

QStringList folderEntries(const QString& file)
{
    return QFileInfo(file).absoluteDir().entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QStringList schemaOf(const TempDataFile& files, const QString& file)
{
    QStringList lines;
    for (const QVariantList& row : files.queryFile(file, QStringLiteral("SELECT type, name, sql FROM sqlite_master "
                                                                        "WHERE name NOT LIKE 'sqlite_%' ORDER BY name")))
        lines << row.value(0).toString() + QLatin1Char(' ') + row.value(1).toString() + QLatin1Char(' ') + row.value(2).toString();
    return lines;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A configured data file with records, and the name of a new file beside it.
class CopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mtest::fill(files, files.path(), 50, 3);
        sourceBytes = TempDataFile::bytes(files.path());
    }
    TempDataFile files{QStringLiteral("birds.mdb")};
    const QString destination = files.filePath(QStringLiteral("fresh.mdb"));
    QByteArray sourceBytes;
};

} // namespace

TEST_F(CopyTest, NewFileKeepsTheSchemaAndWhatWasChosenButNoRecords)
{
    struct Case {
        bool keepConfiguration;
        bool keepQueries;
        qint64 settings;
        qint64 queries;
    };
    const Case cases[] = {{true, true, 3, 2}, {false, false, 0, 0}, {true, false, 3, 0}, {false, true, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "configuration " << c.keepConfiguration << ", queries " << c.keepQueries);
        QFile::remove(destination);

        maintenance::copyDataFile(files.path(), destination, {c.keepConfiguration, c.keepQueries});

        EXPECT_EQ(mtest::count(files, destination, "SITLOG"), 0);
        EXPECT_EQ(mtest::count(files, destination, "BIRDS"), 0);
        EXPECT_EQ(mtest::count(files, destination, "VARS"), c.settings);
        EXPECT_EQ(mtest::count(files, destination, "QUERY"), c.queries);
        if (c.keepConfiguration) {
            EXPECT_EQ(files.queryFile(destination, QStringLiteral("SELECT VAR, VAL FROM VARS ORDER BY RECNO")),
                      files.query(QStringLiteral("SELECT VAR, VAL FROM VARS ORDER BY RECNO")));
        }
        if (c.keepQueries) {
            EXPECT_EQ(files.queryFile(destination, QStringLiteral("SELECT NAME, SQL FROM QUERY ORDER BY RECNO")),
                      files.query(QStringLiteral("SELECT NAME, SQL FROM QUERY ORDER BY RECNO")));
        }
        EXPECT_EQ(schemaOf(files, destination), schemaOf(files, files.path()));
        EXPECT_EQ(files.queryFile(destination, QStringLiteral("PRAGMA foreign_key_list(BIRDS)")).size(), 1);
        EXPECT_EQ(mtest::integrity(files, destination), QStringLiteral("ok"));
        EXPECT_EQ(TempDataFile::bytes(files.path()), sourceBytes);
        EXPECT_EQ(folderEntries(destination), (QStringList{QStringLiteral("birds.mdb"), QStringLiteral("fresh.mdb")}));
    }
}

TEST_F(CopyTest, StaleScratchFileFromAnEarlierFailureDoesNotStopTheCopy)
{
    // A broken "~temp.mdb" and a journal beside it, as a failed copy may leave them.
    writeFile(maintenance::copyScratchPath(destination), QByteArray(3000, '\x07'));
    writeFile(maintenance::copyScratchPath(destination) + QStringLiteral("-journal"), QByteArray(1024, '\x01'));

    maintenance::copyDataFile(files.path(), destination, {});

    EXPECT_EQ(mtest::count(files, destination, "VARS"), 3);
    EXPECT_EQ(mtest::integrity(files, destination), QStringLiteral("ok"));
    EXPECT_EQ(folderEntries(destination), (QStringList{QStringLiteral("birds.mdb"), QStringLiteral("fresh.mdb")}));
}

TEST_F(CopyTest, SourceCalledLikeTheScratchFileIsNeverDeleted)
{
    const QString source = maintenance::copyScratchPath(destination);
    ASSERT_TRUE(QFile::rename(files.path(), source));

    maintenance::copyDataFile(source, destination, {});

    EXPECT_EQ(TempDataFile::bytes(source), sourceBytes);
    EXPECT_EQ(mtest::count(files, destination, "QUERY"), 2);
    EXPECT_EQ(folderEntries(destination), (QStringList{QStringLiteral("fresh.mdb"), QStringLiteral("~temp.mdb")}));
}

TEST_F(CopyTest, ExistingDestinationIsNeverOverwritten)
{
    writeFile(destination, "mine");

    EXPECT_THROW(maintenance::copyDataFile(files.path(), destination, {}), engine::EngineError);

    EXPECT_EQ(TempDataFile::bytes(destination), QByteArray("mine"));
}

TEST_F(CopyTest, FailureLeavesNoNewFileAndNoScratchFile)
{
    const QString notData = files.filePath(QStringLiteral("notes.mdb"));
    writeFile(notData, QByteArray(5000, 'n'));
    EXPECT_THROW(maintenance::copyDataFile(notData, destination, {}), engine::EngineError);

    // Stopped after the records were deleted from the scratch copy.
    EXPECT_THROW(maintenance::copyDataFile(files.path(), destination, {},
                                           [](double fraction) {
                                               if (fraction >= 0.9)
                                                   throw engine::EngineError(QStringLiteral("Stopped."));
                                           }),
                 engine::EngineError);

    EXPECT_EQ(folderEntries(destination), (QStringList{QStringLiteral("birds.mdb"), QStringLiteral("notes.mdb")}));
    EXPECT_EQ(TempDataFile::bytes(files.path()), sourceBytes);
}
