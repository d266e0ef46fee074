#pragma once

#include "RecordWindow.h"
#include "gui/RecentFiles.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>

class App;
class BirdWindow;
class QAction;
class QComboBox;

// The site window (Form1), the program's main window: the site records of the open data file
// through the index panel on the left and the edit area on the right, the menus of the program,
// and the procedures that open and close data files and switch the application state.
class SiteWindow : public RecordWindow {
    Q_OBJECT

public:
    static constexpr int kSlots = settings::SlotKeys::kSiteSlots; // site slots 0 to 8

    explicit SiteWindow(App& app, QWidget* parent = nullptr);
    ~SiteWindow() override;

    App& app() const { return m_app; }
    BirdWindow* birdWindow() const { return m_birdWindow.get(); }

    // Stores the state in AppState and switches the menus, buttons and index panels of both record
    // windows to match it.
    void SetAppState(ProgramState state);

    // Shows the data file now in DataDb: caption, reference file, settings store (with defaults
    // when it is empty), and the layout of both record windows from their slots. Throws on a
    // failure; the command that called it reports it.
    void LoadDataFile(const QString& path);

    // The File menu's commands.
    void newDataFile();
    void openDataFile();
    void closeDataFile();
    void exitProgram();
    // Before the program ends: a record being added or edited in either window is stored or
    // dropped as the user answers; false when the user keeps working (Cancel) or the record could
    // not be stored.
    bool settlePendingRecords();
    // Import Records (mFImportRecords): the wizard FormImportRecords over the open data file; the
    // index is reloaded when it added records.
    void importRecords();
    void updateSpeciesNames();

    // Makes the site record with RECNO `recno` current, in the list shown or else in the whole list,
    // while the bird window keeps its list: the bird window shows a bird of that outing.
    void showOuting(qint64 recno);
    // The current site record may have changed: the bird window lists its birds, unless the bird
    // window made it current (showOuting).
    void siteRecordChanged();

    // The pick-list combo of slot n (0 to 7), built when first asked for; hidden until a record is
    // added or edited with a pick list on that slot.
    QComboBox* pickCombo(int n);

    // The pick-list combos over the field boxes while a record is added or edited.
    void ShowPickLists();
    void HidePickLists();
    // The field boxes into the record of SiteRs being added or edited.
    void WriteSiteFields();

    // The caption shown for a data file: the full path, or "..." and its last 27 characters when
    // it is longer than 30.
    static QString shownName(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    // New and Open: the file named in dialog cd1 (none when it is cancelled), created with the
    // data file's tables or opened, and shown; a failure is reported by failOpen.
    enum class DataFileStep { Create, Open };
    std::optional<QString> askDataFile(DataFileStep step);
    void showDataFile(const QString& path, DataFileStep step);
    // The File menu's list of the data files opened last (mFRecent(0) to (3)): shown from the list,
    // and opened as Open does; a file that is gone is taken off the list with a message.
    static QString recentItemName(int n);
    void showRecentFiles();
    void openRecentFile(int n);
    // Undoes an open that failed part way and reports it.
    void failOpen(const QString& text);
    // Empties both windows and returns to Closed, as Close does.
    void emptyWindows();
    void fillFromCurrent();

    // The record commands of this window: its state is AppState, its aids the pick lists, and a
    // new record starts with today's date.
    void setRecordState(ProgramState state) override { SetAppState(state); }
    void showAids() override { ShowPickLists(); }
    void hideAids() override { HidePickLists(); }
    QList<QWidget*> shownAids() const override;
    QList<QWidget*> aidsOf(int n) const override;
    // How many bird records go with the current site record when it is deleted.
    QString deleteDetail() override;
    void presetNewRecord() override;
    void cancelRecord() override;
    void updateRecord() override;
    // After a failed command: no pending write, the pick lists hidden, the index read again; when
    // even that fails, an empty window in NoData from which Add works.
    void settleAfterFailure() override;

    // Deleted before the site window's own children, of which it is one.
    std::unique_ptr<BirdWindow> m_birdWindow;
    std::array<QComboBox*, kSlots - 1> m_pickCombos{}; // null until the slot first needs its combo
    bool m_shownOnce = false;
    bool m_followingBird = false; // showOuting is making a site record current
    RecentFiles m_recentFiles;
    QAction* m_recentSeparator = nullptr; // under the recent files, hidden while there are none
};
