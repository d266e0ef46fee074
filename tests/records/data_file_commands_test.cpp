// New, Open, Close and Exit of the site window, driven through the real menus, file dialogs and
// message boxes; the data file is checked afterwards with plain SQL.

#include "WindowTestKit.h"

#include "core/engine/Dates.h"
#include "core/engine/EngineError.h"
#include "core/engine/FileCheck.h"
#include "datagen/DataGenerator.h"
#include "gui/Hourglass.h"
#include "gui/Twips.h"
#include "records/SlotLayout.h"
#include "support/DiskLimit.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>


using namespace windowtest;

namespace {

// A place given in twips, as the settings hold it, on the screen.
QPoint at(int left, int top)
{
    return QPoint(twips::toPixelsX(left), twips::toPixelsY(top));
}

// Reads the VAL of the VARS row whose VAR equals the key and returns it as text, so the tests can
// compare the stored window positions after Exit, Close or a window's close box.
QString setting(const testsupport::TempDataFile& files, const QString& key)
{
    return files.scalar(QStringLiteral("select VAL from VARS where VAR = ?"), {key}).toString();
}

// Checks the whole closed state: state Closed, the bare title, New and Open on, Close and Reports
// off, both database handles cleared, no hourglass, every site field empty and all six index rows
// blank. A failed New, a failed Open and Close must all reach this same state, so each of those
// tests calls it.
void expectClosed(Program& program)
{
    EXPECT_EQ(program.app->AppState, ProgramState::Closed);
    EXPECT_EQ(program.site->windowTitle(), "Avilog32");
    EXPECT_TRUE(program.siteAction("mFNew")->isEnabled());
    EXPECT_TRUE(program.siteAction("mFOpen")->isEnabled());
    EXPECT_FALSE(program.siteAction("mFClose")->isEnabled());
    EXPECT_FALSE(program.siteAction("mReports")->isEnabled());
    EXPECT_FALSE(program.sitePanel()->panelEnabled());
    EXPECT_FALSE(program.app->DataDb);
    EXPECT_FALSE(program.app->RefDb);
    EXPECT_FALSE(isHourglass());
    // The slot number is streamed into each check so a failure names the slot that kept its text.
    for (int n = 0; n < SiteWindow::kSlots; ++n)
        EXPECT_EQ(program.site->fieldText(n), "") << n;
    EXPECT_EQ(rows(program.sitePanel()), QStringList(6, QString()));
}

} // namespace

