#include "FrameStyle.h"

#include "KeptPicture.h"
#include "ProgramIcon.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>

namespace {

// A rounded border line one pixel wide around `rect`, antialiased at its corners.
void drawRoundedBorder(QPainter* painter, const QRectF& rect, const QColor& color)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(color, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    painter->restore();
}

// The border of a frame: its straight lines are whole pixels of the colour, and only the corners
// need the antialiased drawing, which costs as much for a small border as for a large one. The
// corners are copied from a small border drawn once per colour (at one device pixel per pixel;
// other screens draw the border whole).
void drawBorder(QPainter* painter, const QRect& rect, const QColor& color)
{
    constexpr int corner = 4;
    if (rect.width() <= 2 * corner || rect.height() <= 2 * corner || painter->device()->devicePixelRatio() != 1
        || painter->worldTransform().type() > QTransform::TxTranslate) {
        drawRoundedBorder(painter, rect, color);
        return;
    }
    const QString key = QStringLiteral("avilog32-frame-corners %1").arg(color.rgba());
    const QPixmap corners = keptpicture::picture(
        key, QSize(2 * corner, 2 * corner), 1, Qt::transparent,
        [&color](QPainter* on) { drawRoundedBorder(on, QRect(0, 0, 2 * corner, 2 * corner), color); });
    const int right = rect.right() + 1 - corner;
    const int bottom = rect.bottom() + 1 - corner;
    painter->drawPixmap(rect.left(), rect.top(), corners, 0, 0, corner, corner);
    painter->drawPixmap(right, rect.top(), corners, corner, 0, corner, corner);
    painter->drawPixmap(rect.left(), bottom, corners, 0, corner, corner, corner);
    painter->drawPixmap(right, bottom, corners, corner, corner, corner, corner);
    painter->fillRect(QRect(rect.left() + corner, rect.top(), rect.width() - 2 * corner, 1), color);
    painter->fillRect(QRect(rect.left() + corner, rect.bottom(), rect.width() - 2 * corner, 1), color);
    painter->fillRect(QRect(rect.left(), rect.top() + corner, 1, rect.height() - 2 * corner), color);
    painter->fillRect(QRect(rect.right(), rect.top() + corner, 1, rect.height() - 2 * corner), color);
}

// The desktop's style, with the caption of a frame drawn on its top border line instead of above
// it. Set on the frames only, so their controls keep the desktop's style.
class FrameCaptionStyle : public QProxyStyle {
public:
    explicit FrameCaptionStyle(const QString& baseStyle) : QProxyStyle(baseStyle) {}

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override
    {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (control != CC_GroupBox || !box)
            return QProxyStyle::subControlRect(control, option, part, widget);
        const int height = option->fontMetrics.height();
        switch (part) {
        case SC_GroupBoxFrame:
            return option->rect.adjusted(0, height / 2, 0, 0);
        case SC_GroupBoxLabel:
            return QRect(option->rect.left() + 6, option->rect.top(),
                         option->fontMetrics.horizontalAdvance(box->text) + 4, height);
        case SC_GroupBoxContents:
            return option->rect.adjusted(1, height, -1, -1);
        default:
            return QProxyStyle::subControlRect(control, option, part, widget);
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (control != CC_GroupBox || !box) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // The border itself: the styles' own group box frames keep room for a caption above them.
        drawBorder(painter, subControlRect(control, option, SC_GroupBoxFrame, widget),
                   option->palette.color(QPalette::Window).darker(140));
        if (box->text.isEmpty())
            return;
        const QRect label = subControlRect(control, option, SC_GroupBoxLabel, widget);
        painter->fillRect(label, option->palette.window());
        proxy()->drawItemText(painter, label, Qt::AlignCenter | Qt::TextShowMnemonic, option->palette,
                              option->state & State_Enabled, box->text, QPalette::WindowText);
    }
};


// The desktop's style, with the panel of a text box (its background and frame) drawn once per
// look into a picture and copied from it after that. Everything else is the style's own drawing.
class BoxPictureStyle : public QProxyStyle {
public:
    explicit BoxPictureStyle(const QString& baseStyle) : QProxyStyle(baseStyle) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        const auto* panel = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (element != PE_PanelLineEdit || !panel || option->rect.isEmpty()
            || painter->worldTransform().type() > QTransform::TxTranslate) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        painter->drawPixmap(option->rect.topLeft(), panelPicture(*panel, option->rect.size(), widget, painter));
    }

private:
    // Fusion draws a panel the same in every column but the few of its rounded ends: a wider panel
    // is its narrowest one with the middle column repeated.
    static constexpr int kEnd = 8;

