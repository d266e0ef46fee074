// The Configure dialogs Form2 and Form6: what Load shows, what OK stores and applies and in which
// order, what Cancel and the close box leave, and the input OK refuses.

#include "ConfigTestKit.h"

#include "config/ConfigureDialog.h"
#include "gui/Twips.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

using namespace configtest;
using config::ConfigureDialog;
using config::Side;

namespace {

class ConfigureDialogTest : public ConfigTest {
protected:
    // Opens the Configure dialog of `side` on `window` and lets `act` work on it.
    void configure(FakeWindow& window, Side side, std::function<void(ConfigureDialog*)> act)
    {
        // The handler is registered before showConfigure opens the dialog, so it gets the modal
        // dialog to act on; each test's act ends with OK, Cancel or the close box, which ends the
        // dialog and lets showConfigure return.
        whenModal<ConfigureDialog>(std::move(act));
        config::showConfigure(app, window, side, nullptr);
    }
};

} // namespace

TEST_F(ConfigureDialogTest, LoadShowsTheStoredSettingsWithTheFixedRowsHidden)
{
    // One row per dialog: `rows` is its slot count, `heightTwips` its fixed height, and
    // `hiddenWidths` and `hiddenPicks` the slots whose width or pick box is not shown (the site
    // date slot has no width box; neither the site date and notes slots nor the bird slots 0, 1
    // and 5 have a pick box).
    struct Case {
        Side side;
        const char* name;
        int rows;
        int heightTwips;
        QStringList labels;
        QStringList widths;
        QList<int> hiddenWidths;
        QList<int> hiddenPicks;
    } cases[] = {
        {Side::Site,
         "Form2",
         9,
         4830,
         {"Date", "f1-1", "f1-2", "f1-3", "f1-4", "f1-5", "f1-6", "f1-7", "f1-8"},
         {"8", "23", "23", "23", "23", "23", "23", "23", "23"},
         {0},
         {0, 8}},
        {Side::Bird,
         "Form6",
         6,
         3930,
         {"English", "Latin", "f4-2", "f4-3", "Number", "f4-5"},
         {"24", "24", "24", "24", "24", "24"},
         {},
         {0, 1, 5}},
    };
    // A stored flag other than "-1" that reads as true, and a lock that reads as unlocked.
    store("f1-2pick", "True");
    store("f4-lock", "0");
    // Both stores hold for both cases: only site slot 2 reads as picked, the site lock keeps its
    // default of checked, and the bird lock reads as unchecked.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindow window(app, c.side);
        configure(window, c.side, [&](ConfigureDialog* dialog) {
            EXPECT_EQ(dialog->objectName(), c.name);
            EXPECT_EQ(dialog->windowTitle(), "Configure");
            // Both sizes come from twips (4215 wide, 4830 or 3930 high); equal minimum and maximum
            // sizes mean the dialog cannot be resized.
            EXPECT_EQ(dialog->size(), QSize(twips::toPixelsX(4215), twips::toPixelsY(c.heightTwips)));
            EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            // Centred on the primary screen, with one pixel allowed for the halving of an odd
            // difference.
            EXPECT_LE(std::abs(dialog->x() - (screen.width() - dialog->width()) / 2), 1);
            EXPECT_LE(std::abs(dialog->y() - (screen.height() - dialog->height()) / 2), 1);
            EXPECT_EQ(dialog->lockBox()->text(), "Lock the Controls");
            EXPECT_EQ(dialog->lockBox()->isChecked(), c.side == Side::Site);
            EXPECT_EQ(dialog->okButton()->text(), "&OK");
            EXPECT_EQ(dialog->cancelButton()->text(), "&Cancel");
            // The label boxes are named Text1(0) to Text1(rows - 1), and none exists past the last
            // slot, so each dialog builds exactly its own number of slots.
            EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("Text1(%1)").arg(c.rows - 1)),
                      dialog->labelBox(c.rows - 1));
            EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("Text1(%1)").arg(c.rows)), nullptr);
            for (int n = 0; n < c.rows; ++n) {
                SCOPED_TRACE(n);
                EXPECT_EQ(dialog->labelBox(n)->text(), c.labels[n]);
                EXPECT_TRUE(dialog->visibleBox(n)->isChecked());
                EXPECT_EQ(dialog->widthBox(n)->text(), c.widths[n]);
                EXPECT_EQ(dialog->widthBox(n)->isVisible(), !c.hiddenWidths.contains(n));
                EXPECT_EQ(dialog->pickBox(n)->isVisible(), !c.hiddenPicks.contains(n));
                EXPECT_EQ(dialog->pickBox(n)->isChecked(), c.side == Side::Site && n == 2);
            }
            // Cancel closes the dialog so that the next case opens a new one on the same stored
            // values.
            dialog->cancelButton()->click();
        });
    }
}