TEST(NewCommand, CreatesTheFileAndShowsItWithTheDefaultLayout)
{
    Program program(true, false);
    // The name is typed without an extension; the dialog's default suffix "mdb" must complete it,
    // which is why the file checked below is typed + ".mdb".
    const QString typed = program.files.filePath("fresh"); // no extension typed
    const QString path = typed + ".mdb";
    std::shared_ptr<DialogSeen> dialog;
    {
        // The guard covers only the create call: a successful New must show no message box. It
        // ends before the assertions so they run without it.
        NoModalExpected guard;
        dialog = program.create(typed);
    }
    ASSERT_TRUE(dialog->shown);
    EXPECT_EQ(dialog->title, "New Database");
    EXPECT_EQ(dialog->filters, QStringList({"Access DB (*.mdb)", "All Files (*)"}));
    EXPECT_EQ(dialog->defaultSuffix, "mdb");
    EXPECT_EQ(dialog->directory, QDir::currentPath());

    ASSERT_TRUE(QFile::exists(path));
    // NoData rather than Data: the new file holds no site record yet.
    EXPECT_EQ(program.app->AppState, ProgramState::NoData);
    EXPECT_EQ(program.site->windowTitle(), "Avilog32 [" + SiteWindow::shownName(path) + "]");
    EXPECT_EQ(program.app->DataFilePath, path);

    // The settings store holds the 120 defaults, and nothing else has rows.
    EXPECT_EQ(program.files.queryFile(path, "select count(*) from VARS").at(0).at(0).toInt(), 120);
    for (const char* table : {"SITLOG", "BIRDS", "QUERY"})
        EXPECT_EQ(
            program.files.queryFile(path, QStringLiteral("select count(*) from %1").arg(table)).at(0).at(0).toInt(), 0);

    // The default layout: slot n of the site window at (3800, 400 n), its label 1350 twips to the
    // left; bird slot n at (3900, 400 n + 100); the frames at their default places.
    const QFont measure = program.site->centralWidget()->font();
    for (int n = 0; n < SiteWindow::kSlots; ++n) {
        // Slot n sits 400 twips below slot n - 1, so slot 0 is at top 0 and slot 2 at top 800, all
        // at left 3800.
        EXPECT_EQ(program.site->fieldBox(n)->pos(), at(3800, 400 * n)) << n;
        // The expected end of the label comes from the slot's left and its top, both turned into
        // pixels, through the kit's labelEndFor rather than from a fixed pixel number.
        EXPECT_EQ(labelEnd(program.site->label(n)), labelEndFor(at(3800, 0).x(), at(0, 400 * n).y())) << n;
        EXPECT_TRUE(program.site->fieldBox(n)->isVisible());
        // Slot 0, the date, is sized for 8 characters and the others for 23. The width is measured
        // with the central widget's font, so the expectation follows whatever font the test
        // machine uses.
        EXPECT_EQ(program.site->fieldBox(n)->width(), slotlayout::boxWidth(measure, n == 0 ? 8 : 23)) << n;
    }
    // Nine captions: the loop below indexes this list up to kSlots - 1, so it holds only while the
    // site window has at most nine slots.
    const QStringList siteLabels{"Date", "f1-1", "f1-2", "f1-3", "f1-4", "f1-5", "f1-6", "f1-7", "f1-8"};
    for (int n = 0; n < SiteWindow::kSlots; ++n)
        EXPECT_EQ(program.site->label(n)->text(), siteLabels[n]);
    const QStringList birdLabels{"English", "Latin", "f4-2", "f4-3", "Number", "f4-5"};
    // Bird slot n sits at top 400 n + 100, e.g. slot 1 at 500 twips. Every bird box is 24
    // characters wide.
    for (int n = 0; n < BirdWindow::kSlots; ++n) {
        EXPECT_EQ(program.bird()->label(n)->text(), birdLabels[n]);
        EXPECT_EQ(program.bird()->fieldBox(n)->pos(), at(3900, 400 * n + 100)) << n;
        EXPECT_EQ(program.bird()->fieldBox(n)->width(), slotlayout::boxWidth(measure, 24)) << n;
    }
    EXPECT_EQ(program.sitePanel()->pos(), at(100, 100));
    EXPECT_EQ(program.site->recordsFrame()->pos(), at(100, 2700));
    EXPECT_EQ(program.birdPanel()->pos(), at(100, 100));
    EXPECT_EQ(program.bird()->recordsFrame()->pos(), at(3300, 2700));
    EXPECT_TRUE(program.sitePanel()->isVisible());
    EXPECT_TRUE(program.bird()->recordsFrame()->isVisible());
    // The window size is converted axis by axis, as at() does, because the X and Y twip scales are
    // converted separately.
    EXPECT_EQ(program.site->size(), QSize(twips::toPixelsX(6195), twips::toPixelsY(4500)));
    EXPECT_EQ(program.bird()->size(), QSize(twips::toPixelsX(6420), twips::toPixelsY(4185)));
    EXPECT_EQ(program.site->pos(), QPoint(twips::toPixelsX(100), twips::toPixelsY(100)));

    // The field choosers list slots 0 to 7 and 0 to 4, the first one chosen.
    QStringList siteEntries;
    // The chooser's captions are collected to compare them in one check with the first eight site
    // labels. Slot 8 is not offered.
    for (int i = 0; i < program.sitePanel()->chooser()->count(); ++i)
        siteEntries << program.sitePanel()->chooser()->itemText(i);
    EXPECT_EQ(siteEntries, siteLabels.mid(0, 8));
    // Each entry carries its slot number as item data: entry 3 holds 3.
    EXPECT_EQ(program.sitePanel()->chooser()->itemData(3).toInt(), 3);
    // Five bird entries, for slots 0 to 4, out of the six bird slots.
    EXPECT_EQ(program.birdPanel()->chooser()->count(), 5);
    EXPECT_EQ(program.sitePanel()->chooser()->currentText(), "Date");
    EXPECT_EQ(program.birdPanel()->chooser()->currentText(), "English");

    // No site record: only Add of the site window, and nothing in the bird window.
    EXPECT_TRUE(program.site->button(0)->isEnabled());
    // With no site record there is nothing to edit, so button 1 stays off and only button 0, Add,
    // is enabled.
    EXPECT_FALSE(program.site->button(1)->isEnabled());
    EXPECT_FALSE(program.sitePanel()->panelEnabled());
    EXPECT_FALSE(program.birdPanel()->panelEnabled());
    EXPECT_FALSE(program.bird()->button(0)->isEnabled());
    EXPECT_EQ(rows(program.sitePanel()), QStringList(6, QString()));
    EXPECT_FALSE(isHourglass());
}

