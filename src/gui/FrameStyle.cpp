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
        // Its antialiased line, around the whole frame, cost more than the rest of the frame's
        // paint; a frame repaints whenever its window is enabled or disabled, so its border is
        // drawn once per size and colour into a kept picture.
        const QRect frame = subControlRect(control, option, SC_GroupBoxFrame, widget);
        const QColor line = option->palette.color(QPalette::Window).darker(140);
        auto drawBorder = [&line](QPainter* on, const QRect& rect) {
            on->setRenderHint(QPainter::Antialiasing, true);
            on->setPen(QPen(line, 1));
            on->setBrush(Qt::NoBrush);
            on->drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        };
        const QString key = QStringLiteral("avilog32-frame %1").arg(line.rgba());
        if (!keptpicture::draw(painter, key, frame.topLeft(), frame.size(), Qt::transparent,
                               [&](QPainter* on) { drawBorder(on, QRect(QPoint(0, 0), frame.size())); })) {
            painter->save();
            drawBorder(painter, frame);
            painter->restore();
        }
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
        // Everything the panel's look depends on: its state, colours, frame and direction (the size
        // and the pixel ratio are added by keptpicture::draw).
        const QString key = QString::asprintf("avilog32-box %u %lld %d %d %u %d", uint(option->state),
                                              qint64(option->palette.cacheKey()), panel->lineWidth, panel->midLineWidth,
                                              uint(panel->features), int(option->direction));
        QStyleOptionFrame atOrigin = *panel;
        atOrigin.rect.moveTo(0, 0);
        keptpicture::draw(painter, key, option->rect.topLeft(), option->rect.size(), Qt::transparent,
                          [&](QPainter* on) { QProxyStyle::drawPrimitive(element, &atOrigin, on, widget); });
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
