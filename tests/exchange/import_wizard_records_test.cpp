// The Import Records wizard driven through the site window's File menu on the offscreen platform;
// each test checks the data file afterwards.
#include "../records/WindowTestKit.h"
#include "ZipTestKit.h"
#include "exchange/FormImportRecords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

using namespace windowtest;

namespace {

// The columns of an eBird download that these tests use. Count is column 4, which is how the error
// message below names it.
const QString kHeader = QStringLiteral(
    "Submission ID,Common Name,Scientific Name,Count,State/Province,Location,Date,Time,Checklist Comments");

// Writes the lines as CRLF-ended UTF-8 text in the program's folder and returns the path.
QString writeFile(const Program& program, const QString& name, const QStringList& lines)
{
    const QString path = program.folder + QLatin1Char('/') + name;
    QFile out(path);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    out.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    return path;
}

// Command1(1) is used as Next, Import and Close; Command1(2) is used as Cancel.
QPushButton* button(FormImportRecords* wizard, int i)
{
    return wizard->findChild<QPushButton*>(QStringLiteral("Command1(%1)").arg(i));
}

// Types the path and presses Next. Which page follows depends on the file: names, columns,
// duplicates or summary.
void chooseFile(FormImportRecords* wizard, const QString& path)
{
    wizard->findChild<QLineEdit*>(QStringLiteral("txtFile"))->setText(path);
    button(wizard, 1)->click();
}

// Runs the menu item with `drive` answering the wizard.
void runWizard(Program& program, std::function<void(FormImportRecords*)> drive)
{
    // Set by the handler, so the EXPECT below fails if the wizard never showed.
    auto done = std::make_shared<bool>(false);
    whenModal<FormImportRecords>([drive, done](FormImportRecords* wizard) {
        drive(wizard);
        *done = true;
        // When `drive` has already closed the wizard, as Close on the report page does, no second
        // reject is sent.
        if (wizard->isVisible())
            wizard->reject();
    });
    // The ASSERT leaves runWizard at once if the menu item is disabled, so trigger() is not
    // reached.
    ASSERT_TRUE(program.siteAction("mFImportRecords")->isEnabled());
    program.siteAction("mFImportRecords")->trigger();
    EXPECT_TRUE(*done);
}

} // namespace

