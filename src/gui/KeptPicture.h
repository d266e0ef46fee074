#pragma once

#include <QFont>
#include <QPixmap>
#include <QScrollBar>
#include <QString>

#include <functional>

class QColor;
class QPainter;
class QPoint;
class QSize;

// Controls that draw themselves from a picture kept per look (QPixmapCache), made by the style's
// own drawing the first time a look is shown: the same few looks come back over and over (a
// record window repaints every control whenever it is enabled or disabled as a whole, at each Add
// and Update of the other window; a short scroll bar has few places for its slider).
//
// Only for what has no text: text drawn into a picture is antialiased in grey, where the desktop
// may draw the text of its windows with coloured (subpixel) antialiasing.
namespace keptpicture {

// The picture of `size` at device pixel ratio `ratio` kept under `key` (taken as it stands: it must
// name everything the picture depends on, its size and ratio among them), made first, when none is
// kept, by `make` on a picture filled with `background`.
QPixmap picture(const QString& key, const QSize& size, qreal ratio, const QColor& background,
                const std::function<void(QPainter*)>& make);

// Draws at `topLeft` the picture of `size` kept under `look` (the size and the painter's pixel ratio
// are added to the key), made first, when none is kept, by `make` at the origin of a picture filled
// with `background` (transparent for a shape that does not fill its rectangle). False, with
// nothing drawn, when the painter turns or scales: a kept picture would then not match the pixels
// drawing makes.
bool draw(QPainter* painter, const QString& look, const QPoint& topLeft, const QSize& size, const QColor& background,
          const std::function<void(QPainter*)>& make);

// The key text of a font, made again only when the font changes.
class FontKey {
public:
    const QString& key(const QFont& font);

private:
    QFont m_font;
    QString m_key;
    bool m_known = false;
};

// A scroll bar. Its picture is kept by where its slider stands, in pixels, rather than by its value,
// so that the few places of the slider on a short bar serve every record of a long list. While
// the mouse is over it or a button is held, it paints itself (the style then marks the part under
// the mouse).
class ScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FontKey m_fontKey;
};

} // namespace keptpicture
