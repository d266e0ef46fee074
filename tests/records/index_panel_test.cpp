// The index panels of the two record windows on real data files: rows, colours, scrolling,
// clicks, the field chooser and the search.

#include "WindowTestKit.h"

#include "gui/Hourglass.h"

#include <QAccessible>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>

#include <algorithm>

using namespace windowtest;

namespace {

// Picks entry `index` of a field chooser as the user does.
void chooseField(IndexPanel* panel, int index)
{
    // Setting the index alone does not emit activated, which Qt emits only for user choices, so it
    // is emitted here by hand as a user pick would.
    panel->chooser()->setCurrentIndex(index);
    Q_EMIT panel->chooser()->activated(index);
}

// Types into the search box and lets the search run at once instead of after its pause.
void search(IndexPanel* panel, const QString& text, int expectedDelay)
{
    // Cleared first so the typed text replaces any earlier search.
    panel->searchBox()->clear();
    QTest::keyClicks(panel->searchBox(), text);
    EXPECT_TRUE(panel->searchTimer()->isActive());
    // The pause is the timer's interval: the calls expect 2000 ms for the site panel and 1500 ms
    // for the bird panel.
    EXPECT_EQ(panel->searchTimer()->interval(), expectedDelay);
    // Restarted with 0 ms so the search runs on the next turn of the event loop. The test waits
    // until the timer stops, then one more turn lets the search's posted events be handled.
    panel->searchTimer()->start(0);
    EXPECT_TRUE(QTest::qWaitFor([panel] { return !panel->searchTimer()->isActive(); }));
    QTest::qWait(0);
}

QString siteText(int i)
{
    // Day i is padded to two digits, e.g. siteText(7) is "01/07/97", so text order equals numeric
    // order up to 99.
    return QStringLiteral("01/%1/97").arg(i, 2, 10, QLatin1Char('0'));
}

// A data file with `sites` site records (f0 "01/01/97" ..., f1 a place) and two birds on each.
void fillSites(testsupport::TempDataFile& files, int sites)
{
    // In a fresh table, site i gets RECNO i, which the bird rows' LINK and the row tags in the
    // tests rely on.
    QStringList statements;
    for (int i = 1; i <= sites; ++i) {
        statements << QStringLiteral("insert into SITLOG (f0, f1) values ('%1', 'Place %2')").arg(siteText(i)).arg(i);
        statements
            << QStringLiteral("insert into BIRDS (LINK, f0, f1, f4) values (%1, 'Robin %1', 'Erithacus', 1)").arg(i);
        statements
            << QStringLiteral("insert into BIRDS (LINK, f0, f1, f4) values (%1, 'Wren %1', 'Troglodytes', 2)").arg(i);
    }
    files.exec(statements.join(';'));
}

} // namespace

TEST(IndexPanel, AShortListIsBottomAlignedWithTheLastRecordCurrent)
{
    Program program;
    fillSites(program.files, 2);
    program.openQuietly(program.files.path());
    // Two records fill the bottom rows 4 and 5. The blank rows have empty tags.
    EXPECT_EQ(rows(program.sitePanel()), QStringList({"", "", "", "", siteText(1), siteText(2)}));
    EXPECT_EQ(program.sitePanel()->rowTag(4), "1");
    EXPECT_EQ(program.sitePanel()->rowTag(5), "2");
    EXPECT_EQ(program.sitePanel()->rowTag(0), "");
    EXPECT_EQ(invertedRows(program.sitePanel()), QList<int>({5}));
    EXPECT_EQ(program.site->fieldText(1), "Place 2");
    // The maximum is the record count, 2. The page step is 5 and a line step is 1.
    EXPECT_EQ(program.sitePanel()->scrollBar()->maximum(), 2);
    EXPECT_EQ(program.sitePanel()->scrollBar()->pageStep(), 5);
    EXPECT_EQ(program.sitePanel()->scrollBar()->singleStep(), 1);
    // The bird panel shows the birds of the current site, record 2.
    EXPECT_EQ(rows(program.birdPanel()), QStringList({"", "", "", "", "Robin 2", "Wren 2"}));
    EXPECT_EQ(program.bird()->fieldText(4), "2");
}

