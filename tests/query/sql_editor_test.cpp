// The SQL editor: New, Open, Save As and Run on table QUERY, the question before unsaved text is
// dropped, the clipboard commands, and its placement under the "f9-" settings.

#include "QueryTestKit.h"

#include "core/data/Settings.h"
#include "gui/Twips.h"
#include "query/ReportWindow.h"
#include "query/SavedQueries.h"
#include "query/SqlEditor.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextCursor>

using namespace querytest;

namespace {

// Fixture for the SQL editor tests: each test starts with a fresh app on its own data file, and
// SetUp shows an editor on it.
class SqlEditorTest : public ::testing::Test {
public:
    // Declared before app so that it is built first: members are initialized in declaration order,
    // and app binds to the object data.app points to.
    testsupport::AppWithDataFile data;
    App& app = *data.app;
    // Held by pointer so a test can destroy the editor, which stores its place, and build a new
    // one that reads the settings again.
    std::unique_ptr<SqlEditor> editor;

    void SetUp() override { showEditor(); }

    // Each call builds a new editor, so every showing starts with an empty text. The new editor is
    // constructed before the previous one is released by the assignment.
    void showEditor()
    {
        editor = std::make_unique<SqlEditor>(app);
        editor->show();
    }

    // Runs a menu command by the action's object name. A failed ASSERT here returns only from this
    // helper, not from the test, so the test goes on after the failure is reported.
    void trigger(const char* name)
    {
        QAction* action = editor->action(QLatin1String(name));
        ASSERT_TRUE(action) << name;
        ASSERT_TRUE(action->isEnabled()) << name;
        action->trigger();
    }

    // The text box content as plain text, with LF line ends.
    QString typed() const { return editor->textBox()->toPlainText(); }
    // Replaces the whole text at once, with no key events; the Run test adds a key press
    // afterwards so that the text counts as changed.
    void type(const QString& text) { editor->textBox()->setPlainText(text); }
    // Types at the caret key by key, as the user does.
    void typeKeys(const QString& text) { QTest::keyClicks(editor->textBox(), text); }

    // Selects characters [from, to) of the text box.
    void select(int from, int to)
    {
        // The anchor goes to from and the caret to to, so select(3, 3) leaves only a caret with
        // nothing selected.
        QTextCursor cursor = editor->textBox()->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        editor->textBox()->setTextCursor(cursor);
    }

    // Reads a setting through the app, as text, for comparison with settings::numberText.
    QString setting(const char* key) { return app.GetVariable(QLatin1String(key)).toText(); }
};

} // namespace

