#include "core/gui/App.h"
#include "core/gui/SingleInstance.h"
#include "records/SiteWindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    SingleInstance instance;
    if (!instance.tryStart())
        return 0; // another copy runs: end at once, without a window
    App app;
    QObject::connect(&app, &App::programEnded, &application, &QCoreApplication::quit, Qt::QueuedConnection);
    SiteWindow siteWindow(app);
    siteWindow.show();
    return application.exec();
}