TEST(NewCommand, AnExistingFileIsRefusedAndLeftUntouched)
{
    Program program;
    // The row makes the file one with content, so a New that emptied or rebuilt it would change
    // the bytes compared below.
    program.files.exec("insert into SITLOG (f0) values ('01/02/97')");
    // The whole file is captured as bytes, so any write at all, not only a change to the rows,
    // makes the comparison at the end fail.
    const QByteArray before = testsupport::TempDataFile::bytes(program.files.path());
    // The answer is set up before the command because the box is shown while the command runs.
    auto box = answerMessageBox();
    program.create(program.files.path());
    ASSERT_TRUE(box->shown);
    EXPECT_EQ(box->title, "Error");
    EXPECT_EQ(box->buttons, QMessageBox::Ok);
    EXPECT_FALSE(box->text.isEmpty());
    EXPECT_EQ(testsupport::TempDataFile::bytes(program.files.path()), before);
    expectClosed(program);
}

TEST(NewCommand, WithoutTheReferenceFileTheNewFileKeepsItsSchemaAndTheStateStaysClosed)
{
    // Without the reference file, New still creates the file and its four tables. The error names
    // BIRDS.XXX, no defaults reach VARS, and the state stays Closed.
    Program program(false, false);
    const QString path = program.files.filePath("new.mdb");
    auto box = answerMessageBox();
    program.create(path);
    ASSERT_TRUE(box->shown);
    EXPECT_EQ(box->title, "Error");
    EXPECT_TRUE(box->text.contains("BIRDS.XXX")) << box->text.toStdString();
    expectClosed(program);
    ASSERT_TRUE(QFile::exists(path));
    // VARS is empty here as well, unlike the 120 rows a successful New writes.
    for (const char* table : {"SITLOG", "BIRDS", "VARS", "QUERY"})
        EXPECT_EQ(
            program.files.queryFile(path, QStringLiteral("select count(*) from %1").arg(table)).at(0).at(0).toInt(), 0);
}

TEST(FileCommands, CancelInTheFileDialogChangesNothing)
{
    Program program;
    NoModalExpected guard;
    for (const char* command : {"mFNew", "mFOpen"}) {
        // An empty path stands for Cancel in the file dialog. The same answer is given to both New
        // and Open.
        auto dialog = answerFileDialog(QString());
        program.siteAction(command)->trigger();
        EXPECT_TRUE(dialog->shown) << command;
        EXPECT_EQ(program.app->AppState, ProgramState::Closed);
        EXPECT_EQ(program.site->windowTitle(), "Avilog32");
        // A program that was never opened shows "Sitlog" in the chooser. Close, tested below,
        // leaves it empty instead.
        EXPECT_EQ(program.sitePanel()->chooser()->currentText(), "Sitlog");
    }
    // Neither command wrote the default settings into the file.
    EXPECT_EQ(program.files.count("VARS"), 0);
}

