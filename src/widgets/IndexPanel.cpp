#include "IndexPanel.h"

#include "core/engine/Database.h"
#include "core/engine/EngineError.h"
#include "gui/FrameStyle.h"
#include "gui/Hourglass.h"
#include "gui/KeptPicture.h"
#include "gui/Messages.h"
#include "gui/Twips.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace {

// Places inside the frame, in twips.
constexpr int kLeft = 150;
constexpr int kChooserTop = 225;
constexpr int kChooserWidth = 2565;
constexpr int kChooserHeight = 315;
constexpr int kRowTop = 600;
constexpr int kRowPitch = 225;
constexpr int kRowWidth = 2340;
constexpr int kScrollLeft = 2475;
constexpr int kScrollWidth = 240;
constexpr int kScrollHeight = 1365;
constexpr int kSearchTop = 2025;
constexpr int kSearchHeight = 285;
constexpr int kFrameWidth = 2865;
constexpr int kFrameHeight = 2475;
// The bare panel: the rows start where the chooser would stand.
constexpr int kBareRowTop = kChooserTop / 3 * 2;
constexpr int kBareHeight = kFrameHeight - (kRowTop - kBareRowTop);

constexpr int kChooserFieldRole = Qt::UserRole + 1;

// A row of a record window's index: one line of plain text that can hold the focus, so that the
// arrow keys move through the list from it, and shows a focus frame while it does.
//
// A label that can hold the focus keeps its text in a rich-text document, laid out again at each
// change and drawn through the document at each paint, which made the rows the costliest part of
// every scroll. The row lays its caption out once per text, as static text lays out plain text
// (lines as wide as they need, their leading included), and draws it where such a label draws it:
// indented from the left, centred in the height, and a right-to-left caption against the right
// edge; clipped to the row. Static text would also record the laid-out glyphs through a painter of
// its own and draw that copy; a scroll paints each new caption once, so the row draws the layout
// itself. It fills its own background too, as a row that fills it automatically would, with the
// one painter it draws the caption with rather than a second one.
class IndexRow : public QWidget {
public:
    explicit IndexRow(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

    const QString& text() const { return m_text; }

    // Repaints the row only when its caption changes; its size never does.
    void setText(const QString& text)
    {
        if (text == m_text)
            return;
        m_text = text;
        m_laidOut = false;
        setAccessibleName(text);
        update();
    }

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange)
            m_laidOut = false;
        QWidget::changeEvent(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (autoFillBackground())
            painter.fillRect(rect(), palette().brush(backgroundRole()));
        if (!m_text.isEmpty()) {
            if (!m_laidOut)
                layOut();
            const QRect area = contentsRect().adjusted(kIndent, 0, 0, 0);
            const qreal x = m_text.isRightToLeft() ? area.right() + 1 - m_size.width() : area.left();
            // Centred on a whole pixel, as a label places the block of its text.
            const qreal y = area.top() + std::floor(std::max<qreal>((area.height() - m_size.height()) / 2, 0));
            // An enabled label draws in its foreground colour, a disabled one in its text colour.
            painter.setPen(palette().color(isEnabled() ? foregroundRole() : QPalette::Text));
            painter.setClipRect(area);
            m_caption.draw(&painter, QPointF(x, y));
            painter.setClipping(false);
        }
        if (!hasFocus())
            return;
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(1, 0, -1, 0);
        option.backgroundColor = palette().color(QPalette::Window);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }

private:
    void layOut()
    {
        m_caption.setText(m_text);
        m_caption.setFont(font());
        m_caption.setTextOption(QTextOption());
        m_caption.setCacheEnabled(true);
        qreal height = 0;
        m_caption.beginLayout();
        for (QTextLine line = m_caption.createLine(); line.isValid(); line = m_caption.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(kUnlimitedWidth);
            line.setPosition(QPointF(0, height));
            height += line.height();
            if (line.leading() < 0)
                height += std::ceil(line.leading());
        }
        m_caption.endLayout();
        m_size = m_caption.boundingRect().size();
        m_laidOut = true;
    }

