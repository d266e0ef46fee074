// The styles the program sets on single controls: a text box drawn from a kept picture of its
// panel looks as the desktop's style draws it, in every state it is shown in; a frame's border is
// the same in every size.

#include "gui/FrameStyle.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleFactory>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// The largest difference of any colour channel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b)
{
    const QImage first = a.convertToFormat(QImage::Format_ARGB32);
    const QImage second = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb p = first.pixel(x, y);
            const QRgb q = second.pixel(x, y);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q), qAlpha(p) - qAlpha(q)})
                largest = std::max(largest, std::abs(d));
        }
    }
    return largest;
}

} // namespace

TEST(BoxStyle, ABoxLooksAsTheDesktopStyleDrawsItInEveryState)
{
    const struct {
        const char* name;
        bool enabled;
        bool readOnly;
        bool focused;
        QSize size;
    } cases[] = {
        {"editable", true, false, false, {156, 21}},
        {"read-only", true, true, false, {156, 21}},
        {"disabled", false, true, false, {156, 21}},
        {"focused", true, false, true, {156, 21}},
        {"other size", true, false, false, {60, 30}},
        // A wide panel is a narrow one's ends with the middle repeated: around the narrowest, and wide.
        {"17 wide", true, false, false, {17, 21}},
        {"18 wide", true, true, false, {18, 21}},
        {"19 wide", false, true, false, {19, 21}},
        {"wide focused", true, false, true, {300, 21}},
        {"wide disabled", false, true, false, {300, 25}},
    };
    QWidget window;
    auto* plain = new QLineEdit(&window);
    auto* styled = new QLineEdit(&window);
    styleBox(styled);
    window.resize(400, 100);
    window.show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drawn twice: the first paint makes the picture, the second is copied from it.
        for (int paint = 0; paint < 2; ++paint) {
            SCOPED_TRACE(paint);
            for (QLineEdit* box : {plain, styled}) {
                box->resize(c.size);
                box->setEnabled(c.enabled);
                box->setReadOnly(c.readOnly);
                box->setText(QStringLiteral("Lighthouse Point"));
                if (c.focused) {
                    window.activateWindow();
                    box->setFocus();
                }
            }
            // The focus frame is drawn for the box that has the focus; each is grabbed while it has it.
            if (c.focused)
                plain->setFocus();
            const QImage expected = plain->grab().toImage();
            if (c.focused)
                styled->setFocus();
            const QImage drawn = styled->grab().toImage();
            ASSERT_EQ(drawn.size(), expected.size());
            EXPECT_LE(largestDifference(drawn, expected), 2);
        }
    }
    // Cleared pictures are drawn again.
    QPixmapCache::clear();
    EXPECT_LE(largestDifference(styled->grab().toImage(), plain->grab().toImage()), 2);
}

// A frame's border is an antialiased rounded line around the frame, below the middle of its caption
// line, in a darker shade of the window colour; its corners are copied from a kept picture, whose
// blended pixels may round one step apart from drawing them in place.
TEST(FrameStyle, AFramesBorderIsTheRoundedLineInEverySize)
{
    const struct {
        QSize size;
        QColor window;
    } cases[] = {
        {{200, 150}, QColor(239, 239, 239)}, {{31, 17}, QColor(239, 239, 239)}, {{9, 30}, QColor(239, 239, 239)},
        {{8, 8}, QColor(239, 239, 239)},     {{120, 60}, QColor(40, 90, 160)},  {{121, 61}, QColor(40, 90, 160)},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            SCOPED_TRACE(
                QStringLiteral("%1x%2 round %3").arg(c.size.width()).arg(c.size.height()).arg(round).toStdString());
            QGroupBox frame;
            styleFrame(&frame);
            QPalette palette = frame.palette();
            palette.setColor(QPalette::Window, c.window);
            frame.setPalette(palette);
            frame.resize(c.size);
            const QImage drawn = frame.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);

            QImage expected(c.size, QImage::Format_ARGB32_Premultiplied);
            expected.fill(c.window);
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(c.window.darker(140), 1));
            const QRect border = QRect(QPoint(0, 0), c.size).adjusted(0, frame.fontMetrics().height() / 2, 0, 0);
            painter.drawRoundedRect(QRectF(border).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
            painter.end();
            ASSERT_EQ(drawn.size(), expected.size());
            // The corners' blended pixels may round one step apart; everything else is the same.
            EXPECT_LE(largestDifference(drawn, expected), 1);
            QImage straight = drawn;
            QImage straightExpected = expected;
            for (QImage* image : {&straight, &straightExpected}) {
                QPainter blank(image);
                for (const QPoint corner : {border.topLeft(), border.topRight() - QPoint(3, 0),
                                            border.bottomLeft() - QPoint(0, 3), border.bottomRight() - QPoint(3, 3)})
                    blank.fillRect(QRect(corner, QSize(4, 4)), Qt::black);
            }
            EXPECT_EQ(largestDifference(straight, straightExpected), 0);
        }
        QPixmapCache::clear();
    }
}

