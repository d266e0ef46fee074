#pragma once

#include <QFont>
#include <QScrollBar>
#include <QString>

#include <functional>

class QPainter;
class QWidget;

// Controls that draw themselves from a picture kept per look (QPixmapCache), made by the style's
// own drawing the first time a look is shown: the same few looks come back over and over (a
// record window repaints every control whenever it is enabled or disabled as a whole, at each Add
// and Update of the other window; a short scroll bar has few places for its slider).
//
// The picture is made on the control's own background colour: such a control fills its whole
// rectangle. Only controls without text: text drawn into a picture is antialiased in grey, where
// the desktop may draw the text of its windows with coloured (subpixel) antialiasing.
namespace keptpicture {

// Draws `widget` from the picture kept for `look` (its size and pixel ratio are added), made first
// by `draw` when none is kept: on a painter set up as the widget's own (font, pen, brush), over
// the widget's background colour.
void paint(QWidget* widget, const QString& look, const std::function<void(QPainter*)>& draw);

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
