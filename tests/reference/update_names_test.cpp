// Update Species Names (FormUpdateNames), opened from the site window's File menu with a data file
// open: a log written with an earlier list, brought up to the current one.

#include "ReferenceTestKit.h"

#include "core/data/SpeciesList.h"
#include "reference/UpdateNamesDialog.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPlainTextEdit>
#include <QTableWidget>

using namespace referencetest;
using reference::UpdateNamesDialog;

namespace {

// The current list, as the taxonomy names these species.
const QList<species::Species> kCurrent = {
    {"Mallard", "Anas platyrhynchos", {"mallar3", "species", 300, {}, {}, {}}},
    {"Gray Heron", "Ardea cinerea", {"graher1", "species", 500, {}, {}, {}}},
    {"Little Ringed Plover", "Thinornis dubius", {"lirplo", "species", 600, {}, {}, {}}},
    {"Common Kestrel", "Falco tinnunculus", {"eurkes", "species", 700, {}, {}, {}}},
    {"Common/Lesser Kestrel", "Falco tinnunculus/naumanni", {"y00001", "slash", 701, {}, {}, {}}},
};

// A log written with the earlier list: its names of these species, in bird records of two outings.
class UpdateNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The current list is written as the reference file before the data file opens, so the
        // dialog compares the log against it.
        species::writeReferenceFile(kCurrent, program.app->referenceFilePath());
        program.files.exec("insert into SITLOG (f0, f1) values ('05/03/21', 'North');"
                           "insert into SITLOG (f0, f1) values ('05/04/21', 'South')");
        // Each row holds the English name, the Latin name and LINK. The plover has an older genus,
        // the heron an English spelling that differs from the current list, and the kestrel a
        // Latin name one letter off. The Dodo has no counterpart at all.
        const QList<QVariantList> birds = {
            {"Little Ringed Plover", "Charadrius dubius", 1},
            {"Little Ringed Plover", "Charadrius dubius", 2},
            {"Grey Heron", "Ardea cinerea", 1},
            {"Mallard", "Anas platyrhynchos", 1},
            {"Common Kestrel", "Falco tinunculus", 2},
            {"Dodo", "Raphus cucullatus", 2},
        };
        for (const QVariantList& b : birds)
            program.files.query("insert into BIRDS (f0, f1, f4, LINK) values (?, ?, 1, ?)", b);
        program.openQuietly(program.files.path());
    }

    // Rows come in RECNO order, so the result can be compared with a list written in insertion
    // order.
    QList<QVariantList> names() { return program.files.query("select f0, f1, LINK from BIRDS order by RECNO"); }

    // Hashes the whole file, to show that cancelling writes nothing at all, not merely that no
    // names changed.
    QByteArray fileHash()
    {
        QFile file(program.files.path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    // Joins each row's cells with " | ". Every cell must have an item; an empty text gives the
    // double space seen in the Dodo row.
    static QStringList rowTexts(QTableWidget* table)
    {
        QStringList rows;
        for (int r = 0; r < table->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->columnCount(); ++c)
                cells << table->item(r, c)->text();
            rows << cells.join(" | ");
        }
        return rows;
    }

    windowtest::Program program;
};