TEST(ImportRecordsWizard, DownloadWithAnUnmatchedNameIsImportedAndTheReportSaved)
{
    Program program;
    program.openQuietly(program.files.path());
    // An empty log starts in NoData; the import should move it to Data.
    ASSERT_EQ(program.app->AppState, ProgramState::NoData);
    // Two checklists: S10 with two rows and S11 with one. Pink Robin carries the count X. The spuh
    // row has no time and no comment.
    const QString path = writeFile(
        program, QStringLiteral("MyEBirdData.csv"),
        {kHeader, QStringLiteral("S10,Mallard,Anas platyrhynchos,3,US-NC,Pond,2021-05-03,07:15 AM,calm"),
         QStringLiteral("S10,Pink Robin,Petroica rodinogaster,X,US-NC,Pond,2021-05-03,07:15 AM,calm"),
         QStringLiteral("S11,swift sp.,Apodidae sp.,2,US-NC,Field,2021-05-04,,")});
    const QString reportPath = program.folder + QStringLiteral("/report.csv");

    runWizard(program, [&](FormImportRecords* wizard) {
        chooseFile(wizard, path);
        ASSERT_EQ(wizard->currentPage(), FormImportRecords::NamesPage);
        auto* grid = wizard->findChild<QTableWidget*>(QStringLiteral("grdNames"));
        // Two rows: Pink Robin, which has no match, and the spuh, which is not one species.
        ASSERT_EQ(grid->rowCount(), 2);
        EXPECT_TRUE(grid->item(0, 0)->text().contains(QStringLiteral("Pink Robin")));
        EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("3"));
        EXPECT_EQ(grid->item(1, 2)->text(), QStringLiteral("not one species"));
        // Pink Robin becomes the reference's Robin; the spuh is kept as given.
        auto* robin = wizard->findChild<QComboBox*>(QStringLiteral("cboName(0)"));
        // Typing a reference name maps Pink Robin to Robin.
        robin->setEditText(QStringLiteral("Robin"));
        // A spuh is kept as given unless the user picks something else.
        EXPECT_EQ(wizard->findChild<QComboBox*>(QStringLiteral("cboName(1)"))->currentText(),
                  FormImportRecords::kKeepEntry);
        button(wizard, 1)->click();
        ASSERT_EQ(wizard->currentPage(), FormImportRecords::SummaryPage);
        const QString summary = wizard->findChild<QTextBrowser*>(QStringLiteral("txtSummary"))->toPlainText();
        // Two checklists and three rows, as written above.
        EXPECT_TRUE(summary.contains(QStringLiteral("Checklists: 2, rows: 3"))) << summary.toStdString();
        button(wizard, 1)->click(); // Import
        ASSERT_EQ(wizard->currentPage(), FormImportRecords::ReportPage);
        // 5 is 2 sites plus 3 bird records.
        EXPECT_EQ(wizard->recordsAdded(), 5);
        // The answer is set before the click, because the save dialog opens modally inside the
        // click.
        answerFileDialog(reportPath);
        wizard->findChild<QPushButton*>(QStringLiteral("cmdSaveReport"))->click();
        button(wizard, 1)->click(); // Close
    });

    EXPECT_EQ(program.files.count(QStringLiteral("SITLOG")), 2);
    const auto birds = program.files.query(QStringLiteral("SELECT f0, f1, f4 FROM BIRDS ORDER BY RECNO"));
    ASSERT_EQ(birds.size(), 3);
    EXPECT_EQ(birds[1][0].toString(), QStringLiteral("Robin"));
    EXPECT_EQ(birds[1][1].toString(), QStringLiteral("Erithacus rubecula"));
    // A count of X is stored as 0.
    EXPECT_EQ(birds[1][2].toDouble(), 0.0);
    EXPECT_EQ(birds[2][0].toString(), QStringLiteral("swift sp."));
    EXPECT_EQ(program.app->AppState, ProgramState::Data);
    QFile report(reportPath);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Bird records added,,,3"))) << text.toStdString();

    // The same file again: its checklists are held, nothing is added, and the Robin choice stood.
    runWizard(program, [&](FormImportRecords* wizard) {
        chooseFile(wizard, path);
        // The Robin choice was remembered, so only the spuh is asked about again.
        ASSERT_EQ(wizard->currentPage(), FormImportRecords::NamesPage); // only the spuh, kept as given before
        EXPECT_EQ(wizard->findChild<QTableWidget*>(QStringLiteral("grdNames"))->rowCount(), 1);
        button(wizard, 1)->click();
        ASSERT_EQ(wizard->currentPage(), FormImportRecords::DuplicatesPage);
        EXPECT_TRUE(
            wizard->findChild<QLabel*>(QStringLiteral("lblHeld"))->text().startsWith(QStringLiteral("2 checklist")));
        // Next from the duplicates page to the summary; the next click imports.
        button(wizard, 1)->click();
        button(wizard, 1)->click(); // Import
        ASSERT_EQ(wizard->currentPage(), FormImportRecords::ReportPage);
        EXPECT_EQ(wizard->recordsAdded(), 0);
        button(wizard, 1)->click();
    });
    // Held checklists add neither sites nor birds.
    EXPECT_EQ(program.files.count(QStringLiteral("SITLOG")), 2);
    EXPECT_EQ(program.files.count(QStringLiteral("BIRDS")), 3);
}

