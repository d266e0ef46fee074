// Run Query and the Query Report window: the saved query chosen and stripped of its remarks, the
// failures reported in "Error" boxes with no report window left open, and the grid of field names
// and values with its two scroll bars.

#include "QueryTestKit.h"

#include "core/data/Settings.h"
#include "core/engine/Database.h"
#include "gui/Twips.h"
#include "query/QueryCommands.h"
#include "query/ReportWindow.h"
#include "query/WizardQuery.h"

#include <QAction>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>

using namespace querytest;

namespace {

class RunQueryTest : public ::testing::Test {
public:
    testsupport::AppWithDataFile data;
    App& app = *data.app;

    // Three site records, each with two bird records; the last bird has no number.
    void addRecords()
    {
        data.file.exec(QStringLiteral("INSERT INTO SITLOG (RECNO, f0, f1) VALUES (1, 'Pond', '01/02/2020');"
                                      "INSERT INTO SITLOG (RECNO, f0, f1) VALUES (2, 'Marsh', '02/03/2020');"
                                      "INSERT INTO SITLOG (RECNO, f0, f1) VALUES (3, 'Wood', '03/04/2020');"
                                      "INSERT INTO BIRDS (LINK, f0, f4) VALUES (1, 'Heron', 2);"
                                      "INSERT INTO BIRDS (LINK, f0, f4) VALUES (1, 'Coot', 5);"
                                      "INSERT INTO BIRDS (LINK, f0, f4) VALUES (2, 'Heron', 1);"
                                      "INSERT INTO BIRDS (LINK, f0, f4) VALUES (2, 'Rail', 1);"
                                      "INSERT INTO BIRDS (LINK, f0, f4) VALUES (3, 'Jay', 3);"
                                      "INSERT INTO BIRDS (LINK, f0, f4) VALUES (3, 'Heron', NULL)"));
    }

    // Runs the query of that name as the Reports menu does; `look` sees the report window while it
    // is shown, then it is closed by its Exit item.
    void run(const QString& name, std::function<void(ReportWindow*)> look = {})
    {
        auto named = answerName(name);
        auto shown = std::make_shared<bool>(false);
        if (look) {
            whenModal<ReportWindow>([look, shown](ReportWindow* window) {
                *shown = true;
                look(window);
                window->action(QStringLiteral("mFExit"))->trigger();
            });
        }
        runQuery(app, nullptr);
        EXPECT_TRUE(named->shown);
        EXPECT_EQ(named->title, "Query");
        if (look) {
            EXPECT_TRUE(*shown) << "The report window was not shown.";
        }
    }
};

QStringList column(ReportWindow* window, int c)
{
    QStringList texts;
    for (int r = 0; r < ReportWindow::kGridRows; ++r)
        texts << window->cell(c, r)->text();
    return texts;
}

} // namespace

TEST_F(RunQueryTest, NoSavedQueriesSaysSoAndAsksNothing)
{
    auto box = answerMessageBox();
    runQuery(app, nullptr);
    EXPECT_TRUE(box->shown);
    EXPECT_EQ(box->title, "Query Error");
    EXPECT_EQ(box->text, "No queries found");
}

TEST_F(RunQueryTest, CancelInTheQueryNameDialogRunsNothing)
{
    addQuery(data.file, QStringLiteral("All birds"), QStringLiteral("select * from BIRDS"));
    auto named = answerName(QString());
    runQuery(app, nullptr);
    EXPECT_TRUE(named->shown);
    EXPECT_FALSE(app.ReportRs);
}

