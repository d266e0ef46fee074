// Layout of the record windows from the settings of the open data file, their sizes under the
// lock setting, and what cannot be laid out.

#include "WindowTestKit.h"

#include "gui/Twips.h"
#include "records/SlotLayout.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QScreen>
#include <QTest>

#include <algorithm>

using namespace windowtest;

namespace {

// Turns a position given in twips into the pixel point the windows use, converting left and top
// separately on the X and Y scales, so expected positions can be written in the same units as the
// stored settings.
QPoint at(int left, int top)
{
    return QPoint(twips::toPixelsX(left), twips::toPixelsY(top));
}

QString setting(const testsupport::TempDataFile& files, const QString& key)
{
    return files.scalar(QStringLiteral("select VAL from VARS where VAR = ?"), {key}).toString();
}

// Updates only a row that already exists: an UPDATE of a key that is missing from VARS changes
// nothing, so writeDefaults must run before put.
void put(const testsupport::TempDataFile& files, const QString& key, const QString& value)
{
    files.query(QStringLiteral("update VARS set VAL = ? where VAR = ?"), {value, key});
}

// Opens the data file once so that it holds its default settings, and closes it again.
void writeDefaults(Program& program)
{
    // Opening a new data file writes its default settings into VARS; closing it right away lets
    // each test change those rows before the window reads them on the next open.
    program.openQuietly(program.files.path());
    program.siteAction("mFClose")->trigger();
    // 120 is the number of default rows, so a later put on any of these keys finds a row to
    // update.
    ASSERT_EQ(program.files.count("VARS"), 120);
}

} // namespace

// With the default lock the window is resized back to its stored size, and the stored setting
// keeps its default value.
TEST(RecordPlacement, ALockedWindowReturnsToItsStoredSize)
{
    Program program;
    program.openQuietly(program.files.path());
    const QSize stored = program.site->size();
    program.site->resize(stored + QSize(80, 40));
    // qWaitFor polls for up to 2000 ms because the return to the stored size can come after the
    // resize event has been handled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return program.site->size() == stored; }, 2000));
    EXPECT_EQ(setting(program.files, "f1-width"), "6195");

    const QSize birdStored = program.bird()->size();
    // A shrink is undone in the same way as a growth; here it is tested on the bird window with
    // its own f4 settings.
    program.bird()->resize(birdStored - QSize(50, 20));
    EXPECT_TRUE(QTest::qWaitFor([&] { return program.bird()->size() == birdStored; }, 2000));
    EXPECT_EQ(setting(program.files, "f4-height"), "4185");
}

TEST(RecordPlacement, AnUnlockedWindowStoresItsNewSizeForTheNextOpen)
{
    Program program;
    writeDefaults(program);
    put(program.files, "f1-lock", "0");
    program.openQuietly(program.files.path());
    program.site->resize(500, 330);
    // Waiting with 0 ms runs the pending events, so the resize handler has stored the new size
    // before the settings are read.
    QTest::qWait(0);
    // The stored width is the pixel width converted to twips; 500 px is stored as
    // twips::fromPixelsX(500).
    EXPECT_EQ(setting(program.files, "f1-width"), QString::number(twips::fromPixelsX(500)));
    EXPECT_EQ(setting(program.files, "f1-height"), QString::number(twips::fromPixelsY(330)));
    EXPECT_EQ(setting(program.files, "f4-width"), "6420") << "the bird window keeps its own lock";

    program.siteAction("mFClose")->trigger();
    // After mFClose no file is open, so this resize must leave the stored 500-pixel width as it
    // was.
    program.site->resize(300, 200);
    QTest::qWait(0);
    EXPECT_EQ(setting(program.files, "f1-width"), QString::number(twips::fromPixelsX(500)))
        << "with no file open nothing is stored";
    program.openQuietly(program.files.path());
    // Reopening reads the twips stored from 500 × 330 px and gives back exactly that pixel size.
    EXPECT_EQ(program.site->size(), QSize(500, 330));
}

