#include "KeptPicture.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionMenuItem>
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
        picture.fill(widget->palette().color(QPalette::Window));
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

void Button::paintEvent(QPaintEvent*)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString look = QString::asprintf("avilog32-button %u %u %lld %dx%d ", uint(option.state),
                                           uint(option.features), qint64(option.icon.cacheKey()),
                                           option.iconSize.width(), option.iconSize.height())
                         + controlLook(this, option, m_fontKey.key(font())) + QLatin1Char('|') + option.text;
    // What QPushButton's own paint draws.
    paint(this, look, [&](QPainter* painter) { style()->drawControl(QStyle::CE_PushButton, &option, painter, this); });
}

void MenuBar::paintEvent(QPaintEvent* event)
{
    QStyleOptionMenuItem bar;
    bar.initFrom(this);
    QString look = QStringLiteral("avilog32-menubar ") + controlLook(this, bar, m_fontKey.key(font()));
    QList<std::pair<QAction*, QRect>> items;
    for (QAction* action : actions()) {
        const QRect place = actionGeometry(action);
        if (place.isEmpty() || !action->isVisible())
            continue;
        // An item that does not fit is shown by the bar's extension button: the bar paints itself.
        if (!rect().contains(place)) {
            QMenuBar::paintEvent(event);
            return;
        }
        QStyleOptionMenuItem item;
        initStyleOption(&item, action);
        item.rect = place;
        look += QString::asprintf("|%u %lld %d,%d,%d,%d ", uint(item.state), qint64(item.icon.cacheKey()), place.x(),
                                  place.y(), place.width(), place.height())
                + item.text;
        items.append({action, place});
    }
    // What QMenuBar's own paint draws: the items, the border of the bar, the area left empty.
    paint(this, look, [&](QPainter* painter) {
        QRegion emptyArea(rect());
        for (const auto& [action, place] : items) {
            emptyArea -= place;
            QStyleOptionMenuItem item;
            initStyleOption(&item, action);
            item.rect = place;
            painter->setClipRect(place);
            style()->drawControl(QStyle::CE_MenuBarItem, &item, painter, this);
        }
        if (const int fw = style()->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, this)) {
            QRegion border;
            border += QRect(0, 0, fw, height());
            border += QRect(width() - fw, 0, fw, height());
            border += QRect(0, 0, width(), fw);
            border += QRect(0, height() - fw, width(), fw);
            painter->setClipRegion(border);
            emptyArea -= border;
            QStyleOptionFrame frame;
            frame.rect = rect();
            frame.palette = palette();
            frame.state = QStyle::State_None;
            frame.lineWidth = style()->pixelMetric(QStyle::PM_MenuBarPanelWidth, &frame);
            frame.midLineWidth = 0;
            style()->drawPrimitive(QStyle::PE_PanelMenuBar, &frame, painter, this);
        }
        painter->setClipRegion(emptyArea);
        QStyleOptionMenuItem empty;
        empty.palette = palette();
        empty.state = QStyle::State_None;
        empty.menuItemType = QStyleOptionMenuItem::EmptyArea;
        empty.checkType = QStyleOptionMenuItem::NotCheckable;
        empty.rect = rect();
        empty.menuRect = rect();
        style()->drawControl(QStyle::CE_MenuBarEmptyArea, &empty, painter, this);
    });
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