TEST(ImportRecordsWizard, BadInputIsNamedAndNothingIsWritten)
{
    Program program;
    program.openQuietly(program.files.path());
    // The second row's count "lots" is not a number.
    const QString path = writeFile(program, QStringLiteral("bad.csv"),
                                   {kHeader, QStringLiteral("S1,Mallard,Anas platyrhynchos,3,US-NC,Pond,2021-05-03,,"),
                                    QStringLiteral("S1,Robin,Erithacus rubecula,lots,US-NC,Pond,2021-05-03,,")});
    // Closed so the bytes on disk can be taken, then opened again. The same bytes at the end show
    // that nothing was written.
    program.site->closeDataFile();
    const QByteArray before = testsupport::TempDataFile::bytes(program.files.path());
    program.openQuietly(program.files.path());

    runWizard(program, [&](FormImportRecords* wizard) {
        // Set up before the click, because the message box shows modally while the file is read.
        auto box = answerMessageBox();
        chooseFile(wizard, path);
        EXPECT_EQ(box->text,
                  QStringLiteral("Line 3, column 4 (\"Count\"): \"lots\" is not a number of birds (a number from 0 to "
                                 "1,000,000,000, or X). Nothing was imported."));
        // A file that fails to read keeps the wizard on the file page.
        EXPECT_EQ(wizard->currentPage(), FormImportRecords::FilePage);
        button(wizard, 2)->click(); // Cancel
    });
    program.site->closeDataFile();
    EXPECT_EQ(testsupport::TempDataFile::bytes(program.files.path()), before);
}

TEST(ImportRecordsWizard, TheFileIsReadUnderAProgressWhoseCancelStaysOnTheFilePage)
{
    Program program;
    program.openQuietly(program.files.path());
    QStringList lines{kHeader};
    // 3000 distinct IDs give 3000 checklists of one row each, which is enough to bring up the
    // reading progress box.
    for (int n = 0; n < 3000; ++n)
        lines << QStringLiteral("S%1,Mallard,Anas platyrhynchos,3,US-NC,Pond %1,2021-05-03,07:15 AM,calm").arg(n);
    const QString path = writeFile(program, QStringLiteral("MyEBirdData.csv"), lines);

    runWizard(program, [&](FormImportRecords* wizard) {
        // Cancel pressed as soon as the progress box of the reading exists.
        bool cancelled = false;
        // A zero-interval timer fires from the event loop the progress box keeps running while the
        // file is read. On the first tick that finds the box, it cancels it.
        QTimer press;
        QObject::connect(&press, &QTimer::timeout, [&] {
            if (auto* box = wizard->findChild<QProgressDialog*>(QStringLiteral("FormImportProgress"))) {
                box->cancel();
                cancelled = true;
            }
        });
        press.start(0);
        chooseFile(wizard, path);
        // Stopped so the second read is not cancelled too.
        press.stop();
        EXPECT_TRUE(cancelled);
        // A cancelled read stays on the file page, like a failed one.
        EXPECT_EQ(wizard->currentPage(), FormImportRecords::FilePage);

        // Read to its end, the same file goes on to the summary.
        button(wizard, 1)->click();
        ASSERT_EQ(wizard->currentPage(), FormImportRecords::SummaryPage);
        const QString summary = wizard->findChild<QTextBrowser*>(QStringLiteral("txtSummary"))->toPlainText();
        EXPECT_TRUE(summary.contains(QStringLiteral("Checklists: 3000, rows: 3000"))) << summary.toStdString();
        button(wizard, 2)->click(); // Cancel
    });
    EXPECT_EQ(program.files.count(QStringLiteral("SITLOG")), 0);
}

