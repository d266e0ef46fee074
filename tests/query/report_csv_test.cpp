// Export CSV of the Query Report window: the whole result (also past 32,767 records) with a header
// of the field names, UTF-8 with a byte order mark, read back with the program's own CSV reader;
// Cancel in the Save dialog writes nothing, and a destination that cannot be written gets a
// sentence and no file.

#include "QueryTestKit.h"

#include "core/csv/Csv.h"
#include "core/engine/Database.h"
#include "query/ReportWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QScrollBar>

using namespace querytest;

namespace {

// Fixture for the Export CSV tests. Each test opens a report over a recordset, queues answers for
// the modal dialogs, triggers the command and reads the written file back.
class ReportCsvTest : public ::testing::Test {
public:
    testsupport::AppWithDataFile data;
    App& app = *data.app;
    std::unique_ptr<ReportWindow> window;
    // The tests answer the Save dialog with "report", which has no suffix, so this is the path
    // they expect once .csv has been added.
    QString csvPath = data.file.filePath(QStringLiteral("report.csv"));

    // Checks that every queued dialog answer was used, then destroys the window before resetting
    // the recordset it was loaded from.
    void TearDown() override
    {
        testsupport::expectAllAnswered();
        window.reset();
        app.ReportRs.reset();
    }

    // The recordset goes into app.ReportRs before the window is built, because the window is given
    // only the app.
    void open(const QString& statement)
    {
        app.ReportRs = app.DataDb->OpenRecordset(statement);
        window = std::make_unique<ReportWindow>(app);
        window->load();
        window->show();
    }

    // Reads the file row by row with the program's csv::Reader. A reader error fails the test, but
    // the rows read so far are still returned. hadBom is optional and receives whether the file
    // began with a byte order mark.
    QList<QStringList> readBack(const QString& path, bool* hadBom = nullptr)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        csv::Reader reader(&file);
        QList<QStringList> rows;
        QStringList row;
        while (reader.readRow(row))
            rows << row;
        EXPECT_TRUE(reader.errorString().isEmpty()) << reader.errorString().toStdString();
        if (hadBom)
            *hadBom = reader.hadByteOrderMark();
        return rows;
    }
};

TEST_F(ReportCsvTest, ExportCsvStandsBeforePrintInTheFileMenu)
{
    open(QStringLiteral("select 1 as one"));
    QStringList names;
    for (QAction* action : window->findChild<QMenu*>(QStringLiteral("mFile"))->actions())
        names << action->objectName();
    EXPECT_LT(names.indexOf(QStringLiteral("mFCsv")), names.indexOf(QStringLiteral("mFPrint")));
    // indexOf gives -1 for a missing action, so the ordering check above would pass without mFCsv;
    // this line rules that out.
    EXPECT_GE(names.indexOf(QStringLiteral("mFCsv")), 0);
    EXPECT_EQ(window->action(QStringLiteral("mFCsv"))->text(), QStringLiteral("Export &CSV..."));
}

TEST_F(ReportCsvTest, WritesEveryRecordPastTheScrollBarsLimitWithAHeaderAndAMark)
{
    // 40,000 is more than 32,767, so the export must go beyond what the grid's scroll bar can
    // reach.
    constexpr int kBirds = 40000;
    // Writes one site record and kBirds birds linked to it, numbered with five digits. Only bird 7
    // gets a note, which holds quotes and a CR LF that the CSV must quote; every other note is
    // null and comes back as an empty field.
    data.file.exec(QStringLiteral("INSERT INTO SITLOG (RECNO, f0, f1) VALUES (1, '05/17/19', 'Cape May Point, NJ');"
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                  "INSERT INTO BIRDS (LINK, f0, f4, f5) SELECT 1, printf('Kōkako %05d', i), i * 0.5, "
                                  "CASE WHEN i = 7 THEN 'said \"hi\"' || char(13, 10) || 'twice' END FROM n")
                       .arg(kBirds));
    open(QStringLiteral("select BIRDS.f0 as Bird, BIRDS.f4 as Number, BIRDS.f5 as Note, SITLOG.f1 as Place "
                        "from BIRDS, SITLOG where BIRDS.LINK = SITLOG.RECNO order by BIRDS.RECNO"));
    // Remembers the last visible cell of the first column, to show afterwards that exporting did
    // not move the grid.
    const QString lastShown = window->cell(0, ReportWindow::kGridRows - 1)->text();

    // Any modal window other than the answered file dialog and message box fails the test.
    NoModalExpected guard(NoModalExpected::FileDialogs::AnsweredByTest);
    auto dialog = testsupport::answerFileDialog(QDir::toNativeSeparators(data.file.filePath(QStringLiteral("report"))));
    auto done = answerMessageBox();
    // The answers must be queued before the trigger, because the command runs its dialogs modally.
    window->action(QStringLiteral("mFCsv"))->trigger();

    EXPECT_EQ(dialog->title, QStringLiteral("Export CSV"));
    EXPECT_EQ(dialog->acceptMode, QFileDialog::AcceptSave);
    // The count is formatted by the locale, for example "40,000" in English.
    EXPECT_EQ(done->text, QStringLiteral("%1 records were written to %2.")
                              .arg(QLocale().toString(kBirds), QDir::toNativeSeparators(csvPath)));

    bool hadBom = false;
    const QList<QStringList> rows = readBack(csvPath, &hadBom); // the suffix .csv was added
    EXPECT_TRUE(hadBom);
    ASSERT_EQ(rows.size(), kBirds + 1);
    EXPECT_EQ(rows.at(0), (QStringList{"Bird", "Number", "Note", "Place"}));
    // f4 is i * 0.5: bird 1 gives 0.5, bird 7 gives 3.5, and bird 40000 gives "20000", with no
    // decimal part.
    EXPECT_EQ(rows.at(1), (QStringList{"Kōkako 00001", "0.5", "", "Cape May Point, NJ"}));
    EXPECT_EQ(rows.at(7), (QStringList{"Kōkako 00007", "3.5", "said \"hi\"\r\ntwice", "Cape May Point, NJ"}));
    EXPECT_EQ(rows.at(kBirds),
              (QStringList{QStringLiteral("Kōkako %1").arg(kBirds), "20000", "", "Cape May Point, NJ"}));
    // No temporary file is left beside it, and the window still shows the record it showed.
    EXPECT_EQ(QDir(data.file.filePath(QString())).entryList({QStringLiteral("*.csv*")}, QDir::Files),
              QStringList{QStringLiteral("report.csv")});
    // The grid still shows the same last cell after the export.
    EXPECT_EQ(window->cell(0, ReportWindow::kGridRows - 1)->text(), lastShown);
}