    static constexpr int kIndent = 2;
    // The widest line the text engine measures (its fixed-point maximum): no caption is wrapped.
    static constexpr qreal kUnlimitedWidth = INT_MAX / 256;
    QString m_text;
    QTextLayout m_caption;
    QSizeF m_size;
    bool m_laidOut = false;
};

// To assistive technology a row is the text it shows, as the label it replaces was.
class IndexRowAccessible : public QAccessibleWidget {
public:
    explicit IndexRowAccessible(IndexRow* row) : QAccessibleWidget(row, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const IndexRow*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* indexRowAccessible(const QString&, QObject* object)
{
    if (auto* row = dynamic_cast<IndexRow*>(object))
        return new IndexRowAccessible(row);
    return nullptr;
}

// The row the Tab key stops at: the current record's, else the first.
int tabStopRow(const std::array<bool, IndexPanel::kRows>& inverted)
{
    const auto current = std::find(inverted.begin(), inverted.end(), true);
    return current == inverted.end() ? 0 : int(current - inverted.begin());
}

} // namespace

IndexPanel::IndexPanel(Params params, QWidget* parent)
    : QGroupBox(QStringLiteral("Index"), parent)
    , m_params(std::move(params))
    , m_chooser(new QComboBox(this))
    , m_scrollBar(new keptpicture::ScrollBar(Qt::Vertical, this))
    , m_searchBox(new QLineEdit(this))
{
    setObjectName(QStringLiteral("frIndex"));
    // Every control of the bare panel stands higher by the same amount.
    const int shift = m_params.bare ? kRowTop - kBareRowTop : 0;
    if (m_params.bare) {
        setTitle(QString());
        m_chooser->hide();
    } else {
        styleFrame(this);
    }
    styleBox(m_searchBox);
    resize(twips::toPixelsX(kFrameWidth), twips::toPixelsY(m_params.bare ? kBareHeight : kFrameHeight));

    // A pick-only list: a typed text would leave no field chosen for the rows and the search.
    m_chooser->setObjectName(QStringLiteral("cbIndex"));
    m_chooser->setEditable(false);
    m_chooser->setGeometry(twips::toPixels(kLeft, kChooserTop, kChooserWidth, kChooserHeight));

    for (int r = 0; r < kRows; ++r) {
        QWidget* row = nullptr;
        if (m_params.rowKind == RowKind::Label) {
            static const bool accessible = (QAccessible::installFactory(indexRowAccessible), true);
            Q_UNUSED(accessible);
            auto* label = new IndexRow(this);
            // One row at a time is a stop of the Tab key (see tabStopRow); a click focuses any.
            label->setFocusPolicy(r == 0 ? Qt::StrongFocus : Qt::ClickFocus);
            row = label;
        } else {
            auto* box = new QLineEdit(this);
            box->setFrame(false);
            // The rows show the records; typing into one would only seem to change its entry.
            box->setReadOnly(true);
            row = box;
        }
        row->setObjectName(QStringLiteral("tIndex(%1)").arg(r));
        row->setAutoFillBackground(true);
        // Rows sit edge to edge, one row pitch high each.
        row->setGeometry(twips::toPixels(kLeft, kRowTop - shift + kRowPitch * r, kRowWidth, kRowPitch));
        // The design colour, until the first redraw gives the rows the system colours.
        QPalette design = row->palette();
        design.setColor(QPalette::Window, Qt::white);
        design.setColor(QPalette::Base, Qt::white);
        row->setPalette(design);
        row->installEventFilter(this);
        m_rows[r] = row;
    }

    m_scrollBar->setObjectName(QStringLiteral("scrIndex"));
    m_scrollBar->setGeometry(twips::toPixels(kScrollLeft, kRowTop - shift, kScrollWidth, kScrollHeight));
    m_scrollBar->setRange(0, 0);
    m_scrollBar->setSingleStep(1);
    m_scrollBar->setPageStep(5);
    // Every scroll repaints the bar. Filling its own background makes it opaque, so it is repainted
    // alone; otherwise the window, the frame and every control beneath the bar (slot labels that
    // reach under the frame) are repainted with it.
    m_scrollBar->setAutoFillBackground(true);

    m_searchBox->setObjectName(QStringLiteral("filIndex"));
    m_searchBox->setGeometry(twips::toPixels(kLeft, kSearchTop - shift, kRowWidth, kSearchHeight));
    m_searchBox->installEventFilter(this);
    m_scrollBar->installEventFilter(this);

    m_timer.setObjectName(QStringLiteral("Timer1"));
    m_timer.setSingleShot(true);
    m_timer.setInterval(m_params.searchDelayMs);

    connect(m_chooser, &QComboBox::activated, this, [this] { guarded([this] { ReloadIndex(); }); });
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this] { guarded([this] { RedrawIndex(); }); });
    connect(m_searchBox, &QLineEdit::textChanged, this, [this] {
        if (m_params.searchTrigger == SearchTrigger::TextChanged && panelEnabled())
            m_timer.start(m_params.searchDelayMs);
    });
    connect(&m_timer, &QTimer::timeout, this, [this] { guarded([this] { runSearch(); }); });
}