TEST(ImportRecordsWizard, AnArchiveOfSeveralCsvFilesAsksWhichOneToImport)
{
    Program program;
    program.openQuietly(program.files.path());
    // Builds the bytes of a CSV with one Mallard row per ID, in the same CRLF form that writeFile
    // uses.
    const auto rows = [](const QStringList& ids) {
        QStringList lines{kHeader};
        for (const QString& id : ids)
            lines << QStringLiteral("%1,Mallard,Anas platyrhynchos,3,US-NC,Pond %1,2021-05-03,07:15 AM,").arg(id);
        return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    };
    // Two CSV entries, one of them in a subfolder, so the wizard has to ask which one to use.
    const QString path = ziptest::makeZip(program.folder + QStringLiteral("/sheets.zip"),
                                          {{"a.csv", rows({"S1"})}, {"more/b.csv", rows({"S2", "S3"})}});

    runWizard(program, [&](FormImportRecords* wizard) {
        QStringList offered;
        // The entry picker is a QInputDialog named dlgZipEntry. The handler records what it offers
        // and picks more/b.csv.
        whenModal<QInputDialog>([&offered](QInputDialog* dialog) {
            EXPECT_EQ(dialog->objectName(), QStringLiteral("dlgZipEntry"));
            offered = dialog->comboBoxItems();
            dialog->setTextValue(QStringLiteral("more/b.csv"));
            dialog->accept();
        });
        // The name typed, Enter goes on as Next does.
        auto* fileBox = wizard->findChild<QLineEdit*>(QStringLiteral("txtFile"));
        fileBox->setText(path);
        // Return in the file box goes on as Next does.
        QTest::keyClick(fileBox, Qt::Key_Return);
        EXPECT_EQ(offered, (QStringList{"a.csv", "more/b.csv"}));
        ASSERT_EQ(wizard->currentPage(), FormImportRecords::SummaryPage);
        const QString summary = wizard->findChild<QTextBrowser*>(QStringLiteral("txtSummary"))->toPlainText();
        // The summary names both the entry and the archive it came from.
        EXPECT_TRUE(summary.startsWith(QStringLiteral("File: more/b.csv in sheets.zip"))) << summary.toStdString();
        button(wizard, 1)->click(); // Import
        ASSERT_EQ(wizard->currentPage(), FormImportRecords::ReportPage);
        button(wizard, 1)->click();
    });
    // b.csv holds S2 and S3, so two sites.
    EXPECT_EQ(program.files.count(QStringLiteral("SITLOG")), 2);
}

TEST(ImportRecordsWizard, GenericColumnsAreMappedOnceAndRemembered)
{
    Program program;
    program.openQuietly(program.files.path());
    // A header that matches no known format, so the columns page is shown.
    const QStringList header{QStringLiteral("Species,Day,Place,N")};
    const QString first = writeFile(program, QStringLiteral("sheet1.csv"),
                                    header + QStringList{QStringLiteral("Mallard,5/3/2021,Pond,2")});
    const QString second = writeFile(program, QStringLiteral("sheet2.csv"),
                                     header + QStringList{QStringLiteral("Robin,5/9/2021,Wood,1")});

    runWizard(program, [&](FormImportRecords* wizard) {
        chooseFile(wizard, first);
        ASSERT_EQ(wizard->currentPage(), FormImportRecords::ColumnsPage);
        auto combo = [wizard](const char* name) { return wizard->findChild<QComboBox*>(QLatin1String(name)); };
        // Next without a date column is refused.
        auto box = answerMessageBox();
        button(wizard, 1)->click();
        EXPECT_EQ(box->text, QStringLiteral("Choose the column that holds the date."));
        // cboSite(0) is the date and is required. cboSite(1) goes to site field f1. cboBird(0) is
        // the name and cboBird(4) is the count, which lands in BIRDS.f4.
        combo("cboSite(0)")->setCurrentText(QStringLiteral("Day"));
        combo("cboSite(1)")->setCurrentText(QStringLiteral("Place"));
        combo("cboBird(0)")->setCurrentText(QStringLiteral("Species"));
        combo("cboBird(4)")->setCurrentText(QStringLiteral("N"));
        button(wizard, 1)->click();
        ASSERT_EQ(wizard->currentPage(), FormImportRecords::SummaryPage);
        button(wizard, 1)->click();
        // 1 site plus 1 bird.
        EXPECT_EQ(wizard->recordsAdded(), 2);
        button(wizard, 1)->click();
    });
    runWizard(program, [&](FormImportRecords* wizard) {
        chooseFile(wizard, second);
        ASSERT_EQ(wizard->currentPage(), FormImportRecords::ColumnsPage);
        // The mapping made for this header is offered again for a file with the same header.
        EXPECT_EQ(wizard->findChild<QComboBox*>(QStringLiteral("cboSite(0)"))->currentText(), QStringLiteral("Day"));
        EXPECT_EQ(wizard->findChild<QComboBox*>(QStringLiteral("cboBird(4)"))->currentText(), QStringLiteral("N"));
        // The first Next accepts the remembered mapping; the second one imports.
        button(wizard, 1)->click();
        button(wizard, 1)->click();
        EXPECT_EQ(wizard->recordsAdded(), 2);
        button(wizard, 1)->click();
    });
    const auto rows = program.files.query(QStringLiteral(
        "SELECT s.f0, s.f1, b.f0, b.f4 FROM SITLOG s JOIN BIRDS b ON b.LINK = s.RECNO ORDER BY b.RECNO"));
    ASSERT_EQ(rows.size(), 2);
    // The day 5/9/2021 is stored as 05/09/21.
    EXPECT_EQ(rows[1][0].toString(), QStringLiteral("05/09/21"));
    EXPECT_EQ(rows[1][1].toString(), QStringLiteral("Wood"));
    EXPECT_EQ(rows[1][2].toString(), QStringLiteral("Robin"));
    EXPECT_EQ(rows[1][3].toDouble(), 1.0);
}