TEST(RecordPlacement, TheWindowsAreLaidOutFromTheSettingsOfTheFile)
{
    Program program;
    writeDefaults(program);
    // Slot 3 is renamed and hidden at the same time, so both the label text and the hiding of the
    // label and box can be checked.
    put(program.files, "f1-3name", "Weather");
    put(program.files, "f1-3visible", "0");
    put(program.files, "f1-2name", "Observers");
    put(program.files, "f1-2width", "5");
    put(program.files, "f1-2top", "1000");
    put(program.files, "f1-2left", "4000");
    put(program.files, "f1-10left", "200");
    put(program.files, "f1-11top", "3000");
    put(program.files, "f1-top", "600");
    put(program.files, "f1-left", "900");
    put(program.files, "f4-0name", "Species");
    put(program.files, "f4-1visible", "0");
    put(program.files, "f4-11left", "3400");
    program.openQuietly(program.files.path());

    EXPECT_EQ(program.site->label(3)->text(), "Weather");
    EXPECT_FALSE(program.site->label(3)->isVisible());
    EXPECT_FALSE(program.site->fieldBox(3)->isVisible());
    EXPECT_EQ(program.site->label(2)->text(), "Observers");
    EXPECT_EQ(program.site->fieldBox(2)->width(), slotlayout::boxWidth(program.site->centralWidget()->font(), 5));
    EXPECT_EQ(program.site->fieldBox(2)->pos(), at(4000, 1000));
    // The label's end is expected at x = 2650 + 1350 = 4000 twips, the stored left of box 2, and
    // at the box's top of 1000 twips.
    EXPECT_EQ(labelEnd(program.site->label(2)), labelEndFor(at(2650 + 1350, 0).x(), at(0, 1000).y()));
    EXPECT_EQ(program.sitePanel()->pos(), at(200, 100));
    EXPECT_EQ(program.site->recordsFrame()->pos(), at(100, 3000));
    EXPECT_EQ(program.site->pos(), at(900, 600));

    // The chooser skips the hidden slot; item data stay the slot numbers.
    QComboBox* chooser = program.sitePanel()->chooser();
    // Eight slots less the hidden slot 3 give 7 items, so each item after index 2 is one place
    // before its slot number.
    ASSERT_EQ(chooser->count(), 7);
    EXPECT_EQ(chooser->itemText(2), "Observers");
    // Slot 4 has no name setting, so its key prefix f1-4 is listed; its item data stays 4 even
    // though it sits at index 3.
    EXPECT_EQ(chooser->itemText(3), "f1-4");
    EXPECT_EQ(chooser->itemData(3).toInt(), 4);

    EXPECT_EQ(program.bird()->label(0)->text(), "Species");
    EXPECT_FALSE(program.bird()->fieldBox(1)->isVisible());
    // Hiding f4-1 leaves 4 items in the bird chooser.
    EXPECT_EQ(program.birdPanel()->chooser()->count(), 4);
    // f4-11left moves the bird records frame to left 3400, while its top stays at the default 2700
    // twips.
    EXPECT_EQ(program.bird()->recordsFrame()->pos(), at(3400, 2700));
}

TEST(RecordPlacement, AWidthThatIsNoWholeNumberLeavesTheBoxAsItWas)
{
    Program program;
    writeDefaults(program);
    const int defaultWidth = program.site->fieldBox(4)->width();
    // Letters, a negative number, a fraction and an empty text are all refused; each case closes
    // the file again so the next open reads the new value.
    for (const char* width : {"abc", "-3", "2.5", ""}) {
        SCOPED_TRACE(width);
        put(program.files, "f1-4width", width);
        program.openQuietly(program.files.path());
        EXPECT_EQ(program.site->fieldBox(4)->width(), defaultWidth);
        EXPECT_TRUE(program.site->fieldBox(4)->isVisible());
        program.siteAction("mFClose")->trigger();
    }
    // Zero is a whole number, so it is accepted and passed to boxWidth as a count of 0.
    put(program.files, "f1-4width", "0");
    program.openQuietly(program.files.path());
    EXPECT_EQ(program.site->fieldBox(4)->width(), slotlayout::boxWidth(program.site->centralWidget()->font(), 0));
}