TEST(OpenCommand, ShowsAGeneratedFileWithItsLastRecordCurrent)
{
    Program program(true, false);
    const QString path = program.files.filePath("generated.mdb");
    datagen::Options options;
    options.sites = 40;
    options.birdsPerSite = 3;
    // 40 site records with three birds each, written straight to the file before the program opens
    // it.
    datagen::generateDataFile(path, options);

    std::shared_ptr<DialogSeen> dialog;
    {
        NoModalExpected guard;
        dialog = program.open(path);
    }
    EXPECT_EQ(dialog->title, "Open Database");
    EXPECT_EQ(dialog->acceptMode, QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->filters, QStringList({"Access DB (*.mdb)", "All Files (*)"}));
    ASSERT_EQ(program.app->AppState, ProgramState::Data);
    EXPECT_TRUE(program.sitePanel()->panelEnabled());
    EXPECT_TRUE(program.bird()->isEnabled());

    // Rows in the time order of the date field, the last one current and inverted in row 5.
    const auto sorted = program.files.queryFile(
        path,
        QStringLiteral("select RECNO, f0, f1 from SITLOG order by %1, RECNO").arg(engine::dates::sortKeySql("f0")));
    ASSERT_EQ(sorted.size(), 40);
    // With 40 records and six rows, rows 0 to 5 show sorted entries 34 to 39, so the last record
    // sits in row 5.
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(program.sitePanel()->rowCaption(r), sorted[34 + r][1].toString()) << r;
    EXPECT_EQ(invertedRows(program.sitePanel()), QList<int>({5}));
    // A row's tag holds the RECNO of the record it shows. It is used to look up the current
    // record's f1 and its birds.
    const QString lastRecno = program.sitePanel()->rowTag(5);
    EXPECT_EQ(program.site->fieldText(0), sorted[39][1].toString());
    EXPECT_EQ(
        program.files.queryFile(path, "select f1 from SITLOG where RECNO = ?", {lastRecno}).at(0).at(0).toString(),
        program.site->fieldText(1));
    // The scroll bar runs to the record count. Its value is the position of the record in the
    // bottom row, here 40, the last one.
    EXPECT_EQ(program.sitePanel()->scrollBar()->maximum(), 40);
    EXPECT_EQ(program.sitePanel()->scrollBar()->value(), 40);

    // The current row has the window colours swapped; the others have them plain.
    const QPalette system = QApplication::palette();
    const QPalette current = program.sitePanel()->row(5)->palette();
    EXPECT_EQ(current.color(QPalette::Window), system.color(QPalette::WindowText));
    EXPECT_EQ(current.color(QPalette::WindowText), system.color(QPalette::Window));
    const QPalette plain = program.sitePanel()->row(2)->palette();
    EXPECT_EQ(plain.color(QPalette::Window), system.color(QPalette::Window));
    EXPECT_EQ(plain.color(QPalette::WindowText), system.color(QPalette::WindowText));

    // The bird window lists the three birds of that site record, the last one current.
    const auto birds = program.files.queryFile(path, "select RECNO, f0 from BIRDS where LINK = ? order by RECNO",
                                               {lastRecno});
    ASSERT_EQ(birds.size(), 3);
    // Three birds in a six-row panel are aligned to the bottom: rows 0 to 2 are blank and the
    // birds follow in RECNO order.
    EXPECT_EQ(rows(program.birdPanel()),
              QStringList({"", "", "", birds[0][1].toString(), birds[1][1].toString(), birds[2][1].toString()}));
    EXPECT_EQ(invertedRows(program.birdPanel()), QList<int>({5}));
    EXPECT_EQ(program.bird()->fieldText(0), birds[2][1].toString());
    EXPECT_TRUE(program.birdPanel()->panelEnabled());
    EXPECT_TRUE(program.bird()->button(1)->isEnabled());
    EXPECT_FALSE(isHourglass());
}

