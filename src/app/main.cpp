#include "gui/App.h"
#include "gui/SingleInstance.h"
#include "records/SiteWindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    SingleInstance instance;
    if (!instance.startOrHandOver())
        return 0; // another copy runs: its windows came to the front, or a box said it runs
    App app;
    QObject::connect(&app, &App::programEnded, &application, &QCoreApplication::quit, Qt::QueuedConnection);
    SiteWindow siteWindow(app);
    QObject::connect(&instance, &SingleInstance::showRequested, &siteWindow,
                     [&siteWindow] { bringWindowsToFront(&siteWindow); });
    siteWindow.show();
    return application.exec();
}
