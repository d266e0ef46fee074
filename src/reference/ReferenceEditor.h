#pragma once

#include "core/engine/Recordset.h"

#include <QDialog>
#include <QString>

#include <array>
#include <memory>

class App;
class IndexPanel;
class QLineEdit;
class QPushButton;

namespace reference {

// The reference list editor Form5: browse, filter, add, change and delete the species of the
// reference file. Its browsing part is the index panel over the window's own SpeciesRs; the names
// of the highlighted entry fill Text1 (English) and Text2 (Latin).
class ReferenceEditor : public QDialog {
    Q_OBJECT

public:
    explicit ReferenceEditor(App& app, QWidget* parent = nullptr);
    ~ReferenceEditor() override;

    // Enables Command1(i) where character i + 1 of the code is "1": "1110" browsing, "0001" adding
    // or editing.
    void SetButtonState(const QString& code);
    // The button handler, with the button's index: 0 Add, 1 Edit, 2 Delete, 3 Update.
    void command(int index);

    IndexPanel* indexPanel() const { return m_panel; }
    QPushButton* button(int index) const { return m_buttons[index]; }
    engine::Recordset* speciesRs() const { return m_speciesRs.get(); }
    QString editMode() const { return m_editMode; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // The parts of the window, made once by the constructor.
    void buildNameBoxes();  // Label1/Text1 English, Label2/Text2 Latin
    void buildIndexPanel(); // the index panel over SpeciesRs
    void buildButtons();    // Command1(0..3)
    void setFocusOrder();

    void add();
    void edit();
    void remove();
    void update();
    void startEditing(const QString& mode);
    // Gives up an entry being added or edited: closing the window never stores it.
    void discardPending();
    // The entry the buttons act on: the current one of SpeciesRs, when there is one.
    bool hasCurrentEntry() const;

    App& m_app;
    std::unique_ptr<engine::Recordset> m_speciesRs; // SpeciesRs
    QString m_editMode;                             // EditMode: "ADD" or "EDIT"
    bool m_hasEntries = false;
    QLineEdit* m_english = nullptr;
    QLineEdit* m_latin = nullptr;
    IndexPanel* m_panel = nullptr;
    std::array<QPushButton*, 4> m_buttons{};
};

} // namespace reference