TEST_F(UpdateNames, AcceptedRowsAreRenamedRefusedOnesStay)
{
    QAction* item = program.siteAction("mFUpdateNames");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), "&Update Species Names...");
    EXPECT_TRUE(item->isEnabled());

    QStringList shown;
    QStringList report;
    bool checkableNone = true;
    const QString csv = program.folder + "/report.csv";
    whenModal<UpdateNamesDialog>([&](UpdateNamesDialog* dialog) {
        EXPECT_EQ(dialog->objectName(), "FormUpdateNames");
        QTableWidget* table = dialog->table();
        shown = rowTexts(table);
        // Row 2 is the Dodo, the row with no proposal. It must not be checkable, so the expected
        // value of this flag is false.
        checkableNone = table->rowCount() == 4 && (table->item(2, 0)->flags() & Qt::ItemIsUserCheckable);
        EXPECT_FALSE(dialog->updateButton()->isEnabled()); // nothing ticked yet
        // The plover and the kestrel accepted one by one; the heron refused (left unticked).
        table->item(0, 0)->setCheckState(Qt::Checked);
        table->item(1, 0)->setCheckState(Qt::Checked);
        EXPECT_TRUE(dialog->updateButton()->isEnabled());
        QTest::mouseClick(dialog->updateButton(), Qt::LeftButton);
        report = dialog->reportBox()->toPlainText().split('\n');
        EXPECT_TRUE(dialog->saveButton()->isVisible());
        EXPECT_TRUE(dialog->saveReportTo(csv));
        // 3 records change: two plover records and one kestrel record.
        EXPECT_EQ(dialog->recordsChanged(), 3);
        // After Update the Cancel button acts as Close.
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton); // now "Close"
    });
    // The handler is registered before the trigger because the dialog runs modally inside
    // trigger().
    item->trigger();
    expectAllAnswered();

    // Most records first; how each proposal was found; the Dodo has none and cannot be ticked.
    EXPECT_EQ(shown,
              (QStringList{
                  "Little Ringed Plover | Charadrius dubius | 2 | Little Ringed Plover | Thinornis dubius | "
                  "genus moved",
                  "Common Kestrel | Falco tinunculus | 1 | Common Kestrel | Falco tinnunculus | same English name",
                  "Dodo | Raphus cucullatus | 1 |  |  | none",
                  "Grey Heron | Ardea cinerea | 1 | Gray Heron | Ardea cinerea | same scientific name",
              }));
    EXPECT_FALSE(checkableNone);
    // Each accepted pair gets one report line with its record count, in the singular when the
    // count is 1.
    EXPECT_EQ(report,
              (QStringList{"Little Ringed Plover (Charadrius dubius) -> Little Ringed Plover (Thinornis "
                           "dubius): 2 records",
                           "Common Kestrel (Falco tinunculus) -> Common Kestrel (Falco tinnunculus): 1 record"}));

    const QList<QVariantList> expected = {
        {"Little Ringed Plover", "Thinornis dubius", 1},
        {"Little Ringed Plover", "Thinornis dubius", 2},
        {"Grey Heron", "Ardea cinerea", 1},
        {"Mallard", "Anas platyrhynchos", 1},
        {"Common Kestrel", "Falco tinnunculus", 2},
        {"Dodo", "Raphus cucullatus", 2},
    };
    // Only the accepted rows are rewritten: the plover keeps its English name and takes the new
    // Latin one, while the heron and the Dodo stay unchanged.
    EXPECT_EQ(names(), expected);

    QFile saved(csv);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The saved file has a header row, CRLF line ends and one line per accepted pair with its
    // record count.
    EXPECT_EQ(
        QString::fromUtf8(saved.readAll()),
        QString::fromUtf8("\xEF\xBB\xBFOld English name,Old Latin name,New English name,New Latin name,Records\r\n"
                          "Little Ringed Plover,Charadrius dubius,Little Ringed Plover,Thinornis dubius,2\r\n"
                          "Common Kestrel,Falco tinunculus,Common Kestrel,Falco tinnunculus,1\r\n"));
}

TEST_F(UpdateNames, CancelAfterAcceptAllChangesNothing)
{
    const QByteArray before = fileHash();
    const QList<QVariantList> namesBefore = names();
    int ticked = -1;
    whenModal<UpdateNamesDialog>([&ticked](UpdateNamesDialog* dialog) {
        // Accept All ticks every row that has a proposal, 3 here, and still leaves the Dodo
        // unticked.
        QTest::mouseClick(dialog->acceptAllButton(), Qt::LeftButton);
        ticked = 0;
        for (int r = 0; r < dialog->table()->rowCount(); ++r)
            ticked += dialog->table()->item(r, 0)->checkState() == Qt::Checked;
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    program.siteAction("mFUpdateNames")->trigger();
    expectAllAnswered();
    EXPECT_EQ(ticked, 3); // every row with a proposal
    // Cancel after Accept All leaves both the names and every byte of the file unchanged.
    EXPECT_EQ(names(), namesBefore);
    EXPECT_EQ(fileHash(), before);

    // Accept All and Update renames them all at once; a second look finds only the Dodo.
    whenModal<UpdateNamesDialog>([](UpdateNamesDialog* dialog) {
        QTest::mouseClick(dialog->acceptAllButton(), Qt::LeftButton);
        QTest::mouseClick(dialog->updateButton(), Qt::LeftButton);
        // This time Update renames 4 records: two plover records, one kestrel record and one heron
        // record.
        EXPECT_EQ(dialog->recordsChanged(), 4);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    program.siteAction("mFUpdateNames")->trigger();
    expectAllAnswered();
    int rows = -1;
    whenModal<UpdateNamesDialog>([&rows](UpdateNamesDialog* dialog) {
        // Once the others match the current list, only the Dodo row is left.
        rows = dialog->table()->rowCount();
        dialog->reject();
    });
    program.siteAction("mFUpdateNames")->trigger();
    expectAllAnswered();
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(program.files.scalar("select count(*) from BIRDS where f0 = 'Gray Heron'").toInt(), 1);
}

TEST_F(UpdateNames, OffWithoutADataFile)
{
    program.siteAction("mFClose")->trigger();
    // Once the data file is closed, the menu item is disabled.
    EXPECT_FALSE(program.siteAction("mFUpdateNames")->isEnabled());
}

} // namespace