TEST(ImportRecordsWizard, PossibleDuplicatesAreLeftOutUnlessTicked)
{
    Program program;
    program.openQuietly(program.files.path());
    // Record Format: no checklist IDs, so outings are compared by date, location and time.
    const QString path = writeFile(
        program, QStringLiteral("upload.csv"),
        {QStringLiteral("Mallard,Anas,platyrhynchos,2,,Pond,,,05/03/2021,07:30,NC,US,Traveling,1,30,Y,,,"),
         QStringLiteral("Robin,Erithacus,rubecula,1,,Wood,,,05/04/2021,08:00,NC,US,Traveling,1,30,Y,,,")});
    // Run with false, the first import finds no duplicates and goes straight to the summary. Run
    // with true, the second import finds both outings already present and ticks only the first.
    auto importOnce = [&](bool tickFirst) {
        runWizard(program, [&](FormImportRecords* wizard) {
            chooseFile(wizard, path);
            if (tickFirst) {
                ASSERT_EQ(wizard->currentPage(), FormImportRecords::DuplicatesPage);
                auto* list = wizard->findChild<QListWidget*>(QStringLiteral("lstDuplicates"));
                ASSERT_EQ(list->count(), 2);
                EXPECT_TRUE(list->item(0)->text().contains(QStringLiteral("05/03/21")))
                    << list->item(0)->text().toStdString();
                // On this page, for this file, the add-missing box is expected to be disabled.
                EXPECT_FALSE(wizard->findChild<QCheckBox*>(QStringLiteral("chkAddMissing"))->isEnabled());
                // A ticked outing is imported again, and unticked ones are left out.
                list->item(0)->setCheckState(Qt::Checked);
                button(wizard, 1)->click();
            }
            ASSERT_EQ(wizard->currentPage(), FormImportRecords::SummaryPage);
            button(wizard, 1)->click();
            ASSERT_EQ(wizard->currentPage(), FormImportRecords::ReportPage);
            button(wizard, 1)->click();
        });
    };
    importOnce(false);
    EXPECT_EQ(program.files.count(QStringLiteral("SITLOG")), 2);
    importOnce(true);
    // Only the ticked outing came in a second time.
    EXPECT_EQ(program.files.count(QStringLiteral("SITLOG")), 3);
    // Birds: 2 from the first import plus 1 from the re-imported outing.
    EXPECT_EQ(program.files.count(QStringLiteral("BIRDS")), 3);
    // The ticked outing's date now appears on two sites.
    EXPECT_EQ(program.files.scalar(QStringLiteral("SELECT count(*) FROM SITLOG WHERE f0 = '05/03/21'")).toInt(), 2);
}

