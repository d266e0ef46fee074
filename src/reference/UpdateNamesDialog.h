#pragma once

#include "core/data/NameUpdate.h"

#include <QDialog>
#include <QList>

class App;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace reference {

// Update Species Names (FormUpdateNames), opened from the site window's File menu with a data file
// open: lists each English/Latin pair of the log's bird records that the reference list does not
// hold, with the number of records and the current name proposed for it. The user ticks the rows to
// change (one by one, or all with Accept All); Update renames those records in one transaction and
// shows a report that can be saved as CSV; Cancel changes nothing. A row without a proposal cannot
// be ticked: records never change unasked.
class UpdateNamesDialog : public QDialog {
    Q_OBJECT

public:
    UpdateNamesDialog(App& app, QWidget* parent = nullptr);

    // Bird records changed by Update (0 before, and after Cancel).
    qint64 recordsChanged() const { return m_changed; }

    QTableWidget* table() const { return m_table; }
    QPushButton* acceptAllButton() const { return m_acceptAll; }
    QPushButton* updateButton() const { return m_update; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }
    QPlainTextEdit* reportBox() const { return m_report; }
    // Writes the report as CSV to `path`; false (with the error shown) when it cannot.
    bool saveReportTo(const QString& path);

private:
    void load();
    void acceptAll();
    void update();
    void saveReport();
    void showReport();

    App& m_app;
    QList<species::OldName> m_names;
    QList<species::RenameResult> m_results;
    qint64 m_changed = 0;
    QLabel* m_label;
    QTableWidget* m_table;
    QPlainTextEdit* m_report;
    QPushButton* m_acceptAll;
    QPushButton* m_update;
    QPushButton* m_save;
    QPushButton* m_cancel;
};

} // namespace reference
