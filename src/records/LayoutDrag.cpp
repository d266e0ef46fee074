#include "LayoutDrag.h"

#include "SlotLayout.h"
#include "gui/App.h"
#include "gui/Twips.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QRubberBand>

#include <cmath>

namespace {

constexpr double kGrid = 100;

double toTwipsX(double pixels)
{
    return pixels * twips::kPerInch / twips::dpiX();
}

double toTwipsY(double pixels)
{
    return pixels * twips::kPerInch / twips::dpiY();
}

} // namespace

LayoutDrag::LayoutDrag(App& app, const settings::SlotKeys& keys, QWidget* area, const QList<QWidget*>& boxes,
                       const QList<QLabel*>& labels, QWidget* indexFrame, QWidget* recordsFrame, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_keys(keys)
    , m_area(area)
    , m_boxes(boxes)
    , m_labels(labels)
    , m_indexFrame(indexFrame)
    , m_recordsFrame(recordsFrame)
    , m_outline(new QRubberBand(QRubberBand::Rectangle, area))
{
    m_outline->setObjectName(QStringLiteral("dragOutline"));
    m_outline->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_outline->hide();
    for (QWidget* box : m_boxes) {
        box->installEventFilter(this);
        // A multi-line box takes the mouse in its text area.
        if (auto* scrolling = qobject_cast<QAbstractScrollArea*>(box))
            scrolling->viewport()->installEventFilter(this);
    }
    m_indexFrame->installEventFilter(this);
    m_recordsFrame->installEventFilter(this);
}

QWidget* LayoutDrag::controlOf(QObject* watched) const
{
    for (QWidget* box : m_boxes) {
        if (watched == box)
            return box;
        if (auto* scrolling = qobject_cast<QAbstractScrollArea*>(box); scrolling && watched == scrolling->viewport())
            return box;
    }
    if (watched == m_indexFrame)
        return m_indexFrame;
    if (watched == m_recordsFrame)
        return m_recordsFrame;
    return nullptr;
}

int LayoutDrag::slotOf(QWidget* control) const
{
    if (control == m_indexFrame)
        return kIndexFrameSlot;
    if (control == m_recordsFrame)
        return kRecordsFrameSlot;
    return int(m_boxes.indexOf(control));
}

bool LayoutDrag::MouseDown(QWidget* control, const QPointF& pressed)
{
    // Nothing is placed while no data file is open: there is nowhere to store the place.
    if (m_app.AppState == ProgramState::Closed)
        return false;
    const int slot = slotOf(control);
    if (slot < 0)
        return false;
    if (slot < kIndexFrameSlot) {
        // A locked window keeps its boxes where they are; the press is an ordinary click.
        const auto lock = m_app.numberVariable(m_keys.lock());
        if (lock && *lock == 1)
            return false;
    }
    GrabX = int(std::lround(toTwipsX(pressed.x())));
    GrabY = int(std::lround(toTwipsY(pressed.y())));
    control->setProperty("Tag", QString::number(slot));
    m_dragged = control;
    m_grabPixels = pressed;
    m_outline->setGeometry(control->geometry());
    m_outline->raise();
    m_outline->show();
    return true;
}

void LayoutDrag::DragDrop(QWidget* source, double x, double y)
{
    if (m_app.AppState == ProgramState::Closed || !source)
        return;
    bool ok = false;
    const int tag = source->property("Tag").toString().toInt(&ok);
    if (!ok)
        return;
    // The grid point up and to the left of where the grabbed point would put the control. A box
    // stands m_boxShift pixels right of its stored place; frames stand where they are stored.
    const bool box = tag >= 0 && tag < m_labels.size();
    const int shift = box ? m_boxShift : 0;
    const qint64 left = qint64(std::floor((x - GrabX - toTwipsX(shift)) / kGrid) * kGrid);
    const qint64 top = qint64(std::floor((y - GrabY) / kGrid) * kGrid);
    source->move(twips::toPixelsX(double(left)) + shift, twips::toPixelsY(double(top)));
    // The place as computed, in whole twips: the pixel grid must not shift what is stored.
    m_app.PutVariable(m_keys.left(tag), QString::number(left));
    m_app.PutVariable(m_keys.top(tag), QString::number(top));
    if (box)
        m_labels[tag]->move(twips::toPixelsX(double(left - slotlayout::kLabelOffset)) + shift,
                            twips::toPixelsY(double(top)));
    if (m_afterDrop)
        m_afterDrop();
}

bool LayoutDrag::onSurface(const QPointF& point) const
{
    if (!m_area->rect().contains(point.toPoint()))
        return false;
    // Any control counts, labels too, though they let clicks through to what lies below them.
    for (QObject* child : m_area->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget != m_outline && !widget->isHidden() && widget->geometry().contains(point.toPoint()))
            return false;
    }
    return true;
}

void LayoutDrag::endDrag()
{
    m_outline->hide();
    m_dragged = nullptr;
    m_button = Qt::NoButton;
}

bool LayoutDrag::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        QWidget* control = controlOf(watched);
        if (!control)
            break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_dragged)
            endDrag(); // a release that never came
        const QPointF inControl = static_cast<QWidget*>(watched)->mapTo(control, mouse->position());
        // A frame is dragged by its own surface, not by a control inside it.
        if ((control == m_indexFrame || control == m_recordsFrame) && control->childAt(inControl.toPoint()))
            break;
        if (MouseDown(control, inControl)) {
            m_button = mouse->button();
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        if (!m_dragged)
            break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF inArea = static_cast<QWidget*>(watched)->mapTo(m_area, mouse->position());
        m_outline->move((inArea - m_grabPixels).toPoint());
        return true;
    }
    case QEvent::MouseButtonDblClick:
        if (m_dragged)
            return true;
        break;
    case QEvent::MouseButtonRelease: {
        if (!m_dragged)
            break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != m_button)
            return true;
        QWidget* source = m_dragged;
        endDrag();
        // Over another window (the other record window among them) the drop is refused.
        QWidget* under = QApplication::topLevelAt(mouse->globalPosition().toPoint());
        if (under && under != m_area->window())
            return true;
        const QPointF inArea = static_cast<QWidget*>(watched)->mapTo(m_area, mouse->position());
        if (onSurface(inArea))
            DragDrop(source, toTwipsX(inArea.x()), toTwipsY(inArea.y()));
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
