// The record windows before any data file: start-up, the state tables of SetAppState and
// SetBirdState, menus, captions and What's This texts.

#include "WindowTestKit.h"

#include "gui/Twips.h"
#include "gui/WhatsThis.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace windowtest;

namespace {

// Reports whether an index panel's controls are on. The chooser's state is the answer, and the
// scroll bar, search box and every one of the kRows rows must agree with it. isEnabledTo(panel)
// reads each control's own switch and ignores whether the panel or window above it is off.
bool panelOn(IndexPanel* panel)
{
    bool on = panel->chooser()->isEnabledTo(panel);
    EXPECT_EQ(panel->scrollBar()->isEnabledTo(panel), on);
    EXPECT_EQ(panel->searchBox()->isEnabledTo(panel), on);
    for (int r = 0; r < IndexPanel::kRows; ++r)
        EXPECT_EQ(panel->row(r)->isEnabledTo(panel), on) << r;
    return on;
}

} // namespace

// Checks the state right after start-up, before any data file is opened. Both windows exist and
// are shown, AppState is Closed, and the design names and captions are in place.
TEST(SiteWindowStart, OpensBothWindowsClosedWithTheirDesignCaptions)
{
    Program program;
    EXPECT_EQ(program.app->AppState, ProgramState::Closed);
    EXPECT_EQ(program.site->objectName(), "Form1");
    EXPECT_EQ(program.site->windowTitle(), "Avilog32");
    EXPECT_EQ(program.bird()->objectName(), "Form4");
    EXPECT_EQ(program.bird()->windowTitle(), "Birds");
    EXPECT_TRUE(program.bird()->isVisible());
    // The bird window stands beside the site window where the screen has room for it, and on the
    // screen in any case.
    const QRect area = program.bird()->screen()->availableGeometry();
    // frameGeometry includes the window frame, so the check below covers the whole window as
    // placed on the screen's available area.
    const QRect bird = program.bird()->frameGeometry();
    EXPECT_TRUE(area.contains(bird)) << bird.x() << "," << bird.y() << " " << bird.width() << "x" << bird.height();
    // This picks which placement rule applies. For example, with the site frame's right edge at
    // 800, a bird width of 400 and an area right edge of 1920, 1200 < 1920, so the bird must start
    // at or past x 800. Otherwise its right edge must be flush with the screen's right edge.
    if (program.site->frameGeometry().right() + bird.width() < area.right())
        EXPECT_GE(bird.x(), program.site->frameGeometry().right());
    else
        EXPECT_EQ(bird.right(), area.right());
    // AppDir is expected to be the folder the test Program was given.
    EXPECT_EQ(program.app->AppDir, program.folder);

    // Both windows carry an index panel with the same object name and title. Before a file is
    // opened, its chooser reads "Sitlog", cannot be typed into, and is switched off along with all
    // its other controls.
    for (auto* panel : {program.sitePanel(), program.birdPanel()}) {
        EXPECT_EQ(panel->objectName(), "frIndex");
        EXPECT_EQ(panel->title(), "Index");
        EXPECT_EQ(panel->chooser()->currentText(), "Sitlog");
        EXPECT_FALSE(panel->chooser()->isEditable());
        EXPECT_FALSE(panelOn(panel));
    }
    // Every slot label keeps its design text until a file supplies field names.
    for (int n = 0; n < SiteWindow::kSlots; ++n)
        EXPECT_EQ(program.site->label(n)->text(), "Label1");
    EXPECT_EQ(program.site->findChild<QGroupBox*>("Frame1")->title(), "Records");
    // Site slot 8 and bird slot 5 must be multi-line editors. qobject_cast yields null, and so
    // fails, for any other widget type or a missing name.
    EXPECT_TRUE(qobject_cast<QPlainTextEdit*>(program.site->findChild<QWidget*>("Text1(8)")));
    EXPECT_TRUE(qobject_cast<QPlainTextEdit*>(program.bird()->findChild<QWidget*>("Text1(5)")));
    // No pick-list combo shows: none is built until a slot offers its pick list.
    for (int n = 0; n < 8; ++n)
        EXPECT_FALSE(program.site->findChild<QComboBox*>(QStringLiteral("cb1(%1)").arg(n))) << n;
    // The bird window's three Combo1 pick lists are likewise not built at start.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(program.bird()->findChild<QComboBox*>(QStringLiteral("Combo1(%1)").arg(i))) << i;
    // The two "..." buttons cmd(0) and cmd(1) exist from the start but stay hidden. ASSERT stops
    // the test before a missing button is dereferenced.
    for (int i = 0; i < 2; ++i) {
        auto* button = program.bird()->findChild<QPushButton*>(QStringLiteral("cmd(%1)").arg(i));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), "...");
        EXPECT_FALSE(button->isVisible());
    }
}

