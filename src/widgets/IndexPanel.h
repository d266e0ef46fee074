#pragma once

#include "core/engine/Recordset.h"
#include "core/engine/Value.h"

#include <QGroupBox>
#include <QList>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QScrollBar;

namespace engine {
class Database;
}

// The index panel (frame "Index"): the records of a record set six at a time, a field chooser, a
// scroll bar, a click that makes a row's record current and a search that runs after a pause in
// typing. One component serves the site window, the bird window, the reference list editor and
// the bird-name picker; what differs between them is given by Params.
//
// The scroll bar's Max is the number of records in the set and its Value the 1-based position of
// the record in the bottom row: row r shows the record at position Value - 5 + r. A reload reads
// the keys of the set once; a redraw reads at most six records.
class IndexPanel : public QGroupBox {
    Q_OBJECT

public:
    static constexpr int kRows = 6;

    // A statement with the values bound to its "?" placeholders.
    struct Statement {
        QString sql;
        QList<engine::Value> params;
    };

    enum class RowKind {
        Label,   // rows are labels (record windows)
        TextBox, // rows are borderless text boxes (reference list editor, picker)
    };

    enum class SearchTrigger {
        TextChanged, // the countdown starts at each change of the search text
        KeyPress,    // the countdown starts at each key pressed in the search box
    };

    struct Params {
        // The database the statements run on (the data file or the reference file); null: none open.
        std::function<engine::Database*()> database;
        // Where the panel's record set lives (SiteRs, BirdRs, the editor's or the picker's own).
        std::unique_ptr<engine::Recordset>* recordset = nullptr;
        // The whole list for the chosen field, and the search for a typed text. The search text is
        // bound as a LIKE pattern, never pasted into the statement.
        std::function<Statement(const QString& field)> fullList;
        std::function<Statement(const QString& field, const QString& text)> search;
        int searchDelayMs = 2000;
        SearchTrigger searchTrigger = SearchTrigger::TextChanged;
        RowKind rowKind = RowKind::Label;
        // A row's caption; by default the record's value of the listed field.
        std::function<QString(engine::Recordset& record, const QString& field)> caption;
        // The field whose value identifies a record in the rows' tags.
        QString keyField = QStringLiteral("RECNO");
        // Show the current record inverted and report it through showCurrent when it is in view.
        bool highlightCurrent = true;
        // After a row click the scroll bar takes the focus, so the arrow keys scroll.
        bool focusScrollBarOnClick = true;
        // After a search its first match is current, in the top row (the picker, whose Enter takes
        // it); otherwise the last one, in the bottom row.
        bool firstMatchCurrent = false;
        // The bird-name picker: no frame, no caption and no chooser (its one field is given by one
        // hidden entry); the rows start at the top.
        bool bare = false;
        // The reload runs only when this says so (the bird window: not while no data file is open).
        std::function<bool()> canReload;
        // Called by a reload with whether the set holds records ("DATA" or "NODATA").
        std::function<void(bool hasRecords)> setState;
        // Fill and empty the window's field boxes from the current record.
        std::function<void(engine::Recordset& current)> showCurrent;
        std::function<void()> clearCurrent;
        // Called whenever the current record may have changed: after a reload, a search, a click on
        // a row and a move by the keyboard (the site window reloads the bird window).
        std::function<void()> currentChanged;
        // A row chosen by a click or by Enter (the bird-name picker takes its entry). Enter chooses
        // only among the matches of the text in the search box: a search not run yet for it runs first.
        std::function<void(engine::Recordset& current)> rowChosen;
        // Called when a search finds no match, just before the panel says so in a box of its own.
        std::function<void()> noMatchFound;
        // Called after a search without a match has been reported and the whole list shown again.
        std::function<void()> noMatch;
    };

    IndexPanel(Params params, QWidget* parent = nullptr);
    ~IndexPanel() override;

    // The field chooser: entries with their item data (the slot number) and the field they list.
    void clearChooser();
    void addChooserEntry(const QString& text, int itemData, const QString& field);
    // Selects the first entry, which runs ReloadIndex. Throws when the chooser has no entry.
    void selectFirstEntry();
    // The field the rows list; empty when no entry is chosen.
    QString chosenField() const;

    // The panel's procedures. They throw on a failure of the engine; the handlers of the panel's
    // own controls report such a failure in an "Error" box.
    void ReloadIndex();
    // A reload after which the record with `key` in the key field is current, in the bottom row
    // (the last record when it is not in the list).
    void ReloadIndexAt(qint64 key);
    void RedrawIndex();
    // Makes the record with `key` in the key field current and scrolls it into view, without
    // reading the list again; false, with nothing changed, when the list does not hold it.
    bool showRecord(qint64 key);
    void clickRow(int row);
    // Runs the search for the text in the search box; false when nothing matched (the whole list
    // is then shown again).
    bool runSearch();
    // Moves the current record by `rows` (clamped to the list) and scrolls it into view.
    void moveCurrent(qint64 rows);
    // The first and the last record of the list.
    void moveToFirst();
    void moveToLast();
    // Chooses the current record as a click on its row does (rowChosen); false with none.
    bool chooseCurrent();

    // Empty rows, chooser text and scroll range, as when the data file closes.
    void reset();
    void clearRows();

    // Enables or disables the chooser, rows, scroll bar and search box. A disabled panel drops a
    // pending search: it would replace the list while a record is being added or edited.
    void setPanelEnabled(bool enabled);
    // Whether the panel's controls are switched on (the window as a whole may still be disabled).
    bool panelEnabled() const;

    // Controls, for the windows and for tests.
    QComboBox* chooser() const { return m_chooser; }
    QScrollBar* scrollBar() const { return m_scrollBar; }
    QLineEdit* searchBox() const { return m_searchBox; }
    QWidget* row(int r) const { return m_rows[r]; }
    QTimer* searchTimer() { return &m_timer; }
    QString rowCaption(int r) const;
    QString rowTag(int r) const { return m_tags[r]; }
    bool rowInverted(int r) const { return m_inverted[r]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    engine::Recordset* recordset() const;
    void reload(std::optional<qint64> key);
    // Makes the record at 0-based `position` current and scrolls it into view: into the bottom
    // row, or as little as brings it into view.
    enum class Scroll { ToBottomRow, IntoView };
    void showPosition(qint64 position, Scroll scroll);
    // The keys that move the current record, from whichever of the panel's controls has the focus.
    bool navigationKey(const QKeyEvent* key);
    // Runs the search still waiting for its pause, so that a key pressed meanwhile acts on its
    // matches; false when it found nothing. `forChoice`: also when the list shown is not the search
    // for the text in the box (after a search without a match, the whole list).
    bool runPendingSearch(bool forChoice);
    void notifyCurrentChanged();
    void setRow(int r, const QString& caption, const QString& tag);
    void setRowColours(int r, bool inverted);
    void setScrollRange(qint64 count);
    // Runs a handler of the panel's own controls, reporting a failure in an "Error" box.
    void guarded(const std::function<void()>& work);

    Params m_params;
    QComboBox* m_chooser;
    QScrollBar* m_scrollBar;
    QLineEdit* m_searchBox;
    std::array<QWidget*, kRows> m_rows{};
    std::array<QString, kRows> m_tags;
    std::array<bool, kRows> m_inverted{};
    QTimer m_timer;
    // The text the list was searched for; empty while it is the whole list.
    std::optional<QString> m_searchedText;
};