// The application's style is the desktop's, with the extension button of a menu bar given its icon
// when the icon is first drawn: it is then the desktop style's own.
TEST(ProgramStyle, AMenuBarsExtensionIconIsTheDesktopStylesWhenDrawn)
{
    const QString desktop = QApplication::style()->name();
    useProgramStyle();
    QStyle* style = QApplication::style();
    useProgramStyle(); // once only: the style stays
    EXPECT_EQ(QApplication::style(), style);

    QMenuBar bar;
    auto* extension = bar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_TRUE(extension);
    EXPECT_FALSE(extension->icon().isNull());
    std::unique_ptr<QStyle> plain(QStyleFactory::create(desktop));
    ASSERT_TRUE(plain);
    const QImage shown = extension->icon().pixmap(16).toImage();
    const QImage own = plain->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16).toImage();
    ASSERT_FALSE(own.isNull());
    EXPECT_EQ(shown.size(), own.size());
    EXPECT_EQ(largestDifference(shown, own), 0);

    // Any other standard icon comes from the desktop's style at once.
    EXPECT_EQ(largestDifference(style->standardIcon(QStyle::SP_DialogOkButton).pixmap(16).toImage(),
                                plain->standardIcon(QStyle::SP_DialogOkButton).pixmap(16).toImage()),
              0);
}

// A frame's border, copied from a kept picture, looks as the line drawn directly around the frame,
// in the colour of the frame's own window colour and at every size.
TEST(FrameStyle, AFrameBorderLooksAsTheLineDrawnAroundIt)
{
    QWidget window;
    auto* frame = new QGroupBox(&window);
    styleFrame(frame);
    window.resize(400, 300);
    window.show();
    const struct {
        const char* name;
        QSize size;
        QColor background;
    } cases[] = {
        {"index frame", {190, 165}, QColor(239, 239, 239)},
        {"records frame", {190, 46}, QColor(239, 239, 239)},
        {"other colour", {190, 165}, QColor(200, 220, 240)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPalette palette = frame->palette();
        palette.setColor(QPalette::Window, c.background);
        frame->setPalette(palette);
        frame->resize(c.size);
        // What the frame draws when its border is drawn directly.
        QImage expected(c.size, QImage::Format_ARGB32_Premultiplied);
        expected.fill(c.background);
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(c.background.darker(140), 1));
            const int top = frame->fontMetrics().height() / 2;
            painter.drawRoundedRect(
                QRectF(0, top, c.size.width(), c.size.height() - top).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        }
        // Drawn twice: the first paint makes the picture, the second is copied from it.
        for (int paint = 0; paint < 2; ++paint) {
            SCOPED_TRACE(paint);
            const QImage drawn = frame->grab().toImage();
            ASSERT_EQ(drawn.size(), expected.size());
            EXPECT_LE(largestDifference(drawn, expected), 2);
        }
    }
}
