// Arranging the record windows by dragging their boxes and frames with the mouse: where a control
// lands, where its label follows, and what the settings store holds afterwards.

#include "EditingTestKit.h"

#include "records/LayoutDrag.h"

#include <QGroupBox>
#include <QTest>

using namespace windowtest;
using namespace editingtest;

namespace {

class LayoutDragging : public ::testing::Test {
protected:
    void SetUp() override
    {
        program.openQuietly(program.files.path());
        area = program.site->centralWidget();
    }

    // Every place stored for the site window, to show that a refused drop stores nothing.
    QList<QVariantList> sitePlaces()
    {
        return program.files.query("select VAR, VAL from VARS where VAR like 'f1-%left' or VAR like 'f1-%top' "
                                   "order by VAR");
    }

    Program program;
    QWidget* area = nullptr;
};

} // namespace

TEST_F(LayoutDragging, ABoxLandsOnTheGridPointAboveAndLeftAndItsLabelFollows)
{
    setSetting(program, "f1-lock", "0");
    // Slot 1 would lie under the drop point: hidden, it is no control to drop on.
    setSetting(program, "f1-1visible", "0");
    program.site->applySlot(1);
    QWidget* box = program.site->fieldBox(3);
    EXPECT_EQ(box->pos(), placeAt(3800, 1200));
    // Grabbed 25 twips from its left and 10 from its top, released at (3825, 455).
    drag(box, {25, 10}, area, {3825, 455});
    EXPECT_EQ(program.site->layoutDrag()->GrabX, 25);
    EXPECT_EQ(program.site->layoutDrag()->GrabY, 10);
    EXPECT_EQ(box->property("Tag").toString(), "3");
    EXPECT_EQ(box->pos(), placeAt(3800, 400));
    EXPECT_EQ(labelEnd(program.site->label(3)), labelEndFor(placeAt(3800, 400).x(), placeAt(3800, 400).y()));
    EXPECT_EQ(setting(program, "f1-3left"), "3800");
    EXPECT_EQ(setting(program, "f1-3top"), "400");
    EXPECT_FALSE(program.site->layoutDrag()->dragged());
    EXPECT_TRUE(program.site->findChild<QWidget*>("dragOutline")->isHidden());

    // The next open places the box where it was dropped.
    program.siteAction("mFClose")->trigger();
    program.openQuietly(program.files.path());
    EXPECT_EQ(program.site->fieldBox(3)->pos(), placeAt(3800, 400));
    EXPECT_EQ(labelEnd(program.site->label(3)), labelEndFor(placeAt(3800, 400).x(), placeAt(3800, 400).y()));
}

TEST_F(LayoutDragging, ABoxDroppedWhileTheWindowMakesRoomForLabelsStoresItsGridPoint)
{
    setSetting(program, "f1-lock", "0");
    setSetting(program, "f1-1visible", "0");
    program.site->applySlot(1);
    setSetting(program, "f1-2name", "Weather, wind and visibility on the day.");
    program.site->applySlot(2);
    const int room = program.site->labelRoom();
    ASSERT_GT(room, 0);
    QWidget* box = program.site->fieldBox(3);
    EXPECT_EQ(box->pos(), placeAt(3800, 1200) + QPoint(room, 0));
    // Released inside the grid square that shows the stored place 3800, 400: the box goes to its
    // corner and that place is stored.
    const double shownLeft = twips::fromPixelsX(placeAt(3800, 0).x() + room);
    drag(box, {25, 10}, area, {shownLeft + 25 + 50, 455});
    EXPECT_EQ(setting(program, "f1-3left"), "3800");
    EXPECT_EQ(setting(program, "f1-3top"), "400");
    EXPECT_EQ(box->pos(), placeAt(3800, 400) + QPoint(room, 0));
    EXPECT_EQ(labelEnd(program.site->label(3)), labelEndFor(box->x(), box->y()));
}