// The parts that need large libraries load them on first use (the printing, the charts, .zip
// archives): the windows are made and shown without any of them in the process.
TEST(SiteWindowStart, LoadsNoLibraryOfThePartsLoadedOnFirstUse)
{
    // Only meaningful on Linux, where /proc/self/maps lists every file mapped into this process.
    Program program;
    // Lets queued events run, so anything loaded just after the windows show is already mapped
    // when the list is read.
    QTest::qWait(0);
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    // Proves the map text is real. Without this, an empty read would make every library check
    // below pass vacuously.
    ASSERT_TRUE(mapped.contains("libQt6Widgets"));
    for (const char* library : {"libQt6PrintSupport", "libQt6Charts", "libQt6Svg", "libzip", "libQt6Network"})
        EXPECT_FALSE(mapped.contains(library)) << library;
}

// Both windows use the same object names for shared items (mFile, mFConfig, mHelp and others). The
// site flag in each row picks which window's action is looked up.
TEST(SiteWindowStart, MenusHaveTheirNamesAndCaptions)
{
    Program program;
    const struct {
        const char* name;
        const char* caption;
        bool site;
    } items[] = {
        {"mFile", "&File", true},
        {"mFNew", "&New", true},
        {"mFOpen", "&Open", true},
        {"mFCopy", "&Copy Wizard", true},
        {"mFMerge", "&Import Wizard", true},
        {"mFClose", "C&lose", true},
        {"mFImportRecords", "Import &Records...", true},
        {"mFLists", "Pic&k Lists", true},
        {"mFConfig", "Con&figure", true},
        {"mFPack", "&Pack", true},
        {"mFBirds", "&Birds", true},
        {"mFUpdateNames", "&Update Species Names...", true},
        {"mFExchange", "Exc&hange Fields...", true},
        {"mFEbird", "&Export to eBird...", true},
        {"mFExit", "E&xit", true},
        {"mReports", "&Reports", true},
        {"mRQuer", "&Run Query", true},
        {"mREdit", "&Edit Query", true},
        {"mRWizard", "&Query Wizard", true},
        {"mRLists", "&Lists...", true},
        {"mWindow", "&Window", true},
        {"mHelp", "&Help", true},
        {"mHHelp", "&Help", true},
        {"mHelpWhat", "&What's This", true},
        {"mHAbout", "&About", true},
        {"mFile", "&File", false},
        {"mFLists", "Pick &Lists", false},
        {"mFConfig", "Con&figure", false},
        {"mWindow", "&Window", false},
        {"mHelp", "&Help", false},
        {"mHHelp", "&Help", false},
        {"mHWhat", "&What's This", false},
    };
    // ASSERT ends the test at the first missing action, since its text cannot be read.
    for (const auto& item : items) {
        QAction* action = item.site ? program.siteAction(item.name) : program.birdAction(item.name);
        ASSERT_TRUE(action) << item.name;
        EXPECT_EQ(action->text(), item.caption) << item.name;
    }
    // Window is an item of the menu bar itself, without a menu of its own.
    for (QMainWindow* window : std::initializer_list<QMainWindow*>{program.site.get(), program.bird()}) {
        // mWindow must sit directly on the menu bar and have no submenu, so choosing it triggers
        // the action at once.
        QAction* windowItem = window->findChild<QAction*>("mWindow");
        EXPECT_TRUE(window->menuBar()->actions().contains(windowItem));
        EXPECT_EQ(windowItem->menu(), nullptr);
    }
}

