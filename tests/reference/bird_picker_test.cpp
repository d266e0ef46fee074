// The bird-name picker Form8, opened for a stand-in of the bird window: a window with the two name
// boxes Text1(0) and Text1(1).

#include "ReferenceTestKit.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace referencetest;
using reference::BirdPicker;

namespace {

// Stands for the bird window while a bird record is being added: its two name boxes.
class BirdWindowStandIn : public QWidget {
public:
    BirdWindowStandIn()
    {
        setObjectName(QStringLiteral("Form4"));
        setGeometry(100, 100, 400, 200);
        for (int i = 0; i < 2; ++i) {
            boxes[i] = new QLineEdit(this);
            boxes[i]->setObjectName(QStringLiteral("Text1(%1)").arg(i));
            boxes[i]->setGeometry(20, 20 + 40 * i, 200, 24);
            boxes[i]->setText(QStringLiteral("typed %1").arg(i));
        }
        show();
        // The "..." button is clicked in the active bird window.
        activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(this));
    }
    QLineEdit* boxes[2];
};

struct PickerFixture : ReferenceFixture {
    BirdWindowStandIn bird;

    QPointer<BirdPicker> open(int i)
    {
        QPointer<BirdPicker> picker = reference::showBirdPicker(app(), &bird, i);
        EXPECT_TRUE(picker);
        return picker;
    }
};

bool closes(const QPointer<BirdPicker>& picker)
{
    return QTest::qWaitFor([&picker] { return picker.isNull(); }, 2000);
}

} // namespace

