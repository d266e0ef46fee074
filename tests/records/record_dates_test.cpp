// Dates of every century a birder's log may hold, through the real site window, with the program's
// clock set after 2029: typed, stored, listed in time order and found by the date search.

#include "EditingTestKit.h"

#include "core/engine/Dates.h"

#include <QTest>

using namespace windowtest;
using namespace editingtest;

namespace {

// The program's clock on 5 January 2031, for as long as the test runs.
class ClockAfter2030 {
public:
    ClockAfter2030()
    {
        engine::dates::setClock([] { return QDateTime(QDate(2031, 1, 5), QTime(10, 0)); });
    }
    ~ClockAfter2030() { engine::dates::setClock({}); }
};

class RecordDates : public ::testing::Test {
protected:
    QPushButton* button(int i) { return program.site->button(i); }

    // Add, the date typed, the place in slot 1, Update; no box expected.
    void addSite(const QString& typedDate, const QString& place)
    {
        click(button(0));
        type(program.site->fieldBox(0), typedDate);
        type(program.site->fieldBox(1), place);
        NoModalExpected guard;
        click(button(3));
    }

    // Types into the site search box and lets the search run at once instead of after its pause.
    void search(const QString& text)
    {
        IndexPanel* panel = program.sitePanel();
        panel->searchBox()->clear();
        QTest::keyClicks(panel->searchBox(), text);
        ASSERT_TRUE(panel->searchTimer()->isActive());
        panel->searchTimer()->start(0);
        EXPECT_TRUE(QTest::qWaitFor([panel] { return !panel->searchTimer()->isActive(); }));
        QTest::qWait(0);
    }

    // Slot 1 of every record of the window's record set, in its order.
    QStringList listedPlaces()
    {
        QStringList places;
        engine::Recordset& rs = *program.app->SiteRs;
        const engine::Position current = rs.Bookmark();
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            places << rs.Fields(QStringLiteral("f1")).toText();
        rs.SetBookmark(current);
        return places;
    }

    ClockAfter2030 clock;
    Program program;
};

const struct YearCase {
    const char* typed;
    const char* stored;
} kYears[] = {
    {"5/18/2100", "05/18/2100"}, {"5/18/1929", "05/18/1929"},  {"05/18/2030", "05/18/2030"}, {"5/18/1999", "05/18/99"},
    {"5/18/1800", "05/18/1800"}, {"May 18, 2029", "05/18/29"}, {"5/18/00", "05/18/00"},      {"5/18/1930", "05/18/30"},
};

} // namespace

TEST_F(RecordDates, AddAfter2029PresetsTodayWithFourYearDigits)
{
    program.openQuietly(program.files.path());
    click(button(0));
    EXPECT_EQ(program.site->fieldText(0), "01/05/2031");
    {
        NoModalExpected guard;
        click(button(3));
    }
    EXPECT_EQ(program.files.scalar("select f0 from SITLOG").toString(), "01/05/2031");
}

TEST_F(RecordDates, EveryYearIsStoredSortedAndFoundAsTyped)
{
    program.openQuietly(program.files.path());
    for (const YearCase& c : kYears)
        addSite(QString::fromLatin1(c.typed), QString::fromLatin1(c.typed));
    for (const YearCase& c : kYears) {
        EXPECT_EQ(program.files.scalar("select f0 from SITLOG where f1 = ?", {QString::fromLatin1(c.typed)}).toString(),
                  c.stored)
            << c.typed;
    }

    // Listed by the date, in time order; the last date is current.
    program.sitePanel()->ReloadIndex();
    EXPECT_EQ(listedPlaces(), (QStringList{"5/18/1800", "5/18/1929", "5/18/1930", "5/18/1999", "5/18/00",
                                           "May 18, 2029", "05/18/2030", "5/18/2100"}));
    EXPECT_EQ(program.site->fieldText(0), "05/18/2100");

    // A date typed as the date box takes it finds its outing, whichever form the file keeps.
    const struct {
        const char* typed;
        const char* place;
    } searches[] = {
        {"5/18/1800", "5/18/1800"},    {"05/18/1929", "5/18/1929"}, {"5/18/30", "5/18/1930"},
        {"5/18/1930", "5/18/1930"},    {"5/18/2000", "5/18/00"},    {"5/18/2029", "May 18, 2029"},
        {"May 18 2030", "05/18/2030"}, {"5/18/2100", "5/18/2100"},
    };
    for (const auto& s : searches) {
        SCOPED_TRACE(s.typed);
        NoModalExpected guard;
        search(QString::fromLatin1(s.typed));
        EXPECT_EQ(listedPlaces(), QStringList{QString::fromLatin1(s.place)});
        EXPECT_EQ(program.site->fieldText(1), s.place);
    }
}

TEST_F(RecordDates, AYearBefore1800OrAfter2100IsRefused)
{
    program.openQuietly(program.files.path());
    for (const char* typed : {"5/18/1799", "1/1/2101", "12/31/0226"}) {
        click(button(0));
        type(program.site->fieldBox(0), QString::fromLatin1(typed));
        auto seen = answerMessageBox(QMessageBox::Ok);
        click(button(3));
        ASSERT_TRUE(seen->shown) << typed;
        EXPECT_EQ(seen->title, "Data Error");
        EXPECT_EQ(seen->text, "Date must be a date from 1800 to 2100");
        EXPECT_EQ(program.app->AppState, ProgramState::AddEdit);
        click(button(2)); // Cancel
    }
    EXPECT_EQ(program.files.count("SITLOG"), 0);
}

// The date search takes what the date box takes: 5/18/2026 finds the outing kept as 05/18/26,
// while a part of a date still finds by the text it holds.
TEST_F(RecordDates, TheDateSearchFindsADateTypedAsTheDateBoxTakesIt)
{
    program.files.exec("insert into SITLOG (f0, f1) values ('05/04/26', 'Marsh');"
                       "insert into SITLOG (f0, f1) values ('05/18/26', 'Heath');"
                       "insert into SITLOG (f0, f1) values ('05/18/25', 'Wood')");
    program.openQuietly(program.files.path());
    const struct {
        const char* typed;
        QStringList places;
    } cases[] = {
        {"5/18/2026", {"Heath"}},    {"05/18/2026", {"Heath"}},    {"5/18/26", {"Heath"}},
        {"May 18, 2026", {"Heath"}}, {"05/18", {"Heath", "Wood"}}, // part of the text, as before
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        NoModalExpected guard;
        search(QString::fromLatin1(c.typed));
        QStringList places = listedPlaces();
        places.sort();
        EXPECT_EQ(places, c.places);
    }
    // A date no outing has: the search's box, and the full list again.
    auto seen = answerMessageBox(QMessageBox::Ok);
    search(QStringLiteral("5/19/2026"));
    EXPECT_TRUE(seen->shown);
    EXPECT_EQ(seen->text, "No Records Found");
    EXPECT_EQ(listedPlaces().size(), 3);
}
