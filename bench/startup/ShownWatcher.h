#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Tells when every one of a set of windows has been painted for the first time: the moment a user
// sees them. The start-up probes end there, so that a start is timed to the windows showing.
class ShownWatcher : public QObject {
public:
    ShownWatcher(QList<QWidget*> windows, std::function<void()> whenShown) : m_whenShown(std::move(whenShown))
    {
        for (QWidget* window : windows) {
            m_waiting.append(window);
            window->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_waiting.removeAll(watched) > 0) {
            watched->removeEventFilter(this);
            if (m_waiting.isEmpty() && m_whenShown) {
                // After this paint has been delivered, not inside it.
                QMetaObject::invokeMethod(this, m_whenShown, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QObject*> m_waiting;
    std::function<void()> m_whenShown;
};