TEST_F(ConfigureDialogTest, OkStoresEachSlotAndAppliesItBeforeTheNext)
{
    FakeWindow window(app, Side::Site);
    // What the store and the chooser hold as each slot is applied.
    QStringList seen;
    // Runs inside each applySlot(n) and records what is stored at that moment: slot n's own keys,
    // the name of slot n + 1 and the chooser's entry count. This shows that slot n is stored
    // before it is applied and slot n + 1 only afterwards.
    window.onApply = [&](int n) {
        const QString next = QStringLiteral("f1-%1name").arg(n + 1);
        seen << QStringLiteral("%1 lock=%2 name=%3 visible=%4 width=%5 pick=%6 next=%7 chooser=%8")
                    .arg(n)
                    .arg(stored("f1-lock"), stored(QStringLiteral("f1-%1name").arg(n)),
                         stored(QStringLiteral("f1-%1visible").arg(n)), stored(QStringLiteral("f1-%1width").arg(n)),
                         stored(QStringLiteral("f1-%1pick").arg(n)), stored(next),
                         QString::number(window.indexPanel()->chooser()->count()));
    };
    configure(window, Side::Site, [](ConfigureDialog* dialog) {
        dialog->lockBox()->setChecked(false);
        dialog->visibleBox(0)->setChecked(false);
        // The label keeps its surrounding spaces as typed, while the width " 12 " is stored as 12;
        // a checked box is stored as "-1" and an unchecked one as "0".
        dialog->labelBox(1)->setText(QStringLiteral("  Place  "));
        dialog->widthBox(1)->setText(QStringLiteral(" 12 "));
        dialog->pickBox(1)->setChecked(true);
        dialog->visibleBox(2)->setChecked(false);
        // A width of 0 is accepted and stored.
        dialog->widthBox(3)->setText(QStringLiteral("0"));
        dialog->labelBox(8)->setText(QStringLiteral("Notes"));
        dialog->okButton()->click();
    });
    EXPECT_EQ(window.applied, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_EQ(seen.size(), 9);
    // At slot 0, f1-1name still holds "f1-1", not "  Place  ", so slot 1 has not been stored yet;
    // the chooser is empty because the hidden slot 0 adds no entry.
    EXPECT_EQ(seen[0], "0 lock=0 name=Date visible=0 width=8 pick=0 next=f1-1 chooser=0");
    // The count of 1 at slot 1 shows that a visible slot's chooser entry is added before that slot
    // is applied.
    EXPECT_EQ(seen[1], "1 lock=0 name=  Place   visible=-1 width=12 pick=-1 next=f1-2 chooser=1");
    EXPECT_EQ(seen[2], "2 lock=0 name=f1-2 visible=0 width=23 pick=0 next=f1-3 chooser=1");
    EXPECT_EQ(seen[3], "3 lock=0 name=f1-3 visible=-1 width=0 pick=0 next=f1-4 chooser=2");
    // "next" is empty because no key follows the last slot: stored() returns a null text for
    // f1-9name. The count of 7 is the visible slots 1 and 3 to 8.
    EXPECT_EQ(seen[8], "8 lock=0 name=Notes visible=-1 width=23 pick=0 next= chooser=7");

    // Every visible slot is offered, the notes slot included; the first is chosen and listed.
    EXPECT_EQ(window.chooserEntries(),
              (QStringList{"  Place  =1", "f1-3=3", "f1-4=4", "f1-5=5", "f1-6=6", "f1-7=7", "Notes=8"}));
    // Each entry carries its slot number as item data and lists the field "f" plus that number, so
    // the first entry, slot 1, lists f1; choosing it reloads the index, which fills the site
    // record set.
    EXPECT_EQ(window.indexPanel()->chooser()->currentIndex(), 0);
    EXPECT_EQ(window.indexPanel()->chosenField(), "f1");
    EXPECT_TRUE(app.SiteRs);
    // Nothing beyond the keys of the dialog was added.
    EXPECT_EQ(data.file.count("VARS"), 120);
}

TEST_F(ConfigureDialogTest, OkWritesFlagsAsNumbersAndKeepsWhatTheHiddenControlsCarry)
{
    // Values another program might have left: flags as words, a lock of 7, pick flags on slots
    // whose pick box the dialog does not show.
    store("f1-lock", "7");
    store("f1-4visible", "True");
    store("f1-4pick", "1");
    store("f1-0pick", "-1");
    store("f1-8pick", "-1");
    store("f4-0pick", "-1");
    store("f4-5pick", "-1");
    store("f4-lock", "0");
    FakeWindow site(app, Side::Site);
    configure(site, Side::Site, [](ConfigureDialog* dialog) { dialog->okButton()->click(); });
    FakeWindow bird(app, Side::Bird);
    configure(bird, Side::Bird, [](ConfigureDialog* dialog) { dialog->okButton()->click(); });

    // The lock of 7 reads as checked and comes back as "1", while flags written as words or as 1
    // come back as "-1".
    EXPECT_EQ(stored("f1-lock"), "1");
    EXPECT_EQ(stored("f1-4visible"), "-1");
    EXPECT_EQ(stored("f1-4pick"), "-1");
    // Values behind hidden controls are written back unchanged: slot 0's width, and the pick flags
    // of slots whose pick box is hidden.
    EXPECT_EQ(stored("f1-0width"), "8");
    EXPECT_EQ(stored("f1-0pick"), "-1");
    EXPECT_EQ(stored("f1-8pick"), "-1");
    EXPECT_EQ(stored("f4-lock"), "0");
    EXPECT_EQ(stored("f4-0pick"), "-1");
    // The bird slot 1 pick flag keeps its default "0" because its pick box is hidden and no store
    // changed it.
    EXPECT_EQ(stored("f4-1pick"), "0");
    EXPECT_EQ(stored("f4-5pick"), "-1");
    EXPECT_EQ(bird.applied, (QList<int>{0, 1, 2, 3, 4, 5}));
    // Every bird slot is visible by default, so each gets an entry whose item data is its slot
    // number.
    EXPECT_EQ(bird.chooserEntries(), (QStringList{"English=0", "Latin=1", "f4-2=2", "f4-3=3", "Number=4", "f4-5=5"}));
}

TEST_F(ConfigureDialogTest, CancelAndTheCloseBoxStoreNothing)
{
    const auto before = allRows();
    // The same changes are dropped by Cancel (false) and by the close box (true).
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox);
        FakeWindow window(app, Side::Bird);
        configure(window, Side::Bird, [closeBox](ConfigureDialog* dialog) {
            dialog->lockBox()->setChecked(false);
            dialog->labelBox(2)->setText(QStringLiteral("Sex"));
            dialog->visibleBox(3)->setChecked(false);
            dialog->widthBox(4)->setText(QStringLiteral("5"));
            dialog->pickBox(2)->setChecked(true);
            if (closeBox)
                dialog->close();
            else
                dialog->cancelButton()->click();
        });
        EXPECT_EQ(allRows(), before);
        EXPECT_TRUE(window.applied.isEmpty());
        // The chooser still holds only the entry that FakeWindow's constructor added, so the
        // chooser was not rebuilt.
        EXPECT_EQ(window.chooserEntries(), QStringList{"before=99"});
    }
    // Opened again, the dialog shows the stored values.
    FakeWindow window(app, Side::Bird);
    configure(window, Side::Bird, [](ConfigureDialog* dialog) {
        // With the default bird settings left in place, the lock box reads as checked, unlike in
        // the first test, which stored "0".
        EXPECT_TRUE(dialog->lockBox()->isChecked());
        EXPECT_EQ(dialog->labelBox(2)->text(), "f4-2");
        EXPECT_TRUE(dialog->visibleBox(3)->isChecked());
        EXPECT_EQ(dialog->widthBox(4)->text(), "24");
        EXPECT_FALSE(dialog->pickBox(2)->isChecked());
        dialog->cancelButton()->click();
    });
}

