// The keyboard in the record windows and the query windows: menu letters that never clash, the
// focus back where it was after a message box, and index rows that hold the focus.

#include "WindowTestKit.h"

#include "gui/RecentFiles.h"
#include "query/ReportWindow.h"
#include "query/SqlEditor.h"

#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

using namespace windowtest;

namespace {

// The letter after a single "&" of a caption, in small letters; none without one.
QChar mnemonicOf(const QString& caption)
{
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            continue;
        if (caption.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption.at(i + 1).toLower();
    }
    return {};
}

// "mFile: x in E&xchange Fields... and E&xit" for each letter two items of one menu (or of the
// menu bar) share; items without a letter or hidden ones are left out.
QStringList clashesIn(const QString& menuName, const QList<QAction*>& actions)
{
    QMap<QChar, QString> seen;
    QStringList clashes;
    for (const QAction* action : actions) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        const QChar letter = mnemonicOf(action->text());
        if (letter.isNull())
            continue;
        if (seen.contains(letter))
            clashes << QStringLiteral("%1: %2 in %3 and %4").arg(menuName, letter, seen[letter], action->text());
        else
            seen.insert(letter, action->text());
    }
    return clashes;
}

// Every clash in the menu bar and the menus of `window`.
QStringList clashesOf(QWidget* window)
{
    QStringList clashes;
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        clashes << clashesIn(window->objectName() + QStringLiteral(" menu bar"), bar->actions());
    for (QMenu* menu : window->findChildren<QMenu*>())
        clashes << clashesIn(window->objectName() + QLatin1Char(' ') + menu->title(), menu->actions());
    return clashes;
}

// Waits until `window` is the active window and `widget` has the focus.
bool focusIsIn(QWidget* window, QWidget* widget)
{
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == window && widget->hasFocus(); }, 2000);
}

} // namespace

TEST(MenuLetters, NoMenuOfAnyWindowHasALetterTwice)
{
    // Four data files in the recent list, so that their items are in the File menu too.
    QFile::remove(RecentFiles().storePath());
    Program program;
    program.files.exec(QStringLiteral("insert into SITLOG (f0) values ('05/01/97')"));
    for (const char* name : {"a.mdb", "b.mdb", "c.mdb"})
        RecentFiles().add(program.files.filePath(QLatin1String(name)));
    program.openQuietly(program.files.path());
    program.siteAction("mFClose")->trigger();
    ASSERT_TRUE(program.siteAction("mFRecent(3)")->isVisible());
    program.openQuietly(program.files.path());

    EXPECT_EQ(clashesOf(program.site.get()), QStringList());
    EXPECT_EQ(clashesOf(program.bird()), QStringList());
    query::SqlEditor editor(*program.app, program.site.get());
    EXPECT_EQ(clashesOf(&editor), QStringList());
    query::ReportWindow report(*program.app, program.site.get());
    EXPECT_EQ(clashesOf(&report), QStringList());

    // Exit keeps its x wherever it stands.
    EXPECT_EQ(program.siteAction("mFExit")->text(), "E&xit");
    EXPECT_EQ(editor.findChild<QAction*>("mFExit")->text(), "E&xit");
    EXPECT_EQ(report.findChild<QAction*>("mFExit")->text(), "E&xit");
}

TEST(MenuLetters, TheCheckFindsAClash)
{
    QMenu menu;
    menu.setObjectName("mFile");
    menu.addAction("E&xchange Fields...");
    menu.addAction("Fish && &Chips");
    menu.addSeparator();
    menu.addAction("E&xit");
    EXPECT_EQ(clashesIn("mFile", menu.actions()), QStringList{"mFile: x in E&xchange Fields... and E&xit"});
}

TEST(FocusAfterABox, ReturnsToTheWindowAndControlThatHadIt)
{
    Program program;
    program.files.exec(QStringLiteral("insert into SITLOG (f0) values ('05/01/97');"
                                      "insert into BIRDS (LINK, f0) values (1, 'Robin')"));
    program.openQuietly(program.files.path());
    ASSERT_EQ(program.app->AppState, ProgramState::Data);

    // The site window at work, the focus in its search box: a box about its pick lists.
    QLineEdit* siteSearch = program.sitePanel()->searchBox();
    program.site->activateWindow();
    siteSearch->setFocus();
    ASSERT_TRUE(focusIsIn(program.site.get(), siteSearch));
    auto box = answerMessageBox();
    program.siteAction("mFLists")->trigger();
    EXPECT_EQ(box->text, "Nothing configured for pick lists");
    EXPECT_TRUE(focusIsIn(program.site.get(), siteSearch));

    // The bird window at work: its own box leaves the keyboard there, not in the site window.
    QLineEdit* birdSearch = program.birdPanel()->searchBox();
    program.bird()->activateWindow();
    birdSearch->setFocus();
    ASSERT_TRUE(focusIsIn(program.bird(), birdSearch));
    box = answerMessageBox();
    program.birdAction("mFLists")->trigger();
    EXPECT_TRUE(box->shown);
    EXPECT_TRUE(focusIsIn(program.bird(), birdSearch));
}

TEST(IndexRows, TakeTheFocusAndMoveThroughTheListWithTheArrowKeys)
{
    Program program;
    QStringList statements;
    for (int i = 1; i <= 8; ++i)
        statements << QStringLiteral("insert into SITLOG (f0) values ('01/%1/97')").arg(i, 2, 10, QLatin1Char('0'));
    program.files.exec(statements.join(';'));
    program.openQuietly(program.files.path());
    IndexPanel* panel = program.sitePanel();

    // The current record, the last, is in the bottom row: that row is the one Tab stops at.
    ASSERT_EQ(invertedRows(panel), QList<int>{5});
    for (int r = 0; r < IndexPanel::kRows; ++r)
        EXPECT_EQ(panel->row(r)->focusPolicy(), r == 5 ? Qt::StrongFocus : Qt::ClickFocus) << r;
    program.site->activateWindow();
    panel->row(5)->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(focusIsIn(program.site.get(), panel->row(5)));

    // Up from the row: the record before is current, and the focus goes with it.
    QTest::keyClick(panel->row(5), Qt::Key_Up);
    EXPECT_EQ(invertedRows(panel), QList<int>{4});
    EXPECT_EQ(program.site->fieldText(0), "01/07/97");
    EXPECT_TRUE(panel->row(4)->hasFocus());
    EXPECT_EQ(panel->row(4)->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(panel->row(5)->focusPolicy(), Qt::ClickFocus);

    // Home, then Down: the second record.
    QTest::keyClick(panel->row(4), Qt::Key_Home);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(program.site->fieldText(0), "01/02/97");
    ASSERT_EQ(invertedRows(panel).size(), 1);
    EXPECT_TRUE(panel->row(invertedRows(panel).constFirst())->hasFocus());
}
