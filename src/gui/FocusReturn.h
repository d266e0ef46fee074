#pragma once

#include <QPointer>
#include <QWidget>

// Gives the focus back, when it ends, to the window that was active and the control that had the
// focus when it began, so that a modal box or dialog in between leaves the keyboard where the user
// was (the platform would activate whichever window it likes). Nothing happens when that window
// has gone or is hidden meanwhile.
class FocusReturn {
public:
    FocusReturn();
    ~FocusReturn();
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
};