// One column of the state table for the site window's own controls, the bird window's controls
// that SetAppState switches, and the menus. -1: not changed by that state.
struct StateColumn {
    // Ints use -1 for not changed by this state, 0 for off and 1 for on. Bools are always set by
    // the state.
    ProgramState state;
    bool sitePanel;
    // Enabled state of the site window's four buttons, by index.
    bool siteButtons[4];
    // The bird window as a whole, as its isEnabled reports it.
    int birdWindow;
    int birdPanel;
    // The bird window's four buttons, read apart from the window's own state.
    int birdButtons[4];
    // Groups of site menu items that switch together. They are checked in the same groups in the
    // test below.
    bool newOpen, wizardsPack, closeBirds, listsConfig, reports, window;
    // The bird window's mFLists and mFConfig items.
    int birdMenus;
};

// One column per ProgramState. For example, NoData turns on only site button 0 and leaves the bird
// window as it was. AddEdit turns on site buttons 2 and 3, switches the bird window off, and
// leaves its buttons and menus untouched.
const StateColumn kStates[] = {
    {ProgramState::Closed,
     false,
     {false, false, false, false},
     -1,
     0,
     {0, 0, 0, 0},
     true,
     true,
     false,
     false,
     false,
     true,
     0},
    {ProgramState::NoData,
     false,
     {true, false, false, false},
     -1,
     -1,
     {0, 0, 0, 0},
     false,
     false,
     true,
     true,
     false,
     true,
     1},
    {ProgramState::Data, true, {true, true, true, false}, 1, -1, {1, 1, 1, 0}, false, false, true, true, true, true, 1},
    {ProgramState::AddEdit,
     false,
     {false, false, true, true},
     0,
     -1,
     {-1, -1, -1, -1},
     false,
     false,
     false,
     false,
     false,
     false,
     -1},
};

// Runs the test below once for each column of kStates.
class SetAppStateTable : public ::testing::TestWithParam<StateColumn> {};