TEST(BirdPicker, ListsByTheButtonsColumnAndAChoiceFillsBothNames)
{
    struct Case {
        int button;
        QString field;
        QString bottomRow;
    };
    const Case cases[] = {
        {0, "ENGLISH", "Peregrine Falcon"},
        {1, "LATIN", "Falco peregrinus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        PickerFixture fixture;
        QPointer<BirdPicker> picker = fixture.open(c.button);
        ASSERT_TRUE(picker);
        IndexPanel* panel = picker->indexPanel();
        EXPECT_EQ(picker->objectName(), "Form8");
        EXPECT_EQ(fixture.app().PickerField, c.field);
        EXPECT_TRUE(picker->isVisible());
        EXPECT_FALSE(picker->isModal());
        EXPECT_FALSE(panel->chooser()->isVisible());
        EXPECT_EQ(panel->rowCaption(5), c.bottomRow);
        EXPECT_EQ(panel->scrollBar()->maximum(), 8);
        // The picker highlights the entry Enter would choose, and leaves the bird window's boxes alone.
        EXPECT_EQ(invertedRows(panel), QList<int>({5}));
        EXPECT_EQ(fixture.bird.boxes[0]->text(), "typed 0");
        EXPECT_EQ(picker->focusWidget(), panel->searchBox());

        panel->scrollBar()->setValue(2); // Robin in row 4, Mallard in row 5
        clickRow(panel, 5);
        EXPECT_EQ(fixture.bird.boxes[0]->text(), "Mallard");
        EXPECT_EQ(fixture.bird.boxes[1]->text(), "Anas platyrhynchos");
        EXPECT_TRUE(closes(picker));
    }
}

TEST(BirdPicker, EscapeAndAnEmptyRowChangeNothing)
{
    PickerFixture fixture;
    QPointer<BirdPicker> picker = fixture.open(1);
    ASSERT_TRUE(picker);
    IndexPanel* panel = picker->indexPanel();

    panel->scrollBar()->setValue(1);
    clickRow(panel, 0); // empty
    EXPECT_FALSE(picker.isNull());

    QTest::keyClick(panel->searchBox(), Qt::Key_Escape);
    EXPECT_TRUE(closes(picker));
    EXPECT_EQ(fixture.bird.boxes[0]->text(), "typed 0");
    EXPECT_EQ(fixture.bird.boxes[1]->text(), "typed 1");
}

TEST(BirdPicker, ClosesWhenAnotherWindowIsActivated)
{
    PickerFixture fixture;
    QPointer<BirdPicker> picker = fixture.open(0);
    ASSERT_TRUE(picker);
    ASSERT_TRUE(QTest::qWaitForWindowActive(picker.data()));

    fixture.bird.activateWindow();
    EXPECT_TRUE(closes(picker));
    EXPECT_EQ(fixture.bird.boxes[0]->text(), "typed 0");
    EXPECT_EQ(fixture.bird.boxes[1]->text(), "typed 1");
}

TEST(BirdPicker, FilterListsMatchesByEnglishNameOrKeepsItsText)
{
    struct Case {
        int button;
        QString filterText;
        QStringList rows;      // empty: no match
        QString bottomEnglish; // the English name of the bottom row's species
    };
    const Case cases[] = {
        {0, "Cooper's", {"", "", "", "", "", "Cooper's Hawk"}, "Cooper's Hawk"},
        // The Latin column is searched, the matches come in stored order, which a built list has in
        // the order of its names (this small list is not).
        {1,
         "Accipiter",
         {"", "", "Accipiter cooperii", "Accipiter striatus", "Accipiter gentilis", "Accipiter nisus"},
         "Eurasian Sparrowhawk"},
        {1, "Falco", {"", "", "", "", "Falco tinnunculus", "Falco peregrinus"}, "Peregrine Falcon"},
        {0, "Dodo", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filterText.toStdString());
        PickerFixture fixture;
        QPointer<BirdPicker> picker = fixture.open(c.button);
        ASSERT_TRUE(picker);
        IndexPanel* panel = picker->indexPanel();

        std::shared_ptr<BoxSeen> box;
        if (c.rows.isEmpty())
            box = answerMessageBox();
        typeFilter(panel, c.filterText);
        ASSERT_FALSE(picker.isNull()); // its own box does not close it
        if (c.rows.isEmpty()) {
            EXPECT_EQ(box->title, "Index Error");
            EXPECT_EQ(box->text, "No Records Found");
            EXPECT_EQ(panel->searchBox()->text(), c.filterText) << "the filter stays, to be corrected";
            EXPECT_EQ(panel->rowCaption(5), "Peregrine Falcon");
            EXPECT_EQ(panel->scrollBar()->maximum(), 8);
        } else {
            EXPECT_EQ(rows(panel), c.rows);
            // A choice from the filtered list fills both names.
            clickRow(panel, 5);
            EXPECT_EQ(fixture.bird.boxes[0]->text(), c.bottomEnglish);
            EXPECT_TRUE(closes(picker));
        }
    }
}

TEST(BirdPicker, StandsUnderItsBoxAndFollowsIt)
{
    PickerFixture fixture;
    QPointer<BirdPicker> first = fixture.open(0);
    ASSERT_TRUE(first);
    const QPoint underFirst = first->pos();
    const QRect box = QRect(fixture.bird.boxes[0]->mapToGlobal(QPoint(0, 0)), fixture.bird.boxes[0]->size());
    EXPECT_GT(first->y(), box.bottom());
    EXPECT_NEAR(first->x() + first->width(), box.right(), 10);
    first->close();
    ASSERT_TRUE(closes(first));

    // A wider box moves the picker right by as much; the Latin box, lower down, moves it down.
    fixture.bird.boxes[0]->resize(fixture.bird.boxes[0]->width() + 20, fixture.bird.boxes[0]->height());
    QPointer<BirdPicker> wider = fixture.open(0);
    ASSERT_TRUE(wider);
    EXPECT_EQ(wider->pos(), underFirst + QPoint(20, 0));
    wider->close();
    ASSERT_TRUE(closes(wider));

    QPointer<BirdPicker> latin = fixture.open(1);
    ASSERT_TRUE(latin);
    EXPECT_EQ(latin->y(), underFirst.y() + 40);
    latin->close();
}

TEST(BirdPicker, AnEmptyReferenceListShowsSixEmptyRowsAndChangesNothing)
{
    PickerFixture fixture;
    fixture.app().RefDb->Execute(QStringLiteral("delete from BIRDS"));
    QPointer<BirdPicker> picker = fixture.open(0);
    ASSERT_TRUE(picker);
    IndexPanel* panel = picker->indexPanel();

    EXPECT_EQ(rows(panel), QStringList(6, QString()));
    EXPECT_EQ(panel->scrollBar()->maximum(), 0);
    panel->scrollBar()->setValue(1);
    clickRow(panel, 5);
    EXPECT_FALSE(picker.isNull());
    EXPECT_EQ(fixture.bird.boxes[0]->text(), "typed 0");
    EXPECT_EQ(fixture.bird.boxes[1]->text(), "typed 1");

    // A filter finds nothing, says so and keeps its text.
    auto box = answerMessageBox();
    typeFilter(panel, "Robin");
    EXPECT_EQ(box->text, "No Records Found");
    EXPECT_EQ(panel->searchBox()->text(), "Robin");
    EXPECT_EQ(rows(panel), QStringList(6, QString()));
    picker->close();
}

TEST(BirdPicker, UpAndDownMoveTheHighlightAndEnterChoosesIt)
{
    PickerFixture fixture;
    QPointer<BirdPicker> picker = fixture.open(0);
    ASSERT_TRUE(picker);
    IndexPanel* panel = picker->indexPanel();
    QLineEdit* filter = panel->searchBox();

    // A row shows its entry; typing into it changes nothing.
    QTest::keyClicks(panel->row(2), "typed over");
    EXPECT_EQ(panel->rowCaption(2), "Northern Goshawk");

    QTest::keyClick(filter, Qt::Key_Up);
    QTest::keyClick(filter, Qt::Key_Up);
    QTest::keyClick(filter, Qt::Key_Down);
    EXPECT_EQ(invertedRows(panel), QList<int>({4}));
    EXPECT_EQ(fixture.bird.boxes[0]->text(), "typed 0") << "moving the highlight chooses nothing";
    EXPECT_FALSE(picker.isNull());

    QTest::keyClick(filter, Qt::Key_Return);
    EXPECT_EQ(fixture.bird.boxes[0]->text(), "Common Kestrel");
    EXPECT_EQ(fixture.bird.boxes[1]->text(), "Falco tinnunculus");
    EXPECT_TRUE(closes(picker));
}

TEST(BirdPicker, EnterInTheFilterBoxChoosesItsOneMatchAtOnce)
{
    PickerFixture fixture;
    QPointer<BirdPicker> picker = fixture.open(1);
    ASSERT_TRUE(picker);
    IndexPanel* panel = picker->indexPanel();
    QTest::keyClicks(panel->searchBox(), "nisus");
    ASSERT_TRUE(panel->searchTimer()->isActive()) << "the search still waits for its pause";
    QTest::keyClick(panel->searchBox(), Qt::Key_Enter);
    EXPECT_EQ(fixture.bird.boxes[0]->text(), "Eurasian Sparrowhawk");
    EXPECT_EQ(fixture.bird.boxes[1]->text(), "Accipiter nisus");
    EXPECT_TRUE(closes(picker));
}

TEST(BirdPicker, AnEnglishNameThatRepeatsShowsItsLatinNameBesideIt)
{
    PickerFixture fixture;
    fixture.app().RefDb->Execute(QStringLiteral("insert into BIRDS (ENGLISH, LATIN) values (?, ?)"),
                                 {QStringLiteral("robin"), QStringLiteral("Turdus migratorius")});
    QPointer<BirdPicker> picker = fixture.open(0);
    ASSERT_TRUE(picker);
    IndexPanel* panel = picker->indexPanel();
    EXPECT_EQ(panel->rowCaption(5), "robin (Turdus migratorius)");
    panel->scrollBar()->setValue(1);
    EXPECT_EQ(panel->rowCaption(5), "Robin (Erithacus rubecula)");
    panel->scrollBar()->setValue(2);
    EXPECT_EQ(panel->rowCaption(5), "Mallard") << "a name borne once shows alone";
    panel->scrollBar()->setValue(1);
    clickRow(panel, 5);
    EXPECT_EQ(fixture.bird.boxes[0]->text(), "Robin") << "the name alone goes into the box";
    EXPECT_TRUE(closes(picker));

    // The Latin list shows Latin names alone.
    picker = fixture.open(1);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->indexPanel()->rowCaption(5), "Turdus migratorius");
    picker->close();
}