TEST(IndexPanel, ScrollingMovesTheRowsButNotTheCurrentRecord)
{
    Program program;
    fillSites(program.files, 10);
    program.openQuietly(program.files.path());
    IndexPanel* panel = program.sitePanel();

    // A value of 6 puts record 6 in the bottom row and records 1 to 6 above it. The current record
    // 10 is out of view, so no row is highlighted.
    panel->scrollBar()->setValue(6);
    EXPECT_EQ(rows(panel), QStringList({siteText(1), siteText(2), siteText(3), siteText(4), siteText(5), siteText(6)}));
    EXPECT_TRUE(invertedRows(panel).isEmpty());
    EXPECT_EQ(program.site->fieldText(0), siteText(10)) << "the field boxes keep the current record";

    // A value of 1 leaves only record 1, in row 5. A value of 0 leaves every row blank.
    panel->scrollBar()->setValue(1);
    EXPECT_EQ(rows(panel), QStringList({"", "", "", "", "", siteText(1)}));

    panel->scrollBar()->setValue(0);
    EXPECT_EQ(rows(panel), QStringList(6, QString()));
    EXPECT_TRUE(invertedRows(panel).isEmpty());

    panel->scrollBar()->setValue(10);
    EXPECT_EQ(invertedRows(panel), QList<int>({5}));
    EXPECT_EQ(rows(program.birdPanel()).last(), "Wren 10") << "scrolling does not reload the birds";
}

TEST(IndexPanel, ARowClickMakesItsRecordCurrentAndReloadsTheBirds)
{
    Program program;
    fillSites(program.files, 10);
    program.openQuietly(program.files.path());
    IndexPanel* panel = program.sitePanel();

    // At value 10 the rows show records 5 to 10, so row 2 holds record 7.
    QTest::mouseClick(panel->row(2), Qt::LeftButton);
    EXPECT_EQ(invertedRows(panel), QList<int>({2}));
    EXPECT_EQ(program.site->fieldText(0), siteText(7));
    EXPECT_EQ(program.site->fieldText(1), "Place 7");
    EXPECT_EQ(program.app->SiteRs->Fields("RECNO").toText(), "7");
    EXPECT_EQ(rows(program.birdPanel()), QStringList({"", "", "", "", "Robin 7", "Wren 7"}));
    EXPECT_EQ(invertedRows(program.birdPanel()), QList<int>({5}));
    // The click puts focus on the scroll bar. The check only holds when the site window is active,
    // which a test run may not give it.
    EXPECT_TRUE(panel->scrollBar()->hasFocus() || !program.site->isActiveWindow());

    // The current record keeps its highlight when it scrolls out of view and back.
    panel->scrollBar()->setValue(5);
    EXPECT_TRUE(invertedRows(panel).isEmpty());
    // A value of 5 shows positions 0 to 5, leaving record 7 out of view.
    panel->scrollBar()->setValue(8); // positions 3 to 8: record 7 in row 4
    EXPECT_EQ(invertedRows(panel), QList<int>({4}));

    // A click in the bird panel changes the current bird only.
    QTest::mouseClick(program.birdPanel()->row(4), Qt::LeftButton);
    EXPECT_EQ(program.bird()->fieldText(0), "Robin 7");
    EXPECT_EQ(invertedRows(panel), QList<int>({4}));
}