IndexPanel::~IndexPanel() = default;

// ---- field chooser

void IndexPanel::clearChooser()
{
    m_chooser->clear();
}

void IndexPanel::addChooserEntry(const QString& text, int itemData, const QString& field)
{
    m_chooser->addItem(text, itemData);
    m_chooser->setItemData(m_chooser->count() - 1, field, kChooserFieldRole);
}

void IndexPanel::selectFirstEntry()
{
    if (m_chooser->count() == 0)
        throw std::runtime_error("The index has no field to list.");
    m_chooser->setCurrentIndex(0);
    ReloadIndex();
}

QString IndexPanel::chosenField() const
{
    const int index = m_chooser->currentIndex();
    if (index < 0)
        return {};
    return m_chooser->itemData(index, kChooserFieldRole).toString();
}

// ---- the panel's procedures

engine::Recordset* IndexPanel::recordset() const
{
    return m_params.recordset ? m_params.recordset->get() : nullptr;
}

void IndexPanel::ReloadIndex()
{
    reload(std::nullopt);
}

void IndexPanel::ReloadIndexAt(qint64 key)
{
    reload(key);
}

void IndexPanel::reload(std::optional<qint64> key)
{
    if (m_params.canReload && !m_params.canReload())
        return;
    engine::Database* db = m_params.database ? m_params.database() : nullptr;
    const QString field = chosenField();
    if (!db || field.isEmpty() || !m_params.recordset)
        return;

    ToggleHourglass();
    m_searchedText.reset();
    const Statement statement = m_params.fullList(field);
    *m_params.recordset = db->OpenRecordset(statement.sql, statement.params);
    engine::Recordset& rs = **m_params.recordset;
    if (rs.RecordCount() > 0) {
        if (m_params.setState)
            m_params.setState(true);
        rs.MoveLast();
        setScrollRange(rs.RecordCount());
        std::optional<qint64> position;
        if (key) {
            try {
                rs.SetBookmark(engine::Position{*key, -1});
                position = rs.AbsolutePosition();
            } catch (const engine::EngineError&) {
                rs.MoveLast(); // not in the list: the last record stays current
            }
        }
        if (position && *position >= 0)
            showPosition(*position, Scroll::ToBottomRow);
        else
            RedrawIndex();
    } else {
        if (m_params.setState)
            m_params.setState(false);
        setScrollRange(0);
        clearRows();
        if (m_params.clearCurrent)
            m_params.clearCurrent();
    }
    notifyCurrentChanged();
    ToggleHourglass();
}

