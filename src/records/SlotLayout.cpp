#include "SlotLayout.h"

#include "core/data/Settings.h"
#include "gui/App.h"
#include "gui/Twips.h"
#include "widgets/IndexPanel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace slotlayout {

namespace {

constexpr double kDigitTwips = 96;
// How far, in pixels, an advance may stray from its size's share of another's: both are kept in
// 64ths of a pixel, and a font may round a small size a little differently.
constexpr double kScaledSlack = 0.25;

} // namespace

QFont recordFont()
{
    QFont font = QApplication::font();
    const double start = std::min(9.0, font.pointSizeF() > 0 ? font.pointSizeF() : 9.0);
    const double limit = kDigitTwips * twips::dpiX() / twips::kPerInch;
    auto digitAt = [&font](double size) {
        font.setPointSizeF(size);
        return QFontMetricsF(font).horizontalAdvance(QLatin1Char('6'));
    };
    // A size is drawn at whole pixels, and every pixel size measured costs a font engine of its own
    // (the font matched again, its file opened). Where advances are not rounded to whole pixels, as
    // the first one shows, they grow in proportion to the pixel size: a size whose digit, so scaled,
    // is clearly too wide is passed over unmeasured. Rounded advances are measured size by size.
    std::optional<double> first;
    auto pixels = [](double size) { return std::max(1.0, std::round(size * twips::dpiY() / 72)); };
    for (double size = start; size >= 7.0; size -= 0.5) {
        if (first && *first != std::floor(*first) && *first * pixels(size) / pixels(start) > limit + kScaledSlack)
            continue;
        const double digit = digitAt(size);
        if (!first)
            first = digit;
        if (digit <= limit)
            return font;
    }
    font.setPointSizeF(7.0);
    return font;
}

QFont labelFont(const QFont& windowFont)
{
    QFont font = windowFont;
    font.setPointSizeF(windowFont.pointSizeF() * 9.75 / 8.25);
    return font;
}

int boxWidth(const QFont& font, int characters)
{
    // Measuring lays the text out; every open asks again for the same few widths in the same font.
    static QHash<std::pair<QString, int>, int> measured;
    const std::pair<QString, int> key{font.key(), characters};
    if (const auto it = measured.constFind(key); it != measured.constEnd())
        return *it;
    const int width = int(std::ceil(QFontMetricsF(font).horizontalAdvance(QString(characters + 1, QLatin1Char('6')))));
    measured.insert(key, width);
    return width;
}

void layoutSlot(const Settings& settings, const settings::SlotKeys& keys, int n, QLabel* label, QWidget* box,
                const QFont& measureFont, int shift)
{
    label->setText(settings(keys.name(n)).toText());
    const bool visible = keys.isVisible(settings, n);
    label->setVisible(visible);
    box->setVisible(visible);

    const auto width = settings::numberValue(settings(keys.width(n)));
    if (width && *width >= 0 && *width == std::floor(*width) && *width <= 1000)
        box->resize(boxWidth(measureFont, int(*width)), box->height());

    const auto top = settings::numberValue(settings(keys.top(n)));
    const auto left = settings::numberValue(settings(keys.left(n)));
    if (top && left) {
        box->move(twips::toPixelsX(*left) + shift, twips::toPixelsY(*top));
        label->move(twips::toPixelsX(*left - kLabelOffset) + shift, twips::toPixelsY(*top));
    }
}

namespace {

// The right end of the room left of `box` for its label, and the left end that the controls in
// `others` (those in the label's band, left of it) leave free.
struct LabelBand {
    int right = 0;
    int limit = 0;
    QRect band;
};

LabelBand labelBand(const QWidget* box, const QList<const QWidget*>& others)
{
    const int gap = twips::toPixelsX(kLabelOffset - kLabelWidth);
    const int right = box->x() - gap;
    const int lineHeight = twips::toPixelsY(kLabelHeight);
    // The band the label may take: its own line, or two lines centred on the box.
    const int centre = box->y() + box->height() / 2;
    const QRect band(0, centre - lineHeight, right, 2 * lineHeight);
    int limit = 0;
    for (const QWidget* other : others) {
        if (!other || other == box || other->isHidden())
            continue;
        const QRect taken = other->geometry();
        if (taken.right() < right && taken.bottom() >= band.top() && taken.top() <= band.bottom())
            limit = std::max(limit, taken.right() + 1 + gap / 2);
    }
    return {right, limit, band};
}

// The smallest label font that still reads well on one line.
constexpr double kReadablePoints = 8.0;

} // namespace

