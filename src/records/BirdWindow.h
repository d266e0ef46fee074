#pragma once

#include "RecordWindow.h"

#include <QString>

#include <array>

class App;
class QComboBox;
class QPushButton;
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
    qint64 currentSiteRecord() const;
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
};
