/*
 * Tests the file chooser panel, whose name box, file list, folder tree, place list and filter
 * combo together give a chosen folder, name and full path. The fixture makes a folder holding two
 * data files of different letter case, a text file and a subfolder with one data file, and makes
 * it the current folder. A helper reads the names the list shows, waiting for the file system
 * model to load the folder in the background. The tests click, type and choose folders and places,
 * then read the panel's folder, name, place and fullPath.
 */
#include "MaintenanceTestKit.h"
#include "maintenance/FileChooserPanel.h"

#include <QComboBox>
#include <QFile>
#include <QFileSystemModel>
#include <QListView>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using testsupport::TempDataFile;

namespace {

// The names the file list shows, once the folder has been read.
QStringList listed(FileChooserPanel& panel, int expected)
{
    QListView* list = panel.fileList();
    // The cast relies on the list's model being a QFileSystemModel.
    auto* model = static_cast<QFileSystemModel*>(list->model());
    // The model reads the folder in the background; the names are compared below either way.
    (void)QTest::qWaitFor([&] { return model->rowCount(list->rootIndex()) == expected; }, 5000);
    QStringList names;
    // Rows under the list's root index are the entries of the folder being shown.
    for (int row = 0; row < model->rowCount(list->rootIndex()); ++row)
        names << model->index(row, 0, list->rootIndex()).data().toString();
    // Sorting ignores case because a case-sensitive sort would put "B.MDB" before "a.mdb" ('B'
    // sorts before 'a').
    names.sort(Qt::CaseInsensitive);
    return names;
}

void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// A folder with data files of both spellings, a text file and a subfolder.
class FileChooserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        touch(files.filePath(QStringLiteral("a.mdb")));
        touch(files.filePath(QStringLiteral("B.MDB")));
        touch(files.filePath(QStringLiteral("notes.txt")));
        QDir(folder).mkdir(QStringLiteral("sub"));
        touch(files.filePath(QStringLiteral("sub/inner.mdb")));
    }
    TempDataFile files{QStringLiteral("unused"), false};
    // The path of a file named "x" gives the temporary folder whether or not the file exists.
    const QString folder = QFileInfo(files.filePath(QStringLiteral("x"))).absolutePath();
    mtest::CurrentFolder current{folder};
};

} // namespace

TEST_F(FileChooserTest, StartsAtTheCurrentFolderWithItsDataFiles)
{
    FileChooserPanel panel(0, 1);
    panel.show();

    EXPECT_EQ(panel.folder(), QDir(folder).absolutePath());
    EXPECT_EQ(panel.nameBox()->objectName(), QStringLiteral("Text1(0)"));
    EXPECT_EQ(panel.fileList()->objectName(), QStringLiteral("File1"));
    EXPECT_EQ(panel.folderTree()->objectName(), QStringLiteral("Dir1"));
    EXPECT_EQ(panel.placeList()->objectName(), QStringLiteral("Drive1"));
    EXPECT_EQ(panel.filterCombo()->objectName(), QStringLiteral("Combo1"));
    ASSERT_EQ(panel.filterCombo()->count(), 2);
    EXPECT_EQ(panel.filterCombo()->itemText(0), QStringLiteral("Access (*.mdb)"));
    EXPECT_EQ(panel.filterCombo()->itemText(1), QStringLiteral("All (*.*)"));
    EXPECT_EQ(panel.filterCombo()->currentIndex(), 0);
    EXPECT_TRUE(panel.name().isEmpty());
    // Data files of either spelling; folders and other files are not listed.
    EXPECT_EQ(listed(panel, 2), (QStringList{QStringLiteral("a.mdb"), QStringLiteral("B.MDB")}));

    // Index 1 is "All (*.*)": notes.txt joins the list, but the subfolder still does not.
    panel.filterCombo()->setCurrentIndex(1);
    EXPECT_EQ(listed(panel, 3),
              (QStringList{QStringLiteral("a.mdb"), QStringLiteral("B.MDB"), QStringLiteral("notes.txt")}));
}

TEST_F(FileChooserTest, ClickedFileGivesItsBareNameAndTheFullPathIsFolderPlusName)
{
    FileChooserPanel panel(1, 2);
    panel.show();
    ASSERT_EQ(listed(panel, 2).size(), 2);
    QListView* list = panel.fileList();
    // The model's row order is not fixed, so B.MDB is picked by its text; otherwise it is row 1.
    const QModelIndex b = list->model()->index(0, 0, list->rootIndex()).data().toString() == QLatin1String("B.MDB")
                              ? list->model()->index(0, 0, list->rootIndex())
                              : list->model()->index(1, 0, list->rootIndex());
    // Scrolling first puts the item's visual rectangle in the viewport, so the click lands on it.
    list->scrollTo(b);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(b).center());

    EXPECT_EQ(panel.name(), QStringLiteral("B.MDB"));
    // The full path joins the shown folder and the bare name with '/'.
    EXPECT_EQ(panel.fullPath(), QDir(folder).absolutePath() + QStringLiteral("/B.MDB"));

    // A typed name works the same; a typed full path stands for itself.
    panel.nameBox()->setText(QStringLiteral("new.mdb"));
    EXPECT_EQ(panel.fullPath(), QDir(folder).absolutePath() + QStringLiteral("/new.mdb"));
    panel.nameBox()->setText(QStringLiteral("/elsewhere/y.mdb"));
    // A typed absolute path replaces the folder instead of being joined to it.
    EXPECT_EQ(panel.fullPath(), QStringLiteral("/elsewhere/y.mdb"));
    panel.nameBox()->clear();
    // An empty name gives an empty full path, not the folder alone.
    EXPECT_TRUE(panel.fullPath().isEmpty());
}

TEST_F(FileChooserTest, ChosenFolderShowsItsFilesAndChosenPlaceItsRoot)
{
    FileChooserPanel panel(0, 1);
    panel.show();
    QTreeView* tree = panel.folderTree();
    auto* folders = static_cast<QFileSystemModel*>(tree->model());
    // Looks up the subfolder by its path; the index is valid only once the model holds that path.
    const QModelIndex sub = folders->index(folder + QStringLiteral("/sub"));
    ASSERT_TRUE(sub.isValid());
    tree->setCurrentIndex(sub);

    EXPECT_EQ(panel.folder(), QDir(folder).absolutePath() + QStringLiteral("/sub"));
    EXPECT_EQ(listed(panel, 1), QStringList{QStringLiteral("inner.mdb")});

    // Home and the root of the file system are among the places; choosing one shows its root.
    QComboBox* places = panel.placeList();
    const int home = places->findData(QDir::homePath());
    const int root = places->findData(QStringLiteral("/"));
    ASSERT_GE(home, 0);
    ASSERT_GE(root, 0);
    places->setCurrentIndex(root);
    // QComboBox emits activated only on user interaction, so the signal is emitted by hand after
    // setCurrentIndex.
    Q_EMIT places->activated(root);
    EXPECT_EQ(panel.folder(), QStringLiteral("/"));
    EXPECT_EQ(panel.place(), QStringLiteral("/"));

    // Another panel takes over the place, folder and filter, not the name.
    panel.setFolder(folder);
    panel.setFilterIndex(1);
    panel.setName(QStringLiteral("a.mdb"));
    // The receiving panel must take the place, folder and filter, while its own name stays empty.
    FileChooserPanel other(1, 2);
    other.takeChoicesFrom(panel);
    EXPECT_EQ(other.folder(), panel.folder());
    EXPECT_EQ(other.place(), panel.place());
    EXPECT_EQ(other.filterIndex(), 1);
    EXPECT_TRUE(other.name().isEmpty());
}