TEST_F(ConfigureDialogTest, OkRefusesWhatCannotBeStoredOrShownAndWritesNothing)
{
    // `focus` is the object name of the box that should hold the focus after the refusal: Text1(n)
    // for a label, Text2(n) for a width and Check1(n) for a visibility box.
    struct Case {
        const char* what;
        Side side;
        std::function<void(ConfigureDialog*)> change;
        const char* message;
        const char* focus;
    } cases[] = {
        {"a label of 41 characters", Side::Site,
         [](ConfigureDialog* d) { d->labelBox(3)->setText(QString(41, QLatin1Char('x'))); },
         "The label of field f3 is 41 characters long; a label can have at most 40 characters.", "Text1(3)"},
        {"an empty width", Side::Site, [](ConfigureDialog* d) { d->widthBox(2)->setText(QStringLiteral("  ")); },
         "The width of field f2 is empty. Enter a whole number of characters from 0 to 1000.", "Text2(2)"},
        {"a width that is no number", Side::Bird,
         [](ConfigureDialog* d) { d->widthBox(4)->setText(QStringLiteral("wide")); },
         "The width of field f4, \"wide\", is not a whole number of characters from 0 to 1000.", "Text2(4)"},
        {"a width below 0", Side::Site, [](ConfigureDialog* d) { d->widthBox(7)->setText(QStringLiteral("-1")); },
         "The width of field f7, \"-1\", is not a whole number of characters from 0 to 1000.", "Text2(7)"},
        {"a width with decimals", Side::Bird,
         [](ConfigureDialog* d) { d->widthBox(0)->setText(QStringLiteral("2.5")); },
         "The width of field f0, \"2.5\", is not a whole number of characters from 0 to 1000.", "Text2(0)"},
        {"a width too long for the store", Side::Site,
         [](ConfigureDialog* d) { d->widthBox(5)->setText(QString(45, QLatin1Char('9'))); },
         "The width of field f5, \"9999999999999999999999999999999999999999\", is not a whole number of characters "
         "from 0 to 1000.",
         "Text2(5)"},
        {"every listed site field hidden", Side::Site,
         [](ConfigureDialog* d) {
             // Slots 0 to 7 are the site fields the index can list; the notes slot 8 stays visible
             // and still does not satisfy the rule.
             for (int n = 0; n <= 7; ++n)
                 d->visibleBox(n)->setChecked(false);
         },
         "At least one of the fields f0 to f7 must stay visible, so that the index has a field to list.", "Check1(0)"},
        {"every listed bird field hidden", Side::Bird,
         [](ConfigureDialog* d) {
             // On the bird side the rule counts slots 0 to 4 only, so slot 5 staying visible does
             // not help.
             for (int n = 0; n <= 4; ++n)
                 d->visibleBox(n)->setChecked(false);
         },
         "At least one of the fields f0 to f4 must stay visible, so that the index has a field to list.", "Check1(0)"},
    };
    const auto before = allRows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeWindow window(app, c.side);
        auto box = std::make_shared<BoxSeen>();
        QString focus;
        bool stillOpen = false;
        // The lock and label changes are valid, so the refusal must still write nothing at all,
        // not even the changes that could be stored.
        configure(window, c.side, [&](ConfigureDialog* dialog) {
            // Other changes that OK would store when it could.
            dialog->lockBox()->setChecked(false);
            dialog->labelBox(1)->setText(QStringLiteral("Changed"));
            c.change(dialog);
            // The box answer is set up before OK, and the returned BoxSeen records the box's title
            // and text once it has been shown.
            box = answerMessageBox();
            dialog->okButton()->click();
            // The refusal leaves the dialog open; the test reads the focus and then closes the
            // dialog with Cancel.
            stillOpen = dialog->isVisible();
            focus = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
            dialog->cancelButton()->click();
        });
        EXPECT_TRUE(box->shown);
        EXPECT_EQ(box->title, "Data Error");
        EXPECT_EQ(box->text, c.message);
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(focus, c.focus);
        EXPECT_EQ(allRows(), before);
        EXPECT_TRUE(window.applied.isEmpty());
    }
}

