#pragma once

#include "core/exchange/FieldRoles.h"

#include <QDialog>
#include <QList>

class App;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace exchange {

// The Exchange Fields dialog FormExchangeFields, from the site window's File menu: each site slot
// and each free bird slot with its label and the role it holds for exchanges with eBird and
// spreadsheets (guessed from the labels the first time), and the defaults for what no slot holds.
// OK keeps them in the data file's settings; Cancel changes nothing.
class ExchangeFieldsDialog : public QDialog {
    Q_OBJECT

public:
    ExchangeFieldsDialog(App& app, QWidget* parent = nullptr);

    // The role list of site slot 1..8 and of bird slot 2, 3 or 5 (null for other slots).
    QComboBox* siteCombo(int slot) const { return m_siteCombos.value(slot); }
    QComboBox* birdCombo(int slot) const { return m_birdCombos.value(slot); }
    QLineEdit* countryBox() const { return m_country; }
    QLineEdit* stateBox() const { return m_state; }
    QComboBox* protocolCombo() const { return m_protocol; }
    QLineEdit* observersBox() const { return m_observers; }
    QCheckBox* completeBox() const { return m_complete; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    // What the dialog shows now, as roles.
    FieldRoles shownRoles() const;

private:
    struct WindowSlots;
    // The parts of the dialog: the slots of a record window with their role lists, and the
    // defaults.
    QGroupBox* slotsBox(const WindowSlots& window, QList<QComboBox*>& combos);
    QGroupBox* defaultsBox();
    void showRoles(const FieldRoles& roles);
    void roleChosen(QComboBox* chosen, const QList<QComboBox*>& window);
    void ok();

    App& m_app;
    QList<QComboBox*> m_siteCombos; // by slot; null where no role is taken
    QList<QComboBox*> m_birdCombos;
    QLineEdit* m_country;
    QLineEdit* m_state;
    QComboBox* m_protocol;
    QLineEdit* m_observers;
    QCheckBox* m_complete;
    QLabel* m_note;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

// Opens the dialog over `parent` (a data file is open).
void showExchangeFields(App& app, QWidget* parent);

} // namespace exchange
