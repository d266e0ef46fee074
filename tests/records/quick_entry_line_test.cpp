// The bird window's quick-entry line: codes and counts typed into txtQuick key by key, Enter, Up and
// Down, Ctrl+Z and Ctrl+K, and the bird records the data file holds after, read with plain SQL.

#include "EditingTestKit.h"
#include "gui/WhatsThis.h"

#include "records/QuickEntryLine.h"

#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>

#include <tuple>

using namespace windowtest;
using namespace editingtest;

namespace {

// log.mdb with two site records, North (RECNO 1, with a Robin) and South (RECNO 2, no birds yet, the
// current one); the reference file holds a few species of the taxonomy beside the kit's own two.
class QuickEntry : public ::testing::Test {
protected:
    void open(bool withSites = true)
    {
        const QString reference = program.folder + QStringLiteral("/BIRDS.XXX");
        for (const auto& [english, latin, category] : {
                 std::tuple{"Black-and-white Warbler", "Mniotilta varia", "species"},
                 std::tuple{"Blackburnian Warbler", "Setophaga fusca", "species"},
                 std::tuple{"American Robin", "Turdus migratorius", "species"},
                 std::tuple{"American Redstart", "Setophaga ruticilla", "species"},
                 std::tuple{"gull sp.", "Larinae sp.", "spuh"},
             }) {
            program.files.queryFile(reference, "insert into BIRDS (ENGLISH, LATIN, CATEGORY) values (?, ?, ?)",
                                    {english, latin, category});
        }
        if (withSites) {
            program.files.exec("insert into SITLOG (f0, f1) values ('01/02/03', 'North');"
                               "insert into SITLOG (f0, f1) values ('01/02/03', 'South');"
                               "insert into BIRDS (f0, f4, LINK) values ('Robin', 1, 1)");
        }
        program.openQuietly(program.files.path());
    }

    BirdWindow* bird() { return program.bird(); }
    QLineEdit* line() { return bird()->findChild<QLineEdit*>("txtQuick"); }
    QListWidget* list() { return bird()->findChild<QListWidget*>("lstQuick"); }
    QString said() { return bird()->findChild<QLabel*>("lblQuick")->text(); }

    // Types `text` into the empty line key by key; what Enter would take is lstQuick's first row.
    void type(const QString& text)
    {
        EXPECT_EQ(line()->text(), "");
        QTest::keyClicks(line(), text);
    }
    void enter() { QTest::keyClick(line(), Qt::Key_Return); }
    void undo() { QTest::keyClick(line(), Qt::Key_Z, Qt::ControlModifier); }

    // The birds of South as "English|Latin|number", in the order they were added.
    QStringList southBirds()
    {
        QStringList birds;
        for (const QVariantList& row :
             program.files.query("select f0, f1, f4 from BIRDS where LINK = 2 order by RECNO"))
            birds << row[0].toString() + "|" + row[1].toString() + "|" + row[2].toString();
        return birds;
    }

    Program program;
};

} // namespace

TEST_F(QuickEntry, CodesAndCountsAddBirdsToTheOutingAtOnce)
{
    open();
    ASSERT_EQ(program.site->fieldText(1), "South");
    ASSERT_EQ(program.birdPanel()->rowCaption(5), "") << "South starts without birds";
    const struct {
        const char* typed;
        const char* firstRow; // what lstQuick's first row starts with before Enter
        QStringList birds;
        const char* said;
    } steps[] = {
        {"amro", "American Robin", {"American Robin|Turdus migratorius|1"}, "Added American Robin (1)."},
        {"3 mall",
         "Mallard",
         {"American Robin|Turdus migratorius|1", "Mallard|Anas platyrhynchos|3"},
         "Added Mallard (3)."},
        {"12amre",
         "American Redstart",
         {"American Robin|Turdus migratorius|1", "Mallard|Anas platyrhynchos|3",
          "American Redstart|Setophaga ruticilla|12"},
         "Added American Redstart (12)."},
        {"amro 2",
         "American Robin",
         {"American Robin|Turdus migratorius|3", "Mallard|Anas platyrhynchos|3",
          "American Redstart|Setophaga ruticilla|12"},
         "American Robin was on this outing already: its number is now 3."},
        {"x blwa",
         "Blackburnian Warbler",
         {"American Robin|Turdus migratorius|3", "Mallard|Anas platyrhynchos|3",
          "American Redstart|Setophaga ruticilla|12", "Blackburnian Warbler|Setophaga fusca|0"},
         "Added Blackburnian Warbler, present (not counted)."},
        {"rob am", "American Robin", {}, "American Robin was on this outing already: its number is now 4."},
    };
    for (const auto& step : steps) {
        NoModalExpected guard;
        type(step.typed);
        ASSERT_FALSE(list()->isHidden()) << step.typed;
        ASSERT_GT(list()->count(), 0) << step.typed;
        EXPECT_EQ(list()->currentRow(), 0) << "the first candidate is highlighted";
        EXPECT_TRUE(list()->item(0)->text().startsWith(step.firstRow)) << list()->item(0)->text().toStdString();
        enter();
        if (!step.birds.isEmpty()) {
            EXPECT_EQ(southBirds(), step.birds) << step.typed;
        }
        EXPECT_EQ(said(), step.said) << step.typed;
        EXPECT_EQ(line()->text(), "") << "the line is cleared for the next bird";
        EXPECT_TRUE(list()->isHidden());
    }
    EXPECT_EQ(program.files.scalar("select f4 from BIRDS where LINK = 2 and f0 = 'American Robin'").toInt(), 4);
    EXPECT_EQ(program.files.count("BIRDS"), 5) << "North's bird is untouched, no record twice";
    // The bird list shows the outing's birds and the bird window is ready for the next.
    EXPECT_EQ(rows(program.birdPanel()).filter(QRegularExpression("\\S")).size(), 4);
    EXPECT_EQ(bird()->button(2)->text(), "&Delete");
    EXPECT_TRUE(program.site->isEnabled());
}