TEST(IndexPanel, AClickOnAnEmptyRowOrADisabledPanelDoesNothing)
{
    Program program;
    fillSites(program.files, 2);
    program.openQuietly(program.files.path());
    IndexPanel* panel = program.sitePanel();
    // Row 0 is blank with two records, so the click changes nothing.
    QTest::mouseClick(panel->row(0), Qt::LeftButton);
    EXPECT_EQ(invertedRows(panel), QList<int>({5}));
    EXPECT_EQ(program.site->fieldText(0), siteText(2));

    // AddEdit switches the panel off, so a click on a filled row is ignored too.
    program.site->SetAppState(ProgramState::AddEdit);
    QTest::mouseClick(panel->row(4), Qt::LeftButton);
    EXPECT_EQ(invertedRows(panel), QList<int>({5}));
    EXPECT_EQ(program.site->fieldText(0), siteText(2));
}

TEST(IndexPanel, AnEmptyOrNullValueShowsAnEmptyRowThatIsNeverCurrent)
{
    Program program;
    program.files.exec("insert into SITLOG (f0, f1) values ('01/01/97', 'Marsh');"
                       "insert into SITLOG (f0, f1) values ('01/02/97', NULL);"
                       "insert into SITLOG (f0, f1) values ('01/03/97', '')");
    program.openQuietly(program.files.path());
    IndexPanel* panel = program.sitePanel();
    chooseField(panel, 1);
    // The chooser's entry 1 selects column f1.
    EXPECT_EQ(panel->chosenField(), "f1");
    // Sorted by f1: Null, then the empty text, then "Marsh"; the last one current.
    EXPECT_EQ(rows(panel), QStringList({"", "", "", "", "", "Marsh"}));
    // The Null record (RECNO 2) and the empty one (RECNO 3) fill rows 3 and 4 with blank captions
    // but keep their tags.
    EXPECT_EQ(panel->rowTag(3), "2");
    EXPECT_EQ(panel->rowTag(4), "3");
    EXPECT_EQ(invertedRows(panel), QList<int>({5}));

    // Rows 3 and 4 hold records, but show nothing: a click does nothing.
    QTest::mouseClick(panel->row(3), Qt::LeftButton);
    EXPECT_EQ(program.site->fieldText(1), "Marsh");
    EXPECT_EQ(invertedRows(panel), QList<int>({5}));
}

TEST(IndexPanel, ChoosingAFieldSortsByItAndKeepsTheSearchText)
{
    Program program;
    program.files.exec("insert into SITLOG (f0, f1) values ('01/01/97', 'Zeal');"
                       "insert into SITLOG (f0, f1) values ('01/02/97', 'alder');"
                       "insert into SITLOG (f0, f1) values ('01/03/97', 'Moss')");
    program.openQuietly(program.files.path());
    IndexPanel* panel = program.sitePanel();
    // Three records fill rows 3 to 5, so only those are compared.
    EXPECT_EQ(rows(panel).mid(3), QStringList({"01/01/97", "01/02/97", "01/03/97"}));
    chooseField(panel, 1);
    EXPECT_EQ(rows(panel).mid(3), QStringList({"alder", "Moss", "Zeal"})) << "letter case does not count";
    // After the sort by f1 the last record, Zeal, is current, and its date is 01/01/97.
    EXPECT_EQ(program.site->fieldText(0), "01/01/97");

    // Only "Moss" contains an o.
    search(panel, "o", 2000);
    EXPECT_EQ(rows(panel), QStringList({"", "", "", "", "", "Moss"}));
    // Choosing the field again brings back the whole list, but the search text stays in the box.
    chooseField(panel, 1);
    EXPECT_EQ(rows(panel).mid(3), QStringList({"alder", "Moss", "Zeal"}));
    EXPECT_EQ(panel->searchBox()->text(), "o");
}

