#include "KeptPicture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOptionSlider>

#include <initializer_list>

namespace keptpicture {

namespace {

// Appends the numbers to a key, each followed by a space. A key is made at every paint of a kept
// control, so it is put together directly rather than through a format to be parsed.
void appendNumbers(QString& key, std::initializer_list<qint64> numbers)
{
    for (const qint64 number : numbers) {
        key += QString::number(number);
        key += QLatin1Char(' ');
    }
}

// What a control's look depends on besides its style option: its colours as now shown (a
// palette's key stays the same whichever of its colour groups is current), style, direction and
// font.
void appendControlLook(QString& key, const QWidget* widget, const QStyleOption& option, const QString& fontKey)
{
    const QPalette& palette = option.palette;
    appendNumbers(key, {qint64(palette.cacheKey()), int(palette.currentColorGroup()),
                        qint64(reinterpret_cast<quintptr>(widget->style())), int(widget->layoutDirection())});
    key += fontKey;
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

QPixmap picture(const QString& key, const QSize& size, qreal ratio, const QColor& background,
                const std::function<void(QPainter*)>& make)
{
    QPixmap kept;
    if (QPixmapCache::find(key, &kept))
        return kept;
    kept = QPixmap(size * ratio);
    kept.setDevicePixelRatio(ratio);
    kept.fill(background);
    QPainter onPicture(&kept);
    make(&onPicture);
    onPicture.end();
    QPixmapCache::insert(key, kept);
    return kept;
}

bool draw(QPainter* painter, const QString& look, const QPoint& topLeft, const QSize& size, const QColor& background,
          const std::function<void(QPainter*)>& make)
{
    if (size.isEmpty() || painter->worldTransform().type() > QTransform::TxTranslate)
        return false;
    const qreal ratio = painter->device()->devicePixelRatio();
    QString key = look;
    key += QLatin1Char(' ');
    appendNumbers(key, {size.width(), size.height()});
    key += QString::number(ratio);
    painter->drawPixmap(topLeft, picture(key, size, ratio, background, make));
    return true;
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
    QString look = QStringLiteral("avilog32-scrollbar ");
    appendNumbers(look, {int(option.state), int(option.orientation), slider.x(), slider.y(), slider.width(),
                         slider.height(), int(option.minimum == option.maximum),
                         int(option.sliderValue == option.minimum), int(option.sliderValue == option.maximum)});
    appendControlLook(look, this, option, m_fontKey.key(font()));
    // What QScrollBar's own paint draws, with no part under the mouse or pressed, over the bar's
    // background (it fills its rectangle).
    QPainter painter(this);
    auto drawBar = [&](QPainter* on) { style()->drawComplexControl(QStyle::CC_ScrollBar, &option, on, this); };
    if (!draw(&painter, look, QPoint(0, 0), size(), palette().color(backgroundRole()), [&](QPainter* on) {
            // As a painter on the bar starts.
            on->setFont(font());
            on->setPen(palette().color(foregroundRole()));
            on->setBrush(palette().brush(backgroundRole()));
            drawBar(on);
        }))
        drawBar(&painter);
}

} // namespace keptpicture