TEST_P(SetAppStateTable, SwitchesEveryControlAndMenuOfItsColumn)
{
    const StateColumn& column = GetParam();
    // Each column runs twice, once from all on and once from all off. A -1 entry must then match
    // the starting value both times, which tells "left alone" apart from "set".
    for (bool startOn : {false, true}) {
        Program program;
        // Start from everything on or everything off, so that "not changed" shows.
        program.bird()->setEnabled(startOn);
        program.birdPanel()->setPanelEnabled(startOn);
        for (int i = 0; i < 4; ++i)
            program.bird()->button(i)->setEnabled(startOn);
        // Every action of the bird window is preset, including those the table does not check.
        for (QAction* a : program.bird()->findChildren<QAction*>())
            a->setEnabled(startOn);

        program.site->SetAppState(column.state);
        EXPECT_EQ(program.app->AppState, column.state);

        EXPECT_EQ(panelOn(program.sitePanel()), column.sitePanel);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(program.site->button(i)->isEnabled(), column.siteButtons[i]) << "site button " << i;
        // Maps a table entry to the expected state: -1 gives startOn, 1 gives true and 0 gives
        // false. For NoData's birdWindow of -1 with startOn false, the window must stay off.
        auto expect = [startOn](int wanted) { return wanted < 0 ? startOn : wanted == 1; };
        EXPECT_EQ(program.bird()->isEnabled(), expect(column.birdWindow));
        EXPECT_EQ(program.birdPanel()->panelEnabled(), expect(column.birdPanel));
        // The bird window's own controls, apart from the window as a whole.
        for (int i = 0; i < 4; ++i) {
            // isEnabledTo(bird) is used here because in AddEdit the window itself goes off. That
            // would make isEnabled read false for the buttons even though their own switches stay
            // as started.
            EXPECT_EQ(program.bird()->button(i)->isEnabledTo(program.bird()), expect(column.birdButtons[i]))
                << "bird button " << i;
        }

        for (const char* name : {"mFNew", "mFOpen"})
            EXPECT_EQ(program.siteAction(name)->isEnabled(), column.newOpen) << name;
        for (const char* name : {"mFCopy", "mFMerge", "mFPack"})
            EXPECT_EQ(program.siteAction(name)->isEnabled(), column.wizardsPack) << name;
        for (const char* name : {"mFClose", "mFBirds", "mFImportRecords", "mFUpdateNames"})
            EXPECT_EQ(program.siteAction(name)->isEnabled(), column.closeBirds) << name;
        for (const char* name : {"mFLists", "mFConfig", "mFExchange"})
            EXPECT_EQ(program.siteAction(name)->isEnabled(), column.listsConfig) << name;
        // Exit and Help stay on in every state.
        EXPECT_TRUE(program.siteAction("mFExit")->isEnabled());
        EXPECT_EQ(program.siteAction("mReports")->isEnabled(), column.reports);
        EXPECT_EQ(program.siteAction("mFEbird")->isEnabled(), column.reports);
        EXPECT_EQ(program.siteAction("mWindow")->isEnabled(), column.window);
        EXPECT_TRUE(program.siteAction("mHelp")->isEnabled());
        // Only these two bird menu items follow the table; the rest of the bird menus are not
        // checked here.
        for (const char* name : {"mFLists", "mFConfig"})
            EXPECT_EQ(program.birdAction(name)->isEnabled(), expect(column.birdMenus)) << "bird " << name;
    }
}

// The test name for each column comes from programStateText. gtest needs these names to be unique
// and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(States, SetAppStateTable, ::testing::ValuesIn(kStates),
                         [](const auto& test) { return programStateText(test.param.state).toStdString(); });

// A state is one of the four values of ProgramState: a text that names none of them has no state
// to set, and the program stays in the state it is in.
TEST(SetAppState, AnUnknownStateTextNamesNoStateAndChangesNothing)
{
    // Checks only that the text parser yields no state for an unknown name, and that the program
    // is still in Data with the index panel and Reports on.
    Program program;
    program.site->SetAppState(ProgramState::Data);
    EXPECT_FALSE(programStateFromText(QStringLiteral("SOMETHING")).has_value());
    EXPECT_EQ(program.app->AppState, ProgramState::Data);
    EXPECT_TRUE(program.sitePanel()->panelEnabled());
    EXPECT_TRUE(program.siteAction("mReports")->isEnabled());
}

// Follows from NoData's birdWindow of -1: once AddEdit switches the bird window off, NoData keeps
// it off, and only Data turns it back on.
TEST(SetAppState, NoDataLeavesADisabledBirdWindowDisabled)
{
    Program program;
    program.site->SetAppState(ProgramState::NoData);
    program.site->SetAppState(ProgramState::AddEdit);
    EXPECT_FALSE(program.bird()->isEnabled());
    program.site->SetAppState(ProgramState::NoData);
    EXPECT_FALSE(program.bird()->isEnabled());
    program.site->SetAppState(ProgramState::Data);
    EXPECT_TRUE(program.bird()->isEnabled());
}

