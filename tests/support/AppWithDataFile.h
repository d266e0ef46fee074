#pragma once

// A fresh App with a data file open as the program opens one. Header only: the binaries that use it
// link avilog_gui (through the library they test).

#include "core/data/Settings.h"
#include "core/engine/Database.h"
#include "core/engine/Engine.h"
#include "core/engine/Recordset.h"
#include "gui/App.h"
#include "gui/Twips.h"
#include "support/TempDataFile.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <memory>

namespace testsupport {

// A new data file in a temporary folder, opened into a fresh App (AppDir is that folder): DataDb,
// VarsRs (index IVAR) holding the default settings, QueryRs over QUERY with no index.
class AppWithDataFile {
public:
    explicit AppWithDataFile(const QString& name = QStringLiteral("test.mdb")) : file(name)
    {
        app = std::make_unique<App>(QFileInfo(file.path()).absolutePath());
        open();
    }
    ~AppWithDataFile() { app->closeFiles(); }
    AppWithDataFile(const AppWithDataFile&) = delete;
    AppWithDataFile& operator=(const AppWithDataFile&) = delete;

    // Closes the data file and opens it again, as a new open does.
    void reopen()
    {
        app->closeFiles();
        open();
    }

    TempDataFile file;
    std::unique_ptr<App> app;

private:
    void open()
    {
        app->DataDb = engine::OpenDatabase(file.path());
        app->DataFilePath = file.path();
        app->VarsRs = app->DataDb->OpenRecordset(QStringLiteral("VARS"));
        app->VarsRs->SetIndex(QStringLiteral("IVAR"));
        app->QueryRs = app->DataDb->OpenRecordset(QStringLiteral("QUERY"));
        if (app->VarsRs->RecordCount() < 1) {
            settings::ScreenMetrics metrics;
            if (QScreen* screen = QGuiApplication::primaryScreen()) {
                metrics.screenWidth = twips::fromPixelsX(screen->geometry().width());
                metrics.screenHeight = twips::fromPixelsY(screen->geometry().height());
            }
            settings::writeDefaultSettings(*app->DataDb, *app->VarsRs, metrics);
        }
        app->AppState = ProgramState::Data;
    }
};

} // namespace testsupport
