// Twips and the hourglass.

#include "gui/Hourglass.h"
#include "gui/Placement.h"
#include "gui/Twips.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

TEST(Twips, ConvertWithTheLogicalResolution)
{
    // The expected pixels come from the primary screen's logical horizontal resolution, so the
    // cases hold at any scaling: 1440 twips make one inch, int(dpi) pixels, and at 96 dpi 720
    // twips give 48 pixels and -1440 give -96.
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    const struct {
        double twips;
        int pixels;
    } cases[] = {{0, 0}, {1440, int(dpi)}, {720, int(dpi / 2)}, {-1440, -int(dpi)}};
    for (const auto& c : cases)
        EXPECT_EQ(twips::toPixelsX(c.twips), c.pixels) << c.twips;
    // A pixel count comes back as the same pixel count.
    for (int pixels : {0, 1, 7, 413, 1279, -20})
        EXPECT_EQ(twips::toPixelsX(twips::fromPixelsX(pixels)), pixels) << pixels;
    for (int pixels : {0, 1, 7, 300, 1023})
        EXPECT_EQ(twips::toPixelsY(twips::fromPixelsY(pixels)), pixels) << pixels;
    // The four arguments read as left, top, width and height, as the expected values show: 1440
    // and 720 give the corner (dpi, dpi/2), and 2880 and 1440 give the size (2·dpi, dpi).
    const QRect rect = twips::toPixels(1440, 720, 2880, 1440);
    EXPECT_EQ(rect.topLeft(), QPoint(int(dpi), int(dpi / 2)));
    EXPECT_EQ(rect.size(), QSize(int(2 * dpi), int(dpi)));
}

TEST(Hourglass, TogglesInPairsAndSwitchesOffWhateverIsPending)
{
    // The test needs no hourglass at the start; one left on would make each toggle below read the
    // other way.
    ASSERT_FALSE(isHourglass());
    ToggleHourglass();
    EXPECT_TRUE(isHourglass());
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ToggleHourglass();
    EXPECT_FALSE(isHourglass());

    // Two wait cursors go straight onto Qt's override-cursor stack, not through ToggleHourglass,
    // to show that HourglassOff clears each pending one and not just the last.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    HourglassOff();
    EXPECT_FALSE(isHourglass());
}

// The hourglass lets pending events run (the windows paint) at each switch, unless the work holds
// its paints until it is done.
TEST(Hourglass, LetsPendingEventsRunUnlessPaintsWaitForTheEnd)
{
    // The queued call runs only when pending events are processed, so the counter shows whether a
    // switch let them run.
    int ran = 0;
    QMetaObject::invokeMethod(
        qApp, [&ran] { ++ran; }, Qt::QueuedConnection);
    {
        // While this guard lives, neither switch may run pending events, so ran stays 0 through
        // both toggles; after the scope ends, the next toggle runs the queued call exactly once.
        const PaintOnceAfterwards once;
        ToggleHourglass();
        EXPECT_TRUE(isHourglass());
        ToggleHourglass();
        EXPECT_FALSE(isHourglass());
        EXPECT_EQ(ran, 0);
    }
    ToggleHourglass();
    EXPECT_EQ(ran, 1);
    ToggleHourglass();
    EXPECT_FALSE(isHourglass());
}

TEST(Placement, FixedDialogsKeepTheirSizeAndCentreOnTheScreen)
{
    QDialog dialog(nullptr, placement::fixedDialogFlags());
    placement::fixSize(&dialog, 4215, 4830);
    placement::centreOnScreen(&dialog);
    const QSize size(twips::toPixelsX(4215), twips::toPixelsY(4830));
    EXPECT_EQ(dialog.size(), size);
    EXPECT_EQ(dialog.minimumSize(), size);
    EXPECT_EQ(dialog.maximumSize(), size);
    const QRect screen = dialog.screen()->geometry();
    EXPECT_EQ(dialog.x(), (screen.width() - size.width()) / 2);
    EXPECT_EQ(dialog.y(), (screen.height() - size.height()) / 2);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(placement::sizableWindowFlags() & Qt::WindowMaximizeButtonHint);
}
