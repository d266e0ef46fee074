/*
 * Sets up the shared application object: the program's style, icon and window fitting when a
 * widget application runs, the settings store of the open data file read through VARS, the closing
 * of both files, and a help window made on first use. GetVariable and PutVariable need VarsRs, so
 * a data file must be open first. EndProgram acts only once.
 */
#include "App.h"

#include "FrameStyle.h"
#include "HelpWindow.h"
#include "Messages.h"
#include "Placement.h"
#include "ProgramIcon.h"
#include "SettingsFailure.h"
#include "core/data/Settings.h"
#include "core/engine/EngineError.h"

#include <QApplication>

App::App(const QString& appDir, QObject* parent) : QObject(parent), AppDir(appDir)
{
    installSettingsFailureHandler();
    // Style, icon and window fitting need a QApplication; under a plain QCoreApplication (or none)
    // the object is made without them.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        useProgramStyle();
        QApplication::setWindowIcon(programIcon());
        placement::fitEveryWindow();
    }
}

App::~App()
{
    closeFiles();
}

QString App::referenceFilePath() const
{
    return AppDir + QStringLiteral("/BIRDS.XXX");
}

QString App::helpFilePath() const
{
    return AppDir + QStringLiteral("/avilog32.html");
}

engine::Value App::GetVariable(const QString& key)
{
    // Without an open data file there is no VARS recordset to read.
    if (!VarsRs) {
        endAfterSettingsFailure(QStringLiteral("Get Variable"),
                                QStringLiteral("The setting %1 cannot be read because no data file is open.").arg(key));
    }
    return settings::GetVariable(*VarsRs, key);
}

void App::PutVariable(const QString& key, const QString& value)
{
    if (!VarsRs) {
        endAfterSettingsFailure(
            QStringLiteral("Put Variable"),
            QStringLiteral("The setting %1 cannot be stored because no data file is open.").arg(key));
    }
    settings::PutVariable(*VarsRs, key, value);
}

std::optional<double> App::numberVariable(const QString& key)
{
    return settings::numberValue(GetVariable(key));
}

settings::Reader App::settingsReader()
{
    return [this](const QString& key) { return GetVariable(key); };
}

void App::closeFiles()
{
    // Recordsets first: they belong to the files and are useless once these close.
    ReportRs.reset();
    BirdRs.reset();
    SiteRs.reset();
    QueryRs.reset();
    VarsRs.reset();
    // The data file and the reference file are handled alike: an empty pointer is skipped, and a
    // file already closed is only released.
    for (auto* db : {&DataDb, &RefDb}) {
        if (*db) {
            try {
                if ((*db)->isOpen())
                    (*db)->Close();
            } catch (const std::exception&) {
                // A file that fails to close is released all the same.
            }
            db->reset();
        }
    }
}

void App::showHelp(QWidget* parent)
{
    if (!m_helpWindow)
        m_helpWindow = std::make_unique<HelpWindow>();
    // The help is loaded again on each call, so a missing file is reported every time, even when
    // the window already exists.
    if (!m_helpWindow->load(helpFilePath())) {
        showMessage(parent,
                    QStringLiteral("The help file %1 was not found. Start Avilog32 in the folder that holds its "
                                   "help and the reference file BIRDS.XXX.")
                        .arg(QDir::toNativeSeparators(helpFilePath())));
        return;
    }
    m_helpWindow->show();
    m_helpWindow->raise();
    m_helpWindow->activateWindow();
}

void App::EndProgram()
{
    // A second call does nothing, so programEnded is emitted at most once.
    if (m_ended)
        return;
    m_ended = true;
    if (m_helpWindow)
        m_helpWindow->close();
    Q_EMIT programEnded();
}

HelpWindow* App::helpWindow() const
{
    return m_helpWindow.get();
}
