// The query wizard: its pages and checks, and the text it saves, checked in table QUERY and run
// through the engine as Run Query runs it.

#include "QueryTestKit.h"

#include "core/engine/Database.h"
#include "gui/Twips.h"
#include "query/QueryWizard.h"
#include "query/SavedQueries.h"
#include "query/WizardQuery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

using namespace querytest;

namespace {

// Indexes of the three data options on page 1, in the order dataOption takes them; chooseData
// passes them straight through.
enum Data { SiteData = 0, BirdData = 1, Grouped = 2 };
// The three comparison options of one condition page; setCondition adds condition * 3, so Like on
// the second condition page is option 5.
enum Compare { Equals = 0, Between = 1, Like = 2 };

// Every line the wizard saves ends with this pair, and linesOf splits on it.
const QString kCrLf = QStringLiteral("\r\n");

// Holds a data file, the App opened on it and a shown wizard. Tests that run several cases make a
// fresh wizard for each case, because each passed Finish or Cancel closes the previous one.
class QueryWizardTest : public ::testing::Test {
public: // the steps of the tables below call the helpers
    testsupport::AppWithDataFile data;
    App& app = *data.app;
    // Created before SetUp shows it; assigning a new one in a case loop destroys the previous
    // window.
    std::unique_ptr<QueryWizard> wizard = std::make_unique<QueryWizard>(app);

    void SetUp() override { wizard->show(); }

    // Presses button i of Command1, which must be on the page shown.
    void press(int i)
    {
        // A button of another page is hidden from the wizard, so this returns from press without
        // clicking and marks the test failed.
        ASSERT_TRUE(wizard->button(i)->isVisibleTo(wizard.get())) << "Command1(" << i << ") is not shown";
        wizard->button(i)->click();
    }

    // Page 1: chooses the data and goes on to the fields.
    void chooseData(Data choice)
    {
        // click() emits clicked as a user's click does, which setChecked alone would not; button 0
        // is Next on page 1.
        wizard->dataOption(choice)->click();
        press(0);
    }

    // Page 2: leaves exactly these boxes checked.
    void keepFields(QList<int> site, QList<int> bird)
    {
        // Every box not listed is unchecked too, so a box left checked by an earlier visit to page
        // 2 cannot carry into the query.
        for (int n = 0; n < QueryWizard::kSiteBoxes; ++n)
            wizard->siteBox(n)->setChecked(site.contains(n));
        for (int n = 0; n < QueryWizard::kBirdBoxes; ++n)
            wizard->birdBox(n)->setChecked(bird.contains(n));
    }

    // Page 3 (condition 0) or 4 (condition 1): the field by its place in the list, the comparison
    // and the values of the page's four boxes (Equals, Between, And, Like).
    void setCondition(int condition, int field, Compare compare, const QStringList& boxes)
    {
        // The field index is the place among the checked fields, not the slot: with Date, English
        // and Number checked, index 2 means Number.
        wizard->fieldList(condition)->setCurrentIndex(field);
        // Options run three per page: the second condition with Between gives 1 * 3 + 1 = 4.
        wizard->comparisonOption(condition * 3 + compare)->click();
        // Boxes run four per page, and boxes.value(i) returns an empty string past the end of the
        // list, so every box the list leaves out is cleared.
        for (int i = 0; i < 4; ++i)
            wizard->valueBox(condition * 4 + i)->setText(boxes.value(i));
    }

    // Presses a Finish button and saves the query as `name`; returns the saved text.
    QString finish(int button, const QString& name)
    {
        // The answer is arranged before the press, because the Query Name dialog is modal and
        // opens during the click.
        auto seen = answerName(name);
        press(button);
        EXPECT_TRUE(seen->shown);
        EXPECT_EQ(seen->title, "Save Query As ...");
        EXPECT_FALSE(wizard->isVisible()); // the wizard is unloaded after every Finish that passed
        // Read back with plain SQL, so the check covers what was stored in QUERY rather than what
        // the wizard holds.
        return savedText(data.file, name);
    }

    // The statement that Run Query runs, through the engine, as rows of text.
    QList<QStringList> run(const QString& saved)
    {
        QList<QStringList> rows;
        // Goes through savedqueries::statement, as Run Query does, instead of running the saved
        // text directly.
        auto result = app.DataDb->OpenRecordset(savedqueries::statement(saved));
        for (; !result->Eof(); result->MoveNext()) {
            QStringList row;
            for (int i = 0; i < result->FieldCount(); ++i)
                row << result->Fields(i).toText();
            rows << row;
        }
        return rows;
    }

    // Like run, but returns only the column names, which come from the AS aliases, for example
    // Date, English and Number in the worked example.
    QStringList columns(const QString& saved)
    {
        auto result = app.DataDb->OpenRecordset(savedqueries::statement(saved));
        QStringList names;
        for (int i = 0; i < result->FieldCount(); ++i)
            names << result->FieldName(i);
        return names;
    }