TEST_F(LayoutDragging, PlacesFollowTheFloorOfTheGridEvenBelowZero)
{
    setSetting(program, "f1-lock", "0");
    const struct {
        double grabX, grabY, dropX, dropY;
        const char* left;
        const char* top;
    } cases[] = {
        {0, 0, 4499, 1099, "4400", "1000"},
        {100, 100, 4600, 1550, "4500", "1400"},
        {1000, 200, 900, 3550, "-100", "3300"}, // the box partly out of the window: stored as it is
    };
    for (const auto& c : cases) {
        drag(program.site->fieldBox(5), {c.grabX, c.grabY}, area, {c.dropX, c.dropY});
        EXPECT_EQ(setting(program, "f1-5left"), c.left) << c.dropX;
        EXPECT_EQ(setting(program, "f1-5top"), c.top) << c.dropY;
        EXPECT_EQ(program.site->fieldBox(5)->pos(), placeAt(QString(c.left).toInt(), QString(c.top).toInt()));
    }
}

TEST_F(LayoutDragging, ALockedWindowKeepsItsBoxesButItsFramesMove)
{
    EXPECT_EQ(setting(program, "f1-lock"), "1");
    const auto before = sitePlaces();
    QWidget* box = program.site->fieldBox(2);
    const QPoint place = box->pos();
    drag(box, {25, 10}, area, {3825, 455});
    EXPECT_EQ(box->pos(), place);
    EXPECT_EQ(sitePlaces(), before);

    // The Records frame, grabbed on its own surface below its buttons.
    QGroupBox* frame = program.site->recordsFrame();
    drag(frame, {60, 660}, area, {3160, 3790});
    EXPECT_EQ(frame->pos(), placeAt(3100, 3100));
    EXPECT_EQ(setting(program, "f1-11left"), "3100");
    EXPECT_EQ(setting(program, "f1-11top"), "3100");
    EXPECT_EQ(frame->property("Tag").toString(), "11");

    // The index frame by its surface; a press on its rows is a click on a row, not a drag.
    QWidget* index = program.sitePanel();
    drag(index, {60, 2400}, area, {160, 2600});
    EXPECT_EQ(setting(program, "f1-10left"), "100");
    EXPECT_EQ(setting(program, "f1-10top"), "200");
    const auto placed = sitePlaces();
    drag(program.sitePanel()->row(0), {30, 30}, area, {3000, 3500});
    EXPECT_EQ(sitePlaces(), placed);
    EXPECT_FALSE(program.site->layoutDrag()->dragged());
}

TEST_F(LayoutDragging, ADropOverAControlOrOutsideTheWindowChangesNothing)
{
    setSetting(program, "f1-lock", "0");
    const auto before = sitePlaces();
    QWidget* box = program.site->fieldBox(3);
    const QPoint place = box->pos();
    const QPoint labelPlace = labelEnd(program.site->label(3));
    const struct {
        const char* what;
        QPointF drop; // twips of the site window's client area
    } cases[] = {
        {"another box", {3900, 50}},     {"a label", {2600, 2050}},        {"the Records frame", {300, 3000}},
        {"the index frame", {300, 300}}, {"the box itself", {3830, 1210}}, {"beyond the window", {-2000, 300}},
    };
    for (const auto& c : cases) {
        drag(box, {25, 10}, area, c.drop);
        EXPECT_EQ(box->pos(), place) << c.what;
        EXPECT_EQ(labelEnd(program.site->label(3)), labelPlace) << c.what;
        EXPECT_EQ(sitePlaces(), before) << c.what;
    }
}

TEST_F(LayoutDragging, ABoxOfOneWindowReleasedOverTheOtherIsRefused)
{
    setSetting(program, "f1-lock", "0");
    setSetting(program, "f4-lock", "0");
    const auto before = program.files.query("select VAR, VAL from VARS order by VAR");
    QWidget* box = program.site->fieldBox(4);
    const QPoint place = box->pos();
    // The bird window stands over the site window, an empty spot of its surface over an empty spot
    // of the site window's surface, where the box is released.
    QWidget* birdArea = program.bird()->centralWidget();
    const QPoint target = area->mapToGlobal(pixels(3100, 3600)).toPoint();
    program.bird()->move(program.bird()->pos() + target - birdArea->mapToGlobal(pixels(200, 3000)).toPoint());
    program.bird()->raise();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::topLevelAt(target), program.bird());
    const QPointF over = box->mapFromGlobal(QPointF(target));
    sendMouse(box, QEvent::MouseButtonPress, pixels(25, 10), Qt::LeftButton, Qt::LeftButton);
    sendMouse(box, QEvent::MouseMove, over, Qt::NoButton, Qt::LeftButton);
    sendMouse(box, QEvent::MouseButtonRelease, over, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(box->pos(), place);
    EXPECT_EQ(program.files.query("select VAR, VAL from VARS order by VAR"), before);
}