TEST(IndexPanel, TheSearchBindsTheTextAsAPattern)
{
    Program program;
    program.files.exec("insert into SITLOG (f0, f1) values ('01/01/97', 'Marsh Lane');"
                       "insert into SITLOG (f0, f1) values ('01/02/97', 'O''Brien''s Field');"
                       "insert into SITLOG (f0, f1) values ('01/03/97', 'Mill Marsh');"
                       "insert into SITLOG (f0, f1) values ('01/04/97', 'Heath 12');"
                       "insert into BIRDS (LINK, f0) values (4, 'Skylark')");
    program.openQuietly(program.files.path());
    IndexPanel* panel = program.sitePanel();
    // The searches below look in f1, the place.
    chooseField(panel, 1);

    struct Case {
        const char* text;
        QStringList found; // bottom rows, in the order of the result
    };
    const Case cases[] = {
        {"marsh", {"Marsh Lane", "Mill Marsh"}},
        {"O'Brien", {"O'Brien's Field"}},
        {"'", {"O'Brien's Field"}},
        {"M*h", {"Marsh Lane", "Mill Marsh"}},
        {"##", {"Heath 12"}},
        {"", {"Marsh Lane", "O'Brien's Field", "Mill Marsh", "Heath 12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NoModalExpected guard;
        search(panel, QString::fromUtf8(c.text), 2000);
        // Only the bottom found.size() rows are compared. The expected order follows the order of
        // insertion, not the sort by place.
        EXPECT_EQ(rows(panel).mid(6 - c.found.size()), c.found);
        EXPECT_EQ(invertedRows(panel), QList<int>({5}));
        EXPECT_EQ(program.site->fieldText(1), c.found.last());
        EXPECT_EQ(program.app->AppState, ProgramState::Data);
        // The bird window lists the birds of the site record the search made current.
        const QString birds = c.found.last() == QLatin1String("Heath 12") ? QStringLiteral("Skylark") : QString();
        EXPECT_EQ(rows(program.birdPanel()).last(), birds);
        // The scroll range shrinks to the number of records found.
        EXPECT_EQ(panel->scrollBar()->maximum(), c.found.size());
        EXPECT_FALSE(isHourglass());
    }
}

TEST(IndexPanel, ASearchWithoutMatchSaysSoAndBringsBackTheWholeList)
{
    Program program;
    fillSites(program.files, 3);
    program.openQuietly(program.files.path());
    IndexPanel* panel = program.sitePanel();
    auto box = answerMessageBox();
    search(panel, "nowhere", 2000);
    // The box appears after the search has run, so the test waits for it.
    EXPECT_TRUE(QTest::qWaitFor([box] { return box->shown; }));
    EXPECT_EQ(box->title, "Index Error");
    EXPECT_EQ(box->text, "No Records Found");
    EXPECT_EQ(box->icon, QMessageBox::NoIcon);
    EXPECT_EQ(box->buttons, QMessageBox::Ok);
    // With no match the whole list comes back, and the search text stays in the box.
    EXPECT_EQ(rows(panel).mid(3), QStringList({siteText(1), siteText(2), siteText(3)}));
    EXPECT_EQ(panel->searchBox()->text(), "nowhere");
    EXPECT_EQ(program.app->AppState, ProgramState::Data);
    EXPECT_FALSE(isHourglass());
}

TEST(IndexPanel, TheBirdSearchFindsBirdsOfEverySite)
{
    Program program;
    fillSites(program.files, 4);
    program.openQuietly(program.files.path());
    search(program.birdPanel(), "wren", 1500);
    // Four wrens, one per site, fill rows 2 to 5. The search spans every site, not only the
    // current one.
    EXPECT_EQ(rows(program.birdPanel()).mid(2), QStringList({"Wren 1", "Wren 2", "Wren 3", "Wren 4"}));
    EXPECT_EQ(program.bird()->fieldText(1), "Troglodytes");
    EXPECT_EQ(program.site->fieldText(0), siteText(4)) << "the site window keeps its record";
}

TEST(IndexPanel, ASiteWithoutBirdsLeavesTheBirdPanelEmptyAndOff)
{
    Program program;
    program.files.exec("insert into SITLOG (f0) values ('01/01/97');"
                       "insert into SITLOG (f0) values ('01/02/97');"
                       "insert into BIRDS (LINK, f0, f5) values (1, 'Robin', 'Singing')");
    program.openQuietly(program.files.path());
    EXPECT_EQ(program.app->AppState, ProgramState::Data);
    EXPECT_EQ(rows(program.birdPanel()), QStringList(6, QString()));
    EXPECT_FALSE(program.birdPanel()->panelEnabled());
    EXPECT_TRUE(program.bird()->button(0)->isEnabled()) << "a site record is current: birds can be added";
    // The current site, record 2, has no bird, so button 1 is off while Add stays on.
    EXPECT_FALSE(program.bird()->button(1)->isEnabled());
    EXPECT_EQ(program.bird()->fieldText(0), "");

    // Row 4 holds record 1, the only site with a bird, and its bird loads.
    QTest::mouseClick(program.sitePanel()->row(4), Qt::LeftButton);
    EXPECT_EQ(rows(program.birdPanel()).last(), "Robin");
    EXPECT_EQ(program.bird()->fieldText(5), "Singing");
    EXPECT_TRUE(program.birdPanel()->panelEnabled());
}

TEST(IndexPanel, APendingSearchIsDroppedWhenThePanelIsSwitchedOff)
{
    Program program;
    fillSites(program.files, 3);
    program.openQuietly(program.files.path());
    QTest::keyClicks(program.sitePanel()->searchBox(), "01/02");
    ASSERT_TRUE(program.sitePanel()->searchTimer()->isActive());
    // Switching to AddEdit must stop the timer started by the typing, so the search never runs.
    program.site->SetAppState(ProgramState::AddEdit);
    EXPECT_FALSE(program.sitePanel()->searchTimer()->isActive());
}

TEST(IndexPanel, ListsLongerThan32767RecordsScrollToTheirEnd)
{
    Program program;
    constexpr int kSites = 40000;
    // 40000 is beyond 32767, the largest signed 16-bit value. printf pads to six digits so text
    // order equals numeric order.
    program.files.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                      "insert into SITLOG (f0, f1) select printf('%06d', i), 'Place' from n")
                           .arg(kSites));
    program.openQuietly(program.files.path());
    IndexPanel* panel = program.sitePanel();
    EXPECT_EQ(panel->scrollBar()->maximum(), kSites);
    EXPECT_EQ(panel->scrollBar()->value(), kSites);
    EXPECT_EQ(panel->rowCaption(5), "040000");
    EXPECT_EQ(invertedRows(panel), QList<int>({5}));
    // A value of 32770 shows records 32765 to 32770 in rows 0 to 5, and a click on row 0 makes
    // 032765 current.
    panel->scrollBar()->setValue(32770);
    EXPECT_EQ(panel->rowCaption(5), "032770");
    EXPECT_EQ(panel->rowCaption(0), "032765");
    QTest::mouseClick(panel->row(0), Qt::LeftButton);
    EXPECT_EQ(program.site->fieldText(0), "032765");
    panel->scrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(panel->rowCaption(5), "040000");
}

