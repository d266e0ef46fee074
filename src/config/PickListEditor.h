#pragma once

#include "ConfigCommands.h"

#include <QDialog>

class App;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace config {

// The pick-list editor "Lists": Form3 for the lists of the site slots, Form7 for those of the bird
// slots. Combo1 chooses the slot, List1 shows its entries, Text1 holds the text to add or the new
// text of the chosen entry. Every change is stored at once; the window closes with its close box.
class PickListEditor : public QDialog {
    Q_OBJECT

public:
    PickListEditor(App& app, Side side, QWidget* parent = nullptr);

    // Offers slot n, under its label, in Combo1.
    void addSlot(const QString& label, int n);
    // Selects the first slot, which lists its entries.
    void selectFirstSlot();

    QComboBox* slotBox() const { return m_slots; }
    QLineEdit* textBox() const { return m_text; }
    QListWidget* entryList() const { return m_entries; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* deleteButton() const { return m_delete; }
    // The RECNO of the entry last chosen in List1 (the tag of Text1); -1 when none is chosen.
    qint64 chosenEntry() const { return m_chosen; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The key of the chosen slot's list, "f1-list3"; empty when no slot is chosen.
    QString currentKey() const;
    void chooseSlot();
    void chooseEntry();
    void addClicked();
    void editClicked();
    void deleteClicked();
    // Runs Edit or Delete on the chosen entry's row, found through the index IRECNO; the settings
    // table is back on IVAR afterwards, whatever happened.
    bool changeChosenRow(bool remove);

    App& m_app;
    Side m_side;
    QComboBox* m_slots = nullptr;
    QLineEdit* m_text = nullptr;
    QListWidget* m_entries = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    qint64 m_chosen = -1;
};

} // namespace config
