/*
 * Snapshots the active window and focused widget when made, and restores both when destroyed.
 */
#include "FocusReturn.h"

#include <QApplication>

FocusReturn::FocusReturn() : m_window(QApplication::activeWindow()), m_focus(QApplication::focusWidget()) {}

FocusReturn::~FocusReturn()
{
    if (!m_window || !m_window->isVisible())
        return;
    if (QApplication::activeWindow() != m_window) {
        m_window->raise();
        m_window->activateWindow();
    }
    // Refocused only if it still lives in that window and can take focus.
    if (m_focus && m_focus->window() == m_window && m_focus->isVisible() && m_focus->isEnabled())
        m_focus->setFocus(Qt::ActiveWindowFocusReason);
}