TEST(IndexPanel, ABirdOfAnotherOutingMadeCurrentBringsItsOutingIntoTheSiteWindow)
{
    Program program;
    fillSites(program.files, 8);
    program.openQuietly(program.files.path());
    IndexPanel* sites = program.sitePanel();
    IndexPanel* birds = program.birdPanel();
    search(birds, "wren", 1500);
    const QStringList found = rows(birds);
    // Eight wrens are found. Six rows show the last six, Wren 3 to 8.
    EXPECT_EQ(found, QStringList({"Wren 3", "Wren 4", "Wren 5", "Wren 6", "Wren 7", "Wren 8"}));

    struct Step {
        const char* what;
        std::function<void()> act;
        QString bird;
        int site;
    };
    // Each step makes another bird current: row 1 holds Wren 4, Up goes one bird back, and Home
    // goes to the first bird found.
    const Step steps[] = {
        {"a click", [&] { QTest::mouseClick(birds->row(1), Qt::LeftButton); }, "Wren 4", 4},
        {"Up", [&] { QTest::keyClick(birds->scrollBar(), Qt::Key_Up); }, "Wren 3", 3},
        {"Home", [&] { QTest::keyClick(birds->scrollBar(), Qt::Key_Home); }, "Wren 1", 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(program.bird()->fieldText(0), step.bird);
        // The site window shows the bird's outing; the bird window keeps its search.
        EXPECT_EQ(program.site->fieldText(0), siteText(step.site));
        EXPECT_EQ(program.app->SiteRs->Fields(QStringLiteral("RECNO")).toInteger(), step.site);
        const QList<int> highlighted = invertedRows(sites);
        ASSERT_EQ(highlighted.size(), 1);
        EXPECT_EQ(sites->rowCaption(highlighted[0]), siteText(step.site));
        // The bird panel keeps its search of eight while the site window follows each bird's
        // outing.
        EXPECT_EQ(birds->scrollBar()->maximum(), 8) << "the bird list is still the search";
    }

    // A site search that does not hold the outing gives way to the whole list.
    search(sites, "01/08", 2000);
    ASSERT_EQ(program.site->fieldText(0), siteText(8));
    search(birds, "wren 2", 1500);
    EXPECT_EQ(program.site->fieldText(0), siteText(2));
    EXPECT_EQ(sites->scrollBar()->maximum(), 8);

    // Edit then changes the bird of the outing shown.
    program.bird()->button(1)->click();
    static_cast<QLineEdit*>(program.bird()->fieldBox(3))->setText("edited");
    program.bird()->button(3)->click();
    EXPECT_EQ(program.files.scalar("select LINK from BIRDS where f3 = 'edited'").toInt(), 2);
    EXPECT_EQ(program.site->fieldText(0), siteText(2));
}

namespace {

// The paints the widgets given receive, by the widgets' numbers in the list, in the order painted.
class PaintsOf : public QObject {
public:
    // Each widget's number is its place in the given list. For a joined list, bird box k comes
    // after all the site boxes.
    explicit PaintsOf(const QList<QWidget*>& widgets) : m_widgets(widgets)
    {
        for (QWidget* widget : widgets)
            widget->installEventFilter(this);
    }
    QList<int> painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only paint events are recorded, and false lets every event, paints included, go on as
        // usual.
        if (event->type() == QEvent::Paint)
            painted << int(m_widgets.indexOf(watched));
        return false;
    }

private:
    QList<QWidget*> m_widgets;
};

QList<QWidget*> rowWidgets(IndexPanel* panel)
{
    QList<QWidget*> widgets;
    for (int r = 0; r < IndexPanel::kRows; ++r)
        widgets << panel->row(r);
    return widgets;
}

QList<QWidget*> fieldBoxes(RecordWindow* window)
{
    QList<QWidget*> boxes;
    for (int n = 0; n < window->slotCount(); ++n)
        boxes << window->fieldBox(n);
    return boxes;
}

// A row as a focusable label with the same caption, colours, font and size draws it.
QImage asLabel(QWidget* row, const QString& caption)
{
    // Built with the row's palette, font, enabled state and size, with plain text, an indent of 2
    // and a filled background, so a pixel match means the row draws as this label does.
    QLabel label;
    label.setTextFormat(Qt::PlainText);
    label.setFocusPolicy(Qt::ClickFocus);
    label.setIndent(2);
    label.setAutoFillBackground(true);
    label.setPalette(row->palette());
    label.setFont(row->font());
    label.setEnabled(row->isEnabled());
    label.resize(row->size());
    label.setText(caption);
    return label.grab().toImage();
}

} // namespace