namespace {

// Species added after the fixture's, in this stored order: names that hold other names.
void addSpecies(ReferenceFixture& fixture, const QList<std::pair<QString, QString>>& species)
{
    for (const auto& [english, latin] : species)
        fixture.app().RefDb->Execute(QStringLiteral("insert into BIRDS (ENGLISH, LATIN) values (?, ?)"),
                                     {english, latin});
}

} // namespace

TEST(BirdPicker, AFilterHighlightsItsFirstMatchAnExactNameFirstAndEnterTakesIt)
{
    struct Case {
        QString typed;
        QString chosen; // the species Enter takes
    };
    const Case cases[] = {
        // The first match in the list's order, not the last.
        {"robin", "Robin"},
        {"hawk", "Cooper's Hawk"},
        // The whole name typed comes before the names that hold it, wherever it stands.
        {"rock pigeon", "Rock Pigeon"},
        {"amsel", "Amsel"},
        {"AMSEL", "Amsel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        PickerFixture fixture;
        addSpecies(fixture, {{"White-throated Robin-chat", "Cossypha humeralis"},
                             {"White-quilled Rock Pigeon", "Petrophassa albipennis"},
                             {"Rock Pigeon", "Columba livia"},
                             {"Wasseramsel", "Cinclus cinclus"},
                             {"Amsel", "Turdus merula"},
                             {"Ringamsel", "Turdus torquatus"}});
        QPointer<BirdPicker> picker = fixture.open(0);
        ASSERT_TRUE(picker);
        IndexPanel* panel = picker->indexPanel();
        typeFilter(panel, c.typed);
        const QList<int> highlighted = invertedRows(panel);
        ASSERT_EQ(highlighted.size(), 1);
        EXPECT_EQ(panel->rowCaption(highlighted[0]), c.chosen);
        for (int r = 0; r < highlighted[0]; ++r)
            EXPECT_EQ(panel->rowCaption(r), "") << "the first match stands in the first row shown";

        QTest::keyClick(panel->searchBox(), Qt::Key_Return);
        EXPECT_EQ(fixture.bird.boxes[0]->text(), c.chosen);
        EXPECT_TRUE(closes(picker));
    }
}

TEST(BirdPicker, KeysPressedBeforeTheFilterRunsActOnItsMatches)
{
    struct Case {
        QString typed;
        QList<Qt::Key> keys; // pressed at once, while the filter waits for its pause
        QString chosen;
    };
    const Case cases[] = {
        // Matches in order: Cooper's Hawk, Sharp-shinned Hawk, Northern Goshawk, Eurasian Sparrowhawk.
        {"hawk", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, "Northern Goshawk"},
        {"hawk", {Qt::Key_Up, Qt::Key_Up, Qt::Key_Return}, "Cooper's Hawk"},
        {"hawk", {Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}, "Cooper's Hawk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        PickerFixture fixture;
        QPointer<BirdPicker> picker = fixture.open(0);
        ASSERT_TRUE(picker);
        IndexPanel* panel = picker->indexPanel();
        EXPECT_EQ(panel->searchTimer()->interval(), 150) << "the filter runs as soon as typing pauses";
        QTest::keyClicks(panel->searchBox(), c.typed);
        ASSERT_TRUE(panel->searchTimer()->isActive());
        for (Qt::Key key : c.keys)
            QTest::keyClick(panel->searchBox(), key);
        EXPECT_EQ(fixture.bird.boxes[0]->text(), c.chosen);
        EXPECT_TRUE(closes(picker));
    }
}

TEST(BirdPicker, NoRecordsFoundKeepsThePickerOpenWithItsFilterToBeCorrected)
{
    PickerFixture fixture;
    QPointer<BirdPicker> picker = fixture.open(0);
    ASSERT_TRUE(picker);
    ASSERT_TRUE(QTest::qWaitForWindowActive(picker.data()));
    IndexPanel* panel = picker->indexPanel();

    // When the box closes, a window manager may activate the bird window before the picker.
    auto seen = std::make_shared<BoxSeen>();
    testsupport::whenModal<QMessageBox>([&fixture, seen](QMessageBox* box) {
        *seen = BoxSeen::of(box);
        box->button(QMessageBox::Ok)->click();
        fixture.bird.activateWindow();
    });
    typeFilter(panel, "Mallardd");
    EXPECT_EQ(seen->text, "No Records Found");
    QTest::qWait(50);
    ASSERT_FALSE(picker.isNull());
    EXPECT_TRUE(QTest::qWaitForWindowActive(picker.data()));
    EXPECT_EQ(panel->searchBox()->text(), "Mallardd");
    EXPECT_TRUE(panel->searchBox()->hasFocus());

    // Enter takes nothing from the whole list shown again: the filter runs again and says so.
    auto again = answerMessageBox();
    QTest::keyClick(panel->searchBox(), Qt::Key_Return);
    EXPECT_EQ(again->text, "No Records Found");
    ASSERT_FALSE(picker.isNull());
    EXPECT_EQ(fixture.bird.boxes[0]->text(), "typed 0");

    // Corrected, the filter finds its species and Enter takes it.
    QTest::keyClick(panel->searchBox(), Qt::Key_Backspace);
    QTest::keyClick(panel->searchBox(), Qt::Key_Return);
    EXPECT_EQ(fixture.bird.boxes[0]->text(), "Mallard");
    EXPECT_TRUE(closes(picker));
}