TEST(OpenCommand, FailuresShowTheEngineSentenceAndStayClosed)
{
    struct Case {
        const char* name;
        // Each case builds its own file or path. withReference is passed to Program to say whether
        // the reference file is present.
        std::function<QString(Program&)> prepare; // returns the path to open
        bool withReference;
    };
    const Case cases[] = {
        {"missing file", [](Program& p) { return p.files.filePath("nothing-here.mdb"); }, true},
        {"not a database",
         [](Program& p) {
             const QString path = p.files.filePath("notes.mdb");
             QFile file(path);
             // A text file carrying the .mdb name, so only its content can tell it is not a data
             // file.
             file.open(QIODevice::WriteOnly);
             file.write("These are my notes, not a database.\n");
             return path;
         },
         true},
        {"another program's database",
         [](Program& p) {
             const QString path = p.files.filePath("other.mdb");
             {
                 // The foreign database is made under its own connection name so it does not touch
                 // the program's connections. The inner scope drops the handle before
                 // removeDatabase, which Qt expects to be unused.
                 QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "other");
                 db.setDatabaseName(path);
                 db.open();
                 QSqlQuery(db).exec("create table contacts (name text)");
                 db.close();
             }
             QSqlDatabase::removeDatabase("other");
             return path;
         },
         true},
        {"no reference file", [](Program& p) { return p.files.path(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program program(c.withReference);
        const QString path = c.prepare(program);
        // A missing file gives an empty byte array, which skips the comparison below.
        const QByteArray before = QFile::exists(path) ? testsupport::TempDataFile::bytes(path) : QByteArray();
        auto box = answerMessageBox();
        program.open(path);
        ASSERT_TRUE(box->shown);
        EXPECT_EQ(box->title, "Error");
        EXPECT_EQ(box->buttons, QMessageBox::Ok);
        // No exact text is required here, only a sentence longer than 15 characters. The exact
        // wording is checked in the in-use and disk-error tests.
        EXPECT_GT(box->text.size(), 15) << box->text.toStdString();
        expectClosed(program);
        // The bytes are compared only when the file existed and the reference file was present.
        if (!before.isEmpty() && c.withReference) {
            EXPECT_EQ(testsupport::TempDataFile::bytes(path), before) << "a refused file is not written";
        }
        // The program goes on: a good file opens afterwards.
        if (c.withReference) {
            // The program must go on: after the failure, the good file opens, to NoData because it
            // holds no site record.
            program.openQuietly(program.files.path());
            EXPECT_EQ(program.app->AppState, ProgramState::NoData);
        }
    }
}

TEST(CloseCommand, EmptiesBothWindowsAndReturnsToClosed)
{
    Program program;
    // The bird's LINK of 1 ties it to the first site record, so it is the one shown when that
    // record is current.
    program.files.exec("insert into SITLOG (f0, f1, f8) values ('01/02/97', 'Marsh', 'Windy');"
                       "insert into BIRDS (LINK, f0, f4) values (1, 'Robin', 2)");
    program.openQuietly(program.files.path());
    ASSERT_EQ(program.app->AppState, ProgramState::Data);
    ASSERT_EQ(program.site->fieldText(8), "Windy");
    ASSERT_EQ(program.bird()->fieldText(0), "Robin");
    ASSERT_EQ(program.bird()->fieldText(4), "2");

    program.siteAction("mFClose")->trigger();
    expectClosed(program);
    // After Close the choosers are empty, unlike the "Sitlog" of a program that was never opened.
    EXPECT_EQ(program.sitePanel()->chooser()->currentText(), "");
    EXPECT_EQ(program.birdPanel()->chooser()->currentText(), "");
    EXPECT_EQ(rows(program.birdPanel()), QStringList(6, QString()));
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(program.sitePanel()->rowTag(r), "");
        EXPECT_EQ(program.birdPanel()->rowTag(r), "");
    }
    for (int n = 0; n < BirdWindow::kSlots; ++n)
        EXPECT_EQ(program.bird()->fieldText(n), "") << n;
    EXPECT_FALSE(program.birdPanel()->panelEnabled());
    EXPECT_FALSE(program.bird()->button(0)->isEnabled());
    // The file is free again: it can be replaced, and it opens again.
    EXPECT_TRUE(QFile(program.files.path()).rename(program.files.filePath("renamed.mdb")));
    program.openQuietly(program.files.filePath("renamed.mdb"));
    EXPECT_EQ(program.app->AppState, ProgramState::Data);
}

TEST(ExitCommand, StoresBothWindowPositionsWhileAFileIsOpen)
{
    Program program;
    program.openQuietly(program.files.path());
    // Moves are given in pixels. The settings must then hold fromPixelsX/Y of them, e.g. 150 px is
    // stored as twips::fromPixelsX(150) under f1-left.
    program.site->move(150, 90);
    program.bird()->move(420, 300);
    program.siteAction("mFExit")->trigger();
    EXPECT_TRUE(program.app->ended());
    EXPECT_FALSE(program.site->isVisible());
    EXPECT_FALSE(program.bird()->isVisible());
    // The data handle is cleared after the positions have been written.
    EXPECT_FALSE(program.app->DataDb);
    EXPECT_EQ(setting(program.files, "f1-left"), QString::number(twips::fromPixelsX(150)));
    EXPECT_EQ(setting(program.files, "f1-top"), QString::number(twips::fromPixelsY(90)));
    EXPECT_EQ(setting(program.files, "f4-left"), QString::number(twips::fromPixelsX(420)));
    EXPECT_EQ(setting(program.files, "f4-top"), QString::number(twips::fromPixelsY(300)));
}

TEST(ExitCommand, WithNoFileOpenEndsWithoutWritingAnything)
{
    Program program;
    // With no file open, Exit must ask nothing, and the file's bytes must stay as they were.
    NoModalExpected guard;
    const QByteArray before = testsupport::TempDataFile::bytes(program.files.path());
    program.siteAction("mFExit")->trigger();
    EXPECT_TRUE(program.app->ended());
    EXPECT_FALSE(program.site->isVisible());
    EXPECT_FALSE(program.bird()->isVisible());
    EXPECT_EQ(testsupport::TempDataFile::bytes(program.files.path()), before);
}

TEST(UnloadHandlers, ClosingTheSiteWindowStoresOnlyItsOwnPosition)
{
    Program program;
    program.openQuietly(program.files.path());
    // The bird window's top is read before anything moves, so it shows that closing the site
    // window writes f1 but leaves f4 as it was.
    const QString birdTop = setting(program.files, "f4-top");
    program.site->move(150, 90);
    program.bird()->move(420, 300);
    // Closing the site window ends the program and hides the bird window too.
    program.site->close();
    EXPECT_TRUE(program.app->ended());
    EXPECT_FALSE(program.bird()->isVisible());
    EXPECT_EQ(setting(program.files, "f1-left"), QString::number(twips::fromPixelsX(150)));
    EXPECT_EQ(setting(program.files, "f4-top"), birdTop);
}

TEST(UnloadHandlers, ClosingTheBirdWindowStoresBothPositionsAndEnds)
{
    Program program;
    program.openQuietly(program.files.path());
    program.site->move(150, 90);
    program.bird()->move(420, 300);
    // Closing the bird window stores both windows' positions and ends the program, the same as
    // Exit.
    program.bird()->close();
    EXPECT_TRUE(program.app->ended());
    EXPECT_FALSE(program.site->isVisible());
    EXPECT_EQ(setting(program.files, "f1-top"), QString::number(twips::fromPixelsY(90)));
    EXPECT_EQ(setting(program.files, "f4-left"), QString::number(twips::fromPixelsX(420)));
}

TEST(CloseCommand, AMovedWindowIsNotStoredByClose)
{
    Program program;
    program.openQuietly(program.files.path());
    const QString siteLeft = setting(program.files, "f1-left");
    program.site->move(150, 90);
    // Close stores no position. The Exit after it stores none either, because no file is open any
    // more.
    program.siteAction("mFClose")->trigger();
    EXPECT_EQ(setting(program.files, "f1-left"), siteLeft);
    // Exit afterwards stores nothing either: no file is open.
    program.siteAction("mFExit")->trigger();
    EXPECT_EQ(setting(program.files, "f1-left"), siteLeft);
}

TEST(OpenCommand, AFileAnotherProgramIsWritingIsInUseNotForeignAndOpensOnceItIsFree)
{
    Program program;
    // Another holder keeps an exclusive lock on the file for as long as the pointer lives. reset()
    // below releases it.
    auto lock = std::make_unique<testsupport::TempDataFile::PlainLock>(
        program.files.path(), testsupport::TempDataFile::PlainLock::Hold::Exclusive);
    auto box = answerMessageBox();
    program.open(program.files.path());
    ASSERT_TRUE(box->shown);
    // The message names the path with native separators, so on Windows it shows backslashes.
    EXPECT_EQ(box->text, QStringLiteral("The data file \"%1\" is in use by another program: try again when it is free.")
                             .arg(QDir::toNativeSeparators(program.files.path())));
    expectClosed(program);

    // Pack, the copy wizard and the import wizard read the file as Open does: the same sentence.
    try {
        // checkDataFile must throw for the busy file. If it returns, ADD_FAILURE marks the test
        // failed, and the catch compares the thrown text and cause with the box.
        engine::checkDataFile(program.files.path(), engine::CheckDepth::Quick);
        ADD_FAILURE() << "a busy file was checked";
    } catch (const engine::EngineError& error) {
        EXPECT_EQ(error.text(), box->text);
        EXPECT_EQ(error.cause(), engine::EngineError::Cause::InUse);
    }

    // Once the lock is released, the same file opens to NoData.
    lock.reset();
    program.openQuietly(program.files.path());
    EXPECT_EQ(program.app->AppState, ProgramState::NoData);
}

// A file with an empty settings table gets the default settings when it is opened. When the disk
// takes no more, that is the open's failure: the box says so, the program goes on with no file
// open, and nothing of the defaults is left half-written in the file.
TEST(OpenCommand, DiskFailureWhileTheDefaultSettingsAreWrittenLeavesTheProgramRunningWithTheFileClosed)
{
    Program program;
    // Only an empty VARS makes the open write the defaults, so this precondition is what triggers
    // the write under test.
    ASSERT_EQ(program.files.count("VARS"), 0);
    // Small pages: the default rows need new ones at the end of the file.
    program.files.exec("PRAGMA page_size = 1024; VACUUM");
    const QByteArray bytes = testsupport::TempDataFile::bytes(program.files.path());
    auto box = answerMessageBox();
    {
        // The file may not grow: its journal fits below the limit, the new rows do not.
        testsupport::DiskLimit limit(bytes.size());
        program.open(program.files.path());
    }
    ASSERT_TRUE(box->shown);
    EXPECT_EQ(box->title, "Error");
    EXPECT_EQ(box->text, QStringLiteral("The data file \"%1\" could not be read or written (disk error).")
                             .arg(QDir::toNativeSeparators(program.files.path())));
    expectClosed(program);

    // The same bytes and no journal left behind: the failed write was rolled back in full.
    EXPECT_EQ(testsupport::TempDataFile::bytes(program.files.path()), bytes);
    EXPECT_FALSE(QFile::exists(program.files.path() + "-journal"));
    EXPECT_EQ(program.files.count("VARS"), 0);

    // With room on the disk, the same file opens with its defaults.
    program.openQuietly(program.files.path());
    EXPECT_EQ(program.files.count("VARS"), 120);
}

namespace {

// How the user ends the program with a record pending.
enum class Ending { Exit, CloseSiteWindow, CloseBirdWindow };

// Maps each way of ending to the user action that causes it: the Exit menu, or the close box of
// either window.
void endProgram(Program& program, Ending ending)
{
    switch (ending) {
    case Ending::Exit:
        program.siteAction("mFExit")->trigger();
        break;
    case Ending::CloseSiteWindow:
        program.site->close();
        break;
    case Ending::CloseBirdWindow:
        program.bird()->close();
        break;
    }
}

// What the close question showed, with the captions of its buttons.
struct QuestionSeen {
    // The box's fields plus its button captions, which are kept separately so they can be compared
    // sorted.
    BoxSeen box;
    QStringList captions;
};

// Answers the question about a pending record with `press`, then the boxes that follow it.
std::shared_ptr<QuestionSeen> answerPendingQuestion(QMessageBox::StandardButton press,
                                                    const QList<QMessageBox::StandardButton>& after = {})
{
    // Shared, so the handler and the test both keep it after this function returns.
    auto seen = std::make_shared<QuestionSeen>();
    whenModal<QMessageBox>([seen, press, after](QMessageBox* box) {
        seen->box = BoxSeen::of(box);
        for (QAbstractButton* button : box->buttons())
            seen->captions << button->text();
        // Sorted so the check does not depend on the order in which the style lays out the
        // buttons.
        seen->captions.sort();
        // The answers for the boxes that come after this one are set up before the click, since
        // they appear as the answer is carried out.
        if (!after.isEmpty())
            testsupport::answerMessageBoxes(after);
        box->button(press)->click();
    });
    return seen;
}

} // namespace

TEST(EndingWithARecordPending, AsksToUpdateDiscardOrCancelAndDoesWhatIsAnswered)
{
    struct Case {
        const char* name;
        bool birdRecord; // a bird being added, else a site record being edited
        Ending ending;
        QMessageBox::StandardButton answer;
        // ends: whether the program must be gone afterwards. stored: whether the typed text must
        // be in the file.
        bool ends;
        bool stored;
    };
    const Case cases[] = {
        {"site edit, Exit, Update", false, Ending::Exit, QMessageBox::Save, true, true},
        {"site edit, close box, Discard", false, Ending::CloseSiteWindow, QMessageBox::Discard, true, false},
        {"site edit, Exit, Cancel", false, Ending::Exit, QMessageBox::Cancel, false, false},
        {"site edit, bird window closed, Update", false, Ending::CloseBirdWindow, QMessageBox::Save, true, true},
        {"bird add, bird window closed, Update", true, Ending::CloseBirdWindow, QMessageBox::Save, true, true},
        {"bird add, bird window closed, Cancel", true, Ending::CloseBirdWindow, QMessageBox::Cancel, false, false},
        {"bird add, site window closed, Discard", true, Ending::CloseSiteWindow, QMessageBox::Discard, true, false},
        {"bird add, Exit, Cancel", true, Ending::Exit, QMessageBox::Cancel, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program program;
        program.files.exec("insert into SITLOG (f0, f1) values ('05/18/26', 'Clear');"
                           "insert into BIRDS (LINK, f0, f4) values (1, 'Robin', 1)");
        program.openQuietly(program.files.path());
        // Both windows are handled through their common base so one code path serves a bird add
        // and a site edit.
        RecordWindow* window = c.birdRecord ? static_cast<RecordWindow*>(program.bird()) : program.site.get();
        // Button 0 starts an add in the bird window, and button 1 an edit in the site window.
        window->button(c.birdRecord ? 0 : 1)->click();
        ASSERT_TRUE(window->recordPending());
        // The typed "Overcast" goes into the bird's slot 0 or the site's slot 1. The stored check
        // counts rows holding that text in the matching column.
        static_cast<QLineEdit*>(window->fieldBox(c.birdRecord ? 0 : 1))->setText("Overcast");

        auto seen = answerPendingQuestion(c.answer);
        endProgram(program, c.ending);
        ASSERT_TRUE(seen->box.shown);
        EXPECT_EQ(seen->box.title, window->windowTitle());
        EXPECT_EQ(seen->box.text, c.birdRecord ? "The record being added has not been stored."
                                               : "The changes to the record being edited have not been stored.");
        EXPECT_EQ(seen->box.buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        // Save is captioned "&Update". Sorting puts the three captions in the order shown.
        EXPECT_EQ(seen->captions, (QStringList{"&Discard", "&Update", "Cancel"}));
        EXPECT_EQ(seen->box.defaultButton, QMessageBox::Cancel) << "nothing is lost by a stray Enter";

        EXPECT_EQ(program.app->ended(), c.ends);
        // When the answer is Cancel, both windows stay visible, even when only one of them was
        // closed.
        EXPECT_EQ(program.site->isVisible(), !c.ends);
        EXPECT_EQ(program.bird()->isVisible(), !c.ends);
        const QString stored =
            c.birdRecord ? program.files.scalar("select count(*) from BIRDS where f0 = 'Overcast'").toString()
                         : program.files.scalar("select count(*) from SITLOG where f1 = 'Overcast'").toString();
        EXPECT_EQ(stored, c.stored ? "1" : "0");
        // After Cancel, the record is still pending with its typed text, and the file is still
        // open.
        if (!c.ends) {
            // Cancel goes back to the record as it was typed.
            EXPECT_TRUE(window->recordPending());
            EXPECT_EQ(window->fieldText(c.birdRecord ? 0 : 1), "Overcast");
            EXPECT_TRUE(program.app->DataDb);
        }
    }
}

TEST(EndingWithARecordPending, ARecordTheUpdateRefusesKeepsTheProgramOpen)
{
    Program program;
    program.files.exec("insert into SITLOG (f0, f1) values ('05/18/26', 'Clear')");
    program.openQuietly(program.files.path());
    program.bird()->button(0)->click();
    static_cast<QLineEdit*>(program.bird()->fieldBox(0))->setText("Wren");
    // "many" in bird slot 4, the number slot, so the update is refused. The OK answer given below
    // closes the box that follows the refusal.
    static_cast<QLineEdit*>(program.bird()->fieldBox(4))->setText("many");

    auto seen = answerPendingQuestion(QMessageBox::Save, {QMessageBox::Ok});
    program.siteAction("mFExit")->trigger();
    ASSERT_TRUE(seen->box.shown);
    EXPECT_FALSE(program.app->ended());
    // The refused update keeps the program running with the add still pending, and nothing reaches
    // BIRDS.
    EXPECT_TRUE(program.bird()->recordPending());
    EXPECT_EQ(program.bird()->fieldText(0), "Wren");
    EXPECT_EQ(program.files.count("BIRDS"), 0);

    // With nothing pending any more, the program ends without a question.
    program.bird()->button(2)->click();
    NoModalExpected guard;
    program.siteAction("mFExit")->trigger();
    EXPECT_TRUE(program.app->ended());
}
