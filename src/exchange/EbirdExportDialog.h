#pragma once

#include <QDialog>

class App;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace exchange {

// The Export to eBird dialog FormEbirdExport, from the site window's File menu: which site records
// (all, a date range, or those listed now), whether records that already hold an eBird checklist ID
// go too, and the format: eBird's Record Format for upload, or one CSV of every site and bird
// record for spreadsheets. OK asks for the file, writes it with progress and says what was written
// and which records were refused, and why.
class EbirdExportDialog : public QDialog {
    Q_OBJECT

public:
    EbirdExportDialog(App& app, QWidget* parent = nullptr);

    QRadioButton* allOption() const { return m_all; }
    QRadioButton* rangeOption() const { return m_range; }
    QRadioButton* listedOption() const { return m_listed; }
    QLineEdit* fromBox() const { return m_from; }
    QLineEdit* toBox() const { return m_to; }
    QCheckBox* submittedBox() const { return m_submitted; }
    QRadioButton* ebirdOption() const { return m_ebird; }
    QRadioButton* sheetOption() const { return m_sheet; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    void ok();

    App& m_app;
    QRadioButton* m_all;
    QRadioButton* m_range;
    QRadioButton* m_listed;
    QLineEdit* m_from;
    QLineEdit* m_to;
    QCheckBox* m_submitted;
    QRadioButton* m_ebird;
    QRadioButton* m_sheet;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

void showEbirdExport(App& app, QWidget* parent);

} // namespace exchange
