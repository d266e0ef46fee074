#pragma once

#include "config/ConfigurableWindow.h"
#include "core/data/ProgramState.h"
#include "core/data/SlotKeys.h"
#include "core/engine/Value.h"
#include "widgets/IndexPanel.h"

#include <QFont>
#include <QList>
#include <QMainWindow>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class App;
class LayoutDrag;
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;

namespace engine {
class Recordset;
}

// A record window: the labels and field boxes of its slots, its index panel, the Records frame
// with the buttons Command1(0) to Command1(3), its menus and its place on the screen. One class
// serves the site window (Form1) and the bird window (Form4); what differs between them is given
// by Params, and the window's own procedures (its state, its aids while a record is added or
// edited, what it writes) by the window itself.
class RecordWindow : public QMainWindow, public config::ConfigurableWindow {
    Q_OBJECT

public:
    struct Params {
        QString objectName; // "Form1", "Form4"
        QString title;
        // The settings of the window's slots, frames and placement (SlotKeys::site() or bird()):
        // slots 0 to count() - 1, the last one the note; the field chooser offers slots 0 to
        // lastListed() when a file opens.
        const settings::SlotKeys* keys = nullptr;
        // Named in the error when every listed slot is hidden ("site window").
        QString windowName;
        int boxWidth = 0; // design width of the field boxes, in twips
        // How many characters each slot's field holds (0: not a text field); the boxes and
        // combos take no more.
        QList<int> fieldSizes;
        // Where the window's record set lives (SiteRs, BirdRs).
        std::unique_ptr<engine::Recordset>* recordset = nullptr;
        // The index panel; its showCurrent and clearCurrent are the window's field boxes.
        IndexPanel::Params index;
        // Builds what the window shows between its field boxes and its Records frame (in that
        // order of its controls, which is also the order of the Tab key).
        std::function<void(QWidget* area)> buildExtras;
        // The font in which the widths of the field boxes are measured.
        std::function<QFont()> measureFont;
    };

    RecordWindow(App& app, Params params, QWidget* parent);
    ~RecordWindow() override;

    const settings::SlotKeys& keys() const { return *m_params.keys; }
    int slotCount() const { return m_params.keys->count(); }
    IndexPanel* indexPanel() const override { return m_indexPanel; }

    // The edit area.
    QLabel* label(int n) const { return m_labels[n]; }
    QWidget* fieldBox(int n) const { return m_boxes[n]; }
    QString fieldText(int n) const;
    void setFieldText(int n, const QString& text);
    void clearFields();
    // Field boxes can be typed into only while a record is added or edited; otherwise they show
    // and select their text.
    void setBoxesEditable(bool editable);
    QGroupBox* recordsFrame() const { return m_recordsFrame; }
    QPushButton* button(int i) const { return m_buttons[i]; }
    QAction* action(const QString& name) const;
    // Arranging the window by dragging its boxes and frames.
    LayoutDrag* layoutDrag() const { return m_layoutDrag; }

    // The layout from the slots. designLayout: the default layout with its design captions, shown
    // until a data file is opened. layOut: the open data file's layout: slots, field chooser
    // (selecting its first entry), frames and placement; throws on a failure.
    void designLayout();
    void layOut();
    // Label, visibility and width of slot n from the settings (also used after Configure).
    void applySlot(int n) override;
    // Rebuilds the field chooser from the visible slots 0 to lastListed.
    void buildFieldList();
    void showFrames();
    // Fits every shown label into the room left of its box (SlotLayout's fitLabel).
    void fitLabels();
    // Moves the field boxes and their labels right of their stored places as far as the longest
    // shown label needs to read on one line (the frames stay), widens the window by the same
    // amount, then fits the labels. The stored places and size stay as they are.
    void makeLabelRoom();
    // Pixels by which the boxes stand right of their stored places.
    int labelRoom() const { return m_labelRoom; }

    // The record commands, the Click of Command1(i): 0 Add, 1 Edit, 2 Delete (or Cancel while a
    // record is added or edited), 3 Update. A failure of the engine is shown in an "Error" box and
    // leaves no half-written record behind.
    void recordCommand(int i);
    // Runs a record command as recordCommand runs its own: a failure of the engine is shown in an
    // "Error" box, leaves no half-written record behind and settles the window; false then.
    bool runCommand(const std::function<void()>& command);

    // Form-level: the pending record operation, "ADD" or "EDIT".
    QString EditMode;

    // Whether a record is being added or edited (Delete reads "Cancel").
    bool recordPending() const;
    // Before the window closes or the program ends with a record being added or edited: asks
    // whether to Update (the Update command stores it), Discard (the Cancel command drops it) or
    // Cancel (nothing closes). True when the closing may go on: nothing was pending, the record
    // was stored or the user dropped it.
    bool settlePendingRecord();

    // Hides the window as the program ends, without storing its place.
    void hideAtEnd();

protected:
    App& m_app;

