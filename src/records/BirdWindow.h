#pragma once

#include "RecordWindow.h"

#include <QString>

#include <array>
#include <optional>

class App;
class QComboBox;
class QPushButton;
class QuickEntryLine;
class SiteWindow;

// The bird window (Form4): the bird records of the current site record of the site window,
// through its own index panel and edit area. It lives as long as the site window.
class BirdWindow : public RecordWindow {
    Q_OBJECT

public:
    static constexpr int kSlots = settings::SlotKeys::kBirdSlots; // bird slots 0 to 5

    BirdWindow(App& app, SiteWindow* siteWindow);
    ~BirdWindow() override;

    // The window's own state setter for adding and editing bird records (NoData, Data, AddEdit;
    // Closed changes nothing); AppState stays as it is.
    void SetBirdState(ProgramState state);

    // The pick-list combo of slot i + 2 (i from 0 to 2), built when first asked for; hidden until a
    // record is added or edited with a pick list on that slot.
    QComboBox* pickCombo(int i);
    QPushButton* pickerButton(int i) const { return m_pickerButtons[i]; }

    // The aids shown while a record is added or edited: the "..." buttons of the English and Latin
    // slots and the pick-list combos of slots 2 to 4.
    void ShowBirdAids();
    void HideBirdAids();
    // The field boxes into the record of BirdRs being added or edited.
    void WriteBirdFields();

    // The RECNO of the current site record, -1 when none is current.
    qint64 currentSiteRecord() const;

    // Quick entry: the line, the cursor put in it, and the record writing it does through the same
    // AddNew or Edit, WriteBirdFields and Update as Add and Update. Each throws on a failure of the
    // engine (run them through runCommand) and returns false when the record was not written (the
    // failure then shown): a bird record added to the current outing with its names and number
    // (its RECNO), the number of a record of the list, a record of the list deleted.
    QuickEntryLine* quickEntry() const { return m_quickEntry; }
    void offerQuickEntry();
    std::optional<qint64> addBird(const QString& english, const QString& latin, double number);
    bool setBirdCount(qint64 key, double number);
    bool removeBird(qint64 key);

Q_SIGNALS:
    // The "..." button of slot i was clicked (0 English name, 1 Latin name): the bird-name picker
    // opens for that slot.
    void pickerRequested(int i);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static Params windowParams(App& app, BirdWindow* window, SiteWindow* siteWindow);
    void buildExtras(QWidget* area);
    void buildMenus();
    // Makes the record of `key` current in the list, reading the outing's birds again when the list
    // does not hold it; throws when the data file no longer has it.
    void showBird(qint64 key);
    // A bird of another outing made current (by the search, which lists the birds of every site
    // record): the site window shows that outing, so that Add and Edit act where the user looks.
    void showOutingOfCurrentBird();

    // The record commands of this window: its state is its own, its aids the "..." buttons and
    // pick lists, and a new record starts with the number 0.
    void setRecordState(ProgramState state) override { SetBirdState(state); }
    void showAids() override { ShowBirdAids(); }
    void hideAids() override { HideBirdAids(); }
    QList<QWidget*> shownAids() const override;
    QList<QWidget*> aidsOf(int n) const override;
    void presetNewRecord() override;
    void cancelRecord() override;
    void updateRecord() override;
    // After a failed command: no pending write, the aids hidden, the birds read again; when even
    // that fails, an empty list from which Add works.
    void settleAfterFailure() override;

    SiteWindow* m_siteWindow;
    std::array<QComboBox*, 3> m_pickCombos{}; // null until the slot first needs its combo
    std::array<QPushButton*, 2> m_pickerButtons{};
    QuickEntryLine* m_quickEntry = nullptr;
};