TEST_F(RunQueryTest, AWizardQueryRunsWithoutItsRemarkLines)
{
    addRecords();
    const wizardquery::Condition heron{
        QStringLiteral("BIRDS.F0"), wizardquery::Comparison::Equals, QStringLiteral("Heron"), {}, {}};
    const QString text = wizardquery::lines(
                             QStringLiteral("Herons"), {QStringLiteral("SITLOG.F0"), QStringLiteral("BIRDS.F4")},
                             {QStringLiteral("Site"), QStringLiteral("Count")}, wizardquery::Source::Grouped, heron)
                             .join(QString());
    ASSERT_TRUE(text.contains(QLatin1Char('#')));
    addQuery(data.file, QStringLiteral("Herons"), text);

    run(QStringLiteral("herons"), [](ReportWindow* window) {
        EXPECT_EQ(window->objectName(), "Form11");
        EXPECT_EQ(window->windowTitle(), "Query Report");
        // The printed title names the query as it was saved, not as it was typed.
        EXPECT_EQ(window->QueryName, "Herons");
        EXPECT_EQ(window->header(0)->text(), "Site");
        EXPECT_EQ(window->header(1)->text(), "Count");
        // Three herons: the last in the bottom row, the five rows above the first empty.
        EXPECT_EQ(column(window, 0), QStringList({"", "", "", "", "", "Pond", "Marsh", "Wood"}));
        EXPECT_EQ(column(window, 1), QStringList({"", "", "", "", "", "2", "1", ""}));
        EXPECT_EQ(window->vs1()->maximum(), 3);
        EXPECT_EQ(window->vs1()->value(), 3);
    });
    ASSERT_TRUE(app.ReportRs);
    EXPECT_EQ(app.ReportRs->RecordCount(), 3); // it stays open after the window closes
}

TEST_F(RunQueryTest, AQueryTypedWithoutRemarksRunsAsTyped)
{
    addRecords();
    addQuery(data.file, QStringLiteral("Sites"), QStringLiteral("select f0 from SITLOG order by f0\r\n"));
    run(QStringLiteral("Sites"), [](ReportWindow* window) {
        EXPECT_EQ(window->header(0)->text(), "f0");
        EXPECT_EQ(column(window, 0), QStringList({"", "", "", "", "", "Marsh", "Pond", "Wood"}));
    });
}

// Every failure is one "Error" box with a sentence, shown while no report window is open, and
// leaves the data file as it was.
TEST_F(RunQueryTest, FailuresShowAnErrorBoxAndChangeNothing)
{
    addRecords();
    const struct {
        const char* name;
        const char* text;  // the saved text; nullptr: no saved query of that name
        const char* words; // a part of the sentence shown
    } cases[] = {
        {"Unknown", nullptr, ""},
        // A date between "#" signs of the statement itself: only "1/1/2020#" is left of it.
        {"Dated", "select * from SITLOG where f1 = #1/1/2020#", ""},
        {"Typo", "selct * from BIRDS", ""},
        {"Empty result", "select * from BIRDS where f0 = 'Dodo'", "no records"},
        {"Delete", "delete * from BIRDS", "Only a query that returns records"},
        {"Delete plain", "remark #\r\nDELETE FROM BIRDS WHERE LINK = 1", "Only a query that returns records"},
        {"Update", "update BIRDS set f0 = 'Gone'", "Only a query that returns records"},
        {"Insert", "insert into SITLOG (f0) values ('New')", "Only a query that returns records"},
        {"Drop", "drop table BIRDS", "Only a query that returns records"},
    };
    qint64 saved = 0;
    for (const auto& c : cases) {
        if (c.text) {
            addQuery(data.file, QString::fromUtf8(c.name), QString::fromUtf8(c.text));
            ++saved;
        }
    }
    const auto birds = data.file.query(QStringLiteral("SELECT * FROM BIRDS ORDER BY RECNO"));
    const auto sites = data.file.query(QStringLiteral("SELECT * FROM SITLOG ORDER BY RECNO"));

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reportOpen = std::make_shared<bool>(false);
        auto seen = std::make_shared<BoxSeen>();
        whenModal<QMessageBox>([seen, reportOpen](QMessageBox* box) {
            seen->shown = true;
            seen->title = box->windowTitle();
            seen->text = box->text();
            for (QWidget* top : QApplication::topLevelWidgets())
                if (qobject_cast<ReportWindow*>(top) && top->isVisible())
                    *reportOpen = true;
            box->button(QMessageBox::Ok)->click();
        });
        run(QString::fromUtf8(c.name));
        EXPECT_TRUE(seen->shown);
        EXPECT_EQ(seen->title, "Error");
        EXPECT_FALSE(seen->text.isEmpty());
        EXPECT_TRUE(seen->text.endsWith(QLatin1Char('.'))) << seen->text.toStdString();
        EXPECT_TRUE(seen->text.contains(QLatin1String(c.words), Qt::CaseInsensitive)) << seen->text.toStdString();
        EXPECT_FALSE(*reportOpen);
    }
    EXPECT_EQ(data.file.query(QStringLiteral("SELECT * FROM BIRDS ORDER BY RECNO")), birds);
    EXPECT_EQ(data.file.query(QStringLiteral("SELECT * FROM SITLOG ORDER BY RECNO")), sites);
    EXPECT_EQ(data.file.count(QStringLiteral("QUERY")), saved);
}