    // Builds the edit area: labels, index panel, field boxes, what buildExtras adds, the Records
    // frame. The window's constructor calls it first, so that buildExtras may fill its members.
    void buildWindow();

    // Menus: a top-level menu, an item of a menu, the Window item that brings `other` to the
    // front, and the Help menu with its Help and What's This items.
    QMenu* topMenu(const QString& name, const QString& caption);
    static QAction* menuItem(QMenu* menu, const QString& name, const QString& caption);
    void addWindowItem(QWidget* other);
    QMenu* addHelpMenu(const QString& whatsThisName);

    static inline const QString kDeleteCaption = QStringLiteral("&Delete");
    static inline const QString kCancelCaption = QStringLiteral("&Cancel");

    // The window's own procedures for the record commands. setRecordState: the window's state
    // setter (Data, NoData, AddEdit). showAids and hideAids: the aids shown while a record is
    // added or edited; hiding copies a combo's text into its box. shownAids: those shown now.
    // presetNewRecord: what a new record holds before the user types. cancelRecord and
    // updateRecord: Cancel and Update. settleAfterFailure: after a failed command, no pending
    // write, the aids hidden, the index read again.
    virtual void setRecordState(ProgramState state) = 0;
    virtual void showAids() = 0;
    virtual void hideAids() = 0;
    virtual QList<QWidget*> shownAids() const = 0;
    virtual void presetNewRecord() = 0;
    virtual void cancelRecord() = 0;
    virtual void updateRecord() = 0;
    virtual void settleAfterFailure() = 0;
    // The aids shown over or beside slot n, in the order of the Tab key. A combo covers its box,
    // which is then no stop of its own.
    virtual QList<QWidget*> aidsOf(int n) const = 0;
    // A second paragraph of the "Delete Record?" box: what else goes with the record.
    virtual QString deleteDetail() { return {}; }

    // The Tab key visits the visible slots by their places, top to bottom, then left to right; a
    // slot with a pick-list combo is one stop (the combo). Called after the layout and the aids
    // change. Returns the first slot stop (none when no slot is shown).
    QWidget* updateTabOrder();
    // The slot widgets in the order of the Tab key: the box, or the combo shown over it.
    QList<QWidget*> slotStops() const;
    // Whether a pick-list combo is shown over slot n's box.
    bool coveredByCombo(int n) const;
    // The characters slot n holds (0: no limit), for the combos a window builds.
    int fieldSize(int n) const { return m_params.fieldSizes.value(n, 0); }
    // The write of Update: AddNew (adding) or Edit, the aids hidden, writeFields, Update. When the
    // engine refuses, nothing is written: the record stays in the boxes with its aids, so the user
    // can try again or cancel; the failure is shown and false returned.
    //
    // An edited record is written only if the file still holds it as Edit read it (another copy of
    // the program, or another program, may have changed it meanwhile). If not, nothing is written
    // and the user is told so: a record deleted meanwhile stays in the boxes for Cancel; a changed
    // one is shown beside what the user typed, and the user keeps theirs (written over the other),
    // takes the other (the edit ends, showing the record as the file holds it), or goes on editing
    // (the next Update writes over the record as now shown, unless it changes again). False is
    // returned unless the record was written.
    bool storeRecord(bool adding, const std::function<void()>& writeFields);

    // The start of the window's unload: true the first time, when the window's place is stored
    // unless no data file is open; later calls do nothing.
    bool beginUnload();
    bool unloading() const { return m_unloading; }

    void resizeEvent(QResizeEvent* event) override;

private:
    void buildEditArea(QWidget* area);
    // Label, visibility and width of slot n from the settings, without fitting the labels.
    void layOutSlot(int n);
    // Add and Edit: the pending operation, the state "ADDEDIT", Cancel in place of Delete and the
    // aids; a new record starts from empty boxes and presetNewRecord.
    void beginRecord(const QString& mode);
    void deleteRecord();
    // Esc cancels an Add or Edit, Ctrl+Enter updates.
    void addRecordKeys();
    // Edit reads the current record afresh into the boxes and keeps it as read; false (after
    // saying so and listing the records again) when another program deleted it meanwhile.
    bool readForEdit();
    bool writeRecord(bool adding, const std::function<void()>& writeFields, const QList<QWidget*>& shown);
    // After Update found the record changed or deleted by another program: `mine` is the row as
    // Update would have written it.
    bool resolveConflict(const QList<engine::Value>& mine, const std::function<void()>& writeFields,
                         const QList<QWidget*>& shown);

    Params m_params;
    QList<QLabel*> m_labels;
    QList<QWidget*> m_boxes;
    IndexPanel* m_indexPanel = nullptr;
    QGroupBox* m_recordsFrame = nullptr;
    LayoutDrag* m_layoutDrag = nullptr;
    std::array<QPushButton*, 4> m_buttons{};
    bool m_unloading = false;
    // The record being edited as Edit read it (every field); empty while adding.
    QList<engine::Value> m_asRead;
    int m_labelRoom = 0;
};