TEST(RecordPlacement, AWindowWithNoFieldToListCannotBeOpened)
{
    for (const char* prefix : {"f1-", "f4-"}) {
        SCOPED_TRACE(prefix);
        Program program;
        writeDefaults(program);
        // In LIKE, '_' matches exactly one character, so this hides the single-digit slots
        // f1-0…f1-9 or f4-0…f4-9; for f1- only the f1-8 slot stays visible, and for f4- none does.
        program.files.query(
            QStringLiteral("update VARS set VAL = '0' where VAR like '%1_visible' and VAR <> 'f1-8visible'")
                .arg(prefix));
        // The answer is armed before open because the error box is modal and would otherwise block
        // the test.
        auto box = answerMessageBox();
        program.open(program.files.path());
        ASSERT_TRUE(box->shown);
        EXPECT_EQ(box->title, "Error");
        EXPECT_TRUE(box->text.contains("hidden")) << box->text.toStdString();
        // A refused open leaves the program Closed, with the panels and the records frame still
        // shown.
        EXPECT_EQ(program.app->AppState, ProgramState::Closed);
        EXPECT_TRUE(program.sitePanel()->isVisible());
        EXPECT_TRUE(program.site->recordsFrame()->isVisible());
        EXPECT_TRUE(program.birdPanel()->isVisible());
    }
}

TEST(RecordPlacement, TheBirdWindowStartsWhollyOnTheScreen)
{
    Program program;
    program.openQuietly(program.files.path());
    const QRect screen = program.bird()->screen()->geometry();
    EXPECT_TRUE(screen.contains(program.bird()->frameGeometry()))
        << program.bird()->frameGeometry().bottom() << " " << screen.bottom();
    // The right edge must be strictly inside the screen, not just touching its last column.
    EXPECT_LT(program.bird()->frameGeometry().right(), screen.right());
}

TEST(RecordPlacement, TheBirdWindowSizeOfOneFileGivesTheDefaultPlaceOfTheNext)
{
    Program program;
    writeDefaults(program);
    put(program.files, "f4-lock", "0");
    program.openQuietly(program.files.path());
    const QString firstTop = setting(program.files, "f4-top");
    // Shrinking the unlocked bird window by 45 px in height stores the smaller size in the first
    // file.
    program.bird()->resize(program.bird()->width() - 60, program.bird()->height() - 45);
    QTest::qWait(0);
    program.siteAction("mFClose")->trigger();

    const QString second = program.files.filePath("second.mdb");
    {
        // The guard fails the test if create shows any modal box.
        NoModalExpected guard;
        program.create(second);
    }
    ASSERT_EQ(program.app->AppState, ProgramState::NoData);
    const QString secondTop =
        program.files.queryFile(second, "select VAL from VARS where VAR = 'f4-top'").at(0).at(0).toString();
    // The new file's default top comes from the previous bird height: 45 px less height gives a
    // top that is twips::fromPixelsY(45) lower than in the first file.
    EXPECT_EQ(secondTop.toInt() - firstTop.toInt(), twips::fromPixelsY(45));
}

TEST(RecordPlacement, ResizingWithNoFileOpenTouchesNoSettings)
{
    Program program;
    NoModalExpected guard;
    program.site->resize(200, 150);
    program.bird()->resize(220, 160);
    QTest::qWait(0);
    EXPECT_EQ(program.site->size(), QSize(200, 150));
    // No file was opened, so VARS holds no rows at all.
    EXPECT_EQ(program.files.count("VARS"), 0);
}

TEST(RecordPlacement, PlacesStoredForALargerScreenAreBroughtBackOntoThisOne)
{
    Program program;
    writeDefaults(program);
    const QRect area = program.site->screen()->availableGeometry();
    // Three screen widths, converted to twips, put each case well outside the available area in
    // any direction.
    const int beyond = twips::fromPixelsX(area.width() * 3);
    const struct {
        const char* name;
        const char* prefix;
        int left, top, width, height; // twips
    } cases[] = {
        {"bird window far right and below", "f4-", beyond, beyond, 6420, 4185},
        {"site window larger than the screen", "f1-", -beyond, 100, beyond, beyond},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put(program.files, QString::fromLatin1(c.prefix) + "left", QString::number(c.left));
        put(program.files, QString::fromLatin1(c.prefix) + "top", QString::number(c.top));
        put(program.files, QString::fromLatin1(c.prefix) + "width", QString::number(c.width));
        put(program.files, QString::fromLatin1(c.prefix) + "height", QString::number(c.height));
        program.openQuietly(program.files.path());
        // The prefix chooses the window under test: f4- is the bird window, f1- the site window.
        QWidget* window = QLatin1String(c.prefix) == QLatin1String("f4-") ? static_cast<QWidget*>(program.bird())
                                                                          : program.site.get();
        // Placement corrections can run after the open returns, so pending events are handled
        // before the geometry is checked.
        QTest::qWait(0);
        EXPECT_TRUE(area.contains(window->frameGeometry()))
            << "window " << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
            << window->frameGeometry().width() << "x" << window->frameGeometry().height();
        program.siteAction("mFClose")->trigger();
    }
}