    // One outing with four birds.
    void addRecords()
    {
        // Sites 1 and 2 get two birds each through LINK. The doubled quote stores O'Brien Marsh
        // for the quoting tests, and f4 holds the counts 1, 5, 12 and 20 that the number
        // conditions filter on.
        data.file.exec(QStringLiteral("INSERT INTO SITLOG (RECNO, f0, f1) VALUES (1, '05/01/99', 'O''Brien Marsh');"
                                      "INSERT INTO SITLOG (RECNO, f0, f1) VALUES (2, '05/02/99', 'Heath');"
                                      "INSERT INTO BIRDS (LINK, f0, f4) VALUES (1, 'Barn Owl', 1);"
                                      "INSERT INTO BIRDS (LINK, f0, f4) VALUES (1, 'Robin', 5);"
                                      "INSERT INTO BIRDS (LINK, f0, f4) VALUES (2, 'Tawny Owl', 12);"
                                      "INSERT INTO BIRDS (LINK, f0, f4) VALUES (2, 'Wren', 20)"));
    }
};

// The split leaves an empty last piece only when the text ends with CRLF; that piece is removed,
// so index 0 is the '# name' line.
QStringList linesOf(const QString& text)
{
    QStringList lines = text.split(kCrLf);
    EXPECT_EQ(lines.takeLast(), QString()) << "every line ends with CRLF";
    return lines;
}

} // namespace

TEST_F(QueryWizardTest, OpensOnTheFirstPageInItsDesignState)
{
    EXPECT_EQ(wizard->objectName(), "Form10");
    EXPECT_EQ(wizard->windowTitle(), "Query Wizard");
    // The design size in twips, converted per axis; a minimum equal to the maximum means the
    // window cannot be resized.
    EXPECT_EQ(wizard->size(), QSize(twips::toPixelsX(5535), twips::toPixelsY(4485)));
    EXPECT_EQ(wizard->minimumSize(), wizard->maximumSize());
    EXPECT_EQ(wizard->currentPage(), 0);
    // Pages 3 and 4 share a title because each holds one condition.
    const char* titles[] = {"Data to Include", "Fields to Include", "Conditions", "Conditions"};
    for (int n = 0; n < QueryWizard::kPages; ++n) {
        EXPECT_EQ(wizard->page(n)->objectName(), QStringLiteral("Frame1(%1)").arg(n));
        EXPECT_EQ(wizard->page(n)->title(), titles[n]);
        EXPECT_EQ(wizard->page(n)->geometry(), wizard->page(0)->geometry()); // the pages lie on one another
    }
    // The design state: grouped data is chosen, and Equals is chosen on both condition pages
    // (options 0 and 3).
    EXPECT_TRUE(wizard->dataOption(Grouped)->isChecked());
    EXPECT_EQ(wizard->dataOption(Grouped)->text(), "Bird Data Grouped by Each Site");
    EXPECT_TRUE(wizard->comparisonOption(0)->isChecked());
    EXPECT_TRUE(wizard->comparisonOption(3)->isChecked());
    EXPECT_EQ(wizard->comparisonOption(2)->text(), "Like*");
    EXPECT_EQ(wizard->comparisonOption(5)->text(), "Like");
    // The fourteen Command1 buttons in index order: 0 and 1 on page 1, 2 to 5 on page 2, 6 to 10
    // on page 3, and 11 to 13 on page 4. press() uses these indexes throughout the tests.
    const char* captions[] = {"&Next", "&Cancel", "&Back",   "&Next",   "&Finish", "&Cancel", "&And",
                              "&Or",   "&Back",   "&Finish", "&Cancel", "&Back",   "&Finish", "&Cancel"};
    for (int i = 0; i < QueryWizard::kButtons; ++i)
        EXPECT_EQ(wizard->button(i)->text(), captions[i]) << i;
    auto* label3 = wizard->findChild<QLabel*>(QStringLiteral("Label3"));
    ASSERT_TRUE(label3);
    EXPECT_EQ(label3->text(),
              "By completing each of these forms, you will create an SQL, structured query language, statement.  An "
              "SQL statement is a set of instructions for the database on how to present its data.  After you save "
              "your SQL statement, you must run it with Reports > Run Query.  The statement is saved in the data "
              "file.  SQL is a very powerful language.  If you want to generate more complicated Statements, get a "
              "good book on Microsoft Access.");
    auto* label4 = wizard->findChild<QLabel*>(QStringLiteral("Label4"));
    ASSERT_TRUE(label4);
    EXPECT_EQ(label4->text(), "* Like is like EQUALS except that the * wild card character can be used.  For example "
                              "F* will match everything that starts with a capitol 'F'.  *est* will match a "
                              "substring with 'est' in it.");
    EXPECT_TRUE(wizard->findChild<QLabel*>(QStringLiteral("Label2(2)")));
}

