#pragma once

#include "core/data/ProgramState.h"
#include "core/data/SlotKeys.h"
#include "core/engine/Database.h"
#include "core/engine/Recordset.h"
#include "core/engine/Value.h"

#include <QDir>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class HelpWindow;
class QWidget;

// What the Query Name dialog is given and gives back: Result "0" cancelled, "1" a new name, "2" an
// existing name.
struct QueryDialogArguments {
    QString Caption;
    QString Result;
    QString Name;
};

// The one application object: the program's globals, shared by every window. Windows receive it;
// a test makes a fresh one.
class App : public QObject {
    Q_OBJECT

public:
    // AppDir is the current directory when the program starts; the reference file and the help
    // are found there.
    explicit App(const QString& appDir = QDir::currentPath(), QObject* parent = nullptr);
    ~App() override;

    // The globals, under their usual names.
    ProgramState AppState = ProgramState::Closed; // set only through SetAppState of the site window
    QString AppDir;
    std::shared_ptr<engine::Database> DataDb;
    std::shared_ptr<engine::Database> RefDb;
    std::unique_ptr<engine::Recordset> VarsRs;   // table VARS, index IVAR
    std::unique_ptr<engine::Recordset> QueryRs;  // table QUERY
    std::unique_ptr<engine::Recordset> SiteRs;   // the listed site records
    std::unique_ptr<engine::Recordset> BirdRs;   // the listed bird records
    std::unique_ptr<engine::Recordset> ReportRs; // the result of Run Query
    QString PickerField = QStringLiteral("ENGLISH");
    QueryDialogArguments QueryDialogArgs;
    QString DataFilePath; // the open data file as chosen in the file dialog

    QString referenceFilePath() const; // AppDir/BIRDS.XXX
    QString helpFilePath() const;      // AppDir/avilog32.html

    // The settings store of the open data file. A failure (no data file open, a value too long, a
    // damaged file) shows its message and ends the program.
    engine::Value GetVariable(const QString& key);
    void PutVariable(const QString& key, const QString& value);
    // A setting read as a number; empty when it has no row or does not read as a number.
    std::optional<double> numberVariable(const QString& key);
    // GetVariable as a settings reader, for the slot descriptions of settings::SlotKeys.
    settings::Reader settingsReader();

    // Closes the data file and the reference file with all their recordsets.
    void closeFiles();

    // The help window with the contents of the program's help.
    void showHelp(QWidget* parent = nullptr);
    HelpWindow* helpWindow() const;

    // Ends the program: the event loop stops once control returns to it.
    void EndProgram();
    bool ended() const { return m_ended; }

Q_SIGNALS:
    void programEnded();

private:
    std::unique_ptr<HelpWindow> m_helpWindow;
    bool m_ended = false;
};