// Dates go out as the grid shows them, in the form the file keeps dates, not as the engine's values.
TEST_F(ReportCsvTest, DateValuesAreWrittenAsTheGridShowsThem)
{
    // Sorting by CDate puts 12/31/99 before 02/29/24, so "99" is read as the earlier year. Adding
    // one day gives 01/01/00 and, in the leap year, 03/01/24.
    data.file.exec(QStringLiteral("INSERT INTO SITLOG (f0) VALUES ('02/29/24');"
                                  "INSERT INTO SITLOG (f0) VALUES ('12/31/99')"));
    open(QStringLiteral("select CDate(f0) AS d, CDate(f0) + 1 AS [next] from SITLOG order by CDate(f0)"));

    NoModalExpected guard(NoModalExpected::FileDialogs::AnsweredByTest);
    auto dialog = testsupport::answerFileDialog(QDir::toNativeSeparators(data.file.filePath(QStringLiteral("report"))));
    auto done = answerMessageBox();
    window->action(QStringLiteral("mFCsv"))->trigger();

    const QList<QStringList> rows = readBack(csvPath);
    // The header row plus two records.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(1), (QStringList{"12/31/99", "01/01/00"}));
    EXPECT_EQ(rows.at(2), (QStringList{"02/29/24", "03/01/24"}));
}

TEST_F(ReportCsvTest, CancelInTheSaveDialogLeavesTheFileAsItWas)
{
    open(QStringLiteral("select 1 as one"));
    QFile old(csvPath);
    // Writes "kept" in advance, so the test can tell whether Cancel overwrote the file.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("kept");
    old.close();

    NoModalExpected guard(NoModalExpected::FileDialogs::AnsweredByTest);
    // This test cancels the Save dialog by answering it with an empty name.
    testsupport::answerFileDialog(QString());
    window->action(QStringLiteral("mFCsv"))->trigger();

    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("kept"));
}

TEST_F(ReportCsvTest, ADestinationThatCannotBeWrittenGetsASentenceAndNoFile)
{
    open(QStringLiteral("select 1 as one"));
    // The folder is removed after it was chosen, as a drive taken away would be.
    const QString folder = data.file.filePath(QStringLiteral("gone"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/out.csv");

    NoModalExpected guard(NoModalExpected::FileDialogs::AnsweredByTest);
    // The file is chosen while its folder still exists; the folder is removed just before the
    // dialog is accepted.
    testsupport::whenModal<QFileDialog>([path, folder](QFileDialog* dialog) {
        dialog->selectFile(path);
        QDir(folder).removeRecursively();
        static_cast<QDialog*>(dialog)->accept();
    });
    auto error = answerMessageBox();
    window->action(QStringLiteral("mFCsv"))->trigger();

    EXPECT_EQ(error->title, QStringLiteral("Export CSV"));
    // Only the start, with the native path, and the advice at the end are fixed. The reason in
    // between varies, so it is printed if the check fails.
    EXPECT_TRUE(error->text.startsWith(QDir::toNativeSeparators(path) + QStringLiteral(" could not be written: ")))
        << error->text.toStdString();
    EXPECT_TRUE(error->text.endsWith(
        QStringLiteral("Nothing was written; choose another folder, or free some space on the disk.")));
    // The failed write leaves no partial file behind.
    EXPECT_FALSE(QFileInfo::exists(path));
}

} // namespace
