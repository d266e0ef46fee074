#pragma once

#include <QDialog>

#include <vector>

class FileChooserPanel;
class QCheckBox;
class QPushButton;
class QStackedWidget;

namespace maintenance {

// The copy wizard (Form13, "DB Copy Wizard"): makes a new data file from an existing one with the
// same schema and, as the user chooses, the same settings and saved queries, but no site or bird
// records. Three pages: the source, the destination (a name typed without an extension gets
// ".mdb"), what to keep. A finished copy says what the new file holds. All buttons are one array
// Command1 with one handler.
class CopyWizard : public QDialog {
    Q_OBJECT

public:
    explicit CopyWizard(QWidget* parent = nullptr);

    // The page in front: 0 "Source DB", 1 "Destination DB", 2 "Preserve Data".
    int currentPage() const;
    FileChooserPanel* sourcePanel() const { return m_source; }
    FileChooserPanel* destinationPanel() const { return m_destination; }

    // The Click handler of the button array.
    void Command1Click(int index);

private:
    void showPage(int page);
    void addDataFileExtension();
    void copy();

    QStackedWidget* m_pages;
    std::vector<QPushButton*> m_buttons;
    FileChooserPanel* m_source;
    FileChooserPanel* m_destination;
    QCheckBox* m_keepConfiguration;
    QCheckBox* m_keepQueries;
};

} // namespace maintenance
