// The Configure dialogs on the real record windows: OK changes the labels, the shown and hidden
// boxes, the box widths and the field chooser of the window at once.

#include "records/WindowTestKit.h"

#include "config/ConfigCommands.h"
#include "config/ConfigurableWindow.h"
#include "config/ConfigureDialog.h"
#include "records/SlotLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using config::ConfigureDialog;
using config::Side;
using windowtest::Program;
using windowtest::whenModal;

namespace {

// Reaches a record window through the members it already has.
template <typename Window>
class Configurable : public config::ConfigurableWindow {
public:
    // The adaptor holds the window pointer without owning it and forwards both calls to the
    // window's own members.
    explicit Configurable(Window* window) : m_window(window) {}
    void applySlot(int n) override { m_window->applySlot(n); }
    IndexPanel* indexPanel() const override { return m_window->indexPanel(); }

private:
    Window* m_window;
};

// The chooser's entry texts in order, without their item data.
QStringList chooserTexts(IndexPanel* panel)
{
    QStringList texts;
    for (int i = 0; i < panel->chooser()->count(); ++i)
        texts << panel->chooser()->itemText(i);
    return texts;
}

} // namespace

TEST(ConfigureWindows, OkShowsTheNewLayoutInBothRecordWindowsAtOnce)
{
    Program program;
    program.openQuietly(program.files.path());
    SiteWindow* site = program.site.get();
    BirdWindow* bird = program.bird();
    // The expected widths are computed with the site window's central widget font; the bird boxes
    // are checked against the same font.
    const QFont measure = site->centralWidget()->font();

    Configurable<SiteWindow> siteSide(site);
    whenModal<ConfigureDialog>([](ConfigureDialog* dialog) {
        dialog->labelBox(0)->setText(QStringLiteral("When"));
        dialog->labelBox(2)->setText(QStringLiteral(" Weather "));
        dialog->widthBox(2)->setText(QStringLiteral("5"));
        dialog->visibleBox(3)->setChecked(false);
        dialog->widthBox(4)->setText(QStringLiteral("0"));
        dialog->labelBox(8)->setText(QStringLiteral("Notes"));
        dialog->okButton()->click();
    });
    config::showConfigure(*program.app, siteSide, Side::Site, site);

    EXPECT_EQ(site->label(0)->text(), "When");
    EXPECT_EQ(site->label(2)->text(), " Weather ");
    EXPECT_FALSE(site->label(3)->isVisible());
    EXPECT_FALSE(site->fieldBox(3)->isVisible());
    EXPECT_TRUE(site->fieldBox(2)->isVisible());
    EXPECT_EQ(site->fieldBox(2)->width(), slotlayout::boxWidth(measure, 5));
    EXPECT_EQ(site->fieldBox(4)->width(), slotlayout::boxWidth(measure, 0));
    // Slot 1 was not touched and keeps its default width of 23.
    EXPECT_EQ(site->fieldBox(1)->width(), slotlayout::boxWidth(measure, 23));
    // The hidden slot 3 has no entry, while the notes slot 8 is offered under its new label.
    EXPECT_EQ(chooserTexts(site->indexPanel()),
              (QStringList{"When", "f1-1", " Weather ", "f1-4", "f1-5", "f1-6", "f1-7", "Notes"}));
    // Slot 0 stays visible, so its field f0 is the one listed.
    EXPECT_EQ(site->indexPanel()->chosenField(), "f0");
    // Reconfiguring leaves the program state at NoData.
    EXPECT_EQ(program.app->AppState, ProgramState::NoData);

    Configurable<BirdWindow> birdSide(bird);
    whenModal<ConfigureDialog>([](ConfigureDialog* dialog) {
        EXPECT_EQ(dialog->objectName(), "Form6");
        dialog->visibleBox(0)->setChecked(false);
        dialog->labelBox(3)->setText(QStringLiteral("Age"));
        dialog->widthBox(3)->setText(QStringLiteral("10"));
        dialog->okButton()->click();
    });
    config::showConfigure(*program.app, birdSide, Side::Bird, bird);

    // Hiding bird slot 0 removes the English entry, so the first entry is slot 1 and f1 becomes
    // the listed field.
    EXPECT_FALSE(bird->label(0)->isVisible());
    EXPECT_FALSE(bird->fieldBox(0)->isVisible());
    EXPECT_EQ(bird->label(3)->text(), "Age");
    EXPECT_EQ(bird->fieldBox(3)->width(), slotlayout::boxWidth(measure, 10));
    EXPECT_EQ(chooserTexts(bird->indexPanel()), (QStringList{"Latin", "f4-2", "Age", "Number", "f4-5"}));
    EXPECT_EQ(bird->indexPanel()->chosenField(), "f1");

    // The data file opens again with the same layout.
    program.siteAction("mFClose")->trigger();
    // After closing and reopening, the layout comes back from the settings that OK stored in the
    // data file.
    program.openQuietly(program.files.path());
    EXPECT_EQ(site->label(2)->text(), " Weather ");
    EXPECT_FALSE(site->fieldBox(3)->isVisible());
    EXPECT_EQ(site->fieldBox(2)->width(), slotlayout::boxWidth(measure, 5));
    EXPECT_FALSE(bird->fieldBox(0)->isVisible());
}
