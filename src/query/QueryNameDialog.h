#pragma once

#include <QDialog>

class App;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace query {

// The Query Name dialog (Form12): lists the saved queries, takes the name of one (or a new name)
// and can delete saved queries. It speaks to its caller through App::QueryDialogArgs: the caller
// sets Caption; every way out sets Result ("0" cancelled, "1" a new name, "2" an existing name),
// and OK sets Name. After OK, QueryRs has the index "INAME" and stands on the saved query of that
// name, or on no row when there is none.
class QueryNameDialog : public QDialog {
    Q_OBJECT

public:
    explicit QueryNameDialog(App& app, QWidget* parent = nullptr);

    QLineEdit* nameBox() const { return m_name; }
    QListWidget* list() const { return m_list; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* deleteButton() const { return m_delete; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void chooseItem(QListWidgetItem* item);
    void okClicked();
    void deleteClicked();

    App& m_app;
    QLineEdit* m_name = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_delete = nullptr;
};

} // namespace query