TEST(ImportRecordsWizard, EveryCutIsNamedAndCountedAlikeBeforeAndAfterTheImport)
{
    Program program;
    program.openQuietly(program.files.path());
    // The file's location goes into the site field labelled so, which holds 40 characters.
    program.app->PutVariable(settings::SlotKeys::site().name(1), QStringLiteral("Location"));
    const QString english = QStringLiteral("Very long-named Hybrid Duck of the Southern Marshes");
    const QString latin = QStringLiteral("Anas platyrhynchos x Dendrocygna autumnalis hyb.");
    const QString place = QStringLiteral("Jordan Lake State Recreation Area at Ebenezer Church boat ramp");
    const QString path = writeFile(
        program, QStringLiteral("long.csv"),
        {kHeader, QStringLiteral("S20,Mallard,Anas platyrhynchos,3,US-NC,%1,2021-05-03,07:15 AM,").arg(place),
         QStringLiteral("S20,%1,%2,1,US-NC,%3,2021-05-03,07:15 AM,").arg(english, latin, place)});
    // The expected wording of a cut: the first 40 characters kept and the rest named as lost.
    const QString englishCut = QStringLiteral("\"%1\" loses \"%2\"").arg(english.left(40), english.mid(40));
    const QString latinCut = QStringLiteral("\"%1\" loses \"%2\"").arg(latin.left(40), latin.mid(40));
    const QString placeCut = QStringLiteral("\"%1\" loses \"%2\"").arg(place.left(40), place.mid(40));

    runWizard(program, [&](FormImportRecords* wizard) {
        chooseFile(wizard, path);
        ASSERT_EQ(wizard->currentPage(), FormImportRecords::NamesPage);
        auto* grid = wizard->findChild<QTableWidget*>(QStringLiteral("grdNames"));
        ASSERT_EQ(grid->rowCount(), 1);
        // Keeping the name as given cuts both its parts, and the page says so before anything is done.
        const QString note = grid->item(0, 2)->text();
        EXPECT_TRUE(note.contains(QStringLiteral("English name is cut to 40 characters: ") + englishCut))
            << note.toStdString();
        EXPECT_TRUE(note.contains(QStringLiteral("Latin name is cut to 40 characters: ") + latinCut))
            << note.toStdString();
        button(wizard, 1)->click();
        ASSERT_EQ(wizard->currentPage(), FormImportRecords::SummaryPage);
        const QString summary = wizard->findChild<QTextBrowser*>(QStringLiteral("txtSummary"))->toPlainText();
        // Three cuts: the place, the English name and the Latin name. Both rows share checklist
        // S20, so the place is cut only once.
        EXPECT_TRUE(summary.contains(QStringLiteral("Texts cut to fit their field: 3"))) << summary.toStdString();
        button(wizard, 1)->click(); // Import
        ASSERT_EQ(wizard->currentPage(), FormImportRecords::ReportPage);
        const QString report = wizard->findChild<QTextBrowser*>(QStringLiteral("txtReport"))->toPlainText();
        EXPECT_TRUE(report.contains(QStringLiteral("Texts cut: 3"))) << report.toStdString();
        for (const QString& cut : {placeCut, englishCut, latinCut}) {
            EXPECT_TRUE(summary.contains(cut)) << cut.toStdString();
            EXPECT_TRUE(report.contains(cut)) << cut.toStdString();
        }
        button(wizard, 1)->click();
    });
    // The bird was stored under the first 40 characters of its English name.
    EXPECT_EQ(
        program.files.scalar(QStringLiteral("select count(*) from BIRDS where f0 = ?"), {english.left(40)}).toInt(), 1);

    // The same file again adds nothing, and so cuts nothing.
    runWizard(program, [&](FormImportRecords* wizard) {
        chooseFile(wizard, path);
        // Whether the names page comes up again depends on what was remembered from the first run,
        // so it is passed only if it is shown.
        if (wizard->currentPage() == FormImportRecords::NamesPage)
            button(wizard, 1)->click();
        ASSERT_EQ(wizard->currentPage(), FormImportRecords::DuplicatesPage);
        button(wizard, 1)->click();
        ASSERT_EQ(wizard->currentPage(), FormImportRecords::SummaryPage);
        const QString summary = wizard->findChild<QTextBrowser*>(QStringLiteral("txtSummary"))->toPlainText();
        EXPECT_TRUE(summary.contains(QStringLiteral("Texts cut to fit their field: 0"))) << summary.toStdString();
        button(wizard, 1)->click(); // Import
        ASSERT_EQ(wizard->currentPage(), FormImportRecords::ReportPage);
        const QString report = wizard->findChild<QTextBrowser*>(QStringLiteral("txtReport"))->toPlainText();
        EXPECT_TRUE(report.contains(QStringLiteral("Texts cut: 0"))) << report.toStdString();
        button(wizard, 1)->click();
    });
}

