#pragma once

#include "core/engine/Import.h"
#include "core/engine/Progress.h"

#include <QDialog>

#include <vector>

class App;
class FileChooserPanel;
class QPushButton;
class QStackedWidget;

namespace maintenance {

// maintenance::importDataFile with the program's two database handles: the destination is opened as
// DataDb and the source as RefDb, and both are closed when the import ends, however it ends, so no
// data file is left open.
engine::ImportCounts importDataFile(App& app, const QString& destination, const QString& source,
                                    const engine::Progress& progress = {});

// The import wizard (Form15, "DB Import Wizard"): adds every site record of one data file, each
// with its bird records, to another data file. Two pages: the destination, then the source. It
// borrows the program's DataDb and RefDb for the two files and leaves both closed, so the program
// stays without an open data file. A finished import says how many records it added. All buttons
// are one array Command1 with one handler.
class ImportWizard : public QDialog {
    Q_OBJECT

public:
    explicit ImportWizard(App& app, QWidget* parent = nullptr);

    // The page in front: 0 "Destination DB", 1 "Source DB".
    int currentPage() const;
    FileChooserPanel* destinationPanel() const { return m_destination; }
    FileChooserPanel* sourcePanel() const { return m_source; }

    // The Click handler of the button array.
    void Command1Click(int index);

private:
    void showPage(int page);
    void import();

    App& m_app;
    QStackedWidget* m_pages;
    std::vector<QPushButton*> m_buttons;
    FileChooserPanel* m_destination;
    FileChooserPanel* m_source;
};

} // namespace maintenance