TEST_F(QueryWizardTest, TheWorkedExampleSavesExactlyItsElevenLinesAndRuns)
{
    NoModalExpected guard; // no check fails on the way
    chooseData(Grouped);
    // Site slot 0 (Date) and bird slots 0 and 4 (English, Number) become the three SELECT lines
    // and the three items of the field lists.
    keepFields({0}, {0, 4});
    press(3);
    EXPECT_EQ(wizard->currentPage(), 2);
    // Between reads boxes 1 and 2 of the page; box 0 (Equals) and box 3 (Like) are cleared.
    setCondition(0, 2, Between, {"", "2", "10", ""}); // Number
    // Or moves to page 4, and the second condition is joined with OR.
    press(7);                                         // Or
    EXPECT_EQ(wizard->currentPage(), 3);
    setCondition(1, 1, Like, {"", "", "", "*Owl*"}); // English
    const QString saved = finish(12, QStringLiteral("Owls"));

    // Four remark lines come first, then one line per field with a comma on all but the last.
    // After them come the join for the grouped choice and one line per condition. The Number
    // bounds are written bare, while the English pattern is quoted.
    EXPECT_EQ(saved, "# Owls\r\n"
                     "#\r\n"
                     "# '#' are remarks\r\n"
                     "#\r\n"
                     "SELECT \r\n"
                     "SITLOG.F0 AS [Date], \r\n"
                     "BIRDS.F0 AS [English], \r\n"
                     "BIRDS.F4 AS [Number]\r\n"
                     "FROM sitlog INNER JOIN birds ON sitlog.recno = birds.link\r\n"
                     "WHERE BIRDS.F4 BETWEEN 2 AND 10\r\n"
                     "OR BIRDS.F0 LIKE '*Owl*'\r\n");
    EXPECT_EQ(data.file.count(QStringLiteral("QUERY")), 1);

    addRecords();
    EXPECT_EQ(columns(saved), (QStringList{"Date", "English", "Number"}));
    QList<QStringList> rows = run(saved);
    // Sorted because the statement has no ORDER BY. Wren (20) fails both conditions, Robin (5)
    // passes on its count alone, and both owls pass on their names.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (QList<QStringList>{
                        {"05/01/99", "Barn Owl", "1"}, {"05/01/99", "Robin", "5"}, {"05/02/99", "Tawny Owl", "12"}}));
}

TEST_F(QueryWizardTest, FinishOnPagesTwoThreeAndFourWritesNoneOneOrTwoConditions)
{
    // With only Date and f1-1 checked from the site column, every case shares this SELECT and
    // FROM, with no join.
    const QString head = "SELECT \r\nSITLOG.F0 AS [Date], \r\nSITLOG.F1 AS [f1-1]\r\nFROM sitlog\r\n";
    const struct {
        const char* what;
        std::function<void(QueryWizardTest&)> steps;
        int finishButton;
        const char* conditions;
    } cases[] = {
        {"page 2", [](QueryWizardTest&) {}, 4, ""},
        {"page 3",
         [](QueryWizardTest& t) {
             t.press(3);
             t.setCondition(0, 1, Equals, {"Heath"});
         },
         9, "WHERE SITLOG.F1 = 'Heath'\r\n"},
        {"page 4 after And",
         [](QueryWizardTest& t) {
             t.press(3);
             t.setCondition(0, 1, Equals, {"Heath"});
             // And on page 3 moves to page 4 and joins the second condition with AND.
             t.press(6);
             t.setCondition(1, 0, Like, {"", "", "", "05/*"});
         },
         12, "WHERE SITLOG.F1 = 'Heath'\r\nAND SITLOG.F0 LIKE '05/*'\r\n"},
        {"page 4 after Or, then Back and And: the last button pressed counts",
         [](QueryWizardTest& t) {
             t.press(3);
             t.setCondition(0, 0, Between, {"", "01/01/99", "12/31/99"});
             // Or, then Back (11) to page 3, then And (6): the join written is the one of the last
             // press, AND.
             t.press(7);
             t.press(11);
             t.press(6);
             t.setCondition(1, 1, Equals, {"Heath"});
         },
         12, "WHERE CDate(SITLOG.F0) BETWEEN CDate('01/01/99') AND CDate('12/31/99')\r\nAND SITLOG.F1 = 'Heath'\r\n"},
        {"page 3 after a visit to page 4",
         [](QueryWizardTest& t) {
             t.press(3);
             t.setCondition(0, 1, Like, {"", "", "", "H*"});
             t.press(7);
             t.setCondition(1, 0, Equals, {"05/02/99"});
             // Back to page 3 and Finish there, so the condition filled on page 4 is left out of
             // the saved text.
             t.press(11);
         },
         9, "WHERE SITLOG.F1 LIKE 'H*'\r\n"},
    };
    addRecords();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wizard = std::make_unique<QueryWizard>(app);
        wizard->show();
        NoModalExpected guard;
        chooseData(SiteData);
        keepFields({0, 1}, {});
        c.steps(*this);
        // The description doubles as the query name, cut to 40 characters, the width of NAME that
        // the failed-write test relies on.
        const QString name = QString::fromLatin1(c.what).left(40);
        const QString saved = finish(c.finishButton, name);
        EXPECT_EQ(saved, "# " + name + "\r\n#\r\n# '#' are remarks\r\n#\r\n" + head + c.conditions);
        // Only that the engine accepts the text; which rows come back is checked in other tests.
        EXPECT_NO_THROW(run(saved));
    }
}