void IndexPanel::RedrawIndex()
{
    engine::Recordset* rs = recordset();
    const QString field = chosenField();
    if (!rs || field.isEmpty()) {
        clearRows();
        return;
    }

    std::optional<engine::Position> mark;
    if (!rs->Eof() && !rs->Bof())
        mark = rs->Bookmark();

    int r = kRows - 1;
    if (rs->RecordCount() > 0) {
        rs->MoveLast();
        rs->Move(qint64(m_scrollBar->value()) - m_scrollBar->maximum());
        for (; r >= 0 && !rs->Bof(); --r) {
            const QString caption = m_params.caption ? m_params.caption(*rs, field) : rs->Fields(field).toText();
            setRow(r, caption, rs->Fields(m_params.keyField).toText());
            rs->MovePrevious();
        }
    }
    for (; r >= 0; --r)
        setRow(r, QString(), QString());

    // The current record does not change by scrolling.
    QString currentKey;
    if (mark) {
        rs->SetBookmark(*mark);
        currentKey = rs->Fields(m_params.keyField).toText();
    } else if (rs->RecordCount() > 0) {
        rs->MoveLast();
        rs->MoveNext();
    }

    for (int i = 0; i < kRows; ++i) {
        const bool current = m_params.highlightCurrent && mark && !rowCaption(i).isEmpty() && m_tags[i] == currentKey;
        setRowColours(i, current);
        if (current && m_params.showCurrent)
            m_params.showCurrent(*rs);
    }
}

bool IndexPanel::showRecord(qint64 key)
{
    engine::Recordset* rs = recordset();
    if (!rs || rs->RecordCount() == 0)
        return false;
    try {
        rs->SetBookmark(engine::Position{key, -1});
    } catch (const engine::EngineError&) {
        return false; // not in the list: the current record stays
    }
    showPosition(rs->AbsolutePosition(), Scroll::IntoView);
    notifyCurrentChanged();
    return true;
}

void IndexPanel::clickRow(int row)
{
    if (row < 0 || row >= kRows || rowCaption(row).isEmpty())
        return;
    engine::Recordset* rs = recordset();
    if (!rs)
        return;
    rs->MoveLast();
    rs->Move(qint64(m_scrollBar->value()) + row - m_scrollBar->maximum() - (kRows - 1));
    for (int i = 0; i < kRows; ++i)
        setRowColours(i, false);
    if (m_params.highlightCurrent)
        setRowColours(row, true);
    if (m_params.showCurrent)
        m_params.showCurrent(*rs);
    notifyCurrentChanged();
    if (m_params.rowChosen)
        m_params.rowChosen(*rs);
    if (m_params.focusScrollBarOnClick)
        m_scrollBar->setFocus(Qt::MouseFocusReason);
}

void IndexPanel::moveCurrent(qint64 rows)
{
    engine::Recordset* rs = recordset();
    if (!rs || rs->RecordCount() == 0)
        return;
    const qint64 at = rs->Eof() || rs->Bof() ? -1 : rs->AbsolutePosition();
    rs->MoveLast(); // the whole list is counted
    const qint64 count = rs->RecordCount();
    // With no current record the first move down starts at the top, the first move up at the end.
    const qint64 from = at >= 0 ? at : (rows > 0 ? -1 : count);
    showPosition(std::clamp<qint64>(from + rows, 0, count - 1), Scroll::IntoView);
    notifyCurrentChanged();
}

void IndexPanel::moveToFirst()
{
    moveCurrent(LLONG_MIN / 2);
}

void IndexPanel::moveToLast()
{
    moveCurrent(LLONG_MAX / 2);
}

bool IndexPanel::chooseCurrent()
{
    engine::Recordset* rs = recordset();
    if (!rs || rs->RecordCount() == 0 || rs->Eof() || rs->Bof())
        return false;
    if (m_params.rowChosen)
        m_params.rowChosen(*rs);
    return true;
}

