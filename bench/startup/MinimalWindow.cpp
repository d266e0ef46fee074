// avilog32-bench-minimal: the least a Qt Widgets program does to show a window with a line of text
// in it. The benchmark holds Avilog32's start-up against it: it starts, shows one window and ends
// once the window is painted. The text makes it load the fonts, as every program that shows any
// text does.

#include "ShownWatcher.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(400, 300);
    QLabel text(QStringLiteral("A window."), &window);
    text.move(20, 20);
    ShownWatcher watcher({&window}, [] { QCoreApplication::quit(); });
    window.show();
    return application.exec();
}