TEST_F(LayoutDragging, TheBirdWindowStoresUnderItsOwnPrefixAndItsNoteMovesToo)
{
    setSetting(program, "f4-lock", "0");
    QWidget* birdArea = program.bird()->centralWidget();
    auto* note = qobject_cast<QPlainTextEdit*>(program.bird()->fieldBox(5));
    ASSERT_TRUE(note);
    // The note takes the mouse in its text area.
    // Grabbed 30 twips into the text area, which lies inside the box's border.
    drag(note->viewport(), {30, 30}, birdArea, {1080, 3180});
    EXPECT_EQ(note->pos(), placeAt(1000, 3100));
    EXPECT_EQ(labelEnd(program.bird()->label(5)), labelEndFor(placeAt(1000, 3100).x(), placeAt(1000, 3100).y()));
    EXPECT_GE(program.bird()->label(5)->x(), 0) << "the label starts inside the window";
    EXPECT_EQ(setting(program, "f4-5left"), "1000");
    EXPECT_EQ(setting(program, "f4-5top"), "3100");
    EXPECT_EQ(setting(program, "f1-5left"), "3800") << "the site window's slot 5 stays";
}

TEST_F(LayoutDragging, RealMouseEventsDragABox)
{
    // Whole pixels through the window system, as a user's mouse gives them.
    setSetting(program, "f1-lock", "0");
    QWidget* box = program.site->fieldBox(6);
    const QPoint press(3, 2);
    const QPoint release = box->mapFrom(area, placeAt(3100, 3600) + QPoint(3, 2));
    QTest::mousePress(box, Qt::LeftButton, {}, press);
    QTest::mouseMove(box, release);
    QTest::mouseRelease(box, Qt::LeftButton, {}, release);
    const auto twipsOf = [](int pixels, double dpi) { return pixels * twips::kPerInch / dpi; };
    const double x = twipsOf(placeAt(3100, 3600).x() + 3, twips::dpiX()) - std::lround(twipsOf(3, twips::dpiX()));
    const double y = twipsOf(placeAt(3100, 3600).y() + 2, twips::dpiY()) - std::lround(twipsOf(2, twips::dpiY()));
    EXPECT_EQ(setting(program, "f1-6left"), QString::number(qint64(std::floor(x / 100) * 100)));
    EXPECT_EQ(setting(program, "f1-6top"), QString::number(qint64(std::floor(y / 100) * 100)));
}

TEST_F(LayoutDragging, WhileUnlockedAPressInABoxStartsADragInsteadOfTyping)
{
    setSetting(program, "f1-lock", "0");
    auto* box = qobject_cast<QLineEdit*>(program.site->fieldBox(1));
    sendMouse(box, QEvent::MouseButtonPress, pixels(30, 30), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(program.site->layoutDrag()->dragged(), box);
    EXPECT_FALSE(program.site->findChild<QWidget*>("dragOutline")->isHidden());
    sendMouse(box, QEvent::MouseButtonRelease, pixels(30, 30), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(program.site->layoutDrag()->dragged());

    // Locked again (the Configure dialog's box), the press is an ordinary click.
    setSetting(program, "f1-lock", "1");
    sendMouse(box, QEvent::MouseButtonPress, pixels(30, 30), Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(program.site->layoutDrag()->dragged());
    sendMouse(box, QEvent::MouseButtonRelease, pixels(30, 30), Qt::LeftButton, Qt::NoButton);
}

TEST(LayoutDraggingClosed, NothingMovesWhileNoDataFileIsOpen)
{
    Program program;
    QWidget* frame = program.site->recordsFrame();
    const QPoint place = frame->pos();
    drag(frame, {60, 660}, program.site->centralWidget(), {3160, 3790});
    EXPECT_EQ(frame->pos(), place);
    EXPECT_FALSE(program.site->layoutDrag()->dragged());
}
