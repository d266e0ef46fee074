// The File menu's list of the data files opened last (mFRecent(0) to (3)).

#include "WindowTestKit.h"

#include "gui/RecentFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace windowtest;

namespace {

// The site window's recent items as shown: "" for a hidden one.
QStringList recentItems(const Program& program)
{
    QStringList items;
    for (int n = 0; n < RecentFiles::kCount; ++n) {
        const QAction* item = program.siteAction(QStringLiteral("mFRecent(%1)").arg(n).toLatin1().constData());
        items << (item->isVisible() ? item->text() : QString());
    }
    return items;
}

// A data file `name` in `folder`, a copy of the program's empty one.
QString makeDataFile(const Program& program, const QString& name, const QTemporaryDir& folder)
{
    const QString path = folder.filePath(name);
    EXPECT_TRUE(QFile::copy(program.files.path(), path));
    return path;
}
QString makeDataFile(const Program& program, const QString& name)
{
    const QString path = program.files.filePath(name);
    EXPECT_TRUE(QFile::copy(program.files.path(), path));
    return path;
}

// Each test starts from an empty list.
void forgetRecentFiles()
{
    QFile::remove(RecentFiles().storePath());
}

} // namespace

TEST(RecentFiles, KeepsTheLastFourOpenedNewestFirst)
{
    forgetRecentFiles();
    const QTemporaryDir folder; // outlives both runs of the program
    QStringList paths;
    {
        Program program;
        EXPECT_EQ(recentItems(program), QStringList(4, QString()));
        for (const char* name : {"one.mdb", "two.mdb", "three.mdb", "four.mdb", "five.mdb"}) {
            const QString path = makeDataFile(program, QLatin1String(name), folder);
            paths << path;
            program.openQuietly(path);
            program.siteAction("mFClose")->trigger();
        }
        // Opened again, the second file moves to the top; the first fell off the list.
        program.openQuietly(paths[1]);
        program.siteAction("mFClose")->trigger();
        EXPECT_EQ(RecentFiles().paths(), (QStringList{paths[1], paths[4], paths[3], paths[2]}));
    }

    // The next start of the program shows the list, short names as the caption gives them.
    Program program;
    const QStringList items = recentItems(program);
    ASSERT_EQ(items.size(), 4);
    for (int n = 0; n < 4; ++n) {
        EXPECT_TRUE(items[n].startsWith(QStringLiteral("&%1 ").arg(n + 1))) << items[n].toStdString();
        EXPECT_TRUE(items[n].endsWith(QFileInfo(RecentFiles().paths()[n]).fileName())) << items[n].toStdString();
    }

    // Enabled where New and Open are: while no data file is open.
    EXPECT_TRUE(program.siteAction("mFRecent(0)")->isEnabled());
    NoModalExpected quiet;
    program.siteAction("mFRecent(2)")->trigger();
    EXPECT_EQ(program.app->DataFilePath, paths[3]);
    EXPECT_EQ(program.app->AppState, ProgramState::NoData);
    EXPECT_EQ(RecentFiles().paths().constFirst(), paths[3]);
    for (int n = 0; n < 4; ++n)
        EXPECT_FALSE(program.siteAction(QStringLiteral("mFRecent(%1)").arg(n).toLatin1().constData())->isEnabled());
    EXPECT_EQ(program.siteAction("mFNew")->isEnabled(), false);
}

TEST(RecentFiles, AFileThatIsGoneIsDroppedWithASentence)
{
    forgetRecentFiles();
    Program program;
    const QString kept = makeDataFile(program, QStringLiteral("kept.mdb"));
    const QString gone = makeDataFile(program, QStringLiteral("gone & lost.mdb"));
    program.openQuietly(kept);
    program.siteAction("mFClose")->trigger();
    program.openQuietly(gone);
    program.siteAction("mFClose")->trigger();
    // An "&" in a name is shown, not taken as the item's letter.
    EXPECT_TRUE(recentItems(program)[0].endsWith("gone && lost.mdb")) << recentItems(program)[0].toStdString();
    ASSERT_TRUE(QFile::remove(gone));

    auto box = answerMessageBox();
    program.siteAction("mFRecent(0)")->trigger();
    EXPECT_EQ(box->title, "Error");
    EXPECT_EQ(box->text, QStringLiteral("The data file %1 is no longer there, so it was taken off the list of recent "
                                        "files. Use Open to find it where it is now.")
                             .arg(QDir::toNativeSeparators(gone)));
    EXPECT_EQ(program.app->AppState, ProgramState::Closed);
    EXPECT_EQ(RecentFiles().paths(), QStringList{kept});
    EXPECT_EQ(recentItems(program)[1], QString());
}

TEST(RecentFiles, AFileThatFailsToOpenStaysOnTheList)
{
    forgetRecentFiles();
    Program program;
    const QString path = makeDataFile(program, QStringLiteral("broken.mdb"));
    program.openQuietly(path);
    program.siteAction("mFClose")->trigger();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a data file");
    }
    auto box = answerMessageBox();
    program.siteAction("mFRecent(0)")->trigger();
    EXPECT_EQ(box->title, "Error");
    EXPECT_EQ(program.app->AppState, ProgramState::Closed);
    EXPECT_EQ(RecentFiles().paths(), QStringList{path});
}

TEST(RecentFiles, WithoutAStoreNothingIsKept)
{
    RecentFiles none{QString()};
    none.add(QStringLiteral("/tmp/x.mdb"));
    EXPECT_EQ(none.paths(), QStringList());
}
