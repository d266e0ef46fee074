#include "KeptPicture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOptionSlider>

namespace keptpicture {

namespace {

// What a control's look depends on besides its style option: its colours as now shown (a
// palette's key stays the same whichever of its colour groups is current), font, direction and
// whether the style underlines the shortcut letters.
QString controlLook(const QWidget* widget, const QStyleOption& option, const QString& fontKey)
{
    const QPalette& palette = option.palette;
    return QString::asprintf("%lld %d %d %d %p ", qint64(palette.cacheKey()), int(palette.currentColorGroup()),
                             int(widget->layoutDirection()),
                             widget->style()->styleHint(QStyle::SH_UnderlineShortcut, &option, widget),
                             static_cast<const void*>(widget->style()))
           + fontKey;
}

} // namespace

const QString& FontKey::key(const QFont& font)
{
    if (!m_known || !(font == m_font)) {
        m_font = font;
        m_key = font.key();
        m_known = true;
    }
    return m_key;
}

void paint(QWidget* widget, const QString& look, const std::function<void(QPainter*)>& draw)
{
    const qreal ratio = widget->devicePixelRatioF();
    const QString key = look + QStringLiteral(" %1x%2 %3").arg(widget->width()).arg(widget->height()).arg(ratio);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = QPixmap(widget->size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(widget->palette().color(widget->backgroundRole()));
        QPainter onPicture(&picture);
        // As a painter on the widget starts.
        onPicture.setFont(widget->font());
        onPicture.setPen(widget->palette().color(widget->foregroundRole()));
        onPicture.setBrush(widget->palette().brush(widget->backgroundRole()));
        draw(&onPicture);
        onPicture.end();
        QPixmapCache::insert(key, picture);
    }
    QPainter painter(widget);
    painter.drawPixmap(0, 0, picture);
}

void ScrollBar::paintEvent(QPaintEvent* event)
{
    if (underMouse() || isSliderDown() || QGuiApplication::mouseButtons() != Qt::NoButton) {
        QScrollBar::paintEvent(event);
        return;
    }
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    const QRect slider = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    const QString look = QString::asprintf("avilog32-scrollbar %u %d %d,%d,%d,%d %d %d %d ", uint(option.state),
                                           int(option.orientation), slider.x(), slider.y(), slider.width(),
                                           slider.height(), int(option.minimum == option.maximum),
                                           int(option.sliderValue == option.minimum),
                                           int(option.sliderValue == option.maximum))
                         + controlLook(this, option, m_fontKey.key(font()));
    // What QScrollBar's own paint draws, with no part under the mouse or pressed.
    paint(this, look,
          [&](QPainter* painter) { style()->drawComplexControl(QStyle::CC_ScrollBar, &option, painter, this); });
}

} // namespace keptpicture
