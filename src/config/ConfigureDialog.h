#pragma once

#include "ConfigCommands.h"

#include <QDialog>
#include <QList>

class App;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace config {

class ConfigurableWindow;

// The Configure dialog of a record window: Form2 for the nine site slots, Form6 for the six bird
// slots. One row per slot: label, visible, width in characters, pick list; above them the lock of
// the window's layout. Load copies the settings into the controls; OK checks them, stores them and
// applies them to the record window; Cancel and the close box store nothing.
class ConfigureDialog : public QDialog {
    Q_OBJECT

public:
    ConfigureDialog(App& app, ConfigurableWindow& window, Side side, QWidget* parent = nullptr);

    Side side() const { return m_side; }
    QCheckBox* lockBox() const { return m_lock; }
    QLineEdit* labelBox(int n) const { return m_labels[n]; }
    QCheckBox* visibleBox(int n) const { return m_visible[n]; }
    QLineEdit* widthBox(int n) const { return m_widths[n]; }
    QCheckBox* pickBox(int n) const { return m_picks[n]; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Whether the row of slot n shows its width box and its pick-list box. The others stay hidden
    // and are written back as they were loaded: the site date slot keeps its width, the slots
    // filled by other means (the date, the bird names, the notes) keep their pick flags.
    static bool widthShown(Side side, int n);
    static bool pickShown(Side side, int n);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void load();
    // The reason OK cannot store the dialog as it stands, with the control to put right; an empty
    // text when everything can be stored.
    QString refusal(QWidget** culprit) const;
    void okClicked();
    void store();

    App& m_app;
    ConfigurableWindow& m_window;
    Side m_side;
    const settings::SlotKeys& m_keys;
    int m_last;
    QCheckBox* m_lock = nullptr;
    QList<QLabel*> m_rowCaptions;
    QList<QLineEdit*> m_labels;
    QList<QCheckBox*> m_visible;
    QList<QLineEdit*> m_widths;
    QList<QCheckBox*> m_picks;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace config