TEST_F(QuickEntry, UpAndDownChooseAndCtrlZTakesBackTheLastBird)
{
    open();
    type("am");
    ASSERT_GE(list()->count(), 2);
    const QString second = list()->item(1)->text();
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Down})
        QTest::keyClick(line(), key);
    EXPECT_EQ(list()->currentRow(), 1);
    enter();
    ASSERT_EQ(southBirds().size(), 1);
    EXPECT_TRUE(second.startsWith(southBirds().constFirst().section('|', 0, 0))) << second.toStdString();

    // Ctrl+Z while the line holds text is the line's own undo; nothing is taken back.
    type("mall");
    undo();
    EXPECT_EQ(southBirds().size(), 1);
    line()->clear();

    undo();
    EXPECT_EQ(southBirds(), QStringList()) << "the bird added last is taken back";
    EXPECT_TRUE(said().startsWith("Took back ")) << said().toStdString();

    type("amro");
    enter();
    type("2 amro");
    enter();
    EXPECT_EQ(southBirds(), QStringList({"American Robin|Turdus migratorius|3"}));
    undo();
    EXPECT_EQ(southBirds(), QStringList({"American Robin|Turdus migratorius|1"})) << "the count added is taken back";
    EXPECT_EQ(said(), "Took back the count: American Robin's number is 1 again.");
    undo();
    EXPECT_EQ(southBirds(), QStringList());
    undo();
    EXPECT_EQ(said(), "Nothing to take back: the line has added no bird to this outing.");
    EXPECT_EQ(program.files.count("BIRDS"), 1) << "North's bird stays";
}

TEST_F(QuickEntry, NothingIsAddedWithoutACurrentSiteRecord)
{
    open(false);
    ASSERT_EQ(program.app->AppState, ProgramState::NoData);
    NoModalExpected guard;
    type("3 amro");
    enter();
    EXPECT_EQ(program.files.count("BIRDS"), 0);
    EXPECT_EQ(said(), "Nothing was added: there is no current site record. Add or choose the outing in the site "
                      "window first.");
    EXPECT_EQ(line()->text(), "3 amro") << "the text stays, to be entered once there is an outing";
    // The candidates cover the bird index only while the line has the focus.
    QApplication::setActiveWindow(bird());
    ASSERT_TRUE(QTest::qWaitForWindowActive(bird()));
    line()->setFocus();
    EXPECT_FALSE(list()->isHidden());
    bird()->fieldBox(0)->setFocus();
    EXPECT_TRUE(list()->isHidden());
    line()->setFocus();
    EXPECT_FALSE(list()->isHidden());
    // Made at the first keystroke, the list has its What's This text as the window's other controls.
    EXPECT_EQ(list()->whatsThis(), whatsthis::text("Form4", "lstQuick"));
    EXPECT_FALSE(list()->whatsThis().isEmpty());
}

TEST_F(QuickEntry, NothingIsAddedForATextWithoutAMatch)
{
    open();
    NoModalExpected guard;
    type("zzzz");
    enter();
    EXPECT_EQ(southBirds(), QStringList());
    EXPECT_EQ(said(), "Nothing was added: no species of the reference list matches \"zzzz\".");
}

TEST_F(QuickEntry, CtrlKReachesTheLineAndANewOutingOffersIt)
{
    open();
    EXPECT_TRUE(line()->whatsThis().contains("Ctrl+K"));
    QApplication::setActiveWindow(bird());
    ASSERT_TRUE(QTest::qWaitForWindowActive(bird()));
    bird()->fieldBox(0)->setFocus();
    QTest::keyClick(bird()->fieldBox(0), Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(line()->hasFocus());

    // A site record added: the bird window comes forward with the cursor in the line, which adds
    // the birds to the new outing.
    QApplication::setActiveWindow(program.site.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(program.site.get()));
    click(program.site->button(0));
    editingtest::type(program.site->fieldBox(0), "01/03/03");
    editingtest::type(program.site->fieldBox(1), "East");
    {
        NoModalExpected guard;
        click(program.site->button(3));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == bird() && line()->hasFocus(); }, 2000));
    type("amro");
    enter();
    EXPECT_EQ(program.files
                  .scalar("select f1 from SITLOG where RECNO = (select LINK from BIRDS where f0 = "
                          "'American Robin')")
                  .toString(),
              "East");
}