TEST_F(ConfigureDialogTest, OkTakesTheLimitsThatCanBeStored)
{
    FakeWindow window(app, Side::Site);
    // 40 characters, some of them outside the basic plane, and the smallest and largest widths;
    // only the notes slot left visible beside one listed field.
    const QString label = QString(30, QLatin1Char('a')) + QString::fromUtf8("\xF0\x9F\x90\xA6").repeated(10);
    configure(window, Side::Site, [&](ConfigureDialog* dialog) {
        dialog->labelBox(6)->setText(label);
        dialog->widthBox(6)->setText(QStringLiteral("1000"));
        dialog->widthBox(7)->setText(QStringLiteral("0"));
        // Slots 0 to 5 and 7 are hidden, leaving only slot 6 among the listed fields, plus the
        // notes slot 8.
        for (int n = 0; n <= 5; ++n)
            dialog->visibleBox(n)->setChecked(false);
        dialog->visibleBox(7)->setChecked(false);
        dialog->okButton()->click();
    });
    EXPECT_EQ(stored("f1-6name"), label);
    EXPECT_EQ(stored("f1-6width"), "1000");
    EXPECT_EQ(stored("f1-7width"), "0");
    EXPECT_EQ(window.chooserEntries(), (QStringList{label + "=6", "f1-8=8"}));
    // The first entry, slot 6, is the one chosen, so the rows list f6.
    EXPECT_EQ(window.indexPanel()->chosenField(), "f6");
}