TEST_F(QueryWizardTest, ConditionChecksShowTheirMessagesAndKeepThePage)
{
    // Messages differ by button: And says "value", while Or and Finish say "string". Only the
    // boxes the chosen comparison uses are checked.
    const struct {
        const char* what;
        int field; // 0 Date (SITLOG.F0), 1 English (BIRDS.F0), 2 Number (BIRDS.F4)
        Compare compare;
        QStringList boxes;
        int button;          // 6 And, 7 Or, 9 Finish on page 3; 12 Finish on page 4
        const char* message; // nullptr: the check passes
    } cases[] = {
        {"Equals empty, And", 0, Equals, {}, 6, "You must enter a value to match"},
        {"Equals empty, Or", 0, Equals, {}, 7, "You must enter a string to match"},
        {"Equals empty, Finish", 0, Equals, {}, 9, "You must enter a string to match"},
        {"Between, second box empty, And",
         0,
         Between,
         {"", "1", ""},
         6,
         "You must enter a value to match in both boxes"},
        {"Between, first box empty, Or",
         0,
         Between,
         {"", "", "2"},
         7,
         "You must enter a string to match in both boxes"},
        {"Between, both empty, Finish", 1, Between, {"x"}, 9, "You must enter a string to match in both boxes"},
        {"Like empty, And", 1, Like, {"x", "y", "z"}, 6, "You must enter a value to match"},
        {"Like empty, Finish", 1, Like, {}, 9, "You must enter a string to match"},
        {"Number, Equals not a number, And", 2, Equals, {"abc"}, 6, "You need to enter a number"},
        {"Number, Equals not a number, Finish", 2, Equals, {"abc"}, 9, "You need to enter a number"},
        {"Number, Equals empty fails at step 1", 2, Equals, {"", "4"}, 6, "You must enter a value to match"},
        {"Number, Like abc with a number left in Between passes", 2, Like, {"", "5", "", "abc"}, 6, nullptr},
        {"Number, Between 2 and 10 passes", 2, Between, {"", "2", "10"}, 7, nullptr},
        {"a box not used by the comparison is not checked", 1, Like, {"", "", "", "*Owl*"}, 6, nullptr},
        {"condition 2: Equals empty, Finish", 0, Equals, {}, 12, "You must enter a string to match"},
        {"condition 2: Between half empty, Finish",
         0,
         Between,
         {"", "1"},
         12,
         "You must enter a string to match in both boxes"},
        {"condition 2: Number not a number, Finish", 2, Like, {"", "", "", "x"}, 12, "You need to enter a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wizard = std::make_unique<QueryWizard>(app);
        wizard->show();
        chooseData(Grouped);
        keepFields({0}, {0, 4});
        press(3);
        int condition = 0;
        int page = 2;
        // Reaching page 4 needs a valid first condition and a press of And; the case's own
        // condition then goes onto page 4.
        if (c.button == 12) {
            setCondition(0, 0, Equals, {"05/01/99"});
            press(6);
            condition = 1;
            page = 3;
        }
        setCondition(condition, c.field, c.compare, c.boxes);
        // Every passing case presses And or Or, so it must show no box and move on to page 4.
        if (!c.message) {
            NoModalExpected guard;
            press(c.button);
            EXPECT_EQ(wizard->currentPage(), 3);
            continue;
        }
        // A failed check shows one box with only OK, keeps the wizard open on the same page and
        // writes nothing to QUERY.
        auto box = answerMessageBox();
        press(c.button);
        EXPECT_TRUE(box->shown);
        EXPECT_EQ(box->title, "Error");
        EXPECT_EQ(box->text, c.message);
        EXPECT_EQ(box->buttons, QMessageBox::Ok);
        EXPECT_TRUE(wizard->isVisible());
        EXPECT_EQ(wizard->currentPage(), page);
        EXPECT_EQ(data.file.count(QStringLiteral("QUERY")), 0);
    }
}

TEST_F(QueryWizardTest, FieldChecksNeedABoxAndForTheGroupedChoiceOneFromEachColumn)
{
    // Site or bird data needs one checked box in its column, and grouped data needs one in each
    // column. The same rule holds whether Next (3) or Finish (4) is pressed.
    const struct {
        Data choice;
        QList<int> site;
        QList<int> bird;
        int button;
        const char* message;
    } cases[] = {
        {SiteData, {}, {0, 1}, 3, "Must check a box"},
        {SiteData, {}, {0, 1}, 4, "Must check a box"},
        {BirdData, {0, 1}, {}, 3, "Must check a box"},
        {Grouped, {0, 1}, {}, 3, "Must check a box from each column"},
        {Grouped, {}, {0}, 4, "Must check a box from each column"},
    };
    for (const auto& c : cases) {
        wizard = std::make_unique<QueryWizard>(app);
        wizard->show();
        chooseData(c.choice);
        keepFields(c.site, c.bird); // boxes of the other column stay checked but hidden
        auto box = answerMessageBox();
        press(c.button);
        EXPECT_EQ(box->title, "Error");
        EXPECT_EQ(box->text, c.message);
        // Page index 1 is page 2, the fields page.
        EXPECT_EQ(wizard->currentPage(), 1);
    }
    EXPECT_EQ(data.file.count(QStringLiteral("QUERY")), 0);
}

TEST_F(QueryWizardTest, FieldBoxesFollowTheVisibleSlotsAndTheListsFollowTheBoxes)
{
    // App variables rename or hide slots: slot f1-2 is hidden, f1-3 is renamed Weather, and f4-1
    // is hidden. Slots without a name show their key, such as f1-1.
    app.PutVariable(QStringLiteral("f1-2visible"), QStringLiteral("0"));
    app.PutVariable(QStringLiteral("f1-3name"), QStringLiteral("Weather"));
    app.PutVariable(QStringLiteral("f4-1visible"), QStringLiteral("0"));

    chooseData(SiteData);
    EXPECT_EQ(wizard->currentPage(), 1);
    // The focus can only be checked while the wizard is the active window, which a run without a
    // display may not give.
    EXPECT_TRUE(wizard->button(4)->hasFocus() || !wizard->isActiveWindow());
    QStringList shown;
    for (int n = 0; n < QueryWizard::kSiteBoxes; ++n) {
        EXPECT_EQ(wizard->siteBox(n)->objectName(), QStringLiteral("Check2(%1)").arg(n));
        if (!wizard->siteBox(n)->isHidden())
            shown << wizard->siteBox(n)->text();
    }
    EXPECT_EQ(shown, (QStringList{"Date", "f1-1", "Weather", "f1-4", "f1-5", "f1-6", "f1-7"}));
    for (int n = 0; n < QueryWizard::kBirdBoxes; ++n)
        EXPECT_TRUE(wizard->birdBox(n)->isHidden()) << n;

    // Back, the grouped choice, Next: the bird column appears without the hidden Latin slot.
    press(2);
    chooseData(Grouped);
    QStringList birds;
    for (int n = 0; n < QueryWizard::kBirdBoxes; ++n) {
        if (!wizard->birdBox(n)->isHidden())
            birds << wizard->birdBox(n)->text();
    }
    EXPECT_EQ(birds, (QStringList{"English", "f4-2", "f4-3", "Number"}));

    // Site slots 0 and 3 with bird slot 4 give the three list items and FieldExprs in column
    // order, site fields first.
    keepFields({0, 3}, {4});
    press(3);
    for (int list = 0; list < 2; ++list) {
        QComboBox* fields = wizard->fieldList(list);
        EXPECT_FALSE(fields->isEditable());
        QStringList items;
        for (int i = 0; i < fields->count(); ++i)
            items << fields->itemText(i);
        EXPECT_EQ(items, (QStringList{"Date", "Weather", "Number"}));
        EXPECT_EQ(fields->currentIndex(), 0);
    }
    // FieldExprs holds the column expression of each list item by the same index. Slot 3 is
    // written SITLOG.F3, so the expression follows the slot number, not the label.
    EXPECT_EQ(wizard->FieldExprs[0], "SITLOG.F0");
    EXPECT_EQ(wizard->FieldExprs[1], "SITLOG.F3");
    EXPECT_EQ(wizard->FieldExprs[2], "BIRDS.F4");

    // Back, another choice of boxes, Next: both lists are filled again and item 0 is chosen.
    wizard->fieldList(0)->setCurrentIndex(2);
    // Back from page 3 (button 8) to the fields page.
    press(8);
    keepFields({1}, {0, 2});
    press(3);
    QStringList items;
    for (int i = 0; i < wizard->fieldList(1)->count(); ++i)
        items << wizard->fieldList(1)->itemText(i);
    // The list now holds f1-1 (site slot 1) followed by English and f4-2 (bird slots 0 and 2).
    EXPECT_EQ(items, (QStringList{"f1-1", "English", "f4-2"}));
    EXPECT_EQ(wizard->fieldList(0)->currentIndex(), 0);
    EXPECT_EQ(wizard->FieldExprs[2], "BIRDS.F2");

    // The single chosen field of a bird query: one SELECT line, no comma.
    press(8);
    press(2);
    chooseData(BirdData);
    keepFields({}, {2});
    const QString saved = finish(4, QStringLiteral("one"));
    // mid(4) skips the four remark lines.
    EXPECT_EQ(linesOf(saved).mid(4), (QStringList{"SELECT ", "BIRDS.F2 AS [f4-2]", "FROM birds"}));
}

TEST_F(QueryWizardTest, OnlyTheNumberIsWrittenBareAndAQuoteInAValueIsWrittenSoTheQueryRuns)
{
    addRecords();
    // Only the Number field (BIRDS.F4) is written unquoted. English compared with "5" is quoted
    // and so matches no row, and a quote inside a value is doubled.
    const struct {
        const char* name;
        Data choice;
        QList<int> site;
        QList<int> bird;
        int field;
        Compare compare;
        QStringList boxes;
        const char* where;
        QList<QStringList> rows;
    } cases[] = {
        {"number", BirdData, {}, {0, 4}, 1, Equals, {"5"}, "WHERE BIRDS.F4 = 5", {{"Robin", "5"}}},
        {"number between",
         BirdData,
         {},
         {0, 4},
         1,
         Between,
         {"", "5", "12"},
         "WHERE BIRDS.F4 BETWEEN 5 AND 12",
         {{"Robin", "5"}, {"Tawny Owl", "12"}}},
        {"text that reads as a number", BirdData, {}, {0, 4}, 0, Equals, {"5"}, "WHERE BIRDS.F0 = '5'", {}},
        {"date",
         SiteData,
         {0},
         {},
         0,
         Between,
         {"", "05/01/99", "05/01/99"},
         "WHERE CDate(SITLOG.F0) BETWEEN CDate('05/01/99') AND CDate('05/01/99')",
         {{"05/01/99"}}},
        {"O'Brien",
         Grouped,
         {1},
         {0},
         0,
         Like,
         {"", "", "", "O'Brien*"},
         "WHERE SITLOG.F1 LIKE 'O''Brien*'",
         {{"O'Brien Marsh", "Barn Owl"}, {"O'Brien Marsh", "Robin"}}},
        {"O'Brien equals",
         SiteData,
         {1},
         {},
         0,
         Equals,
         {"O'Brien Marsh"},
         "WHERE SITLOG.F1 = 'O''Brien Marsh'",
         {{"O'Brien Marsh"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wizard = std::make_unique<QueryWizard>(app);
        wizard->show();
        NoModalExpected guard;
        chooseData(c.choice);
        keepFields(c.site, c.bird);
        press(3);
        setCondition(0, c.field, c.compare, c.boxes);
        // Finish on page 3 (button 9), so the WHERE line is the last line of the saved text.
        const QString saved = finish(9, QString::fromLatin1(c.name));
        EXPECT_EQ(linesOf(saved).last(), c.where);
        QList<QStringList> rows;
        EXPECT_NO_THROW(rows = run(saved));
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, c.rows);
    }
}

// Conditions on the date slot compare dates, across year ends and centuries; a value that is no
// date, and Like, compare the stored texts as before.
TEST_F(QueryWizardTest, DateSlotConditionsCompareDates)
{
    // The dates fall on both sides of a year end, on a leap day, on both sides of a century in
    // two-digit years, and one is empty. Each f1 value labels its row.
    data.file.exec(QStringLiteral("INSERT INTO SITLOG (f0, f1) VALUES ('11/30/23', 'a');"
                                  "INSERT INTO SITLOG (f0, f1) VALUES ('12/01/23', 'b');"
                                  "INSERT INTO SITLOG (f0, f1) VALUES ('02/29/24', 'c');"
                                  "INSERT INTO SITLOG (f0, f1) VALUES ('03/31/24', 'd');"
                                  "INSERT INTO SITLOG (f0, f1) VALUES ('04/01/24', 'e');"
                                  "INSERT INTO SITLOG (f0, f1) VALUES ('12/31/99', 'f');"
                                  "INSERT INTO SITLOG (f0, f1) VALUES ('01/01/00', 'g');"
                                  "INSERT INTO SITLOG (f0, f1) VALUES ('', 'h')"));
    const struct {
        const char* name;
        Compare compare;
        QStringList boxes;
        const char* where;
        QList<QStringList> rows;
    } cases[] = {
        {"winter",
         Between,
         {"", "12/01/23", "03/31/24"},
         "WHERE CDate(SITLOG.F0) BETWEEN CDate('12/01/23') AND CDate('03/31/24')",
         {{"b"}, {"c"}, {"d"}}},
        {"winter backwards",
         Between,
         {"", "3/31/2024", "12/1/2023"},
         "WHERE CDate(SITLOG.F0) BETWEEN CDate('3/31/2024') AND CDate('12/1/2023')",
         {{"b"}, {"c"}, {"d"}}},
        {"century",
         Between,
         {"", "12/31/99", " 01/01/00 "},
         "WHERE CDate(SITLOG.F0) BETWEEN CDate('12/31/99') AND CDate('01/01/00')",
         {{"f"}, {"g"}}},
        {"leap day", Equals, {"Feb 29, 2024"}, "WHERE CDate(SITLOG.F0) = CDate('Feb 29, 2024')", {{"c"}}},
        {"no date", Equals, {"soon"}, "WHERE SITLOG.F0 = 'soon'", {}},
        {"half a date",
         Between,
         {"", "12/01/23", "spring"},
         "WHERE SITLOG.F0 BETWEEN '12/01/23' AND 'spring'",
         {{"b"}, {"f"}}},
        {"like", Like, {"", "", "", "12/*"}, "WHERE SITLOG.F0 LIKE '12/*'", {{"b"}, {"f"}}},
    };
    // Reversed bounds, four-digit or spelled-out dates and blanks around a value still compare as
    // dates. Once either value is no date, the condition compares text, so '12/31/99' lies between
    // '12/01/23' and 'spring'.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wizard = std::make_unique<QueryWizard>(app);
        wizard->show();
        NoModalExpected guard;
        chooseData(SiteData);
        keepFields({0, 1}, {});
        press(3);
        setCondition(0, 0, c.compare, c.boxes);
        const QString saved = finish(9, QString::fromLatin1(c.name));
        EXPECT_EQ(linesOf(saved).last(), c.where);
        QList<QStringList> rows;
        // Ordering on f1 gives a fixed order; the first column, the date, is then dropped so that
        // only the labels are compared.
        EXPECT_NO_THROW(rows = run(saved + QStringLiteral(" ORDER BY SITLOG.F1")));
        for (QStringList& row : rows)
            row.removeFirst();
        EXPECT_EQ(rows, c.rows);
    }
}

// The comparisons and the order the wizard's pages do not offer are written the same way.
TEST_F(QueryWizardTest, TheDateSlotsOtherComparisonsAndItsOrderAreInTimeOrder)
{
    data.file.exec(QStringLiteral("INSERT INTO SITLOG (f0) VALUES ('02/29/24');"
                                  "INSERT INTO SITLOG (f0) VALUES ('12/31/99');"
                                  "INSERT INTO SITLOG (f0) VALUES ('01/01/00');"
                                  "INSERT INTO SITLOG (f0) VALUES ('12/01/23')"));
    using wizardquery::Comparison;
    const struct {
        Comparison comparison;
        const char* value;
        const char* where;
        QList<QStringList> rows;
    } cases[] = {
        {Comparison::NotEquals,
         "12/01/23",
         "WHERE CDate(SITLOG.F0) <> CDate('12/01/23')",
         {{"12/31/99"}, {"01/01/00"}, {"02/29/24"}}},
        {Comparison::Less, "1/1/00", "WHERE CDate(SITLOG.F0) < CDate('1/1/00')", {{"12/31/99"}}},
        {Comparison::LessOrEqual,
         "01/01/00",
         "WHERE CDate(SITLOG.F0) <= CDate('01/01/00')",
         {{"12/31/99"}, {"01/01/00"}}},
        {Comparison::Greater, "01/01/00", "WHERE CDate(SITLOG.F0) > CDate('01/01/00')", {{"12/01/23"}, {"02/29/24"}}},
        {Comparison::GreaterOrEqual,
         "12/01/2023",
         "WHERE CDate(SITLOG.F0) >= CDate('12/01/2023')",
         {{"12/01/23"}, {"02/29/24"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // Built directly to reach comparisons that no wizard page offers.
        wizardquery::Condition condition;
        condition.field = wizardquery::kDateField;
        condition.comparison = c.comparison;
        condition.value = QString::fromLatin1(c.value);
        // One condition, std::nullopt where a second could go, and kDateField as the last
        // argument, which produces the ORDER BY line checked below.
        const QStringList lines = wizardquery::lines(QStringLiteral("Dates"), {wizardquery::kDateField},
                                                     {QStringLiteral("Date")}, wizardquery::Source::Site, condition,
                                                     QString(), std::nullopt, wizardquery::kDateField);
        // Nine lines: four remarks, SELECT, the field, FROM, the WHERE line and ORDER BY.
        ASSERT_EQ(lines.size(), 9);
        EXPECT_EQ(lines[7], QString::fromLatin1(c.where) + kCrLf);
        EXPECT_EQ(lines[8], "ORDER BY CDate(SITLOG.F0)" + kCrLf);
        // Not sorted: ordering by CDate puts 12/31/99 before 01/01/00 and 02/29/24 last, where
        // text order would put 01/01/00 first and 12/31/99 last.
        EXPECT_EQ(run(lines.join(QString())), c.rows);
    }
    // Other fields order by their text.
    EXPECT_EQ(wizardquery::lines(QStringLiteral("Places"), {QStringLiteral("SITLOG.F1")}, {QStringLiteral("Place")},
                                 wizardquery::Source::Site, std::nullopt, QString(), std::nullopt,
                                 QStringLiteral("SITLOG.F1"))
                  .last(),
              "ORDER BY SITLOG.F1" + kCrLf);
}

TEST_F(QueryWizardTest, ALabelWithABracketStaysOneAlias)
{
    // The label of site slot 1 contains both brackets.
    app.PutVariable(QStringLiteral("f1-1name"), QStringLiteral("Place [main]"));
    chooseData(SiteData);
    keepFields({1}, {});
    const QString saved = finish(4, QStringLiteral("bracket"));
    // The closing bracket inside the label is written twice, so the alias ends where the label does.
    EXPECT_EQ(linesOf(saved).mid(4), (QStringList{"SELECT ", "SITLOG.F1 AS [Place [main]]]", "FROM sitlog"}));
}

// Waits for the engine to read "]]" inside a bracketed name as one "]" (it now ends the name at
// the first "]"); enable it then.
TEST_F(QueryWizardTest, ALabelWithABracketGivesAColumnOfThatName)
{
    app.PutVariable(QStringLiteral("f1-1name"), QStringLiteral("Place [main]"));
    chooseData(SiteData);
    keepFields({1}, {});
    const QString saved = finish(4, QStringLiteral("bracket"));
    EXPECT_EQ(columns(saved), (QStringList{"Place [main]"}));
}

TEST_F(QueryWizardTest, AnExistingNameAsksBeforeOverwritingAndCancelSavesNothing)
{
    // The stored name differs from "owls" only in letter case, so both cases meet the overwrite
    // question.
    addQuery(data.file, QStringLiteral("Owls"), QStringLiteral("old text"));
    const struct {
        const char* what;
        QMessageBox::StandardButton answer;
        const char* name;
        bool replaced;
    } cases[] = {
        {"Cancel keeps the old text", QMessageBox::Cancel, "Owls", false},
        {"OK replaces it and stores the name as typed", QMessageBox::Ok, "owls", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wizard = std::make_unique<QueryWizard>(app);
        wizard->show();
        chooseData(SiteData);
        keepFields({0}, {});
        // Both answers are arranged before Finish: first the name, then the overwrite box that
        // follows it.
        auto name = answerName(QString::fromLatin1(c.name));
        auto boxes = answerBoxes({c.answer});
        press(4);
        ASSERT_EQ(boxes->seen.size(), 1);
        EXPECT_EQ(boxes->seen[0].title, "Overwrite Record");
        EXPECT_EQ(boxes->seen[0].text, "Overwrite exisiting record?");
        EXPECT_EQ(boxes->seen[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_FALSE(wizard->isVisible()); // closed either way
        const auto rows = savedQueries(data.file);
        ASSERT_EQ(rows.size(), 1);
        if (c.replaced) {
            // The name is stored as typed in this save, not as the old row had it.
            EXPECT_EQ(rows[0][0], "owls");
            EXPECT_EQ(rows[0][1].toString(),
                      "# owls\r\n#\r\n# '#' are remarks\r\n#\r\nSELECT \r\nSITLOG.F0 AS [Date]\r\nFROM sitlog\r\n");
        } else {
            EXPECT_EQ(rows[0], (QVariantList{"Owls", "old text"}));
        }
    }
}

TEST_F(QueryWizardTest, CancelAndTheNameDialogGivenUpSaveNothingAndCloseTheWizard)
{
    const struct {
        const char* what;
        std::function<void(QueryWizardTest&)> act;
    } cases[] = {
        {"Cancel on page 1", [](QueryWizardTest& t) { t.press(1); }},
        {"Cancel on page 2",
         [](QueryWizardTest& t) {
             t.chooseData(SiteData);
             t.press(5);
         }},
        {"Cancel on page 3",
         [](QueryWizardTest& t) {
             t.chooseData(SiteData);
             t.press(3);
             t.press(10);
         }},
        {"Cancel on page 4",
         [](QueryWizardTest& t) {
             t.chooseData(SiteData);
             t.press(3);
             // Page 3 needs a valid condition before And lets the wizard reach page 4.
             t.setCondition(0, 0, Equals, {"x"});
             t.press(6);
             t.press(13);
         }},
        {"the close box",
         [](QueryWizardTest& t) {
             t.chooseData(SiteData);
             t.wizard->close();
         }},
        {"the Query Name dialog cancelled",
         [](QueryWizardTest& t) {
             t.chooseData(SiteData);
             auto seen = answerName(QString());
             t.press(4);
             EXPECT_TRUE(seen->shown);
         }},
    };
    // A fresh shown wizard per case; every way out must close it and leave QUERY empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        wizard = std::make_unique<QueryWizard>(app);
        wizard->show();
        c.act(*this);
        EXPECT_FALSE(wizard->isVisible());
        EXPECT_EQ(data.file.count(QStringLiteral("QUERY")), 0);
    }
}

TEST_F(QueryWizardTest, AFailedWriteIsReportedAndLeavesNoPartOfTheQuery)
{
    chooseData(SiteData);
    keepFields({0}, {});
    const QString tooLong(41, QLatin1Char('N')); // NAME holds 40 characters
    auto name = answerName(tooLong);
    // The write error shows one box, answered with OK.
    auto boxes = answerBoxes({QMessageBox::Ok});
    press(4);
    ASSERT_EQ(boxes->seen.size(), 1);
    EXPECT_EQ(boxes->seen[0].title, "Error");
    EXPECT_FALSE(boxes->seen[0].text.isEmpty());
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(data.file.count(QStringLiteral("QUERY")), 0);
    // QueryRs is back out of edit mode, so no half-written row is left pending.
    EXPECT_EQ(app.QueryRs->editMode(), engine::Recordset::EditMode::None);

    // The next save starts clean: nothing of the failed row comes with it.
    wizard = std::make_unique<QueryWizard>(app);
    wizard->show();
    chooseData(BirdData);
    keepFields({}, {0});
    // Saved under a name that fits; the check below shows it is the only row and holds only its
    // own text.
    const QString saved = finish(4, QStringLiteral("Birds"));
    EXPECT_EQ(savedQueries(data.file),
              (QList<QVariantList>{{"Birds", "# Birds\r\n#\r\n# '#' are remarks\r\n#\r\nSELECT \r\n"
                                             "BIRDS.F0 AS [English]\r\nFROM birds\r\n"}}));
}
