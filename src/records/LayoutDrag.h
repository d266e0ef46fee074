#pragma once

#include "core/data/SlotKeys.h"

#include <functional>

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

class App;
class QLabel;
class QRubberBand;
class QWidget;

// Arranging a record window with the mouse. A field box (while the window is unlocked) or one of
// the two frames (always) is pressed, its outline follows the mouse, and where the button is
// released on the window's own surface the control lands on the 100-twip grid, its label follows,
// and the new place is stored at once under the keys from which the window is laid out when a data
// file opens: the slot's "left" and "top" keys ("f1-3left", "f4-11top"). Released over a control,
// outside the window, or over the other record window, nothing moves and nothing is stored.
class LayoutDrag : public QObject {
    Q_OBJECT

public:
    // Slot numbers of the frames in the settings keys.
    static constexpr int kIndexFrameSlot = settings::SlotKeys::kIndexFrame;
    static constexpr int kRecordsFrameSlot = settings::SlotKeys::kRecordsFrame;

    // `area` is the window's client area, the parent of the boxes, labels and frames. Box n and
    // label n belong to slot n.
    LayoutDrag(App& app, const settings::SlotKeys& keys, QWidget* area, const QList<QWidget*>& boxes,
               const QList<QLabel*>& labels, QWidget* indexFrame, QWidget* recordsFrame, QObject* parent = nullptr);

    // Mouse-down on a field box or a frame, at `pressed` (pixels inside the control): when the
    // control may be dragged now, notes the grab point and the control's slot in its "Tag" and
    // starts the drag. Returns whether a drag started.
    bool MouseDown(QWidget* control, const QPointF& pressed);
    // The drop of the dragged control on the window's own surface at (x, y), twips of the client
    // area: the control and its label move and the place is stored.
    void DragDrop(QWidget* source, double x, double y);

    // The grab point of the last mouse-down, in twips inside the pressed control.
    int GrabX = 0;
    int GrabY = 0;

    // The control being dragged, if any.
    QWidget* dragged() const { return m_dragged; }

    // Called after a drop has moved a control (the window fits its labels to their new room).
    void setAfterDrop(std::function<void()> afterDrop) { m_afterDrop = std::move(afterDrop); }
    // Pixels by which the window shows its field boxes right of their stored places (the room
    // made for their labels): a dropped box is stored that much further left than it stands.
    void setBoxShift(int pixels) { m_boxShift = pixels; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The box or frame that a press on `watched` concerns (the note's text area belongs to its box).
    QWidget* controlOf(QObject* watched) const;
    int slotOf(QWidget* control) const;
    // Whether a point of the client area is on its surface, not on any control.
    bool onSurface(const QPointF& point) const;
    void endDrag();

    App& m_app;
    const settings::SlotKeys& m_keys;
    QWidget* m_area;
    QList<QWidget*> m_boxes;
    QList<QLabel*> m_labels;
    QWidget* m_indexFrame;
    QWidget* m_recordsFrame;
    QRubberBand* m_outline;
    QPointer<QWidget> m_dragged;
    QPointF m_grabPixels;
    Qt::MouseButton m_button = Qt::NoButton;
    std::function<void()> m_afterDrop;
    int m_boxShift = 0;
};