// A sheet saved by a spreadsheet that writes decimal commas separates its fields with semicolons:
// the columns page finds and shows the separator, another choice reads the columns anew, and the
// import's report is still saved with commas.
TEST(ImportRecordsWizard, SemicolonSeparatedSheetIsReadThroughTheColumnsPage)
{
    Program program;
    program.openQuietly(program.files.path());
    const QString path = writeFile(program, QStringLiteral("Beobachtungen.csv"),
                                   {QStringLiteral("Art;Datum;Ort;Anzahl;Entfernung (km)"),
                                    QStringLiteral("Mallard;2021-05-03;\"Teich, Nordufer\";2;2,5"),
                                    QStringLiteral("Robin;2021-05-04;Wald;1;0,8")});
    const QString reportPath = program.folder + QStringLiteral("/report.csv");

    runWizard(program, [&](FormImportRecords* wizard) {
        chooseFile(wizard, path);
        ASSERT_EQ(wizard->currentPage(), FormImportRecords::ColumnsPage);
        auto combo = [wizard](const QString& name) { return wizard->findChild<QComboBox*>(name); };
        QComboBox* separator = combo(QStringLiteral("cboSeparator"));
        ASSERT_NE(separator, nullptr);
        EXPECT_EQ(separator->currentText(), QStringLiteral("Semicolon"));
        // The (none) entry plus the five columns read with semicolons.
        EXPECT_EQ(combo(QStringLiteral("cboSite(0)"))->count(), 6); // (none) and five columns
        separator->setCurrentText(QStringLiteral("Comma"));
        // With commas the whole header line is one column, so two entries.
        EXPECT_EQ(combo(QStringLiteral("cboSite(0)"))->count(), 2); // the whole header one column
        separator->setCurrentText(QStringLiteral("Semicolon"));
        EXPECT_EQ(combo(QStringLiteral("cboSite(0)"))->count(), 6);
        combo(QStringLiteral("cboSite(0)"))->setCurrentText(QStringLiteral("Datum"));
        combo(QStringLiteral("cboSite(1)"))->setCurrentText(QStringLiteral("Ort"));
        // The distance goes to site field f2 and is kept as the text "2,5" with its decimal comma.
        combo(QStringLiteral("cboSite(2)"))->setCurrentText(QStringLiteral("Entfernung (km)"));
        combo(QStringLiteral("cboBird(0)"))->setCurrentText(QStringLiteral("Art"));
        combo(QStringLiteral("cboBird(4)"))->setCurrentText(QStringLiteral("Anzahl"));
        button(wizard, 1)->click();
        ASSERT_EQ(wizard->currentPage(), FormImportRecords::SummaryPage);
        button(wizard, 1)->click(); // Import
        ASSERT_EQ(wizard->currentPage(), FormImportRecords::ReportPage);
        // 2 sites plus 2 birds.
        EXPECT_EQ(wizard->recordsAdded(), 4);
        answerFileDialog(reportPath);
        wizard->findChild<QPushButton*>(QStringLiteral("cmdSaveReport"))->click();
        button(wizard, 1)->click();
    });

    // The quoted place keeps its comma. The dates are stored as MM/DD/YY.
    EXPECT_EQ(program.files.query(QStringLiteral("SELECT s.f0, s.f1, s.f2, b.f0, b.f4 FROM SITLOG s JOIN BIRDS b "
                                                 "ON b.LINK = s.RECNO ORDER BY b.RECNO")),
              (QList<QVariantList>{{"05/03/21", "Teich, Nordufer", "2,5", "Mallard", 2.0},
                                   {"05/04/21", "Wald", "0,8", "Robin", 1.0}}));
    QFile report(reportPath);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    // The saved report uses commas as its separator even though the sheet was read with
    // semicolons.
    EXPECT_TRUE(QString::fromUtf8(report.readAll()).contains(QStringLiteral("Bird records added,,,2")));
}
