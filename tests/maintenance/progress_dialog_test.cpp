/*
 * Checks that ProgressDialog opens with its given title and label, is application modal and has no
 * buttons, and turns a fraction into a whole percent on a fixed 0 to 100 range. It also checks
 * that close and Escape leave it open. A second test checks that nested Running guards keep
 * workRunning true until the outermost guard ends.
 */
#include "maintenance/ProgressDialog.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

TEST(ProgressDialog, ShowsWholePercentsAndCannotBeClosedWhileTheWorkRuns)
{
    ProgressDialog box(QStringLiteral("DB Import Wizard"), QStringLiteral("Importing the records of a.mdb into b.mdb."),
                       nullptr);
    EXPECT_EQ(box.objectName(), QStringLiteral("dlgProgress"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("DB Import Wizard"));
    EXPECT_EQ(box.labelText(), QStringLiteral("Importing the records of a.mdb into b.mdb."));
    EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(box.findChildren<QPushButton*>().isEmpty()); // nothing to stop the work half-way
    EXPECT_EQ(box.minimum(), 0);
    EXPECT_EQ(box.maximum(), 100);

    box.show();
    // 0.426 gives 42 and 0.999 gives 99, so the percent is cut down rather than rounded, and 1.7
    // stops at the maximum of 100.
    for (const auto& [fraction, percent] : {std::pair{0.0, 0}, {0.426, 42}, {0.999, 99}, {1.0, 100}, {1.7, 100}}) {
        box.showFraction(fraction);
        EXPECT_EQ(box.value(), percent) << fraction;
    }

    box.close();
    EXPECT_TRUE(box.isVisible());
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_TRUE(box.isVisible());
    EXPECT_FALSE(box.wasCanceled());
}

TEST(ProgressDialog, RunningMarksTheWorkForItsLifetime)
{
    EXPECT_FALSE(ProgressDialog::workRunning());
    {
        ProgressDialog::Running outer;
        {
            ProgressDialog::Running inner;
            EXPECT_TRUE(ProgressDialog::workRunning());
        }
        EXPECT_TRUE(ProgressDialog::workRunning());
    }
    EXPECT_FALSE(ProgressDialog::workRunning());
}