void IndexPanel::showPosition(qint64 position, Scroll scroll)
{
    engine::Recordset& rs = *recordset();
    rs.MoveFirst();
    rs.Move(position);
    // The rows show the 0-based positions value - 6 to value - 1.
    const qint64 bottom = m_scrollBar->value();
    qint64 value = bottom;
    if (scroll == Scroll::ToBottomRow)
        // The bottom row, unless too few records come before it to fill the rows above.
        value = std::max<qint64>(position + 1, std::min<qint64>(kRows, m_scrollBar->maximum()));
    else if (position > bottom - 1)
        value = position + 1;
    else if (position < bottom - kRows)
        value = position + kRows;
    {
        const QSignalBlocker blocker(m_scrollBar);
        m_scrollBar->setValue(int(std::clamp<qint64>(value, m_scrollBar->minimum(), m_scrollBar->maximum())));
    }
    RedrawIndex();
}

void IndexPanel::notifyCurrentChanged()
{
    if (m_params.currentChanged)
        m_params.currentChanged();
}

bool IndexPanel::runSearch()
{
    m_timer.stop();
    engine::Database* db = m_params.database ? m_params.database() : nullptr;
    const QString field = chosenField();
    if (!db || field.isEmpty() || !m_params.recordset || !m_params.search)
        return false;

    ToggleHourglass();
    const QString text = m_searchBox->text();
    const Statement statement = m_params.search(field, text);
    *m_params.recordset = db->OpenRecordset(statement.sql, statement.params);
    engine::Recordset& rs = **m_params.recordset;
    if (rs.RecordCount() > 0) {
        m_searchedText = text;
        rs.MoveLast();
        setScrollRange(rs.RecordCount());
        ToggleHourglass();
        if (m_params.firstMatchCurrent)
            showPosition(0, Scroll::IntoView);
        else
            RedrawIndex();
        notifyCurrentChanged();
        return true;
    }
    ToggleHourglass();
    if (m_params.noMatchFound)
        m_params.noMatchFound();
    // The box runs its own event loop: the window holding the panel may close meanwhile.
    const QPointer<IndexPanel> alive(this);
    showMessage(window(), QStringLiteral("No Records Found"), QStringLiteral("Index Error"));
    if (!alive)
        return false;
    ReloadIndex();
    if (m_params.noMatch)
        m_params.noMatch();
    return false;
}

bool IndexPanel::runPendingSearch(bool forChoice)
{
    const bool pending = m_timer.isActive() || (forChoice && m_searchedText.value_or(QString()) != m_searchBox->text());
    return !pending || runSearch();
}

// ---- rows and controls

void IndexPanel::reset()
{
    m_timer.stop();
    m_chooser->clear();
    setScrollRange(0);
    clearRows();
}

void IndexPanel::clearRows()
{
    for (int r = 0; r < kRows; ++r) {
        setRow(r, QString(), QString());
        if (m_inverted[r])
            setRowColours(r, false);
    }
}

void IndexPanel::setPanelEnabled(bool enabled)
{
    if (!enabled)
        m_timer.stop();
    m_chooser->setEnabled(enabled);
    m_scrollBar->setEnabled(enabled);
    m_searchBox->setEnabled(enabled);
    for (QWidget* row : m_rows)
        row->setEnabled(enabled);
}

bool IndexPanel::panelEnabled() const
{
    return m_chooser->isEnabledTo(this);
}

QString IndexPanel::rowCaption(int r) const
{
    if (m_params.rowKind == RowKind::Label)
        return static_cast<IndexRow*>(m_rows[r])->text();
    return static_cast<QLineEdit*>(m_rows[r])->text();
}

void IndexPanel::setRow(int r, const QString& caption, const QString& tag)
{
    if (m_params.rowKind == RowKind::Label)
        static_cast<IndexRow*>(m_rows[r])->setText(caption);
    else
        static_cast<QLineEdit*>(m_rows[r])->setText(caption);
    m_tags[r] = tag;
}

