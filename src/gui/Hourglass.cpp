#include "Hourglass.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

void ToggleHourglass()
{
    if (QGuiApplication::overrideCursor() == nullptr)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void HourglassOff()
{
    while (QGuiApplication::overrideCursor() != nullptr)
        QGuiApplication::restoreOverrideCursor();
}

bool isHourglass()
{
    return QGuiApplication::overrideCursor() != nullptr;
}
