#pragma once

#include "core/engine/Recordset.h"

#include <QFrame>
#include <QPointer>
#include <QSet>

#include <memory>

class App;
class IndexPanel;
class QWindow;

namespace reference {

// The bird-name picker Form8: a small borderless window under a name box of the bird window that
// lists the reference species by PickerField. A click on a name writes the species' English and
// Latin names into the bird window's Text1(0) and Text1(1) and closes it; Esc, or activating
// another window, closes it without a change. It deletes itself when it closes.
class BirdPicker : public QFrame {
    Q_OBJECT

public:
    BirdPicker(App& app, QWidget* birdWindow);
    ~BirdPicker() override;

    // Stands the picker under the bird window's box Text1(i), its right edge a little past the box's.
    void placeUnder(int i);

    IndexPanel* indexPanel() const { return m_panel; }
    engine::Recordset* pickerRs() const { return m_pickerRs.get(); }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layOut();
    void choose(engine::Recordset& entry);
    // The English names that more than one species of the reference list bears, in lower case.
    void findRepeatedNames();
    // A row of the English list shows the Latin name beside an English name that repeats.
    QString caption(engine::Recordset& entry, const QString& field) const;
    // Closes when another window of the program becomes active.
    void closeOnOtherWindow(QWindow* active);
    // Active again after a box, the focus in the filter box.
    void takeFocusBack();

    App& m_app;
    QPointer<QWidget> m_birdWindow;
    std::unique_ptr<engine::Recordset> m_pickerRs; // PickerRs
    IndexPanel* m_panel;
    bool m_wasActive = false;
    bool m_reportingNoMatch = false; // between a filter without a match and the list shown again
    QSet<QString> m_repeatedNames;
};

} // namespace reference