TEST_F(SqlEditorTest, HasItsMenusAndAnEmptyTextThatFillsTheWindow)
{
    EXPECT_EQ(editor->objectName(), "Form9");
    EXPECT_EQ(editor->windowTitle(), "SQL Editor");
    EXPECT_FALSE(editor->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(editor->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(typed(), "");
    // Expected menu items: object name, caption with "&" before the access key, and shortcut,
    // where an empty sequence means none.
    const struct {
        const char* name;
        const char* caption;
        QKeySequence shortcut;
    } items[] = {
        {"mFile", "&File", {}},
        {"mFNew", "&New", {}},
        {"mFOpen", "&Open", {}},
        {"mFSaveAs", "Save &As...", {}},
        {"mFRun", "&Run", {}},
        {"mFExit", "E&xit", {}},
        {"mEdit", "&Edit", {}},
        {"mECopy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"mECut", "C&ut", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {"mEPaste", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V)},
    };
    // Each action is looked up by object name; a missing one stops the test before its caption is
    // read.
    for (const auto& item : items) {
        QAction* action = editor->action(QLatin1String(item.name));
        ASSERT_TRUE(action) << item.name;
        EXPECT_EQ(action->text(), item.caption);
        EXPECT_EQ(action->shortcut(), item.shortcut) << item.name;
    }

    // The text box fills the inner area below the menu bar, also after a resize.
    for (const QSize size : {editor->size(), QSize(500, 300)}) {
        editor->resize(size);
        // Checked at the starting size and again after a resize to 500 by 300 pixels.
        const QRect box = editor->textBox()->geometry();
        EXPECT_EQ(box.width(), editor->width());
        // QRect::bottom is top + height - 1, so a box reaching the window's last row has bottom =
        // height - 1.
        EXPECT_EQ(box.bottom(), editor->height() - 1);
        // The box starts on the first row below the menu bar.
        EXPECT_EQ(box.top(), editor->findChild<QMenuBar*>()->geometry().bottom() + 1);
    }
}

TEST_F(SqlEditorTest, SaveAsWritesTheTextWithCrLfAndOpenReadsItBack)
{
    // Three lines joined by LF, as the text box holds them.
    type("# mine\nselect * from birds\nwhere f4 > 2");
    // Answers the next Query Name dialog with "Mine" and records the title and names that the
    // dialog showed.
    auto seen = answerName(QStringLiteral("Mine"));
    {
        // Scoped to the Save As alone: a new name must not bring up any other box.
        NoModalExpected guard;
        trigger("mFSaveAs");
    }
    EXPECT_EQ(seen->title, "Save Query As ...");
    // The row stores CR LF line ends: the two LFs become two CR LF pairs, and nothing else
    // changes.
    EXPECT_EQ(savedQueries(data.file),
              (QList<QVariantList>{{"Mine", "# mine\r\nselect * from birds\r\nwhere f4 > 2"}}));

    trigger("mFNew");
    EXPECT_EQ(typed(), "");

    // Lower-case "mine" still opens "Mine", so the lookup ignores case; the dialog lists the
    // stored spelling.
    auto open = answerName(QStringLiteral("mine"));
    trigger("mFOpen");
    EXPECT_EQ(open->title, "Open Query");
    EXPECT_EQ(open->names, (QStringList{"Mine"}));
    // Opening turns the CR LF pairs back into LF.
    EXPECT_EQ(typed(), "# mine\nselect * from birds\nwhere f4 > 2");

    // An empty text is saved like any other.
    trigger("mFNew");
    answerName(QStringLiteral("Empty"));
    trigger("mFSaveAs");
    // The SQL column holds an empty string, not NULL.
    EXPECT_EQ(data.file.scalar("SELECT SQL FROM QUERY WHERE NAME = 'Empty'"), QVariant(QString("")));
}

TEST_F(SqlEditorTest, AQueryOfTheWizardKeepsItsRemarksThroughOpenAndSave)
{
    // Written with CR LF line ends and a trailing CR LF, as stored in QUERY; remark lines start
    // with "#".
    const QString wizardText = "# Owls\r\n#\r\n# '#' are remarks\r\n#\r\nSELECT \r\nBIRDS.F0 AS [English]\r\n"
                               "FROM birds\r\nWHERE BIRDS.F0 LIKE '*Owl*'\r\n";
    addQuery(data.file, QStringLiteral("Owls"), wizardText);
    answerName(QStringLiteral("Owls"));
    trigger("mFOpen");
    EXPECT_TRUE(typed().startsWith("# Owls\n#\n# '#' are remarks\n#\nSELECT"));
    answerName(QStringLiteral("Owls again"));
    trigger("mFSaveAs");
    const QString saved = savedText(data.file, QStringLiteral("Owls again"));
    // Open followed by Save As gives back the stored text unchanged, trailing CR LF included.
    EXPECT_EQ(saved, wizardText);
    // statement() removes the remark lines so that the engine can open what is left.
    EXPECT_NO_THROW(app.DataDb->OpenRecordset(savedqueries::statement(saved)));

    // A text with no "#" runs whole.
    EXPECT_EQ(savedqueries::statement("select * from birds"), "select * from birds");
}

TEST_F(SqlEditorTest, SaveAsOverAnExistingNameAsksAndCancelKeepsTheOldText)
{
    // The stored name is "Owls"; both cases save as "OWLS".
    addQuery(data.file, QStringLiteral("Owls"), QStringLiteral("old text"));
    const struct {
        QMessageBox::StandardButton answer;
        const char* name;
        QVariantList afterwards;
    } cases[] = {
        {QMessageBox::Cancel, "OWLS", {"Owls", "old text"}},
        {QMessageBox::Ok, "OWLS", {"OWLS", "new\r\ntext"}},
    };
    // Typed once; both cases save this same text.
    type("new\ntext");
    for (const auto& c : cases) {
        answerName(QString::fromLatin1(c.name));
        auto boxes = answerBoxes({c.answer});
        trigger("mFSaveAs");
        // Exactly one question per save, whatever the answer.
        ASSERT_EQ(boxes->seen.size(), 1);
        EXPECT_EQ(boxes->seen[0].title, "Overwrite Record");
        EXPECT_EQ(boxes->seen[0].text, "Overwrite exisiting record?");
        EXPECT_EQ(boxes->seen[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_EQ(savedQueries(data.file), (QList<QVariantList>{c.afterwards}));
    }
    // Neither answer touches the text in the editor.
    EXPECT_EQ(typed(), "new\ntext");
}

TEST_F(SqlEditorTest, OpenAndSaveAsReportWhatFails)
{
    // No saved queries: Open says so without showing the Query Name dialog.
    type("kept");
    // Answers the next message box with Ok and records what it showed.
    auto none = answerBoxes({QMessageBox::Ok});
    trigger("mFOpen");
    ASSERT_EQ(none->seen.size(), 1);
    EXPECT_EQ(none->seen[0].title, "Query Error");
    EXPECT_EQ(none->seen[0].text, "No queries found");

    // A name that matches no saved query: reading fails and the text stays.
    addQuery(data.file, QStringLiteral("Owls"), QStringLiteral("select * from birds"));
    // "Terns" matches no row, so reading it fails.
    answerName(QStringLiteral("Terns"));
    auto missing = answerBoxes({QMessageBox::Ok});
    trigger("mFOpen");
    ASSERT_EQ(missing->seen.size(), 1);
    EXPECT_EQ(missing->seen[0].title, "Error");
    // Only the title is fixed; the message text just has to be non-empty.
    EXPECT_FALSE(missing->seen[0].text.isEmpty());
    EXPECT_EQ(typed(), "kept");

    // Cancel in the dialog changes nothing.
    for (const char* command : {"mFOpen", "mFSaveAs"}) {
        // The answer comes back empty. shown confirms the dialog did appear, and the guard
        // confirms that no box followed it.
        auto seen = answerName(QString());
        NoModalExpected guard;
        trigger(command);
        EXPECT_TRUE(seen->shown) << command;
    }
    EXPECT_EQ(typed(), "kept");

    // A name too long for NAME: the engine's message, and nothing of the row stays.
    answerName(QString(41, QLatin1Char('x')));
    auto tooLong = answerBoxes({QMessageBox::Ok});
    trigger("mFSaveAs");
    ASSERT_EQ(tooLong->seen.size(), 1);
    EXPECT_EQ(tooLong->seen[0].title, "Error");
    // The half-made row is dropped: the recordset is no longer adding or editing.
    EXPECT_EQ(app.QueryRs->editMode(), engine::Recordset::EditMode::None);
    // Only the "Owls" row added above remains.
    EXPECT_EQ(data.file.count(QStringLiteral("QUERY")), 1);
}

TEST_F(SqlEditorTest, OpenReadsAtMostTheFirst64000Bytes)
{
    // 70000 one-byte characters, so the first 64000 bytes are the first 64000 characters.
    const QString longText = QString(70000, QLatin1Char('a'));
    addQuery(data.file, QStringLiteral("Long"), longText);
    answerName(QStringLiteral("Long"));
    trigger("mFOpen");
    EXPECT_EQ(typed(), longText.left(64000));
}

TEST_F(SqlEditorTest, CopyCutAndPasteGoThroughTheClipboard)
{
    // The system clipboard is shared, so each check sets or reads it right before use.
    QClipboard* clipboard = QApplication::clipboard();
    type("select * from birds");

    // Characters 0 to 5 are "select".
    select(0, 6);
    trigger("mECopy");
    EXPECT_EQ(clipboard->text(), "select");
    EXPECT_EQ(typed(), "select * from birds");

    select(7, 9);
    // Characters 7 and 8 are "* "; cutting them leaves "select from birds" with the caret at 7.
    trigger("mECut");
    EXPECT_EQ(clipboard->text(), "* ");
    EXPECT_EQ(typed(), "select from birds");

    // Paste replaces the selection, or goes in at the caret.
    clipboard->setText(QStringLiteral("f0, f1 "));
    // Nothing is selected, so the text goes in at the caret, position 7.
    trigger("mEPaste");
    EXPECT_EQ(typed(), "select f0, f1 from birds");
    // In "select f0, f1 from birds", "from birds" runs from 14 to 24, ten characters, so the whole
    // of it is replaced.
    select(14, 24);
    clipboard->setText(QStringLiteral("from sitlog"));
    trigger("mEPaste");
    EXPECT_EQ(typed(), "select f0, f1 from sitlog");

    // Cut with nothing selected puts an empty text on the clipboard and changes nothing.
    select(3, 3);
    // An empty selection still runs the command and sets the clipboard text to empty.
    trigger("mECut");
    EXPECT_EQ(clipboard->text(), "");
    EXPECT_EQ(typed(), "select f0, f1 from sitlog");

    // The keys typed in the text box do the same as the menu.
    select(0, 6);
    // Ctrl+C sent to the text box itself reaches the same copy.
    QTest::keyClick(editor->textBox(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "select");
}

TEST_F(SqlEditorTest, PasteWithNoTextOnTheClipboardSaysSo)
{
    type("unchanged");
    // Run once through the menu and once by Ctrl+V, each time with a cleared clipboard.
    for (const bool byKey : {false, true}) {
        QApplication::clipboard()->clear();
        auto boxes = answerBoxes({QMessageBox::Ok});
        if (byKey)
            QTest::keyClick(editor->textBox(), Qt::Key_V, Qt::ControlModifier);
        else
            trigger("mEPaste");
        ASSERT_EQ(boxes->seen.size(), 1) << byKey;
        EXPECT_EQ(boxes->seen[0].title, "Avilog32");
        EXPECT_EQ(boxes->seen[0].text, "There is no text on the Clipboard.");
        EXPECT_EQ(boxes->seen[0].buttons, QMessageBox::Ok);
        EXPECT_EQ(typed(), "unchanged");
    }
}

TEST_F(SqlEditorTest, TakesItsPlaceFromTheSettingsAndStoresWhatTheUserChanges)
{
    // Done before the settings are put, so the place stored on the way out cannot overwrite them.
    editor.reset(); // stores its place on the way out
    app.PutVariable(QStringLiteral("f9-top"), QStringLiteral("1500"));
    app.PutVariable(QStringLiteral("f9-left"), QStringLiteral("3000"));
    app.PutVariable(QStringLiteral("f9-height"), QStringLiteral("3000"));
    app.PutVariable(QStringLiteral("f9-width"), QStringLiteral("6000"));
    // Snapshot of every stored setting, to show that building and showing write nothing.
    const auto before = data.file.query(QStringLiteral("SELECT VAR, VAL FROM VARS ORDER BY RECNO"));

    showEditor();
    // Settings are in twips and are converted per axis: left gives x and top gives y.
    EXPECT_EQ(editor->pos(), QPoint(twips::toPixelsX(3000), twips::toPixelsY(1500)));
    EXPECT_EQ(editor->size(), QSize(twips::toPixelsX(6000), twips::toPixelsY(3000)));
    // Loading and showing store nothing.
    EXPECT_EQ(data.file.query(QStringLiteral("SELECT VAR, VAL FROM VARS ORDER BY RECNO")), before);

    // A new size is stored at once.
    editor->resize(twips::toPixelsX(7500), twips::toPixelsY(4500));
    // Stored in twips, converted back from the window's pixel size and formatted by numberText.
    EXPECT_EQ(setting("f9-width"), settings::numberText(twips::fromPixelsX(editor->width())));
    EXPECT_EQ(setting("f9-height"), settings::numberText(twips::fromPixelsY(editor->height())));

    // A new place is stored when the editor closes, by Exit as by the close box.
    for (const bool byExit : {true, false}) {
        // Two different places, so the second pass cannot pass on the value stored by the first.
        const QPoint place(byExit ? 30 : 60, byExit ? 45 : 90);
        editor->move(place);
        if (byExit)
            trigger("mFExit");
        else
            editor->close();
        EXPECT_FALSE(editor->isVisible());
        // Only closing stores the place; moving alone does not.
        EXPECT_EQ(setting("f9-left"), settings::numberText(twips::fromPixelsX(place.x())));
        EXPECT_EQ(setting("f9-top"), settings::numberText(twips::fromPixelsY(place.y())));
        showEditor();
        // The new editor reads the stored twips back, and they convert to the same pixel place.
        EXPECT_EQ(editor->pos(), place);
        EXPECT_EQ(typed(), ""); // each showing starts empty
    }
}

TEST_F(SqlEditorTest, EscapeDoesNotCloseTheEditor)
{
    type("work in progress");
    QTest::keyClick(editor->textBox(), Qt::Key_Escape);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(typed(), "work in progress");
}

// Whatever way the editor is closed, text that was typed and not saved is dropped only after a
// question; text just opened, saved or blank goes without one.
TEST_F(SqlEditorTest, ClosingAsksBeforeUnsavedTextIsDropped)
{
    // Saved in advance so that the Open cases have something to open.
    addQuery(data.file, QStringLiteral("Owls"), QStringLiteral("select * from BIRDS"));
    // Each case prepares the text and says whether closing must ask first.
    const struct {
        const char* what;
        std::function<void(SqlEditorTest&)> prepare;
        bool asks;
    } cases[] = {
        {"typed", [](SqlEditorTest& t) { t.typeKeys("select f0 from SITLOG"); }, true},
        {"typed after Open",
         [](SqlEditorTest& t) {
             answerName(QStringLiteral("Owls"));
             t.trigger("mFOpen");
             t.typeKeys(" where f4 > 2");
         },
         true},
        {"typed after New",
         [](SqlEditorTest& t) {
             // New empties the text, but the "y" typed after it is unsaved again.
             t.typeKeys("x");
             t.trigger("mFNew");
             t.typeKeys("y");
         },
         true},
        {"nothing typed", [](SqlEditorTest&) {}, false},
        {"opened only",
         [](SqlEditorTest& t) {
             answerName(QStringLiteral("Owls"));
             t.trigger("mFOpen");
         },
         false},
        {"saved",
         [](SqlEditorTest& t) {
             t.typeKeys("select f1 from SITLOG");
             // Static so that every run gets a new name ("Sites 1", "Sites 2"), and Save As never
             // meets an existing name or asks to overwrite.
             static int saved = 0;
             answerName(QStringLiteral("Sites %1").arg(++saved));
             t.trigger("mFSaveAs");
         },
         false},
        {"blank", [](SqlEditorTest& t) { t.typeKeys(" \t"); }, false},
        {"cleared by New",
         [](SqlEditorTest& t) {
             t.typeKeys("gone");
             t.trigger("mFNew");
         },
         false},
    };
    // Every case is run twice, closing by Exit and by the close box.
    for (const auto& c : cases) {
        for (const bool byExit : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (byExit ? " / Exit" : " / close box"));
            // A fresh, empty editor for each pass.
            showEditor();
            c.prepare(*this);
            // Kept so that a Cancel can be shown to leave the text as it was.
            const QString text = typed();
            auto close = [&] {
                if (byExit)
                    trigger("mFExit");
                else
                    editor->close();
            };
            if (!c.asks) {
                // With no question expected, any box that appears fails the test.
                NoModalExpected guard;
                close();
                EXPECT_FALSE(editor->isVisible());
                continue;
            }
            // Cancel keeps the editor open with its text; OK closes it.
            auto boxes = answerBoxes({QMessageBox::Cancel});
            close();
            ASSERT_EQ(boxes->seen.size(), 1);
            EXPECT_EQ(boxes->seen[0].title, "SQL Editor");
            EXPECT_EQ(boxes->seen[0].text, "The query text has not been saved. Close the SQL Editor and discard it?");
            EXPECT_EQ(boxes->seen[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
            EXPECT_EQ(boxes->seen[0].defaultButton, QMessageBox::Cancel);
            EXPECT_EQ(boxes->seen[0].icon, QMessageBox::Question);
            EXPECT_TRUE(editor->isVisible());
            EXPECT_EQ(typed(), text);

            // Same text, now answered with Ok, so the editor closes.
            boxes = answerBoxes({QMessageBox::Ok});
            close();
            EXPECT_EQ(boxes->seen.size(), 1);
            EXPECT_FALSE(editor->isVisible());
        }
    }
    // "Saved" runs twice, once per way of closing: Owls plus Sites 1 and Sites 2 make 3.
    EXPECT_EQ(savedQueries(data.file).size(), 3); // Owls and the two saved, nothing else written
}

// Run shows the text in the report window as Run Query shows a saved query: remark lines up to the
// last "#" are left out, failures are an "Error" box with no report window, and nothing is saved.
TEST_F(SqlEditorTest, RunShowsTheTextAsRunQueryDoes)
{
    // Two sites and two birds, with each bird joined to a site by LINK = RECNO: Heron to Pond,
    // Coot to Marsh.
    data.file.exec(QStringLiteral("INSERT INTO SITLOG (RECNO, f0) VALUES (1, 'Pond');"
                                  "INSERT INTO SITLOG (RECNO, f0) VALUES (2, 'Marsh');"
                                  "INSERT INTO BIRDS (LINK, f0, f4) VALUES (1, 'Heron', 2);"
                                  "INSERT INTO BIRDS (LINK, f0, f4) VALUES (2, 'Coot', 5)"));
    // The "# Birds" and "#" remark lines come before the SELECT and must be left out when it runs.
    type("# Birds\n#\nSELECT BIRDS.F0 AS [English], SITLOG.F0 AS [Site]\nFROM SITLOG, BIRDS\n"
         "WHERE SITLOG.RECNO = BIRDS.LINK ORDER BY BIRDS.RECNO\n");
    typeKeys(" "); // a change: the text is unsaved
    // Shared so that the modal callback can fill the list after this scope has set it up.
    auto shown = std::make_shared<QStringList>();
    // When the report window opens modally, its headers and three cells are read, and Exit closes
    // it so that Run returns.
    whenModal<ReportWindow>([shown](ReportWindow* window) {
        *shown << window->header(0)->text() << window->header(1)->text() << window->cell(0, 6)->text()
               << window->cell(0, 7)->text() << window->cell(1, 7)->text();
        window->action(QStringLiteral("mFExit"))->trigger();
    });
    trigger("mFRun");
    // As the values show, cell takes the column and then the row: column 0 has Heron and Coot in
    // rows 6 and 7, and column 1 has Marsh beside Coot.
    EXPECT_EQ(*shown, (QStringList{"English", "Site", "Heron", "Coot", "Marsh"}));
    EXPECT_TRUE(editor->isVisible());
    // The text stays unsaved after a successful run.
    EXPECT_TRUE(editor->hasUnsavedText()); // running is not saving

    // Each bad text with words its error must contain, ignoring case; an empty entry only requires
    // that an Error box appears.
    const struct {
        const char* text;
        const char* words;
    } failures[] = {
        {"selct * from BIRDS", ""},
        {"select * from BIRDS where f0 = 'Dodo'", "no records"},
        {"delete * from BIRDS", "Only a query that returns records"},
        {"", ""},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.text);
        type(QString::fromUtf8(f.text));
        // Set if a report window is visible at the moment the error box shows.
        auto reportOpen = std::make_shared<bool>(false);
        auto seen = std::make_shared<BoxSeen>();
        // Answers the error box with Ok after recording it and looking for an open report window.
        whenModal<QMessageBox>([seen, reportOpen](QMessageBox* box) {
            *seen = BoxSeen::of(box);
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<ReportWindow*>(top) && top->isVisible())
                    *reportOpen = true;
            box->button(QMessageBox::Ok)->click();
        });
        trigger("mFRun");
        EXPECT_TRUE(seen->shown);
        EXPECT_EQ(seen->title, "Error");
        EXPECT_TRUE(seen->text.contains(QLatin1String(f.words), Qt::CaseInsensitive)) << seen->text.toStdString();
        EXPECT_FALSE(*reportOpen);
        // A failed run leaves the text as it was.
        EXPECT_EQ(typed(), QString::fromUtf8(f.text));
    }
    // The delete text did not remove either bird.
    EXPECT_EQ(data.file.count(QStringLiteral("BIRDS")), 2);
    // Running never writes to QUERY.
    EXPECT_EQ(data.file.count(QStringLiteral("QUERY")), 0);
}