// The record font is the desktop's font at the largest half-point size from 9 points (or the
// desktop's smaller size) down to 7 whose digit "6" is at most 96 twips wide, else 7 points: the
// sizes it passes over unmeasured must be the ones measuring would have refused.
TEST(RecordPlacement, TheRecordFontIsTheLargestSizeWhoseDigitFits)
{
    const QFont desktop = QApplication::font();
    auto expected = [](QFont font) {
        // A font set in pixels reports a point size of -1, so the search starts at 9; a desktop of
        // 8 pt starts at 8, one of 12 pt starts at 9, and one of 6 pt starts below 7, so the loop
        // never runs and 7 is returned.
        const double start = std::min(9.0, font.pointSizeF() > 0 ? font.pointSizeF() : 9.0);
        for (double size = start; size >= 7.0; size -= 0.5) {
            font.setPointSizeF(size);
            // The advance in pixels times twips per inch over the horizontal DPI gives its width
            // in twips; the first half-point size with a "6" of at most 96 twips wins.
            if (QFontMetricsF(font).horizontalAdvance(QLatin1Char('6')) * twips::kPerInch / twips::dpiX() <= 96)
                return size;
        }
        return 7.0;
    };
    struct Case {
        const char* family;
        double points;
        int pixels; // a desktop font set in pixels, when not 0
        QFont::HintingPreference hinting;
    };
    const Case cases[] = {
        {"DejaVu Sans", 9, 0, QFont::PreferDefaultHinting},
        {"DejaVu Sans", 12, 0, QFont::PreferDefaultHinting},
        {"DejaVu Sans", 8, 0, QFont::PreferDefaultHinting},
        {"DejaVu Sans", 7.5, 0, QFont::PreferDefaultHinting},
        {"DejaVu Sans", 6, 0, QFont::PreferDefaultHinting},
        {"DejaVu Sans", 0, 15, QFont::PreferDefaultHinting},
        {"DejaVu Sans", 9, 0, QFont::PreferFullHinting}, // advances rounded to whole pixels
        {"DejaVu Sans", 9, 0, QFont::PreferNoHinting},
        {"DejaVu Serif", 9, 0, QFont::PreferDefaultHinting},
        {"DejaVu Sans Mono", 10, 0, QFont::PreferDefaultHinting},
        {"Nimbus Sans Narrow", 9, 0, QFont::PreferDefaultHinting}, // fits at once
        {"URW Bookman", 9, 0, QFont::PreferFullHinting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 pt %3 px hinting %4")
                         .arg(QLatin1String(c.family))
                         .arg(c.points)
                         .arg(c.pixels)
                         .arg(int(c.hinting))
                         .toStdString());
        QFont font(QString::fromLatin1(c.family));
        if (c.pixels)
            font.setPixelSize(c.pixels);
        else
            font.setPointSizeF(c.points);
        font.setHintingPreference(c.hinting);
        // recordFont reads the application font, so each case installs its desktop font before
        // asking.
        QApplication::setFont(font);
        const QFont record = slotlayout::recordFont();
        // Half-point steps from whole or half sizes are exact in binary, so comparing doubles with
        // EXPECT_EQ does not depend on rounding.
        EXPECT_EQ(record.pointSizeF(), expected(font));
        EXPECT_EQ(record.family(), font.family());
        EXPECT_EQ(record.hintingPreference(), c.hinting);
    }
    // Restores the desktop font so the cases do not change the font seen by later tests.
    QApplication::setFont(desktop);
}