// The grid on a result opened directly, as Run Query opens it.
class ReportGridTest : public RunQueryTest {
public:
    std::unique_ptr<ReportWindow> window;

    void open(const QString& statement)
    {
        app.ReportRs = app.DataDb->OpenRecordset(statement);
        window = std::make_unique<ReportWindow>(app);
        window->load();
        window->show();
    }

    // The grid's left edge of column c, in twips.
    int leftTwips(QWidget* label) const { return twips::fromPixelsX(label->x()); }
};

TEST_F(ReportGridTest, OneRecordStandsInTheBottomRowUnderItsHeader)
{
    addRecords();
    open(QStringLiteral("select f0, f4 from BIRDS where f0 = 'Jay'"));
    EXPECT_EQ(window->header(0)->text(), "f0");
    EXPECT_EQ(window->header(1)->text(), "f4");
    EXPECT_EQ(column(window.get(), 0), QStringList({"", "", "", "", "", "", "", "Jay"}));
    EXPECT_EQ(column(window.get(), 1), QStringList({"", "", "", "", "", "", "", "3"}));
    EXPECT_EQ(window->vs1()->minimum(), 1);
    EXPECT_EQ(window->vs1()->maximum(), 1);
    EXPECT_EQ(window->hs1()->maximum(), 1);
    // The columns beyond the result stay empty.
    EXPECT_EQ(window->columnCount(), ReportWindow::kDesignColumns);
    EXPECT_EQ(window->header(2)->text(), "");
}

TEST_F(ReportGridTest, NullValuesAreEmptyCellsAndColumnsFitNameAndValues)
{
    addRecords();
    open(QStringLiteral("select LINK, f0 as [A much longer name], f4, f5 from BIRDS order by RECNO"));
    EXPECT_EQ(column(window.get(), 2), QStringList({"", "", "2", "5", "1", "1", "3", ""}));
    EXPECT_EQ(column(window.get(), 3), QStringList({"", "", "", "", "", "", "", ""}));

    // In characters: the longest of the name and the values ("Heron" is shorter than the alias).
    EXPECT_EQ(window->ColChars(), QList<qint64>({4, 18, 2, 2}));
    // On screen: never narrower than the name and four "6"s.
    const QFontMetricsF metrics(window->font());
    for (int i = 0; i < 4; ++i) {
        const QString name = app.ReportRs->FieldName(i);
        const double least = metrics.horizontalAdvance(name + QStringLiteral("6666")) * 1440.0 / twips::dpiX();
        EXPECT_GE(double(window->ColTwips()[i]) + 1, least) << name.toStdString();
        EXPECT_GE(window->header(i)->width() + 1, metrics.horizontalAdvance(name + QStringLiteral("6666")));
    }
    // Columns adjoin from x = 10.
    EXPECT_NEAR(leftTwips(window->header(0)), 10, 15);
    EXPECT_EQ(window->header(1)->x(), window->header(0)->x() + window->header(0)->width());
}

// Date values show in the form the file keeps dates; a date the query formats shows as formatted.
TEST_F(ReportGridTest, DatesShowAsTheFileKeepsThem)
{
    data.file.exec(QStringLiteral("INSERT INTO SITLOG (f0) VALUES ('02/29/24');"
                                  "INSERT INTO SITLOG (f0) VALUES ('12/31/99')"));
    open(QStringLiteral("select CDate(f0) AS d, CDate(f0) + 1 AS [next], Format(CDate(f0), 'mmmm yyyy') AS m, "
                        "DateAdd('n', 90, CDate(f0)) AS t from SITLOG order by CDate(f0)"));
    EXPECT_EQ(column(window.get(), 0).mid(6), QStringList({"12/31/99", "02/29/24"}));
    EXPECT_EQ(column(window.get(), 1).mid(6), QStringList({"01/01/00", "03/01/24"}));
    EXPECT_EQ(column(window.get(), 2).mid(6), QStringList({"December 1999", "February 2024"}));
    EXPECT_EQ(column(window.get(), 3).mid(6), QStringList({"12/31/99 01:30:00", "02/29/24 01:30:00"}));
    EXPECT_EQ(window->ColChars().value(3), 17); // measured as shown
}

