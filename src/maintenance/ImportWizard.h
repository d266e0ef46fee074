#pragma once

#include <QDialog>

#include <vector>

class App;
class FileChooserPanel;
class QPushButton;
class QStackedWidget;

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
