#include "FrameStyle.h"

#include <QApplication>
#include <QGroupBox>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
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
        const QRectF border =
            QRectF(subControlRect(control, option, SC_GroupBoxFrame, widget)).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(option->palette.color(QPalette::Window).darker(140), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(border, 2, 2);
        painter->restore();
        if (box->text.isEmpty())
            return;
        const QRect label = subControlRect(control, option, SC_GroupBoxLabel, widget);
        painter->fillRect(label, option->palette.window());
        proxy()->drawItemText(painter, label, Qt::AlignCenter | Qt::TextShowMnemonic, option->palette,
                              option->state & State_Enabled, box->text, QPalette::WindowText);
    }
};

QStyle* frameCaptionStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new FrameCaptionStyle(QApplication::style()->name());
        style->setParent(qApp);
    }
    return style;
}

} // namespace

void styleFrame(QGroupBox* frame)
{
    frame->setStyle(frameCaptionStyle());
}