// SetBirdState, unlike SetAppState, also switches the site window as a whole. It is called here on
// a freshly started program.
TEST(SetBirdState, SwitchesTheBirdWindowAndTheSiteWindowAsAWhole)
{
    // siteWindow and add use -1 for unchanged; the other fields are always set.
    const struct {
        ProgramState state;
        int siteWindow; // -1 unchanged
        bool panel;
        int add;
        bool edit, del, update, menus;
    } columns[] = {
        {ProgramState::NoData, -1, false, -1, false, false, false, true},
        {ProgramState::Data, 1, true, 1, true, true, false, true},
        {ProgramState::AddEdit, 0, false, 0, false, true, true, false},
    };
    for (const auto& column : columns) {
        for (bool startOn : {false, true}) {
            SCOPED_TRACE(programStateText(column.state).toStdString());
            Program program;
            // Only the two things a state can leave unchanged are preset, so -1 can be told apart
            // from a real setting.
            program.site->setEnabled(startOn);
            program.bird()->button(0)->setEnabled(startOn);
            program.bird()->SetBirdState(column.state);
            auto expect = [startOn](int wanted) { return wanted < 0 ? startOn : wanted == 1; };
            // AppState stays at its start-up value, Closed, whichever bird state is set.
            EXPECT_EQ(program.app->AppState, ProgramState::Closed) << "SetBirdState leaves AppState alone";
            EXPECT_EQ(program.site->isEnabled(), expect(column.siteWindow));
            EXPECT_EQ(program.birdPanel()->panelEnabled(), column.panel);
            EXPECT_EQ(program.bird()->button(0)->isEnabled(), expect(column.add));
            EXPECT_EQ(program.bird()->button(1)->isEnabled(), column.edit);
            EXPECT_EQ(program.bird()->button(2)->isEnabled(), column.del);
            EXPECT_EQ(program.bird()->button(3)->isEnabled(), column.update);
            for (const char* name : {"mFLists", "mFConfig", "mWindow"})
                EXPECT_EQ(program.birdAction(name)->isEnabled(), column.menus) << name;
            // Help is on in every bird state.
            EXPECT_TRUE(program.birdAction("mHelp")->isEnabled());
        }
    }
}

// Worked case: "b" plus 21 a's plus "/data.mdb" is 31 characters. It is shown as "..." followed by
// its last 27 characters, 30 in all. A path of exactly 30 characters is shown whole.
TEST(SiteWindow, ShownNameKeepsThirtyCharactersAndShortensLongerPaths)
{
    const struct {
        QString path;
        QString shown;
    } cases[] = {
        {"/tmp/a.mdb", "/tmp/a.mdb"},
        {QString(20, 'a') + "/data.mdb", QString(20, 'a') + "/data.mdb"},               // 30 characters: whole
        {"b" + QString(21, 'a') + "/data.mdb", "..." + QString(18, 'a') + "/data.mdb"}, // 31
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SiteWindow::shownName(c.path), c.shown) << c.path.toStdString();
        // The shown name never exceeds 30 characters, whatever the input.
        EXPECT_LE(SiteWindow::shownName(c.path).size(), 30);
    }
}

// Each window's Window item shows the other record window again after it was hidden.
TEST(SiteWindow, WindowMenuBringsTheOtherRecordWindowBack)
{
    Program program;
    program.bird()->hide();
    program.siteAction("mWindow")->trigger();
    EXPECT_TRUE(program.bird()->isVisible());
    program.site->hide();
    program.birdAction("mWindow")->trigger();
    EXPECT_TRUE(program.site->isVisible());
}