TEST_F(ReportGridTest, ScrollBarsChooseTheFirstFieldAndTheBottomRecord)
{
    for (int n = 1; n <= 20; ++n)
        data.file.query(QStringLiteral("INSERT INTO SITLOG (f0, f1, f2, f3, f4) VALUES (?, 'b', 'c', 'd', 'e')"),
                        {QStringLiteral("site %1").arg(n)});
    open(QStringLiteral("select f0, f1, f2, f3, f4 from SITLOG order by RECNO"));
    EXPECT_EQ(window->vs1()->maximum(), 20);
    EXPECT_EQ(window->cell(0, 7)->text(), "site 20");
    EXPECT_EQ(window->cell(0, 0)->text(), "site 13");

    window->vs1()->setValue(window->vs1()->minimum());
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(column(window.get(), c).mid(0, 7), QStringList(7, QString())) << c;
    EXPECT_EQ(window->cell(0, 7)->text(), "site 1");
    window->vs1()->setValue(10);
    EXPECT_EQ(window->cell(0, 7)->text(), "site 10");
    EXPECT_EQ(window->cell(0, 0)->text(), "site 3");

    window->hs1()->setValue(3);
    EXPECT_EQ(window->header(3)->text(), "f3");
    EXPECT_NEAR(leftTwips(window->header(3)), 10, 15);
    EXPECT_EQ(window->cell(3, 7)->text(), "d");
    EXPECT_EQ(window->cell(4, 7)->text(), "e");
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(window->header(c)->text(), "") << c;
        EXPECT_EQ(column(window.get(), c), QStringList(8, QString())) << c;
    }
    // The header shown is not covered by an emptied one left at its old place.
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("Grid"))->childAt(window->header(3)->geometry().center()),
              window->header(3));
}

TEST_F(ReportGridTest, AResultWithMoreFieldsThanColumnsIsShownWhole)
{
    addRecords();
    QStringList fields;
    for (int i = 0; i < 20; ++i)
        fields << QStringLiteral("RECNO + %1 AS [n%1]").arg(i);
    open(QStringLiteral("select %1 from BIRDS order by RECNO").arg(fields.join(QStringLiteral(", "))));
    EXPECT_EQ(window->columnCount(), 20);
    EXPECT_EQ(window->hs1()->maximum(), 19);
    window->hs1()->setValue(19);
    EXPECT_EQ(window->header(19)->text(), "n19");
    EXPECT_EQ(window->cell(19, 7)->text(), "25");
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label20(7)")), window->cell(19, 7));
}

// The window reads only the rows it shows, and measures its columns from them: a value longer
// than those shown widens its column when it scrolls into view, and the column stays that wide.
TEST_F(ReportGridTest, AColumnWidensWhenALongerValueScrollsIntoView)
{
    const QString heron = QStringLiteral("Black-crowned Night Heron");
    data.file.query(QStringLiteral("INSERT INTO SITLOG (RECNO, f0) VALUES (1, 'Pond')"));
    data.file.query(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
                                   "INSERT INTO BIRDS (LINK, f0, f4) "
                                   "SELECT 1, CASE WHEN i = 3 THEN ? ELSE printf('bird %02d', i) END, i FROM n"),
                    {heron});
    open(QStringLiteral("select f0, f4 from BIRDS order by RECNO"));
    EXPECT_LE(app.ReportRs->rowsRead(), ReportWindow::kGridRows);
    EXPECT_EQ(window->cell(0, 7)->text(), "bird 40");
    EXPECT_EQ(window->ColChars(), QList<qint64>({7, 2}));
    const int narrowLeft = window->header(1)->x();

    window->vs1()->setValue(10); // records 3 to 10
    EXPECT_EQ(window->cell(0, 0)->text(), heron);
    EXPECT_EQ(window->ColChars(), QList<qint64>({25, 2}));
    EXPECT_EQ(window->header(0)->width(), twips::toPixelsX(double(window->ColTwips()[0])));
    EXPECT_GT(window->header(1)->x(), narrowLeft);
    EXPECT_EQ(window->header(1)->x(), window->header(0)->x() + window->header(0)->width());
    EXPECT_EQ(window->cell(1, 0)->x(), window->header(1)->x());

    window->vs1()->setValue(window->vs1()->maximum());
    EXPECT_EQ(window->cell(0, 7)->text(), "bird 40");
    EXPECT_EQ(window->cell(0, 0)->text(), "bird 33");
    EXPECT_EQ(window->ColChars().value(0), 25);
    EXPECT_FALSE(window->everyRecordMeasured());

    // Measuring every record, as a printout does, leaves the grid on the records it showed.
    window->measureEveryRecord();
    EXPECT_TRUE(window->everyRecordMeasured());
    EXPECT_EQ(window->ColChars(), QList<qint64>({25, 2}));
    EXPECT_EQ(window->cell(0, 7)->text(), "bird 40");
    window->vs1()->setValue(window->vs1()->maximum() - 1);
    EXPECT_EQ(window->cell(0, 7)->text(), "bird 39");
}