// The rows draw their captions where a label draws them: left-to-right text indented from the
// left, right-to-left text against the right edge, a long one cut at the end, in the colours of
// the current and of a disabled row.
TEST(IndexPanel, ARowDrawsItsCaptionAsALabelDoes)
{
    Program program;
    const QStringList places{"Willow Pond",
                             QString::fromUtf8("Fen Drove ça gj"),
                             QString::fromUtf8("שלום עולם"),
                             QString::fromUtf8("بحيرة الطيور"),
                             "Long name WWWWWWWWWWWWWWWWWWWWWWWWW end",
                             QString::fromUtf8("Mixed שלום end")};
    for (const QString& place : places)
        program.files.query("insert into SITLOG (f0, f1) values ('01/02/03', ?)", {place});
    program.openQuietly(program.files.path());
    IndexPanel* panel = program.sitePanel();
    chooseField(panel, 1);
    const QStringList shown = rows(panel); // sorted by the place
    // Compared as sets: the order of the mixed scripts in the sort is not asserted, only that each
    // place is shown.
    ASSERT_EQ(QSet<QString>(shown.begin(), shown.end()), QSet<QString>(places.begin(), places.end()));
    ASSERT_EQ(invertedRows(panel), QList<int>({5}));
    for (const bool enabled : {true, false}) {
        // Disabling the window disables the rows too, so the disabled colours are compared as
        // well.
        program.site->setEnabled(enabled);
        for (int r = 0; r < IndexPanel::kRows; ++r) {
            const QImage drawn = panel->row(r)->grab().toImage();
            EXPECT_EQ(drawn, asLabel(panel->row(r), shown[r])) << r << (enabled ? " enabled" : " disabled");
        }
    }
    // To assistive technology too a row is the text it shows.
    for (int r = 0; r < IndexPanel::kRows; ++r) {
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(panel->row(r));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->role(), QAccessible::StaticText);
        EXPECT_EQ(row->text(QAccessible::Name), shown[r]);
    }
}

