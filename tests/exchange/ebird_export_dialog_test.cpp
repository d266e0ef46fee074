// The Export to eBird dialog on the offscreen platform: eBird's Record Format for the records
// chosen, the refused ones listed in the closing box, a bad date range refused before any file is
// asked for, and the spreadsheet of every record; the files are read back after.

#include "support/AppWithDataFile.h"
#include "support/ModalAnswers.h"

#include "core/csv/Csv.h"
#include "exchange/EbirdExportDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using exchange::EbirdExportDialog;

namespace {

// Each test gets an app over the data file of `data`, holding three checklist records and four
// bird rows, with slot 1 labelled Location and slot 2 eBird ID but no roles kept.
class EbirdExportDialogTest : public ::testing::Test {
public:
    testsupport::AppWithDataFile data;
    App& app = *data.app;
    // The export target sits beside the data file; nothing in these tests writes it before the
    // dialog does, so the range test can check that it never appears.
    QString out = data.file.filePath(QStringLiteral("upload.csv"));

    void SetUp() override
    {
        app.PutVariable(QStringLiteral("f1-1name"), QStringLiteral("Location"));
        app.PutVariable(QStringLiteral("f1-2name"), QStringLiteral("eBird ID"));
        // Record 1 has a location and two birds, so it is exported. Record 2 has an empty
        // location, so it is refused. Record 3 holds a checklist ID in slot 2, so it is left out
        // unless asked for. Bird counts are in f4.
        data.file.exec(QStringLiteral(
            "INSERT INTO SITLOG (RECNO, f0, f1) VALUES (1, '05/17/19', 'Pond');"
            "INSERT INTO SITLOG (RECNO, f0, f1) VALUES (2, '05/18/19', '');"
            "INSERT INTO SITLOG (RECNO, f0, f1, f2) VALUES (3, '06/01/19', 'Marsh', 'S113251477');"
            "INSERT INTO BIRDS (LINK, f0, f1, f4) VALUES (1, 'American Robin', 'Turdus migratorius', 2);"
            "INSERT INTO BIRDS (LINK, f0, f1, f4) VALUES (1, 'Gray Jay', 'Perisoreus canadensis', 0);"
            "INSERT INTO BIRDS (LINK, f0, f1, f4) VALUES (2, 'American Robin', 'Turdus migratorius', 1);"
            "INSERT INTO BIRDS (LINK, f0, f1, f4) VALUES (3, 'American Robin', 'Turdus migratorius', 1)"));
    }
    // Fails the test if any queued file dialog or message box answer was never used.
    void TearDown() override { testsupport::expectAllAnswered(); }

    // Reads the whole CSV through csv::Reader, one QStringList per row, for comparing with
    // expected columns.
    static QList<QStringList> rows(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        csv::Reader reader(&file);
        QList<QStringList> all;
        QStringList row;
        while (reader.readRow(row))
            all << row;
        return all;
    }
};

TEST_F(EbirdExportDialogTest, WritesTheRecordFormatAndListsTheRefusedRecords)
{
    // The answers are queued before the OK click because the file dialog and the closing box both
    // open inside that click.
    testsupport::whenModal<EbirdExportDialog>([this](EbirdExportDialog* dialog) {
        EXPECT_TRUE(dialog->allOption()->isChecked());
        EXPECT_TRUE(dialog->ebirdOption()->isChecked());
        EXPECT_FALSE(dialog->fromBox()->isEnabled());
        auto file = testsupport::answerFileDialog(out);
        auto box = testsupport::answerMessageBox();
        dialog->okButton()->click();
        EXPECT_TRUE(file->shown);
        // Worked counts: record 1 gives one checklist with its 2 birds, record 3 is left out for
        // its ID, and record 2 is refused. Since no roles were kept, the text names the labels as
        // the source of the fields.
        EXPECT_EQ(box->text, QStringLiteral("1 checklist with 2 birds was written to %1. 1 record that holds an eBird "
                                            "checklist ID was left out. 1 record was refused: The fields were "
                                            "guessed from their labels; File > Exchange Fields sets them.")
                                 .arg(QDir::toNativeSeparators(out)));
        EXPECT_EQ(box->detail, QStringLiteral("05/18/19: no location"));
    });
    exchange::showEbirdExport(app, nullptr);

    // Two rows, one per bird of record 1. Row 0 splits the scientific name into genus and species
    // and widens the year, so 05/17/19 becomes 05/17/2019. Row 1 is the Gray Jay, whose count 0 is
    // written as X. Column 12 holds the protocol, Historical.
    const QList<QStringList> got = rows(out);
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got.at(0).mid(0, 9),
              (QStringList{"American Robin", "Turdus", "migratorius", "2", "", "Pond", "", "", "05/17/2019"}));
    EXPECT_EQ(got.at(1).at(3), QStringLiteral("X"));
    EXPECT_EQ(got.at(1).at(12), QStringLiteral("Historical"));
}

TEST_F(EbirdExportDialogTest, ADateRangeThatDoesNotReadAsksAgainAndWritesNothing)
{
    testsupport::whenModal<EbirdExportDialog>([](EbirdExportDialog* dialog) {
        dialog->rangeOption()->setChecked(true);
        EXPECT_TRUE(dialog->fromBox()->isEnabled());
        dialog->fromBox()->setText(QStringLiteral("06/01/2019"));
        // The last day comes before the first, so the range is refused just as an unreadable one
        // would be.
        dialog->toBox()->setText(QStringLiteral("05/01/2019")); // before the first day
        auto box = testsupport::answerMessageBox();
        dialog->okButton()->click();
        EXPECT_EQ(box->text, QStringLiteral("Type the first and the last day of the dates to export, as 05/17/2019."));
        // The dialog stays open after the box, so the lambda cancels it itself, and no file dialog
        // was asked for.
        EXPECT_TRUE(dialog->isVisible());
        dialog->cancelButton()->click();
    });
    exchange::showEbirdExport(app, nullptr);
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST_F(EbirdExportDialogTest, TheSpreadsheetHoldsEveryRecordUnderTheFieldLabels)
{
    testsupport::whenModal<EbirdExportDialog>([this](EbirdExportDialog* dialog) {
        dialog->sheetOption()->setChecked(true);
        testsupport::answerFileDialog(out);
        auto box = testsupport::answerMessageBox();
        dialog->okButton()->click();
        // Four rows are the four bird rows. The file also has a header, hence five lines read
        // back.
        EXPECT_EQ(box->text, QStringLiteral("4 rows were written to %1.").arg(QDir::toNativeSeparators(out)));
    });
    exchange::showEbirdExport(app, nullptr);
    const QList<QStringList> got = rows(out);
    ASSERT_EQ(got.size(), 5);
    EXPECT_EQ(got.at(0).mid(0, 3), (QStringList{"Date", "Location", "eBird ID"}));
    EXPECT_EQ(got.at(0).at(9), QStringLiteral("English"));
    // The spreadsheet keeps record 3 despite its ID and writes the date as stored, with a
    // two-digit year.
    EXPECT_EQ(got.at(4).mid(0, 3), (QStringList{"06/01/19", "Marsh", "S113251477"}));
}

} // namespace