TEST_F(ReportGridTest, AResultLongerThan32767RowsScrollsToItsEnd)
{
    data.file.exec(QStringLiteral("INSERT INTO SITLOG (RECNO, f0) VALUES (1, 'Pond');"
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                                  "INSERT INTO BIRDS (LINK, f0) SELECT 1, 'bird ' || i FROM n"));
    open(QStringLiteral("select f0 from BIRDS order by RECNO"));
    EXPECT_EQ(window->vs1()->maximum(), 40000);
    EXPECT_EQ(window->cell(0, 7)->text(), "bird 40000");
    window->vs1()->setValue(33000);
    EXPECT_EQ(window->cell(0, 7)->text(), "bird 33000");
    window->vs1()->setValue(1);
    EXPECT_EQ(window->cell(0, 7)->text(), "bird 1");
    // Back at the end, the last eight records.
    window->vs1()->setValue(window->vs1()->maximum());
    EXPECT_EQ(window->cell(0, 0)->text(), "bird 39993");
    EXPECT_EQ(window->cell(0, 7)->text(), "bird 40000");
}

TEST_F(ReportGridTest, KeepsItsHeightAndStoresWidthAndPlace)
{
    addRecords();
    open(QStringLiteral("select * from BIRDS"));
    const int fixedHeight = twips::toPixelsY(3620);
    EXPECT_EQ(window->height(), fixedHeight);
    window->resize(twips::toPixelsX(8000), fixedHeight + 100);
    EXPECT_EQ(window->height(), fixedHeight);
    EXPECT_NEAR(app.numberVariable(QStringLiteral("f11-width")).value_or(0), 8000, 15);
    EXPECT_NEAR(app.numberVariable(QStringLiteral("f11-height")).value_or(0), 3620, 15);
    // The scroll bars run along the grid: vs1 100 twips from the right edge, hs1 below the rows.
    const QScrollBar* vs1 = window->vs1();
    EXPECT_NEAR(twips::fromPixelsX(window->width() - vs1->x() - vs1->width()), 100, 15);
    EXPECT_EQ(window->hs1()->x() + window->hs1()->width(), vs1->x());
    EXPECT_EQ(window->hs1()->y(), window->cell(0, 7)->y() + window->cell(0, 7)->height());

    window->move(twips::toPixelsX(1500), twips::toPixelsY(1200));
    window->action(QStringLiteral("mFExit"))->trigger();
    EXPECT_NEAR(app.numberVariable(QStringLiteral("f11-left")).value_or(0), twips::fromPixelsX(window->x()), 1);
    EXPECT_NEAR(app.numberVariable(QStringLiteral("f11-top")).value_or(0), twips::fromPixelsY(window->y()), 1);

    // The next report opens where this one was left.
    ReportWindow next(app);
    next.load();
    EXPECT_EQ(next.width(), window->width());
    EXPECT_EQ(next.pos(), window->pos());
}