void IndexPanel::setRowColours(int r, bool inverted)
{
    // The system colours of a window: its background and its text; the current row swaps them.
    const QPalette system = QApplication::palette();
    QColor back = system.color(QPalette::Active, QPalette::Window);
    QColor text = system.color(QPalette::Active, QPalette::WindowText);
    if (inverted)
        std::swap(back, text);
    // A new palette repaints the row, so it is set only when a colour differs: most redraws leave
    // every row's colours as they were.
    QPalette palette = m_rows[r]->palette();
    bool changed = false;
    auto put = [&](QPalette::ColorGroup group, QPalette::ColorRole role, const QColor& colour) {
        if (palette.color(group, role) != colour) {
            palette.setColor(group, role, colour);
            changed = true;
        }
    };
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QColor groupText = text;
        if (group == QPalette::Disabled && !inverted)
            groupText = system.color(QPalette::Disabled, QPalette::WindowText);
        put(group, QPalette::Window, back);
        put(group, QPalette::Base, back);
        put(group, QPalette::WindowText, groupText);
        put(group, QPalette::Text, groupText);
    }
    if (changed)
        m_rows[r]->setPalette(palette);
    m_inverted[r] = inverted;
    if (m_params.rowKind == RowKind::Label) {
        const int stop = tabStopRow(m_inverted);
        for (int i = 0; i < kRows; ++i) {
            const Qt::FocusPolicy policy = i == stop ? Qt::StrongFocus : Qt::ClickFocus;
            if (m_rows[i]->focusPolicy() != policy)
                m_rows[i]->setFocusPolicy(policy);
        }
    }
}


void IndexPanel::setScrollRange(qint64 count)
{
    // The scroll range is an int: lists far longer than 32,767 records still reach their end.
    const int max = int(std::clamp<qint64>(count, 0, INT_MAX));
    const QSignalBlocker blocker(m_scrollBar);
    m_scrollBar->setMaximum(max);
    m_scrollBar->setValue(max);
}

void IndexPanel::guarded(const std::function<void()>& work)
{
    try {
        work();
    } catch (const std::exception& error) {
        showError(window(), failureText(error));
    }
}

void IndexPanel::paintEvent(QPaintEvent* event)
{
    // The bare panel draws no frame: the window around it has its own border.
    if (!m_params.bare)
        QGroupBox::paintEvent(event);
}

bool IndexPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        for (int r = 0; r < kRows; ++r) {
            if (watched == m_rows[r] && m_rows[r]->isEnabled() && mouse->button() == Qt::LeftButton) {
                guarded([this, r] { clickRow(r); });
                break;
            }
        }
    } else if (event->type() == QEvent::KeyPress && panelEnabled()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool fromPanel = watched == m_searchBox || watched == m_scrollBar
                               || std::find(m_rows.begin(), m_rows.end(), watched) != m_rows.end();
        if (fromPanel && navigationKey(key)) {
            // From a row, the focus follows the current record.
            if (watched != m_searchBox && watched != m_scrollBar && m_params.rowKind == RowKind::Label)
                m_rows[tabStopRow(m_inverted)]->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (watched == m_searchBox && m_params.searchTrigger == SearchTrigger::KeyPress)
            m_timer.start(m_params.searchDelayMs);
    }
    return QGroupBox::eventFilter(watched, event);
}

bool IndexPanel::navigationKey(const QKeyEvent* key)
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // In the search box Home and End move within the typed text.
    const bool inText = m_searchBox->hasFocus();
    // A search still waiting for its pause runs first, so the key moves among its matches.
    auto move = [this](qint64 rows) {
        guarded([this, rows] {
            if (runPendingSearch(false))
                moveCurrent(rows);
        });
        return true;
    };
    switch (key->key()) {
    case Qt::Key_Up:
        return move(-1);
    case Qt::Key_Down:
        return move(1);
    case Qt::Key_PageUp:
        return move(-(kRows - 1));
    case Qt::Key_PageDown:
        return move(kRows - 1);
    case Qt::Key_Home:
        if (inText)
            return false;
        return move(LLONG_MIN / 2);
    case Qt::Key_End:
        if (inText)
            return false;
        return move(LLONG_MAX / 2);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!m_params.rowChosen)
            return false;
        // Enter chooses among the matches of the text in the search box, never from a list shown
        // for another text.
        guarded([this] {
            if (runPendingSearch(true))
                chooseCurrent();
        });
        return true;
    default:
        return false;
    }
}