int labelRoomNeeded(const QList<QLabel*>& labels, const QList<QWidget*>& boxes, const QList<const QWidget*>& fixed,
                    const QFont& labelFont)
{
    QFont readable = labelFont;
    if (readable.pointSizeF() > kReadablePoints)
        readable.setPointSizeF(kReadablePoints);
    const QFontMetrics metrics(readable);
    QList<const QWidget*> shown;
    for (const QWidget* box : boxes)
        shown << box;
    int needed = 0;
    for (qsizetype n = 0; n < labels.size() && n < boxes.size(); ++n) {
        if (labels[n]->isHidden() || boxes[n]->isHidden() || labels[n]->text().isEmpty())
            continue;
        // A box beside it in the same band moves with it: moving the boxes gives that label nothing.
        if (labelBand(boxes[n], shown).limit > 0)
            continue;
        const LabelBand band = labelBand(boxes[n], fixed);
        const int room = std::max(0, band.right - band.limit);
        needed = std::max(needed, metrics.horizontalAdvance(labels[n]->text()) - room);
    }
    return std::min(needed, twips::toPixelsX(kLabelRoomLimit));
}

void fitLabel(QLabel* label, const QWidget* box, const QList<const QWidget*>& others, const QFont& labelFont)
{
    const auto [right, limit, band] = labelBand(box, others);
    const int designWidth = twips::toPixelsX(kLabelWidth);
    const int lineHeight = twips::toPixelsY(kLabelHeight);
    const int room = std::max(0, right - limit);

    QFont font = labelFont;
    const QString text = label->text();
    auto fitsOneLine = [&](const QFont& f) { return QFontMetrics(f).horizontalAdvance(text) <= room; };
    auto fitsTwoLines = [&](const QFont& f) {
        const QRect needed = QFontMetrics(f).boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, text);
        return needed.width() <= room && needed.height() <= 2 * lineHeight;
    };
    bool oneLine = fitsOneLine(font);
    for (double size = font.pointSizeF(); !oneLine && size > 7.0;) {
        size = std::max(7.0, size - 0.5);
        font.setPointSizeF(size);
        oneLine = fitsOneLine(font);
    }
    bool fits = oneLine;
    if (!oneLine) {
        font = labelFont;
        for (double size = font.pointSizeF(); !(fits = fitsTwoLines(font)) && size > 7.0;) {
            size = std::max(7.0, size - 0.5);
            font.setPointSizeF(size);
        }
    }
    // Setting a font, even the same one, makes the label lay itself out again: only on a change.
    if (label->font() != font)
        label->setFont(font);
    if (label->wordWrap() == oneLine)
        label->setWordWrap(!oneLine);
    const QString tip = fits ? QString() : text;
    if (label->toolTip() != tip)
        label->setToolTip(tip);
    const int width = std::min(room, std::max(designWidth, QFontMetrics(font).horizontalAdvance(text)));
    if (oneLine)
        label->setGeometry(right - width, box->y(), width, lineHeight);
    else
        label->setGeometry(right - room, band.top(), room, band.height());
}

void placeFrame(const Settings& settings, const settings::SlotKeys& keys, int slot, QWidget* frame)
{
    const auto top = settings::numberValue(settings(keys.top(slot)));
    const auto left = settings::numberValue(settings(keys.left(slot)));
    if (top && left)
        frame->move(twips::toPixelsX(*left), twips::toPixelsY(*top));
}

void buildFieldList(App& app, IndexPanel* panel, const settings::SlotKeys& keys, int lastSlot)
{
    panel->clearChooser();
    const settings::Reader read = app.settingsReader();
    for (int n = 0; n <= lastSlot; ++n) {
        if (keys.isVisible(read, n))
            panel->addChooserEntry(read(keys.name(n)).toText(), n, QStringLiteral("f%1").arg(n));
    }
}

Settings fromStore(App& app)
{
    return app.settingsReader();
}

Settings fromDefaults()
{
    static const QHash<QString, QString> defaults = [] {
        QHash<QString, QString> values;
        for (const auto& [key, value] : settings::defaultSettings(settings::ScreenMetrics{}))
            values.insert(key, value);
        return values;
    }();
    return [](const QString& key) {
        const auto it = defaults.constFind(key);
        return it == defaults.constEnd() ? engine::Value() : engine::Value(*it);
    };
}

} // namespace slotlayout