namespace {

// No shown part of any header or cell lies under the vertical scroll bar.
void expectNothingUnderVs1(ReportWindow* window)
{
    const QRect bar = window->vs1()->geometry();
    QWidget* area = window->columnArea();
    for (int c = 0; c < window->columnCount(); ++c) {
        QList<QLabel*> labels{window->header(c)};
        for (int r = 0; r < ReportWindow::kGridRows; ++r)
            labels << window->cell(c, r);
        for (QLabel* label : labels) {
            if (!label->isVisible())
                continue;
            const QRect shown = label->geometry().translated(area->pos()) & area->geometry();
            EXPECT_FALSE(shown.intersects(bar)) << label->objectName().toStdString();
        }
    }
}

} // namespace

// A report of a day's outings as the wizard writes it: date, site, observers, bird and count. At
// the width a new data file gives the window, all five columns are shown whole beside vs1.
TEST_F(ReportGridTest, AFiveColumnReportIsShownWholeAtTheDefaultWidth)
{
    ASSERT_EQ(app.numberVariable(QStringLiteral("f11-width")).value_or(0), 7200);
    data.file.exec(QStringLiteral(
        "INSERT INTO SITLOG (RECNO, f0, f1, f4) VALUES (1, '05/14/24', 'Lighthouse Point', 'Eilidh, Carla, David');"
        "INSERT INTO SITLOG (RECNO, f0, f1, f4) VALUES (2, '05/15/24', 'Mill Reservoir', 'Anna');"
        "INSERT INTO BIRDS (LINK, f0, f4) VALUES (1, 'Black-crowned Night Heron', 2);"
        "INSERT INTO BIRDS (LINK, f0, f4) VALUES (1, 'Great Crested Grebe', 14);"
        "INSERT INTO BIRDS (LINK, f0, f4) VALUES (2, 'Eurasian Curlew', 120)"));
    open(QStringLiteral("SELECT SITLOG.F0 AS [Date], SITLOG.F1 AS [Site], SITLOG.F4 AS [Observers], "
                        "BIRDS.F0 AS [Bird], BIRDS.F4 AS [Count] FROM SITLOG, BIRDS "
                        "WHERE SITLOG.RECNO = BIRDS.LINK ORDER BY BIRDS.RECNO"));
    const QRect screen = window->screen()->availableGeometry();
    ASSERT_GT(screen.width(), twips::toPixelsX(9000)) << "the screen is too narrow for this report";

    QWidget* area = window->columnArea();
    for (int c = 0; c < 5; ++c) {
        const QRect header = window->header(c)->geometry().translated(area->pos());
        EXPECT_LE(header.right(), window->vs1()->x() - 1) << c; // whole, left of the scroll bar
        EXPECT_EQ(window->header(c)->width(), twips::toPixelsX(double(window->ColTwips()[c]))) << c;
    }
    EXPECT_EQ(window->header(4)->text(), "Count");
    EXPECT_EQ(window->cell(3, 7)->text(), "Eurasian Curlew");
    expectNothingUnderVs1(window.get());
    // Widened for the report, it stays on the screen; what it was given is not stored as the
    // user's width.
    EXPECT_LE(window->x() + window->width(), screen.x() + screen.width());
    EXPECT_GE(window->x(), screen.x());
    EXPECT_EQ(app.numberVariable(QStringLiteral("f11-width")).value_or(0), 7200);

    // A report narrower than the user's width keeps that width.
    app.PutVariable(QStringLiteral("f11-width"), QStringLiteral("8500"));
    open(QStringLiteral("SELECT f0 FROM SITLOG"));
    EXPECT_EQ(window->width(), twips::toPixelsX(8500));
}

// A report wider than the screen: the window is as wide as the screen allows, and the columns that
// run past the scroll bar are cut at its left edge, in every position of hs1.
TEST_F(ReportGridTest, ColumnsThatDoNotFitAreCutBesideTheScrollBar)
{
    addRecords();
    QStringList fields;
    for (int i = 0; i < 20; ++i)
        fields << QStringLiteral("'%1' AS [field number %2]").arg(QString(30, QLatin1Char('w'))).arg(i);
    open(QStringLiteral("select %1 from BIRDS").arg(fields.join(QStringLiteral(", "))));
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_LE(window->width(), screen.width());
    EXPECT_GE(window->x(), screen.x());
    for (const int first : {0, 5, 19}) {
        SCOPED_TRACE(first);
        window->hs1()->setValue(first);
        expectNothingUnderVs1(window.get());
    }
}