    QPixmap panelPicture(const QStyleOptionFrame& panel, QSize size, const QWidget* widget, QPainter* painter) const
    {
        const qreal ratio = painter->device()->devicePixelRatio();
        // Everything the panel's look depends on: its size, state, colours, frame and direction. Asked
        // for at every paint of every box: numbers joined, no formatting.
        const QChar space = u' ';
        const QString key = u"avilog32-box " + QString::number(size.width()) + u'x' + QString::number(size.height())
                            + space + QString::number(uint(panel.state)) + space
                            + QString::number(qint64(panel.palette.cacheKey())) + space + QString::number(ratio) + space
                            + QString::number(panel.lineWidth) + space + QString::number(panel.midLineWidth) + space
                            + QString::number(uint(panel.features)) + space + QString::number(int(panel.direction));
        return keptpicture::picture(key, size, ratio, Qt::transparent, [&](QPainter* on) {
            if (ratio == 1 && size.width() > 2 * kEnd + 1 && baseStyle()->name() == QLatin1String("fusion")) {
                const QPixmap narrow = panelPicture(panel, QSize(2 * kEnd + 1, size.height()), widget, painter);
                const int h = size.height();
                on->drawPixmap(0, 0, narrow, 0, 0, kEnd, h);
                // Without smooth scaling, every pixel of the stretch is the middle column's.
                on->drawPixmap(QRect(kEnd, 0, size.width() - 2 * kEnd, h), narrow, QRect(kEnd, 0, 1, h));
                on->drawPixmap(size.width() - kEnd, 0, narrow, kEnd + 1, 0, kEnd, h);
            } else {
                QStyleOptionFrame atOrigin = panel;
                atOrigin.rect = QRect(QPoint(0, 0), size);
                QProxyStyle::drawPrimitive(PE_PanelLineEdit, &atOrigin, on, widget);
            }
        });
    }
};

// The desktop's style as the application's, with the icons of the menu bars' and tool bars' extension
// buttons made when first drawn. Every menu bar makes its button's icon as it is made, though the
// button shows only when the menus do not fit; and the first icon read from a file in a process has
// Qt's image reader load every image plugin (Qt Svg's among them) to ask whether it reads PNG.
class DeferredIconStyle : public QProxyStyle {
public:
    explicit DeferredIconStyle(const QString& baseStyle) : QProxyStyle(baseStyle) {}

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
    {
        if (option || (which != SP_ToolBarHorizontalExtensionButton && which != SP_ToolBarVerticalExtensionButton))
            return QProxyStyle::standardIcon(which, option, widget);
        const QPointer<QStyle> base = baseStyle();
        return deferredIcon([base, which] { return base ? base->standardIcon(which) : QIcon(); });
    }
};

// The name of the desktop's style, under the application's own.
QString desktopStyleName()
{
    QStyle* style = QApplication::style();
    if (auto* proxy = qobject_cast<QProxyStyle*>(style))
        style = proxy->baseStyle();
    return style->name();
}

// One style of the kind for the whole program, over the desktop's style, made on first use and
// owned by the application.
template <class Style>
QStyle* programStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new Style(desktopStyleName());
        style->setParent(qApp);
    }
    return style;
}

} // namespace

void useProgramStyle()
{
    if (!dynamic_cast<DeferredIconStyle*>(QApplication::style()))
        QApplication::setStyle(new DeferredIconStyle(desktopStyleName()));
}

void styleFrame(QGroupBox* frame)
{
    frame->setStyle(programStyle<FrameCaptionStyle>());
}

void styleBox(QLineEdit* box)
{
    box->setStyle(programStyle<BoxPictureStyle>());
}
