#pragma once

#include <QFont>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QString>

#include <functional>

class QPainter;
class QWidget;

// Controls that draw themselves from a picture kept per look (QPixmapCache), made by the style's
// own drawing the first time a look is shown. The record windows repaint every control whenever
// one of them is enabled or disabled as a whole, at each Add and Update of the other window: the
// same few looks over and over, each costing the shaping of its captions anew.
//
// The picture is made on the window's colour, behind the control: such a control stands on the
// plain background of its window, with no frame line or other control passing under it.
namespace keptpicture {

// Draws `widget` from the picture kept for `look` (its size and pixel ratio are added), made first
// by `draw` when none is kept: on a painter set up as the widget's own (font, pen, brush), over
// the window's colour.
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

// A push button (the record buttons, the "..." buttons).
class Button : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FontKey m_fontKey;
};

// A window's menu bar.
class MenuBar : public QMenuBar {
public:
    using QMenuBar::QMenuBar;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FontKey m_fontKey;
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