// An element of a control array ("Text1(3)") has its own text or else that of its array; a name
// that only looks like one is looked up as it is.
TEST(SiteWindow, WhatsThisTextsOfControlArraysFallBackToTheArray)
{
    // The array's own text must exist, since the fallback cases compare against it.
    const QString array = whatsthis::text("Form1", "Text1");
    ASSERT_FALSE(array.isEmpty());
    // Form1's Text1(8) has a text of its own. Names with an empty, non-numeric or unclosed index,
    // no base name, or a space must find no text at all rather than falling back.
    const struct {
        const char* window;
        const char* name;
        const char* sameAs; // the name whose text it has; nullptr: none
    } cases[] = {
        {"Form1", "Text1(3)", "Text1"},    {"Form1", "Text1(12)", "Text1"},         {"Form1", "Text1(8)", "Text1(8)"},
        {"Form4", "Text1(0)", "Text1(0)"}, {"Form4", "Command1(2)", "Command1(2)"}, {"Form1", "tIndex(5)", "tIndex"},
        {"Form1", "Text1()", nullptr},     {"Form1", "Text1(3x)", nullptr},         {"Form1", "Text1(3", nullptr},
        {"Form1", "(3)", nullptr},         {"Form1", "Te xt1(3)", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = whatsthis::text(c.window, c.name);
        // A null sameAs means the name must find no text at all.
        if (!c.sameAs) {
            EXPECT_TRUE(text.isEmpty()) << text.toStdString();
            continue;
        }
        EXPECT_FALSE(text.isEmpty());
        EXPECT_EQ(text, whatsthis::text(c.window, c.sameAs));
    }
    // Confirms Text1(8)'s own text is used rather than the array's.
    EXPECT_NE(whatsthis::text("Form1", "Text1(8)"), array);
}

// Every named control must carry a What's This text longer than 20 characters, and every named
// menu action must carry one that is not empty.
TEST(SiteWindow, EveryControlAndMenuItemOfTheRecordWindowsHasAWhatsThisText)
{
    Program program;
    // Names common to both windows; each window adds its own count of Text1 slots below.
    QStringList names{"frIndex", "cbIndex", "scrIndex", "filIndex", "Frame1"};
    for (int i = 0; i < 4; ++i)
        names << QStringLiteral("Command1(%1)").arg(i);
    for (int r = 0; r < IndexPanel::kRows; ++r)
        names << QStringLiteral("tIndex(%1)").arg(r);
    for (QMainWindow* window : std::initializer_list<QMainWindow*>{program.site.get(), program.bird()}) {
        QStringList all = names;
        const int slots = window == program.site.get() ? SiteWindow::kSlots : BirdWindow::kSlots;
        for (int n = 0; n < slots; ++n)
            all << QStringLiteral("Text1(%1)").arg(n);
        for (const QString& name : all) {
            QWidget* control = window->findChild<QWidget*>(name);
            ASSERT_TRUE(control) << name.toStdString();
            EXPECT_GT(control->whatsThis().size(), 20)
                << window->objectName().toStdString() << " " << name.toStdString();
        }
        // Actions without an object name are skipped; only named ones must have a text.
        for (QAction* action : window->findChildren<QAction*>()) {
            if (!action->objectName().isEmpty()) {
                EXPECT_FALSE(action->whatsThis().isEmpty()) << action->objectName().toStdString();
            }
        }
    }
    // The English name box of the bird window tells about the picker, the date box about dates.
    EXPECT_TRUE(program.bird()->fieldBox(0)->whatsThis().contains("reference list"));
    // Site slot 0's text must mention the mm/dd/yy date form.
    EXPECT_TRUE(program.site->fieldBox(0)->whatsThis().contains("mm/dd/yy"));
}

// The index frame, the Records frame and every slot box must lie inside the central widget and
// never overlap one another.
TEST(SiteWindow, DesignLayoutFitsTheWindowWithoutOverlaps)
{
    Program program;
    for (QMainWindow* window : std::initializer_list<QMainWindow*>{program.site.get(), program.bird()}) {
        QWidget* area = window->centralWidget();
        QList<QWidget*> controls{window->findChild<QWidget*>("frIndex"), window->findChild<QWidget*>("Frame1")};
        const int slots = window == program.site.get() ? SiteWindow::kSlots : BirdWindow::kSlots;
        for (int n = 0; n < slots; ++n)
            controls << window->findChild<QWidget*>(QStringLiteral("Text1(%1)").arg(n));
        for (QWidget* control : controls) {
            // geometry is in the parent's coordinates, while rect starts at 0,0 of the central
            // widget.
            EXPECT_TRUE(area->rect().contains(control->geometry()))
                << window->objectName().toStdString() << " " << control->objectName().toStdString();
            // Every ordered pair is compared, so each overlap is reported from both sides.
            for (QWidget* other : controls) {
                if (other != control) {
                    EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                        << control->objectName().toStdString() << " " << other->objectName().toStdString();
                }
            }
        }
    }
}
