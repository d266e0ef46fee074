/*
 * Switches the wait cursor through Qt's override-cursor stack and counts live PaintOnceAfterwards
 * guards in a file-level counter; ToggleHourglass processes non-input events only while that count
 * is zero.
 */
#include "Hourglass.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace {

int paintsDeferred = 0;

} // namespace

PaintOnceAfterwards::PaintOnceAfterwards()
{
    ++paintsDeferred;
}

PaintOnceAfterwards::~PaintOnceAfterwards()
{
    --paintsDeferred;
}

void ToggleHourglass()
{
    if (QGuiApplication::overrideCursor() == nullptr)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
    if (paintsDeferred == 0)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void HourglassOff()
{
    // Pops every stacked override, since pairs may be left unbalanced.
    while (QGuiApplication::overrideCursor() != nullptr)
        QGuiApplication::restoreOverrideCursor();
}

bool isHourglass()
{
    return QGuiApplication::overrideCursor() != nullptr;
}