// A row or a field box repaints when its text changes, and only then: a redraw at the same place
// or a reload that lists the same records paints none of them.
TEST(IndexPanel, OnlyTheRowsAndBoxesWhoseTextChangedArePainted)
{
    Program program;
    fillSites(program.files, 20);
    program.openQuietly(program.files.path());
    program.bird()->show();
    IndexPanel* panel = program.sitePanel();
    // Paints still pending from opening are handled before the filters are installed, so they are
    // not counted.
    QCoreApplication::processEvents();
    PaintsOf rowPaints(rowWidgets(panel));
    PaintsOf boxPaints(fieldBoxes(program.site.get()) + fieldBoxes(program.bird()));
    // A redraw and a reload that list the same records must paint nothing.
    panel->RedrawIndex();
    panel->ReloadIndex();
    QCoreApplication::processEvents();
    EXPECT_EQ(rowPaints.painted, QList<int>());
    EXPECT_EQ(boxPaints.painted, QList<int>());

    // One step up: every row shows another record, and each is painted once; the current record
    // and so the boxes stay.
    panel->scrollBar()->setValue(panel->scrollBar()->value() - 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(rows(panel).constFirst(), siteText(14));
    std::sort(rowPaints.painted.begin(), rowPaints.painted.end());
    EXPECT_EQ(rowPaints.painted, QList<int>({0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(boxPaints.painted, QList<int>());

    // Another current record: the boxes whose text differs are painted, those that hold the same
    // text (the birds' Latin names and numbers) are not.
    const QStringList latinBefore{program.bird()->fieldText(1), program.bird()->fieldText(4)};
    QTest::mouseClick(panel->row(0), Qt::LeftButton);
    ASSERT_EQ(program.site->fieldText(0), siteText(14));
    ASSERT_EQ((QStringList{program.bird()->fieldText(1), program.bird()->fieldText(4)}), latinBefore);
    QCoreApplication::processEvents();
    const int siteSlots = program.site->slotCount();
    // In the joined list, index 0 is the site's date box and siteSlots is the bird's name box.
    // Plus 1 and plus 4 are its Latin name and number boxes.
    EXPECT_TRUE(boxPaints.painted.contains(0)) << "the site's date";
    EXPECT_TRUE(boxPaints.painted.contains(siteSlots)) << "the bird's name";
    EXPECT_FALSE(boxPaints.painted.contains(siteSlots + 1)) << "the same Latin name";
    EXPECT_FALSE(boxPaints.painted.contains(siteSlots + 4)) << "the same number";
}
